/*
 * Adds the surround-light row to the shared settings page: a switch, its caption and a button that
 * opens the light settings. The switch state lives in m_ledSync and reaches the face through
 * switchLedSyncDidChange, while updateSyncLedDidChange brings the face's state back without
 * emitting anything.
 */
#include "plugins/Vidorra/VidorraLivePage.h"

#include "cloud/DelegateGoogleAnalytics.h"

#include <QCheckBox>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>

VidorraLivePage::VidorraLivePage(const VidorraLiveKind &kind, QWidget *parent)
    : VidorraSettingsPage(kind.pageContext, true, parent)
    , m_kind(kind)
{
    ckbLedSwitch = new QCheckBox(this);
    ckbLedSwitch->setObjectName(QStringLiteral("ckbLedSwitch"));
    ckbLedSwitch->setGeometry(286, 76, 30, 22);
    // Checked to match m_ledSync's default of true until a payload says otherwise.
    ckbLedSwitch->setChecked(true);
    ckbLedSwitch->setStyleSheet(
        QStringLiteral("QCheckBox{border:0px; background-color:#00000000;}"
                       "QCheckBox::indicator{width: 22px; height: 22px;}"
                       "QCheckBox::indicator:unchecked{image: url(:/images/component_switchtoggle_uncheck_n.png);}"
                       "QCheckBox::indicator:checked{image: url(:/images/component_switchtoggle_check_c.png);}"));
    lblPluginLedSetting = new QLabel(text("LAB_VIDORRA_LIGHTSETTING"), this);
    lblPluginLedSetting->setObjectName(QStringLiteral("lblPluginLedSetting"));
    lblPluginLedSetting->setGeometry(322, 76, 280, 22);
    lblPluginLedSetting->setStyleSheet(
        QStringLiteral("color: rgb(161,161,161); font-size: 12px; background-color:#00000000; border:0px;"));
    btnSetLedInfo = new QPushButton(this);
    btnSetLedInfo->setObjectName(QStringLiteral("btnSetLedInfo"));
    btnSetLedInfo->setGeometry(608, 76, 22, 22);
    btnSetLedInfo->setToolTip(text("LAB_MIC_GOSETTING"));
    btnSetLedInfo->setStyleSheet(
        QStringLiteral("QPushButton{image: url(:/images/component_btn_point_block_b_n.png); "
                       "background-color:#00000000; border:0px;}"
                       "QPushButton:hover{image: url(:/images/component_btn_point_block_b_m.png);}"
                       "QPushButton:pressed{image: url(:/images/component_btn_point_block_b_c.png);}"));
    finishForm();
}

VidorraLivePage::~VidorraLivePage() = default;

void VidorraLivePage::showWidgetUi(const QJsonObject &ui)
{
    const QJsonObject p = ui.value(QStringLiteral("payload")).toObject();
    showCommon(p);
    showTab(true);
    // Only the text "true" turns sync on; a missing key or any other value turns it off, matching
    // the "true" or "false" that saveProfile writes.
    m_ledSync = p.value(QStringLiteral("LedSyncStatus")).toString() == QLatin1String("true");
    ckbLedSwitch->setChecked(m_ledSync);
    // The signal takes bool by reference, hence the named copy.
    bool on = m_ledSync;
    emit switchLedSyncDidChange(on);
}

bool VidorraLivePage::switchChecked() const
{
    return ckbLedSwitch->isChecked();
}

void VidorraLivePage::on_ckbLedSwitch_clicked()
{
    m_ledSync = ckbLedSwitch->isChecked();
    bool on = m_ledSync;
    emit switchLedSyncDidChange(on);
    if (m_analytics)
        m_analytics->updateTrackingData(QStringLiteral("SettingSurroundingLight"), QStringLiteral("PluginVidorra"),
            m_kind.usageLabel, m_ledSync ? 1 : 0);
}

void VidorraLivePage::on_btnSetLedInfo_clicked()
{
    emit settingOpenLedSettingPage();
}

void VidorraLivePage::updateSyncLedDidChange(bool on)
{
    m_ledSync = on;
    // setChecked does not emit clicked, so this never loops back into on_ckbLedSwitch_clicked.
    ckbLedSwitch->setChecked(on);
}

QString VidorraLivePage::pictureAction(bool on) const
{
    // The kind's picture action names, e.g. PluginVidorraRecordOn for the record kind's on look.
    return on ? m_kind.pictureOnAction : m_kind.pictureOffAction;
}

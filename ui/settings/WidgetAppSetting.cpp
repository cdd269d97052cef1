// The settings window's frame: construction, navigation, the event plumbing, the versions and
// the update check, the frameless drag and the wheel guard.
#include "ui/settings/WidgetAppSetting.h"

#include "ui/settings/WheelGuard.h"

#include "cloud/MemberSetting.h"
#include "cloud/SafeUrl.h"
#include "cloud/SoftwareInfoApi.h"
#include "cloud/SoftwareInfoParser.h"
#include "settings/CommonSettingController.h"
#include "ui/DialogCdnAccountEventMessage.h"
#include "ui/DialogNoticeMessage.h"
#include "ui/ModalRunner.h"
#include "ui/cloud/DialogDeviceUpgrade.h"
#include "ui/cloud/DialogInternetError.h"
#include "ui/cloud/DialogLatestVerMessage.h"
#include "ui/settings/ButtonColorCell.h"
#include "ui/settings/WidgetSettingLineOut.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QListView>
#include <QListWidget>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPushButton>
#include <QSlider>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

// Logging category for this window's debug and info lines, which can be switched on by the name
// "orvel.ui.settings".
Q_LOGGING_CATEGORY(lcAppSetting, "orvel.ui.settings")

namespace {
// Delay from construction to the first automatic update check.
constexpr int kFirstCheckDelayMs = 3000;
} // namespace

WidgetAppSetting::WidgetAppSetting(QWidget *parent)
    : QDialog(parent)
    , m_memberSetting(MemberSetting::getInstance())
    , m_appVersion(QStringLiteral("%1.%2.%3.%4").arg(1).arg(0).arg(0).arg(31))
{
    // Must come first: every widget pointer used below is created here and dereferenced right
    // away.
    setupUi();

    // Routes these five controls' events through eventFilter, and so through WheelGuard. The
    // destructor removes the same five.
    for (QWidget *control : { static_cast<QWidget *>(cbSleepTime), static_cast<QWidget *>(sdrBrightness),
             static_cast<QWidget *>(sdrGridAlpha), static_cast<QWidget *>(cbBackground),
             static_cast<QWidget *>(cbDisplayMethod) })
        control->installEventFilter(this);

    static const char *const palette[10] = { "#111111", "#FF0000", "#FF8200", "#00FF1E", "#00FFA2", "#0099FF",
        "#0000FF", "#9600FF", "#FF00FF", "#FF7DFF" };
    // Button i takes palette entry i as both its shown colour and its LED colour. All buttons
    // report clicks to the same slot.
    for (int i = 0; i < m_colorButtons.size(); ++i) {
        ButtonColorCell *cell = m_colorButtons.at(i);
        cell->setColor(QColor(QLatin1String(palette[i])));
        cell->setLedColor(QColor(QLatin1String(palette[i])));
        connect(cell, &ButtonColorCell::clicked, this, &WidgetAppSetting::onRadioButtonColorClicked);
    }

    lbApVersion->setText(m_appVersion);
    // Without a system frame, the window is moved by the title-bar mouse handlers below.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setWindowTitle(tr("LAB_SET_TITLE_SETING"));
    // A styled delegate makes the popup rows follow the style sheet's item rules.
    for (QComboBox *box : { cbSleepTime, cbBackground, cbDisplayMethod })
        box->setItemDelegate(new QStyledItemDelegate(box));

    // In the tab's grid, so it takes the tab's size whenever the tab is laid out (the tab page
    // has no final size yet while the window is being built).
    m_lineOut = new WidgetSettingLineOut();
    m_lineOut->setParent(tab_4);
    static_cast<QGridLayout *>(tab_4->layout())->addWidget(m_lineOut, 0, 0);
    m_lineOut->show();
    connect(m_lineOut, &WidgetSettingLineOut::onAudioFormatChanged, this, &WidgetAppSetting::onAudioFormatChanged);
    connect(m_lineOut, &WidgetSettingLineOut::onSourceChanged, this, &WidgetAppSetting::onAudioSourceChanged);
    connect(m_lineOut, &WidgetSettingLineOut::onMicSourceChanged, this, &WidgetAppSetting::onMicSourceChanged);
    // The line-out page receives only the display names, the values of these maps.
    m_lineOutSourceNames = { { KnobButton::CREATOR_MIX, QStringLiteral("Creator Mix") },
        { KnobButton::AUDIENCE_MIX, QStringLiteral("Audience Mix") },
        { KnobButton::CHAT_MIC, QStringLiteral("Chat Mic") } };
    m_lineOut->setMixers(m_lineOutSourceNames.values());
    m_micSourceNames = { { AudioMixer::MIC_SOURCE_0, tr("LAB_SET_MIC_PURE_MIC") },
        { AudioMixer::MIC_SOURCE_1, tr("LAB_SET_MIC_EFFECT_MIC") } };
    m_lineOut->setMicSources(m_micSourceNames.values());

    // Dedicated to the reachability probe of on_btnClose_5_clicked; every reply ends in
    // replyFinished.
    m_probeManager = new QNetworkAccessManager(this);
    connect(m_probeManager, &QNetworkAccessManager::finished, this, &WidgetAppSetting::replyFinished);

    // The change signals are connected only after these initialisation calls, so no value they set
    // reaches the handlers below.
    setupLightEditors();
    fillScreenLists();
    initAppSettingWidget();

    connect(tabWidget, &QTabWidget::currentChanged, this, &WidgetAppSetting::onTabWidgetCurrentChanged);
    connect(cbSleepTime, qOverload<int>(&QComboBox::currentIndexChanged), this,
        &WidgetAppSetting::onCbSleepTimeCurrentIndexChanged);
    connect(sdrBrightness, &QSlider::valueChanged, this, &WidgetAppSetting::onSdrBrightnessValueChanged);
    connect(sdrGridAlpha, &QSlider::valueChanged, this, &WidgetAppSetting::onSdrGridAlphaValueChanged);
    connect(listWidgetBG, &QListWidget::itemClicked, this, &WidgetAppSetting::onListWidgetBGItemClicked);
    connect(cbBackground, qOverload<int>(&QComboBox::currentIndexChanged), this,
        &WidgetAppSetting::onCbBackgroundCurrentIndexChanged);
    connect(cbDisplayMethod, qOverload<int>(&QComboBox::currentIndexChanged), this,
        &WidgetAppSetting::onCbDisplayMethodCurrentIndexChanged);
    connect(btnYtLogin, &QPushButton::clicked, this, &WidgetAppSetting::onBtnYtLoginClicked);
    connect(btnTwLogin, &QPushButton::clicked, this, &WidgetAppSetting::onBtnTwLoginClicked);
    // Both buttons share addAccountNamed and differ only in the service name passed.
    connect(btnSlobsLogin, &QPushButton::clicked, this, [this] { addAccountNamed(QStringLiteral("Streamlabs OBS")); });
    connect(btnObsLogin, &QPushButton::clicked, this, [this] { addAccountNamed(QStringLiteral("OBS WebSockets")); });
    connect(btnLogout, &QPushButton::clicked, this, &WidgetAppSetting::onBtnLogoutClicked);
    connect(btnAddAccount, &QToolButton::clicked, this, &WidgetAppSetting::onBtnAddAccountClicked);
    connect(btnRemoveAccount, &QToolButton::clicked, this, &WidgetAppSetting::onBtnRemoveAccountClicked);
    connect(btnClose, &QPushButton::clicked, this, &WidgetAppSetting::onBtnCloseClicked);

    composeShareNote();
    // The first version check runs kFirstCheckDelayMs after construction. It is bound to this, so
    // it is dropped if the window is destroyed sooner.
    QTimer::singleShot(kFirstCheckDelayMs, this, &WidgetAppSetting::queryAppVersion);
    cbLanguages->setView(new QListView(cbLanguages));
}

WidgetAppSetting::~WidgetAppSetting()
{
    for (QObject *control : { static_cast<QObject *>(cbSleepTime), static_cast<QObject *>(sdrBrightness),
             static_cast<QObject *>(sdrGridAlpha), static_cast<QObject *>(cbBackground),
             static_cast<QObject *>(cbDisplayMethod) })
        control->removeEventFilter(this);
    // Both are created here without a parent, so they are deleted by hand; deleting a null pointer
    // does nothing.
    delete m_softwareInfoApi;
    delete m_softwareInfoParser;
}

void WidgetAppSetting::dispatch(int code, const QVariant &value)
{
    // Every outgoing event passes here, with this window as the sender.
    emit eventDidDispatch(this, code, value);
}

void WidgetAppSetting::eventReceived(QObject *sender, int code, const QVariant &value)
{
    Q_UNUSED(sender)
    if (code != CodeSoftwareInfo) {
        dispatch(code, value);
        return;
    }
    // The parser may already exist from queryAppVersion; otherwise it is made on first use.
    if (!m_softwareInfoParser)
        m_softwareInfoParser = new SoftwareInfoParser();
    m_softwareInfoList = m_softwareInfoParser->parserSoftwareInfo(value.toString());
    qCDebug(lcAppSetting) << "installed versions" << m_appVersion << m_fwVersion << m_drVersion;
    m_hasNewVersion
        = m_softwareInfoParser->haveNewUpdateInfo(m_softwareInfoList, m_appVersion, m_fwVersion, m_drVersion);
    qCDebug(lcAppSetting).noquote() << "has new version :" << (m_hasNewVersion ? "true" : "false");
    imgUpgradeTip->setVisible(m_hasNewVersion);
    dispatch(CodeSoftwareInfo, m_hasNewVersion);
}

// Requests 0 to 3 only report whether that tab is enabled, without making it current. Requests 4
// and 6 open tab 0, then show the "full" notice if one account of that service exists, or ask for
// one to be added. For example, 4 with one Streamlabs OBS account shows SlobsAccountFull and
// dispatches nothing. Any other number returns false.
bool WidgetAppSetting::switchPage(int request)
{
    switch (request) {
    case 0:
    case 1:
    case 2:
    case 3:
        return tabWidget->widget(request)->isEnabled();
    case 4:
        tabWidget->setCurrentIndex(0);
        if (m_memberSetting->getAccountCount(AccountInfo::STREAMLABS_OBS) >= 1)
            showAccountNotice(DialogCdnAccountEventMessage::SlobsAccountFull);
        else
            dispatch(CodeAddServiceAccount, int(AccountInfo::STREAMLABS_OBS));
        return true;
    case 5:
        qCDebug(lcAppSetting) << "Show No Account Dialog";
        tabWidget->setCurrentIndex(0);
        showAccountNotice(DialogCdnAccountEventMessage::NoAccount);
        return true;
    case 6:
        tabWidget->setCurrentIndex(0);
        if (m_memberSetting->getAccountCount(AccountInfo::OBS_WEBSOCKETS) >= 1)
            showAccountNotice(DialogCdnAccountEventMessage::ObsAccountFull);
        else
            dispatch(CodeAddServiceAccount, int(AccountInfo::OBS_WEBSOCKETS));
        return true;
    case 7:
        tabWidget->setCurrentIndex(0);
        return true;
    default:
        return false;
    }
}

void WidgetAppSetting::showAccountNotice(int kind)
{
    // A request that arrives while a notice runs leaves the open one alone.
    if (m_accountNotice)
        return;
    auto *notice = new DialogCdnAccountEventMessage(DialogCdnAccountEventMessage::EVENT(kind), this);
    // The guard pointer stays set while ModalRunner runs the notice. Clearing it afterwards lets
    // the next request open a fresh one.
    m_accountNotice = notice;
    ModalRunner::exec(notice);
    notice->deleteLater();
    m_accountNotice.clear();
}

DialogDeviceUpgrade *WidgetAppSetting::getUpgradeDialog() const
{
    // Null whenever no upgrade dialog is open, since the QPointer is cleared after each run.
    return m_upgradeDialog.data();
}

void WidgetAppSetting::setFirmwareVersion(const QString &version)
{
    lbFwVersion->setText(version);
    // The label keeps the full text, but comparisons use the part before "(". For example,
    // "2.0.5(A)" gives bracket 5 and stores "2.0.5"; a version without "(" is stored whole.
    const int bracket = version.indexOf(QLatin1Char('('));
    m_fwVersion = bracket < 0 ? version : version.left(bracket);
}

void WidgetAppSetting::setDriverVersion(const QString &version)
{
    m_drVersion = version;
    lbDrVersion->setText(version);
}

void WidgetAppSetting::queryAppVersion()
{
    // The API object is created and connected once, so repeated checks never add duplicate
    // connections.
    if (!m_softwareInfoApi) {
        m_softwareInfoApi = new SoftwareInfoApi();
        if (!m_softwareInfoParser)
            m_softwareInfoParser = new SoftwareInfoParser();
        connect(m_softwareInfoApi, &SoftwareInfoApi::eventDidDispatch, this, &WidgetAppSetting::eventReceived);
    }
    // The tip stays hidden until eventReceived handles the new answer.
    imgUpgradeTip->hide();
    m_softwareInfoApi->requestLatestAppVersion();
}

void WidgetAppSetting::on_btnClose_5_clicked()
{
    // A set m_probeUrl is used as is. Otherwise the probe is built from the software-information
    // address with SafeUrl::withPath and the path "/".
    QUrl probe = m_probeUrl;
    if (probe.isEmpty()) {
        // The service the check asks is the one to reach; with none there is nothing to ask,
        // and the user is told so rather than blamed on the network.
        const QUrl service(CommonSettingController::getInstance()->getSoftwareInfoUrl());
        if (!SafeUrl::isAllowed(service)) {
            qCInfo(lcAppSetting) << "no usable software-information address: updates cannot be checked";
            showNotice(DialogNoticeMessage::NoUpdateService);
            return;
        }
        probe = SafeUrl::withPath(service, QStringLiteral("/"));
    }
    // The version query and the probe run side by side. replyFinished uses m_hasNewVersion as it
    // stands when the probe ends, which reflects this query only if its answer arrived first.
    queryAppVersion();
    // Only reachability counts: any answer of the server but a server error will do.
    m_probeManager->get(QNetworkRequest(probe));
}

void WidgetAppSetting::showNotice(int kind)
{
    // A notice already on screen absorbs further requests; the others here use the same QPointer
    // guard.
    if (m_notice)
        return;
    auto *notice = new DialogNoticeMessage(DialogNoticeMessage::Kind(kind), nullptr);
    m_notice = notice;
    ModalRunner::exec(notice, this);
    notice->deleteLater();
    m_notice.clear();
}

void WidgetAppSetting::replyFinished(QNetworkReply *reply)
{
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // No HTTP status (for example, no connection) or any status of 500 or more counts as offline.
    // A 404 still proves the server answered and counts as reachable.
    const bool failed = !status.isValid() || status.toInt() >= 500;
    // Deletion is deferred, so errorString below still reads a live reply.
    reply->deleteLater();
    if (failed) {
        qCInfo(lcAppSetting) << "network probe failed:" << reply->errorString();
        if (m_internetError)
            return;
        auto *dialog = new DialogInternetError(nullptr);
        m_internetError = dialog;
        dialog->change2NoResponsePage();
        ModalRunner::exec(dialog, this);
        dialog->deleteLater();
        m_internetError.clear();
    } else if (m_hasNewVersion) {
        if (m_upgradeDialog)
            return;
        auto *dialog = new DialogDeviceUpgrade(this);
        m_upgradeDialog = dialog;
        // Events from the upgrade dialog pass through eventReceived too, so they are forwarded
        // onward like any other code.
        connect(dialog, &DialogDeviceUpgrade::eventDidDispatch, this, &WidgetAppSetting::eventReceived);
        dialog->setCurrentSoftwareVersion(m_appVersion);
        dialog->setCurrentFirmwareVersion(m_fwVersion);
        dialog->setCurrentDriverVersion(m_drVersion);
        dialog->setupUpgrade(m_softwareInfoList);
        dialog->raise();
        dialog->activateWindow();
        ModalRunner::exec(dialog);
        // m_upgradeDialog is a QPointer. If the dialog was destroyed while it ran, the pointer is
        // null, the comparison fails, and no deleteLater is queued on a freed object.
        if (dialog == m_upgradeDialog)
            dialog->deleteLater();
        m_upgradeDialog.clear();
    } else {
        if (m_latestVerMessage)
            return;
        auto *dialog = new DialogLatestVerMessage(nullptr);
        m_latestVerMessage = dialog;
        ModalRunner::exec(dialog, this);
        dialog->deleteLater();
        m_latestVerMessage.clear();
    }
}

void WidgetAppSetting::onBtnCloseClicked()
{
    dispatch(CodeClose);
}

// Visiting index 3 asks for the audio format. Visiting index 0 redraws the membership page from
// the last known login status.
void WidgetAppSetting::onTabWidgetCurrentChanged(int index)
{
    if (index == 3)
        dispatch(CodeQueryAudioFormat);
    else if (index == 0)
        setMembershipStatus(m_loginStatus);
}

void WidgetAppSetting::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Opening the window on the Membership tab is a visit too: without it the page kept its
    // start-up look ("Log out" with empty fields) even when nobody is signed in.
    if (tabWidget->currentIndex() == 0)
        setMembershipStatus(m_loginStatus);
}

void WidgetAppSetting::mousePressEvent(QMouseEvent *event)
{
    // Only a press inside the title bar starts a drag.
    const QPoint pos = event->pos();
    // geometry() and pos() are both in dialog coordinates, so a press elsewhere in the window
    // never starts a drag.
    if (widgetTitleBar->geometry().contains(pos)) {
        m_dragging = true;
        m_pressPos = pos;
    }
    QDialog::mousePressEvent(event);
}

void WidgetAppSetting::mouseMoveEvent(QMouseEvent *event)
{
    // The press point is never updated because the window moves along with the cursor. For
    // example, a press at (40,10) followed by a move to (45,12) shifts the window by (5,2).
    if (m_dragging)
        move(pos() + event->pos() - m_pressPos);
    QDialog::mouseMoveEvent(event);
}

void WidgetAppSetting::mouseReleaseEvent(QMouseEvent *event)
{
    // A release anywhere ends the drag, even one outside the title bar.
    m_dragging = false;
    QDialog::mouseReleaseEvent(event);
}

bool WidgetAppSetting::eventFilter(QObject *watched, QEvent *event)
{
    // Wheel events on the five filtered controls stop here; every other event goes on to QDialog's
    // handling.
    if (WheelGuard::consume(watched, event))
        return true;
    return QDialog::eventFilter(watched, event);
}

/*
 * Builds one 480×68 row of the update list, with the app icon, captioned name and version labels,
 * and a download button. setupUpgradeData fills the labels and stores the index that the button
 * sends with code 800.
 */
#include "ui/cloud/WidgetDeviceUpgradeCell.h"

#include "ui/DialogStyle.h"

#include <QLabel>
#include <QPushButton>

using namespace DialogStyle;

WidgetDeviceUpgradeCell::WidgetDeviceUpgradeCell(QWidget *parent)
    : QWidget(parent)
{
    initResources();
    setObjectName(QStringLiteral("WidgetDeviceUpgradeCell"));
    resize(480, 68);
    QLabel *icon = label(this, "imgInfo", QRect(10, 10, 48, 48), QStringLiteral("background: transparent;"));
    icon->setPixmap(QPixmap(QStringLiteral(":/images/Kd520_Appicon_48.png")));
    label(this, "lbl_1", QRect(70, 12, 80, 20), textLabel(12, false))->setText(tr("LAB_SOFTWARE"));
    lblAppName = label(this, "lblAppName", QRect(150, 12, 180, 20), textLabel(12, true));
    label(this, "lbl_2", QRect(70, 36, 80, 20), textLabel(12, false))->setText(tr("LAB_VERSION_2"));
    lblAppVersion = label(this, "lblAppVersion", QRect(150, 36, 180, 20), textLabel(12, false));
    btnDownload = button(this, "btnDownload", QRect(340, 23, 124, 22), orangeButton(12));
    btnDownload->setText(tr("LAB_UPDATE_DOWNLOAD"));
    // m_index is read at click time, not at connect time, so a later setupUpgradeData changes what
    // is sent; before any call the value is -1.
    connect(btnDownload, &QPushButton::clicked, this, [this] { emit eventDidDispatch(this, 800, m_index); });
}

void WidgetDeviceUpgradeCell::setupUpgradeData(const QString &name, const QString &version, int index)
{
    lblAppName->setText(name);
    lblAppVersion->setText(version);
    m_index = index;
}

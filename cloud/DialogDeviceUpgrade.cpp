/*
 * Builds a fixed-size, frameless dark dialog whose one control, a Later button, rejects it. The
 * update list and the current versions are only stored, for callers to read back.
 */
#include "cloud/DialogDeviceUpgrade.h"

#include "ui/DialogStyle.h"

#include <QPushButton>

using namespace DialogStyle;

DialogDeviceUpgrade::DialogDeviceUpgrade(QWidget *parent)
    : QDialog(parent)
{
    initResources();
    setObjectName(QStringLiteral("DialogDeviceUpgrade"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setFixedSize(600, 480);
    setStyleSheet(QStringLiteral("QDialog#DialogDeviceUpgrade { background-color: rgb(20,20,20); }"));
    btnLater = button(this, "btnLater", QRect(460, 440, 120, 24), greyButton());
    btnLater->setText(tr("LAB_UPDATE_LATER"));
    connect(btnLater, &QPushButton::clicked, this, &QDialog::reject);
}

void DialogDeviceUpgrade::setupUpgrade(const QList<AudioMixer::SoftwareInfo> &list)
{
    m_updates = list;
}

void DialogDeviceUpgrade::setUpgradeDialogButtonDisable(bool disable)
{
    // Disabling Later keeps the dialog from being rejected through that button.
    btnLater->setDisabled(disable);
}

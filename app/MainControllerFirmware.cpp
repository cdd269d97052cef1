// The firmware, confirmation and sign-in codes in MainController: the hub start (600), the
// console firmware upgrade and its clean-up (801, 802), the drawer's confirmation switches
// (1000, 1001), the login page's sign-in actions (1100 to 1102) and the delayed quit (1262).
#include "app/EventCode.h"
#include "app/MainController.h"
#include "app/UiController.h"
#include "cloud/CloudAccountClient.h"
#include "device/KdDeviceInterface.h"
#include "device/KdLedInterface.h"
#include "hub/RemoteCommandController.h"
#include "platform/PrivacyAccess.h"
#include "settings/CommonSettingController.h"
#include "ui/DialogPrivacy.h"
#include "ui/MainWindow.h"
#include "ui/ModalRunner.h"
#include "ui/cloud/DialogFirmwareUpgrade.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTimer>

namespace {
const char *kDispatcher = "void MainController::eventReceived(QObject *, int, const QVariant &)";
} // namespace

namespace {
QString &firmwareSource()
{
    static QString path;
    return path;
}
} // namespace

void MainController::setFirmwareSource(const QString &path)
{
    firmwareSource() = path;
}

QString MainController::firmwareImagePath()
{
    if (!firmwareSource().isEmpty())
        return firmwareSource();
    return QCoreApplication::applicationDirPath() + QStringLiteral("/../Resources/OrvelFW.bin");
}

bool MainController::firmwareImageAvailable()
{
    const QFileInfo image(QDir::cleanPath(firmwareImagePath()));
    return image.isFile() && image.isReadable();
}

void MainController::reportFirmwareUnavailable()
{
    qInfo().noquote() << "[MainController] no firmware image at" << QDir::cleanPath(firmwareImagePath())
                      << "- the console keeps its firmware" << m_firmwareVersion << "and is used as it is";
    if (!m_uiController)
        return;
    // A firmware dialog waiting for the upgrade would wait for ever.
    if (DialogFirmwareUpgrade *dialog = m_uiController->getDialogFirmwareUpgrade())
        dialog->change2FailedPage();
    m_uiController->showFirmwareUnavailableMessage();
}

QString MainController::firmwareWorkingCopyPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/OrvelFW.bin");
}

void MainController::onStartRemoteCommandServer(QObject *, const QVariant &)
{
    initRemoteCommandController();
}

void MainController::onStartFirmwareUpgrade(QObject *, const QVariant &)
{
    if (!m_deviceInterface)
        return;
    // Without an image nothing could be written: no "do not remove the device" page that
    // never ends, and the console stays in use.
    if (!firmwareImageAvailable()) {
        touchUpgradeNeeded = false;
        reportFirmwareUnavailable();
        return;
    }
    ++firmwareUpgradeStarts;
    showPage(UiController::PAGE_FW_INSTALLING);
    if (m_uiController)
        m_uiController->updateFwProgress(0);

    // Whatever asked for the upgrade, the image shipped with the application is written.
    const QString source = QDir::cleanPath(firmwareImagePath());
    const QString target = firmwareWorkingCopyPath();
    qDebug() << "[KdDeviceInterface][CopyBinTo]" << source << target;
    if (QFileInfo::exists(target) && !QFile::remove(target))
        qCritical() << "[MainController][FailedToRemoveFile]";
    const QFileInfo targetInfo(target);
    QDir().mkpath(targetInfo.absolutePath());
    // The unpacked package of an earlier upgrade.
    QDir(KdDeviceInterface::unpackFolderOf(target)).removeRecursively();
    if (!QFile::copy(source, target))
        qDebug() << "[MainController][FailedToCopyOrvelFW]" << source << target;

    if (!QFileInfo::exists(target)) {
        qCritical() << kDispatcher << "Miss the fw: " + target;
        return;
    }
    if (m_ledInterface)
        m_ledInterface->setFwUpdateLeds();
    // Once per console: a second upgrade on the same console must not report each step twice.
    connect(m_deviceInterface, &KdDeviceInterface::upgradeProgress, this, &MainController::onProgressChanged,
        Qt::UniqueConnection);
    connect(m_deviceInterface, &KdDeviceInterface::upgradeFailed, this, &MainController::onUpgradeFailed,
        Qt::UniqueConnection);
    if (m_uiController)
        m_uiController->followFirmwareUpgrade(m_deviceInterface);
    m_deviceInterface->upgradeFirmware(target, touchUpgradeNeeded);
    touchUpgradeNeeded = false;
}

void MainController::onFirmwareUpdateDone(QObject *, const QVariant &value)
{
    const QString path = value.toString();
    qDebug("[%s] EVENT_TYPE_FW_UPDATE_DONE %s", kDispatcher, qPrintable(path));
    if (path.isEmpty())
        return;
    QFile::remove(path);
    // Only the file name's suffix goes: a path without one names no unpacked folder, and
    // stripping a dotted folder's suffix could name an unrelated folder.
    const QString folder = KdDeviceInterface::unpackFolderOf(path);
    if (folder != path && QFileInfo(folder).isDir())
        QDir(folder).removeRecursively();
}

void MainController::onSetPluginDeleteTip(QObject *, const QVariant &value)
{
    if (m_settingController)
        m_settingController->setPluginDeleteTip(value.toBool());
}

void MainController::onSetPluginOverwriteTip(QObject *, const QVariant &value)
{
    if (m_settingController)
        m_settingController->setPluginOverwriteTip(value.toBool());
}

void MainController::onKeepAutoLogin(QObject *, const QVariant &value)
{
    if (m_settingController)
        m_settingController->setKeepAutoLogin(value.toBool());
}

void MainController::onEmailLogin(QObject *, const QVariant &value)
{
    const QVariantList list = value.toList();
    const QString email = list.value(26).toString();
    const QString password = list.value(27).toString();
    if (CloudAccountClient *client = accountClient())
        client->doQuorvexLogin(email, password);
}

void MainController::onFacebookLogin(QObject *, const QVariant &)
{
    doRequestId(QVariant(4), true, false);
}

void MainController::onQuitApDelayed(QObject *, const QVariant &)
{
    QTimer::singleShot(kQuitDelayMs, this, [this] {
        setClosingReason(QStringLiteral("Quit on the page about no console or no internet"));
        quitAp();
    });
}

// ----- privacy permissions -------------------------------------------------------------

void MainController::onCheckPrivacy(QObject *, const QVariant &)
{
    // The microphone: authorised goes on, denied explains and quits, restricted is looked at
    // again a bounded number of times and then taken as denied.
    for (int look = 0;; ++look) {
        if (PrivacyAccess::canAccessAudioDevice() == PrivacyAccess::Authorised)
            break;
        const int status = PrivacyAccess::canAccessAudioDevice();
        if (status == PrivacyAccess::Denied || look >= kPrivacyLooks) {
            DialogPrivacy dialog;
            dialog.setStyle(DialogPrivacy::Microphone);
            dialog.setSettingsButtonShown(PrivacyAccess::hasPreferencePage(PrivacyAccess::Microphone));
            if (ModalRunner::exec(&dialog, m_mainWindow) == 1)
                PrivacyAccess::openPreferencePage(PrivacyAccess::Microphone);
            setClosingReason(QStringLiteral("the microphone may not be used"));
            eventReceived(this, EVENT_QUIT_AP, QVariant(0));
            return;
        }
        qDebug("[%s] Sleep is start", kDispatcher);
        waitWithEventLoop(m_privacyLookMs);
        qDebug("[%s] Sleep is end", kDispatcher);
    }
    if (!PrivacyAccess::accessibilityApplies()) {
        qInfo() << "[MainController] no X display: the system buttons' key input is unavailable";
        return;
    }
    if (PrivacyAccess::isProcessTrusted())
        return;
    qInfo() << "[MainController] key input is unavailable (no XTest on this display): telling the user";
    DialogPrivacy dialog;
    dialog.setStyle(DialogPrivacy::Accessibility);
    dialog.setSettingsButtonShown(PrivacyAccess::hasPreferencePage(PrivacyAccess::Accessibility));
    if (ModalRunner::exec(&dialog, m_mainWindow) == 1)
        PrivacyAccess::openPreferencePage(PrivacyAccess::Accessibility);
}

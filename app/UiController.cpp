/*
 * Routes the application's requests to its windows and pages, and queues its notice dialogs. Pages
 * are held by QPointer and registered through the setup methods, which connect each page's
 * eventDidDispatch to eventReceived; events the controller does not handle itself are emitted
 * again as its own. Calls go straight to WidgetMixer or WidgetAppSetting when the page is of that
 * class, and otherwise by method name through callPage and askPage. Notices enter m_waitingNotices
 * through showNotice, and showNextNotice opens them one at a time, waiting behind modal dialogs
 * and, while the guide is open, opening only notices marked to show over it.
 */
#include "app/UiController.h"

#include "app/EventCode.h"
#include "app/SettingsNotices.h"
#include "cloud/AccountInfo.h"
#include "cloud/Profile.h"
#include "device/KdDeviceInterface.h"
#include "settings/AccessTokenInfo.h"
#include "settings/CommonSettingController.h"
#include "ui/DialogMultiDevMessage.h"
#include "ui/DialogNoticeMessage.h"
#include "ui/DialogSuggestMessage.h"
#include "ui/DialogTutorial.h"
#include "ui/ModalRunner.h"
#include "ui/WidgetMixer.h"
#include "ui/WidgetOrvelInfo.h"
#include "ui/WidgetTitleBar.h"
#include "ui/cloud/DialogDeviceUpgrade.h"
#include "ui/cloud/DialogFirmwareUpgrade.h"
#include "ui/login/WidgetLoginWeb.h"
#include "ui/settings/DialogObsPortAndPassword.h"
#include "ui/settings/DialogStreamlabsToken.h"
#include "ui/settings/WidgetAppSetting.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QMetaMethod>
#include <QTimer>

#include <algorithm>
#include <cerrno>

namespace {

// The main device page is called directly; a page of another class (pages still to come,
// stand-ins) is reached by the operation's name when it offers it and ignores it otherwise.
template <typename... Args> void callPage(QWidget *page, const char *method, Args &&...args)
{
    // A null page is ignored, so callers may pass a page that was never set up or has been
    // deleted.
    if (!page)
        return;
    const QMetaObject *meta = page->metaObject();
    // Only methods declared by the page's own class are searched, from methodOffset up, so an
    // inherited method is not found. Matching is by name alone, so the first method with that name
    // gets the arguments. The bool from invokeMethod is not checked.
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
        if (meta->method(i).name() == method) {
            QMetaObject::invokeMethod(page, method, Qt::DirectConnection, std::forward<Args>(args)...);
            return;
        }
    }
}

// The same for an operation with a result; the fallback when the page lacks it.
template <typename R, typename... Args> R askPage(QWidget *page, const char *method, R fallback, Args &&...args)
{
    if (!page)
        return fallback;
    const QMetaObject *meta = page->metaObject();
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
        if (meta->method(i).name() == method) {
            // The result starts as the fallback, so an invocation whose arguments do not fit still
            // returns the fallback.
            R result = fallback;
            QMetaObject::invokeMethod(page, method, Qt::DirectConnection,
                QReturnArgument<R>(QMetaType::typeName(qMetaTypeId<R>()), result), std::forward<Args>(args)...);
            return result;
        }
    }
    return fallback;
}

} // namespace

WidgetMixer *UiController::mixerPage() const
{
    // qobject_cast gives null when no page is set or the page is of another class. That null is
    // what sends callers to their by-name fallback.
    return qobject_cast<WidgetMixer *>(m_widgetMixer.data());
}

WidgetAppSetting *UiController::appSettingWindow() const
{
    return qobject_cast<WidgetAppSetting *>(m_widgetAppSetting.data());
}

UiController::UiController(QObject *parent)
    : QObject(parent)
    , m_settingsNotices(new SettingsNotices(this))
{
    // One settings window per process, hidden until the gear (or a page request) opens it.
    setupWidgetAppSetting(new WidgetAppSetting());
    // The connection dialogs are made through replaceable makers. runConnectionDialog treats an
    // empty maker, or one that returns null, as nothing to open.
    m_obsPortAndPasswordDialogMaker = [] { return new DialogObsPortAndPassword(nullptr); };
    m_streamlabsTokenDialogMaker = [] { return new DialogStreamlabsToken(nullptr); };
    // The QPointer makes a report that arrives after the controller is gone do nothing. The
    // keyring state is read at report time: Absent or OutOfReach selects the no-keyring wording.
    SettingsSecrets::setNotKeptReporter([self = QPointer<UiController>(this)](SettingsSecrets::Secret secret) {
        const SettingsSecrets::Keyring keyring = SettingsSecrets::keyring();
        if (self)
            self->showSecretNotKeptMessage(
                secret, keyring == SettingsSecrets::Keyring::Absent || keyring == SettingsSecrets::Keyring::OutOfReach);
    });
}

UiController::~UiController()
{
    // The firmware dialog is a child of the settings window's update list: it goes with it.
    m_firmwareDialog.clear();
    delete m_widgetAppSetting.data();
    // Notices may still be open or waiting when the controller goes. Deleting a QPointer that a
    // closed notice has already nulled deletes nothing.
    delete m_firmwareNotice.data();
    delete m_secretNotice.data();
    // The connection dialog is released through the event loop with deleteLater rather than
    // deleted here.
    if (m_connectionDialog)
        m_connectionDialog->deleteLater();
}

void UiController::connectView(QWidget *widget)
{
    // Every view declares the same signal; the signature form connects whatever class it is.
    connect(widget, SIGNAL(eventDidDispatch(QObject *, int, QVariant)), this,
        SLOT(eventReceived(QObject *, int, QVariant)));
}

void UiController::setupWidgetTitleBar(QWidget *widget)
{
    // The pointer is stored even when null, so passing null removes the page from pages() and from
    // every later call.
    m_widgetTitleBar = widget;
    if (!widget)
        return;
    connectView(widget);
    widget->show();
}

void UiController::setupWidgetMixer(QWidget *widget)
{
    m_widgetMixer = widget;
    if (!widget)
        return;
    connectView(widget);
    widget->show();
}

void UiController::setupWidgetLoginAndSignUp(QWidget *widget)
{
    m_widgetLoginAndSignUp = widget;
    if (!widget)
        return;
    connectView(widget);
    widget->show();
}

void UiController::setupWidgetOrvelInfo(QWidget *widget)
{
    // The info page and the firmware-failed page are connected but not shown here; only
    // showWidgetById shows them.
    m_widgetOrvelInfo = widget;
    if (widget)
        connectView(widget);
}

void UiController::setupWidgetUpgradeFirmwareFail(QWidget *widget)
{
    m_widgetUpgradeFirmwareFail = widget;
    if (widget)
        connectView(widget);
}

void UiController::setupWidgetLoading(QWidget *widget)
{
    m_widgetLoading = widget;
    if (!widget)
        return;
    widget->show();
    // The page's own buttons, while a start waits for the keyring.
    if (widget->metaObject()->indexOfSignal("unlockKeyringClicked()") >= 0) {
        connect(widget, SIGNAL(unlockKeyringClicked()), this, SLOT(unlockKeyringAsked()));
        // These are signal-to-signal connections: the page's clicks come out as this controller's
        // own signals, for whoever handles the start.
        connect(widget, SIGNAL(signInClicked()), this, SIGNAL(signInWithoutKeyringAsked()));
        connect(widget, SIGNAL(useConsoleClicked()), this, SIGNAL(useConsoleWithoutKeyringAsked()));
    }
}

void UiController::unlockKeyringAsked()
{
    qInfo() << "[UiController] the user asks for the keyring again";
    // A second request goes back to SettingsSecrets, which starts reading the keyring again.
    SettingsSecrets::retry();
}

void UiController::showKeyringWait(SettingsSecrets::Keyring keyring)
{
    // A keyring state reported after the start has moved to another page is dropped. This relies
    // on showWidgetById having recorded the current page.
    if (!m_widgetLoading || m_currentPageId != PAGE_LOADING)
        return;
    using Keyring = SettingsSecrets::Keyring;
    // Each state as it is: asked and answering, silent past its wait, prompting, locked, none
    // there, or answering with errors.
    const char *detail = QT_TRANSLATE_NOOP("WidgetLoading", "LAB_WAIT_KEYRING_READING");
    switch (keyring) {
    case Keyring::Silent:
        detail = QT_TRANSLATE_NOOP("WidgetLoading", "LAB_WAIT_KEYRING_SILENT");
        break;
    case Keyring::Prompting:
        detail = QT_TRANSLATE_NOOP("WidgetLoading", "LAB_WAIT_KEYRING_UNLOCK");
        break;
    case Keyring::Locked:
        detail = QT_TRANSLATE_NOOP("WidgetLoading", "LAB_WAIT_KEYRING_LOCKED");
        break;
    case Keyring::Absent:
        detail = QT_TRANSLATE_NOOP("WidgetLoading", "LAB_WAIT_KEYRING_ABSENT");
        break;
    case Keyring::Refusing:
        detail = QT_TRANSLATE_NOOP("WidgetLoading", "LAB_WAIT_KEYRING_REFUSING");
        break;
    case Keyring::OutOfReach:
        detail = QT_TRANSLATE_NOOP("WidgetLoading", "LAB_WAIT_KEYRING_OUT_OF_REACH");
        break;
    default:
        break;
    }
    // Without GLib's loop no answer can come: the heading says so rather than that it waits.
    const char *heading = keyring == Keyring::OutOfReach
        ? QT_TRANSLATE_NOOP("WidgetLoading", "LAB_KEYRING_OUT_OF_REACH")
        : QT_TRANSLATE_NOOP("WidgetLoading", "LAB_WAIT_KEYRING");
    callPage(m_widgetLoading, "setMessage", Q_ARG(QString, QCoreApplication::translate("WidgetLoading", heading)),
        Q_ARG(QString, QCoreApplication::translate("WidgetLoading", detail)));
    // A keyring that stays silent or locked, or none at all, or a prompt left open past the wait
    // (the member may not find it), would keep the member waiting for good: a way out, to the
    // sign-in page or to the console without the cloud. The prompt stays: the keyring's own.
    const bool stuck = keyring == Keyring::Silent || keyring == Keyring::Locked || keyring == Keyring::Absent
        || keyring == Keyring::Refusing || keyring == Keyring::OutOfReach
        || (keyring == Keyring::Prompting && SettingsSecrets::keptWaiting());
    // The first flag shows the unlock button only for a locked keyring. The second shows the ways
    // out computed above.
    callPage(m_widgetLoading, "setKeyringActions", Q_ARG(bool, keyring == Keyring::Locked), Q_ARG(bool, stuck));
}

QList<QWidget *> UiController::pages() const
{
    // The list serves only to hide every page at once. A page that is not set stays in it as null,
    // and the loop below skips it.
    return { m_widgetTitleBar, m_widgetMixer, m_widgetLoginAndSignUp, m_widgetLoading, m_widgetOrvelInfo,
        m_widgetUpgradeFirmwareFail };
}

void UiController::showWidgetById(int id)
{
    // The id is recorded before any page is shown, so showKeyringWait already sees the new page.
    // An unknown id leaves every page hidden.
    m_currentPageId = id;
    for (QWidget *page : pages()) {
        if (page)
            page->hide();
    }
    // Each text is looked up in the context of the window that owns it in the catalogues.
    auto showLoading = [this](const char *context, const char *message, const char *subMessage) {
        if (!m_widgetLoading)
            return;
        m_widgetLoading->show();
        // The keyring buttons are cleared each time the loading page is shown, so buttons left
        // from a keyring wait never appear under driver or firmware messages.
        callPage(m_widgetLoading, "setKeyringActions", Q_ARG(bool, false), Q_ARG(bool, false));
        callPage(m_widgetLoading, "setMessage", Q_ARG(QString, QCoreApplication::translate(context, message)),
            Q_ARG(QString, subMessage[0] ? QCoreApplication::translate(context, subMessage) : QString()));
    };
    switch (id) {
    case PAGE_MIXER:
        if (m_widgetTitleBar)
            m_widgetTitleBar->show();
        if (m_widgetMixer)
            m_widgetMixer->show();
        break;
    case PAGE_LOGIN:
        if (m_widgetLoginAndSignUp) {
            // The box is the stored choice each time, not what the page was made with.
            callPage(m_widgetLoginAndSignUp, "updateKeepAutoLogin",
                Q_ARG(bool, CommonSettingController::getInstance()->getKeepAutoLogin()));
            // The page is shown after its box is set, so it never appears with a stale choice.
            m_widgetLoginAndSignUp->show();
        } else {
            // No sign-in page in this build: the device page rather than an empty window.
            qInfo() << "[UiController] no sign-in page: showing the device page";
            if (m_widgetTitleBar)
                m_widgetTitleBar->show();
            if (m_widgetMixer)
                m_widgetMixer->show();
        }
        break;
    case PAGE_LOADING:
        showLoading("WidgetLoading", QT_TRANSLATE_NOOP("WidgetLoading", "LAB_DEVICE_LOADING"), "");
        break;
    case PAGE_DRIVER_INSTALL:
        showLoading("DialogCheckDriver", QT_TRANSLATE_NOOP("DialogCheckDriver", "LAB_DRIVER_INSTALL"), "");
        break;
    case PAGE_FW_INSTALLING:
        showLoading("DialogFirmwareUpgrade", QT_TRANSLATE_NOOP("DialogFirmwareUpgrade", "LAB_UPDATING_STEP02"),
            QT_TRANSLATE_NOOP("DialogFirmwareUpgrade", "LAB_UPDATING_IFO"));
        break;
    case PAGE_FW_DONE:
        showLoading("DialogFirmwareUpgrade", QT_TRANSLATE_NOOP("DialogFirmwareUpgrade", "LAB_TITLE_UPDATE_FIN"),
            QT_TRANSLATE_NOOP("DialogFirmwareUpgrade", "LAB_RESTART"));
        break;
    case PAGE_FW_FAILED:
        if (m_widgetUpgradeFirmwareFail)
            m_widgetUpgradeFirmwareFail->show();
        break;
    case PAGE_ORVEL_INFO:
        if (m_widgetOrvelInfo)
            m_widgetOrvelInfo->show();
        break;
    default:
        break;
    }
}

void UiController::disableWidgetMixer(bool disable)
{
    if (m_widgetMixer)
        m_widgetMixer->setEnabled(!disable);
}

void UiController::updateFwProgress(int percent)
{
    // Only a loading page that declares updateFwProgress receives the percentage; otherwise the
    // call is dropped.
    callPage(m_widgetLoading, "updateFwProgress", Q_ARG(int, percent));
}

void UiController::setOrvelInfoStackPage(AudioMixer::OrvelInfoEvent page)
{
    // Only a WidgetOrvelInfo can switch its stack. A page of another class ignores the request.
    if (auto *info = qobject_cast<WidgetOrvelInfo *>(m_widgetOrvelInfo.data()))
        info->setStackPage(page);
}

void UiController::showLoginErrorMsg()
{
    callPage(m_widgetLoginAndSignUp, "showLoginErrorMsg");
}

void UiController::clearLoginPassword()
{
    callPage(m_widgetLoginAndSignUp, "clearPassword");
}

void UiController::showLoginEmail(const QString &email)
{
    callPage(m_widgetLoginAndSignUp, "showEmail", Q_ARG(QString, email));
}

bool UiController::openAppSetting(int request)
{
    // The result is false when there is no window, or when the window is not a WidgetAppSetting: a
    // by-name call cannot return whether the page switched.
    QWidget *window = m_widgetAppSetting;
    if (!window)
        return false;
    // A window of its own (no parent): it opens over the main window, not wherever the window
    // manager (or, without one, Qt at the screen's centre) would put it.
    if (!window->isVisible())
        ModalRunner::placeOver(window, m_widgetMixer);
    window->raise();
    window->activateWindow();
    window->show();
    // The LED page is refreshed from the stored settings before each switch, so it never shows
    // values from an earlier opening.
    if (WidgetAppSetting *settings = appSettingWindow()) {
        settings->initLedSettingUi();
        return settings->switchPage(request);
    }
    callPage(window, "initLedSettingUi");
    callPage(window, "switchPage", Q_ARG(int, request));
    return false;
}

void UiController::closeAppSetting()
{
    if (m_widgetAppSetting)
        m_widgetAppSetting->hide();
}

void UiController::setupWidgetAppSetting(QWidget *widget)
{
    // Setting a different window deletes the previous one. The controller owns the window it
    // holds, and passing the same window again keeps it.
    if (m_widgetAppSetting && m_widgetAppSetting != widget)
        delete m_widgetAppSetting.data();
    m_widgetAppSetting = widget;
    if (widget)
        connectView(widget);
}

void UiController::updateMembershipSettingStatus(int status)
{
    // The membership calls below all go by name. Their custom argument types must be known to Qt's
    // meta-type system for Q_ARG to carry them.
    callPage(m_widgetAppSetting, "setMembershipStatus", Q_ARG(int, status));
}

void UiController::updateMembershipSettingToken(const AccessTokenInfo &info)
{
    callPage(m_widgetAppSetting, "setMembershipToken", Q_ARG(AccessTokenInfo, info));
}

void UiController::updateMembershipSettingProfile(const Profile &profile)
{
    callPage(m_widgetAppSetting, "setMembershipProfile", Q_ARG(Profile, profile));
}

void UiController::updateMembershipSettingAccountList(const QList<AccountInfo> &accounts, const QString &loginType)
{
    callPage(
        m_widgetAppSetting, "setMembershipAccountList", Q_ARG(QList<AccountInfo>, accounts), Q_ARG(QString, loginType));
}

void UiController::addAccountToMembershipSetting(const AccountInfo &account, const QString &loginType)
{
    callPage(m_widgetAppSetting, "addMembershipAccount", Q_ARG(AccountInfo, account), Q_ARG(QString, loginType));
}

void UiController::removeAccountFromMembershipSetting(const AccountInfo &account)
{
    callPage(m_widgetAppSetting, "removeMembershipAccount", Q_ARG(AccountInfo, account));
}

void UiController::setupFirmwareVersion(const QString &version)
{
    callPage(m_widgetAppSetting, "setFirmwareVersion", Q_ARG(QString, version));
}

void UiController::setupDriverVersion(const QString &version)
{
    callPage(m_widgetAppSetting, "setDriverVersion", Q_ARG(QString, version));
}

void UiController::setupPowerSavingDisable()
{
    callPage(m_widgetAppSetting, "setPowerSavingDisable");
}

void UiController::setupAudioFormat(const KdSdk::AudioFormat &format)
{
    callPage(m_widgetAppSetting, "setCurrentAudioFormat", Q_ARG(KdSdk::AudioFormat, format));
}

void UiController::setupAudioFormatList(const QList<KdSdk::AudioFormat> &formats)
{
    // The format list and the line-out and mic sources have no by-name fallback: a settings page
    // of another class never receives them.
    if (WidgetAppSetting *window = appSettingWindow())
        window->setAudioFormatList(formats);
}

void UiController::setupLineOutSources(const QList<KnobButton::MIXER> &sources)
{
    if (WidgetAppSetting *window = appSettingWindow())
        window->setLineOutSources(sources);
}

void UiController::setupLineOutSource(KnobButton::MIXER source)
{
    if (WidgetAppSetting *window = appSettingWindow())
        window->setCurrentLineOutSource(source);
}

void UiController::setupMicSources(const QList<AudioMixer::MicSource> &sources)
{
    if (WidgetAppSetting *window = appSettingWindow())
        window->setMicSources(sources);
}

void UiController::setupMicSource(AudioMixer::MicSource source)
{
    if (WidgetAppSetting *window = appSettingWindow())
        window->setCurrentMicSource(source);
}

void UiController::disableUpgradeDialogButton(bool disable)
{
    if (WidgetAppSetting *window = appSettingWindow()) {
        // The update list may be missing. The button is then left alone.
        if (DialogDeviceUpgrade *list = window->getUpgradeDialog())
            list->setUpgradeDialogButtonDisable(disable);
    }
}

void UiController::openFirmwareUpgradeDialog()
{
    WidgetAppSetting *window = appSettingWindow();
    // The dialog is made once, as a child of the update list, so deleting the settings window
    // deletes it too. Later calls reuse it until closeFirmwareUpgradeDialog runs.
    if (!m_firmwareDialog && window) {
        auto *dialog = new DialogFirmwareUpgrade(window->getUpgradeDialog());
        // It opens directly on the burning page, since the download has already finished when this
        // is called.
        dialog->change2BurningPage();
        connect(dialog, &DialogFirmwareUpgrade::eventDidDispatch, this, &UiController::eventReceived);
        m_firmwareDialog = dialog;
    }
    if (!m_firmwareDialog)
        return;
    // Placement happens only when the dialog is first shown, not on each raise.
    if (!m_firmwareDialog->isVisible())
        ModalRunner::placeOver(m_firmwareDialog, m_firmwareDialog->parentWidget());
    m_firmwareDialog->raise();
    m_firmwareDialog->activateWindow();
    m_firmwareDialog->show();
}

void UiController::closeFirmwareUpgradeDialog()
{
    // The pointer is cleared at once, so followFirmwareUpgrade and a new open never reach a dialog
    // that is only waiting to be deleted.
    if (m_firmwareDialog)
        m_firmwareDialog->deleteLater();
    m_firmwareDialog.clear();
}

DialogFirmwareUpgrade *UiController::getDialogFirmwareUpgrade() const
{
    return m_firmwareDialog.data();
}

void UiController::followFirmwareUpgrade(KdDeviceInterface *device)
{
    // This needs the dialog to exist already, so it must run after openFirmwareUpgradeDialog. A
    // null device is ignored.
    if (!m_firmwareDialog || !device)
        return;
    DialogFirmwareUpgrade *dialog = m_firmwareDialog.data();
    // UniqueConnection lets this run again for the same device without doubling its progress,
    // version or failure calls.
    connect(
        device, &KdDeviceInterface::upgradeFwVersion, dialog, &DialogFirmwareUpgrade::setVersion, Qt::UniqueConnection);
    connect(device, &KdDeviceInterface::upgradeProgress, dialog, &DialogFirmwareUpgrade::onProgressChanged,
        Qt::UniqueConnection);
    connect(device, &KdDeviceInterface::upgradeFailed, dialog, &DialogFirmwareUpgrade::change2FailedPage,
        Qt::UniqueConnection);
}

void UiController::openLoginWebView(const QVariant &)
{
    // Each call makes a new parentless view and points m_loginWebView at it. A view from an
    // earlier call is not touched here.
    auto *view = new WidgetLoginWeb(nullptr);
    m_loginWebView = view;
    connect(view, &WidgetLoginWeb::eventDidDispatch, this, &UiController::eventReceived);
    ModalRunner::placeOver(view, dialogOwner());
    view->show();
}

LedSetting UiController::getCurrentLedSetting(LedSetting::LED_SECTION section)
{
    // A real settings window answers from what it shows. Without one, the value is read from the
    // store.
    if (WidgetAppSetting *window = appSettingWindow())
        return window->getCurrentLedSetting(section);
    // Only sections from SECTION_FUNCTION_KEY to SECTION_SURROUND have stored text; any other
    // section gets its default.
    if (section < LedSetting::SECTION_FUNCTION_KEY || section > LedSetting::SECTION_SURROUND)
        return LedSetting(section);
    LedSetting stored(section);
    // The store's ids run one below the section numbers: a section numbered 3 reads id 2.
    const QString text = CommonSettingController::getInstance()->getLedSetting(
        CommonSettingController::LED_SETTING_ID(int(section) - 1));
    // Text that does not parse gives the default rather than a partly read setting.
    if (!stored.fromString(text))
        return LedSetting(section);
    return stored;
}

void UiController::updateFunctionKeyLedSetting()
{
    const LedSetting setting = getCurrentLedSetting(LedSetting::SECTION_FUNCTION_KEY);
    // The app colour comes by name, as an invalid QColor when the settings page lacks
    // getCurrentLedColorOnAp.
    const QColor appColor = getCurrentLedColorOnAp(LedSetting::SECTION_FUNCTION_KEY);
    if (WidgetMixer *mixer = mixerPage())
        mixer->updateFunctionKeyLedSetting(int(setting.getMode()), appColor, setting.getColor());
}

QColor UiController::getCurrentLedColorOnAp(int section)
{
    return askPage<QColor>(m_widgetAppSetting, "getCurrentLedColorOnAp", QColor(), Q_ARG(int, section));
}

void UiController::setupMixerDashboardColor(const QColor &color)
{
    // No swatch chosen yet gives an invalid colour: the dials keep the one they have.
    if (!color.isValid())
        return;
    // Here and in the mixer calls below, a real WidgetMixer is called directly and any other page
    // by the same operation's name.
    if (WidgetMixer *mixer = mixerPage())
        mixer->setupMixerDashboardColor(color);
    else
        callPage(m_widgetMixer, "setupMixerDashboardColor", Q_ARG(QColor, color));
}

namespace {

void runConnectionDialog(
    UiController *controller, QPointer<QDialog> &held, const UiController::DialogMaker &maker, QWidget *owner)
{
    // m_connectionDialog is passed for both connection dialogs, so only one of them runs at a
    // time; a second request while one is open returns at once.
    if (held || !maker)
        return;
    QDialog *dialog = maker();
    if (!dialog)
        return;
    held = dialog;
    // The dialog's class is unknown here, so it is connected by signature string.
    QObject::connect(dialog, SIGNAL(eventDidDispatch(QObject *, int, QVariant)), controller,
        SLOT(eventReceived(QObject *, int, QVariant)));
    // exec blocks in its own loop until the dialog ends. If the dialog was deleted meanwhile, the
    // QPointer is null and nothing is deleted twice.
    ModalRunner::exec(dialog, owner);
    if (held)
        held->deleteLater();
    // Clearing the holder lets the next request open a dialog again.
    held = nullptr;
}

} // namespace

void UiController::openStreamlabsTokenDialog()
{
    runConnectionDialog(this, m_connectionDialog, m_streamlabsTokenDialogMaker, dialogOwner());
}

void UiController::openObsPortAndPasswordDialog()
{
    runConnectionDialog(this, m_connectionDialog, m_obsPortAndPasswordDialogMaker, dialogOwner());
}

void UiController::showMultiDevWarningMessage()
{
    // The dialog lives on the stack: exec returns once it ends, and it is destroyed on leaving the
    // function.
    DialogMultiDevMessage dialog;
    connect(&dialog, &DialogMultiDevMessage::eventDidDispatch, this, &UiController::eventReceived);
    ModalRunner::exec(&dialog, m_widgetMixer ? m_widgetMixer->window() : nullptr);
}

void UiController::showDialogTutorialHintMessage()
{
    // One dialog at a time: a question still open (the start-up permission check, while which
    // the console may connect) is answered first, then the guide opens.
    if (QApplication::activeModalWidget()) {
        // The check repeats every kTutorialWaitMs until no modal widget is active, so the guide
        // never opens under another question.
        QTimer::singleShot(kTutorialWaitMs, this, &UiController::showDialogTutorialHintMessage);
        return;
    }
    // A notice open now would end up under the guide: it steps back and follows the guide,
    // unless it is one to be seen over it.
    const bool overGuide = m_openNotice && m_openNotice->isVisible() && m_overGuideNotices.contains(m_openNotice);
    if (m_openNotice && m_openNotice->isVisible() && !overGuide) {
        m_openNotice->hide();
        // The notice goes to the front of the queue, so it is the first shown once the guide ends.
        m_waitingNotices.prepend(m_openNotice);
        m_openNotice = nullptr;
    }
    // The guide is parented to the mixer page and deletes itself on close, so m_tutorial becomes
    // null once it is gone.
    auto *dialog = new DialogTutorial(m_widgetMixer);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &DialogTutorial::eventDidDispatch, this, &UiController::eventReceived);
    m_tutorial = dialog;
    // The notices that came while it was open follow it.
    connect(dialog, &QDialog::finished, this, &UiController::showNextNotice, Qt::QueuedConnection);
    connect(dialog, &QObject::destroyed, this, &UiController::showNextNotice, Qt::QueuedConnection);
    ModalRunner::placeOver(dialog, m_widgetMixer);
    dialog->raise();
    dialog->activateWindow();
    dialog->show();
    // Raised after the guide is shown, the over-guide notice stays on top of it.
    if (overGuide)
        m_openNotice->raise();
}

void UiController::showFirmwareUnavailableMessage()
{
    // Only one firmware notice exists while it lives. Asking again re-shows that one instead of
    // stacking copies.
    if (!m_firmwareNotice) {
        auto *notice = new DialogNoticeMessage(
            DialogNoticeMessage::FirmwareUnavailable, m_widgetMixer ? m_widgetMixer->window() : nullptr);
        notice->setAttribute(Qt::WA_DeleteOnClose);
        m_firmwareNotice = notice;
    }
    showNotice(m_firmwareNotice);
}

void UiController::showNotice(QDialog *notice, NoticeOrder order)
{
    if (!notice)
        return;
    // A notice once marked to show over the guide stays marked while it lives; a later call
    // without the mark does not unmark it.
    if (order == NoticeOrder::OverGuide && !m_overGuideNotices.contains(notice))
        m_overGuideNotices.append(notice);
    // A notice already on screen is only brought forward and not queued again.
    if (notice == m_openNotice && notice->isVisible()) {
        notice->raise();
        notice->activateWindow();
        return;
    }
    // The contains check keeps each notice in the queue once, however often it is asked for.
    if (!m_waitingNotices.contains(notice))
        m_waitingNotices.append(notice);
    showNextNotice();
}

void UiController::showNextNotice()
{
    // Closed notices delete themselves and leave null pointers behind. Removing them first means a
    // deleted notice is never picked.
    m_waitingNotices.removeAll(QPointer<QDialog>());
    m_overGuideNotices.removeAll(QPointer<QDialog>());
    // Only one notice is open at a time. Its finished or destroyed signal calls this again for the
    // next.
    if ((m_openNotice && m_openNotice->isVisible()) || m_waitingNotices.isEmpty())
        return;
    // Under a modal dialog a notice could not be answered (and the language's restart notice
    // speaks the coming language): it follows the dialog.
    if (auto *modal = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        modal && !m_waitingNotices.contains(modal)) {
        connect(modal, &QDialog::finished, this, &UiController::showNextNotice,
            Qt::ConnectionType(Qt::QueuedConnection | Qt::UniqueConnection));
        connect(modal, &QObject::destroyed, this, &UiController::showNextNotice, Qt::QueuedConnection);
        return;
    }
    const bool guideOpen = m_tutorial && m_tutorial->isVisible();
    auto next = m_waitingNotices.begin();
    // While the guide is open, only the first notice marked to show over it can open. The rest
    // wait for the guide's own signals.
    if (guideOpen)
        next = std::find_if(m_waitingNotices.begin(), m_waitingNotices.end(),
            [this](const QPointer<QDialog> &waiting) { return m_overGuideNotices.contains(waiting); });
    // Nothing can open yet, so the queue is left as it is.
    if (next == m_waitingNotices.end())
        return;
    QDialog *notice = *next;
    m_waitingNotices.erase(next);
    m_openNotice = notice;
    // The queued connection picks the next notice after this one has hidden, not while it is still
    // closing.
    connect(notice, &QDialog::finished, this, &UiController::showNextNotice,
        Qt::ConnectionType(Qt::QueuedConnection | Qt::UniqueConnection));
    connect(notice, &QObject::destroyed, this, &UiController::showNextNotice, Qt::QueuedConnection);
    // While the guide is open, the notice is placed over the guide; otherwise over its own parent.
    ModalRunner::placeOver(notice, guideOpen ? m_tutorial.data() : notice->parentWidget());
    notice->show();
    notice->raise();
    notice->activateWindow();
}

void UiController::showSecretNotKeptMessage(SettingsSecrets::Secret secret, bool noKeyring)
{
    // Each secret is reported once per controller. m_secretsTold is never cleared here, so the
    // same secret failing again later shows nothing.
    if (m_secretsTold.contains(secret))
        return;
    m_secretsTold.append(secret);
    const QString item = secretItem(secret);
    // A new notice starts a new item list. Secrets reported while it lives are added to it, and
    // its text is rewritten.
    if (!m_secretNotice) {
        m_secretNoticeItems.clear();
        m_secretNotice = newNotice(tr("LAB_SECRET_NOT_KEPT"), QString());
    }
    m_secretNoticeItems << QStringLiteral("\u2022 ") + item;
    // The items below the text, one a line, whatever the language. Without any keyring there is
    // nothing to unlock: one must run.
    m_secretNotice->setText((noKeyring ? tr("LAB_SECRET_NOT_KEPT_NO_KEYRING_MSG") : tr("LAB_SECRET_NOT_KEPT_MSG"))
        + QLatin1Char('\n') + m_secretNoticeItems.join(QLatin1Char('\n')));
    showNotice(m_secretNotice);
}

QDialog *UiController::showProfileStoreFull(const QList<KdProfileController::Change> &changes, const QString &path)
{
    // The store-full notice gathers changes the same way: each kind once, in order of first
    // report, for as long as the notice lives.
    if (!m_storeFullNotice) {
        m_storeFullChanges.clear();
        m_storeFullNotice = newNotice(tr("LAB_PROFILE_STORE_FULL"), QString());
    }
    for (const KdProfileController::Change change : changes)
        if (!m_storeFullChanges.contains(change))
            m_storeFullChanges.append(change);
    QStringList items;
    for (const KdProfileController::Change change : qAsConst(m_storeFullChanges))
        items << QStringLiteral("\u2022 ") + storeFullItem(change);
    // The text is the store's path, then one line per change, then what makes room.
    m_storeFullNotice->setText(tr("LAB_PROFILE_STORE_FULL_MSG").arg(QDir::toNativeSeparators(path)) + QLatin1Char('\n')
        + items.join(QLatin1Char('\n')) + QLatin1Char('\n') + tr("LAB_PROFILE_STORE_FULL_ROOM"));
    showNotice(m_storeFullNotice);
    return m_storeFullNotice;
}

QString UiController::storeFullItem(KdProfileController::Change change)
{
    using Change = KdProfileController::Change;
    switch (change) {
    case Change::NewProfile:
        return tr("LAB_STORE_FULL_NEW_PROFILE");
    case Change::CopyOfProfile:
        return tr("LAB_STORE_FULL_COPY");
    case Change::ProfileName:
        return tr("LAB_STORE_FULL_RENAME");
    case Change::ProfileChosen:
        return tr("LAB_STORE_FULL_CHOSEN");
    case Change::ProfileDeleted:
        return tr("LAB_STORE_FULL_DELETED");
    case Change::ProfileReset:
        return tr("LAB_STORE_FULL_RESET");
    case Change::KeySettings:
        return tr("LAB_STORE_FULL_KEY_SETTINGS");
    case Change::NewKey:
        return tr("LAB_STORE_FULL_NEW_KEY");
    case Change::KeyMoved:
        return tr("LAB_STORE_FULL_KEY_MOVED");
    case Change::KeyRemoved:
        return tr("LAB_STORE_FULL_KEY_REMOVED");
    case Change::Other:
        break;
    }
    // Other, and any value without a case, give the generic line.
    return tr("LAB_STORE_FULL_OTHER");
}

QString UiController::secretItem(SettingsSecrets::Secret secret)
{
    switch (secret) {
    case SettingsSecrets::Secret::CloudSignIn:
        return tr("LAB_SECRET_CLOUD_SIGN_IN");
    case SettingsSecrets::Secret::StreamlabsToken:
        return tr("LAB_SECRET_STREAMLABS_TOKEN");
    case SettingsSecrets::Secret::ObsPassword:
        return tr("LAB_SECRET_OBS_PASSWORD");
    case SettingsSecrets::Secret::SpotifySignIn:
        return tr("LAB_SECRET_SPOTIFY_SIGN_IN");
    }
    // A secret without a case gives an empty item, so its line is only a bullet.
    return QString();
}

void UiController::showSecretsNotSavedAtQuit(const QList<SettingsSecrets::Secret> &secrets, bool noKeyring)
{
    QStringList items;
    for (SettingsSecrets::Secret secret : secrets)
        items << QStringLiteral("\u2022 ") + secretItem(secret);
    // An empty list shows nothing. Otherwise each call makes a new notice; earlier ones are not
    // merged.
    if (items.isEmpty())
        return;
    showNotice(newNotice(tr("LAB_SECRET_NOT_SAVED_AT_QUIT"),
        (noKeyring ? tr("LAB_SECRET_NOT_SAVED_NO_KEYRING_MSG") : tr("LAB_SECRET_NOT_SAVED_AT_QUIT_MSG"))
            + QLatin1Char('\n') + items.join(QLatin1Char('\n'))));
}

QDialog *UiController::showPortTakenMessage(const QList<quint16> &ports)
{
    QList<quint16> sorted = ports;
    // Ports are listed in ascending order: {8080, 443} gives "443, 8080".
    std::sort(sorted.begin(), sorted.end());
    QStringList numbers;
    for (quint16 port : qAsConst(sorted))
        numbers << QString::number(port);
    DialogSuggestMessage *dialog
        = newNotice(tr("LAB_PORT_TAKEN"), tr("LAB_PORT_TAKEN_MSG").arg(numbers.join(QStringLiteral(", "))));
    showNotice(dialog);
    return dialog;
}

void UiController::showSettingsNotSaved(const QString &path, int errorCode)
{
    // The three settings notices are kept by SettingsNotices; the controller only forwards them.
    m_settingsNotices->notSaved(path, errorCode);
}

void UiController::showSettingsWrittenAgain(const QString &path)
{
    m_settingsNotices->writtenAgain(path);
}

QDialog *UiController::showSettingsFileRemade(const QString &path, const QString &aside, bool runValuesKept)
{
    return m_settingsNotices->remade(path, aside, runValuesKept);
}

QDialog *UiController::showStoreProblemsMessage(
    const QList<CommonSettingController::StoreProblem> &problems, CommonSettingController::RunSettings run)
{
    using Problem = CommonSettingController::StoreProblem;
    using Run = CommonSettingController::RunSettings;
    // What is wrong, one paragraph a cause with its folders and files, then what the run does
    // about it and what the user can do.
    QStringList paragraphs;
    // This is set when any listed problem concerns a path that holds no settings, and it adds the
    // sentence that data was not read.
    bool dataFolder = false;
    // Paragraphs follow this fixed order of causes, not the order of the problems. Unreachable
    // paths are told first, grouped by folder.
    const QList<Problem::Cause> causes { Problem::NotReadable, Problem::NotWritable, Problem::CannotBeMade,
        Problem::InTheWay };
    // Out of reach: one paragraph a folder that may not be entered, naming it.
    QStringList closedFolders;
    // Closed folders are kept once each, in order of first appearance. Each becomes one paragraph
    // naming the folder and every path behind it.
    for (const Problem &problem : problems)
        if (problem.cause == Problem::Unreachable && !closedFolders.contains(problem.closedFolder))
            closedFolders << problem.closedFolder;
    for (const QString &closed : qAsConst(closedFolders)) {
        QStringList lines;
        for (const Problem &problem : problems) {
            if (problem.cause != Problem::Unreachable || problem.closedFolder != closed)
                continue;
            lines << QStringLiteral("\u2022 ") + QDir::toNativeSeparators(problem.path);
            dataFolder = dataFolder || !problem.holdsSettings;
        }
        paragraphs << tr("LAB_STORE_NOT_REACHED").arg(QDir::toNativeSeparators(closed), lines.join(QLatin1Char('\n')));
    }
    for (const Problem::Cause cause : causes) {
        QStringList lines;
        for (const Problem &problem : problems) {
            if (problem.cause != cause)
                continue;
            // An error of 0 gives no cause text and so no parenthesis after the path.
            const QString why = SettingsNotices::causeText(problem.error);
            lines << QStringLiteral("\u2022 ") + QDir::toNativeSeparators(problem.path)
                    + (why.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(why));
            dataFolder = dataFolder || !problem.holdsSettings;
        }
        // A cause with no problems adds no paragraph.
        if (lines.isEmpty())
            continue;
        const QString what = cause == Problem::NotReadable ? tr("LAB_STORE_NOT_READABLE")
            : cause == Problem::NotWritable                ? tr("LAB_STORE_NOT_WRITABLE")
            : cause == Problem::CannotBeMade               ? tr("LAB_STORE_NOT_MADE")
                                                           : tr("LAB_STORE_IN_THE_WAY");
        paragraphs << what.arg(lines.join(QLatin1Char('\n')));
    }
    // Stored settings kept in memory are written once what could not be written can be: the
    // folder, or the files alone when only files are read-only (the store's files are "*.plist").
    QStringList readOnlyFiles;
    bool readOnlyFolder = false;
    for (const Problem &problem : problems) {
        // Only settings paths that could not be written decide this sentence. For example, a.plist
        // and b.plist read-only give the files text naming "a.plist, b.plist"; one folder among
        // them gives the general text.
        if (!problem.holdsSettings || problem.cause != Problem::NotWritable)
            continue;
        if (problem.path.endsWith(QLatin1String(".plist")))
            readOnlyFiles << QFileInfo(problem.path).fileName();
        else
            readOnlyFolder = true;
    }
    const QString storedNotSaved = readOnlyFolder || readOnlyFiles.isEmpty()
        ? tr("LAB_STORE_SETTINGS_NOT_SAVED")
        : tr("LAB_STORE_SETTINGS_NOT_SAVED_FILES").arg(readOnlyFiles.join(QStringLiteral(", ")));
    // The first outcome sentence comes from what the run did with its settings: new ones not
    // saved, stored ones not saved, or saved.
    QStringList outcome { run == Run::NewUserNotSaved ? tr("LAB_STORE_NEW_USER_SETTINGS")
            : run == Run::StoredNotSaved              ? storedNotSaved
                                                      : tr("LAB_STORE_SETTINGS_SAVED") };
    if (dataFolder)
        outcome << tr("LAB_STORE_DATA_NOT_READ");
    const auto any = [&problems](std::function<bool(const Problem &)> test) {
        return std::any_of(problems.cbegin(), problems.cend(), test);
    };
    // What to do follows the cause the system gave: an owner to give back only when the
    // rights were refused (a file the system forbids changing, chattr +i, is the user's own).
    const auto unusable
        = [](const Problem &p) { return p.cause == Problem::NotReadable || p.cause == Problem::NotWritable; };
    const auto permission = &SettingsNotices::permissionError;
    const auto space = &SettingsNotices::spaceError;
    // Each piece of advice is added at most once, in this fixed order, when any unreadable or
    // unwritable path has the matching error. For example, two EACCES files and one EROFS file
    // give the give-back sentence, then the read-only one.
    if (any([&](const Problem &p) { return unusable(p) && permission(p.error); }))
        outcome << tr("LAB_STORE_GIVE_BACK");
    if (any([&](const Problem &p) { return unusable(p) && p.error == EPERM; }))
        outcome << tr("LAB_STORE_NOT_PERMITTED");
    if (any([&](const Problem &p) { return unusable(p) && p.error == EROFS; }))
        outcome << tr("LAB_STORE_READ_ONLY");
    if (any([&](const Problem &p) { return unusable(p) && space(p.error); }))
        outcome << tr("LAB_STORE_NO_SPACE");
    if (any([&](const Problem &p) {
            // Any other nonzero error gets the disk check. An error of 0 adds no advice.
            return unusable(p) && p.error && !permission(p.error) && p.error != EPERM && p.error != EROFS
                && !space(p.error);
        }))
        outcome << tr("LAB_STORE_CHECK_DISK");
    // Paths that cannot be made, or that are in the way, get their advice whatever their error
    // number.
    if (any([](const Problem &p) { return p.cause == Problem::CannotBeMade; }))
        outcome << tr("LAB_STORE_LET_MAKE");
    if (any([](const Problem &p) { return p.cause == Problem::InTheWay; }))
        outcome << tr("LAB_STORE_MOVE_AWAY");
    if (!closedFolders.isEmpty())
        outcome << tr("LAB_STORE_LET_ENTER");
    // All outcome sentences form the last paragraph. Paragraphs are separated by single line
    // breaks.
    paragraphs << SettingsNotices::sentences(outcome);
    // The title looks only at problems with settings; see storeProblemsTitle.
    DialogSuggestMessage *dialog = newNotice(storeProblemsTitle(problems), paragraphs.join(QLatin1Char('\n')));
    showNotice(dialog);
    return dialog;
}

QWidget *UiController::dialogOwner() const
{
    // While the settings window is visible, notices raised by a change made there belong over it.
    // Otherwise they go over the mixer's top-level window, or have no owner.
    if (m_widgetAppSetting && m_widgetAppSetting->isVisible())
        return m_widgetAppSetting;
    return m_widgetMixer ? m_widgetMixer->window() : nullptr;
}

QString UiController::storeProblemsTitle(const QList<CommonSettingController::StoreProblem> &problems)
{
    using Problem = CommonSettingController::StoreProblem;
    // The title names the settings' one cause; several causes get a title true of them all.
    QList<Problem::Cause> causes;
    // Problems without settings do not count here. With none left, the title speaks of the data
    // folder; two or more causes get the general title.
    for (const Problem &problem : problems)
        if (problem.holdsSettings && !causes.contains(problem.cause))
            causes << problem.cause;
    if (causes.isEmpty())
        return tr("LAB_DATA_FOLDER_UNUSABLE");
    if (causes.size() > 1)
        return tr("LAB_SETTINGS_NOT_USABLE");
    switch (causes.first()) {
    case Problem::NotReadable:
        return tr("LAB_SETTINGS_UNREADABLE");
    case Problem::NotWritable:
        return tr("LAB_SETTINGS_NOT_SAVED");
    case Problem::CannotBeMade:
        return tr("LAB_SETTINGS_NOT_MADE");
    case Problem::InTheWay:
        return tr("LAB_SETTINGS_IN_THE_WAY");
    case Problem::Unreachable:
        return tr("LAB_SETTINGS_NOT_REACHED");
    }
    return tr("LAB_SETTINGS_NOT_USABLE");
}

DialogSuggestMessage *UiController::newNotice(const QString &title, const QString &text, QWidget *owner)
{
    // Without an owner, the mixer's top-level window is used, or none when there is no mixer page.
    if (!owner)
        owner = m_widgetMixer ? m_widgetMixer->window() : nullptr;
    auto *dialog = new DialogSuggestMessage(owner, title, text);
    dialog->setWideText();
    // Closing deletes the notice, which nulls every QPointer to it; showNextNotice relies on that
    // to drop closed notices.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    return dialog;
}

void UiController::showDisconnectMask(bool show)
{
    if (WidgetMixer *mixer = mixerPage())
        mixer->showDisconnectMask(show);
    else
        callPage(m_widgetMixer, "showDisconnectMask", Q_ARG(bool, show));
}

void UiController::initLanguage(int index)
{
    callPage(m_widgetAppSetting, "initLanguage", Q_ARG(int, index));
}

void UiController::initUserGa(bool userGa)
{
    callPage(m_widgetAppSetting, "initUserGa", Q_ARG(bool, userGa));
}

void UiController::initUserBetaRelease(bool beta)
{
    callPage(m_widgetAppSetting, "initUserBetaRelease", Q_ARG(bool, beta));
}

void UiController::setupPluginCategory(const QList<AudioMixer::PluginHotKeyNode> &categories)
{
    if (WidgetMixer *mixer = mixerPage())
        mixer->setupPluginCategory(categories);
    else
        callPage(m_widgetMixer, "setupPluginCategory", Q_ARG(QList<AudioMixer::PluginHotKeyNode>, categories));
}

void UiController::setupWidgetsProfiles(const QList<AudioMixer::WidgetsProfiles> &profiles, int selected)
{
    if (WidgetMixer *mixer = mixerPage())
        mixer->setupWidgetsProfiles(profiles, selected);
    else
        callPage(m_widgetMixer, "setupWidgetsProfiles", Q_ARG(QList<AudioMixer::WidgetsProfiles>, profiles),
            Q_ARG(int, selected));
}

void UiController::setWidgetsProfileRoom(bool newProfileFits, const QStringList &tooLargeToCopy)
{
    if (WidgetMixer *mixer = mixerPage())
        mixer->setWidgetsProfileRoom(newProfileFits, tooLargeToCopy);
    else
        callPage(m_widgetMixer, "setWidgetsProfileRoom", Q_ARG(bool, newProfileFits),
            Q_ARG(QStringList, tooLargeToCopy));
}

void UiController::setupMixerProfiles(const QList<AudioMixer::MixerProfiles> &profiles, int selected)
{
    if (WidgetMixer *mixer = mixerPage())
        mixer->setupMixerProfiles(profiles, selected);
    else
        callPage(m_widgetMixer, "setupMixerProfiles", Q_ARG(QList<AudioMixer::MixerProfiles>, profiles),
            Q_ARG(int, selected));
}

void UiController::setupWidgetsProfileContent(const QList<QVector<QVariant>> &rows)
{
    if (WidgetMixer *mixer = mixerPage())
        mixer->setupWidgetProfileContent(rows);
    else
        callPage(m_widgetMixer, "setupWidgetProfileContent", Q_ARG(QList<QVector<QVariant>>, rows));
}

void UiController::clearWidgetsProfileContent()
{
    if (WidgetMixer *mixer = mixerPage())
        mixer->clearPluginsWidget();
    else
        callPage(m_widgetMixer, "clearPluginsWidget");
}

void UiController::setupMixerProfileContent(const QList<AudioMixer::PluginAudioMixerNode> &nodes)
{
    if (WidgetMixer *mixer = mixerPage())
        mixer->setupMixerProfileContent(nodes);
    else
        callPage(m_widgetMixer, "setupMixerProfileContent", Q_ARG(QList<AudioMixer::PluginAudioMixerNode>, nodes));
}

void UiController::updateMixerCurrentModeAndOutput(int mode, int output)
{
    if (WidgetMixer *mixer = mixerPage())
        mixer->updateMixerCurrentModeAndOutput(mode, output);
    else
        callPage(m_widgetMixer, "updateMixerCurrentModeAndOutput", Q_ARG(int, mode), Q_ARG(int, output));
}

void UiController::gotoMixerMicMode()
{
    if (WidgetMixer *mixer = mixerPage())
        mixer->gotoMixerMicMode();
    else
        callPage(m_widgetMixer, "gotoMixerMicMode");
}

void UiController::onFunctionKeyRender()
{
    updateFunctionKeyLedSetting();
    if (WidgetMixer *mixer = mixerPage())
        mixer->onFunctionKeyLedRender();
    else
        callPage(m_widgetMixer, "onFunctionKeyLedRender");
}

void UiController::triggerScreenPlugin(int column, int row)
{
    if (WidgetMixer *mixer = mixerPage())
        mixer->triggerScreenPlugin(column, row);
    else
        callPage(m_widgetMixer, "triggerScreenPlugin", Q_ARG(int, column), Q_ARG(int, row));
}

void UiController::triggerFunctionKeyPlugin(int key)
{
    if (WidgetMixer *mixer = mixerPage())
        mixer->triggerFunctionKeyPlugin(key);
    else
        callPage(m_widgetMixer, "triggerFunctionKeyPlugin", Q_ARG(int, key));
}

void UiController::switchWidgetsPage(int gesture)
{
    if (WidgetMixer *mixer = mixerPage())
        mixer->switchWidgetsPage(gesture);
    else
        callPage(m_widgetMixer, "switchWidgetsPage", Q_ARG(int, gesture));
}

QString UiController::getPluginIdWithPos(int column, int row)
{
    if (WidgetMixer *mixer = mixerPage())
        return mixer->getPluginIdWithPos(column, row);
    return askPage(m_widgetMixer, "getPluginIdWithPos", QString(), Q_ARG(int, column), Q_ARG(int, row));
}

QMap<int, QString> UiController::getFunctionKeyPluginsId()
{
    if (WidgetMixer *mixer = mixerPage())
        return mixer->getFunctionKeyPluginsId();
    return askPage(m_widgetMixer, "getFunctionKeyPluginsId", QMap<int, QString>());
}

AudioMixer::PluginAudioMixerNode UiController::getMixerData(int mix)
{
    if (WidgetMixer *mixer = mixerPage())
        return mixer->getMixerData(mix);
    return askPage(m_widgetMixer, "getMixerData", AudioMixer::PluginAudioMixerNode(), Q_ARG(int, mix));
}

void UiController::updateKnobAudioLevel(int mix, const QString &input, int level)
{
    if (WidgetMixer *mixer = mixerPage())
        mixer->updateKnobAudioLevel(mix, input, level);
    else
        callPage(m_widgetMixer, "updateKnobAudioLevel", Q_ARG(int, mix), Q_ARG(QString, input), Q_ARG(int, level));
}

void UiController::setupMixerDashboardVolume(int mix, int input, int value)
{
    if (WidgetMixer *mixer = mixerPage())
        mixer->setupAudioMixerDashboardVolume(mix, input, value);
    else
        callPage(
            m_widgetMixer, "setupAudioMixerDashboardVolume", Q_ARG(int, mix), Q_ARG(int, input), Q_ARG(int, value));
}

void UiController::setupMixerDashboardMuted(int mix, int input, bool muted)
{
    if (WidgetMixer *mixer = mixerPage())
        mixer->setupAudioMixerDashboardMuted(mix, input, muted);
    else
        callPage(
            m_widgetMixer, "setupAudioMixerDashboardMuted", Q_ARG(int, mix), Q_ARG(int, input), Q_ARG(bool, muted));
}

void UiController::setupMixerBarVolume(int mix, int input, int value)
{
    if (WidgetMixer *mixer = mixerPage())
        mixer->setupMixerBarVolume(mix, input, value);
    else
        callPage(m_widgetMixer, "setupMixerBarVolume", Q_ARG(int, mix), Q_ARG(int, input), Q_ARG(int, value));
}

void UiController::setupMixerBarMuted(int mix, int input, bool muted)
{
    if (WidgetMixer *mixer = mixerPage())
        mixer->setupMixerBarMuted(mix, input, muted);
    else
        callPage(m_widgetMixer, "setupMixerBarMuted", Q_ARG(int, mix), Q_ARG(int, input), Q_ARG(bool, muted));
}

void UiController::setupScreenBrightnessRangeSetting(unsigned char minimum, unsigned char maximum)
{
    // A range that is no range changes nothing.
    if (minimum >= maximum)
        return;
    if (WidgetAppSetting *window = appSettingWindow())
        window->setScreenBrightnessRange(minimum, maximum);
    else
        callPage(m_widgetAppSetting, "setScreenBrightnessRange", Q_ARG(unsigned char, minimum),
            Q_ARG(unsigned char, maximum));
}

void UiController::setWidgetsBg(const QImage &image)
{
    if (WidgetMixer *mixer = mixerPage())
        mixer->setWidgetsBg(image);
    else
        callPage(m_widgetMixer, "setWidgetsBg", Q_ARG(QImage, image));
}

void UiController::setupMicType(AudioMixer::MicType type)
{
    // Mic type and gain go only to a real WidgetMixer; a page of another class is never told.
    if (WidgetMixer *mixer = mixerPage())
        mixer->setupMicType(type);
}

void UiController::setupMicGain(int gain)
{
    if (WidgetMixer *mixer = mixerPage())
        mixer->setupMicGain(gain);
}

void UiController::setupMicCoreData(const AudioMixer::MicCoreData &data)
{
    if (WidgetMixer *mixer = mixerPage())
        mixer->setupMicCoreData(data);
    else
        callPage(m_widgetMixer, "setupMicCoreData", Q_ARG(AudioMixer::MicCoreData, data));
}

void UiController::setupPluginPos(QWidget *face, int page, int column, int row)
{
    if (WidgetMixer *mixer = mixerPage())
        mixer->setupPluginPos(face, page, column, row);
    else
        callPage(m_widgetMixer, "setupPluginPos", Q_ARG(QWidget *, face), Q_ARG(int, page), Q_ARG(int, column),
            Q_ARG(int, row));
}

void UiController::setupPluginInfo(QWidget *settingsPage)
{
    if (WidgetMixer *mixer = mixerPage())
        mixer->setupPluginInfo(settingsPage);
    else
        callPage(m_widgetMixer, "setupPluginInfo", Q_ARG(QWidget *, settingsPage));
}

void UiController::restoreUserParams(int page, int mixerMode, bool deleteTip, bool overwriteTip)
{
    if (WidgetMixer *mixer = mixerPage())
        mixer->restoreUserParams(page, mixerMode, deleteTip, overwriteTip);
    else
        callPage(m_widgetMixer, "restoreUserParams", Q_ARG(int, page), Q_ARG(int, mixerMode), Q_ARG(bool, deleteTip),
            Q_ARG(bool, overwriteTip));
}

void UiController::setupBorderTransparency(int alpha, bool autoHide)
{
    if (WidgetMixer *mixer = mixerPage())
        mixer->setupBorderTransparency(alpha, autoHide);
    else
        callPage(m_widgetMixer, "setupBorderTransparency", Q_ARG(int, alpha), Q_ARG(bool, autoHide));
}

void UiController::updateMicMonitor(bool on)
{
    if (WidgetMixer *mixer = mixerPage())
        mixer->updateMicMonitor(on);
    else
        callPage(m_widgetMixer, "updateMicMonitor", Q_ARG(bool, on));
}

void UiController::updateMixerDeck(int mix)
{
    if (WidgetMixer *mixer = mixerPage())
        mixer->updateMixerDeck(mix);
    else
        callPage(m_widgetMixer, "updateMixerDeck", Q_ARG(int, mix));
}

void UiController::updateWidgetProfile(const QString &id)
{
    if (WidgetMixer *mixer = mixerPage())
        mixer->updateWidgetProfile(id);
    else
        callPage(m_widgetMixer, "updateWidgetProfile", Q_ARG(QString, id));
}

void UiController::updateMixerProfile(const QString &id)
{
    if (WidgetMixer *mixer = mixerPage())
        mixer->updateMixerProfile(id);
    else
        callPage(m_widgetMixer, "updateMixerProfile", Q_ARG(QString, id));
}

int UiController::getFunctionKeyPosWithId(const QString &id)
{
    if (WidgetMixer *mixer = mixerPage())
        return mixer->getFunctionKeyPosWithId(id);
    // Without the method, -1 is returned for "no key".
    return askPage<int>(m_widgetMixer, "getFunctionKeyPosWithId", -1, Q_ARG(QString, id));
}

void UiController::setupFunctionKeyRender(int key, QImage &image)
{
    // The image is cleared first, so every early return gives a null image. Only keys 0 to 3 are
    // rendered.
    image = QImage();
    if (key < 0 || key > 3)
        return;
    if (WidgetMixer *mixer = mixerPage()) {
        const LedSetting setting = getCurrentLedSetting(LedSetting::SECTION_FUNCTION_KEY);
        const QColor appColor = getCurrentLedColorOnAp(LedSetting::SECTION_FUNCTION_KEY);
        // The LED setting is pushed to the mixer before rendering, so the snapshot uses the
        // current colours. The by-name fallback asks for a snapshot without them.
        mixer->updateFunctionKeyLedSetting(int(setting.getMode()), appColor, setting.getColor());
        mixer->setupFunctionKeyRender(key, image, int(setting.getMode()), appColor, setting.getColor());
    } else
        image = askPage<QImage>(m_widgetMixer, "getFunctionKeySnapshot", QImage(), Q_ARG(int, key));
}

void UiController::switchMixComMode(int mode)
{
    WidgetMixer *mixer = mixerPage();
    if (!mixer)
        return;
    // Any other mode leaves the drawer as it is.
    if (mode == AudioMixer::MIX_COM_AUDIO_MIXER)
        mixer->updateAudioMixerComDrawer();
    else if (mode == AudioMixer::MIX_COM_PLUGINS)
        mixer->updateHotKeyComDrawer();
}

void UiController::eventReceived(QObject *sender, int code, const QVariant &value)
{
    Q_UNUSED(sender)
    switch (code) {
    case EVENT_OPEN_APP_SETTING:
        openAppSetting(0);
        return;
    case EVENT_HIDE_APP_SETTING:
        closeAppSetting();
        return;
    case EVENT_FW_FILE_DOWNLOADED:
        // The button is disabled and the dialog opened before EVENT_START_FW_UPGRADE goes out, so
        // whoever starts the upgrade can follow it with followFirmwareUpgrade.
        disableUpgradeDialogButton(true);
        openFirmwareUpgradeDialog();
        emit eventDidDispatch(this, EVENT_START_FW_UPGRADE, value);
        return;
    case EVENT_FW_UPGRADE_DIALOG_CLOSED:
        disableUpgradeDialogButton(false);
        closeFirmwareUpgradeDialog();
        return;
    case EVENT_UPDATE_DRAWER:
        switchMixComMode(value.toInt());
        return;
    case EVENT_SOFTWARE_INFO:
        if (auto *titleBar = qobject_cast<WidgetTitleBar *>(m_widgetTitleBar.data()))
            titleBar->showUpgradeTip(value.toBool());
        return;
    default:
        // Codes not handled here are emitted again with this controller as sender, so receivers
        // never see the original view.
        emit eventDidDispatch(this, code, value);
        return;
    }
}

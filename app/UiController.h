#pragma once

#include "device/AudioMixer.h"
#include "device/KnobButton.h"
#include "device/LedSetting.h"
#include "profiles/KdProfileController.h"
#include "settings/CommonSettingController.h"
#include "settings/SettingsSecrets.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QWidget>
#include <kd520core/KdCore.h>

#include <functional>

class DialogFirmwareUpgrade;
class DialogSuggestMessage;
class KdDeviceInterface;
class QDialog;
class SettingsNotices;
class WidgetAppSetting;
class WidgetMixer;
struct AccessTokenInfo;
struct AccountInfo;
struct Profile;

// Stands between MainController and the windows: holds the main window's pages, collects
// every view's eventDidDispatch, handles the codes that only concern windows (2, 3, 4, 5,
// 450, 700) and passes every other code on as its own, with itself as the sender. Main
// thread only.
class UiController : public QObject {
    Q_OBJECT
public:
    // Main-window page ids of showWidgetById.
    enum PAGE_ID : int {
        PAGE_TITLE_BAR = 200,
        PAGE_MIXER = 201,
        PAGE_LOGIN = 202,
        PAGE_LOADING = 204,
        PAGE_DRIVER_INSTALL = 205,
        PAGE_FW_INSTALLING = 206,
        PAGE_FW_DONE = 207,
        PAGE_FW_FAILED = 208,
        PAGE_ORVEL_INFO = 209,
    };

    explicit UiController(QObject *parent = nullptr);
    ~UiController() override;

    // Page set-up: hold the page; the connected ones report through eventReceived.
    void setupWidgetTitleBar(QWidget *widget);
    void setupWidgetMixer(QWidget *widget);
    void setupWidgetLoginAndSignUp(QWidget *widget);
    void setupWidgetOrvelInfo(QWidget *widget);
    void setupWidgetUpgradeFirmwareFail(QWidget *widget);
    void setupWidgetLoading(QWidget *widget);

    // Hides every page, then shows the one of the id (200 and unknown ids: none).
    void showWidgetById(int id);
    // The id last passed to showWidgetById (0 before the first).
    int currentPageId() const { return m_currentPageId; }
    void disableWidgetMixer(bool disable);
    void updateFwProgress(int percent);
    void setOrvelInfoStackPage(AudioMixer::OrvelInfoEvent page);
    void showLoginErrorMsg();
    // After a sign-in and at sign-out: nobody at the desk signs the member in with one click.
    void clearLoginPassword();
    // The sign-in page's e-mail field shows this address (an empty one changes nothing).
    void showLoginEmail(const QString &email);
    // Shows the settings window and passes the request to its switchPage; its answer.
    bool openAppSetting(int request);
    void closeAppSetting();
    void showMultiDevWarningMessage();
    // The first-run guide; it waits while another dialog is open, looking again this often.
    void showDialogTutorialHintMessage();
    // Tells the user, in a message over the main window, that another program holds local
    // ports our pages need; returns the message (it deletes itself when closed).
    QDialog *showPortTakenMessage(const QList<quint16> &ports);
    // Tells the user, in a notice, which settings or data folders (or files) could not be read
    // or written, or stand in the way, and which settings the run uses and whether it saves them.
    QDialog *showStoreProblemsMessage(
        const QList<CommonSettingController::StoreProblem> &problems, CommonSettingController::RunSettings run);
    static constexpr int kTutorialWaitMs = 250;
    // The settings files' notices (see SettingsNotices): a write that failed, the same file
    // written again, a damaged or emptied file made anew.
    void showSettingsNotSaved(const QString &path, int errorCode);
    void showSettingsWrittenAgain(const QString &path);
    QDialog *showSettingsFileRemade(const QString &path, const QString &aside, bool runValuesKept);
    // Tells the user, without holding anything up, that the console keeps its firmware: no
    // firmware image came with this build. One notice at a time.
    void showFirmwareUnavailableMessage();
    // Tells the user, without holding anything up, that a password or token they set was not
    // saved in the keyring and lasts until OrvelHub quits. Each secret is named once a run;
    // those that fail while the notice is open join it. noKeyring: no keyring runs for OrvelHub
    // at all (nothing to unlock: one must run to keep it).
    void showSecretNotKeptMessage(SettingsSecrets::Secret secret, bool noKeyring = false);
    // Tells the user which secrets the last run set and could not save before it ended (no
    // keyring ran at all, or the one that ran had not taken them): they are to be entered again.
    void showSecretsNotSavedAtQuit(const QList<SettingsSecrets::Secret> &secrets, bool noKeyring = false);
    // Tells the user, without holding anything up, that the profile file (at `path`) had no room
    // for these changes: they are not saved, and the profiles are back to what the file holds.
    // Changes refused while the notice is open join it. The notice.
    QDialog *showProfileStoreFull(const QList<KdProfileController::Change> &changes, const QString &path);
    // The loading page of a start whose kept sign-in waits for the keyring, saying why it waits.
    void showKeyringWait(SettingsSecrets::Keyring keyring);
    // Notices (taken ports, kept firmware) show one at a time, on top; while the first-run
    // guide is open they wait for it to close, so none stays where nobody can see it, unless
    // they are to be seen over it (OverGuide); while a modal dialog is open (the language's
    // restart notice, a question) they follow it: under it they could not be answered.
    enum class NoticeOrder { AfterGuide, OverGuide };
    void showNotice(QDialog *notice, NoticeOrder order = NoticeOrder::AfterGuide);
    // A notice of the queue: wide text, over the main window (or over `owner`, the settings
    // window where the change was made), deleted once closed.
    DialogSuggestMessage *newNotice(const QString &title, const QString &text, QWidget *owner = nullptr);
    void showDisconnectMask(bool show);

    // The settings window: made by the constructor, held, connected like the pages and
    // deleted with this object. A replacement may be attached (the old one is deleted); a
    // window of another class is reached by operation name and ignores what it lacks.
    void setupWidgetAppSetting(QWidget *widget);
    QWidget *widgetAppSetting() const { return m_widgetAppSetting; }

    // Settings-window forwarders.
    void initLanguage(int index);
    void initUserGa(bool userGa);
    void initUserBetaRelease(bool beta);
    void updateMembershipSettingStatus(int status);
    void updateMembershipSettingToken(const AccessTokenInfo &info);
    void updateMembershipSettingProfile(const Profile &profile);
    void updateMembershipSettingAccountList(const QList<AccountInfo> &accounts, const QString &loginType);
    void addAccountToMembershipSetting(const AccountInfo &account, const QString &loginType);
    void removeAccountFromMembershipSetting(const AccountInfo &account);
    void setupFirmwareVersion(const QString &version);
    void setupDriverVersion(const QString &version);
    void setupPowerSavingDisable();
    void setupAudioFormat(const KdSdk::AudioFormat &format);
    void setupAudioFormatList(const QList<KdSdk::AudioFormat> &formats);
    void setupLineOutSources(const QList<KnobButton::MIXER> &sources);
    void setupLineOutSource(KnobButton::MIXER source);
    void setupMicSources(const QList<AudioMixer::MicSource> &sources);
    void setupMicSource(AudioMixer::MicSource source);
    // The update list's buttons, while the settings window shows one.
    void disableUpgradeDialogButton(bool disable);
    // The firmware dialog on its burning page, a child of the open update list; one at a time.
    void openFirmwareUpgradeDialog();
    void closeFirmwareUpgradeDialog();
    DialogFirmwareUpgrade *getDialogFirmwareUpgrade() const;
    // The open firmware dialog follows the console's upgrade: version, progress, failure.
    void followFirmwareUpgrade(KdDeviceInterface *device);
    // The browser-sign-in window; nothing in the application opens it.
    void openLoginWebView(const QVariant &value);
    // The light setting being edited in the settings window, else the stored one.
    LedSetting getCurrentLedSetting(LedSetting::LED_SECTION section);
    // Hands the function keys' light mode and colours to the device page.
    void updateFunctionKeyLedSetting();
    // The colour the settings window shows for a light section; invalid without the window.
    QColor getCurrentLedColorOnAp(int section);

    // The two connection dialogs, run modally through the modal-run seam; they report with
    // 308 and 309. The makers give the real dialogs; tests may put others in place.
    using DialogMaker = std::function<QDialog *()>;
    void setStreamlabsTokenDialogMaker(DialogMaker maker) { m_streamlabsTokenDialogMaker = std::move(maker); }
    void setObsPortAndPasswordDialogMaker(DialogMaker maker) { m_obsPortAndPasswordDialogMaker = std::move(maker); }
    void openStreamlabsTokenDialog();
    void openObsPortAndPasswordDialog();

    // Main-device-page forwarders.
    void setupPluginCategory(const QList<AudioMixer::PluginHotKeyNode> &categories);
    void setupWidgetsProfiles(const QList<AudioMixer::WidgetsProfiles> &profiles, int selected);
    // See WidgetMixer::setWidgetsProfileRoom.
    void setWidgetsProfileRoom(bool newProfileFits, const QStringList &tooLargeToCopy);
    void setupMixerProfiles(const QList<AudioMixer::MixerProfiles> &profiles, int selected);
    void setupWidgetsProfileContent(const QList<QVector<QVariant>> &rows);
    // Takes the current profile's buttons off the device page (before it shows them again).
    void clearWidgetsProfileContent();
    void setupMixerProfileContent(const QList<AudioMixer::PluginAudioMixerNode> &nodes);
    void updateMixerCurrentModeAndOutput(int mode, int output);
    void gotoMixerMicMode();
    // 151 the mixer drawer, 150 the plug-in drawer; other values nothing.
    void switchMixComMode(int mode);
    void onFunctionKeyRender();
    void triggerScreenPlugin(int column, int row);
    void triggerFunctionKeyPlugin(int key);
    void switchWidgetsPage(int gesture);
    QString getPluginIdWithPos(int column, int row);
    // Function key id -> instance id of the plug-in on it.
    QMap<int, QString> getFunctionKeyPluginsId();
    AudioMixer::PluginAudioMixerNode getMixerData(int mix);
    void updateKnobAudioLevel(int mix, const QString &input, int level);
    void setupMixerDashboardVolume(int mix, int input, int value);
    void setupMixerDashboardMuted(int mix, int input, bool muted);
    void setupMixerBarVolume(int mix, int input, int value);
    void setupMixerBarMuted(int mix, int input, bool muted);
    void setupScreenBrightnessRangeSetting(unsigned char minimum, unsigned char maximum);
    void setWidgetsBg(const QImage &image);
    void setupMicCoreData(const AudioMixer::MicCoreData &data);
    void setupMicType(AudioMixer::MicType type);
    void setupMicGain(int gain);
    // Placed plug-ins: the key face on its slot (function keys with the window's offset of
    // 100), the settings page in the information panel, the page's user settings.
    void setupPluginPos(QWidget *face, int page, int column, int row);
    void setupPluginInfo(QWidget *settingsPage);
    void restoreUserParams(int page, int mixerMode, bool deleteTip, bool overwriteTip);
    void setupBorderTransparency(int alpha, bool autoHide);
    void setupMixerDashboardColor(const QColor &color);
    void updateMicMonitor(bool on);
    void updateMixerDeck(int mix);
    void updateWidgetProfile(const QString &id);
    void updateMixerProfile(const QString &id);
    // The function key (0 to 3) holding the plug-in, or -1.
    int getFunctionKeyPosWithId(const QString &id);
    // The key's picture as the console shows it; null for a key out of range.
    void setupFunctionKeyRender(int key, QImage &image);

    QWidget *widgetTitleBar() const { return m_widgetTitleBar; }
    QWidget *widgetMixer() const { return m_widgetMixer; }
    QWidget *widgetLoginAndSignUp() const { return m_widgetLoginAndSignUp; }
    // The window an account or connection dialog opens over: the Settings window while it is
    // open, else the main window.
    QWidget *dialogOwner() const;
    QWidget *widgetLoading() const { return m_widgetLoading; }
    QWidget *widgetOrvelInfo() const { return m_widgetOrvelInfo; }
    QWidget *widgetUpgradeFirmwareFail() const { return m_widgetUpgradeFirmwareFail; }

signals:
    void eventDidDispatch(QObject *sender, int code, const QVariant &value);
    void signInWithoutKeyringAsked();
    void useConsoleWithoutKeyringAsked();

public slots:
    void eventReceived(QObject *sender, int code, const QVariant &value);

private slots:
    void unlockKeyringAsked();

private:
    // What the user knows the secret as, for a notice's list.
    static QString secretItem(SettingsSecrets::Secret secret);
    // A refused change of the profiles, for the notice's list.
    static QString storeFullItem(KdProfileController::Change change);
    static QString storeProblemsTitle(const QList<CommonSettingController::StoreProblem> &problems);
    void connectView(QWidget *widget);
    WidgetMixer *mixerPage() const;
    WidgetAppSetting *appSettingWindow() const;
    QList<QWidget *> pages() const;

    QPointer<QWidget> m_widgetTitleBar;
    QPointer<QWidget> m_widgetMixer;
    QPointer<QWidget> m_widgetLoginAndSignUp;
    QPointer<QWidget> m_widgetLoading;
    QPointer<QWidget> m_widgetOrvelInfo;
    QPointer<QWidget> m_widgetUpgradeFirmwareFail;
    QPointer<QWidget> m_widgetAppSetting;
    DialogMaker m_streamlabsTokenDialogMaker;
    DialogMaker m_obsPortAndPasswordDialogMaker;
    QPointer<QDialog> m_connectionDialog;
    QPointer<DialogFirmwareUpgrade> m_firmwareDialog;
    QPointer<QWidget> m_loginWebView;
    QPointer<QDialog> m_firmwareNotice;
    QPointer<DialogSuggestMessage> m_secretNotice;
    QPointer<DialogSuggestMessage> m_storeFullNotice;
    QList<KdProfileController::Change> m_storeFullChanges;
    QStringList m_secretNoticeItems;
    SettingsNotices *m_settingsNotices;
    QList<SettingsSecrets::Secret> m_secretsTold;
    QPointer<QDialog> m_tutorial;
    QPointer<QDialog> m_openNotice;
    QList<QPointer<QDialog>> m_waitingNotices;
    QList<QPointer<QDialog>> m_overGuideNotices;
    void showNextNotice();
    int m_currentPageId = 0;
};

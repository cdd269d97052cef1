/*
 * Declares the settings dialog's public surface. Setters and Q_INVOKABLE methods carry device,
 * audio, light and membership state in; the eventDidDispatch signal with an integer code carries
 * events out, and eventReceived takes events in. Slots named on_<objectName>_<signal> are wired by
 * QMetaObject::connectSlotsByName at the end of setupUi to the children the form builders create
 * under those names, so object names and slot names must change together. Widget pointers start
 * null and are filled only by setupUi and its tab builders. Helper dialogs are held in QPointer
 * members.
 */
#pragma once

#include "cloud/AccountInfo.h"
#include "cloud/Profile.h"
#include "device/AudioMixer.h"
#include "device/BackgroundSetting.h"
#include "device/KnobButton.h"
#include "device/LedSetting.h"
#include "settings/AccessTokenInfo.h"

#include <QDialog>
#include <QIcon>
#include <QImage>
#include <QList>
#include <QMap>
#include <QPoint>
#include <QPointer>
#include <QStringList>
#include <QUrl>
#include <QVariant>

#include <kd520core/KdCore.h>

class ButtonColorCell;
class DialogCdnAccountEventMessage;
class DialogDeviceUpgrade;
class DialogInternetError;
class DialogLatestVerMessage;
class DialogRestartMessage;
class MemberSetting;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QNetworkAccessManager;
class QNetworkReply;
class QPushButton;
class QScrollArea;
class QSlider;
class QStackedWidget;
class QTabWidget;
class QToolButton;
class QVBoxLayout;
class SoftwareInfoApi;
class SoftwareInfoParser;
class WidgetInteractiveLed;
class WidgetLightSettingCell;
class WidgetSettingLineOut;

// The settings window: one frameless dialog with the Membership, General, Hardware and Output
// tabs. It is shown and hidden, never run modally; every page's event leaves through
// eventDidDispatch (the light editors' with the editor as sender, everything else with the
// window as sender), and the window controller drives it through the setters below.
class WidgetAppSetting : public QDialog {
    Q_OBJECT
public:
    // Explicit values 0 and 1 let the status travel as a plain int, as setMembershipStatus takes
    // it; m_loginStatus starts at LOGOUT.
    enum LOGIN_STATUS : int { LOGOUT = 0, LOGIN = 1 };

    // Codes the window sends.
    enum Code : int {
        // These numbers go out as the int code of eventDidDispatch, so renumbering a value changes
        // what every connected receiver sees.
        CodeClose = 3,
        CodeAddPlatformAccount = 300,
        CodeLogout = 302,
        CodeRequestMemberProfile = 303,
        CodeRequestPlatformAccounts = 304,
        CodeAddServiceAccount = 305,
        CodeClearStreamlabsToken = 310,
        CodeClearObsWebSocketsInfo = 311,
        CodeSpotifyLogout = 312,
        CodeRemovePlatformAccount = 313,
        CodeSetPowerSaving = 315,
        CodeSetBrightness = 317,
        CodeSetBackgroundThemes = 318,
        CodeSetBackground = 319,
        CodeSetLed = 320,
        CodeSetSampleRate = 324,
        CodeSetLineOutSource = 325,
        CodeSetMicSource = 326,
        CodeSetGridAlpha = 327,
        CodeSetGridAutoHide = 328,
        CodeQueryAudioFormat = 330,
        CodeSetLanguage = 331,
        CodeSetUserGa = 335,
        CodeSetUserBetaRelease = 336,
        CodeSoftwareInfo = 700,
    };

    explicit WidgetAppSetting(QWidget *parent = nullptr);
    ~WidgetAppSetting() override;

    // Navigation: 0-3 answer whether that tab is enabled; 4 Streamlabs OBS, 5 no account,
    // 6 OBS WebSockets, 7 the Membership tab; anything else is refused.
    Q_INVOKABLE bool switchPage(int request);
    DialogDeviceUpgrade *getUpgradeDialog() const;

    Q_INVOKABLE void setFirmwareVersion(const QString &version);
    Q_INVOKABLE void setDriverVersion(const QString &version);
    QString getApplicationVersion() const { return m_appVersion; }
    QString getFirmwareVersion() const { return m_fwVersion; }

    // Where the update button probes the network; the software-information service's root
    // unless set.
    void setProbeUrl(const QUrl &url) { m_probeUrl = url; }

    // Touch screen.
    void initAppSettingWidget();
    // The bounds are unsigned char, so each is 0–255; setupScreenPanel builds sdrBrightness with a
    // 1–100 range.
    Q_INVOKABLE void setScreenBrightnessRange(unsigned char min, unsigned char max);
    Q_INVOKABLE void setPowerSavingDisable();
    // Returns a copy of m_bgSetting, so changing the result does not change the dialog.
    BackgroundSetting getBackgroundSetting() const { return m_bgSetting; }
    QIcon getBgItemIcon(const QString &path);
    QImage calculateMixResult(const QString &picture, const QString &frame);
    void addBackground(const QString &path);
    void clearRatioButtonChecked();

    // Output.
    void setAudioFormatList(const QList<KdSdk::AudioFormat> &formats);
    Q_INVOKABLE void setCurrentAudioFormat(const KdSdk::AudioFormat &format);
    void setLineOutSources(const QList<KnobButton::MIXER> &sources);
    void setCurrentLineOutSource(KnobButton::MIXER source);
    void setMicSources(const QList<AudioMixer::MicSource> &sources);
    void setCurrentMicSource(AudioMixer::MicSource source);

    // Language and consents.
    Q_INVOKABLE void initLanguage(int index);
    Q_INVOKABLE void initUserGa(bool consent);
    Q_INVOKABLE void initUserBetaRelease(bool beta);

    // Lights.
    Q_INVOKABLE void initLedSettingUi();
    LedSetting getCurrentLedSetting(LedSetting::LED_SECTION section) const;
    // The section as an int, so the window controller can ask for it by name.
    Q_INVOKABLE QColor getCurrentLedColorOnAp(int section) const;

    // Membership.
    Q_INVOKABLE void setMembershipStatus(int status);
    // Reads m_loginStatus, which is LOGOUT until it is changed.
    LOGIN_STATUS getMembershipStatus() const { return m_loginStatus; }
    Q_INVOKABLE void setMembershipToken(const AccessTokenInfo &info);
    Q_INVOKABLE void setMembershipProfile(const Profile &profile);
    Q_INVOKABLE void setMembershipAccountList(const QList<AccountInfo> &accounts, const QString &loginType);
    void clearMembershipAccountList();
    Q_INVOKABLE void addMembershipAccount(const AccountInfo &account, const QString &loginType = QString());
    Q_INVOKABLE void removeMembershipAccount(const AccountInfo &account);
    // A linked account's row text: the Streamlabs OBS token is never shown.
    static QString accountRowText(const AccountInfo &account);

signals:
    // Has the same parameter list as eventReceived, so one window's signal can be connected
    // straight to another's slot.
    void eventDidDispatch(QObject *sender, int code, const QVariant &value);

public slots:
    void eventReceived(QObject *sender, int code, const QVariant &value);
    void queryAppVersion();
    // The signature matches QNetworkAccessManager::finished, the type of m_probeManager; Qt leaves
    // deleting each finished QNetworkReply to the receiver.
    void replyFinished(QNetworkReply *reply);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    // These overrides serve the frameless window; m_pressPos and m_dragging under Frame are the
    // state kept between press, move and release.
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private slots:
    // Named on_<objectName>_<signal>, so connectSlotsByName at the end of setupUi connects it to
    // btnClose_5, the General tab's check-for-update button; renaming either side drops the
    // connection without any error.
    void on_btnClose_5_clicked();
    // Outside the on_ naming pattern, so connectSlotsByName does not wire it; it needs an explicit
    // connect.
    void onBtnCloseClicked();
    void onTabWidgetCurrentChanged(int index);

    // These on_ slots connect by name: btnSleepInfo and btnPanelInfo are the screen panel's info
    // buttons, cbxHideGrid its hide-grid check box, btnPanelReset the touch-panel header's reset
    // button.
    void on_btnSleepInfo_clicked();
    void on_btnPanelInfo_clicked();
    void on_cbxHideGrid_stateChanged(int state);
    void on_btnPanelReset_clicked();
    // The onX slots from here on do not match the naming pattern, and each needs an explicit
    // connect.
    void onCbSleepTimeCurrentIndexChanged(int index);
    void onSdrBrightnessValueChanged(int value);
    void onSdrGridAlphaValueChanged(int value);
    void onCbBackgroundCurrentIndexChanged(int index);
    void onCbDisplayMethodCurrentIndexChanged(int index);
    void onRadioButtonColorClicked();
    void onListWidgetBGItemClicked(QListWidgetItem *item);

    void onAudioFormatChanged(const KdSdk::AudioFormat &format);
    void onAudioSourceChanged(const QString &source);
    void onMicSourceChanged(const QString &source);

    // btnLanguageApply, btnFaq, btnSuggest, cbUserGa and cbUserBetaRelease are created in
    // setupGeneralTab under these names, so these slots connect by name.
    void on_btnLanguageApply_clicked();
    void on_btnFaq_clicked();
    void on_btnSuggest_clicked();
    void on_cbUserGa_toggled(bool checked);
    void on_cbUserBetaRelease_toggled(bool checked);
    // The parameter matches QLabel::linkActivated; lblShare is the rich-text label whose links
    // accept mouse and keyboard activation.
    void onShareLinkActivated(const QString &link);

    // setupHardwareTab's card helper writes these three reset buttons into their members before
    // connectSlotsByName runs, so these slots find them by name.
    void on_btnButtonLedReset_clicked();
    void on_btnKnobLedReset_clicked();
    void on_btnAuraLedReset_clicked();

    void onBtnYtLoginClicked();
    void onBtnTwLoginClicked();
    void onBtnLogoutClicked();
    void onBtnAddAccountClicked();
    void onBtnRemoveAccountClicked();

private:
    // Gives the test class access to the private widgets and helpers below.
    friend class WidgetAppSettingTest;

    // Builds every widget below. It must run before any method that dereferences those pointers,
    // all of which start null.
    void setupUi();
    QWidget *setupMembershipTab();
    QWidget *setupGeneralTab();
    QWidget *setupHardwareTab();
    // Called from setupHardwareTab; assigns widget_4 and the panel's controls and appends the ten
    // color cells to m_colorButtons.
    QWidget *setupScreenPanel(QWidget *parent);
    // Sets tab texts by index and label texts by findChild on object names, so renaming a label in
    // a builder detaches it from its text.
    void retranslateUi();
    void fillScreenLists();
    void setupLightEditors();
    void composeShareNote();
    void openWebPage(const QString &path);
    // A DialogNoticeMessage of that kind, one at a time.
    void showNotice(int kind);
    void showAccountNotice(int kind);
    void showSpotifyLimit();
    // No account service configured: the accounts that need no cloud (OBS Studio, Streamlabs
    // OBS) are listed and added without a sign-in.
    bool localAccountsOnly() const;
    static bool accountServiceConfigured();
    // The add flow of the add menu's entry of that text, within its type's limit.
    void addAccountNamed(const QString &text);
    void showInfoTip(QPushButton *button, const QString &key);
    // The value defaults to an invalid QVariant.
    void dispatch(int code, const QVariant &value = QVariant());

    // The form.
    QWidget *widgetTitleBar = nullptr;
    QLabel *lblTitleName = nullptr;
    QTabWidget *tabWidget = nullptr;
    // In tabWidget order: index 0 Membership, 1 General, 2 Hardware, 3 Output, as retranslateUi
    // titles them.
    QWidget *tab = nullptr;
    QWidget *tab_2 = nullptr;
    QWidget *tab_3 = nullptr;
    QWidget *tab_4 = nullptr;
    // These wrap the first three tabs' content; tab_4 gets no scroll area, only an empty
    // zero-margin grid layout in setupUi.
    QScrollArea *scrollArea = nullptr;
    QScrollArea *scrollArea_2 = nullptr;
    QScrollArea *scrollArea_3 = nullptr;
    QPushButton *btnClose = nullptr;

    QLabel *lbApVersion = nullptr;
    QLabel *lbFwVersion = nullptr;
    QLabel *lbDrVersion = nullptr;
    // The General tab's check-for-update button; retranslateUi gives it LAB_SET_CHECK_UPDATE.
    QPushButton *btnClose_5 = nullptr;
    QLabel *imgUpgradeTip = nullptr;
    // Its three entries are added empty, and retranslateUi sets their texts by index 0–2.
    QComboBox *cbLanguages = nullptr;
    QPushButton *btnLanguageApply = nullptr;
    QPushButton *btnFaq = nullptr;
    QPushButton *btnSuggest = nullptr;
    QCheckBox *cbUserGa = nullptr;
    // A rich-text label placed beside cbUserGa that serves as that check box's text.
    QLabel *lblShare = nullptr;
    QCheckBox *cbUserBetaRelease = nullptr;

    QPushButton *btnPanelReset = nullptr;
    QComboBox *cbSleepTime = nullptr;
    QPushButton *btnSleepInfo = nullptr;
    // Built with range 1–100.
    QSlider *sdrBrightness = nullptr;
    // Built with range 0–100, starting at 50.
    QSlider *sdrGridAlpha = nullptr;
    QCheckBox *cbxHideGrid = nullptr;
    QComboBox *cbBackground = nullptr;
    QPushButton *btnPanelInfo = nullptr;
    QWidget *widget_4 = nullptr;
    // Page 0 holds listWidgetBG and cbDisplayMethod, page 1 the ten color cells; setup leaves it
    // on page 0.
    QStackedWidget *stackWidgetBG = nullptr;
    QListWidget *listWidgetBG = nullptr;
    QComboBox *cbDisplayMethod = nullptr;

    // Each group box sits inside a card from setupHardwareTab; gbxInteractiveSetting's card is the
    // one without a heading or reset button.
    QGroupBox *gbxButtonSetting = nullptr;
    QGroupBox *gbxPeripheralSetting = nullptr;
    QGroupBox *gbxKnobSetting = nullptr;
    QGroupBox *gbxInteractiveSetting = nullptr;
    QPushButton *btnButtonLedReset = nullptr;
    QPushButton *btnKnobLedReset = nullptr;
    QPushButton *btnAuraLedReset = nullptr;

    // Page 0 is the sign-in box, page 1 the profile box; setup leaves it on page 1.
    QStackedWidget *stackWidgetProfile = nullptr;
    // Page 0 holds only the label_8 text, page 1 the add and remove buttons over
    // widgetAccountList; setup leaves it on page 1.
    QStackedWidget *stackWidgetAccountList = nullptr;
    QPushButton *btnYtLogin = nullptr;
    QPushButton *btnTwLogin = nullptr;
    // Offered in the sign-in box instead of YouTube and Twitch when no account service is
    // configured: the connections that need none.
    QPushButton *btnSlobsLogin = nullptr;
    QPushButton *btnObsLogin = nullptr;
    QPushButton *btnLogout = nullptr;
    QLabel *lblName = nullptr;
    QLabel *lblAccount = nullptr;
    QLabel *lblProfileIcon = nullptr;
    QToolButton *btnAddAccount = nullptr;
    QToolButton *btnRemoveAccount = nullptr;
    QListWidget *widgetAccountList = nullptr;

    // Frame.
    QPoint m_pressPos;
    bool m_dragging = false;
    QUrl m_probeUrl;

    WidgetLightSettingCell *m_buttonLedSetting = nullptr;
    WidgetLightSettingCell *m_auraLedSetting = nullptr;
    WidgetLightSettingCell *m_knobLedSetting = nullptr;
    WidgetInteractiveLed *m_interactiveLed = nullptr;
    QVBoxLayout *m_buttonLedLayout = nullptr;
    QVBoxLayout *m_auraLedLayout = nullptr;
    QVBoxLayout *m_knobLedLayout = nullptr;
    QVBoxLayout *m_interactiveLedLayout = nullptr;

    QListWidgetItem *m_addBgItem = nullptr;
    WidgetSettingLineOut *m_lineOut = nullptr;
    BackgroundSetting m_bgSetting;
    MemberSetting *m_memberSetting = nullptr;
    LOGIN_STATUS m_loginStatus = LOGOUT;

    SoftwareInfoApi *m_softwareInfoApi = nullptr;
    SoftwareInfoParser *m_softwareInfoParser = nullptr;
    QList<AudioMixer::SoftwareInfo> m_softwareInfoList;

    // A QPointer becomes null when its dialog is destroyed, so each of these can be tested before
    // reuse.
    QPointer<DialogCdnAccountEventMessage> m_accountNotice;
    QPointer<DialogDeviceUpgrade> m_upgradeDialog;
    QPointer<DialogLatestVerMessage> m_latestVerMessage;
    QPointer<DialogInternetError> m_internetError;
    QPointer<DialogRestartMessage> m_restartMessage;
    QPointer<QDialog> m_notice;

    QString m_appVersion;
    QString m_fwVersion = QStringLiteral("0.0.0.0");
    QString m_drVersion = QStringLiteral("0.0.0.0");
    bool m_hasNewVersion = false;
    QNetworkAccessManager *m_probeManager = nullptr;

    int m_bgNumber = 1;
    QStringList m_bgThemes;
    QMap<int, QString> m_lineOutSourceNames;
    QMap<int, QString> m_micSourceNames;
    QObject *m_lastColorButton = nullptr;
    // setupScreenPanel fills this with ten ButtonColorCell; index i is named btnColor(i+1) and
    // sits at x = 126 + 37·i.
    QList<ButtonColorCell *> m_colorButtons;
};

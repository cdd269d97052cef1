#pragma once

#include "hub/KdMixerPluginDelegate.h"
#include "plugins/streaming/StreamButtonController.h"
#include "plugins/streaming/StreamFamilyPolicy.h"
#include "plugins/streaming/WidgetPlacement.h"

#include <QJsonObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QMovie;
class QPushButton;
class QSpacerItem;

class DelegateGoogleAnalytics;
class QWebSocket;

// A cached answer to whether a process runs: one scan serves every view of a family for
// 3000 ms, so a break reaches all of them at once.
struct ProcessRunningCheck {
    bool valid = false;
    qint64 lastCheckMs = 0;
    bool lastFindState = false;
    // The answer at now (monotonic milliseconds); log tells in the log which one it gave.
    bool running(const QString &name, qint64 now, bool log);
};

// The part of a streaming button's view that both streaming families share: identity and
// type, the guarded controller, the view's own command-hub client, the button operations
// and queries handed to the controller (with the family's send gate), lock and unlock, the
// registries that connect the Record and Stream pages of a family, the key and surround
// lights and the hub's pushes. A view is a key face (types 1 to 5) or the settings page of
// the same kind (type + 5); each family derives its view class from this one. The base also
// holds what the families' faces and pages do alike: the settings of each type, the face
// and its pictures, the picture tabs and titles of a page, and the updates from the plug-in.
class StreamButtonView : public QObject {
    Q_OBJECT
public:
    enum Operation { CreateWidgetButton = 1, RunWidgetButton, UpdateWidgetButton, DeleteWidgetButton, ActiveSetup };

    // One settings set per ButtonType.
    struct SettingsSet {
        QString title, titleOff;
        QString collection, scene, source, audio;
        QString imageOn, imageOff;
        bool state = false; // key faces: live state
        bool enabled = false; // Source and Audio faces
        QString backupCollection, backupScene, backupSource, backupAudio;
    };

    StreamButtonView(const StreamFamilyPolicy &policy, QObject *parent = nullptr);
    ~StreamButtonView() override;

    // What a plug-in drives its views with.
    virtual bool init(const QJsonObject &buttonInfo) = 0;
    virtual void buttonRun(QJsonObject &info);
    virtual void buttonNormal(QJsonObject *info);
    virtual void buttonClicked(QJsonObject &info);
    virtual void buttonUpdate(QJsonObject &info);
    virtual void buttonUpdate_Rename(QJsonObject &info);
    void buttonDisable(QJsonObject *info);

    // What a page says when the scene-collection files could not be read.
    static QString listsUnreadableText();

    static bool isFaceType(int type) { return type >= 1 && type <= 5; }
    static bool isPageType(int type) { return type >= 6 && type <= 10; }
    // The kind (1 Scene .. 5 Audio) of a face or page type; 0 for any other type.
    static int kindOf(int type) { return isFaceType(type) ? type : isPageType(type) ? type - 5 : 0; }

    int type() const { return m_type; }
    QString uuid() const { return m_uuid; }
    QString widgetUuid() const { return m_widgetUuid; }
    StreamButtonController *controller() const { return m_controller; }
    // A settings page shares its face's controller; the pointer empties itself when it goes.
    void setController(StreamButtonController *controller) { m_controller = controller; }
    KdMixerPluginDelegate &hubClient() { return m_delegate; }
    const StreamFamilyPolicy &policy() const { return m_policy; }

    // Builds one button operation and hands it to the controller. False when dropped.
    bool sendObsButtonInfo(QWebSocket *socket, int operation, int type, const QString &uuid, const QString &widgetUuid,
        const QJsonObject *payload);
    // Builds one query by name; false for an empty type or an id below 1. The send gate may
    // still drop it (the result is then true).
    bool sendObsRequest(QWebSocket *socket, const QString &requestType, const QString &code);
    // Hands a query to the controller when the gate lets it through; true when sent.
    bool sendQuery(const QJsonObject &query);
    // The family's send gate: a controller, a connection and no failed authentication.
    virtual bool sendGateOpen() const;
    // The owning button is going: its controller stops answering.
    void beDeleted()
    {
        if (m_controller)
            m_controller->beDeleted();
    }

    void lock();
    void unlock();
    bool isLocked() const { return m_locked; }
    bool isCreated() const { return m_created; }
    bool isConnectionBroken() const { return m_connectionBroken; }
    bool isAuthenticationFailed() const { return m_authenticationFailed; }
    bool isInitCompleted() const { return m_initCompleted; }
    int lightState() const { return m_lightState; }
    int websocketPort() const { return m_port; }

    // Builds one settings-change message from the view's current values and emits it.
    void sendBackNewButtonSetting(int changedType);

    void SetDelegateGAPtr(DelegateGoogleAnalytics *analytics) { m_analytics = analytics; }
    void setWebsocketPortNumber(int port);
    void setWebsocketPassword(const QString &password);
    void UpdateConnect_Record(StreamButtonView *other);
    void UpdateConnect_Stream(StreamButtonView *other);

    // Both top widgets; the host may reparent them, and their new parent may go first.
    QWidget *deckWidget() const { return m_deckWidget; }
    QWidget *propertyInspectorWidget() const { return m_propertyWidget; }

    const SettingsSet &settings(int type) const { return m_sets[qBound(0, type, 10)]; }
    SettingsSet &settings(int type) { return m_sets[qBound(0, type, 10)]; }
    QMovie *faceAnimation() const { return m_movie; }
    const PlacementTable &placementTable() const { return m_table; }

    void GetCurrentObsState();

    // Faces and pictures.
    void drawIconUI_Scene() { drawIconUI(1); }
    void drawIconUI_Record() { drawIconUI(2); }
    void drawIconUI_Stream() { drawIconUI(3); }
    void drawIconUI_Source() { drawIconUI(4); }
    void drawIconUI_Audio() { drawIconUI(5); }
    void updateLabelImage(QLabel *label, QString path);
    // Places the table's widgets on the face or page (the first time) and brings them up.
    virtual void linkSetup(QWidget *host, int kind) = 0;

    // Settings pages.
    void drawSetupUI_Scene() { drawSetupUI(6); }
    void drawSetupUI_Record() { drawSetupUI(7); }
    void drawSetupUI_Stream() { drawSetupUI(8); }
    void drawSetupUI_Source() { drawSetupUI(9); }
    void drawSetupUI_Audio() { drawSetupUI(10); }

    // The saved copies of a page's names, and whether the names moved away from them.
    void backupOldScceneCollectionData();
    bool checkSceneNamesChanged() const;
    void backupOldSourceNamesData();
    bool checkSourceNamesChanged() const;
    void backupOldAudioNamesData();
    bool checkAudioNamesChanged() const;
    // Selects the entry of that name, when the selector has one.
    virtual void setComboboxNewIndexByName(QComboBox *combo, const QString &name) = 0;

signals:
    void eventSent(const QJsonObject &change);
    void eventUpdateSwitch_Record();
    void eventUpdateSwitch_Stream();

public slots:
    void rccResponse(const QJsonObject &frame);
    void updateLED(bool force);
    void updateLED() { updateLED(false); }
    void updateLED_Flash();
    void onUpdateFunctionKeyLedLevel();
    virtual void onEventInitCompleted() { m_initCompleted = true; }
    virtual void onSwitchClick(int state);
    // A reply of the controller, as JSON text.
    virtual void onMessage(const QString &message) = 0;
    virtual void onOpened();
    void onShowOnImage(bool force) { showSide(true, force); }
    void onShowOnImage() { showSide(true, false); }
    void onShowOffImage(bool force) { showSide(false, force); }
    void onShowOffImage() { showSide(false, false); }
    void onTitleEdited(const QString &text);
    virtual void onEventUpdateSwitch_Record();
    virtual void onEventUpdateSwitch_Stream();
    void onObsAuthenticationStateChanged(bool failed);

protected:
    // Shows a still or an animated picture on a face or preview label fitted into box; the
    // animation, when there is one, is held in movie (the previous one is released).
    static void showLabelImage(QLabel *label, QString path, QSize box, QMovie *&movie);

    // Family hooks.
    virtual void updateSetupUiDisplay(bool force) = 0;
    // The payload of "ActiveSetup" for the view's type.
    virtual QJsonObject setupPayload() const;
    // The names a query by name carries.
    virtual void addQueryNames(const QString &requestType, QJsonObject &query) const;
    // The live state of a Record or Stream face, for the surround lights.
    virtual bool recordingOrStreaming() const;
    // Settings pages: bring the switch box in line with the family's switch and store it.
    virtual void showSwitch(bool on);
    // The current value of a member of a settings-change message.
    virtual QJsonValue changeValue(const QString &member) const;
    // Lays out a settings page of the type.
    virtual void drawSetupUI(int type) = 0;
    // Connects a page's title and selectors to their handlers.
    virtual void connectPageHandlers() = 0;
    // Connects the family's own page buttons (picture edit, message, light setting).
    virtual void connectPageButtons() = 0;
    // The face's off picture of a kind, as a style sheet.
    virtual QString faceOffLook(int kind) const = 0;
    // The look of a picture tab, selected or not.
    virtual QString tabLook(bool selected) const = 0;
    // Whether a face's connection keeps it from being pressed or shown usable.
    virtual bool faceBroken() const { return m_connectionBroken || m_authenticationFailed; }
    // A Record or Stream page took the light switch from a plug-in update.
    virtual void ledUsingUpdated(bool led) = 0;
    // A rename update gave a page another collection name (already stored).
    virtual void collectionRenamed(int kind, const QString &collection) = 0;
    // A rename update is in place on a page.
    virtual void renameShown(int kind) = 0;
    // A Record or Stream face's live state came in.
    virtual void liveChanged(bool live) { Q_UNUSED(live) }
    // How a selector shows a stored name (a family may store more than the name).
    virtual QString shownName(const QString &stored) const { return stored; }

    // Milliseconds of a monotonic clock, or of clock when a test put one in place.
    static qint64 monotonicMs(const std::function<qint64()> &clock);
    // A hidden child of the deck or property widget, named as in the form tables.
    template <class W> static W *hiddenChild(QWidget *parent, const char *name)
    {
        W *widget = new W(parent);
        widget->setObjectName(name);
        widget->hide();
        return widget;
    }
    // Makes the key-picture block's widgets on the page, in their stacking order.
    void makePictureBlock(QWidget *page);
    // Places the table's widgets on target the first time (each raised above the ones before
    // it when raiseEach), later only brings them up again; true when it placed them.
    bool placeWidgets(QWidget *target, bool raiseEach);
    // Assembles the switch row of a Record or Stream page once: caption, the family's button
    // and the spacer.
    void buildSwitchRow(int kind, QPushButton *button);
    // Both widgets and the controller's replies of a face or page, from a button-info object.
    void initView(const QJsonObject &info);
    // Reads the titles, the kind's names and the pictures into the set of the view's type.
    SettingsSet &readSettings(const QJsonObject &info);
    // Reads the names the view's kind uses.
    void readNames(SettingsSet &set, const QJsonObject &names) const;
    // A page's empty selectors show its stored names until the peer lists its choices.
    void showStoredNames();
    void drawIconUI(int kind);
    void applyFaceLook(bool disabled);
    // Shows the On or the Off side of a page: its tab, picture and title.
    void showSide(bool on, bool force);
    // A page takes on a title pair, and a picture pair (showing the side it is on).
    void takePageTitles(const QString &title, const QString &titleOff);
    void takePagePictures(const QString &imageOn, const QString &imageOff);
    // A face after its connection became usable or unusable.
    void updateFaceDisplay(bool unusable);
    // A page's selectors (Scene, Source and Audio pages) usable or not.
    void enableSelectors(bool on);
    void faceState(const QJsonObject &reply, const QString &kind);
    // The Scene, Source and Audio payloads of run and set-up messages; a face and a page name
    // the audio source by different members.
    QJsonObject kindPayload(int kind, const QString &audioMember) const;
    QJsonObject facePayload() const;
    QJsonObject pageNames() const;
    // The kind's combined query with all its names.
    QJsonObject pageQuery() const;
    void sendPageUpdate();
    void backupNames();
    bool namesChanged() const;
    // The saved copy of the names of one page type, and whether they moved away from it.
    void backupNamesOf(int type);
    bool namesChangedOf(int type) const;
    // The ChangedType numbers that store the Record and Stream switches.
    virtual int recordSwitchChange() const { return 10; }
    virtual int streamSwitchChange() const { return 14; }

    // Reads identity from a button-info object.
    void readIdentity(const QJsonObject &info);
    // Enters a Record or Stream page into its family registry and connects it both ways to
    // every page already there (and once to itself).
    void enterRegistry();
    void leaveRegistry();
    // A face that last told the surround lights "on" tells them "off" (unusable, destroyed).
    void clearFlash();
    // Light level and colour of a key face, counted as sent only on an open connection.
    void sendLevel(int level);

    const StreamFamilyPolicy &m_policy;
    int m_type = 0;
    QString m_uuid;
    QString m_widgetUuid;
    QString m_sdkVersion;
    QString m_appVersion;
    QPointer<StreamButtonController> m_controller;
    QPointer<QWidget> m_deckWidget;
    QPointer<QWidget> m_propertyWidget;
    DelegateGoogleAnalytics *m_analytics = nullptr;

    bool m_locked = false;
    bool m_created = false;
    bool m_connectionBroken = false;
    bool m_authenticationFailed = false;
    bool m_initCompleted = false;

    int m_lightState = 3;
    int m_lastLightState = 3;
    bool m_lightFirstUpdate = true;
    bool m_lastFlashState = false;
    bool m_flashFirstUpdate = true;

    int m_port = 4444;
    QString m_password;
    bool m_passwordFinal = false; // not what memory held while the keyring loaded
    bool m_obsInfoReceived = false; // the hub has told the stored OBS WebSockets settings
    bool m_obsSettingsStored = false; // those settings hold an entry (a port): one entry at most

    SettingsSet m_sets[11];
    bool m_onImage = true;
    // The page's picture pair as it last took it on.
    QString m_editImageOn, m_editImageOff;
    QMovie *m_movie = nullptr;
    PlacementTable m_table;
    // The table's widgets are placed; the switch row is assembled (its box then owns the layout).
    bool m_placed = false;
    bool m_switchRowBuilt = false;
    enum Guard { GuardCollection, GuardScene, GuardSource, GuardAudio, GuardCount };
    // A programmatic fill of a selector is under way: its handler runs nothing.
    bool m_guard[GuardCount] = {};
    // A state reply came after the last unusable look: it holds, not the saved copy.
    bool m_stateReplySinceUnusable = false;
    bool m_savedState = false;
    bool m_savedEnabled = false;

    // Key face widgets (children of the deck widget): picture, back and title.
    QLabel *m_faceImage = nullptr, *m_faceBk = nullptr, *m_faceTitle = nullptr;

    // Settings page widgets (children of the property widget).
    QLabel *m_pageBase = nullptr;
    // The key-picture block: its bar with caption and size, the preview with its title, the
    // picture edit button; and the field that edits the title.
    QLabel *m_imageBar = nullptr, *m_imageBarCaption = nullptr, *m_imageBarSize = nullptr;
    QLabel *m_preview = nullptr, *m_previewTitle = nullptr;
    QPushButton *m_editImage = nullptr;
    QLineEdit *m_editTitle = nullptr;
    // The On and Off picture tabs, each with its wider click area.
    QPushButton *m_onTab = nullptr, *m_onTabArea = nullptr, *m_offTab = nullptr, *m_offTabArea = nullptr;
    // The selectors of the Scene, Source and Audio pages; the light switch of the others.
    QComboBox *m_comboCollection = nullptr, *m_comboScene = nullptr, *m_comboSource = nullptr;
    QCheckBox *m_switchLed = nullptr;
    // The switch row: a box holding the caption, the family's button and the spacer.
    QGroupBox *m_switchWindow = nullptr;
    QHBoxLayout *m_switchLayout = nullptr;
    QLabel *m_switchCaption = nullptr;
    QSpacerItem *m_spacer = nullptr;

    // Last: goes first, so the teardown's frames leave while the view is still whole.
    KdMixerPluginDelegate m_delegate;
};

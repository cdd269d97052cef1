#pragma once

#include "plugins/streaming/StreamButtonRecord.h"
#include "plugins/streaming/StreamButtonView.h"
#include "plugins/streaming/WidgetPlacement.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>
#include <QString>
#include <QStringList>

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
class QStyledItemDelegate;

namespace QrvPluginObsStudio {
class CustomLabel;
}

namespace QrvPluginSlobs {

// The link label is the same for both streaming families.
using CustomLabel = QrvPluginObsStudio::CustomLabel;
// The initial settings of one Streamlabs OBS button view, kept by its plug-in.
using Button_Info_Slobs = StreamButtonRecord;

// The Streamlabs OBS family on the shared streaming base.
StreamFamilyPolicy &slobsFamily();
// The family's registries of Record and Stream pages and its two light switches
// (g_ListSlobsRecord, g_ListSlobsStream, g_checkboxSwitchSetting_Slobs_Record/_Stream).
StreamFamilyState &slobsFamilyState();

// One view of a Streamlabs OBS button: the key face (types 1 to 5) or the settings page
// (6 to 10) of the Scene, Record, Stream, Source or Audio kind. Every name it keeps is a
// whole list entry, display name, line feed and identifier; selectors show only the first
// part, and a name list beside each selector holds the whole entries row for row.
class PluginSlobs : public StreamButtonView {
    Q_OBJECT
public:
    // The settings of one kind.
    struct SettingsSet {
        QString title, titleOff;
        QString collection, scene, source, audio;
        QString imageOn, imageOff;
        bool state = false; // key faces: live state
        bool enabled = false; // Source and Audio faces
        QString oldCollection, oldScene, oldSource, oldAudio;
    };

    explicit PluginSlobs(QObject *parent = nullptr);
    ~PluginSlobs() override;

    bool init(const QJsonObject &buttonInfo) override;
    void buttonRun(QJsonObject &info) override;
    void buttonClicked(QJsonObject &info) override;
    void buttonNormal(QJsonObject *info) override;
    void buttonDisable(QJsonObject *info);
    void buttonDelete() { }
    void buttonUpdate(QJsonObject &info) override;
    void buttonUpdate_Rename(QJsonObject &info) override;
    bool sendGateOpen() const override;

    int appName() const { return m_appName; }
    bool slobsClosed() const { return m_slobsClosed; }
    bool showOnState() const { return m_showOnState; }
    const SettingsSet &settings(int type) const { return m_sets[qBound(0, type, 10)]; }
    SettingsSet &settings(int type) { return m_sets[qBound(0, type, 10)]; }
    const QStringList &collectionNames() const { return m_collectionNames; }
    const QStringList &sceneNames() const { return m_sceneNames; }
    const QStringList &sourceNames() const { return m_sourceNames; }
    bool stepwise(int pageType) const;
    QMovie *faceAnimation() const { return m_movie; }
    const PlacementTable &placementTable() const { return m_table; }
    QSpacerItem *spacerSwitch() const { return m_spacer; }

    void GetCurrentObsState();

    // Faces and pictures.
    void drawIconUI_Scene() { drawIconUI(1); }
    void drawIconUI_Record() { drawIconUI(2); }
    void drawIconUI_Stream() { drawIconUI(3); }
    void drawIconUI_Source() { drawIconUI(4); }
    void drawIconUI_Audio() { drawIconUI(5); }
    void updateLabelImage(QLabel *label, QString path);

    // Settings pages.
    void drawSetupUI_Scene() { drawSetupUI(6); }
    void drawSetupUI_Record() { drawSetupUI(7); }
    void drawSetupUI_Stream() { drawSetupUI(8); }
    void drawSetupUI_Source() { drawSetupUI(9); }
    void drawSetupUI_Audio() { drawSetupUI(10); }
    void linkSetup(QWidget *host, int kind);
    void updateSetupUiDisplay(bool force = false) override;
    void checkObsRunningUpdateWarning();
    bool checkIsOBSPluginRunning(const QString &text);

    void backupOldScceneCollectionData();
    bool checkSceneNamesChanged() const;
    void backupOldSourceNamesData();
    bool checkSourceNamesChanged() const;
    void backupOldAudioNamesData();
    bool checkAudioNamesChanged() const;
    void setComboboxNewIndexByName(QComboBox *combo, const QString &name);

    // The process the launch message looks for; a setting with the desktop build's name.
    static QString s_processName;
    // Process-wide running check: at most one scan per 3000 ms.
    static void resetRunningCheckForTests();
    // Milliseconds of a monotonic clock; tests put their own in place (empty: the real one).
    static std::function<qint64()> s_clock;

public slots:
    void eventReceived(const QJsonObject &event) { Q_UNUSED(event) }
    void onEventInitCompleted() { }
    void onOpened();
    void onClosed();
    void onMessage(const QString &message);
    void rccResponse(const QJsonObject &frame);
    void onSwitchClick(int state);
    void onEventUpdateSwitch_Record() override;
    void onEventUpdateSwitch_Stream() override;
    void onCombolistChanged_Collection(int index);
    void onCombolistChanged_Scene(int index);
    void onCombolistChanged_CollectionSource(int index);
    void onCombolistChanged_SceneSource(int index);
    void onCombolistChanged_SourceSource(int index);
    void onCombolistChanged_CollectionAudio(int index);
    void onCombolistChanged_SourceAudio(int index);
    void onShowOnImage(bool force);
    void onShowOnImage() { onShowOnImage(false); }
    void onShowOffImage(bool force);
    void onShowOffImage() { onShowOffImage(false); }
    void onDialogboxImageEdit();
    void onSwitchRefBtn_OpenSetup();
    void onTitleEdited(const QString &text);

protected:
    QJsonObject setupPayload() const override;
    void addQueryNames(const QString &requestType, QJsonObject &query) const override;
    bool recordingOrStreaming() const override;
    void showSwitch(bool on) override;
    QJsonValue changeValue(const QString &member) const override;
    int recordSwitchChange() const override { return 10; }
    int streamSwitchChange() const override { return 14; }

private:
    enum Guard { GuardCollection, GuardScene, GuardSource, GuardAudio, GuardCount };
    enum Rule { Warn, WarnUnlessCreated, WarnOrClear, Silent };
    enum Send { Never, IfNotEmpty, Always };

    void drawIconUI(int kind);
    void drawSetupUI(int type);
    void applyFaceLook(bool disabled);
    QJsonObject facePayload() const;
    QJsonObject pageNames() const;
    QJsonObject pageQuery() const;
    void connectPageHandlers();
    bool sendFirstQuery();
    // One selector handler: entry `index` of `names` stored whole, the change, then the
    // page's query or UpdateWidgetButton.
    void listChosen(QComboBox *combo, const QStringList &names, int index, QString &stored, int changedType,
        bool always, bool last);
    // Refills one selector and its name list; true when the stored name was not found.
    bool fillList(QComboBox *combo, QStringList &names, const QJsonArray &list, const QString &key, QString &stored,
        Rule rule, Send send, int changedType);
    void applyRule(Rule rule);
    void showMessage(const QString &message, bool clearLink);
    void backupNames();
    bool namesChanged() const;
    void report();
    void sendPageUpdate();
    void singleList(const QJsonObject &reply, const QString &kind);
    void changeEvent(const QJsonObject &reply, const QString &kind);
    void combinedList(const QJsonObject &reply);
    void faceState(const QJsonObject &reply, const QString &kind);
    void rename(const QJsonObject &reply, const QString &kind);
    void setStepwise(bool on);
    static qint64 nowMs();

    int m_appName = 0;
    SettingsSet m_sets[11];
    bool m_guard[GuardCount] = {};
    bool m_sceneListsStepwise = false;
    bool m_sourceListsStepwise = false;
    bool m_audioListsStepwise = false;
    bool m_slobsClosed = true;
    bool m_showOnState = true;
    bool m_placed = false;
    bool m_switchRowBuilt = false;
    bool m_firstQueryHeld = false;
    // A state reply came after the last unusable look: it holds, not the saved copy.
    bool m_stateReplySinceUnusable = false;
    bool m_savedButtonState = false;
    bool m_savedEnabledState = false;
    QString m_editImageOn, m_editImageOff;
    QStringList m_collectionNames, m_sceneNames, m_sourceNames;
    QMovie *m_movie = nullptr;
    QSpacerItem *m_spacer = nullptr;
    PlacementTable m_table;

    // Key face widgets.
    QLabel *m_faceImage = nullptr;
    QLabel *m_faceBk = nullptr;
    QLabel *m_faceTitle = nullptr;

    // Settings page widgets.
    QLineEdit *m_backdrop = nullptr;
    QLabel *m_pageBase = nullptr;
    QLabel *m_titleCaption = nullptr;
    QLabel *m_collectionCaption = nullptr;
    QLabel *m_sceneCaption = nullptr;
    QLabel *m_sourceCaption = nullptr;
    QLabel *m_message = nullptr;
    QLineEdit *m_editTitle = nullptr;
    QComboBox *m_comboCollection = nullptr;
    QComboBox *m_comboScene = nullptr;
    QComboBox *m_comboSource = nullptr;
    QCheckBox *m_switchLed = nullptr;
    QGroupBox *m_switchWindow = nullptr;
    QHBoxLayout *m_switchLayout = nullptr;
    QLabel *m_switchCaption = nullptr;
    QPushButton *m_goSetting = nullptr;
    QLabel *m_imageBar = nullptr;
    QLabel *m_imageBarCaption = nullptr;
    QLabel *m_imageBarSize = nullptr;
    QLabel *m_preview = nullptr;
    QLabel *m_previewTitle = nullptr;
    QPushButton *m_editImage = nullptr;
    QPushButton *m_onTab = nullptr;
    QPushButton *m_onTabArea = nullptr;
    QPushButton *m_offTab = nullptr;
    QPushButton *m_offTabArea = nullptr;
    CustomLabel *m_link = nullptr;
};

} // namespace QrvPluginSlobs

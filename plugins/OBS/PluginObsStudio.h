#pragma once

#include "plugins/streaming/StreamButtonRecord.h"
#include "plugins/streaming/StreamButtonView.h"
#include "plugins/streaming/WidgetPlacement.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>
#include <QString>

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

namespace QrvPluginObsStudio {

class CustomLabel;

// The initial settings of one OBS button view, kept by its plug-in.
using Button_Info = StreamButtonRecord;

// The OBS Studio family on the shared streaming base.
StreamFamilyPolicy &obsFamily();
// The family's process-wide state (registries of Record and Stream pages, switches).
StreamFamilyState &obsFamilyState();

// One view of an OBS Studio button: the key face (types 1 to 5) or the settings page
// (6 to 10) of the Scene, Record, Stream, Source or Audio kind.
class PluginObsStudio : public StreamButtonView {
    Q_OBJECT
public:
    // One settings set per ButtonType.
    struct SettingsSet {
        QString title, titleOff;
        QString collection, scene, source, audio;
        QString imageOn, imageOff;
        bool state = false; // key faces: live state
        bool enabled = false; // Source and Audio faces
        QString backupCollection, backupScene, backupSource, backupAudio;
    };

    explicit PluginObsStudio(QObject *parent = nullptr);
    ~PluginObsStudio() override;

    bool init(const QJsonObject &buttonInfo) override;
    void buttonRun(QJsonObject &info) override;
    void buttonUpdate(QJsonObject &info) override;
    void buttonUpdate_Rename(QJsonObject &info) override;

    const SettingsSet &settings(int type) const { return m_sets[qBound(0, type, 10)]; }
    SettingsSet &settings(int type) { return m_sets[qBound(0, type, 10)]; }
    int messageNumber() const { return m_messageNumber; }
    bool onImageShown() const { return m_onImage; }
    QMovie *faceAnimation() const { return m_movie; }
    const PlacementTable &placementTable() const { return m_table; }
    bool firstFill(int kind) const { return m_firstFill[qBound(0, kind, 5)]; }

    void GetCurrentObsState();
    void removeBackupImage(int type);

    // Faces and images.
    void drawIconUI_Scene() { drawIconUI(1); }
    void drawIconUI_Record() { drawIconUI(2); }
    void drawIconUI_Stream() { drawIconUI(3); }
    void drawIconUI_Source() { drawIconUI(4); }
    void drawIconUI_Audio() { drawIconUI(5); }
    void updateLabelImage(QLabel *label, QString path);
    void buttonNormal(QJsonObject *info) override;
    void buttonDisable(QJsonObject *info);
    void buttonClicked(QJsonObject &info) override;

    // Settings pages.
    void drawSetupUI_Scene() { drawSetupUI(6); }
    void drawSetupUI_Record() { drawSetupUI(7); }
    void drawSetupUI_Stream() { drawSetupUI(8); }
    void drawSetupUI_Source() { drawSetupUI(9); }
    void drawSetupUI_Audio() { drawSetupUI(10); }
    void updateComboboxFrameSetting(QComboBox *combo);
    void linkSetup(QWidget *host, int kind);
    void updateSetupUiDisplay(bool force) override;
    void updatePropertyMessageData(int number, bool force);
    void checkObsRunningUpdateWarning(bool force);
    bool checkIsOBSPluginRunning(const QString &text);

    void backupOldScceneCollectionData();
    bool checkSceneNamesChanged() const;
    void backupOldSourceNamesData();
    bool checkSourceNamesChanged() const;
    void backupOldAudioNamesData();
    bool checkAudioNamesChanged() const;
    void setComboboxNewIndexByName(QComboBox *combo, const QString &name);

    // Process-wide running check, shared by every view: at most one scan per 3000 ms.
    static void resetRunningCheckForTests();
    // Milliseconds of a monotonic clock; tests put their own in place (empty: the real one).
    static std::function<qint64()> s_clock;

public slots:
    void eventReceived(const QJsonObject &event) { Q_UNUSED(event) }
    void onOpened();
    void onClosed();
    void onMessage(const QString &message);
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
    void onSwitchRefBtn_LedOpenSetup();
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
    void drawIconUI(int kind);
    void drawSetupUI(int type);
    void applyFaceLook(bool disabled);
    QJsonObject facePayload() const;
    void connectPageHandlers();
    // The page's first list query; false when the send gate held it back.
    bool sendFirstQuery();
    // One list handler: the stored name, message 6 on last lists, the report, then the
    // follow-up query or UpdateWidgetButton.
    void listChanged(QComboBox *combo, int index, QString &stored, bool lastList, int changedType, bool reportEmpty);
    QJsonObject pageNames() const;
    QJsonObject pageQuery() const;
    enum Guard { GuardCollection, GuardScene, GuardSource, GuardAudio, GuardCount };
    bool m_guard[GuardCount] = {};
    bool m_firstQueryHeld = false;
    // A face state reply came after the last unusable look: it holds, not the saved copy.
    bool m_stateReplySinceUnusable = false;
    // Usage memory of the Record and Stream faces (monotonic milliseconds; -1: none).
    bool m_lastReportedLive = false;
    qint64 m_liveStartMs = -1;

    enum Rule { QuietWhenCreated, EndOfFirstFill, Always, Silent };
    // Fills one list; true when the stored name was not found.
    bool fillList(
        QComboBox *combo, const QJsonArray &list, const QString &key, QString &stored, Rule rule, int changedType);
    void backupNames();
    bool namesChanged() const;
    void sendPageUpdate();
    void singleListRefresh(const QJsonObject &reply, const QString &kind);
    void combinedRefresh(const QJsonObject &reply);
    void faceState(const QJsonObject &reply, const QString &kind);
    void liveStatistics(bool live);
    static qint64 nowMs();

    SettingsSet m_sets[11];
    bool m_firstFill[6] = {};
    bool m_onImage = true;
    int m_messageNumber = 4;
    bool m_placed = false;
    bool m_switchRowBuilt = false;
    QString m_editImageOn, m_editImageOff;
    bool m_savedState = false;
    bool m_savedEnabled = false;
    QMovie *m_movie = nullptr;
    QSpacerItem *m_spacer = nullptr;
    PlacementTable m_table;

    // Key face widgets (children of the deck widget).
    QLabel *m_faceBk = nullptr;
    QLabel *m_faceImage = nullptr;
    QLabel *m_faceTitle = nullptr;

    // Settings page widgets (children of the property widget).
    QLabel *m_pageBase = nullptr;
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
    QLabel *m_titleCaption = nullptr;
    QLineEdit *m_editTitle = nullptr;
    QLabel *m_collectionCaption = nullptr;
    QComboBox *m_comboCollection = nullptr;
    QLabel *m_sceneCaption = nullptr;
    QComboBox *m_comboScene = nullptr;
    QLabel *m_sourceCaption = nullptr;
    QComboBox *m_comboSource = nullptr;
    QLabel *m_message = nullptr;
    CustomLabel *m_link = nullptr;
    QPushButton *m_messageButton = nullptr;
    QCheckBox *m_switchLed = nullptr;
    QGroupBox *m_switchWindow = nullptr;
    QHBoxLayout *m_switchLayout = nullptr;
    QLabel *m_switchCaption = nullptr;
    QPushButton *m_switchPoint = nullptr;
};

} // namespace QrvPluginObsStudio

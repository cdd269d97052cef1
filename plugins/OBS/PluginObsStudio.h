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
    explicit PluginObsStudio(QObject *parent = nullptr);
    ~PluginObsStudio() override;

    bool init(const QJsonObject &buttonInfo) override;

    int messageNumber() const { return m_messageNumber; }
    bool onImageShown() const { return m_onImage; }
    bool firstFill(int kind) const { return m_firstFill[qBound(0, kind, 5)]; }

    void removeBackupImage(int type);

    // Settings pages.
    void updateComboboxFrameSetting(QComboBox *combo);
    void linkSetup(QWidget *host, int kind) override;
    void updateSetupUiDisplay(bool force) override;
    void updatePropertyMessageData(int number, bool force);
    void checkObsRunningUpdateWarning(bool force);
    bool checkIsOBSPluginRunning(const QString &text);
    void setComboboxNewIndexByName(QComboBox *combo, const QString &name) override;

    // Process-wide running check, shared by every view: at most one scan per 3000 ms.
    static void resetRunningCheckForTests();
    // Milliseconds of a monotonic clock; tests put their own in place (empty: the real one).
    static std::function<qint64()> s_clock;

public slots:
    void eventReceived(const QJsonObject &event) { Q_UNUSED(event) }
    void onClosed();
    void onMessage(const QString &message) override;
    void onCombolistChanged_Collection(int index);
    void onCombolistChanged_Scene(int index);
    void onCombolistChanged_CollectionSource(int index);
    void onCombolistChanged_SceneSource(int index);
    void onCombolistChanged_SourceSource(int index);
    void onCombolistChanged_CollectionAudio(int index);
    void onCombolistChanged_SourceAudio(int index);
    void onDialogboxImageEdit();
    void onSwitchRefBtn_OpenSetup();
    void onSwitchRefBtn_LedOpenSetup();

protected:
    void drawSetupUI(int type) override;
    void connectPageHandlers() override;
    void connectPageButtons() override;
    QString faceOffLook(int kind) const override;
    QString tabLook(bool selected) const override;
    void ledUsingUpdated(bool led) override;
    void collectionRenamed(int kind, const QString &collection) override;
    void renameShown(int kind) override;
    void liveChanged(bool live) override { liveStatistics(live); }

private:
    // The page's first list query; false when the send gate held it back.
    bool sendFirstQuery();
    // One list handler: the stored name, message 6 on last lists, the report, then the
    // follow-up query or UpdateWidgetButton.
    void listChanged(QComboBox *combo, int index, QString &stored, bool lastList, int changedType, bool reportEmpty);
    bool m_firstQueryHeld = false;
    // Usage memory of the Record and Stream faces (monotonic milliseconds; -1: none).
    bool m_lastReportedLive = false;
    qint64 m_liveStartMs = -1;

    enum Rule { QuietWhenCreated, EndOfFirstFill, Always, Silent };
    enum Fill { Found, FirstTaken, Kept };
    // Fills one list. A stored name the list lacks is kept (nothing selected, the user told)
    // unless the list answers the user's own pick higher up; only an empty one takes the
    // first entry.
    Fill fillList(
        QComboBox *combo, const QJsonArray &list, const QString &key, QString &stored, Rule rule, int changedType);
    // Whether the lists of a reply could be read; when not, the page says so.
    void noteUnreadable(const QJsonObject &reply);
    bool m_listsUnreadable = false;
    // Set while a query answers the user's pick in a list above: its fallbacks are taken.
    bool m_adoptFallbacks = false;
    void singleListRefresh(const QJsonObject &reply, const QString &kind);
    void combinedRefresh(const QJsonObject &reply);
    void liveStatistics(bool live);
    static qint64 nowMs();

    bool m_firstFill[6] = {};
    int m_messageNumber = 4;

    // Settings page widgets (children of the property widget).
    QLabel *m_titleCaption = nullptr;
    QLabel *m_collectionCaption = nullptr;
    QLabel *m_sceneCaption = nullptr;
    QLabel *m_sourceCaption = nullptr;
    QLabel *m_message = nullptr;
    CustomLabel *m_link = nullptr;
    QPushButton *m_messageButton = nullptr;
    QPushButton *m_switchPoint = nullptr;
};

} // namespace QrvPluginObsStudio

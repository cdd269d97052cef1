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
    explicit PluginSlobs(QObject *parent = nullptr);
    ~PluginSlobs() override;

    bool init(const QJsonObject &buttonInfo) override;
    void buttonRun(QJsonObject &info) override;
    void buttonDelete() { }
    bool sendGateOpen() const override;

    int appName() const { return m_appName; }
    bool slobsClosed() const { return m_slobsClosed; }
    bool showOnState() const { return m_onImage; }
    const QStringList &collectionNames() const { return m_collectionNames; }
    const QStringList &sceneNames() const { return m_sceneNames; }
    const QStringList &sourceNames() const { return m_sourceNames; }
    bool stepwise(int pageType) const;
    QSpacerItem *spacerSwitch() const { return m_spacer; }

    // Settings pages.
    void linkSetup(QWidget *host, int kind) override;
    void updateSetupUiDisplay(bool force = false) override;
    void checkObsRunningUpdateWarning();
    bool checkIsOBSPluginRunning(const QString &text);
    void setComboboxNewIndexByName(QComboBox *combo, const QString &name) override;

    // The process the launch message looks for; a setting with the desktop build's name.
    static QString s_processName;
    // Process-wide running check: at most one scan per 3000 ms.
    static void resetRunningCheckForTests();
    // Milliseconds of a monotonic clock; tests put their own in place (empty: the real one).
    static std::function<qint64()> s_clock;

public slots:
    void eventReceived(const QJsonObject &event) { Q_UNUSED(event) }
    void onEventInitCompleted() override { }
    void onOpened() override;
    void onClosed();
    void onMessage(const QString &message) override;
    void rccResponse(const QJsonObject &frame);
    void onSwitchClick(int state) override;
    void onEventUpdateSwitch_Record() override;
    void onEventUpdateSwitch_Stream() override;
    void onCombolistChanged_Collection(int index);
    void onCombolistChanged_Scene(int index);
    void onCombolistChanged_CollectionSource(int index);
    void onCombolistChanged_SceneSource(int index);
    void onCombolistChanged_SourceSource(int index);
    void onCombolistChanged_CollectionAudio(int index);
    void onCombolistChanged_SourceAudio(int index);
    void onDialogboxImageEdit();
    void onSwitchRefBtn_OpenSetup();

protected:
    void drawSetupUI(int type) override;
    void connectPageHandlers() override;
    void connectPageButtons() override;
    QString faceOffLook(int kind) const override;
    QString tabLook(bool selected) const override;
    // The face gives way only to a broken connection; a closed application still shows it usable.
    bool faceBroken() const override { return m_connectionBroken; }
    void ledUsingUpdated(bool led) override;
    void collectionRenamed(int kind, const QString &collection) override;
    void renameShown(int kind) override;
    // A stored entry is the name, a line feed and the identifier: the name is shown.
    QString shownName(const QString &stored) const override { return stored.section(QLatin1Char('\n'), 0, 0); }

private:
    enum Rule { Warn, WarnUnlessCreated, WarnOrClear, Silent };
    enum Send { Never, IfNotEmpty, Always };

    bool sendFirstQuery();
    // One selector handler: entry `index` of `names` stored whole, the change, then the
    // page's query or UpdateWidgetButton.
    void listChosen(QComboBox *combo, const QStringList &names, int index, QString &stored, int changedType,
        bool always, bool last);
    // Refills one selector and its name list; true when the stored name was not found. A
    // stored name the list lacks is kept (nothing selected, the user told) unless the list
    // answers the user's own pick higher up; only an empty one takes the first entry.
    bool fillList(QComboBox *combo, QStringList &names, const QJsonArray &list, const QString &key, QString &stored,
        Rule rule, Send send, int changedType);
    // chosen: the page had a name chosen; nothing chosen yet (a new key) is no wrong choice.
    void applyRule(Rule rule, bool chosen = true);
    // Set while a query answers the user's pick in a list above: its fallbacks are taken.
    bool m_adoptFallbacks = false;
    // The last fill kept a stored name its list lacked.
    bool m_lastFillKept = false;
    // Whether the lists of a reply could be read; when not, the page says so (not that the
    // choice is invalid) until lists that could be read come.
    void noteUnreadable(const QJsonObject &reply);
    bool m_listsUnreadable = false;
    void showMessage(const QString &message, bool clearLink);
    void report();
    void singleList(const QJsonObject &reply, const QString &kind);
    void changeEvent(const QJsonObject &reply, const QString &kind);
    void combinedList(const QJsonObject &reply);
    void rename(const QJsonObject &reply, const QString &kind);
    void setStepwise(bool on);
    static qint64 nowMs();

    int m_appName = 0;
    bool m_sceneListsStepwise = false;
    bool m_sourceListsStepwise = false;
    bool m_audioListsStepwise = false;
    bool m_slobsClosed = true;
    bool m_firstQueryHeld = false;
    QStringList m_collectionNames, m_sceneNames, m_sourceNames;

    // Settings page widgets.
    QLineEdit *m_backdrop = nullptr;
    QLabel *m_titleCaption = nullptr;
    QLabel *m_collectionCaption = nullptr;
    QLabel *m_sceneCaption = nullptr;
    QLabel *m_sourceCaption = nullptr;
    QLabel *m_message = nullptr;
    QPushButton *m_goSetting = nullptr;
    CustomLabel *m_link = nullptr;
};

} // namespace QrvPluginSlobs

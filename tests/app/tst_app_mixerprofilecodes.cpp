// The mixer, microphone, profile and placement codes followed into every place they reach, in
// the order they reach them: the emulated console, the profile store (tasks run at once and
// changes handed to the profile worker), the mixer views and the command hub's subscribers.
#include "../device/DeviceBench.h"
#include "../pluginhost/TestPlugin.h"
#include "app/EventCode.h"
#include "app/MainController.h"
#include "app/UiController.h"
#include "device/KdDeviceInterface.h"
#include "device/KdKnobInterface.h"
#include "device/KdStrings.h"
#include "hub/RemoteCommandController.h"
#include "pluginhost/KdOrvelPluginSystem.h"
#include "profiles/KdProfileController.h"
#include "profiles/PluginTaskCommand.h"
#include "settings/CommonSettingController.h"
#include "settings/InMemorySecretStore.h"
#include "settings/SettingsPathProvider.h"
#include "settings/SettingsSecrets.h"

#include <QJsonDocument>
#include <QPointer>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

namespace {

// Category the test's plug-in class is registered under in initTestCase and that pluginRow puts in
// every plug-in row, so plug-ins created by the codes come from the TestPlugin factory.
const QString kHotkey = KdPluginCategory::kSystemHotkey;

// Turns a JSON object into one line so journal lines compare as plain strings. QJsonObject keeps
// its keys sorted, which is why every expected line below lists its keys in alphabetical order,
// such as "deck", "id", "muted".
QString compact(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// One ordered record of what a code did. The console is sampled at every other entry, so a
// burst of console traffic shows as one "console" line in its place.
struct Journal {
    // Lines in the order the code produced them: tasks, worker hand-offs, view calls, hub messages
    // and "console" markers.
    QStringList lines;
    // Null until a console is attached. While it is null, console traffic is never sampled and no
    // "console" line can appear.
    DeviceBench *bench = nullptr;
    // Size of the console's journal when it was last sampled. Only growth past this mark counts as
    // new traffic.
    int consoleSeen = 0;

    // Adds at most one "console" line however many entries arrived. For example, with 3 entries
    // seen and 10 now, one line is added and the mark moves to 10.
    void flushConsole()
    {
        if (!bench)
            return;
        const int now = bench->console.journal().size();
        if (now > consoleSeen)
            lines << QStringLiteral("console");
        consoleSeen = now;
    }
    // Samples the console first, so traffic that came before this event is placed ahead of it in
    // the record.
    void note(const QString &line)
    {
        flushConsole();
        lines << line;
    }
    // Samples the console once more, so traffic that ends a code's work (such as a debounced
    // volume) shows last. Then it returns the record and empties it. The mark is kept, so the next
    // record counts only newer traffic.
    QStringList take()
    {
        flushConsole();
        const QStringList taken = lines;
        lines.clear();
        return taken;
    }
    // Console traffic of the test's own read-backs is not the code's.
    void skipConsole()
    {
        // Moves the mark up to the current size without adding a line, so read-backs done by the
        // test never show as "console".
        if (bench)
            consoleSeen = bench->console.journal().size();
    }
};

// The main device page as the window controller reaches it: the mixes it holds and a record of
// what the views were told.
class FakeMixerPage : public QWidget {
    Q_OBJECT
public:
    // Dereferenced without a check by every view call, so it must be set before the page is handed
    // to the controller, as initTestCase does.
    Journal *journal = nullptr;
    // The two mixes getMixerData hands back; tests overwrite them to change what a mode change
    // applies.
    AudioMixer::PluginAudioMixerNode nodes[2];

    // Mix 1 gives the second node and any other number gives the first, so for example mix 2 reads
    // nodes[0].
    Q_INVOKABLE AudioMixer::PluginAudioMixerNode getMixerData(int mix) const { return nodes[mix == 1 ? 1 : 0]; }
    // Each view call below records one journal line with its arguments. Booleans appear as 1 or 0,
    // as in "view bar muted 1 2 1".
    Q_INVOKABLE void setupAudioMixerDashboardVolume(int mix, int knob, int value)
    {
        journal->note(QStringLiteral("view dashboard volume %1 %2 %3").arg(mix).arg(knob).arg(value));
    }
    Q_INVOKABLE void setupAudioMixerDashboardMuted(int mix, int knob, bool muted)
    {
        journal->note(QStringLiteral("view dashboard muted %1 %2 %3").arg(mix).arg(knob).arg(muted));
    }
    Q_INVOKABLE void setupMixerBarVolume(int mix, int knob, int value)
    {
        journal->note(QStringLiteral("view bar volume %1 %2 %3").arg(mix).arg(knob).arg(value));
    }
    Q_INVOKABLE void setupMixerBarMuted(int mix, int knob, bool muted)
    {
        journal->note(QStringLiteral("view bar muted %1 %2 %3").arg(mix).arg(knob).arg(muted));
    }
    // Records the face's object name, which the expected lines match against the current plug-in
    // id through the "$plugin" placeholder.
    Q_INVOKABLE void setupPluginPos(QWidget *face, int page, int column, int row)
    {
        journal->note(QStringLiteral("view place %1 %2 %3 %4").arg(face->objectName()).arg(page).arg(column).arg(row));
    }
    // The arguments come from the settings store. With the values placementAndProfileTasks sets,
    // this records "view restore 4 0 1 0".
    Q_INVOKABLE void restoreUserParams(int page, int mixerMode, bool deleteTip, bool overwriteTip)
    {
        journal->note(
            QStringLiteral("view restore %1 %2 %3 %4").arg(page).arg(mixerMode).arg(deleteTip).arg(overwriteTip));
    }
    // Records the grid's alpha and auto-hide flag; placementAndProfileTasks expects "view grid 30
    // 1".
    Q_INVOKABLE void setupBorderTransparency(int alpha, bool autoHide)
    {
        journal->note(QStringLiteral("view grid %1 %2").arg(alpha).arg(autoHide));
    }
    // Records the object name of the widget the settings page is built for; the expected line is
    // "view info $plugin".
    Q_INVOKABLE void setupPluginInfo(QWidget *page)
    {
        journal->note(QStringLiteral("view info ") + page->objectName());
    }
signals:
    void eventDidDispatch(QObject *sender, int code, const QVariant &value);
};

// Builds one mix for the fake page. It has a fixed node volume of 80 and six channels (categories
// 0 to 5), each at `volume`. Bit c of mutedMask mutes channel c, so mask 0x05 mutes channels 0 and
// 2 and leaves the others on.
AudioMixer::PluginAudioMixerNode mixNode(int deck, int mutedMask, int volume)
{
    AudioMixer::PluginAudioMixerNode node;
    node.deck = deck;
    node.volume = 80;
    for (int c = 0; c < 6; ++c) {
        AudioMixer::PluginAudioMixerSub sub;
        sub.deck = deck;
        sub.category = c;
        sub.volume = volume;
        sub.muted = mutedMask & (1 << c);
        node.knobs.append(sub);
    }
    return node;
}

// The fields a mixer code may read. mixerData places them at fixed positions of the event's value
// list.
struct MixerEvent {
    int channel = 0;
    bool muted = false;
    int volume = 0;
    bool monitor = false;
    int mix = 0;
    QString profile;
    int output = 0;
    int mode = 0;
    bool apply = false;
};

// Fills a list of 50 null values and sets only these positions: channel 1, muted 14, volume 15,
// monitor 16, mix 17, profile 18, output 19, mode 22, apply 23. Every other position stays null.
QVariantList mixerData(const MixerEvent &e)
{
    QVariantList values;
    for (int i = 0; i < 50; ++i)
        values << QVariant();
    values[1] = e.channel;
    values[14] = e.muted;
    values[15] = e.volume;
    values[16] = e.monitor;
    values[17] = e.mix;
    values[18] = e.profile;
    values[19] = e.output;
    values[22] = e.mode;
    values[23] = e.apply;
    return values;
}

// A profile row of 19 null values with the title at position 2 and the id at 18. Creations pass an
// empty id and switches pass an empty title.
QVariantList profileRow(const QString &title, const QString &id)
{
    QVariantList values;
    for (int i = 0; i < 19; ++i)
        values << QVariant();
    values[2] = title;
    values[18] = id;
    return values;
}

// A plug-in row of 11 values: id, category, title, slot, type, page, column and row at 0 to 7, and
// an empty string at 10.
QVariantList pluginRow(const QString &id, const QString &slot, int page, int column, int row)
{
    QVariantList values;
    for (int i = 0; i < 11; ++i)
        values << QVariant();
    values[0] = id;
    values[1] = kHotkey;
    values[2] = QStringLiteral("Title");
    values[3] = slot;
    values[4] = QStringLiteral("hotkey");
    values[5] = page;
    values[6] = column;
    values[7] = row;
    values[10] = QString();
    return values;
}

// Prefix of a hub journal line for the mixer parameter subject, once "remote.subject." has been
// stripped from it.
const QString kParams = QStringLiteral("hub audio.mixer.params ");

// Expected hub line for a mute. For example, muted(0, 5, true) yields knob 5, muted true and part
// 0, with keys in sorted order to match compact().
QString muted(int part, int knob, bool on)
{
    return kParams
        + QStringLiteral(R"({"method":"NotificationAudioMixerMuted","params":{"knob":%1,"muted":%2,"part":%3}})")
              .arg(knob)
              .arg(on ? "true" : "false")
              .arg(part);
}

// Expected hub line for a volume change. For example, volume(1, 3, 40) yields knob 3, part 1 and
// vol 40.
QString volume(int part, int knob, int vol)
{
    return kParams
        + QStringLiteral(R"({"method":"NotificationAudioMixerVolumeChanged","params":{"knob":%1,"part":%2,"vol":%3}})")
              .arg(knob)
              .arg(part)
              .arg(vol);
}

// Expected hub line for a subject that is sent only the bare message task, with no parameters.
QString ping(const QString &subject)
{
    return QStringLiteral(R"(hub %1 {"task":"remote.command.subject.message"})").arg(subject);
}

} // namespace

// All slots share one MainController, one console and one set of stored profiles, and they run in
// declaration order. mixerFlagKeptWithoutConsole attaches the console that later slots check
// through m_bench, and later slots rely on the mixer profile it leaves current.
class TestMixerProfileCodes : public QObject {
    Q_OBJECT
public:
    // The controller is created in main and outlives the test object, which only keeps the
    // pointer.
    explicit TestMixerProfileCodes(MainController *app)
        : m_app(app)
    {
    }

private slots:
    void initTestCase();
    void mixerFlagKeptWithoutConsole();
    void mixerCodeJournal_data();
    void mixerCodeJournal();
    void modeChangeAppliesTheViewsMixes_data();
    void modeChangeAppliesTheViewsMixes();
    void microphoneCodesStoreAndReachTheConsole();
    void placementAndProfileTasks_data();
    void placementAndProfileTasks();
    void widgetsProfileCodesStoreThePageShown_data();
    void widgetsProfileCodesStoreThePageShown();
    void restoreMixerGivesDefaultsThenSingleMix();
    void cleanupTestCase();

private:
    // Sets the mixer mode and selected mix through the view's own code, then forgets the record.
    void setMode(int mode, int output = 0);
    // Reads channels 0 to 5 of a mix back from the console's knob interface into a mask shaped
    // like mixNode's. With channels 0 and 2 muted it returns 0x05, and if any read fails it
    // returns -1. The read-back traffic is then skipped so it never shows up in the next record.
    int consoleMutes(int mix)
    {
        int mask = 0;
        for (int channel = 0; channel < 6; ++channel) {
            bool on = false;
            if (m_app->deviceInterface()->getKnobInterface()->getMixerMute(mix, channel, on) != 0)
                return -1;
            mask |= on ? 1 << channel : 0;
        }
        m_journal.skipConsole();
        return mask;
    }
    // Replaces real ids in a journal line with the placeholders the expected lines use, following
    // m_names.
    QString substituted(QString line) const;

    MainController *m_app;
    // Holds the settings and data folders that initTestCase points the settings path provider at.
    QTemporaryDir m_dir;
    KdOrvelPluginSystem m_host;
    FakeMixerPage m_page;
    Journal m_journal;
    // Empty until mixerFlagKeptWithoutConsole attaches the emulated console; later slots check it
    // first.
    std::unique_ptr<DeviceBench> m_bench;
    // Builds the task requests the test sends straight to the profile controller to read the
    // recently used widget profile.
    PluginTaskCommand m_command;
    // Ids the expected lines name by a placeholder.
    QMap<QString, QString> m_names;
};

// Points every store at temporary places before any code runs, registers the test plug-in, then
// connects three recorders. These note worker hand-offs, profile tasks run on the test's thread,
// and hub messages.
void TestMixerProfileCodes::initTestCase()
{
    // Keeps QStandardPaths away from the user's real folders for the whole run.
    QStandardPaths::setTestModeEnabled(true);
    SettingsPathProvider::setCurrent(SettingsPathProvider(m_dir.filePath("settings"), m_dir.filePath("data")));
    SettingsSecrets::setStore(std::make_shared<InMemorySecretStore>());
    m_host.init();
    QVERIFY(m_host.registerPluginClass(
        kHotkey, [](const QString &) { return std::unique_ptr<KDPlugin>(std::make_unique<TestPlugin>()); }));
    m_app->setPluginHost(&m_host);
    // These codes are sent with the controller itself as sender and value 0. The checks after them
    // expect the profile and command-hub controllers to exist.
    for (const int code : { 129, 100, 125, 127, 128 })
        m_app->eventReceived(m_app, code, QVariant(0));
    QVERIFY(m_app->profileController());
    QVERIFY(m_app->remoteCommandController());
    m_page.journal = &m_journal;
    m_page.nodes[0] = mixNode(0, 0, 50);
    m_page.nodes[1] = mixNode(1, 0, 50);
    // Handed over only after the journal and both mixes are set, because the controller may read
    // the page at once.
    m_app->uiController()->setupWidgetMixer(&m_page);

    // Each change handed to the profile worker becomes "worker kind values". For example, a volume
    // of 30 for mix 1 of profile P reads "worker 1 P,1,30".
    connect(m_app, &MainController::profileTask, this, [this](QObject *, int kind, const QVariant &values) {
        QStringList parts;
        for (const QVariant &part : values.toList())
            parts << part.toString();
        m_journal.note(QStringLiteral("worker %1 %2").arg(kind).arg(parts.join(',')));
    });
    // Only the tasks the codes run; the loaders' queries are reloads, not changes.
    connect(
        m_app->profileController(), &KdProfileController::taskDidArrive, this,
        [this](const QJsonObject &request) {
            // The direct connection runs this in the emitting thread. This check therefore drops
            // tasks the loaders run on other threads and keeps only those run by the codes on the
            // test's thread.
            if (QThread::currentThread() != thread())
                return;
            QString name = request.value("task").toString();
            name.remove(QStringLiteral("profile.controller.task."));
            // Reads are dropped by their prefix after the common part is removed.
            // "update.recent.used.mixer.profile" starts with "update." and is kept, while a name
            // starting with "recent." is not.
            if (name.startsWith("query.") || name.startsWith("recent.") || name.startsWith("get."))
                return;
            m_journal.note(QStringLiteral("task %1 %2").arg(name, compact(request.value("param").toObject())));
        },
        Qt::DirectConnection);
    // Hub messages are recorded with the subject's common prefix stripped, such as "hub monitor
    // {...}".
    connect(m_app->remoteCommandController(), &RemoteCommandController::subjectMessageDidSend, this,
        [this](const QString &subject, const QJsonObject &message) {
            m_journal.note(QStringLiteral("hub %1 %2")
                               .arg(QString(subject).remove(QStringLiteral("remote.subject.")), compact(message)));
        });
}

// QMap walks its keys in sorted order. An empty key, such as a missing plug-in id, is skipped so
// it can never be replaced by a placeholder.
QString TestMixerProfileCodes::substituted(QString line) const
{
    for (auto it = m_names.cbegin(); it != m_names.cend(); ++it) {
        if (!it.key().isEmpty())
            line.replace(it.key(), it.value());
    }
    return line;
}

// With no console attached, creating a mixer profile leaves a pending flag. This shows in the
// first mode change after the console arrives and is gone by the second.
void TestMixerProfileCodes::mixerFlagKeptWithoutConsole()
{
    // A mixer profile created while no console is connected: the loader's mode change finds
    // no console and keeps the pending flag.
    const QString before = m_app->mixerProfileId();
    // An empty id in the row asks for a new profile. The journal shows the creation, its use as
    // most recent and the switch ping.
    m_app->eventReceived(m_app->uiController(), EVENT_CREATE_MIXER_PROFILE, profileRow("Night", QString()));
    const QString created = m_app->mixerProfileId();
    QVERIFY(!created.isEmpty());
    QVERIFY(created != before);
    m_names = { { created, "$new" } };
    QStringList seen;
    for (const QString &line : m_journal.take())
        seen << substituted(line);
    QCOMPARE(seen,
        QStringList({ R"(task create.mixer.profile {"source":"","target":{"title":"Night"}})",
            R"(task update.recent.used.mixer.profile {"id":"$new"})", ping("switch.mixer.profile") }));

    // The console arrives; the view's next mode change still takes the loaded profile's single
    // mix and mix 0 instead of its own data, and sends that mix in full.
    m_bench = std::make_unique<DeviceBench>();
    // Zero means the emulated console came up; the checks that follow need it.
    QCOMPARE(m_bench->initResult, 0);
    // The core leaves the bench here and is owned by the controller from now on; cleanupTestCase
    // closes it through the controller.
    m_app->attachOpenedConsole(m_bench->core.take(), QStringLiteral("emulated"));
    QVERIFY(m_app->isDeviceOpened());
    // Gives the attach its event-loop turns, so its traffic is over before sampling starts.
    QTest::qWait(200);
    // Sampling starts at the console's present size, and the lines from attaching are dropped, so
    // only the mode change below is recorded.
    m_journal.bench = m_bench.get();
    m_journal.skipConsole();
    m_journal.lines.clear();
    // The view now holds mix 0 with channels 0 and 2 muted, while the console still shows nothing
    // muted.
    m_page.nodes[0] = mixNode(0, 0x05, 30);
    QCOMPARE(consoleMutes(0), 0);
    MixerEvent e;
    e.profile = QStringLiteral("another");
    e.mode = 1;
    e.output = 1;
    e.apply = false;
    // The data asks for mode 1, output 1 and profile "another". Because of the flag, the checks
    // below expect mode 0, output 0 and the created profile, and the console takes mix 0's mutes.
    m_app->eventReceived(m_app->uiController(), EVENT_CHANGE_AUDIO_MIXER_MODE_AND_DECK, mixerData(e));
    QCOMPARE(m_app->mixerMode(), 0);
    QCOMPARE(m_app->mixerOutput(), 0);
    QCOMPARE(m_app->mixerProfileId(), created);
    const QStringList lines = m_journal.take();
    QVERIFY(lines.size() > 3);
    QCOMPARE(substituted(lines.at(0)), QString(R"(task update.profile.mixer.mode {"id":"$new","mode":0})"));
    QCOMPARE(substituted(lines.at(1)), QString(R"(task update.profile.mixer.output {"id":"$new","output":0})"));
    QCOMPARE(lines.at(2), QString("console"));
    QCOMPARE(consoleMutes(0), 0x05);

    // The flag is gone: the same data is now taken as it comes.
    m_app->eventReceived(m_app->uiController(), EVENT_CHANGE_AUDIO_MIXER_MODE_AND_DECK, mixerData(e));
    QCOMPARE(m_app->mixerMode(), 1);
    QCOMPARE(m_app->mixerOutput(), 1);
    QCOMPARE(m_app->mixerProfileId(), QString("another"));
    // Back to the stored profile for the codes below.
    setMode(0);
    m_app->eventReceived(m_app->uiController(), EVENT_SWITCH_MIXER_PROFILE, profileRow(QString(), created));
    m_journal.take();
}

// Waits 150 ms so delayed console work ends inside this call, then drops everything recorded, so a
// test's own record starts clean.
void TestMixerProfileCodes::setMode(int mode, int output)
{
    MixerEvent e;
    e.profile = m_app->mixerProfileId();
    e.mode = mode;
    e.output = output;
    m_app->eventReceived(m_app->uiController(), EVENT_CHANGE_AUDIO_MIXER_MODE_AND_DECK, mixerData(e));
    QTest::qWait(150);
    m_journal.take();
}

// Each row sets a mode first, then sends one code for a mix and channel. The data names profile
// "P", and "$mixer" stands for the current mixer profile.
void TestMixerProfileCodes::mixerCodeJournal_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("mix");
    QTest::addColumn<int>("channel");
    QTest::addColumn<bool>("on");
    QTest::addColumn<int>("value");
    QTest::addColumn<QStringList>("journal");

    const auto row = [](const char *name, int mode, int code, int mix, int channel, bool on, int value,
                         const QStringList &journal) {
        QTest::newRow(name) << mode << code << mix << channel << on << value << journal;
    };
    // A mix's mute and volume live in the profile only; the hub's part and knob both name the mix.
    row("502 single mix", 0, EVENT_CHANGE_DECK_AUDIO_MUTED, 1, 0, true, 0,
        { R"(task update.mixer.profile.deck.parameters {"deck":1,"id":"P","muted":true})", muted(0, 0, true) });
    // The hub's part and knob follow the mode: 0 in single-mix mode, 1 for mix 0 and 2 for mix 1
    // in dual mode.
    row("502 dual mix 1", 1, EVENT_CHANGE_DECK_AUDIO_MUTED, 1, 0, false, 0,
        { R"(task update.mixer.profile.deck.parameters {"deck":1,"id":"P","muted":false})", muted(2, 2, false) });
    row("503 single mix", 0, EVENT_CHANGE_DECK_AUDIO_VOLUME, 1, 0, false, 30, { "worker 1 P,1,30", volume(0, 0, 30) });
    row("503 dual mix 0", 1, EVENT_CHANGE_DECK_AUDIO_VOLUME, 0, 0, false, 30, { "worker 1 P,0,30", volume(1, 1, 30) });
    row("503 dual mix 1", 1, EVENT_CHANGE_DECK_AUDIO_VOLUME, 1, 0, false, 30, { "worker 1 P,1,30", volume(2, 2, 30) });
    // A channel's mute: console, profile worker, views, then the hub.
    row("504 single mix 1 channel 2", 0, EVENT_CHANGE_KNOB_AUDIO_MUTED, 1, 2, true, 0,
        { "console", "worker 3 P,1,2,true", "view bar muted 1 2 1", ping("mixer.mute"), muted(0, 5, true) });
    row("504 dual mix 0 channel 5", 1, EVENT_CHANGE_KNOB_AUDIO_MUTED, 0, 5, true, 0,
        { "console", "worker 3 P,0,5,true", "view bar muted 0 5 1", ping("mixer.mute"), muted(1, 8, true) });
    // A channel's volume reaches the console after the knob interface's debounce, so last.
    row("505 dual mix 0 channel 0", 1, EVENT_CHANGE_KNOB_AUDIO_VOLUME, 0, 0, false, 40,
        { "worker 2 P,0,0,40", "view dashboard volume 0 0 40", "view bar volume 0 0 40", volume(1, 3, 40), "console" });
    row("505 single mix 1 channel 3", 0, EVENT_CHANGE_KNOB_AUDIO_VOLUME, 1, 3, false, 40,
        { "worker 2 P,1,3,40", "view dashboard volume 1 3 40", "view bar volume 1 3 40", volume(0, 6, 40), "console" });
    // The monitor goes to the current profile, whatever profile the data names.
    row("506 mix 0 monitor on", 0, EVENT_CHANGE_KNOB_MIC_MONITOR, 0, 0, true, 0,
        { "console",
            R"(task update.mixer.profile.knob.parameters {"category":0,"deck":0,"id":"$mixer","monitor":true})",
            ping("monitor") });
    row("506 mix 1 monitor off", 1, EVENT_CHANGE_KNOB_MIC_MONITOR, 1, 0, false, 0,
        { "console",
            R"(task update.mixer.profile.knob.parameters {"category":0,"deck":1,"id":"$mixer","monitor":false})",
            ping("monitor") });
    // Mix 2 is outside the two mixes, and the expected record is empty, with no console line
    // either.
    row("506 on mix 2 does nothing", 1, EVENT_CHANGE_KNOB_MIC_MONITOR, 2, 0, true, 0, {});
    // The stored mute follows the volume; the console only ever received the volume.
    row("507 volume 0", 1, EVENT_SYNC_KNOB_AUDIO_MUTED, 1, 4, false, 0,
        { "worker 3 P,1,4,true", "view bar muted 1 4 1" });
    row("507 volume 5", 0, EVENT_SYNC_KNOB_AUDIO_MUTED, 0, 4, false, 5,
        { "worker 3 P,0,4,false", "view bar muted 0 4 0" });
}

// Runs one row: the mode is set, then one code is sent built from the row, and the record is
// compared after placeholder substitution.
void TestMixerProfileCodes::mixerCodeJournal()
{
    QFETCH(int, mode);
    QFETCH(int, code);
    QFETCH(int, mix);
    QFETCH(int, channel);
    QFETCH(bool, on);
    QFETCH(int, value);
    QFETCH(QStringList, journal);
    QVERIFY(m_bench);
    // Sets the row's mode, and setMode drops the traffic this causes, so it stays out of the row's
    // record.
    setMode(mode);
    MixerEvent e;
    e.mix = mix;
    e.channel = channel;
    e.muted = on;
    // The row's flag fills both muted and monitor, because each code reads only the field it
    // needs.
    e.monitor = on;
    e.volume = value;
    e.profile = QStringLiteral("P");
    m_app->eventReceived(m_app->uiController(), code, mixerData(e));
    // 200 ms is enough for the knob interface's debounce, so the trailing console line of the
    // volume rows is in the record.
    QTest::qWait(200);
    m_names = { { m_app->mixerProfileId(), "$mixer" } };
    QStringList seen;
    for (const QString &line : m_journal.take())
        seen << substituted(line);
    QCOMPARE(seen, journal);
}

// The view holds mix 0 with mask 0x05 and mix 1 with mask 0x02. The expected console masks show
// which mixes the mode change applied.
void TestMixerProfileCodes::modeChangeAppliesTheViewsMixes_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("output");
    QTest::addColumn<bool>("apply");
    QTest::addColumn<int>("mutes0");
    QTest::addColumn<int>("mutes1");
    // The view holds mix 0 with channels 0 and 2 muted and mix 1 with channel 1 muted; the
    // console starts with nothing muted.
    QTest::newRow("dual, apply: both mixes") << 1 << 1 << true << 0x05 << 0x02;
    // In single-mix mode the console has one mix, read back the same through either number.
    QTest::newRow("single, apply: the selected mix") << 0 << 1 << true << 0x02 << 0x02;
    // Without apply only the mode and monitor change, and both console masks stay 0.
    QTest::newRow("dual, no apply: nothing but mode and monitor") << 1 << 1 << false << 0 << 0;
    QTest::newRow("single, no apply") << 0 << 0 << false << 0 << 0;
}

// First clears the console: it sets dual mode, then applies unmuted mixes to both, and checks both
// read back 0. Then it sets the muted mixes and sends the row's mode change.
void TestMixerProfileCodes::modeChangeAppliesTheViewsMixes()
{
    QFETCH(int, mode);
    QFETCH(int, output);
    QFETCH(bool, apply);
    QFETCH(int, mutes0);
    QFETCH(int, mutes1);
    m_page.nodes[0] = mixNode(0, 0, 50);
    m_page.nodes[1] = mixNode(1, 0, 50);
    setMode(1, 0);
    MixerEvent all;
    all.apply = true;
    all.mode = 1;
    all.profile = m_app->mixerProfileId();
    m_app->eventReceived(m_app->uiController(), EVENT_CHANGE_AUDIO_MIXER_MODE_AND_DECK, mixerData(all));
    QCOMPARE(consoleMutes(0), 0);
    QCOMPARE(consoleMutes(1), 0);
    m_journal.take();

    m_page.nodes[0] = mixNode(0, 0x05, 30);
    m_page.nodes[1] = mixNode(1, 0x02, 60);
    MixerEvent e;
    e.mode = mode;
    e.output = output;
    e.apply = apply;
    e.profile = m_app->mixerProfileId();
    m_app->eventReceived(m_app->uiController(), EVENT_CHANGE_AUDIO_MIXER_MODE_AND_DECK, mixerData(e));
    m_names = { { m_app->mixerProfileId(), "$mixer" } };
    QStringList seen;
    for (const QString &line : m_journal.take())
        seen << substituted(line);
    // Profile, console, then the hub: three pings, the stored mixer read back, the mode.
    QCOMPARE(seen,
        QStringList({ QStringLiteral(R"(task update.profile.mixer.mode {"id":"$mixer","mode":%1})").arg(mode),
            QStringLiteral(R"(task update.profile.mixer.output {"id":"$mixer","output":%1})").arg(output), "console",
            ping("headphone.output"), ping("monitor"), ping("mixer.mute"),
            kParams
                + QStringLiteral(R"({"method":"NotificationAudioMixerModeChanged","params":{"mode":%1}})")
                      .arg(mode) }));
    // The console's own mode must now match the mode sent.
    QCOMPARE(m_app->deviceInterface()->getKnobInterface()->getMixerMode(), mode);
    QCOMPARE(consoleMutes(0), mutes0);
    QCOMPARE(consoleMutes(1), mutes1);
}

// The microphone type turns 48 V phantom power on for 1 and off for 0. The gain is stored as soon
// as it is sent and reaches the console later.
void TestMixerProfileCodes::microphoneCodesStoreAndReachTheConsole()
{
    CommonSettingController *settings = m_app->settingController();
    m_app->eventReceived(m_app->uiController(), EVENT_CHANCE_MIC_XLR, 1);
    QCOMPARE(settings->getMicType(), 1);
    bool phantom = false;
    QCOMPARE(m_app->core()->get48V(phantom), 0);
    QVERIFY(phantom);
    m_app->eventReceived(m_app->uiController(), EVENT_CHANCE_MIC_XLR, 0);
    QCOMPARE(m_app->core()->get48V(phantom), 0);
    QVERIFY(!phantom);

    // The gain is stored at once and reaches the console once the slider rests.
    int gain = 0;
    int minimum = 0;
    int maximum = 0;
    QCOMPARE(m_app->core()->getPGAGain(gain, minimum, maximum), 0);
    // Picks a gain that differs from the current one, so the change can be seen. If the minimum is
    // 0 and the gain is 2, the wanted gain is 4; otherwise it is 2.
    const int wanted = gain == minimum + 2 ? minimum + 4 : minimum + 2;
    // Two quick values, like a moving slider. The store must hold the last one at once, and the
    // console must reach it within 3 seconds.
    m_app->eventReceived(m_app->uiController(), EVENT_CHANCE_MIC_GAIN, wanted - 1);
    m_app->eventReceived(m_app->uiController(), EVENT_CHANCE_MIC_GAIN, wanted);
    QCOMPARE(settings->getMicGain(), wanted);
    QTRY_VERIFY_WITH_TIMEOUT(m_app->core()->getPGAGain(gain, minimum, maximum) == 0 && gain == wanted, 3000);
    m_journal.take();
}

// Rows run in order and share state. "$plugin" always means the plug-in the earlier rows created,
// so the create rows must come before the update, query and delete rows.
void TestMixerProfileCodes::placementAndProfileTasks_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QVariant>("data");
    QTest::addColumn<QStringList>("journal");
    // $plugin, $widget and $mixer name the current plug-in, widget profile and mixer profile
    // after the code; $widget0 and $mixer0 those before it.
    const QString create
        = R"(task create.plugin {"category":"%1","group_id":"","id":"","page":2,"slot":"%2","type":"hotkey","x":%3,"y":%4})";
    // Page 2, column 101, row 100 is stored as x 1 and y 0, while the view still receives 101 and
    // 100 as sent.
    QTest::newRow("400 function key drops the offset of 100")
        << int(EVENT_CREATE_PLUGIN) << QVariant(pluginRow(QString(), "function_key", 2, 101, 100))
        << QStringList { create.arg(kHotkey, "function_key").arg(1).arg(0), "view place $plugin 2 101 100" };
    QTest::newRow("400 cell as placed") << int(EVENT_CREATE_PLUGIN) << QVariant(pluginRow(QString(), "widget", 2, 3, 1))
                                        << QStringList { create.arg(kHotkey, "widget").arg(3).arg(1),
                                               "view place $plugin 2 3 1" };
    QTest::newRow("401 function key as received, hub told")
        << int(EVENT_UPDATE_PLUGIN) << QVariant(pluginRow("$plugin", "function_key", 2, 1, 0))
        << QStringList {
               R"(task update.plugin.slot {"group_id":"","id":"$plugin","page":2,"slot":"function_key","x":1,"y":0})",
               R"(hub functionkey.slot {"task":"remote.command.query.functionkey.slot"})"
           };
    QTest::newRow("401 cell, hub not told")
        << int(EVENT_UPDATE_PLUGIN) << QVariant(pluginRow("$plugin", "widget", 2, 4, 3))
        << QStringList {
               R"(task update.plugin.slot {"group_id":"","id":"$plugin","page":2,"slot":"widget","x":4,"y":3})"
           };
    // "restore 4 0 1 0" and "grid 30 1" repeat the values the test writes into the settings store
    // just before the code.
    QTest::newRow("404 face placed with the page's settings")
        << int(EVENT_QUERY_PLUGIN_WIDGET) << QVariant(pluginRow("$plugin", "widget", 2, 4, 3))
        << QStringList { "view restore 4 0 1 0", "view place $plugin 2 4 3", "view grid 30 1" };
    QTest::newRow("405 page settings only")
        << int(EVENT_RESTORE_PLUGIN_WIDGET) << QVariant() << QStringList { "view restore 4 0 1 0", "view grid 30 1" };
    QTest::newRow("406 triggers the plug-in")
        << int(EVENT_EXEC_PLUGIN) << QVariant("$plugin")
        << QStringList {
               R"(task sent.event.to.plugin {"event":{"payload":"private_data","type":"qrv.kd.plugin.event.app.triggered"},"target":"$plugin"})"
           };
    QTest::newRow("407 hub told, then the settings page")
        << int(EVENT_QUERY_PLUGIN_PROPERTY) << QVariant("$plugin")
        << QStringList { R"(hub property.display {"id":"$plugin","task":"remote.command.query.property.display.item"})",
               "view info $plugin" };
    QTest::newRow("407 leaving tells the hub only")
        << int(EVENT_QUERY_PLUGIN_PROPERTY) << QVariant("LEAVE_PROPERTY")
        << QStringList {
               R"(hub property.display {"id":"LEAVE_PROPERTY","task":"remote.command.query.property.display.item"})"
           };
    QTest::newRow("402 deletes") << int(EVENT_DELETE_PLUGIN) << QVariant("$plugin")
                                 << QStringList { R"(task delete.plugin {"id":"$plugin"})" };

    const QString hotkeys = ping("switch.hotkey.profile");
    const QString mixers = ping("switch.mixer.profile");
    QTest::newRow("550 create widget profile and switch")
        << int(EVENT_CREATE_WIDGETS_PROFILE) << QVariant(profileRow("Stream", QString()))
        << QStringList { R"(task create.widget.profile {"source":"","target":{"title":"Stream"}})",
               R"(task switch.hotkey.profile {"id":"$widget"})", hotkeys };
    QTest::newRow("551 copy widget profile and switch")
        << int(EVENT_COPY_WIDGETS_PROFILE) << QVariant(profileRow("Copy", "$widget"))
        << QStringList { R"(task create.widget.profile {"source":"$widget0","target":{"title":"Copy"}})",
               R"(task switch.hotkey.profile {"id":"$widget"})", hotkeys };
    QTest::newRow("553 rename widget profile")
        << int(EVENT_RENAME_WIDGETS_PROFILE) << QVariant(profileRow("Renamed", "$widget"))
        << QStringList { R"(task update.hotkey.profile.title {"id":"$widget","title":"Renamed"})", hotkeys };
    QTest::newRow("554 switch widget profile, no ping")
        << int(EVENT_SWITCH_WIDGETS_PROFILE) << QVariant(profileRow(QString(), "$widget"))
        << QStringList { R"(task switch.hotkey.profile {"id":"$widget"})" };
    QTest::newRow("556 restore widget profile, no ping")
        << int(EVENT_RESTORE_WIDGETS_PROFILE) << QVariant(profileRow(QString(), "$widget"))
        << QStringList { R"(task restore.hotkey.profile.title {"id":"$widget"})" };
    // Switching the page records nothing: no task, view call or hub message.
    QTest::newRow("557 page only") << int(EVENT_SWITCH_WIDGETS_PAGE) << QVariant(3) << QStringList {};
    QTest::newRow("552 delete widget profile")
        << int(EVENT_DELETE_WIDGETS_PROFILE) << QVariant(profileRow(QString(), "$widget"))
        << QStringList { R"(task delete.widget.profile {"id":"$widget"})", hotkeys };

    // A created or copied mixer profile becomes current and is applied to the console in full.
    const QStringList applied { R"(task update.profile.mixer.mode {"id":"$mixer","mode":0})",
        R"(task update.profile.mixer.output {"id":"$mixer","output":0})", "console", ping("headphone.output"),
        ping("monitor"), ping("mixer.mute"),
        kParams + R"({"method":"NotificationAudioMixerModeChanged","params":{"mode":0}})", mixers };
    QTest::newRow("558 create mixer profile, applied")
        << int(EVENT_CREATE_MIXER_PROFILE) << QVariant(profileRow("Night", QString()))
        << (QStringList { R"(task create.mixer.profile {"source":"","target":{"title":"Night"}})",
                R"(task update.recent.used.mixer.profile {"id":"$mixer"})" }
               + applied);
    QTest::newRow("559 copy mixer profile, applied")
        << int(EVENT_COPY_MIXER_PROFILE) << QVariant(profileRow("Night copy", "$mixer"))
        << (QStringList { R"(task create.mixer.profile {"source":"$mixer0","target":{"title":"Night copy"}})",
                R"(task update.recent.used.mixer.profile {"id":"$mixer"})" }
               + applied);
    QTest::newRow("561 rename mixer profile")
        << int(EVENT_RENAME_MIXER_PROFILE) << QVariant(profileRow("Day", "$mixer"))
        << QStringList { R"(task update.mixer.profile.title {"id":"$mixer","title":"Day"})", mixers };
    // Unlike creation, a switch only marks the profile as most recently used.
    QTest::newRow("563 switch mixer profile: no mode change, no ping")
        << int(EVENT_SWITCH_MIXER_PROFILE) << QVariant(profileRow(QString(), "$mixer"))
        << QStringList { R"(task update.recent.used.mixer.profile {"id":"$mixer"})" };
    QTest::newRow("560 delete mixer profile")
        << int(EVENT_DELETE_MIXER_PROFILE) << QVariant(profileRow(QString(), "$mixer"))
        << QStringList { R"(task remove.mixer.profile {"id":"$mixer"})", mixers };
}

// Reads the current plug-in, widget profile and mixer profile, and puts the real ids in place of
// the row's placeholders. It then sends the code and renames the ids in the record, so that
// "$widget0" and "$mixer0" name the profiles in use before the code and "$widget" and "$mixer"
// those after it.
void TestMixerProfileCodes::placementAndProfileTasks()
{
    QFETCH(int, code);
    QFETCH(QVariant, data);
    QFETCH(QStringList, journal);
    QVERIFY(m_bench);
    // Asks the profile controller directly for the recently used widget profile and returns its
    // id, or an empty string if the reply has none.
    const auto recentWidget = [this] {
        QJsonObject reply;
        m_app->profileController()->executeTask(m_command.recentUsedWidgetsProfile(), reply);
        return reply.value("success").toObject().value("id").toString();
    };
    m_journal.take();
    // What the page gets back comes from the store: page, mixer mode, the two tips, the grid.
    CommonSettingController *settings = m_app->settingController();
    // These five values come back in the expected "view restore" and "view grid" lines.
    settings->setWidgetsPage(4);
    settings->setPluginDeleteTip(true);
    settings->setPluginOverwriteTip(false);
    settings->setScreenGridAlpha(30);
    settings->setScreenGridAutoHide(true);
    const QString widgetBefore = recentWidget();
    const QString mixerBefore = m_app->mixerProfileId();
    // The data names the current ids by placeholder.
    if (data.type() == QVariant::List) {
        QVariantList values = data.toList();
        for (QVariant &value : values) {
            if (value.toString() == "$plugin")
                value = m_app->currentPluginId();
            else if (value.toString() == "$widget")
                value = widgetBefore;
            else if (value.toString() == "$mixer")
                value = mixerBefore;
        }
        data = values;
    } else if (data.toString() == "$plugin") {
        data = m_app->currentPluginId();
    }
    m_app->eventReceived(m_app->uiController(), code, data);
    // Console traffic after the last recorded event is dropped here; a "console" line shows only
    // when a later event follows it.
    m_journal.skipConsole();
    const QStringList lines = m_journal.take();
    m_names.clear();
    if (!m_app->currentPluginId().isEmpty())
        m_names.insert(m_app->currentPluginId(), "$plugin");
    // If the code changed the widget profile, the old id becomes "$widget0". For example, copying
    // A into B maps A to "$widget0" and B to "$widget". If nothing changed, the next insert writes
    // "$widget" over the same key.
    m_names.insert(widgetBefore, recentWidget() == widgetBefore ? "$widget" : "$widget0");
    m_names.insert(recentWidget(), "$widget");
    m_names.insert(mixerBefore, m_app->mixerProfileId() == mixerBefore ? "$mixer" : "$mixer0");
    m_names.insert(m_app->mixerProfileId(), "$mixer");
    // A deleted profile leaves the current one in place; name the deleted one as the data did.
    if (code == EVENT_DELETE_WIDGETS_PROFILE)
        m_names.insert(widgetBefore, "$widget");
    if (code == EVENT_DELETE_MIXER_PROFILE)
        m_names.insert(mixerBefore, "$mixer");
    QStringList seen;
    for (const QString &line : lines)
        seen << substituted(line);
    QCOMPARE(seen, journal);
}

// Each code is sent after the page is set to 4 and must leave page 2 stored. Delete comes last
// because it removes the profile in use.
void TestMixerProfileCodes::widgetsProfileCodesStoreThePageShown_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("title");
    // Every one of them shows page 2 of the profile it leaves the window on.
    QTest::newRow("550 create") << int(EVENT_CREATE_WIDGETS_PROFILE) << "Fresh";
    QTest::newRow("551 copy") << int(EVENT_COPY_WIDGETS_PROFILE) << "Fresh - copy";
    QTest::newRow("554 switch") << int(EVENT_SWITCH_WIDGETS_PROFILE) << QString();
    QTest::newRow("556 restore") << int(EVENT_RESTORE_WIDGETS_PROFILE) << QString();
    QTest::newRow("552 delete") << int(EVENT_DELETE_WIDGETS_PROFILE) << QString();
}

// Sends the row's code for the recently used widget profile and checks the stored page.
void TestMixerProfileCodes::widgetsProfileCodesStoreThePageShown()
{
    QFETCH(int, code);
    QFETCH(QString, title);
    QJsonObject reply;
    m_app->profileController()->executeTask(m_command.recentUsedWidgetsProfile(), reply);
    const QString current = reply.value("success").toObject().value("id").toString();
    CommonSettingController *settings = m_app->settingController();
    settings->setWidgetsPage(4);
    m_app->eventReceived(m_app->uiController(), code, profileRow(title, current));
    QCOMPARE(settings->getWidgetsPage(), 2);
    m_journal.take();
}

// Dual mode with output 1 is set first, so the restore's return to single mode and output 0 can be
// seen.
void TestMixerProfileCodes::restoreMixerGivesDefaultsThenSingleMix()
{
    setMode(1, 1);
    QCOMPARE(m_app->deviceInterface()->getKnobInterface()->getMixerMode(), 1);
    const QString id = m_app->mixerProfileId();
    m_page.nodes[0] = mixNode(0, 0, 50);
    m_journal.take();
    m_app->eventReceived(m_app->uiController(), EVENT_RESTORE_MIXER_PROFILE, id);
    m_names = { { id, "$mixer" } };
    QStringList expected;
    // Expected per mix: one mix line at volume 100, unmuted, then two lines per channel, one with
    // mute and volume 50 and one with the monitor off.
    for (int deck = 0; deck < 2; ++deck) {
        expected << QStringLiteral(
            R"(task update.mixer.profile.deck.parameters {"deck":%1,"id":"$mixer","muted":false,"volume":100})")
                        .arg(deck);
        for (int c = 0; c < 6; ++c)
            expected << QStringLiteral(
                R"(task update.mixer.profile.knob.parameters {"category":%1,"deck":%2,"id":"$mixer","muted":false,"volume":50})")
                            .arg(c)
                            .arg(deck)
                     << QStringLiteral(
                            R"(task update.mixer.profile.knob.parameters {"category":%1,"deck":%2,"id":"$mixer","monitor":false})")
                            .arg(c)
                            .arg(deck);
    }
    // 2 mix lines plus 2 mixes times 6 channels times 2 lines gives 26, checked before the tail is
    // added.
    QCOMPARE(expected.size(), 2 + 24);
    // Here the console is applied before the mode and output are stored, the reverse of the order
    // after a mode change.
    expected << "console"
             << R"(task update.profile.mixer.mode {"id":"$mixer","mode":0})"
             << R"(task update.profile.mixer.output {"id":"$mixer","output":0})";
    QStringList seen;
    for (const QString &line : m_journal.take())
        seen << substituted(line);
    QCOMPARE(seen, expected);
    QCOMPARE(m_app->mixerMode(), 0);
    QCOMPARE(m_app->mixerOutput(), 0);
    QCOMPARE(m_app->deviceInterface()->getKnobInterface()->getMixerMode(), 0);
    QCOMPARE(consoleMutes(0), 0);
}

void TestMixerProfileCodes::cleanupTestCase()
{
    // Cleared first, so any later sampling never reads a destroyed bench.
    m_journal.bench = nullptr;
    // The core goes while its emulated bus still exists.
    m_app->closeDevice();
    m_bench.reset();
}

int main(int argc, char **argv)
{
    // Set before the controller is built, so its widgets need no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The third argument carries the process id, so each run gets its own value.
    MainController app(
        argc, argv, QStringLiteral("tst_app_mixerprofilecodes-%1").arg(QCoreApplication::applicationPid()));
    TestMixerProfileCodes test(&app);
    return QTest::qExec(&test, argc, argv);
}

#include "tst_app_mixerprofilecodes.moc"

/*
 * Tests the system buttons (hotkey, web address, group, file opener, text input and multimedia),
 * mostly through ButtonFixture. The fixture creates a button by category and id, delivers events
 * to it, and records what the button saves to the store (sent), forwards to the hub and reports
 * for tracking. initTestCase redirects settings into a temporary folder and installs recording
 * key, opener and launcher instances, so the effect of a press is read from their lists. init
 * empties those lists and resets their results to success before every test row. Most checks are
 * table-driven, with one _data function per test. Two tests put a script named xdg-open first on
 * PATH to drive the real opener.
 */
#include "ButtonConformance.h"

#include "../core/LogCapture.h"
#include "platform/QtDesktopOpener.h"
#include "platform/RecordingAppLauncher.h"
#include "platform/RecordingDesktopOpener.h"
#include "platform/RecordingKeyInjector.h"
#include "plugins/System/PluginCreateGroup.h"
#include "plugins/System/PluginInputHotkey.h"
#include "plugins/System/PluginInputText.h"
#include "plugins/System/PluginOpenFile.h"
#include "plugins/System/PluginOpenUrl.h"
#include "plugins/System/PluginSystemMultimedia.h"
#include "plugins/System/WidgetPluginSystemMultimedia.h"
#include "platform/RecordingMediaKeyPoster.h"
#include "plugins/System/SystemKeyFace.h"
#include "plugins/System/SystemSettingsPage.h"
#include "profiles/QrvMixerHelper.h"
#include "settings/SettingsPathProvider.h"
#include "ui/IconFolder.h"
#include "ui/ModalRunner.h"

#include <QDialog>
#include <QStandardPaths>
#include <QScopeGuard>
#include <QDesktopServices>
#include <QDir>
#include <QKeySequenceEdit>
#include <QLabel>
#include <QLineEdit>
#include <QCheckBox>
#include <QComboBox>
#include <QClipboard>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <X11/keysym.h>

using Chord = KeyInjector::Chord;
// Registering both types lets them serve as QTest table columns and be read back with QFETCH.
// Chord values are then compared with QCOMPARE against what the recording injector collected.
Q_DECLARE_METATYPE(Chord)

using KeyPresses = QList<QPair<int, int>>; // key, modifiers
Q_DECLARE_METATYPE(KeyPresses)

namespace {
// Category of the hotkey button. kDidReceive is the event type through which a button is handed
// its stored settings.
const char *const kHotkey = "com.quorvex.system.hotkey";
const char *const kDidReceive = "qrv.kd.plugin.event.did.receive.settings";

Chord chord(const QList<unsigned long> &modifiers, unsigned long key)
{
    // Builds an expected chord: the modifier keysyms in the order they are expected to be pressed,
    // then the main keysym.
    Chord c;
    c.modifiers = modifiers;
    c.key = key;
    return c;
}

QJsonObject lastPayload(const ButtonFixture &f)
{
    // Unwraps event.payload of the newest message sent to the store. sent must not be empty when
    // this is called.
    return f.sent.last().value("event").toObject().value("payload").toObject();
}

// Saves what a window looks like when ORVEL_SCREENSHOTS names a folder.
void screenshot(QWidget *widget, const QString &name)
{
    // With the variable unset or empty nothing is written, so ordinary runs skip the grab.
    // Otherwise the picture goes to <folder>/<name>.png.
    const QString folder = qEnvironmentVariable("ORVEL_SCREENSHOTS");
    if (!folder.isEmpty())
        widget->grab().save(folder + "/" + name + ".png");
}
} // namespace

// The system buttons' frame (face, page, envelope) and each member's own behaviour.
class TestSystemButtons : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void hotkeyAppliedSettings_data();
    void hotkeyAppliedSettings();
    void pictureChooser();
    void hotkeyCapture_data();
    void hotkeyCapture();
    void hotkeyRecordingEndsWhenTheModifierComesUpFirst_data();
    void hotkeyRecordingEndsWhenTheModifierComesUpFirst();
    void hotkeyTrigger_data();
    void hotkeyTrigger();
    void hotkeyRefusedByTheDesktopFails_data();
    void hotkeyRefusedByTheDesktopFails();
    void webPageRequestsNeverAct();
    void openUrlInitPaths_data();
    void openUrlInitPaths();
    void openUrlTrigger_data();
    void openUrlTrigger();
    void openUrlHomeShortcutWaitsWithoutBlocking();
    void groupKeepsItsPreset();
    void groupDefaultsAndDeletion();
    void openFileTrigger_data();
    void openFileTrigger();
    void openFilePage();
    void realBackends();
    void openerOutputGoesToTheLog();
    void textLimit_data();
    void textLimit();
    void textPressEnter_data();
    void textPressEnter();
    void textTriggerPastesThenWaitsForEnter();
    void textNeverLogged();
    void mediaPressTable_data();
    void mediaPressTable();
    void mediaStoredSettingsAndChoice();
    void mediaPictureBelongsToOneAction();
    void mediaFaceTitleOverOverlay();

private:
    // The recorders live as long as the test object, because initTestCase installs their addresses
    // as the global instances that every button uses.
    RecordingAppLauncher m_launcher;
    // One temporary folder serves the whole run: settings, data, built pictures and the files
    // tests create, all of which stay until the run ends.
    QTemporaryDir m_dir;
    RecordingKeyInjector m_keys;
    // Held by shared pointer because DesktopOpener::setInstance takes one. realBackends swaps it
    // out and puts it back.
    std::shared_ptr<RecordingDesktopOpener> m_opener = std::make_shared<RecordingDesktopOpener>();
};

void TestSystemButtons::initTestCase()
{
    // Settings paths are set before any button exists, so every fixture reads and writes inside
    // the temporary folder.
    SettingsPathProvider::setCurrent(SettingsPathProvider(m_dir.filePath("settings"), m_dir.filePath("data")));
    // Recording of tracking data is switched on so that reports() can read back what each button
    // tracked.
    DelegateGoogleAnalytics::getInstance()->setRecordingEnabled(true);
    KeyInjector::setInstance(&m_keys);
    DesktopOpener::setInstance(m_opener);
    AppLauncher::setInstance(&m_launcher);
}

// Runs before every row. Recorded chords, opened addresses and started programs are emptied, and
// each recorder is told to succeed again, so a row that sets a failure result affects only itself.
void TestSystemButtons::init()
{
    DelegateGoogleAnalytics::getInstance()->clearRecordedTrackingData();
    m_keys.chords.clear();
    m_keys.result = true;
    m_opener->opened.clear();
    m_opener->result = true;
    m_launcher.started.clear();
}

void TestSystemButtons::cleanup()
{
    m_keys.chords.clear();
}

void TestSystemButtons::hotkeyAppliedSettings_data()
{
    // Columns are the settings payload delivered (Undefined means the event carries none), the
    // title and picture that face and page should show, the hotkey text, and the object saved back
    // to the store.
    QTest::addColumn<QJsonValue>("stored");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("image");
    QTest::addColumn<QString>("hotkey");
    QTest::addColumn<QJsonObject>("savedBack");
    const QString defaultImage = ":/images/mainpage_btn_hotkey.png";
    // Without a payload the defaults apply: title "Hotkey", the hotkey picture and an empty
    // hotkey.
    QTest::newRow("no payload: defaults") << QJsonValue(QJsonValue::Undefined) << "Hotkey" << defaultImage << ""
                                          << QJsonObject { { "Title", "Hotkey" }, { "ImagePath", defaultImage },
                                                 { "SendHotkey", "" } };
    // An empty stored title stays empty rather than taking the default, while a missing ImagePath
    // still falls back to the default picture.
    QTest::newRow("empty title stays empty")
        << QJsonValue(QJsonObject { { "Title", "" }, { "SendHotkey", "F5" } }) << "" << defaultImage << "F5"
        << QJsonObject { { "Title", "" }, { "ImagePath", defaultImage }, { "SendHotkey", "F5" } };
    QTest::newRow("stored values") << QJsonValue(QJsonObject {
        { "Title", "Save" }, { "ImagePath", ":/images/mainpage_btn_app.png" }, { "SendHotkey", "Ctrl+5NUMPAD" } })
                                   << "Save"
                                   << ":/images/mainpage_btn_app.png"
                                   << "Ctrl+5NUMPAD"
                                   << QJsonObject { { "Title", "Save" }, { "ImagePath", ":/images/mainpage_btn_app.png" },
                                          { "SendHotkey", "Ctrl+5NUMPAD" } };
}

void TestSystemButtons::hotkeyAppliedSettings()
{
    QFETCH(QJsonValue, stored);
    QFETCH(QString, title);
    QFETCH(QString, image);
    QFETCH(QString, hotkey);
    QFETCH(QJsonObject, savedBack);
    ButtonFixture f;
    QVERIFY(f.create(kHotkey, "h"));
    // sent is cleared after creation so that only what the settings event causes is counted.
    f.sent.clear();
    f.event("h", kDidReceive, stored);
    // Applied settings go back to the store once, through the page's fill.
    QCOMPARE(f.sent.size(), 1);
    QCOMPARE(lastPayload(f), savedBack);
    QCOMPARE(f.face("h")->title(), title);
    QCOMPARE(f.face("h")->imagePath(), image);
    QCOMPARE(f.page("h")->findChild<QLineEdit *>("leTitle")->text(), title);
    auto *edit = f.page("h")->findChild<QKeySequenceEdit *>("txtEditPluginInputHotkey");
    // The stored suffix is cut before comparing, so "Ctrl+5NUMPAD" is expected in the editor as
    // "Ctrl+5".
    QString shown = hotkey;
    QCOMPARE(edit->keySequence().toString(QKeySequence::PortableText), shown.remove("NUMPAD"));
}

void TestSystemButtons::pictureChooser()
{
    ButtonFixture f;
    QVERIFY(f.create(kHotkey, "h"));
    // Waits until the button has connected to the hub, where the colour refresh checked below is
    // forwarded.
    QTRY_COMPARE(f.hub.clientCount(), 1);
    QImage picture(300, 300, QImage::Format_ARGB32);
    picture.fill(Qt::green);
    const QString chosen = m_dir.filePath("picked.png");
    picture.save(chosen);
    // Tracking data and saves from creation are dropped, so only the two picture changes count.
    DelegateGoogleAnalytics::getInstance()->clearRecordedTrackingData();
    f.sent.clear();

    auto *page = qobject_cast<SystemSettingsPage *>(f.page("h"));
    QVERIFY(page);
    QString built;
    // Chooses the same picture twice. Each round answers the file dialog with it and presses OK in
    // the builder dialog, and both answerers are removed at the end of the round.
    for (int choice = 0; choice < 2; ++choice) {
        ModalRunner::ScopedFileAnswerer files([&](const ModalRunner::FileRequest &) { return QStringList { chosen }; });
        ModalRunner::ScopedDialogAnswerer builder(
            [](QDialog *d) { QTest::mouseClick(d->findChild<QPushButton *>("btnOk"), Qt::LeftButton); });
        QTest::mouseClick(page->findChild<QPushButton *>("btnImageEdit"), Qt::LeftButton);
        if (choice == 0)
            built = page->lastBuiltImage();
    }
    const QString second = page->lastBuiltImage();
    // Built pictures land in the icon folder. The second build gets a new path even though the
    // source picture is the same.
    QVERIFY(built.startsWith(IconFolder::path() + "/"));
    QVERIFY(second != built);
    QCOMPARE(f.face("h")->imagePath(), second);
    QCOMPARE(page->imagePath(), second);
    QCOMPARE(lastPayload(f).value("ImagePath").toString(), second);
    // The colour refresh follows each new picture on the hub; the timer restarts, so one may merge.
    QTRY_VERIFY(f.forwarded.contains(
        QJsonObject { { "task", "remote.command.update.function.key.Image.Color" }, { "sender", "h" } }));
    // Two changes give two reports. The first names the hotkey action, the PNG format and the
    // value 0.
    const auto changed = reports("ChangeWidgetPicture");
    QCOMPARE(changed.size(), 2);
    QCOMPARE(changed[0].action, QString("PluginSystemHotkey"));
    QCOMPARE(changed[0].label, QString("PNG"));
    QCOMPARE(changed[0].value, 0u);
    // A copied button may still name the first picture: nothing is deleted here.
    QVERIFY(QFile::exists(built));
    QJsonObject reply;
    f.host.deletePluginInstance("h", reply);
    // Deleting the button lists both pictures for "h", in the order they were built, while the
    // files stay on disk.
    QCOMPARE(QrvMixerHelper::maybeUnlessImages.value("h"), QStringList({ built, second }));
    QVERIFY(QFile::exists(built));
}

void TestSystemButtons::hotkeyCapture_data()
{
    // Columns are the key presses sent to the editor, whether the editing is ended by hand, the
    // text saved, and the chord that a later press sends.
    QTest::addColumn<KeyPresses>("keys");
    QTest::addColumn<bool>("finish"); // the editor's recording ends
    QTest::addColumn<QString>("recorded");
    QTest::addColumn<Chord>("sent");
    using K = KeyPresses;
    // Key_Exclam with Shift is recorded as "Shift+1" and sent as Shift_L with the 1 keysym.
    QTest::newRow("shifted symbol") << K { { Qt::Key_Exclam, Qt::ShiftModifier } } << false << "Shift+1"
                                    << chord({ XK_Shift_L }, XK_1);
    // Shift is dropped for a keypad digit and the keypad origin is kept as the NUMPAD suffix, so
    // the press sends the keypad keysym.
    QTest::newRow("keypad digit with Ctrl and Shift")
        << K { { Qt::Key_5, Qt::ControlModifier | Qt::ShiftModifier | Qt::KeypadModifier } } << false
        << "Ctrl+5NUMPAD" << chord({ XK_Control_L }, XK_KP_5);
    // Only the first combination of a recording is kept; Alt+B is discarded.
    QTest::newRow("second combination dropped")
        << K { { Qt::Key_A, Qt::ControlModifier }, { Qt::Key_B, Qt::AltModifier } } << true << "Ctrl+A"
        << chord({ XK_Control_L }, XK_a);
    // No keys at all leave the stored F5 in place, so nothing is saved and the press still sends
    // F5.
    QTest::newRow("empty recording keeps the old text") << K {} << true << "F5" << chord({}, XK_F5);
    QTest::newRow("dead key kept as its accent") << K { { Qt::Key_Dead_Circumflex, Qt::NoModifier } } << false << "^"
                                                 << chord({}, XK_asciicircum);
    // AltGr is not recorded as a modifier. Only the character it chose is kept, so "@" is sent
    // with no modifiers.
    QTest::newRow("AltGr only chooses the character")
        << K { { Qt::Key_AltGr, Qt::NoModifier }, { Qt::Key_At, Qt::GroupSwitchModifier } } << true << "@"
        << chord({}, XK_at);
}

void TestSystemButtons::hotkeyCapture()
{
    QFETCH(KeyPresses, keys);
    QFETCH(bool, finish);
    QFETCH(QString, recorded);
    QFETCH(Chord, sent);
    ButtonFixture f;
    const QJsonObject stored { { "SendHotkey", "F5" } };
    QVERIFY(f.create(kHotkey, "h", &stored));
    auto *edit = f.page("h")->findChild<QKeySequenceEdit *>("txtEditPluginInputHotkey");
    QVERIFY(edit);
    // The editor is cleared and sent emptied, so only the keys below make up the recording and its
    // save.
    edit->clear();
    f.sent.clear();
    // Every Qt key code from Key_AltGr upwards, dead keys included, goes through sendKeyEvent with
    // empty text. Lower codes use keyClick.
    for (const auto &key : keys) {
        // QtTest knows no text for the keys that type none (dead keys, AltGr).
        if (key.first >= Qt::Key_AltGr)
            QTest::sendKeyEvent(QTest::Click, edit, Qt::Key(key.first), QString(), Qt::KeyboardModifiers(key.second));
        else
            QTest::keyClick(edit, Qt::Key(key.first), Qt::KeyboardModifiers(key.second));
    }
    // Emitting editingFinished ends the recording at once instead of waiting for the editor's own
    // pause.
    if (finish)
        emit edit->editingFinished();
    // A save is expected only when the recording produced text other than the stored F5. An empty
    // or unchanged result sends nothing to the store.
    if (!recorded.isEmpty() && recorded != "F5") {
        QVERIFY(!f.sent.isEmpty());
        QCOMPARE(lastPayload(f).value("SendHotkey").toString(), recorded);
    } else {
        QVERIFY(f.sent.isEmpty());
    }
    f.event("h", "qrv.kd.plugin.event.app.triggered");
    // One press sends exactly one chord, and it must be the expected one.
    QCOMPARE(m_keys.chords, QList<Chord> { sent });
}

void TestSystemButtons::hotkeyRecordingEndsWhenTheModifierComesUpFirst_data()
{
    QTest::addColumn<int>("pressed"); // the key as X names it while the modifier is down
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("released"); // the same key as X names it once the modifier is up
    QTest::addColumn<QString>("recorded");
    // AltGr+Q is pressed as @ with the group switch down and released as plain Q. The recording
    // must still end and keep "@".
    QTest::newRow("AltGr+Q (@)") << int(Qt::Key_At) << int(Qt::GroupSwitchModifier) << int(Qt::Key_Q) << "@";
    // Here Ctrl and Shift stay in the recorded text, unlike AltGr in the row above.
    QTest::newRow("Ctrl+Shift+7 (/ on de)") << int(Qt::Key_Slash) << int(Qt::ControlModifier | Qt::ShiftModifier)
                                           << int(Qt::Key_7) << "Ctrl+Shift+/";
}

// The editor ends a recording when the key it took comes up, whatever X names that key once
// the modifier that chose its character is up.
void TestSystemButtons::hotkeyRecordingEndsWhenTheModifierComesUpFirst()
{
    QFETCH(int, pressed);
    QFETCH(int, modifiers);
    QFETCH(int, released);
    QFETCH(QString, recorded);
    ButtonFixture f;
    QVERIFY(f.create(kHotkey, "h"));
    auto *edit = f.page("h")->findChild<QKeySequenceEdit *>("txtEditPluginInputHotkey");
    QVERIFY(edit);
    edit->clear();
    f.sent.clear();
    // Press and release carry the same native scan code while their key values differ, so only
    // that code links the release to the press.
    const quint32 keycode = 24;
    QKeyEvent press(QEvent::KeyPress, pressed, Qt::KeyboardModifiers(modifiers), keycode, 0, 0);
    // The release has no modifiers, as when the modifier key was let go first.
    QKeyEvent release(QEvent::KeyRelease, released, Qt::NoModifier, keycode, 0, 0);
    QCoreApplication::sendEvent(edit, &press);
    QCoreApplication::sendEvent(edit, &release);
    // The editor's own pause after the last key comes up.
    QTRY_VERIFY_WITH_TIMEOUT(!f.sent.isEmpty(), 5000);
    QCOMPARE(lastPayload(f).value("SendHotkey").toString(), recorded);
}

void TestSystemButtons::hotkeyTrigger_data()
{
    // Columns are the stored hotkey text, the chords expected in order, and the reply. A single
    // key replies with its id and success true; a combination replies with an empty object.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<Chord>>("chords");
    QTest::addColumn<QJsonObject>("reply");
    const QJsonObject single { { "id", "h" }, { "success", true } };
    const QJsonObject combination;
    // Letters are sent as lowercase keysyms even with Shift held, so "Ctrl+Shift+S" sends
    // Control_L and Shift_L with the s keysym.
    QTest::newRow("Ctrl+Shift+S") << "Ctrl+Shift+S" << QList<Chord> { chord({ XK_Control_L, XK_Shift_L }, XK_s) }
                                  << combination;
    QTest::newRow("F5") << "F5" << QList<Chord> { chord({}, XK_F5) } << single;
    QTest::newRow("Meta+Left") << "Meta+Left" << QList<Chord> { chord({ XK_Super_L }, XK_Left) } << combination;
    QTest::newRow("four modifiers") << "Ctrl+Alt+Shift+Meta+K"
                                    << QList<Chord> { chord({ XK_Control_L, XK_Alt_L, XK_Shift_L, XK_Super_L }, XK_k) }
                                    << combination;
    // A lone "+" goes out as the keypad plus, while "Ctrl++" sends the ordinary plus keysym.
    QTest::newRow("+") << "+" << QList<Chord> { chord({}, XK_KP_Add) } << single;
    QTest::newRow("Ctrl++") << "Ctrl++" << QList<Chord> { chord({ XK_Control_L }, XK_plus) } << combination;
    QTest::newRow("Ctrl+5NUMPAD") << "Ctrl+5NUMPAD" << QList<Chord> { chord({ XK_Control_L }, XK_KP_5) }
                                  << combination;
    QTest::newRow("empty sends nothing") << "" << QList<Chord>() << single;
    // Six parts send nothing, and the reply is the key-up success message instead of id and
    // success.
    QTest::newRow("six parts send nothing")
        << "Ctrl+Alt+Shift+Meta+Ctrl+K" << QList<Chord>()
        << QJsonObject { { "success", "test to show key up success message" } };
    QTest::newRow("Ctrl+< is the less-than sign") << "Ctrl+<" << QList<Chord> { chord({ XK_Control_L }, XK_less) }
                                                 << combination;
    QTest::newRow("Ctrl+# is the number sign")
        << "Ctrl+#" << QList<Chord> { chord({ XK_Control_L }, XK_numbersign) } << combination;
    // Non-ASCII letters map to their lowercase keysym, so Ü gives udiaeresis.
    QTest::newRow("Ctrl+Ü is the key bearing ü")
        << "Ctrl+Ü" << QList<Chord> { chord({ XK_Control_L }, XK_udiaeresis) } << combination;
    QTest::newRow("F13") << "F13" << QList<Chord> { chord({}, XK_F13) } << single;
    // Text that does not parse as a hotkey sends nothing, and the error names that text.
    const QJsonObject failed { { "id", "h" }, { "error", "the hotkey Click to assign could not be sent" } };
    QTest::newRow("text that is no hotkey fails") << "Click to assign" << QList<Chord>() << failed;
}

void TestSystemButtons::hotkeyTrigger()
{
    QFETCH(QString, text);
    QFETCH(QList<Chord>, chords);
    QFETCH(QJsonObject, reply);
    ButtonFixture f;
    const QJsonObject stored { { "SendHotkey", text } };
    QVERIFY(f.create(kHotkey, "h", &stored));
    QCOMPARE(f.event("h", "qrv.kd.plugin.event.app.triggered"), reply);
    QCOMPARE(m_keys.chords, chords);
    // Every row reports exactly one execution, including the rows that send nothing or fail.
    const auto executed = reports("ExecuteWidget");
    QCOMPARE(executed.size(), 1);
    QCOMPARE(executed[0].action, QString("PluginSystem"));
    QCOMPARE(executed[0].label, QString("Hotkey"));
}

// A chord the desktop does not take is a failure, single key or combination.
void TestSystemButtons::hotkeyRefusedByTheDesktopFails_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("single key") << "F13";
    QTest::newRow("combination") << "Meta+Left";
}

void TestSystemButtons::hotkeyRefusedByTheDesktopFails()
{
    QFETCH(QString, text);
    ButtonFixture f;
    const QJsonObject stored { { "SendHotkey", text } };
    QVERIFY(f.create(kHotkey, "h", &stored));
    // The injector now refuses the chord, and the button must turn that into an error naming the
    // hotkey.
    m_keys.result = false;
    // ignoreMessage also fails the row if this warning is never printed.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("the hotkey could not be sent"));
    QCOMPARE(f.event("h", "qrv.kd.plugin.event.app.triggered"),
        QJsonObject({ { "id", "h" }, { "error", QString("the hotkey %1 could not be sent").arg(text) } }));
    // The chord was still tried once.
    QCOMPARE(m_keys.chords.size(), 1);
}

void TestSystemButtons::webPageRequestsNeverAct()
{
    // The button is used directly, without a fixture, so eventReceived can be given its third
    // argument.
    PluginInputHotkey button;
    QVERIFY(button.init("h"));
    QJsonObject reply;
    // Settings arrive with 1 as the third argument, so the hotkey is set before the presses below.
    button.eventReceived(PluginEvent::make("h", kDidReceive, QJsonObject { { "SendHotkey", "Ctrl+C" } }), reply, 1);
    // With 2 as the third argument, neither a trigger nor a key-down gives a reply or a chord.
    for (const char *type : { "qrv.kd.plugin.event.app.triggered", "qrv.kd.plugin.event.key.down" }) {
        button.eventReceived(PluginEvent::make("h", type), reply, 2);
        QCOMPARE(reply, QJsonObject());
    }
    QVERIFY(m_keys.chords.isEmpty());
    // The same trigger with 1 sends the chord.
    button.eventReceived(PluginEvent::make("h", "qrv.kd.plugin.event.app.triggered"), reply, 1);
    QCOMPARE(m_keys.chords.size(), 1);

    // The rest only produces screenshots of a pressed face and its page; nothing there is checked.
    ButtonFixture f;
    QVERIFY(f.create(kHotkey, "h"));

    // What the console and the settings panel show, for a look by hand.
    f.event("h", "qrv.kd.plugin.event.key.down");
    screenshot(f.face("h"), "hotkey-face-pressed");
    screenshot(f.page("h"), "hotkey-page");
}

namespace {
QList<QJsonObject> savedPayloads(const QSignalSpy &spy)
{
    // Collects the payloads of every eventSent emission in order, taken from event.payload of the
    // first argument.
    QList<QJsonObject> payloads;
    for (const auto &args : spy)
        payloads << args.at(0).toJsonObject().value("event").toObject().value("payload").toObject();
    return payloads;
}
} // namespace

void TestSystemButtons::openUrlInitPaths_data()
{
    // Columns are the init data, the resulting title and address, the saves made when the face is
    // built (an empty list means none), and the single save made when the button is destroyed.
    QTest::addColumn<QJsonObject>("initData");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("url");
    QTest::addColumn<QList<QJsonObject>>("faceWriteBack"); // empty: silent
    QTest::addColumn<QJsonObject>("closingWriteBack");
    const QString home = PluginOpenUrl::kHomePage;
    const QString image = ":/images/mainpage_btn_url.png";
    const QString icon = ":/images/mainpage_btn_hk_orvel.png";
    QTest::newRow("plain") << QJsonObject() << "URL" << home
                           << QList<QJsonObject> { { { "Title", "URL" }, { "Url", home }, { "ImagePath", image } } }
                           << QJsonObject { { "Title", "URL" }, { "Url", home }, { "ImagePath", image } };
    // With both present the preset wins: its title, url and icon replace the stored payload.
    QTest::newRow("a preset wins over a payload")
        << QJsonObject { { "preset", QJsonObject { { "title", "Orvel" }, { "url", "https://o/" }, { "icon", icon } } },
               { "payload", QJsonObject { { "Title", "Stored" }, { "Url", "https://s/" } } } }
        << "Orvel" << "https://o/"
        << QList<QJsonObject> { { { "Title", "Orvel" }, { "Url", "https://o/" }, { "ImagePath", icon } } }
        << QJsonObject { { "Title", "Orvel" }, { "Url", "https://o/" }, { "ImagePath", icon } };
    // A preset without icon builds its face with no ImagePath, but the save on destruction carries
    // an empty one.
    QTest::newRow("preset without icon")
        << QJsonObject { { "preset", QJsonObject { { "title", "Mic" }, { "url", "https://m/" } } } } << "Mic"
        << "https://m/" << QList<QJsonObject> { { { "Title", "Mic" }, { "Url", "https://m/" } } }
        << QJsonObject { { "Title", "Mic" }, { "Url", "https://m/" }, { "ImagePath", "" } };
    QTest::newRow("stored empty title is set")
        << QJsonObject { { "payload", QJsonObject { { "Title", "" }, { "Url", "x.org" } } } } << "" << "x.org"
        << QList<QJsonObject> { { { "Title", "" }, { "Url", "x.org" } } }
        << QJsonObject { { "Title", "" }, { "Url", "x.org" }, { "ImagePath", "" } };
    // With no stored Title the face save is skipped, while the closing save still writes an empty
    // title.
    QTest::newRow("stored without title: face write-back silent")
        << QJsonObject { { "payload", QJsonObject { { "Url", "x.org" } } } } << "" << "x.org" << QList<QJsonObject>()
        << QJsonObject { { "Title", "" }, { "Url", "x.org" }, { "ImagePath", "" } };
}

void TestSystemButtons::openUrlInitPaths()
{
    QFETCH(QJsonObject, initData);
    QFETCH(QString, title);
    QFETCH(QString, url);
    QFETCH(QList<QJsonObject>, faceWriteBack);
    QFETCH(QJsonObject, closingWriteBack);
    // Created without a fixture so the spy can separate what init, building the face and
    // destruction each send.
    auto *button = new PluginOpenUrl;
    QSignalSpy sent(button, &KDPlugin::eventSent);
    QVERIFY(button->init("u", initData));
    QVERIFY(sent.isEmpty()); // no get-settings request, and init's fill reaches nobody
    QCOMPARE(button->url(), url);
    QCOMPARE(button->face()->title(), title);
    QCOMPARE(button->page()->findChild<QLineEdit *>("txtEditPluginURL")->text(), url);
    // Building the face is what makes the first save, if there is one.
    button->pluginWidget();
    QCOMPARE(savedPayloads(sent), faceWriteBack);
    sent.clear();
    // Deleting sends exactly one closing save, whatever was sent before.
    delete button;
    QCOMPARE(savedPayloads(sent), QList<QJsonObject> { closingWriteBack });
}

void TestSystemButtons::openUrlTrigger_data()
{
    // Columns are the stored address, the URL handed to the opener, and whether the opener reports
    // success.
    QTest::addColumn<QString>("address");
    QTest::addColumn<QUrl>("opened");
    QTest::addColumn<bool>("accepted"); // what the desktop answers
    QTest::newRow("with scheme") << "https://www.quorvex.com/" << QUrl("https://www.quorvex.com/") << true;
    QTest::newRow("holding an at sign") << "mailto:me@example.org" << QUrl("mailto:me@example.org") << true;
    // An address without a scheme is opened as https.
    QTest::newRow("without a scheme: https") << "www.example.org" << QUrl("https://www.example.org") << true;
    // Blanks around the address are trimmed, the inner blank stays, and the expected URL is parsed
    // in tolerant mode.
    QTest::newRow("without a scheme, blanks around")
        << " www.example.org/a b " << QUrl("https://www.example.org/a b", QUrl::TolerantMode) << true;
    // Plain QUrl parsing would take "localhost" as the scheme here. The button treats the address
    // as schemeless and adds https.
    QTest::newRow("host and port without a scheme")
        << "localhost:8080/x" << QUrl("https://localhost:8080/x") << true;
    QTest::newRow("not opened: a failure") << "https://www.example.org/" << QUrl("https://www.example.org/") << false;
}

void TestSystemButtons::openUrlTrigger()
{
    QFETCH(QString, address);
    QFETCH(QUrl, opened);
    QFETCH(bool, accepted);
    ButtonFixture f;
    const QJsonObject stored { { "Title", "T" }, { "Url", address } };
    QVERIFY(f.create(PluginOpenUrl::kCategory, "u", &stored));
    m_opener->result = accepted;
    // The warning is expected only when the opener refuses, and ignoreMessage fails the row if it
    // does not appear.
    if (!accepted)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("could not be opened"));
    // A refusal makes the reply an error naming the address exactly as stored.
    QCOMPARE(f.event("u", "qrv.kd.plugin.event.app.triggered"),
        accepted ? QJsonObject({ { "success", "test to show key up success message" } })
                 : QJsonObject({ { "error", "the address " + address + " could not be opened" } }));
    // The opener is called once in either case.
    QCOMPARE(m_opener->opened, QList<QUrl> { opened });
    QCOMPARE(m_opener->opened[0].scheme(), opened.scheme());
    const auto executed = reports("ExecuteWidget");
    QCOMPARE(executed.size(), accepted ? 1 : 0);
    if (accepted)
        QCOMPARE(executed[0].label, QString("PluginSystemWebsite"));
}

void TestSystemButtons::openUrlHomeShortcutWaitsWithoutBlocking()
{
    // Both categories handle the address "@" the same way.
    for (const QString &category : { PluginOpenUrl::kCategory, PluginCreateGroup::kCategory }) {
        ButtonFixture f;
        const QJsonObject stored { { "Title", "Home" }, { "Url", "@" } };
        QVERIFY(f.create(category, "u", &stored));
        m_keys.chords.clear();
        m_opener->opened.clear();
        bool loopRan = false;
        // The 10 ms timer can fire only if the event loop runs during the delay, which shows the
        // wait does not block.
        QTimer::singleShot(10, [&] { loopRan = true; });
        QElapsedTimer waited;
        waited.start();
        QCOMPARE(f.event("u", "qrv.kd.plugin.event.app.triggered"), QJsonObject());
        QCOMPARE(m_opener->opened, QList<QUrl> { QUrl("https://") });
        QVERIFY(m_keys.chords.isEmpty()); // not yet: the browser gets its moment first
        // After kHomeShortcutDelayMs the button sends Alt+Home. No execution report is made for
        // this shortcut.
        QTRY_COMPARE(m_keys.chords.size(), 1);
        QVERIFY(waited.elapsed() >= PluginOpenUrl::kHomeShortcutDelayMs);
        QVERIFY(loopRan);
        QCOMPARE(m_keys.chords[0], chord({ XK_Alt_L }, XK_Home));
        QVERIFY(reports("ExecuteWidget").isEmpty());
    }
}

void TestSystemButtons::groupKeepsItsPreset()
{
    ButtonFixture f;
    QJsonObject reply;
    // The preset and a different stored payload come together in one create request.
    f.host.createPluginInstance(QJsonObject { { "category", PluginCreateGroup::kCategory }, { "id", "g" },
                                    { "preset", QJsonObject { { "title", "Docs" }, { "url", "https://d/" } } },
                                    { "payload", QJsonObject { { "Title", "Other" }, { "Url", "https://o/" } } } },
        reply);
    QCOMPARE(reply.value("id").toString(), QString("g"));
    // The stored settings the host sent after init are overridden and saved back.
    QCOMPARE(lastPayload(f).value("Title").toString(), QString("Docs"));
    QCOMPARE(lastPayload(f).value("Url").toString(), QString("https://d/"));
    QCOMPARE(f.face("g")->title(), QString("Docs"));
    QCOMPARE(lastPayload(f), QJsonObject({ { "Title", "Docs" }, { "Url", "https://d/" } })); // face fetch
    f.event("g", "qrv.kd.plugin.event.app.triggered");
    QCOMPARE(m_opener->opened, QList<QUrl> { QUrl("https://d/") });

    QJsonObject refused;
    // A preset without a url is refused at creation with the generic initialisation error.
    f.host.createPluginInstance(QJsonObject { { "category", PluginCreateGroup::kCategory }, { "id", "bad" },
                                    { "preset", QJsonObject { { "title", "No address" } } } },
        refused);
    QCOMPARE(refused.value("error").toString(), QString("Failed to initialize plugin"));
}

void TestSystemButtons::groupDefaultsAndDeletion()
{
    ButtonFixture f;
    QVERIFY(f.create(PluginCreateGroup::kCategory, "g"));
    // An address is stored first, then a settings event without payload follows.
    f.event("g", kDidReceive, QJsonObject { { "Url", "https://mine/" } });
    f.sent.clear();
    f.event("g", kDidReceive); // no payload: the defaults are shown and saved back
    QCOMPARE(f.sent.size(), 1);
    // Without a payload the defaults are shown and saved, yet the address opened stays the one
    // stored before.
    QCOMPARE(lastPayload(f),
        QJsonObject({ { "Title", "URL" }, { "Url", PluginOpenUrl::kHomePage },
            { "ImagePath", ":/images/mainpage_btn_url.png" } }));
    f.event("g", "qrv.kd.plugin.event.app.triggered");
    QCOMPARE(m_opener->opened, QList<QUrl> { QUrl("https://mine/") }); // the address stays
    // After 50 ms the group still has no hub client.
    QTest::qWait(50);
    QCOMPARE(f.hub.clientCount(), 0); // no hub client
    QPointer<QWidget> face = f.face("g");
    f.sent.clear();
    QJsonObject reply;
    // Deleting sends no save. The face is deleted later, so the QPointer still holds it at first
    // and turns null once deferred deletion runs.
    f.host.deletePluginInstance("g", reply);
    QVERIFY(f.sent.isEmpty());
    QVERIFY(face); // deferred
    QTRY_VERIFY(!face);
    // A group makes neither a creation report nor an execution report.
    QVERIFY(reports("CreateWidget").isEmpty());
    QVERIFY(reports("ExecuteWidget").isEmpty());
}

void TestSystemButtons::openFileTrigger_data()
{
    QTest::addColumn<QString>("name"); // made in the test folder; "" keeps the path as given below
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("route"); // document, launch, program, nothing
    // The test executable itself serves as the ELF program.
    const QString program = QFileInfo(QCoreApplication::applicationFilePath()).absoluteFilePath();
    QTest::newRow("document") << "notes.txt" << "" << "document";
    // Only a lowercase .desktop suffix is launched through gio. ".Desktop" and ".APP" are opened
    // as documents like any other file.
    QTest::newRow("desktop entry") << "x.desktop" << "" << "launch";
    QTest::newRow("ELF program") << "" << program << "program";
    QTest::newRow("Desktop in capitals is a document") << "x.Desktop" << "" << "document";
    QTest::newRow("macOS bundle is a document") << "x.APP" << "" << "document";
    // A shell script with the execute bit is still a document; only an ELF program is started
    // directly.
    QTest::newRow("executable script is a document") << "run.sh" << "" << "document";
    // Quotes and spaces in the name reach gio as one argument, the unchanged path.
    QTest::newRow("quote and spaces stay one argument") << "a \"b\" c.desktop" << "" << "launch";
    // A path that is not absolute, here one starting with a dash, opens nothing and still replies
    // success.
    QTest::newRow("relative path opens nothing") << "" << "-x.desktop" << "nothing";
    QTest::newRow("missing file") << "" << "/nonexistent/file.txt" << "nothing";
    QTest::newRow("empty path") << "" << "" << "nothing";
}

void TestSystemButtons::openFileTrigger()
{
    QFETCH(QString, name);
    QFETCH(QString, path);
    QFETCH(QString, route);
    // Rows that give a name create that file in the test folder as an executable shell script.
    if (!name.isEmpty()) {
        path = m_dir.filePath(name);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\n");
        file.close();
        file.setPermissions(file.permissions() | QFileDevice::ExeOwner); // executable, but no ELF
    }
    ButtonFixture f;
    const QJsonObject stored { { "FilePath", path } };
    QVERIFY(f.create(PluginOpenFile::kCategory, "o", &stored));
    const QJsonObject reply = f.event("o", "qrv.kd.plugin.event.app.triggered");
    const QJsonObject success { { "success", "test to show key up success message" } };
    // A document goes to the opener as a file URL, replies success and reports one execution
    // labelled AppFile.
    if (route == "document") {
        QCOMPARE(m_opener->opened, QList<QUrl> { QUrl::fromLocalFile(path) });
        QCOMPARE(reply, success);
        QCOMPARE(reports("ExecuteWidget").size(), 1);
        QCOMPARE(reports("ExecuteWidget")[0].label, QString("AppFile"));
        return;
    }
    QVERIFY(m_opener->opened.isEmpty());
    QVERIFY(reports("ExecuteWidget").isEmpty());
    // A path that opens nothing touches neither opener nor launcher and gives no report, yet
    // replies success.
    if (route == "nothing") {
        QVERIFY(m_launcher.started.isEmpty());
        QCOMPARE(reply, success);
        return;
    }
    // Launched programs give an empty reply and no report. A desktop entry starts as "gio launch
    // <path>", an ELF program with no arguments.
    QCOMPARE(reply, QJsonObject()); // a started application gives no reply
    QCOMPARE(m_launcher.started.size(), 1);
    if (route == "launch")
        QCOMPARE(m_launcher.started[0], qMakePair(QString("gio"), QStringList({ "launch", path })));
    else
        QCOMPARE(m_launcher.started[0], qMakePair(path, QStringList()));
}

// Once through the desktop's own opener and launcher: a stand-in xdg-open early on PATH takes
// the place of the browser and the file manager, and gio really launches a desktop entry whose
// command leaves a marker.
namespace {

// Installs an xdg-open script with the given body before the rest of PATH while it lives.
class FakeXdgOpen {
public:
    // Writes the body after a shebang, makes the script owner-executable and puts its folder first
    // on PATH. The destructor restores the PATH saved at construction, so nested instances must
    // end in reverse order.
    FakeXdgOpen(const QString &folder, const QByteArray &body)
        : m_path(qgetenv("PATH"))
    {
        QDir().mkpath(folder);
        QFile script(folder + "/xdg-open");
        script.open(QIODevice::WriteOnly);
        script.write("#!/bin/sh\n" + body);
        script.close();
        script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("PATH", QFile::encodeName(folder) + ":" + m_path);
    }
    ~FakeXdgOpen() { qputenv("PATH", m_path); }

private:
    QByteArray m_path;
};

QStringList linesOf(const QString &path)
{
    // A file that does not exist yet reads as no lines, so polling can start before the script has
    // run. Empty lines are skipped.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
}

} // namespace

void TestSystemButtons::realBackends()
{
    const QString opened = m_dir.filePath("opened.txt");
    // The script appends all its arguments as one line to opened.txt, one line per call.
    const FakeXdgOpen xdgOpen(m_dir.filePath("opener"), "printf '%s\\n' \"$*\" >> '" + opened.toUtf8() + "'\n");
    // Clearing both instances takes the recorders out of the path. The scope guard restores them
    // on every exit, including a failed check or QSKIP.
    DesktopOpener::setInstance(nullptr);
    AppLauncher::setInstance(nullptr);
    const auto restore = qScopeGuard([this] {
        DesktopOpener::setInstance(m_opener);
        AppLauncher::setInstance(&m_launcher);
    });

    ButtonFixture f;
    const QJsonObject site { { "Title", "T" }, { "Url", "https://www.example.org/x" } };
    QVERIFY(f.create(PluginOpenUrl::kCategory, "u", &site));
    f.event("u", "qrv.kd.plugin.event.app.triggered");
    // The line is polled for rather than read at once.
    QTRY_COMPARE(linesOf(opened).size(), 1);
    const QString document = m_dir.filePath("real notes.txt");
    QFile(document).open(QIODevice::WriteOnly);
    const QJsonObject file { { "FilePath", document } };
    QVERIFY(f.create(PluginOpenFile::kCategory, "d", &file));
    f.event("d", "qrv.kd.plugin.event.app.triggered");
    QTRY_COMPARE(linesOf(opened).size(), 2);
    // The document arrives as an encoded file URL, so the blank in "real notes.txt" becomes %20.
    QCOMPARE(linesOf(opened),
        QStringList({ "https://www.example.org/x", QString::fromUtf8(QUrl::fromLocalFile(document).toEncoded()) }));

    // Without gio only the launch part is skipped; the opener checks above have already run.
    if (QStandardPaths::findExecutable("gio").isEmpty())
        QSKIP("gio is not installed");
    const QString marker = m_dir.filePath("launched marker");
    const QString entry = m_dir.filePath("marker.desktop");
    QFile desktop(entry);
    QVERIFY(desktop.open(QIODevice::WriteOnly));
    // The Exec line quotes the marker path because it contains a blank. The marker appearing
    // within 10 s shows that the entry really ran.
    desktop.write(QString("[Desktop Entry]\nType=Application\nName=Marker\nExec=touch \"%1\"\n")
                      .arg(marker)
                      .toUtf8());
    desktop.close();
    const QJsonObject app { { "FilePath", entry } };
    QVERIFY(f.create(PluginOpenFile::kCategory, "a", &app));
    f.event("a", "qrv.kd.plugin.event.app.triggered");
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(marker), 10000);
}

// What the opener prints reaches the log whole line by line, never the terminal, and an
// address nothing could open says so once at the level the default filter keeps.
void TestSystemButtons::openerOutputGoesToTheLog()
{
    // A line may come in several pieces, and the last one may lack its newline.
    const FakeXdgOpen xdgOpen(m_dir.filePath("failing-opener"),
        "i=0; while [ $i -lt 16 ]; do echo \"xdg-open: no browser $i\" >&2; i=$((i+1)); done\n"
        "printf '/usr/bin/xdg-open: 882: ' >&2; sleep 0.2; printf 'firefox: not found\\nlast words' >&2; exit 3\n");
    // Every level is captured, so the count of [Opener] lines below covers all of them.
    LogCapture log(LogCapture::Everything);
    QtDesktopOpener opener;
    // openUrl returns true even though the script exits with 3. The failure shows up only later,
    // in the log.
    QVERIFY(opener.openUrl(QUrl("https://www.example.org/page?token=secret")));
    QTRY_VERIFY(log.lines().filter("nothing could open").size() == 1);
    const QStringList lines = log.lines();
    // Each of the sixteen lines arrives whole.
    QCOMPARE(lines.filter("xdg-open: no browser").size(), 16);
    // The line written in two pieces, 0.2 s apart, is logged as one.
    QVERIFY2(lines.contains("[Opener] /usr/bin/xdg-open: 882: firefox: not found"), qPrintable(lines.join('\n')));
    // The final piece, which has no newline, is still logged once the script ends.
    QVERIFY2(lines.contains("[Opener] last words"), qPrintable(lines.join('\n')));
    // The 16 lines, the joined one, the unterminated one and one failure line give 16 + 2 + 1 = 19
    // tagged lines.
    QCOMPARE(lines.filter("[Opener]").size(), 16 + 2 + 1);
    // The failure line appears at info level and names the address only up to its path.
    QVERIFY2(log.lines(QtInfoMsg).filter("nothing could open https://www.example.org/page").size() == 1,
        qPrintable(lines.join('\n')));
    // The query part of the address appears in no line.
    QVERIFY(lines.filter("secret").isEmpty());
}

void TestSystemButtons::openFilePage()
{
    ButtonFixture f;
    const QJsonObject stored { { "FilePath", "/srv/old.txt" } };
    QVERIFY(f.create(PluginOpenFile::kCategory, "o", &stored));
    QWidget *page = f.page("o");
    auto *line = page->findChild<QLineEdit *>("txtEditPluginFilePath");
    // The line shows only the file name of the stored path and cannot be edited.
    QCOMPARE(line->text(), QString("old.txt"));
    QVERIFY(line->isReadOnly());
    QCOMPARE(f.face("o")->title(), QString("App/File")); // no "Title": the default

    // The chosen file does not exist yet; the dialog answerer just returns its path.
    const QString chosen = m_dir.filePath("Calculator.bin");
    {
        ModalRunner::ScopedFileAnswerer files([&](const ModalRunner::FileRequest &) { return QStringList { chosen }; });
        QTest::mouseClick(page->findChild<QPushButton *>("btnPluginOpenFile"), Qt::LeftButton);
    }
    QCOMPARE(line->text(), QString("Calculator.bin"));
    // The saved FilePath is the full path, while the line shows only the name.
    QCOMPARE(lastPayload(f).value("FilePath").toString(), chosen);

    // Stored settings with an empty path empty the line; the button keeps the path it opens.
    f.event("o", kDidReceive, QJsonObject { { "Title", "" }, { "FilePath", "" } });
    QCOMPARE(line->text(), QString());
    QCOMPARE(f.face("o")->title(), QString());
    // The file is created just before the press because a missing file opens nothing. The path
    // chosen earlier is still what opens, even though the page was emptied.
    QFile(chosen).open(QIODevice::WriteOnly);
    f.event("o", "qrv.kd.plugin.event.app.triggered");
    QCOMPARE(m_opener->opened, QList<QUrl> { QUrl::fromLocalFile(chosen) });
    screenshot(page, "openfile-page");
}

void TestSystemButtons::textLimit_data()
{
    QTest::addColumn<QString>("stored"); // what the program puts into the box
    QTest::addColumn<int>("cursor"); // -1: no user edit
    QTest::addColumn<QString>("typed"); // one key typed, or a paste of several characters
    QTest::addColumn<QString>("kept");
    QTest::addColumn<int>("cursorAfter");
    QTest::addColumn<int>("saves"); // saves made by the user's edit
    // The limit is 500 UTF-16 units, applied both to text the program sets and to the user's
    // edits.
    const QString a500(500, 'a');
    QTest::newRow("500 stay whole") << a500 << -1 << "" << a500 << -1 << 0;
    // Typing one character at position 10 into a full box removes it again. Text and cursor are as
    // before, and the edit makes two saves.
    QTest::newRow("one more typed is removed, the cursor stays") << a500 << 10 << "x" << a500 << 10 << 2;
    // A 20-character paste at position 490 keeps its first 10 characters and leaves the cursor at
    // 500.
    QTest::newRow("a paste keeps the start that fits")
        << QString(490, 'a') << 490 << "0123456789ABCDEFGHIJ" << QString(490, 'a') + "0123456789" << 500 << 2;
    QTest::newRow("a longer text set by the program keeps its first 500")
        << QString(500, 'a') + QString(100, 'b') << -1 << "" << a500 << -1 << 0;
    // The emoji's surrogate pair straddles the limit (499 + 2 units). It is dropped whole together
    // with the b after it, leaving 499 units.
    QTest::newRow("an emoji across the limit goes whole")
        << QString(499, 'a') + QString::fromUtf8("\xF0\x9F\x98\x80") + "b" << -1 << "" << QString(499, 'a') << -1 << 0;
}

void TestSystemButtons::textLimit()
{
    QFETCH(QString, stored);
    QFETCH(int, cursor);
    QFETCH(QString, typed);
    QFETCH(QString, kept);
    QFETCH(int, cursorAfter);
    QFETCH(int, saves);
    ButtonFixture f;
    const QJsonObject settings { { "SendText", stored } };
    QVERIFY(f.create(PluginInputText::kCategory, "t", &settings));
    auto *box = f.page("t")->findChild<QPlainTextEdit *>("plainTextEditPluginInputText");
    // Rows with a cursor simulate a user edit at that position; the others check only the
    // program's own fill.
    if (cursor >= 0) {
        QTextCursor at = box->textCursor();
        at.setPosition(cursor);
        box->setTextCursor(at);
        f.sent.clear();
        // A single character is typed as a key; anything longer is inserted at once, like a paste.
        if (typed.size() == 1)
            QTest::keyClicks(box, typed);
        else
            box->insertPlainText(typed);
        QCOMPARE(f.sent.size(), saves);
        QCOMPARE(box->textCursor().position(), cursorAfter);
    }
    QCOMPARE(box->toPlainText(), kept);
    // The counter shows the kept length over 500, for example "499/500".
    QCOMPARE(f.page("t")->findChild<QLabel *>("lblPluginTextCount")->text(), QString("%1/500").arg(kept.size()));
    // Even without a user edit, the kept text has been saved back.
    QCOMPARE(lastPayload(f).value("SendText").toString(), kept);
    // A press copies the kept text to the clipboard.
    f.event("t", "qrv.kd.plugin.event.app.triggered");
    QCOMPARE(QGuiApplication::clipboard()->text(), kept);
}

void TestSystemButtons::textPressEnter_data()
{
    QTest::addColumn<QJsonObject>("stored");
    QTest::addColumn<bool>("click"); // the user clicks the box once
    QTest::addColumn<QString>("saved");
    QTest::addColumn<bool>("enter");
    // A missing PressEnterStatus checks the box and saves "true".
    QTest::newRow("missing key checks the box") << QJsonObject {} << false << "true" << true;
    // Stored "false" unchecks the box, and the value saved back is "False".
    QTest::newRow("stored false unchecks it") << QJsonObject { { "PressEnterStatus", "false" } } << false << "False"
                                              << false;
    // Clicking toggles the box and saves "False" or "true" in exactly that spelling.
    QTest::newRow("unchecking stores False") << QJsonObject {} << true << "False" << false;
    QTest::newRow("checking stores true") << QJsonObject { { "PressEnterStatus", "False" } } << true << "true"
                                          << true;
}

void TestSystemButtons::textPressEnter()
{
    QFETCH(QJsonObject, stored);
    QFETCH(bool, click);
    QFETCH(QString, saved);
    QFETCH(bool, enter);
    ButtonFixture f;
    // Text is added to every row so the press has something to paste.
    stored.insert("SendText", "hi");
    QVERIFY(f.create(PluginInputText::kCategory, "t", &stored));
    auto *box = f.page("t")->findChild<QCheckBox *>("ckbPressEnter");
    if (click)
        box->click();
    QCOMPARE(box->isChecked(), enter);
    QCOMPARE(lastPayload(f).value("PressEnterStatus").toString(), saved);
    f.event("t", "qrv.kd.plugin.event.app.triggered");
    // The press pastes at once and sends Enter only after kEnterDelayMs. Waiting 50 ms longer
    // means one chord shows no Enter, and two show paste plus Enter.
    QTest::qWait(PluginInputText::kEnterDelayMs + 50);
    QCOMPARE(m_keys.chords.size(), enter ? 2 : 1);
}

void TestSystemButtons::textTriggerPastesThenWaitsForEnter()
{
    ButtonFixture f;
    const QString text = QString::fromUtf8("h\xC3\xA9llo\xF0\x9F\x98\x80"); // 7 UTF-16 units
    const QJsonObject stored { { "SendText", text + "\nline two" } };
    QVERIFY(f.create(PluginInputText::kCategory, "t", &stored));
    bool loopRan = false;
    QTimer::singleShot(10, [&] { loopRan = true; });
    QElapsedTimer waited;
    waited.start();
    // The press replies with success at once, before the Enter.
    QCOMPARE(f.event("t", "qrv.kd.plugin.event.app.triggered"),
        QJsonObject({ { "success", "test to show key up success message" } }));
    // The whole text, newline included, goes to the clipboard and is pasted with a single Ctrl+V.
    QCOMPARE(QGuiApplication::clipboard()->text(), text + "\nline two");
    QCOMPARE(m_keys.chords, QList<Chord> { chord({ XK_Control_L }, XK_v) });
    QTRY_COMPARE(m_keys.chords.size(), 2);
    QVERIFY(waited.elapsed() >= PluginInputText::kEnterDelayMs);
    QVERIFY(loopRan); // the event loop ran during the wait
    // The Enter that follows the delay is the keypad Enter.
    QCOMPARE(m_keys.chords[1], chord({}, XK_KP_Enter));
    QCOMPARE(reports("ExecuteWidget").size(), 1);
    // The report's value is the length in UTF-16 units: 7 + 9 for "\nline two" gives 16.
    QCOMPARE(reports("ExecuteWidget")[0].value, uint(text.size() + 9));

    const QJsonObject emoji { { "SendText", text } };
    ButtonFixture g;
    QVERIFY(g.create(PluginInputText::kCategory, "e", &emoji));
    g.event("e", "qrv.kd.plugin.event.app.triggered");
    // The emoji counts as two units, so the text alone reports 7.
    QCOMPARE(reports("ExecuteWidget").last().value, 7u);
}

namespace {
// Messages are gathered in a global because a message handler is a plain function with no context.
QStringList g_logged;
void keepMessage(QtMsgType, const QMessageLogContext &, const QString &message)
{
    g_logged << message;
}
} // namespace

void TestSystemButtons::textNeverLogged()
{
    // Turns on every logging category under the program's prefix, debug included, so anything
    // logged would be printed. The default rules are restored afterwards.
    QLoggingCategory::setFilterRules("orvel.*=true");
    g_logged.clear();
    // Installed before the fixture is made and removed after its block ends, so messages from
    // creation through destruction are gathered.
    const QtMessageHandler previous = qInstallMessageHandler(keepMessage);
    {
        ButtonFixture f;
        const QJsonObject stored { { "SendText", "hunter2-secret" } };
        QVERIFY(f.create(PluginInputText::kCategory, "t", &stored));
        QTest::keyClicks(f.page("t")->findChild<QPlainTextEdit *>("plainTextEditPluginInputText"), "xyz");
        f.event("t", "qrv.kd.plugin.event.app.triggered");
    }
    // Once the handler is restored, every captured line is searched for the stored text and for
    // that text followed by the typed xyz.
    qInstallMessageHandler(previous);
    QLoggingCategory::setFilterRules(QString());
    // (The test runner may switch debug lines off; then nothing is captured and nothing can leak.)
    for (const QString &line : qAsConst(g_logged))
        QVERIFY2(!line.contains("hunter2") && !line.contains("secretxyz"), qPrintable(line));
}

namespace {
// Records each posted code with the number of execution reports made by then.
class OrderedMediaKeys : public MediaKeyPoster {
public:
    // Stores the code with the count of execution reports made by then, and always reports
    // success, so a test can see whether the report preceded the post.
    bool post(quint8 code) override
    {
        posted.append({ code, reports("ExecuteWidget").size() });
        return true;
    }
    QList<QPair<quint8, int>> posted;
};
} // namespace

void TestSystemButtons::mediaPressTable_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("code"); // -1: nothing posted
    // Expected codes for actions 0 to 6, in the order of the names below. Play/pause and stop post
    // the same code.
    const int codes[] = { 16, 16, 18, 17, 7, 0, 1 };
    const char *names[] = { "play/pause", "stop", "previous", "next", "mute", "volume up", "volume down" };
    for (int i = 0; i < 7; ++i)
        QTest::newRow(names[i]) << i << codes[i];
    // Indexes outside 0..6 post nothing.
    QTest::newRow("stored 7 posts nothing") << 7 << -1;
    QTest::newRow("stored -1 posts nothing") << -1 << -1;
}

void TestSystemButtons::mediaPressTable()
{
    QFETCH(int, index);
    QFETCH(int, code);
    OrderedMediaKeys keys;
    // The recorder is installed for this row only and removed after the press.
    MediaKeyPoster::setInstance(&keys);
    ButtonFixture f;
    const QJsonObject stored { { "MultimediaIndex", index } };
    QVERIFY(f.create(PluginSystemMultimedia::kCategory, "m", &stored));
    // The reply is id and success true for every row, out-of-range indexes included.
    QCOMPARE(f.event("m", "qrv.kd.plugin.event.app.triggered"), QJsonObject({ { "id", "m" }, { "success", true } }));
    MediaKeyPoster::setInstance(nullptr);
    const auto executed = reports("ExecuteWidget");
    QCOMPARE(executed.size(), 1);
    QCOMPARE(executed[0].label, QString("Multimedia"));
    // The report's value is the stored index, even when nothing is posted.
    QCOMPARE(int(executed[0].value), index);
    if (code < 0) {
        QVERIFY(keys.posted.isEmpty());
        return;
    }
    // One post (a press and its release), after the report.
    QCOMPARE(keys.posted, (QList<QPair<quint8, int>> { { quint8(code), 1 } }));
}

void TestSystemButtons::mediaStoredSettingsAndChoice()
{
    RecordingMediaKeyPoster keys;
    MediaKeyPoster::setInstance(&keys);
    ButtonFixture f;
    const QJsonObject empty;
    // Empty stored settings give index 0 and the title "Multimedia".
    QVERIFY(f.create(PluginSystemMultimedia::kCategory, "m", &empty));
    auto *page = qobject_cast<WidgetPluginSystemMultimedia *>(f.page("m"));
    auto *list = page->findChild<QComboBox *>("cbMultimediaList");
    QCOMPARE(f.face("m")->title(), QString("Multimedia"));
    QCOMPARE(list->currentIndex(), 0);
    f.sent.clear();

    // Stored settings choosing another action: page and face follow, saved back once, one report.
    const QJsonObject next { { "MultimediaIndex", 3 } };
    f.event("m", kDidReceive, next);
    QCOMPARE(list->currentIndex(), 3);
    QCOMPARE(f.face("m")->imagePath(), QString(":/images/mainpage_btn_multimedia_nexttrack.png"));
    QCOMPARE(f.sent.size(), 1);
    const QJsonObject saved = lastPayload(f);
    QCOMPARE(saved.value("MultimediaIndex").toInt(), 3);
    for (int action = 0; action < 7; ++action) // the defaults are what gets saved
        QCOMPARE(saved.value(QString("ImagePath%1").arg(action)).toString(),
            PluginSystemMultimedia::kDefaultImages[action]);
    QCOMPARE(reports("SettingMultimedia").size(), 1);
    QCOMPARE(reports("SettingMultimedia")[0].label, QString("Next Track"));
    // The same settings a second time change nothing: no save and no new report.
    f.event("m", kDidReceive, next);
    QCOMPARE(f.sent.size(), 1);
    QCOMPARE(reports("SettingMultimedia").size(), 1);

    // The user picks Volume Down.
    list->setCurrentIndex(6);
    // A choice made in the list updates the face, saves the index and reports the action's name.
    QCOMPARE(f.face("m")->imagePath(), QString(":/images/mainpage_btn_multimedia_decreasevolume.png"));
    QCOMPARE(lastPayload(f).value("MultimediaIndex").toInt(), 6);
    QCOMPARE(reports("SettingMultimedia").last().label, QString("Volume Down"));
    f.event("m", "qrv.kd.plugin.event.app.triggered");
    // A press then posts code 1, the same code the press table expects for index 6.
    QCOMPARE(keys.posted, QList<quint8> { 1 });
    MediaKeyPoster::setInstance(nullptr);
}

void TestSystemButtons::mediaPictureBelongsToOneAction()
{
    ButtonFixture f;
    const QJsonObject empty;
    QVERIFY(f.create(PluginSystemMultimedia::kCategory, "m", &empty));
    auto *page = qobject_cast<WidgetPluginSystemMultimedia *>(f.page("m"));
    auto *list = page->findChild<QComboBox *>("cbMultimediaList");
    QImage picture(200, 200, QImage::Format_ARGB32);
    picture.fill(Qt::blue);
    const QString chosen = m_dir.filePath("media.png");
    picture.save(chosen);
    QStringList built;
    // For actions 4 and 5 in turn, the list is switched first so that the built picture belongs to
    // that action.
    for (int action : { 4, 5 }) {
        list->setCurrentIndex(action);
        ModalRunner::ScopedFileAnswerer files([&](const ModalRunner::FileRequest &) { return QStringList { chosen }; });
        ModalRunner::ScopedDialogAnswerer builder(
            [](QDialog *d) { QTest::mouseClick(d->findChild<QPushButton *>("btnOk"), Qt::LeftButton); });
        QTest::mouseClick(page->findChild<QPushButton *>("btnImageEdit"), Qt::LeftButton);
        built << page->lastBuiltImage();
        QCOMPARE(f.face("m")->imagePath(), built.last());
    }
    // The last save carries each action's own picture, and action 3, left untouched, keeps its
    // default.
    const QJsonObject saved = lastPayload(f);
    QCOMPARE(saved.value("ImagePath4").toString(), built[0]);
    QCOMPARE(saved.value("ImagePath5").toString(), built[1]);
    QCOMPARE(saved.value("ImagePath3").toString(), PluginSystemMultimedia::kDefaultImages[3]);
    // Both built files stay on disk.
    QVERIFY(QFile::exists(built[0]) && QFile::exists(built[1]));
    QCOMPARE(reports("ChangeWidgetPicture").last().action, QString("PluginSystemMultimedia"));
}

void TestSystemButtons::mediaFaceTitleOverOverlay()
{
    ButtonFixture f;
    const QJsonObject stored { { "Title", "MMMMMMM" } };
    QVERIFY(f.create(PluginSystemMultimedia::kCategory, "m", &stored));
    QWidget *face = f.face("m");
    // A key-down draws the face in its pressed state before it is grabbed.
    f.event("m", "qrv.kd.plugin.event.key.down");
    const QImage pressed = face->grab().toImage();
    screenshot(face, "multimedia-face-pressed");
    screenshot(f.page("m"), "multimedia-page");
    // The title's white pixels stay white: the overlay lies beneath the title.
    int white = 0;
    // Counts near-white pixels (grey above 245) in rows 72 to 101 of the first 150 columns; more
    // than 20 are required.
    for (int y = 72; y < 102; ++y)
        for (int x = 0; x < 150; ++x)
            if (qGray(pressed.pixel(x, y)) > 245)
                ++white;
    QVERIFY2(white > 20, qPrintable(QString::number(white)));
}

// QTEST_MAIN creates the application object and runs the slots in declaration order, with init and
// cleanup around each test and each data row.
QTEST_MAIN(TestSystemButtons)
#include "tst_systembuttons.moc"

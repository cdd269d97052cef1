#include "platform/RecordingKeyInjector.h"
#include "platform/XTestKeyInjector.h"
#include "platform/XTestMediaKeyPoster.h"
#include "plugins/System/HotkeyChord.h"
#include "plugins/System/WidgetPluginInputHotkey.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeySequenceEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QThread>

#include <cstdio>
#include <memory>

#include <X11/XF86keysym.h>
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

using Chord = KeyInjector::Chord;
Q_DECLARE_METATYPE(Chord)

namespace {
Chord chord(const QList<unsigned long> &modifiers, unsigned long key)
{
    Chord c;
    c.modifiers = modifiers;
    c.key = key;
    return c;
}

struct Received {
    bool press;
    KeySym sym; // as the receiving program reads it: the keysym of the key's level in `state`
    unsigned int state;
};

// Switches the X server's layout; restores the US layout when it goes.
class Layout {
public:
    explicit Layout(const QString &name) { m_ok = set(name); }
    ~Layout() { set(QStringLiteral("us")); }
    bool ok() const { return m_ok; }

private:
    static bool set(const QString &name)
    {
        return QProcess::execute(QStringLiteral("setxkbmap"), { QStringLiteral("-layout"), name }) == 0;
    }
    bool m_ok = false;
};

// Starts an X server of the test's own on a display number no other server holds; its
// display name (":N"), or empty when it did not start.
QByteArray startOwnServer(QProcess &server)
{
    server.start(QStringLiteral("Xvfb"), { "-displayfd", "1", "-nolisten", "tcp" });
    if (!server.waitForStarted())
        return {};
    QByteArray number;
    while (!number.endsWith('\n') && server.waitForReadyRead(60000))
        number += server.readAllStandardOutput();
    return number.endsWith('\n') ? ":" + number.trimmed() : QByteArray();
}

// A focused window on the test's X display that reads the key events sent to it.
class KeyWindow {
public:
    explicit KeyWindow(Display *display)
        : m_display(display)
    {
        m_window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 100, 100, 0, 0, 0);
        XSelectInput(display, m_window, KeyPressMask | KeyReleaseMask | StructureNotifyMask);
        XMapRaised(display, m_window);
        XEvent event;
        do
            XNextEvent(display, &event);
        while (event.type != MapNotify);
        // No window manager under Xvfb: the test gives itself the focus.
        XSetInputFocus(display, m_window, RevertToParent, CurrentTime);
        XSync(display, False);
    }
    ~KeyWindow() { XDestroyWindow(m_display, m_window); }

    // Collects key events until count arrived or the bounded wait ran out.
    QList<Received> read(int count)
    {
        return readWhile([count](const QList<Received> &events) { return events.size() < count; });
    }
    // Collects the key events of one chord: until a key that is no modifier went down and
    // every key that went down came up again, or the bounded wait ran out.
    QList<Received> readChord()
    {
        return readWhile([](const QList<Received> &events) {
            int down = 0;
            bool key = false;
            for (const Received &event : events) {
                down += event.press ? 1 : -1;
                key = key || !IsModifierKey(event.sym);
            }
            return !key || down > 0;
        });
    }
    // The key events the server has sent to the window so far: after the round trip, every
    // request that reached the server before it has been handled.
    QList<Received> pending()
    {
        XSync(m_display, False);
        return readWhile([this](const QList<Received> &) { return XPending(m_display) > 0; });
    }

private:
    template <typename More> QList<Received> readWhile(More more)
    {
        QList<Received> events;
        QElapsedTimer waited;
        waited.start();
        while (more(events) && waited.elapsed() < 2000) {
            if (!XPending(m_display)) {
                QThread::msleep(5);
                continue;
            }
            XEvent event;
            XNextEvent(m_display, &event);
            // A program reads the changed keymap when told, as every toolkit does.
            if (event.type == MappingNotify)
                XRefreshKeyboardMapping(&event.xmapping);
            if (event.type != KeyPress && event.type != KeyRelease)
                continue;
            KeySym sym = NoSymbol;
            char text[16];
            XLookupString(&event.xkey, text, sizeof text, &sym, nullptr);
            events.append({ event.type == KeyPress, sym, event.xkey.state });
        }
        return events;
    }

    Display *m_display;
    Window m_window;
};
// Shows the hotkey page with its key editor holding the focus, as a click on it would (no
// window manager under Xvfb: the page takes the focus itself); the editor, or null.
QKeySequenceEdit *focusedEditor(WidgetPluginInputHotkey &page)
{
    auto *edit = page.findChild<QKeySequenceEdit *>(QStringLiteral("txtEditPluginInputHotkey"));
    page.show();
    if (!edit || !QTest::qWaitForWindowExposed(&page))
        return nullptr;
    page.activateWindow();
    edit->setFocus(Qt::OtherFocusReason);
    const bool focused
        = QTest::qWaitFor([&] { return QApplication::focusWidget() == edit && page.isActiveWindow(); }, 5000);
    return focused ? edit : nullptr;
}

} // namespace

// The key chords of the system buttons: what a stored hotkey text sends, on the recorder, and
// that the XTest backend delivers it to a focused window and leaves no key down.
class TestKeyInjector : public QObject {
    Q_OBJECT
private slots:
    void hotkeyChords_data();
    void hotkeyChords();
    void recorderStandsInForTheBackend();
    void endsQuietlyAfterItsServer();
    void keysGoToTheDisplayQtOpened_data();
    void keysGoToTheDisplayQtOpened();
    void xtestReachesAFocusedWindow_data();
    void xtestReachesAFocusedWindow();
    void mediaKeysReachAFocusedWindow_data();
    void mediaKeysReachAFocusedWindow();
    void editorRecordsSuperChords_data();
    void editorRecordsSuperChords();
    void layoutChordsRecordedAndSent_data();
    void layoutChordsRecordedAndSent();
    void cleanupTestCase() { m_layout.reset(); }

private:
    // A layout kept across rows of the same layout (each switch compiles a keymap).
    std::unique_ptr<Layout> m_layout;
    QString m_layoutName;
};

void TestKeyInjector::hotkeyChords_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("sent");
    QTest::addColumn<Chord>("expected");
    QTest::newRow("Ctrl+Shift+S") << "Ctrl+Shift+S" << true << chord({ XK_Control_L, XK_Shift_L }, XK_s);
    QTest::newRow("F5") << "F5" << true << chord({}, XK_F5);
    QTest::newRow("Meta+Left is Super") << "Meta+Left" << true << chord({ XK_Super_L }, XK_Left);
    QTest::newRow("four modifiers") << "Ctrl+Alt+Shift+Meta+K" << true
                                    << chord({ XK_Control_L, XK_Alt_L, XK_Shift_L, XK_Super_L }, XK_k);
    QTest::newRow("+ alone is the keypad plus") << "+" << true << chord({}, XK_KP_Add);
    QTest::newRow("Ctrl++ is plus") << "Ctrl++" << true << chord({ XK_Control_L }, XK_plus);
    QTest::newRow("Ctrl+5NUMPAD is the keypad 5") << "Ctrl+5NUMPAD" << true << chord({ XK_Control_L }, XK_KP_5);
    QTest::newRow("a bare digit is the main key, once") << "5" << true << chord({}, XK_5);
    QTest::newRow("Shift+1") << "Shift+1" << true << chord({ XK_Shift_L }, XK_1);
    QTest::newRow("Alt+PgUp") << "Alt+PgUp" << true << chord({ XK_Alt_L }, XK_Prior);
    QTest::newRow("Ctrl+< is the less-than sign, not the comma")
        << "Ctrl+<" << true << chord({ XK_Control_L }, XK_less);
    QTest::newRow("a symbol is itself") << "/" << true << chord({}, XK_slash);
    QTest::newRow("Ctrl+Ü is the key bearing ü") << "Ctrl+Ü" << true << chord({ XK_Control_L }, XK_udiaeresis);
    QTest::newRow("Ctrl+#") << "Ctrl+#" << true << chord({ XK_Control_L }, XK_numbersign);
    QTest::newRow("F13") << "F13" << true << chord({}, XK_F13);
    QTest::newRow("a letter beyond Latin-1 is its Unicode keysym")
        << "Ctrl+Ж" << true << chord({ XK_Control_L }, 0x1000436);
    QTest::newRow("empty sends nothing") << "" << false << Chord();
    QTest::newRow("six parts send nothing") << "Ctrl+Alt+Shift+Meta+Ctrl+K" << false << Chord();
    QTest::newRow("unassigned text sends nothing") << "Click to assign" << false << Chord();
    QTest::newRow("unknown modifier sends nothing") << "Hyper+K" << false << Chord();
}

void TestKeyInjector::hotkeyChords()
{
    QFETCH(QString, text);
    QFETCH(bool, sent);
    QFETCH(Chord, expected);
    Chord got;
    if (!sent)
        QTest::ignoreMessage(text.isEmpty() ? QtInfoMsg : QtWarningMsg, QRegularExpression(".*"));
    QCOMPARE(hotkeyChord(text, got), sent);
    QCOMPARE(got.modifiers, expected.modifiers);
    QCOMPARE(got.key, expected.key);
}

void TestKeyInjector::recorderStandsInForTheBackend()
{
    RecordingKeyInjector recorder;
    KeyInjector::setInstance(&recorder);
    QVERIFY(KeyInjector::instance().available());
    QVERIFY(KeyInjector::instance().sendChord(chord({ XK_Control_L }, XK_c)));
    KeyInjector::setInstance(nullptr);
    QCOMPARE(recorder.chords.size(), 1);
    QVERIFY(&KeyInjector::instance() != &recorder);
}

// The child of endsQuietlyAfterItsServer: an injector in use on the display named in DISPLAY,
// ended once the parent says its server has gone.
int runServerGoneChild()
{
    auto *injector = new XTestKeyInjector;
    if (!injector->available())
        return 2;
    std::printf("open\n");
    std::fflush(stdout);
    char line[16] = {};
    if (!std::fgets(line, sizeof line, stdin))
        return 3;
    delete injector;
    std::printf("ended\n");
    std::fflush(stdout);
    return 0;
}

// An injector ended after its X server (a session that ends while OrvelHub quits) leaves the
// dead connection alone: Xlib's answer to a request on it would be exit().
void TestKeyInjector::endsQuietlyAfterItsServer()
{
    if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty())
        QSKIP("Xvfb is not installed");
    QProcess server;
    const QByteArray other = startOwnServer(server);
    QVERIFY(!other.isEmpty());
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(other));
    env.insert(QStringLiteral("ORVEL_SERVER_GONE_CHILD"), QStringLiteral("1"));
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), QStringList());
    QByteArray said;
    QTRY_VERIFY_WITH_TIMEOUT((said += child.readAllStandardOutput()).contains("open\n"), 60000);
    server.terminate();
    QVERIFY(server.waitForFinished(60000));
    child.write("gone\n");
    QVERIFY(child.waitForFinished(60000));
    said += child.readAll();
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QVERIFY2(said.endsWith("ended\n") && child.exitCode() == 0,
        qPrintable(QString("status %1: ").arg(child.exitCode()) + said + child.readAllStandardError()));
}

// The child of keysGoToTheDisplayQtOpened: an application on the display its arguments name
// (-display) while DISPLAY names another, sending a key as the system buttons do.
int runOtherDisplayChild(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return 2;
    const bool media = qstrcmp(argv[2], "media") == 0;
    const bool sent = media ? XTestMediaKeyPoster().post(16) : KeyInjector::instance().sendChord(chord({}, XK_F5));
    // The injector ends with the application object, its requests handled by the server.
    return sent ? 0 : 3;
}

void TestKeyInjector::keysGoToTheDisplayQtOpened_data()
{
    QTest::addColumn<QString>("send");
    QTest::addColumn<KeySym>("key");
    QTest::newRow("hotkey") << "chord" << KeySym(XK_F5);
    QTest::newRow("media key") << "media" << KeySym(XF86XK_AudioPlay);
}

// Started with -display while DISPLAY names another display (another user's session, perhaps),
// OrvelHub sends its keys to the display its windows are on, and nothing to the other.
void TestKeyInjector::keysGoToTheDisplayQtOpened()
{
    QFETCH(QString, send);
    QFETCH(KeySym, key);
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("no X display (run under xvfb-run)");
    if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty())
        QSKIP("Xvfb is not installed");
    QProcess server;
    const QByteArray other = startOwnServer(server);
    QVERIFY(!other.isEmpty());
    const auto close = [](Display *display) { XCloseDisplay(display); };
    // Closed before the other server ends.
    std::unique_ptr<Display, decltype(close)> shownOn(XOpenDisplay(nullptr), close);
    std::unique_ptr<Display, decltype(close)> otherDisplay(XOpenDisplay(other.constData()), close);
    QVERIFY(shownOn && otherDisplay);
    {
        KeyWindow shown(shownOn.get());
        KeyWindow elsewhere(otherDisplay.get());
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(other));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(),
            { "--send-on-the-display-shown", send, "-display", QString::fromLatin1(XDisplayString(shownOn.get())) });
        QVERIFY(child.waitForFinished(60000));
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
            qPrintable(QString("status %1: ").arg(child.exitCode()) + child.readAllStandardError()));
        const QList<Received> received = shown.read(2);
        const int elsewhereKeys = elsewhere.pending().size();
        QVERIFY2(received.size() == 2 && elsewhereKeys == 0,
            qPrintable(QString("%1 key events on the display shown, %2 on the other")
                           .arg(received.size())
                           .arg(elsewhereKeys)));
        QVERIFY(received[0].press && !received[1].press);
        QCOMPARE(received[0].sym, key);
    }
    otherDisplay.reset();
    server.terminate();
    QVERIFY(server.waitForFinished(60000));
}

void TestKeyInjector::xtestReachesAFocusedWindow_data()
{
    QTest::addColumn<QString>("layout");
    QTest::addColumn<QString>("text");
    QTest::addColumn<unsigned int>("state"); // the modifier mask the key arrives with
    QTest::addColumn<KeySym>("key"); // the keysym the receiving program reads
    const unsigned ctrl = ControlMask;
    QTest::newRow("us: Ctrl+Shift+S") << "us"
                                      << "Ctrl+Shift+S" << unsigned(ControlMask | ShiftMask) << KeySym(XK_S);
    QTest::newRow("us: F5") << "us"
                            << "F5" << 0u << KeySym(XK_F5);
    QTest::newRow("us: Super+Left") << "us"
                                    << "Meta+Left" << unsigned(Mod4Mask) << KeySym(XK_Left);
    QTest::newRow("us: Ctrl+Super+D") << "us"
                                      << "Ctrl+Meta+D" << unsigned(ControlMask | Mod4Mask) << KeySym(XK_d);
    QTest::newRow("us: F13, on no key of the layout") << "us"
                                                      << "F13" << 0u << KeySym(XK_F13);
    QTest::newRow("us: Ctrl+F24") << "us"
                                  << "Ctrl+F24" << ctrl << KeySym(XK_F24);
    QTest::newRow("us: Ctrl+<") << "us"
                                << "Ctrl+<" << ctrl << KeySym(XK_less);
    QTest::newRow("us: Ctrl+5NUMPAD with NumLock off") << "us"
                                                       << "Ctrl+5NUMPAD" << ctrl << KeySym(XK_KP_5);
    QTest::newRow("us: Ctrl+# adds Shift") << "us"
                                           << "Ctrl+#" << unsigned(ControlMask | ShiftMask) << KeySym(XK_numbersign);
    QTest::newRow("us: Shift+1 as recorded") << "us"
                                             << "Shift+1" << unsigned(ShiftMask) << KeySym(XK_exclam);
    QTest::newRow("de: / is Shift+7") << "de"
                                      << "/" << unsigned(ShiftMask) << KeySym(XK_slash);
    QTest::newRow("de: Ctrl+Ü") << "de"
                                << "Ctrl+Ü" << ctrl << KeySym(XK_udiaeresis);
    QTest::newRow("de: Ctrl+#") << "de"
                                << "Ctrl+#" << ctrl << KeySym(XK_numbersign);
    QTest::newRow("de: Ctrl+Z is the key bearing z") << "de"
                                                     << "Ctrl+Z" << ctrl << KeySym(XK_z);
    QTest::newRow("de: Super+Left") << "de"
                                    << "Meta+Left" << unsigned(Mod4Mask) << KeySym(XK_Left);
    QTest::newRow("de: F13") << "de"
                             << "F13" << 0u << KeySym(XK_F13);
    QTest::newRow("de: Ctrl+5NUMPAD with NumLock off") << "de"
                                                       << "Ctrl+5NUMPAD" << ctrl << KeySym(XK_KP_5);
    QTest::newRow("de: ^ is the dead key") << "de"
                                           << "^" << 0u << KeySym(XK_dead_circumflex);
    QTest::newRow("de: Shift+` is Shift and the dead acute key")
        << "de"
        << "Shift+`" << unsigned(ShiftMask) << KeySym(XK_dead_grave);
    QTest::newRow("fr: Shift+¨ is Shift and the dead circumflex key")
        << "fr"
        << "Shift+¨" << unsigned(ShiftMask) << KeySym(XK_dead_diaeresis);
}

// A recorded chord reaches a program of the desktop as what was recorded, on the layout in
// use, and leaves no key down and the locks as they were.
void TestKeyInjector::xtestReachesAFocusedWindow()
{
    QFETCH(QString, layout);
    QFETCH(QString, text);
    QFETCH(unsigned int, state);
    QFETCH(KeySym, key);
    XTestKeyInjector injector;
    if (!qEnvironmentVariableIsSet("DISPLAY") || !injector.available())
        QSKIP("no X display with XTest (run under xvfb-run)");
    if (QStandardPaths::findExecutable(QStringLiteral("setxkbmap")).isEmpty())
        QSKIP("setxkbmap is not installed");
    Layout keyboard(layout);
    QVERIFY(keyboard.ok());
    Display *display = XOpenDisplay(nullptr);
    QVERIFY(display);
    {
        KeyWindow window(display);
        XkbStateRec locks {};
        XkbGetState(display, XkbUseCoreKbd, &locks);
        Chord c;
        QVERIFY(hotkeyChord(text, c));
        QVERIFY(injector.sendChord(c));
        const QList<Received> received = window.readChord();
        int at = -1;
        for (int i = 0; i < received.size() && at < 0; ++i) {
            if (received[i].press && !IsModifierKey(received[i].sym))
                at = i;
        }
        QVERIFY2(at >= 0, qPrintable(QString("%1 events, no key").arg(received.size())));
        QCOMPARE(QString(XKeysymToString(received[at].sym)), QString(XKeysymToString(key)));
        QCOMPARE(received[at].state & (ControlMask | ShiftMask | Mod1Mask | Mod4Mask), state);
        QVERIFY(at + 1 < received.size() && !received[at + 1].press);
        // Nothing is left down, and the locks are as they were.
        char keys[32];
        XQueryKeymap(display, keys);
        QCOMPARE(QByteArray(keys, 32), QByteArray(32, '\0'));
        XkbStateRec after {};
        XkbGetState(display, XkbUseCoreKbd, &after);
        QCOMPARE(after.locked_mods, locks.locked_mods);
    }
    XCloseDisplay(display);
}

void TestKeyInjector::mediaKeysReachAFocusedWindow_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<KeySym>("key");
    QTest::newRow("play") << 16 << KeySym(XF86XK_AudioPlay);
    QTest::newRow("next") << 17 << KeySym(XF86XK_AudioNext);
    QTest::newRow("previous") << 18 << KeySym(XF86XK_AudioPrev);
    QTest::newRow("mute") << 7 << KeySym(XF86XK_AudioMute);
    QTest::newRow("volume up") << 0 << KeySym(XF86XK_AudioRaiseVolume);
    QTest::newRow("volume down") << 1 << KeySym(XF86XK_AudioLowerVolume);
}

// The media keys go through the process's one XTest connection: pressed, released, none left down.
void TestKeyInjector::mediaKeysReachAFocusedWindow()
{
    QFETCH(int, code);
    QFETCH(KeySym, key);
    if (!qEnvironmentVariableIsSet("DISPLAY") || !KeyInjector::instance().available())
        QSKIP("no X display with XTest (run under xvfb-run)");
    Display *display = XOpenDisplay(nullptr);
    QVERIFY(display);
    {
        KeyWindow window(display);
        XTestMediaKeyPoster poster;
        QVERIFY(poster.post(quint8(code)));
        const QList<Received> received = window.read(2);
        QCOMPARE(received.size(), 2);
        QVERIFY(received[0].press);
        QCOMPARE(received[0].sym, key);
        QVERIFY(!received[1].press);
        QCOMPARE(received[1].sym, key);
        char keys[32];
        XQueryKeymap(display, keys);
        QCOMPARE(QByteArray(keys, 32), QByteArray(32, '\0'));
    }
    XCloseDisplay(display);
}

void TestKeyInjector::editorRecordsSuperChords_data()
{
    QTest::addColumn<Chord>("pressed");
    QTest::addColumn<QString>("recorded");
    QTest::newRow("Super+Left") << chord({ XK_Super_L }, XK_Left) << "Meta+Left";
    QTest::newRow("Super+Ctrl+D") << chord({ XK_Super_L, XK_Control_L }, XK_d) << "Meta+Ctrl+D";
    QTest::newRow("Super+F5") << chord({ XK_Super_L }, XK_F5) << "Meta+F5";
}

// The hotkey page's key editor, fed the X server's own key events for a chord with Super,
// records the one combination; the Super key is no key of its own.
void TestKeyInjector::editorRecordsSuperChords()
{
    QFETCH(Chord, pressed);
    QFETCH(QString, recorded);
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("no X display (run under xvfb-run)");
    XTestKeyInjector injector;
    QVERIFY(injector.available());
    WidgetPluginInputHotkey page;
    QSignalSpy changed(&page, &WidgetPluginInputHotkey::hotkeyDidChange);
    QKeySequenceEdit *edit = focusedEditor(page);
    QVERIFY(edit);
    QVERIFY(injector.sendChord(pressed));
    // The editor ends a recording a second after the last key comes up.
    QVERIFY(changed.wait(5000));
    QCOMPARE(changed.last().value(0).toString(), recorded);
    QCOMPARE(page.hotkey(), recorded);
    Chord back;
    QVERIFY(hotkeyChord(page.hotkey(), back));
    QCOMPARE(back, pressed);
}

void TestKeyInjector::layoutChordsRecordedAndSent_data()
{
    QTest::addColumn<QString>("layout");
    QTest::addColumn<Chord>("pressed"); // the keys pressed, named by what they bear unshifted
    QTest::addColumn<QString>("recorded");
    QTest::addColumn<KeySym>("arrives"); // what the recorded chord types on the same layout
    const QList<unsigned long> shift { XK_Shift_L };
    const QList<unsigned long> altGr { XK_ISO_Level3_Shift };
    // A US-recorded chord stays what it always was.
    QTest::newRow("us: Shift+2 (@)") << "us" << chord(shift, XK_2) << "Shift+2" << KeySym(XK_at);
    QTest::newRow("us: Shift+' (\")") << "us" << chord(shift, XK_apostrophe) << "Shift+'" << KeySym(XK_quotedbl);
    QTest::newRow("us: Shift+, (<)") << "us" << chord(shift, XK_comma) << "Shift+," << KeySym(XK_less);
    QTest::newRow("us: Shift+/ (?)") << "us" << chord(shift, XK_slash) << "Shift+/" << KeySym(XK_question);
    QTest::newRow("us: Shift+` (~)") << "us" << chord(shift, XK_grave) << "Shift+`" << KeySym(XK_asciitilde);
    QTest::newRow("de: Shift+2 (\")") << "de" << chord(shift, XK_2) << "Shift+2" << KeySym(XK_quotedbl);
    QTest::newRow("de: Shift+6 (&)") << "de" << chord(shift, XK_6) << "Shift+6" << KeySym(XK_ampersand);
    QTest::newRow("de: Shift+8 (()") << "de" << chord(shift, XK_8) << "Shift+8" << KeySym(XK_parenleft);
    QTest::newRow("de: Shift+9 ())") << "de" << chord(shift, XK_9) << "Shift+9" << KeySym(XK_parenright);
    QTest::newRow("de: Shift+ß (?)") << "de" << chord(shift, XK_ssharp) << "Shift+ß" << KeySym(XK_question);
    QTest::newRow("de: Shift+< (>)") << "de" << chord(shift, XK_less) << "Shift+<" << KeySym(XK_greater);
    QTest::newRow("de: Shift+1 (!)") << "de" << chord(shift, XK_1) << "Shift+1" << KeySym(XK_exclam);
    QTest::newRow("de: Shift++ (*)") << "de" << chord(shift, XK_plus) << "Shift++" << KeySym(XK_asterisk);
    QTest::newRow("de: Shift+. (:)") << "de" << chord(shift, XK_period) << "Shift+." << KeySym(XK_colon);
    QTest::newRow("de: AltGr+Q (@)") << "de" << chord(altGr, XK_q) << "@" << KeySym(XK_at);
    QTest::newRow("de: AltGr+7 ({)") << "de" << chord(altGr, XK_7) << "{" << KeySym(XK_braceleft);
    QTest::newRow("de: AltGr+< (|)") << "de" << chord(altGr, XK_less) << "|" << KeySym(XK_bar);
    QTest::newRow("de: dead ^") << "de" << chord({}, XK_dead_circumflex) << "^" << KeySym(XK_dead_circumflex);
    QTest::newRow("de: dead ´") << "de" << chord({}, XK_dead_acute) << "´" << KeySym(XK_dead_acute);
    QTest::newRow("de: Shift+dead ´ (dead `)")
        << "de" << chord(shift, XK_dead_acute) << "Shift+`" << KeySym(XK_dead_grave);
    QTest::newRow("fr: Shift+, (?)") << "fr" << chord(shift, XK_comma) << "Shift+," << KeySym(XK_question);
    QTest::newRow("fr: Shift+ù (%)") << "fr" << chord(shift, XK_ugrave) << "Shift+Ù" << KeySym(XK_percent);
    QTest::newRow("fr: Shift+< (>)") << "fr" << chord(shift, XK_less) << "Shift+<" << KeySym(XK_greater);
    QTest::newRow("fr: Shift+² (~)") << "fr" << chord(shift, XK_twosuperior) << "Shift+²" << KeySym(XK_asciitilde);
    QTest::newRow("fr: Shift+= (+)") << "fr" << chord(shift, XK_equal) << "Shift+=" << KeySym(XK_plus);
    QTest::newRow("fr: Shift+& (1)") << "fr" << chord(shift, XK_ampersand) << "1" << KeySym(XK_1);
    QTest::newRow("fr: AltGr+à (@)") << "fr" << chord(altGr, XK_agrave) << "@" << KeySym(XK_at);
    QTest::newRow("fr: AltGr+' ({)") << "fr" << chord(altGr, XK_apostrophe) << "{" << KeySym(XK_braceleft);
    QTest::newRow("fr: dead ^") << "fr" << chord({}, XK_dead_circumflex) << "^" << KeySym(XK_dead_circumflex);
    QTest::newRow("fr: Shift+dead ^ (dead ¨)")
        << "fr" << chord(shift, XK_dead_circumflex) << "Shift+¨" << KeySym(XK_dead_diaeresis);
}

// The hotkey page's key editor records what the layout in use produces for the keys pressed,
// and the recorded chord, sent on the same layout, types the same character again.
void TestKeyInjector::layoutChordsRecordedAndSent()
{
    QFETCH(QString, layout);
    QFETCH(Chord, pressed);
    QFETCH(QString, recorded);
    QFETCH(KeySym, arrives);
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("no X display (run under xvfb-run)");
    if (QStandardPaths::findExecutable(QStringLiteral("setxkbmap")).isEmpty())
        QSKIP("setxkbmap is not installed");
    XTestKeyInjector injector;
    QVERIFY(injector.available());
    if (m_layoutName != layout) {
        m_layout.reset();
        m_layout = std::make_unique<Layout>(layout);
        m_layoutName = layout;
    }
    QVERIFY(m_layout->ok());
    {
        WidgetPluginInputHotkey page;
        QSignalSpy changed(&page, &WidgetPluginInputHotkey::hotkeyDidChange);
        QKeySequenceEdit *edit = focusedEditor(page);
        QVERIFY(edit);
        QVERIFY(injector.sendChord(pressed));
        // Recorded at once, or held by the editor until its recording ends (a second later).
        QTRY_VERIFY(!changed.isEmpty() || !edit->keySequence().isEmpty());
        if (changed.isEmpty())
            emit edit->editingFinished();
        QVERIFY(!changed.isEmpty());
        QCOMPARE(changed.last().value(0).toString(), recorded);
        QCOMPARE(page.hotkey(), recorded);
    }
    Display *display = XOpenDisplay(nullptr);
    QVERIFY(display);
    {
        KeyWindow window(display);
        Chord sent;
        QVERIFY(hotkeyChord(recorded, sent));
        QVERIFY(injector.sendChord(sent));
        const QList<Received> received = window.readChord();
        KeySym typed = NoSymbol;
        for (const Received &event : received) {
            if (event.press && !IsModifierKey(event.sym) && typed == NoSymbol)
                typed = event.sym;
        }
        QCOMPARE(QString(XKeysymToString(typed)), QString(XKeysymToString(arrives)));
    }
    XCloseDisplay(display);
}

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsSet("ORVEL_SERVER_GONE_CHILD"))
        return runServerGoneChild();
    if (argc > 2 && qstrcmp(argv[1], "--send-on-the-display-shown") == 0)
        return runOtherDisplayChild(argc, argv);
    // The key editor needs the X server's own key events: the real platform where there is one.
    if (qEnvironmentVariableIsSet("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    TestKeyInjector test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_keyinjector.moc"

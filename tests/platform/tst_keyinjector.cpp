#include "platform/RecordingKeyInjector.h"
#include "platform/XTestMediaKeyPoster.h"
#include "platform/XTestKeyInjector.h"
#include "plugins/System/HotkeyChord.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTest>
#include <QThread>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/XF86keysym.h>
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
    KeySym sym;
    unsigned int state;
};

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
        QList<Received> events;
        QElapsedTimer waited;
        waited.start();
        while (events.size() < count && waited.elapsed() < 2000) {
            if (!XPending(m_display)) {
                QThread::msleep(5);
                continue;
            }
            XEvent event;
            XNextEvent(m_display, &event);
            if (event.type != KeyPress && event.type != KeyRelease)
                continue;
            events.append({ event.type == KeyPress, XLookupKeysym(&event.xkey, 0), event.xkey.state });
        }
        return events;
    }

private:
    Display *m_display;
    Window m_window;
};
} // namespace

// The key chords of the system buttons: what a stored hotkey text sends, on the recorder, and
// that the XTest backend delivers it to a focused window and leaves no key down.
class TestKeyInjector : public QObject {
    Q_OBJECT
private slots:
    void hotkeyChords_data();
    void hotkeyChords();
    void recorderStandsInForTheBackend();
    void xtestReachesAFocusedWindow_data();
    void xtestReachesAFocusedWindow();
    void mediaKeysReachAFocusedWindow_data();
    void mediaKeysReachAFocusedWindow();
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

void TestKeyInjector::xtestReachesAFocusedWindow_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<unsigned int>("state"); // the modifier mask the key arrives with
    QTest::addColumn<KeySym>("key");
    QTest::newRow("Ctrl+Shift+S") << "Ctrl+Shift+S" << unsigned(ControlMask | ShiftMask) << KeySym(XK_s);
    QTest::newRow("F5") << "F5" << 0u << KeySym(XK_F5);
    QTest::newRow("Meta+Left") << "Meta+Left" << unsigned(Mod4Mask) << KeySym(XK_Left);
}

void TestKeyInjector::xtestReachesAFocusedWindow()
{
    QFETCH(QString, text);
    QFETCH(unsigned int, state);
    QFETCH(KeySym, key);
    XTestKeyInjector injector;
    if (!qEnvironmentVariableIsSet("DISPLAY") || !injector.available())
        QSKIP("no X display with XTest (run under xvfb-run)");
    Display *display = XOpenDisplay(nullptr);
    QVERIFY(display);
    {
        KeyWindow window(display);
        Chord c;
        QVERIFY(hotkeyChord(text, c));
        QVERIFY(injector.sendChord(c));
        const int events = 2 * (c.modifiers.size() + 1);
        const QList<Received> received = window.read(events);
        QCOMPARE(received.size(), events);
        // The key's press and release come between the modifiers', with the modifiers held.
        const Received &press = received[c.modifiers.size()];
        QVERIFY(press.press);
        QCOMPARE(press.sym, key);
        QCOMPARE(press.state & (ControlMask | ShiftMask | Mod1Mask | Mod4Mask), state);
        QVERIFY(!received[c.modifiers.size() + 1].press);
        QCOMPARE(received[c.modifiers.size() + 1].sym, key);
        // Nothing is left down.
        char keys[32];
        XQueryKeymap(display, keys);
        QCOMPARE(QByteArray(keys, 32), QByteArray(32, '\0'));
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

QTEST_GUILESS_MAIN(TestKeyInjector)
#include "tst_keyinjector.moc"

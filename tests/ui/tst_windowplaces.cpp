// Where the window system shows the application's windows is asked of the display Qt opened,
// whatever DISPLAY names: nothing reaches another display, and Qt learns the true place.
#include "WindowManagers.h"

#include "platform/WindowPlaces.h"
#include "ui/ModalRunner.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QWindow>
#include <QX11Info>

#include <xcb/xcb.h>

#include <functional>
#include <vector>

namespace {

bool waitFor(const std::function<bool()> &done, int timeoutMs = 10000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QTest::qWait(10);
    }
    return true;
}

// A second X server of the test's own, named in DISPLAY for as long as it lives (Qt stays on
// the display it opened). On it, windows with the ids the application's windows have on Qt's
// display, shown, and owned by a client there: whatever is sent to those ids on this server
// reaches that client.
class OtherDisplay {
public:
    OtherDisplay()
        : m_display(qgetenv("DISPLAY"))
    {
        const QString program = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (program.isEmpty()) {
            m_unmet = QStringLiteral("Xvfb is not installed (package xvfb)");
            return;
        }
        // It names the first free display on its standard output.
        m_server.setStandardErrorFile(QProcess::nullDevice());
        m_server.start(program,
            { QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
                QStringLiteral("640x480x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp") });
        QByteArray said;
        if (!waitFor([&] {
                m_server.waitForReadyRead(10);
                said += m_server.readAllStandardOutput();
                return said.contains('\n') || m_server.state() == QProcess::NotRunning;
            })
            || !said.contains('\n')) {
            m_unmet = QStringLiteral("Xvfb did not start");
            return;
        }
        const QByteArray name = ':' + said.trimmed();
        // A client there with the resource ids Qt's connection has: connections take the first
        // free slot, and a fresh server's slots fill in order.
        const uint32_t base = xcb_get_setup(QX11Info::connection())->resource_id_base;
        for (int i = 0; i < 64 && !m_owner; ++i) {
            xcb_connection_t *c = xcb_connect(name.constData(), nullptr);
            if (xcb_connection_has_error(c)) {
                xcb_disconnect(c);
                break;
            }
            m_clients.push_back(c);
            if (xcb_get_setup(c)->resource_id_base == base)
                m_owner = c;
        }
        if (!m_owner) {
            m_unmet = QStringLiteral("no client on %1 with the ids of Qt's connection").arg(QString::fromLatin1(name));
            return;
        }
        qputenv("DISPLAY", name);
    }
    ~OtherDisplay()
    {
        for (xcb_connection_t *c : m_clients)
            xcb_disconnect(c);
        qputenv("DISPLAY", m_display);
        m_server.terminate();
        if (!m_server.waitForFinished(5000))
            m_server.kill();
        m_server.waitForFinished(1000);
    }
    OtherDisplay(const OtherDisplay &) = delete;
    OtherDisplay &operator=(const OtherDisplay &) = delete;

    QString unmet() const { return m_unmet; }

    // Shows a window with the widget's id, somewhere else than the widget is.
    void mirror(const QWidget *widget)
    {
        const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(m_owner)).data;
        const xcb_window_t id = xcb_window_t(widget->winId());
        xcb_create_window(m_owner, XCB_COPY_FROM_PARENT, id, screen->root, 17, 23, 50, 40, 0,
            XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
        xcb_map_window(m_owner, id);
        std::free(xcb_get_input_focus_reply(m_owner, xcb_get_input_focus(m_owner), nullptr));
    }

    // The events its client has received by now (it asks for none: all were sent to it).
    int events()
    {
        std::free(xcb_get_input_focus_reply(m_owner, xcb_get_input_focus(m_owner), nullptr));
        while (xcb_generic_event_t *event = xcb_poll_for_event(m_owner)) {
            ++m_events;
            std::free(event);
        }
        return m_events;
    }

private:
    QByteArray m_display;
    QProcess m_server;
    QString m_unmet;
    std::vector<xcb_connection_t *> m_clients;
    xcb_connection_t *m_owner = nullptr;
    int m_events = 0;
};

} // namespace

class TestWindowPlaces : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // As the application does at its start.
        WindowPlaces::watch();
    }
    void placedOnTheDisplayQtOpened_data();
    void placedOnTheDisplayQtOpened();
};

void TestWindowPlaces::placedOnTheDisplayQtOpened_data()
{
    QTest::addColumn<QString>("placedBy"); // a window manager of WindowManagers.h
    QTest::newRow("late frame") << "late frame";
    QTest::newRow("late frame, at once") << "late frame, at once";
}

// A manager that frames the window late leaves Qt with the wrong place; the true one is asked
// of Qt's display (not of DISPLAY's), both after the mapping and by a dialog that opens over
// the window at once.
void TestWindowPlaces::placedOnTheDisplayQtOpened()
{
    QFETCH(QString, placedBy);
    WindowManagers::RowWindowManager manager(placedBy);
    if (!manager.unmet().isEmpty())
        QSKIP(qPrintable(manager.unmet()));
    OtherDisplay other;
    if (!other.unmet().isEmpty())
        QSKIP(qPrintable(other.unmet()));
    QWidget owner;
    owner.resize(400, 300);
    owner.move(390, 280);
    QDialog dialog;
    dialog.setFixedSize(200, 100);
    dialog.setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    other.mirror(&owner);
    other.mirror(&dialog);

    QVERIFY(manager.showFirstTime(&owner));
    QRect opened;
    ModalRunner::ScopedDialogAnswerer look([&](QDialog *d) {
        QVERIFY(manager.settle(d));
        opened = WindowManagers::frameOnScreen(d);
        d->reject();
    });
    ModalRunner::exec(&dialog, &owner);
    const bool known = waitFor([&] {
        return owner.mapToGlobal(QPoint()) == WindowManagers::shownOnScreen(&owner).topLeft()
            && owner.windowHandle()->frameGeometry() == WindowManagers::frameOnScreen(&owner);
    });

    QCOMPARE(other.events(), 0);
    QVERIFY2(known,
        qPrintable(QStringLiteral("Qt has the window at %1, %2; the server shows it at %3, %4")
                       .arg(owner.mapToGlobal(QPoint()).x())
                       .arg(owner.mapToGlobal(QPoint()).y())
                       .arg(WindowManagers::shownOnScreen(&owner).x())
                       .arg(WindowManagers::shownOnScreen(&owner).y())));
    // A window manager's border (a pixel a side) may move a centre by as much.
    const QPoint off = opened.center() - WindowManagers::frameOnScreen(&owner).center();
    QVERIFY2(off.manhattanLength() <= 2,
        qPrintable(QStringLiteral("the dialog is off the window's centre by %1, %2").arg(off.x()).arg(off.y())));
}

QTEST_MAIN(TestWindowPlaces)
#include "tst_windowplaces.moc"

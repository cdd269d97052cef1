#pragma once

// The window managers of the rows that run on an X display of their own (a test's "_display"
// run, under xvfb-run): openbox, as users have it, and a manager of the test's own that takes
// its steps when the test says. That one frames a new window at the screen's corner, configures
// it there, and moves the frame to where the window asked to be (and sizes it) only afterwards,
// telling the window nothing more (it stands where it asked to be), as openbox does when it is
// quick: so Qt, which asks the server where a new window is when it hears of the configure,
// always asks while the frame stands at the corner, and measures the frame while it is small.
//
// A row names its manager: "" is none (the test places the windows, offscreen, as the other
// tests run), "no manager" (the X server shows the windows where they ask to be), "openbox",
// "late frame", or "late frame, at once" (the window is used before Qt has heard that it was
// mapped, as a click that comes at once would).
//
// The test's own connections go to the display Qt opened, whatever DISPLAY names.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QHash>
#include <QMargins>
#include <QProcess>
#include <QRect>
#include <QStandardPaths>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <QX11Info>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace WindowManagers {

template <typename Reply> using Owned = std::unique_ptr<Reply, decltype(&std::free)>;
template <typename Reply> Owned<Reply> owned(Reply *reply)
{
    return Owned<Reply>(reply, &std::free);
}

inline bool onOwnDisplay()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

// Xlib's, for the name of the display Qt opened.
extern "C" char *XDisplayString(Display *display);

// A connection of the test's own to Qt's display, for asking the server itself.
class Connection {
public:
    Connection()
    {
        int screen = 0;
        m_c = xcb_connect(QX11Info::display() ? XDisplayString(QX11Info::display()) : nullptr, &screen);
        if (xcb_connection_has_error(m_c))
            return;
        xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(m_c));
        for (int i = 0; i < screen && screens.rem; ++i)
            xcb_screen_next(&screens);
        if (screens.rem)
            m_root = screens.data->root;
    }
    ~Connection() { xcb_disconnect(m_c); }
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    bool ok() const { return !xcb_connection_has_error(m_c) && m_root != XCB_NONE; }
    xcb_connection_t *c() const { return m_c; }
    xcb_window_t root() const { return m_root; }

    // The window's client area on the screen as the server has it; null when not shown.
    QRect shown(xcb_window_t window) const
    {
        xcb_generic_error_t *error = nullptr;
        const auto attributes
            = owned(xcb_get_window_attributes_reply(m_c, xcb_get_window_attributes(m_c, window), &error));
        std::free(error);
        const auto geometry = owned(xcb_get_geometry_reply(m_c, xcb_get_geometry(m_c, window), &error));
        std::free(error);
        const auto at
            = owned(xcb_translate_coordinates_reply(m_c, xcb_translate_coordinates(m_c, window, m_root, 0, 0), &error));
        std::free(error);
        if (!attributes || !geometry || !at || attributes->map_state != XCB_MAP_STATE_VIEWABLE)
            return QRect();
        return QRect(at->dst_x, at->dst_y, geometry->width, geometry->height);
    }

    // What the window manager's frame adds around the window (_NET_FRAME_EXTENTS); none
    // without one.
    QMargins frameExtents(xcb_window_t window) const
    {
        const char name[] = "_NET_FRAME_EXTENTS";
        const auto atom = owned(xcb_intern_atom_reply(m_c, xcb_intern_atom(m_c, 1, sizeof name - 1, name), nullptr));
        if (!atom || atom->atom == XCB_NONE)
            return QMargins();
        const auto value = owned(xcb_get_property_reply(
            m_c, xcb_get_property(m_c, 0, window, atom->atom, XCB_ATOM_CARDINAL, 0, 4), nullptr));
        if (!value || value->format != 32 || xcb_get_property_value_length(value.get()) != 16)
            return QMargins();
        const auto *extents = static_cast<const uint32_t *>(xcb_get_property_value(value.get()));
        // left, right, top, bottom
        return QMargins(int(extents[0]), int(extents[2]), int(extents[1]), int(extents[3]));
    }

    bool hasProperty(xcb_window_t window, const char *name) const
    {
        const auto atom
            = owned(xcb_intern_atom_reply(m_c, xcb_intern_atom(m_c, 1, uint16_t(strlen(name)), name), nullptr));
        if (!atom || atom->atom == XCB_NONE)
            return false;
        const auto value = owned(xcb_get_property_reply(
            m_c, xcb_get_property(m_c, 0, window, atom->atom, XCB_GET_PROPERTY_TYPE_ANY, 0, 1), nullptr));
        return value && value->type != XCB_NONE;
    }

private:
    xcb_connection_t *m_c = nullptr;
    xcb_window_t m_root = XCB_NONE;
};

// Where the server shows the widget (its window's client area, moved by where the widget lies
// in it); null while the window is not shown.
inline QRect shownOnScreen(const QWidget *widget)
{
    static Connection server;
    const QWidget *window = widget->window();
    const QRect area = server.shown(xcb_window_t(window->winId()));
    if (area.isNull())
        return QRect();
    return QRect(area.topLeft() + widget->mapTo(window, QPoint()), widget->size());
}

// Where the server shows the window with the frame its manager puts around it.
inline QRect frameOnScreen(const QWidget *window)
{
    static Connection server;
    const QRect shown = shownOnScreen(window);
    return shown.isNull() ? shown : shown.marginsAdded(server.frameExtents(xcb_window_t(window->winId())));
}

// The manager of the test's own (see above). It serves what the application asks meanwhile
// (configures, maps of the other windows) as a manager that frames nothing would.
class SteppedWindowManager {
public:
    SteppedWindowManager()
    {
        if (!m_server.ok())
            return;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_generic_error_t *error = xcb_request_check(m_server.c(),
            xcb_change_window_attributes_checked(m_server.c(), m_server.root(), XCB_CW_EVENT_MASK, &mask));
        m_running = !error;
        std::free(error);
    }
    // Closing the connection takes the frames; the windows in them go back to the root.
    ~SteppedWindowManager() = default;

    bool running() const { return m_running; }

    // Shows the window for the first time: frames it at the corner and configures it there,
    // waits until Qt has asked the server where it is, then moves the frame to where the
    // window asked to be and maps it. With "exposed", returns once Qt has heard of the mapping;
    // without, at once (the server has done it all).
    bool showLate(QWidget *window, bool exposed)
    {
        const xcb_window_t id = xcb_window_t(window->winId());
        m_held.insert(id, Held());
        window->show();
        if (!until([&] { return m_held.value(id).requested; }))
            return false;
        Held &held = m_held[id];
        xcb_connection_t *c = m_server.c();
        held.frame = xcb_generate_id(c);
        const uint32_t frameMask = XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        // The frame is made small and sized when it is placed.
        xcb_create_window(c, XCB_COPY_FROM_PARENT, held.frame, m_server.root(), 0, 0, 1, 1, 0,
            XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &frameMask);
        xcb_change_save_set(c, XCB_SET_MODE_INSERT, id);
        // In at an edge, then fitted into the frame: the fitting is the configure Qt hears of.
        xcb_reparent_window(c, id, held.frame, 1, 1);
        const uint32_t corner[] = { 0, 0 };
        xcb_configure_window(c, id, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, corner);
        xcb_flush(c);
        // Qt asks where the window is when it takes the configure: at the corner, by now.
        if (!until([&] { return window->windowHandle()->geometry().topLeft() == QPoint(0, 0); }))
            return false;
        // Qt measures the frame around a window when something asks for its frame geometry (a
        // dialog that opens centres itself so): here, while the frame is still being made.
        window->frameGeometry();
        const uint32_t place[] = { uint32_t(held.asked.x()), uint32_t(held.asked.y()), uint32_t(held.asked.width()),
            uint32_t(held.asked.height()) };
        xcb_configure_window(c, held.frame,
            XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, place);
        xcb_map_window(c, id);
        xcb_map_window(c, held.frame);
        sync();
        return !exposed || QTest::qWaitForWindowExposed(window);
    }

    // Serves the application until the window is shown (a dialog opened meanwhile).
    bool settle(QWidget *window)
    {
        return until([&] { return !shownOnScreen(window).isNull(); });
    }

private:
    struct Held {
        bool requested = false;
        QRect asked;
        xcb_window_t frame = XCB_NONE;
    };

    template <typename Done> bool until(Done done)
    {
        QElapsedTimer clock;
        clock.start();
        while (!done()) {
            if (clock.elapsed() > 5000)
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            serve();
            QTest::qSleep(1);
        }
        return true;
    }

    void sync() { std::free(xcb_get_input_focus_reply(m_server.c(), xcb_get_input_focus(m_server.c()), nullptr)); }

    void serve()
    {
        xcb_connection_t *c = m_server.c();
        while (xcb_generic_event_t *event = xcb_poll_for_event(c)) {
            switch (event->response_type & 0x7f) {
            case XCB_MAP_REQUEST: {
                const xcb_window_t id = reinterpret_cast<xcb_map_request_event_t *>(event)->window;
                if (m_held.contains(id) && !m_held[id].requested) {
                    const auto geometry = owned(xcb_get_geometry_reply(c, xcb_get_geometry(c, id), nullptr));
                    m_held[id].requested = true;
                    if (geometry)
                        m_held[id].asked = QRect(geometry->x, geometry->y, geometry->width, geometry->height);
                } else if (!m_held.contains(id)) {
                    xcb_map_window(c, id);
                }
                break;
            }
            case XCB_CONFIGURE_REQUEST:
                configure(reinterpret_cast<xcb_configure_request_event_t *>(event));
                break;
            default:
                break;
            }
            std::free(event);
        }
        xcb_flush(c);
    }

    // A configure of a framed window moves its frame and tells the window, as managers do; any
    // other is done as asked.
    void configure(const xcb_configure_request_event_t *request)
    {
        xcb_connection_t *c = m_server.c();
        const xcb_window_t frame = m_held.value(request->window).frame;
        if (frame == XCB_NONE) {
            uint32_t values[7];
            int n = 0;
            const uint16_t mask = request->value_mask
                & (XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT
                    | XCB_CONFIG_WINDOW_BORDER_WIDTH);
            if (mask & XCB_CONFIG_WINDOW_X)
                values[n++] = uint32_t(request->x);
            if (mask & XCB_CONFIG_WINDOW_Y)
                values[n++] = uint32_t(request->y);
            if (mask & XCB_CONFIG_WINDOW_WIDTH)
                values[n++] = request->width;
            if (mask & XCB_CONFIG_WINDOW_HEIGHT)
                values[n++] = request->height;
            if (mask & XCB_CONFIG_WINDOW_BORDER_WIDTH)
                values[n++] = request->border_width;
            xcb_configure_window(c, request->window, mask, values);
            return;
        }
        const QRect now = m_server.shown(request->window);
        QRect wanted = now.isNull() ? m_held.value(request->window).asked : now;
        if (request->value_mask & XCB_CONFIG_WINDOW_X)
            wanted.moveLeft(request->x);
        if (request->value_mask & XCB_CONFIG_WINDOW_Y)
            wanted.moveTop(request->y);
        if (request->value_mask & XCB_CONFIG_WINDOW_WIDTH)
            wanted.setWidth(request->width);
        if (request->value_mask & XCB_CONFIG_WINDOW_HEIGHT)
            wanted.setHeight(request->height);
        const uint32_t framePlace[]
            = { uint32_t(wanted.x()), uint32_t(wanted.y()), uint32_t(wanted.width()), uint32_t(wanted.height()) };
        xcb_configure_window(c, frame,
            XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, framePlace);
        const uint32_t size[] = { uint32_t(wanted.width()), uint32_t(wanted.height()) };
        xcb_configure_window(c, request->window, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, size);
        xcb_configure_notify_event_t notify;
        std::memset(&notify, 0, sizeof notify);
        notify.response_type = XCB_CONFIGURE_NOTIFY;
        notify.event = request->window;
        notify.window = request->window;
        notify.x = int16_t(wanted.x());
        notify.y = int16_t(wanted.y());
        notify.width = uint16_t(wanted.width());
        notify.height = uint16_t(wanted.height());
        char wire[32] = {};
        std::memcpy(wire, &notify, sizeof notify);
        xcb_send_event(c, 0, request->window, XCB_EVENT_MASK_STRUCTURE_NOTIFY, wire);
    }

    Connection m_server;
    bool m_running = false;
    QHash<xcb_window_t, Held> m_held;
};

// openbox on the test's display, for as long as it lives.
class Openbox {
public:
    Openbox()
    {
        const QString program = QStandardPaths::findExecutable(QStringLiteral("openbox"));
        if (program.isEmpty()) {
            m_unmet = QStringLiteral("openbox is not installed (package openbox)");
            return;
        }

        // What it says (a menu file it lacks) is no part of the test's output.
        m_process.setStandardOutputFile(QProcess::nullDevice());
        m_process.setStandardErrorFile(QProcess::nullDevice());
        m_process.start(program, { QStringLiteral("--sm-disable") });
        // Ready once it manages a window of ours (it sets WM_STATE on it): the root window may
        // still name the manager of an earlier row, and a map asked for before the manager has
        // taken the root's requests is not its to manage.
        xcb_connection_t *c = m_server.c();
        const xcb_window_t probe = xcb_generate_id(c);
        xcb_create_window(c, XCB_COPY_FROM_PARENT, probe, m_server.root(), 10, 10, 20, 20, 0,
            XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
        QElapsedTimer clock;
        clock.start();
        qint64 asked = -1000;
        while (!m_server.hasProperty(probe, "WM_STATE")) {
            if (clock.elapsed() > 10000 || m_process.state() == QProcess::NotRunning) {
                m_unmet = QStringLiteral("openbox did not start: %1").arg(m_process.errorString());
                break;
            }
            if (clock.elapsed() - asked > 200) {
                xcb_unmap_window(c, probe);
                xcb_map_window(c, probe);
                xcb_flush(c);
                asked = clock.elapsed();
            }
            QTest::qWait(10);
        }
        xcb_destroy_window(c, probe);
        xcb_flush(c);
    }
    ~Openbox()
    {
        m_process.terminate();
        if (!m_process.waitForFinished(5000))
            m_process.kill();
        m_process.waitForFinished(1000);
    }
    QString unmet() const { return m_unmet; }

private:
    Connection m_server;
    QProcess m_process;
    QString m_unmet;
};

// The manager a row names, for as long as the row runs (declared before the row's windows,
// so it outlives them).
class RowWindowManager {
public:
    explicit RowWindowManager(const QString &kind)
        : m_kind(kind)
    {
        if (kind.isEmpty()) {
            if (onOwnDisplay())
                m_unmet = QStringLiteral("placed by the test: runs offscreen");
            return;
        }
        if (!onOwnDisplay()) {
            m_unmet = QStringLiteral("needs an X display of its own: the test's _display run");
            return;
        }
        if (kind == QLatin1String("openbox")) {
            m_openbox = std::make_unique<Openbox>();
            m_unmet = m_openbox->unmet();
        } else if (kind == QLatin1String("no manager")) {
            // The manager of an earlier row has closed its connection by now.
        } else {
            m_stepped = std::make_unique<SteppedWindowManager>();
            if (!m_stepped->running())
                m_unmet = QStringLiteral("another window manager holds the display");
        }
    }

    // Why the row cannot run here; empty when it can.
    QString unmet() const { return m_unmet; }
    // The windows are shown by the test's X server (the server's word is their place).
    bool placesWindows() const { return !m_kind.isEmpty(); }

    // Shows a window for the first time, placed by the row's manager.
    bool showFirstTime(QWidget *window)
    {
        if (m_stepped)
            return m_stepped->showLate(window, !m_kind.endsWith(QLatin1String("at once")));
        window->show();
        return QTest::qWaitForWindowExposed(window);
    }

    // Returns once a window shown meanwhile (a dialog being answered) is on the screen.
    bool settle(QWidget *window)
    {
        if (m_stepped)
            return m_stepped->settle(window);
        if (placesWindows())
            return QTest::qWaitForWindowExposed(window);
        return true;
    }

private:
    QString m_kind;
    QString m_unmet;
    std::unique_ptr<Openbox> m_openbox;
    std::unique_ptr<SteppedWindowManager> m_stepped;
};

} // namespace WindowManagers

#include "platform/WindowPlaces.h"

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QHash>
#include <QLoggingCategory>
#include <QMargins>
#include <QPointer>
#include <QRect>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <QX11Info>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace {
Q_LOGGING_CATEGORY(lcPlaces, "orvel.platform.windows")

template <typename Reply> using Owned = std::unique_ptr<Reply, decltype(&std::free)>;
template <typename Reply> Owned<Reply> owned(Reply *reply)
{
    return Owned<Reply>(reply, &std::free);
}

bool onX11()
{
    return QX11Info::isPlatformX11();
}

// Qt's own connection to the display it opened (not $DISPLAY's, which may name another): the
// events of our windows reach Qt there, and so does the word we send them. Replies are read
// by us; events never are (Qt's event thread reads them), and each request whose error Qt
// would otherwise hear of is a checked one whose error we read. Nothing is done at exit: the
// connection is Qt's to close.
class Server {
public:
    // Null off X11, without the application (whose connection it is) or once the connection
    // has failed (the display gone): no traffic then.
    static Server *get()
    {
        if (!qApp || !onX11())
            return nullptr;
        static Server server(QX11Info::connection(), QX11Info::appRootWindow());
        if (!server.m_c || xcb_connection_has_error(server.m_c))
            return nullptr;
        return &server;
    }

    xcb_connection_t *c() const { return m_c; }
    xcb_window_t root() const { return m_root; }

    // Asked for when the server is first used (at the start), read when first needed.
    xcb_atom_t frameExtents()
    {
        if (m_atomAsked) {
            m_atomAsked = false;
            m_frameExtents = XCB_NONE;
            xcb_generic_error_t *error = nullptr;
            if (const auto atom = answer(xcb_intern_atom_reply(m_c, m_atomCookie, &error), error, "atom"))
                m_frameExtents = atom->atom;
        }
        return m_frameExtents;
    }

    // A request without a reply, whose error is read with the next replies (asking at once
    // would cost a round trip).
    void sent(xcb_void_cookie_t cookie) { m_unread.push_back(cookie); }
    void readErrors()
    {
        for (const xcb_void_cookie_t cookie : std::exchange(m_unread, {}))
            logError(xcb_request_check(m_c, cookie), "place sent");
    }

    // A reply owned; an error in its place logged.
    template <typename Reply> static Owned<Reply> answer(Reply *reply, xcb_generic_error_t *error, const char *what)
    {
        logError(error, what);
        return owned(reply);
    }

private:
    static void logError(xcb_generic_error_t *error, const char *what)
    {
        if (!error)
            return;
        // A window destroyed meanwhile is no fault; anything else is worth a line.
        if (error->error_code == XCB_WINDOW || error->error_code == XCB_DRAWABLE)
            qCDebug(lcPlaces) << "window gone while asked about:" << what;
        else
            qCWarning(lcPlaces).nospace() << "X error " << int(error->error_code) << " on the " << what << " request ("
                                          << int(error->major_code) << "." << error->minor_code << ")";
        std::free(error);
    }

    Server(xcb_connection_t *c, xcb_window_t root)
        : m_c(c)
        , m_root(root)
    {
        if (!m_c || xcb_connection_has_error(m_c))
            return;
        const char name[] = "_NET_FRAME_EXTENTS";
        m_atomCookie = xcb_intern_atom(m_c, 0, uint16_t(sizeof name - 1), name);
        m_atomAsked = true;
        xcb_flush(m_c);
    }

    xcb_connection_t *m_c = nullptr;
    xcb_window_t m_root = XCB_NONE;
    xcb_intern_atom_cookie_t m_atomCookie {};
    bool m_atomAsked = false;
    xcb_atom_t m_frameExtents = XCB_NONE;
    std::vector<xcb_void_cookie_t> m_unread;
};

// Where the server shows a window, in its pixels: the client area, and what the window
// manager's frame adds around it (as the manager says in _NET_FRAME_EXTENTS, else measured).
struct Shown {
    QRect area;
    std::optional<QMargins> frame;
};

// For a manager that does not say what its frame adds: the window's outermost ancestor below
// the root is the frame (none without a manager). One round trip a level above the window's
// parent, whose place is asked together with its own parent.
std::optional<QMargins> frameAround(Server &server, xcb_window_t parent, const QRect &area)
{
    xcb_connection_t *c = server.c();
    if (parent == server.root() || parent == XCB_NONE)
        return QMargins();
    for (int depth = 0; depth < 8; ++depth) {
        const auto treeCookie = xcb_query_tree(c, parent);
        const auto geometryCookie = xcb_get_geometry(c, parent);
        const auto atCookie = xcb_translate_coordinates(c, parent, server.root(), 0, 0);
        xcb_generic_error_t *error = nullptr;
        const auto tree = Server::answer(xcb_query_tree_reply(c, treeCookie, &error), error, "frame's parent");
        const auto geometry = Server::answer(xcb_get_geometry_reply(c, geometryCookie, &error), error, "frame");
        const auto at = Server::answer(xcb_translate_coordinates_reply(c, atCookie, &error), error, "frame's place");
        if (!tree || !geometry || !at)
            return std::nullopt;
        if (tree->parent == server.root() || tree->parent == XCB_NONE) {
            const int border = geometry->border_width;
            const QRect frame(
                at->dst_x - border, at->dst_y - border, geometry->width + 2 * border, geometry->height + 2 * border);
            return QMargins(area.left() - frame.left(), area.top() - frame.top(), frame.right() - area.right(),
                frame.bottom() - area.bottom());
        }
        parent = tree->parent;
    }
    return std::nullopt;
}

// Everything the answer needs is asked at once: one round trip when the manager says what its
// frame adds, as managers that follow the desktop standards do.
std::optional<Shown> shown(xcb_window_t window)
{
    Server *server = Server::get();
    if (!server)
        return std::nullopt;
    xcb_connection_t *c = server->c();
    const xcb_atom_t extentsAtom = server->frameExtents();
    const auto attributesCookie = xcb_get_window_attributes(c, window);
    const auto geometryCookie = xcb_get_geometry(c, window);
    const auto translateCookie = xcb_translate_coordinates(c, window, server->root(), 0, 0);
    const auto treeCookie = xcb_query_tree(c, window);
    std::optional<xcb_get_property_cookie_t> extentsCookie;
    if (extentsAtom != XCB_NONE)
        extentsCookie = xcb_get_property(c, 0, window, extentsAtom, XCB_ATOM_CARDINAL, 0, 4);
    xcb_generic_error_t *error = nullptr;
    const auto attributes
        = Server::answer(xcb_get_window_attributes_reply(c, attributesCookie, &error), error, "attributes");
    const auto geometry = Server::answer(xcb_get_geometry_reply(c, geometryCookie, &error), error, "geometry");
    const auto translated = Server::answer(xcb_translate_coordinates_reply(c, translateCookie, &error), error, "place");
    const auto tree = Server::answer(xcb_query_tree_reply(c, treeCookie, &error), error, "parent");
    Owned<xcb_get_property_reply_t> extents(nullptr, &std::free);
    if (extentsCookie)
        extents = Server::answer(xcb_get_property_reply(c, *extentsCookie, &error), error, "frame extents");
    // The words sent before these requests have been answered by now.
    server->readErrors();
    // A window gone meanwhile answers with errors: nothing to tell.
    if (!attributes || !geometry || !translated || !tree || attributes->map_state != XCB_MAP_STATE_VIEWABLE)
        return std::nullopt;
    Shown place { QRect(translated->dst_x, translated->dst_y, geometry->width, geometry->height), std::nullopt };
    if (extents && extents->format == 32 && xcb_get_property_value_length(extents.get()) == 16) {
        const auto *sides = static_cast<const uint32_t *>(xcb_get_property_value(extents.get()));
        // left, right, top, bottom
        place.frame = QMargins(int(sides[0]), int(sides[2]), int(sides[1]), int(sides[3]));
    } else {
        place.frame = frameAround(*server, tree->parent, place.area);
    }
    return place;
}

// Qt's positions are in its own pixels: scaled about the screen's origin.
QPoint toServer(const QWindow *window, const QPoint &point)
{
    const qreal factor = window->devicePixelRatio();
    const QPoint origin = window->screen() ? window->screen()->geometry().topLeft() : QPoint();
    return ((point - origin) * factor) + origin;
}

QPoint fromServer(const QWindow *window, const QPoint &point)
{
    const qreal factor = window->devicePixelRatio();
    const QPoint origin = window->screen() ? window->screen()->geometry().topLeft() : QPoint();
    return ((point - origin) / factor) + origin;
}

// Windows the window manager never frames keep the place Qt gives them.
bool placedByTheWindowManager(const QWindow *window)
{
    const Qt::WindowType type = window->type();
    return type != Qt::Popup && type != Qt::ToolTip && type != Qt::SplashScreen
        && !window->flags().testFlag(Qt::BypassWindowManagerHint);
}

// Tells Qt where the window is, in the message a window manager sends after a move. Qt also
// takes it as the cue to ask again what the frame adds around the window, which it may have
// asked while the frame was still being made.
void tell(QWindow *window, const QRect &area)
{
    const xcb_window_t id = xcb_window_t(window->winId());
    xcb_configure_notify_event_t notify;
    std::memset(&notify, 0, sizeof notify);
    notify.response_type = XCB_CONFIGURE_NOTIFY;
    notify.event = id;
    notify.window = id;
    notify.above_sibling = XCB_NONE;
    notify.x = int16_t(area.x());
    notify.y = int16_t(area.y());
    notify.width = uint16_t(area.width());
    notify.height = uint16_t(area.height());
    // An event goes on the wire as 32 bytes; with no event mask only the window's own client,
    // the application, gets it.
    char wire[32] = {};
    static_assert(sizeof notify <= sizeof wire, "a configure notify fits an event");
    std::memcpy(wire, &notify, sizeof notify);
    Server *server = Server::get();
    if (!server)
        return;
    // Checked: an error (the window gone meanwhile) comes to us, not to Qt's event queue.
    server->sent(xcb_send_event_checked(server->c(), 0, id, XCB_EVENT_MASK_NO_EVENT, wire));
    xcb_flush(server->c());
}

// Where the server shows the window, for a window a window manager places that is shown;
// Qt is told when it has the place wrong, and with "always" in any case.
std::optional<Shown> check(QWindow *window, bool always)
{
    if (!window->handle() || !window->isVisible() || !placedByTheWindowManager(window))
        return std::nullopt;
    const std::optional<Shown> place = shown(xcb_window_t(window->winId()));
    if (!place)
        return std::nullopt;
    const QPoint known = window->geometry().topLeft();
    const bool wrong = toServer(window, known) != place->area.topLeft();
    if (wrong)
        qCDebug(lcPlaces).noquote() << "window" << window->title() << "is shown at" << place->area.topLeft() << "not at"
                                    << known << ": Qt is told";
    if (wrong || always)
        tell(window, place->area);
    return place;
}

QWindow *topLevelWindow(xcb_window_t id)
{
    for (QWindow *window : QGuiApplication::topLevelWindows())
        if (window->handle() && xcb_window_t(window->winId()) == id)
            return window;
    return nullptr;
}

// Notes the windows that were mapped, framed or configured, and looks at them once the events
// of that batch have reached Qt. A window just mapped is told where it is in any case: that is
// when a manager that framed it late has placed it, and Qt may have asked about its frame
// before the frame was done.
class Watcher : public QObject, public QAbstractNativeEventFilter {
public:
    bool nativeEventFilter(const QByteArray &eventType, void *message, long *) override
    {
        if (eventType != "xcb_generic_event_t")
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        const bool synthetic = event->response_type & 0x80;
        xcb_window_t window = XCB_NONE;
        bool mapped = false;
        switch (event->response_type & 0x7f) {
        case XCB_MAP_NOTIFY: {
            const auto *map = reinterpret_cast<const xcb_map_notify_event_t *>(event);
            if (map->event == map->window) {
                window = map->window;
                mapped = true;
            }
            break;
        }
        case XCB_REPARENT_NOTIFY: {
            const auto *reparent = reinterpret_cast<const xcb_reparent_notify_event_t *>(event);
            if (reparent->event == reparent->window)
                window = reparent->window;
            break;
        }
        case XCB_CONFIGURE_NOTIFY: {
            // A manager's own word (synthetic) is the place; a server's one is what Qt asks after.
            const auto *configure = reinterpret_cast<const xcb_configure_notify_event_t *>(event);
            if (!synthetic && configure->event == configure->window)
                window = configure->window;
            break;
        }
        default:
            break;
        }
        if (window == XCB_NONE)
            return false;
        m_pending[window] = m_pending.value(window) || mapped;
        if (!m_scheduled) {
            m_scheduled = true;
            QMetaObject::invokeMethod(
                this, [this] { look(); }, Qt::QueuedConnection);
        }
        return false;
    }

private:
    void look()
    {
        m_scheduled = false;
        const QHash<xcb_window_t, bool> pending = std::exchange(m_pending, {});
        for (auto it = pending.cbegin(); it != pending.cend(); ++it)
            if (QWindow *window = topLevelWindow(it.key()))
                check(window, it.value());
    }

    QHash<xcb_window_t, bool> m_pending;
    bool m_scheduled = false;
};

} // namespace

void WindowPlaces::watch()
{
    static QPointer<Watcher> watcher;
    if (watcher || !qApp || !Server::get())
        return;
    watcher = new Watcher;
    watcher->setParent(qApp);
    qApp->installNativeEventFilter(watcher);
}

QPoint WindowPlaces::offset(const QWidget *widget)
{
    if (!widget || !onX11())
        return QPoint();
    const QWidget *top = widget->window();
    QWindow *window = top->windowHandle();
    if (!window || !top->isVisible())
        return QPoint();
    const std::optional<Shown> place = check(window, false);
    if (!place)
        return QPoint();
    return fromServer(window, place->area.topLeft()) - window->geometry().topLeft();
}

QPoint WindowPlaces::mapToScreen(const QWidget *widget, const QPoint &local)
{
    if (!widget)
        return local;
    return widget->mapToGlobal(local) + offset(widget);
}

QRect WindowPlaces::frameGeometry(const QWidget *window)
{
    if (!window)
        return QRect();
    const QWidget *top = window->window();
    QWindow *handle = top->windowHandle();
    if (!onX11() || !handle || !top->isVisible())
        return top->frameGeometry();
    const std::optional<Shown> place = check(handle, false);
    if (!place)
        return top->frameGeometry();
    const qreal factor = handle->devicePixelRatio();
    const QRect area(fromServer(handle, place->area.topLeft()), place->area.size() / factor);
    if (!place->frame) {
        // The frame could not be asked about: what Qt found around the window.
        const QRect qtArea = top->geometry();
        const QRect qtFrame = top->frameGeometry();
        return area.marginsAdded(QMargins(qtArea.left() - qtFrame.left(), qtArea.top() - qtFrame.top(),
            qtFrame.right() - qtArea.right(), qtFrame.bottom() - qtArea.bottom()));
    }
    const QMargins &frame = *place->frame;
    return area.marginsAdded(QMargins(qRound(frame.left() / factor), qRound(frame.top() / factor),
        qRound(frame.right() / factor), qRound(frame.bottom() / factor)));
}

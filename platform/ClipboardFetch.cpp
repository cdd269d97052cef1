#include "platform/ClipboardFetch.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QList>
#include <QPointer>
#include <QTimer>
#include <QX11Info>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

xcb_atom_t clipboardAtom(xcb_connection_t *connection, const char *name)
{
    const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name);
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

// One `after` still waiting.
struct ClipboardWait {
    QPointer<QObject> context;
    quint64 from = 0;
    bool leastPassed = false;
    bool done = false;
    std::function<void()> then;
};

// Sees the clipboard requests on Qt's connection before Qt answers them.
class ClipboardWatch : public QObject, public QAbstractNativeEventFilter {
public:
    explicit ClipboardWatch(xcb_connection_t *connection)
        : m_clipboard(clipboardAtom(connection, "CLIPBOARD"))
        , m_targets(clipboardAtom(connection, "TARGETS"))
        , m_timestamp(clipboardAtom(connection, "TIMESTAMP"))
    {
    }

    // Content fetches seen so far: a wait counts those after its start.
    quint64 fetches() const { return m_fetches; }

    void add(const std::shared_ptr<ClipboardWait> &wait) { m_waits << wait; }

    // Runs the wait's work once its time and a fetch allow, or at once when `now`.
    void settle(const std::shared_ptr<ClipboardWait> &wait, bool now)
    {
        if (wait->done || !(now || (wait->leastPassed && m_fetches > wait->from)))
            return;
        wait->done = true;
        m_waits.removeAll(wait);
        if (!wait->context)
            return;
        // Our answer, sent on Qt's connection, is taken by the server before what the work
        // sends on another connection (a synthesised key).
        if (QX11Info::isPlatformX11() && QX11Info::connection()) {
            xcb_connection_t *connection = QX11Info::connection();
            std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
        }
        wait->then();
    }

    bool nativeEventFilter(const QByteArray &type, void *message, long *) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        if ((event->response_type & 0x7f) != XCB_SELECTION_REQUEST)
            return false;
        const auto *request = reinterpret_cast<const xcb_selection_request_event_t *>(event);
        // Asking which forms we offer, or since when we own it, fetches no text yet.
        if (request->selection != m_clipboard || request->target == m_targets || request->target == m_timestamp)
            return false;
        ++m_fetches;
        // Qt answers once this returns: the waits go after that answer.
        QTimer::singleShot(0, this, [this] {
            const QList<std::shared_ptr<ClipboardWait>> waits = m_waits;
            for (const std::shared_ptr<ClipboardWait> &wait : waits)
                settle(wait, false);
        });
        return false;
    }

private:
    xcb_atom_t m_clipboard;
    xcb_atom_t m_targets;
    xcb_atom_t m_timestamp;
    quint64 m_fetches = 0;
    QList<std::shared_ptr<ClipboardWait>> m_waits;
};

ClipboardWatch *clipboardWatch()
{
    static QPointer<ClipboardWatch> made;
    if (made || !qApp || !QX11Info::isPlatformX11() || !QX11Info::connection())
        return made;
    made = new ClipboardWatch(QX11Info::connection());
    made->setParent(qApp);
    qApp->installNativeEventFilter(made);
    return made;
}

} // namespace

void ClipboardFetch::after(QObject *context, int leastMs, int mostMs, std::function<void()> then)
{
    ClipboardWatch *watch = clipboardWatch();
    if (!watch) {
        QTimer::singleShot(leastMs, context, std::move(then));
        return;
    }
    auto wait = std::make_shared<ClipboardWait>();
    wait->context = context;
    wait->from = watch->fetches();
    wait->then = std::move(then);
    watch->add(wait);
    const QPointer<ClipboardWatch> watching(watch);
    QTimer::singleShot(leastMs, watch, [wait, watching] {
        wait->leastPassed = true;
        if (watching)
            watching->settle(wait, false);
    });
    QTimer::singleShot(mostMs, watch, [wait, watching] {
        if (watching)
            watching->settle(wait, true);
    });
}

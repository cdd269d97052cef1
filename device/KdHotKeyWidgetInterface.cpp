/*
 * Creates and owns the console's touch screens and passes on each screen's signals with the
 * sending screen's id put in front. init builds the screens with ids 0 up to count minus one, then
 * connects every listed screen to this object's slots. Each slot looks up the id from the sender
 * and re-emits. uninit deletes the screens and also runs from the destructor, so a later init
 * starts from an empty list.
 */
#include "device/KdHotKeyWidgetInterface.h"

#include <QtDebug>

KdHotKeyWidgetInterface::KdHotKeyWidgetInterface(KdSdk::KdCore *core, QObject *parent)
    : QObject(parent)
    , m_core(core)
{
}

KdHotKeyWidgetInterface::~KdHotKeyWidgetInterface()
{
    uninit();
}

bool KdHotKeyWidgetInterface::init(int count)
{
    // A count above kMaxScreens fails before any screen exists; zero or a negative count creates
    // none and still returns true.
    if (count > kMaxScreens) {
        qCritical("[%s] hot key widget is over limit.", Q_FUNC_INFO);
        return false;
    }
    for (int id = 0; id < count; ++id) {
        // Screens get no Qt parent: this object owns them through m_screens and deletes them in
        // uninit.
        auto *screen = new KdScreen(m_core, id, nullptr);
        screen->init();
        m_screens.append(screen);
    }
    // Connecting runs over the whole list, and Qt::UniqueConnection keeps a screen from being
    // connected twice if init runs again without uninit.
    for (int id = 0; id < m_screens.size(); ++id) {
        Screen *screen = findScreen(id);
        if (!screen)
            continue;
        connect(screen, &Screen::touched, this, &KdHotKeyWidgetInterface::onTouched, Qt::UniqueConnection);
        connect(screen, &Screen::triggered, this, &KdHotKeyWidgetInterface::onTriggered, Qt::UniqueConnection);
        connect(screen, &Screen::screenKeyDown, this, &KdHotKeyWidgetInterface::onScreenKeyDown, Qt::UniqueConnection);
        connect(screen, &Screen::screenKeyUp, this, &KdHotKeyWidgetInterface::onScreenKeyUp, Qt::UniqueConnection);
        connect(screen, &Screen::eventReceived, this, &KdHotKeyWidgetInterface::onEventReceived, Qt::UniqueConnection);
        // Signal-to-signal forwarding leaves the arguments as they are, so the sender carried by
        // deviceTask stays the screen's own.
        connect(screen, &Screen::deviceTask, this, &KdHotKeyWidgetInterface::deviceTask, Qt::UniqueConnection);
    }
    return true;
}

void KdHotKeyWidgetInterface::uninit()
{
    // Afterwards findScreen returns null and count is 0 until the next init.
    qDeleteAll(m_screens);
    m_screens.clear();
}

Screen *KdHotKeyWidgetInterface::findScreen(int id) const
{
    for (Screen *screen : m_screens) {
        if (screen->getId() == id)
            return screen;
    }
    return nullptr;
}

void KdHotKeyWidgetInterface::setGridRule(int columns, int rows)
{
    for (Screen *screen : m_screens)
        screen->setGridRule(columns, rows);
}

int KdHotKeyWidgetInterface::senderId() const
{
    // The sender is only known inside a call delivered by a signal; a direct call, or a sender
    // that is not a Screen, gives -1.
    auto *screen = qobject_cast<Screen *>(sender());
    return screen ? screen->getId() : -1;
}

void KdHotKeyWidgetInterface::onTouched(double x, double y)
{
    emit touched(senderId(), x, y);
}

void KdHotKeyWidgetInterface::onTriggered(int column, int row)
{
    emit triggered(senderId(), column, row);
}

void KdHotKeyWidgetInterface::onScreenKeyDown(int column, int row)
{
    emit screenKeyDown(senderId(), column, row);
}

void KdHotKeyWidgetInterface::onScreenKeyUp(int column, int row)
{
    emit screenKeyUp(senderId(), column, row);
}

void KdHotKeyWidgetInterface::onEventReceived(Screen::EVENT event)
{
    emit screenEvent(senderId(), event);
}

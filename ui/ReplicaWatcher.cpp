#include "ui/ReplicaWatcher.h"

#include <QChildEvent>
#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

ReplicaWatcher::ReplicaWatcher(QWidget *stage, QWidget *root, QObject *parent)
    : QObject(parent)
    , m_stage(stage)
{
    m_stage->installEventFilter(this);
    watch(root);
}

void ReplicaWatcher::watch(QObject *object)
{
    if (!object->isWidgetType())
        return;
    object->installEventFilter(this); // installing again only moves it to the front
    for (QObject *child : object->children())
        watch(child);
}

bool ReplicaWatcher::takeChanged()
{
    QCoreApplication::sendPostedEvents(m_stage, QEvent::UpdateRequest);
    const bool changed = m_changed;
    m_changed = false;
    return changed;
}

bool ReplicaWatcher::isWatching() const
{
    return m_stage->isVisible();
}

bool ReplicaWatcher::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::UpdateRequest:
        if (watched == m_stage)
            m_changed = true;
        break;
    case QEvent::ChildAdded:
        if (watched != m_stage) {
            // A widget moved in with its own children; one still being built is watched as
            // it is, its later children arrive here one by one.
            watch(static_cast<QChildEvent *>(event)->child());
            m_changed = true;
        }
        break;
    case QEvent::ChildRemoved:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::ShowToParent:
    case QEvent::HideToParent:
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::ZOrderChange:
        if (watched != m_stage)
            m_changed = true;
        break;
    default:
        break;
    }
    return false;
}

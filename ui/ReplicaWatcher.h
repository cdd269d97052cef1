#pragma once

#include <QObject>

class QWidget;

// Tells whether anything drawn on the replica may have changed since it was last asked, so
// that an unchanged replica is not drawn again. The replica lives in a window of its own
// that never reaches the screen: every repaint a widget on it asks for (a new text, a new
// picture, a meter or an animation frame) reaches that window as an update request, shown
// main window or not. That window is too small to show anything, so moves, shows, hides,
// restacking and children coming and going, which Qt clips to it before asking for a
// repaint, are watched on every widget of the replica instead.
class ReplicaWatcher : public QObject {
    Q_OBJECT
public:
    // `stage` is the replica's window, `root` the replica inside it.
    ReplicaWatcher(QWidget *stage, QWidget *root, QObject *parent = nullptr);

    // True once after anything changed; repaints still waiting in the event queue count.
    bool takeChanged();
    // Whether the replica can be watched at all (its window is closed at quit).
    bool isWatching() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void watch(QObject *object);

    QWidget *m_stage;
    bool m_changed = true;
};

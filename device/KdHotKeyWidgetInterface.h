#pragma once

#include <QList>
#include <QObject>
#include <QVariant>

#include "device/KdScreen.h"

namespace KdSdk {
class KdCore;
}

// The touch screens of one console (this console has one, id 0): owns them and
// re-emits their signals with the screen id in front. Main thread only.
class KdHotKeyWidgetInterface : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxScreens = 1;

    KdHotKeyWidgetInterface(KdSdk::KdCore *core, QObject *parent = nullptr);
    ~KdHotKeyWidgetInterface() override;

    bool init(int count);
    void uninit();
    Screen *findScreen(int id) const;
    int count() const { return m_screens.size(); }
    void setGridRule(int columns, int rows);

signals:
    void touched(int screen, double x, double y);
    void triggered(int screen, int column, int row);
    void screenKeyDown(int screen, int column, int row);
    void screenKeyUp(int screen, int column, int row);
    void screenEvent(int screen, KdScreen::EVENT event);
    void deviceTask(QObject *sender, int task, const QVariant &value);

public slots:
    void onTouched(double x, double y);
    void onTriggered(int column, int row);
    void onScreenKeyDown(int column, int row);
    void onScreenKeyUp(int column, int row);
    void onEventReceived(Screen::EVENT event);

private:
    int senderId() const;

    KdSdk::KdCore *m_core;
    QList<Screen *> m_screens;
};

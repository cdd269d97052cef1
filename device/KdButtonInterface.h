#pragma once

#include <QList>
#include <QObject>

#include "device/KdButton.h"

namespace KdSdk {
class KdCore;
}

// The console's function keys. Only one key at a time produces events: presses of
// other keys while one is held are dropped.
class KdButtonInterface : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxButtons = 8;

    KdButtonInterface(KdSdk::KdCore *core, QObject *parent = nullptr);
    ~KdButtonInterface() override;

    bool init(int count);
    void uninit();
    KdButton *findButton(int id) const;
    int count() const { return m_buttons.size(); }

signals:
    void buttonEvent(int id, KdButton::Event event);

public slots:
    void onButtonStatusChanged(quint8 mask);
    void onClicked(ClickableButton::Event event);

private:
    KdSdk::KdCore *m_core;
    QList<KdButton *> m_buttons;
    int m_heldButton = -1;
};

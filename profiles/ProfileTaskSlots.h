#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <QVector>

// The pending values of the profile worker: the latest value per code and per what the
// value addresses (a deck of a profile, a knob of a deck, a reverb preset, an equaliser
// band), so that a burst of one knob costs one write and a second knob's change within
// the same burst is not lost. Not locked itself: the worker guards it.
class ProfileTaskSlots {
public:
    // 1 deck volume, 2 knob volume, 3 knob mute, 4 echo, 5 reverb, 6 noise gate,
    // 7 compressor, 8 equaliser band.
    static constexpr int kFirstCode = 1;
    static constexpr int kLastCode = 8;

    struct Task {
        int code = 0;
        QVariant value;
    };

    // Keeps value as the latest of its code and address; false, storing nothing, for a
    // code outside 1 to 8.
    bool post(int code, const QVariant &value);
    // The pending tasks in code order, within a code in the order their addresses were
    // first posted; none is pending afterwards.
    QList<Task> take();
    bool isEmpty() const;

private:
    struct Pending {
        QString address;
        QVariant value;
    };
    // What a value of the code addresses; values with equal addresses replace each other.
    static QString address(int code, const QVariant &value);

    QVector<Pending> m_pending[kLastCode - kFirstCode + 1];
};

#include "profiles/ProfileTaskSlots.h"

#include <QStringList>

namespace {

// How many leading list elements name what a value of the code addresses.
int addressLength(int code)
{
    switch (code) {
    case 1: // profile id, deck
    case 8: // preset, band
        return 2;
    case 2: // profile id, deck, knob
    case 3:
        return 3;
    case 5: // preset
        return 1;
    default: // one set of values per effect
        return 0;
    }
}

} // namespace

QString ProfileTaskSlots::address(int code, const QVariant &value)
{
    const QVariantList list = value.toList();
    QStringList parts;
    for (int i = 0; i < addressLength(code); ++i)
        parts.append(list.value(i).toString());
    // A separator no id or number contains.
    return parts.join(QChar(0x1f));
}

bool ProfileTaskSlots::post(int code, const QVariant &value)
{
    if (code < kFirstCode || code > kLastCode)
        return false;
    QVector<Pending> &pending = m_pending[code - kFirstCode];
    const QString key = address(code, value);
    for (Pending &entry : pending) {
        if (entry.address == key) {
            entry.value = value;
            return true;
        }
    }
    pending.append({ key, value });
    return true;
}

QList<ProfileTaskSlots::Task> ProfileTaskSlots::take()
{
    QList<Task> tasks;
    for (int code = kFirstCode; code <= kLastCode; ++code) {
        QVector<Pending> &pending = m_pending[code - kFirstCode];
        for (const Pending &entry : pending)
            tasks.append({ code, entry.value });
        pending.clear();
    }
    return tasks;
}

bool ProfileTaskSlots::isEmpty() const
{
    for (const QVector<Pending> &pending : m_pending) {
        if (!pending.isEmpty())
            return false;
    }
    return true;
}

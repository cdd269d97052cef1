/*
 * Turns text command lines into calls on the console input, the emulated device and the umockdev
 * bridge, answering each with one reply line. execute is the single entry, and the local socket
 * opened by listen feeds it line by line. Frame capture works by polling: setFrameFolder records
 * how many frames are already complete and starts a timer, and pollFrames writes only the frames
 * completed since then. For the input commands, every argument is range-checked before anything
 * reaches ConsoleInput, so an error reply means no input was sent.
 */
#include "ConsoleControl.h"

#include "ConsoleEmulator.h"
#include "ConsoleInput.h"
#include "UmockdevBridge.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtNetwork/QLocalServer>
#include <QtNetwork/QLocalSocket>

namespace KdEmu {

namespace {
// Frames completed between ticks are written at the next tick, as long as the console still keeps
// them.
constexpr int kFramePollMs = 50;
// Cap on one command line from a socket; unread data past it with no newline closes the
// connection.
constexpr int kMaxLineBytes = 4096;
// Gesture codes of the touch controller, and where a swipe runs on the 800 x 480 screen.
constexpr int kGestureNext = 20;
constexpr int kGestureMiddle = 24;
constexpr int kGestureBack = 28;
// A swipe covers the middle half of the width, 400 pixels, passing x = 400 on the way.
constexpr uint16_t kSwipeLeftX = 200;
constexpr uint16_t kSwipeRightX = 600;
constexpr uint16_t kSwipeY = 240;
} // namespace

ConsoleControl::ConsoleControl(UmockdevBridge *bridge, ConsoleEmulator *console, ConsoleInput *input, QObject *parent)
    : QObject(parent)
    , m_bridge(bridge)
    , m_console(console)
    , m_input(input)
{
    // Only setFrameFolder starts the timer; without a frame folder it never runs.
    m_framePoll.setInterval(kFramePollMs);
    connect(&m_framePoll, &QTimer::timeout, this, &ConsoleControl::pollFrames);
}

QString ConsoleControl::helpText()
{
    return QStringLiteral(
        "key <0-3> [down|up]       press and release a function key, or hold/let go\n"
        "touch <x> <y>             touch the screen (800 x 480), release to lift\n"
        "release                   lift the finger\n"
        "swipe next|back|middle    a whole swipe at once (touch, move, gesture, release): to the next\n"
        "                          page, the previous one or the middle one; swipe <code> sends that gesture\n"
        "gesture <code>            gesture code of the touch controller while touching: 20 swipe to the\n"
        "                          next page, 28 to the previous one, 24 to the middle one (OrvelHub ignores 16);\n"
        "                          OrvelHub takes it only from a touch shorter than 0.5 s, so touch, gesture\n"
        "                          and release must come that fast (from a script)\n"
        "knob <0-5> <0-20>         turn a knob to a value (0 = off, 20 = full)\n"
        "knob-press <0-5> [down|up] press and release a knob, or hold/let go\n"
        "frames <folder>           save every received frame there as frame-NNNNNN.jpg\n"
        "save <file>               save the last received frame\n"
        "unplug | plug             pull the cable or plug it back in\n"
        "journal [clear|times]     commands received, in order: c<code> console write (c10@<register>\n"
        "                          for register writes), q<code> read, a<code> audio, t timing fault,\n"
        "                          x rejected; times puts the monotonic clock's millisecond before each\n"
        "stats                     URB counters of the bridge\n"
        "quit                      stop the emulator (and the program it started)\n");
}

QString ConsoleControl::execute(const QString &line)
{
    // simplified() folds runs of spaces and tabs, so spacing does not matter. Only the command
    // word is lowercased here; arguments are lowercased where they are compared.
    const QStringList words = line.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.isEmpty())
        return QString();
    const QString command = words.first().toLower();
    // Parses argument i with base 0, so 0x10 reads as hex and 010 as octal. A missing argument or
    // one outside [low, high] sets *ok false.
    const auto number = [&words](int i, int low, int high, bool *ok) {
        const int value = words.value(i).toInt(ok, 0);
        *ok = *ok && value >= low && value <= high;
        return value;
    };
    // A missing word means a full press (*press true). Otherwise only "down" holds, so any other
    // word, such as "up", lets go.
    const auto holdState = [&words](int i, bool *press) {
        const QString word = words.value(i).toLower();
        *press = word.isEmpty();
        return word == QLatin1String("down");
    };
    bool ok = false;
    // Keys take 0-3 and knobs 0-5; the same down/up handling serves both.
    if (command == QLatin1String("key") || command == QLatin1String("knob-press")) {
        const bool key = command == QLatin1String("key");
        const int index = number(1, 0, key ? 3 : 5, &ok);
        if (!ok)
            return QStringLiteral("error: %1 needs an index 0-%2").arg(command).arg(key ? 3 : 5);
        bool press = false;
        const bool down = holdState(2, &press);
        const auto apply = [&](bool state) {
            if (key)
                m_input->setKey(index, state);
            else
                m_input->setKnobDown(index, state);
        };
        // A bare press sends down and then up at once, with nothing in between.
        if (press) {
            apply(true);
            apply(false);
        } else {
            apply(down);
        }
        return QStringLiteral("ok");
    }
    if (command == QLatin1String("touch")) {
        bool okY = false;
        // Coordinates accept the full 16-bit range, not only the screen size.
        const int x = number(1, 0, 0xffff, &ok);
        const int y = number(2, 0, 0xffff, &okY);
        if (!ok || !okY)
            return QStringLiteral("error: touch needs x and y");
        m_input->touch(uint16_t(x), uint16_t(y));
        return QStringLiteral("ok");
    }
    if (command == QLatin1String("release")) {
        m_input->release();
        return QStringLiteral("ok");
    }
    if (command == QLatin1String("gesture")) {
        // The code and then 0 go out at once, with no touch or release, so this only works while a
        // finger is down.
        const int code = number(1, 0, 255, &ok);
        if (!ok)
            return QStringLiteral("error: gesture needs a code 0-255");
        m_input->gesture(uint8_t(code));
        m_input->gesture(0); // the controller reports a gesture once
        return QStringLiteral("ok");
    }
    if (command == QLatin1String("swipe")) {
        // OrvelHub takes a gesture only from a touch shorter than half a second, which three
        // lines typed by hand never are: the whole swipe goes out as the panel reports it.
        const QString where = words.value(1).toLower();
        int code = 0;
        if (where == QLatin1String("next"))
            code = kGestureNext;
        else if (where == QLatin1String("back"))
            code = kGestureBack;
        else if (where == QLatin1String("middle"))
            code = kGestureMiddle;
        else if (const int value = number(1, 1, 255, &ok); ok)
            code = value;
        // Extra words are refused too, e.g. "swipe next now".
        if (code == 0 || words.size() != 2)
            return QStringLiteral("error: swipe needs next, back, middle or a gesture code 1-255");
        // A swipe to the next page moves the finger to the left, one back to the right.
        const bool leftward = code != kGestureBack;
        // Every code but kGestureBack, numeric ones included, runs from x 600 through 400 to 200.
        const uint16_t from = leftward ? kSwipeRightX : kSwipeLeftX;
        const uint16_t to = leftward ? kSwipeLeftX : kSwipeRightX;
        // Touch, move, gesture and release go out back to back in this one call.
        m_input->touch(from, kSwipeY);
        m_input->touch(uint16_t((from + to) / 2), kSwipeY);
        m_input->touch(to, kSwipeY);
        m_input->gesture(uint8_t(code));
        m_input->gesture(0); // the controller reports a gesture once
        m_input->release();
        return QStringLiteral("ok");
    }
    if (command == QLatin1String("knob")) {
        bool okValue = false;
        const int knob = number(1, 0, 5, &ok);
        const int value = number(2, 0, ConsoleInput::kKnobMaxValue, &okValue);
        if (!ok || !okValue)
            return QStringLiteral("error: knob needs an index 0-5 and a value 0-%1").arg(ConsoleInput::kKnobMaxValue);
        m_input->turnKnob(knob, uint8_t(value));
        return QStringLiteral("ok");
    }
    if (command == QLatin1String("frames")) {
        if (words.size() != 2)
            return QStringLiteral("error: frames needs a folder");
        return setFrameFolder(words.at(1)) ? QStringLiteral("ok") : QStringLiteral("error: cannot use that folder");
    }
    if (command == QLatin1String("save")) {
        if (words.size() != 2)
            return QStringLiteral("error: save needs a file name");
        // Only frames the console still keeps are counted, and save writes the newest.
        const int count = m_console->frames().frames().size();
        if (count == 0)
            return QStringLiteral("error: no frame received yet");
        return saveFrame(count - 1, words.at(1)) ? QStringLiteral("ok") : QStringLiteral("error: cannot write file");
    }
    if (command == QLatin1String("unplug")) {
        m_bridge->unplug();
        return QStringLiteral("ok");
    }
    if (command == QLatin1String("plug")) {
        // A second plug is refused here instead of being passed to the bridge.
        if (m_bridge->isPlugged())
            return QStringLiteral("error: already plugged in");
        return m_bridge->plug(m_console) ? QStringLiteral("ok") : QStringLiteral("error: ") + m_bridge->errorString();
    }
    if (command == QLatin1String("journal")) {
        if (words.value(1).toLower() == QLatin1String("clear")) {
            m_console->clearJournal();
            return QStringLiteral("ok");
        }
        // With "times" each entry carries the monotonic clock's millisecond (CLOCK_MONOTONIC, the
        // clock other processes read too), so a start-up can be laid out against its own log.
        const bool times = words.value(1).toLower() == QLatin1String("times");
        QStringList entries;
        for (const JournalEntry &entry : m_console->journal()) {
            // The count is remembered so that a time is only prefixed when this entry produced a
            // token.
            const int before = entries.size();
            // at() gives 0 past the end of short data, so a truncated entry still prints.
            const auto at = [&entry](int i) { return i < entry.data.size() ? uchar(entry.data.at(i)) : uchar(0); };
            const auto byte = [&at](int i) { return QStringLiteral("%1").arg(at(i), 2, 16, QLatin1Char('0')); };
            switch (entry.kind) {
            case JournalEntry::Command:
                // Reads are q, writes c; register writes name their first register.
                entries << QLatin1Char(at(0) & 0x80 ? 'q' : 'c') + byte(1)
                        + (at(1) == 0x10 ? QLatin1Char('@') + byte(2) : QString());
                break;
            case JournalEntry::AudioCommand:
                // Byte 3 of an audio report is the command code, the same byte handleSetFeature
                // dispatches on.
                entries << QLatin1Char('a') + byte(3);
                break;
            case JournalEntry::RegisterWrite: // already named by its command
                break;
            case JournalEntry::TimingViolation:
                entries << QStringLiteral("t");
                break;
            case JournalEntry::Rejected:
                entries << QStringLiteral("x");
                break;
            case JournalEntry::FeatureRead:
            case JournalEntry::FramePacket:
                break;
            }
            if (times && entries.size() > before)
                entries.last().prepend(QString::number(entry.timeNs / 1000000) + QLatin1Char(':'));
        }
        // trimmed() drops the space after "ok" when there are no tokens, so an empty journal
        // answers just "ok".
        return QStringLiteral("ok %1").arg(entries.join(QLatin1Char(' '))).trimmed();
    }
    if (command == QLatin1String("stats")) {
        const UmockdevBridge::Stats s = m_bridge->stats();
        return QStringLiteral("control %1 in %2 out %3 discarded %4 reaps %5 empty %6 unknown-ioctls %7 frames %8")
            .arg(s.controlUrbs)
            .arg(s.interruptInUrbs)
            .arg(s.interruptOutUrbs)
            .arg(s.discardedUrbs)
            .arg(s.reaps)
            .arg(s.emptyReaps)
            .arg(s.unknownIoctls)
            .arg(m_console->frames().completedFrames());
    }
    if (command == QLatin1String("help"))
        return helpText().trimmed();
    if (command == QLatin1String("quit")) {
        emit quitRequested();
        return QStringLiteral("ok");
    }
    return QStringLiteral("error: unknown command %1 (try help)").arg(command);
}

bool ConsoleControl::setFrameFolder(const QString &folder)
{
    // mkpath also succeeds for a folder that already exists.
    if (!QDir().mkpath(folder))
        return false;
    m_frameFolder = folder;
    // Frames completed before this call are skipped. m_savedFrames is not reset, so file numbering
    // continues from earlier captures.
    m_seenFrames = m_console->frames().completedFrames();
    m_framePoll.start();
    return true;
}

bool ConsoleControl::saveFrame(int index, const QString &path) const
{
    const QList<ReceivedFrame> frames = m_console->frames().frames();
    if (index < 0 || index >= frames.size())
        return false;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // Success requires every byte written; a short write counts as failure.
    return file.write(frames.at(index).data) == frames.at(index).data.size();
}

void ConsoleControl::pollFrames()
{
    // Example: 3 frames kept, 10 completed, 5 seen before. fresh is min(5, 3) = 3, so indices 0-2
    // are written and the two frames missed before them are lost.
    const int completed = m_console->frames().completedFrames();
    const int kept = m_console->frames().frames().size();
    // Only the last few frames are kept; older ones that were missed are gone.
    const int fresh = qMin(completed - m_seenFrames, kept);
    for (int i = kept - fresh; i < kept; ++i) {
        // Numbers grow across ticks and folder changes: frame-000001.jpg, frame-000002.jpg and so
        // on.
        const QString name = QStringLiteral("frame-%1.jpg").arg(++m_savedFrames, 6, 10, QLatin1Char('0'));
        if (!saveFrame(i, QDir(m_frameFolder).filePath(name)))
            qWarning("cannot save %s", qPrintable(name));
    }
    // Set even when a save failed, so a failed frame is not retried.
    m_seenFrames = completed;
}

bool ConsoleControl::listen(const QString &name)
{
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption); // our own user only
    if (!m_server->listen(name))
        return false;
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = m_server->nextPendingConnection()) {
            // Each socket is deleted after it disconnects.
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, socket, [this, socket] {
                // Several lines arriving in one read are answered one by one, in order.
                while (socket->canReadLine()) {
                    const QString line = QString::fromUtf8(socket->readLine(kMaxLineBytes));
                    socket->write(execute(line).toUtf8() + '\n');
                    socket->flush(); // a "quit" reply must leave before the emulator ends
                }
                // What is left here has no newline. Once it passes the cap, the client gets an
                // error and is dropped instead of the buffer growing.
                if (socket->bytesAvailable() > kMaxLineBytes) {
                    socket->write("error: line too long\n");
                    socket->disconnectFromServer();
                }
            });
        }
    });
    return true;
}

} // namespace KdEmu

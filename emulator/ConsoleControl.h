#pragma once

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QTimer>

class QLocalServer;

namespace KdEmu {

class ConsoleEmulator;
class ConsoleInput;
class UmockdevBridge;

// The text commands a person (or a script) uses to work the emulated console:
// one command per line on stdin or on a local control socket, one reply line each.
class ConsoleControl : public QObject {
    Q_OBJECT
public:
    ConsoleControl(UmockdevBridge *bridge, ConsoleEmulator *console, ConsoleInput *input, QObject *parent = nullptr);

    // Runs one command line and returns its reply ("ok", "error: ..." or a value).
    QString execute(const QString &line);
    // Writes every frame the console receives from now on into `folder`.
    bool setFrameFolder(const QString &folder);
    // Accepts command connections on a local socket (a path, or a name in the runtime folder).
    bool listen(const QString &name);

    static QString helpText();

signals:
    void quitRequested();

private:
    void pollFrames();
    bool saveFrame(int index, const QString &path) const;

    UmockdevBridge *m_bridge;
    ConsoleEmulator *m_console;
    ConsoleInput *m_input;
    QString m_frameFolder;
    int m_seenFrames = 0;
    int m_savedFrames = 0;
    QTimer m_framePoll;
    QLocalServer *m_server = nullptr;
};

} // namespace KdEmu

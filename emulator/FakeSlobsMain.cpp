// fake-slobs: the streaming application's JSON-RPC interface on 127.0.0.1, for trying the
// Streamlabs OBS buttons and web apps by hand. Commands on standard input change its model
// ("help").
#include "FakeSlobsServer.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QTextStream>

#include <cstdio>
#include <unistd.h>

using KdEmu::FakeSlobsServer;

namespace {
// Printed by the "help" command and appended to the command-line description; each line pairs a
// command's syntax with its effect.
const char kHelp[] = "list                                 the model, with ids\n"
                     "record | stream                      toggle recording or streaming\n"
                     "collection ID                        switch the active collection\n"
                     "scene ID                             switch the active scene\n"
                     "mute SOURCE-ID 0|1                   mute or unmute an audio source\n"
                     "visible SCENE-ID ITEM-ID 0|1         show or hide a scene item\n"
                     "rename-collection ID NAME            rename a collection\n"
                     "rename-source ID NAME                rename a source or scene\n"
                     "quit";

// Renders the model as an indented tree: the status line, then each collection with its scenes and
// their items, then its sources. "*" marks the active collection and, inside each collection, its
// active scene.
QString describe(const FakeSlobsServer &server)
{
    QString text;
    QTextStream out(&text);
    out << "recording " << server.recordingStatus() << ", streaming " << server.streamingStatus() << "\n";
    for (const FakeSlobsServer::Collection &c : server.collections()) {
        out << (c.id == server.activeCollectionId() ? "* " : "  ") << "collection " << c.name << " [" << c.id << "]\n";
        for (const FakeSlobsServer::Scene &s : c.scenes) {
            out << (s.id == c.activeSceneId ? "    * " : "      ") << "scene " << s.name << " [" << s.id << "]\n";
            for (const FakeSlobsServer::SceneItem &i : s.items)
                out << "          item [" << i.id << "] source " << i.sourceId << (i.visible ? "" : " (hidden)")
                    << "\n";
        }
        for (const FakeSlobsServer::Source &s : c.sources)
            out << "      source " << s.name << " [" << s.id << "]"
                << (s.audio ? (s.muted ? " audio, muted" : " audio") : "") << "\n";
    }
    // Trimming drops the final newline, so the caller's printf adds the only one.
    return text.trimmed();
}

// Runs one stdin line and returns the text to print, or an empty string for a blank line so
// nothing is printed. scene, mute, visible and rename-source act only on the collection that is
// active when the line is read.
QString execute(FakeSlobsServer &server, const QString &line)
{
    // Runs of spaces collapse, so a renamed name is rejoined with single spaces: "rename-source ID
    // My   Cam" stores "My Cam".
    const QStringList words = line.split(' ', Qt::SkipEmptyParts);
    if (words.isEmpty())
        return QString();
    const QString command = words[0];
    const QString active = server.activeCollectionId();
    if (command == "help")
        return kHelp;
    if (command == "list")
        return describe(server);
    if (command == "record") {
        // Any status but "offline", such as "starting", counts as on and switches to "offline".
        // This sets the status directly, without the transition states that toggleRecording sends.
        server.setRecordingStatus(server.recordingStatus() == "offline" ? "recording" : "offline");
        return "ok";
    }
    if (command == "stream") {
        server.setStreamingStatus(server.streamingStatus() == "offline" ? "live" : "offline");
        return "ok";
    }
    if (command == "collection" && words.size() == 2)
        return server.switchCollection(words[1]) ? "ok" : "error: no such collection";
    if (command == "scene" && words.size() == 2)
        return server.switchScene(active, words[1]) ? "ok" : "error: no such scene";
    // Only "1" mutes; "0" or any other word unmutes. A wrong number of words falls through to the
    // unknown-command reply.
    if (command == "mute" && words.size() == 3)
        return server.setMuted(active, words[1], words[2] == "1") ? "ok" : "error: no such source";
    if (command == "visible" && words.size() == 4)
        return server.setItemVisible(active, words[1], words[2], words[3] == "1") ? "ok" : "error: no such item";
    if (command == "rename-collection" && words.size() >= 3)
        return server.renameCollection(words[1], words.mid(2).join(' ')) ? "ok" : "error: no such collection";
    if (command == "rename-source" && words.size() >= 3) {
        const QString name = words.mid(2).join(' ');
        // The id is tried as a source first, then as a scene, both in the active collection.
        return server.renameSource(active, words[1], name) || server.renameScene(active, words[1], name)
            ? "ok"
            : "error: no such source";
    }
    if (command == "quit") {
        // quit only asks the event loop to stop, so "ok" is still printed before exec returns.
        QCoreApplication::quit();
        return "ok";
    }
    return "error: unknown command (try help)";
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("A stand-in for the streaming application's JSON-RPC interface.\n\n") + kHelp);
    parser.addHelpOption();
    // parser.value returns this default when the option is not given.
    QCommandLineOption port("port", "TCP port on 127.0.0.1 for the buttons (default 28194).", "port", "28194");
    QCommandLineOption wsPort(
        "ws-port", "WebSocket port on 127.0.0.1 for the web apps, at /api/websocket (default 59650).", "port", "59650");
    QCommandLineOption token(
        "token", "The token the web apps must give (default fake-slobs-token).", "text", "fake-slobs-token");
    // Defaults to the platform's generic data location; files go into
    // slobs-client/SceneCollections below it.
    QCommandLineOption data("data",
        "Folder that receives slobs-client/SceneCollections (default: the user's data folder).", "folder",
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
    parser.addOption(port);
    parser.addOption(wsPort);
    parser.addOption(token);
    parser.addOption(data);
    parser.process(app);

    // The data folder is set before the model loads so the single write at the end of
    // loadDefaultModel lands in it.
    FakeSlobsServer server;
    server.setDataFolder(parser.value(data));
    server.loadDefaultModel();
    // Text that is not a number reads as 0, which lets the system pick a free port; the port
    // actually bound is printed below.
    if (!server.listen(quint16(parser.value(port).toUInt()))) {
        std::fprintf(stderr, "fake-slobs: cannot listen on 127.0.0.1:%s\n", qPrintable(parser.value(port)));
        // Exit code 2 marks a port that could not be bound.
        return 2;
    }
    // The token is set before the WebSocket listener starts accepting web apps.
    server.setToken(parser.value(token));
    if (!server.listenWebSocket(quint16(parser.value(wsPort).toUInt()))) {
        std::fprintf(stderr, "fake-slobs: cannot listen on 127.0.0.1:%s\n", qPrintable(parser.value(wsPort)));
        return 2;
    }
    std::fprintf(stderr, "fake-slobs: listening on 127.0.0.1:%u, files in %s\n", server.port(),
        qPrintable(server.sceneCollectionsFolder()));
    // What OrvelHub's Streamlabs token dialog wants for the web apps.
    std::fprintf(stderr, "fake-slobs: web apps at ws://127.0.0.1:%u/api/websocket, token %s\n", server.webSocketPort(),
        qPrintable(server.token()));

    // Reading stdin through a notifier keeps command handling on the event loop, so stdin commands
    // never run while a network request is being handled.
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QByteArray pending;
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char buffer[4096];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof(buffer));
        // End of input or a read error turns the notifier off; otherwise it would keep firing at
        // end of input.
        if (n <= 0) {
            input.setEnabled(false); // keep serving without a terminal
            return;
        }
        // A read may end mid-line or hold several lines, so bytes accumulate and each complete
        // line runs in order while a partial line waits.
        pending.append(buffer, int(n));
        int end;
        while ((end = pending.indexOf('\n')) >= 0) {
            const QString reply = execute(server, QString::fromUtf8(pending.left(end)));
            pending.remove(0, end + 1);
            if (!reply.isEmpty())
                std::printf("%s\n", qPrintable(reply));
            // Flushing after each line lets a program reading through a pipe see replies at once.
            std::fflush(stdout);
        }
    });
    return app.exec();
}

// fake-vidorra: the fake recorder application on 127.0.0.1 (port 4459 unless told), for
// demos and trying OrvelHub's recorder buttons on a computer without the recorder.
#include "FakeRecorderServer.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTextStream>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("fake-vidorra"));
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("A fake recorder application on ws://127.0.0.1:<port>/Vidorra4?uid=fr.\n"
                       "Commands on standard input: record on|off | stream on|off | scene <name> |\n"
                       "scenes <current> <name>... | raw <text> | drop | stop | listen | quit"));
    parser.addHelpOption();
    parser.addOption({ QStringLiteral("port"), QStringLiteral("Port to listen on (0: any free port)."),
        QStringLiteral("port"), QString::number(FakeRecorderServer::kDefaultPort) });
    parser.process(app);

    FakeRecorderServer recorder;
    if (!recorder.listen(quint16(parser.value(QStringLiteral("port")).toUInt()))) {
        std::fprintf(
            stderr, "fake-vidorra: cannot listen on port %s\n", qPrintable(parser.value(QStringLiteral("port"))));
        return 1;
    }
    QTextStream out(stdout);
    // Prints the port actually bound, which is the one to use when "--port 0" let the system pick
    // a free port.
    out << "fake-vidorra listening on port " << recorder.port() << Qt::endl;
    QObject::connect(&recorder, &FakeWebSocketPeer::frameReceived, [&out](int connection, const QString &text) {
        // Echoes every frame a client sends on one line: simplified() collapses newlines and runs
        // of spaces, so pretty-printed JSON stays readable as a single "<connection text" row.
        out << "<" << connection << " " << QString(text).simplified() << Qt::endl;
    });

    // Standard input is read through a socket notifier, so commands are handled inside the Qt
    // event loop alongside WebSocket traffic.
    QSocketNotifier input(fileno(stdin), QSocketNotifier::Read);
    QTextStream in(stdin);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        const QString line = in.readLine();
        // A null line means end of input; turning the notifier off keeps it from firing again for
        // a stream that has nothing more to give.
        if (line.isNull()) {
            input.setEnabled(false);
            return;
        }
        const QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        const QString command = words.value(0);
        // Only the exact word "on" switches on; "off", any other word or a missing word all mean
        // off.
        const bool on = words.value(1) == QLatin1String("on");
        if (command == QLatin1String("record"))
            recorder.setRecording(on);
        else if (command == QLatin1String("stream"))
            recorder.setStreaming(on);
        else if (command == QLatin1String("scene") && words.size() > 1)
            recorder.switchScene(words.mid(1).join(QLatin1Char(' ')));
        else if (command == QLatin1String("scenes") && words.size() > 2)
            recorder.setScenes(words.mid(2), words.at(1));
        else if (command == QLatin1String("raw"))
            recorder.sendRaw(line.mid(4));
        else if (command == QLatin1String("drop"))
            recorder.dropConnections();
        else if (command == QLatin1String("stop"))
            recorder.stop();
        else if (command == QLatin1String("listen"))
            recorder.listen(recorder.port());
        else if (command == QLatin1String("quit"))
            QCoreApplication::quit();
        else if (!command.isEmpty())
            out << "unknown command: " << command << Qt::endl;
    });
    return app.exec();
}

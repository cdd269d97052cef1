// fake-obs: the fake OBS Studio (obs-websocket 4.x) on loopback, for demos and trying
// OrvelHub's OBS Studio buttons without OBS Studio.
#include "FakeObsStudio.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSocketNotifier>
#include <QTextStream>

#include <cstdio>

int main(int argc, char **argv)
{
    // Command-line options are read first; the peer is built only after process has accepted them.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("fake-obs"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "A fake OBS Studio speaking obs-websocket 4.x on 127.0.0.1.\n"
        "Commands on standard input: password <text> | nopassword | drop | stop | listen | record | stream |\n"
        "event <update-type> | rename-scene <old> <new> | rename-source <old> <new> | quit"));
    parser.addHelpOption();
    // The port defaults to 4444; 0 lets the system pick a free one.
    parser.addOption({ QStringLiteral("port"), QStringLiteral("Port to listen on (0: any free port)."),
        QStringLiteral("port"), QStringLiteral("4444") });
    parser.addOption(
        { QStringLiteral("password"), QStringLiteral("Require this password."), QStringLiteral("password") });
    parser.addOption({ QStringLiteral("scene-folder"),
        QStringLiteral("Write the scene-collection files into this folder."), QStringLiteral("folder") });
    parser.process(app);

    FakeObsStudio obs;
    // Starts from the demo scenes so the OBS buttons have something to list.
    obs.setModel(FakeObsStudio::demoModel());
    if (parser.isSet(QStringLiteral("password")))
        obs.setPassword(parser.value(QStringLiteral("password")));
    if (parser.isSet(QStringLiteral("scene-folder")))
        obs.setSceneFolder(parser.value(QStringLiteral("scene-folder")));
    // Text that is not a number converts to 0, which also means any free port.
    if (!obs.listen(quint16(parser.value(QStringLiteral("port")).toUInt()))) {
        std::fprintf(stderr, "fake-obs: cannot listen on port %s\n", qPrintable(parser.value(QStringLiteral("port"))));
        return 1;
    }
    QTextStream out(stdout);
    // The printed URL carries the real port, which matters when 0 was given.
    out << "fake-obs listening on " << obs.url().toString() << Qt::endl;
    // The outcome of each sign-in is told, so a run by hand shows whether the password was right.
    QHash<int, QString> authenticateIds;
    // Each received frame is echoed on one line; for Authenticate requests the message-id is kept
    // per connection so the reply can be matched below.
    QObject::connect(&obs, &FakeWebSocketPeer::frameReceived, [&](int connection, const QString &text) {
        out << "<" << connection << " " << QString(text).simplified() << Qt::endl;
        const QJsonObject request = QJsonDocument::fromJson(text.toUtf8()).object();
        if (request.value(QStringLiteral("request-type")).toString() == QLatin1String("Authenticate"))
            authenticateIds.insert(connection, request.value(QStringLiteral("message-id")).toString());
    });
    QObject::connect(&obs, &FakeWebSocketPeer::frameSent, [&](int connection, const QString &text) {
        const QJsonObject reply = QJsonDocument::fromJson(text.toUtf8()).object();
        // Only the reply whose message-id matches a pending Authenticate is reported, and the
        // entry is removed so later replies are ignored.
        if (!authenticateIds.contains(connection)
            || reply.value(QStringLiteral("message-id")).toString() != authenticateIds.value(connection))
            return;
        authenticateIds.remove(connection);
        const bool ok = reply.value(QStringLiteral("status")).toString() == QLatin1String("ok");
        // A repeated Authenticate is told apart from a wrong password by its error text.
        const bool already = reply.value(QStringLiteral("error")).toString() == QLatin1String("already authenticated");
        out << ">" << connection << " " << (ok ? "signed in" : already ? "already signed in" : "sign-in refused")
            << Qt::endl;
    });

    // Reads commands as lines from standard input, one per activation, without blocking the event
    // loop.
    QSocketNotifier input(fileno(stdin), QSocketNotifier::Read);
    QTextStream in(stdin);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        const QString line = in.readLine();
        // A null line means standard input has ended; the notifier is turned off so it stops
        // firing.
        if (line.isNull()) {
            input.setEnabled(false);
            return;
        }
        // Blank-separated words; extra blanks are ignored.
        const QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        const QString command = words.value(0);
        // The password is the rest of the line, with blanks between words kept as single blanks.
        if (command == QLatin1String("password"))
            obs.setPassword(words.mid(1).join(QLatin1Char(' ')));
        else if (command == QLatin1String("nopassword"))
            obs.setPassword(QString());
        else if (command == QLatin1String("drop"))
            obs.dropConnections();
        else if (command == QLatin1String("stop"))
            obs.stop();
        else if (command == QLatin1String("listen"))
            obs.listen(obs.port());
        else if (command == QLatin1String("event") && words.size() > 1)
            obs.sendEvent(words.at(1));
        else if (command == QLatin1String("rename-scene") && words.size() > 2)
            obs.renameScene(words.at(1), words.at(2), FakeObsStudio::ScenesChangedOrder::BeforeCollectionAnswer);
        else if (command == QLatin1String("rename-source") && words.size() > 2)
            obs.renameSource(words.at(1), words.at(2));
        else if (command == QLatin1String("quit"))
            QCoreApplication::quit();
        else if (!command.isEmpty())
            out << "unknown command: " << command << Qt::endl;
    });
    // The loop runs until quit or until the application is otherwise stopped.
    return app.exec();
}

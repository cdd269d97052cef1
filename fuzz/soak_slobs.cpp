// Soak of the Streamlabs OBS controllers (not run by the test command; built with the
// address and leak sanitizers): ten controllers on the fake application, a thousand mixed
// events cut into reads at random places, the application stopped and started twice. Every
// line written while a link is up must be read, and every controller must be open again.
//
//     build/bin/soak_slobs [seed]
#include "FakeSlobsServer.h"
#include "plugins/Streamlabs/CSLOBSController.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>
#include <vector>

using QrvPluginSlobs::CSLOBSController;

namespace {
// Pumps the event loop in slices of up to 20 ms until done() holds, and gives false once more than
// ms milliseconds have passed. A condition that already holds returns true before any pump. The
// clock is checked only between pumps, so a timeout can run past ms by one slice of work.
bool waitFor(const std::function<bool()> &done, int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// Nothing read for a while.
void settle(const std::vector<std::unique_ptr<CSLOBSController>> &controllers)
{
    // Starts at the largest quint64, so the first total almost surely differs from it and at least
    // one 300 ms wait runs.
    quint64 last = ~quint64(0);
    // Returns only when the summed linesRead of all controllers is unchanged across a full 300 ms
    // window of pumping. There is no upper bound: a stream that keeps growing keeps this waiting.
    while (true) {
        quint64 now = 0;
        for (const auto &c : controllers)
            now += c->linesRead();
        if (now == last)
            return;
        last = now;
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 300)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
}

QByteArray eventLine(const QString &resourceId, const QJsonValue &data)
{
    // Compact JSON holds no line breaks, so the appended '\n' is the line's only break. The burst
    // cut at random places therefore splits into whole lines only where these breaks fall.
    return QJsonDocument(
               QJsonObject { { "jsonrpc", "2.0" }, { "id", QJsonValue() },
                   { "result", QJsonObject { { "_type", "EVENT" }, { "resourceId", resourceId }, { "data", data } } } })
               .toJson(QJsonDocument::Compact)
        + '\n';
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // toUInt gives 0 for text that is not a number, so a bad argument runs seed 0. The same seed
    // repeats the same events and the same cuts.
    const quint32 seed = argc > 1 ? QByteArray(argv[1]).toUInt() : 20261214u;
    QRandomGenerator random(seed);
    QTemporaryDir dir;
    KdEmu::FakeSlobsServer server;
    server.setDataFolder(dir.path());
    server.loadDefaultModel();
    if (!server.listen()) {
        std::fprintf(stderr, "cannot listen\n");
        return 2;
    }
    CSLOBSController::setSlobsDataFolder(dir.path() + "/slobs-client");
    std::vector<std::unique_ptr<CSLOBSController>> controllers;
    for (int i = 0; i < 10; ++i) {
        // The type cycles through 1 to 5, so each type gets two of the ten controllers; every uuid
        // differs.
        const QJsonObject info { { "type", 1 + i % 5 }, { "uuid", QString("soak-%1").arg(i) } };
        controllers.push_back(std::make_unique<CSLOBSController>(nullptr, &info));
        controllers.back()->setSlobsPort(server.port());
        controllers.back()->ReconnectToObs();
    }
    auto allOpen = [&] {
        for (const auto &c : controllers)
            if (c->bIsConnectionBreak || c->bIsInitialising)
                return false;
        return true;
    };

    // The events below name the active collection, its live scene and its sources.
    const QString mainId = server.activeCollectionId();
    const auto *main = server.collection(mainId);
    const QString liveId = main->activeSceneId;
    QStringList sourceIds;
    for (const auto &s : main->sources)
        sourceIds << s.id;
    int failures = 0;
    int sentEvents = 0;
    for (int phase = 0; phase < 3; ++phase) {
        if (!waitFor(allOpen, 15000)) {
            std::fprintf(stderr, "phase %d: not every controller opened\n", phase);
            return 1;
        }
        settle(controllers);
        // Takes the last ten clients the server holds as the current links. After a restart ten
        // new clients follow the dropped ones, and the older ones' sentLines stay out of the
        // count.
        const int firstClient = server.clientCount() - 10;
        quint64 readBefore = 0;
        int sentBefore = 0;
        for (const auto &c : controllers)
            readBefore += c->linesRead();
        for (int k = firstClient; k < server.clientCount(); ++k)
            sentBefore += server.sentLines(k);

        // A third of the thousand per phase: mixed events, cut at random places.
        QByteArray burst;
        // 333 + 333 + 334 = 1000 events over the three phases.
        const int count = phase == 2 ? 334 : 333;
        for (int n = 0; n < count; ++n) {
            const QString source = sourceIds.at(int(random.bounded(quint32(sourceIds.size()))));
            // Cases 0 to 6 are events, the default (7) a plain reply with id 5. Case 6 names a
            // scene the collection does not hold.
            switch (random.bounded(8)) {
            case 0:
                burst
                    += eventLine("StreamingService.recordingStatusChange", random.bounded(2) ? "recording" : "offline");
                break;
            case 1:
                burst += eventLine("StreamingService.streamingStatusChange", random.bounded(2) ? "live" : "offline");
                break;
            case 2:
                burst += eventLine("SourcesService.sourceUpdated",
                    QJsonObject { { "id", source }, { "name", "Src" }, { "muted", bool(random.bounded(2)) } });
                break;
            case 3:
                burst += eventLine("ScenesService.itemUpdated",
                    QJsonObject { { "sceneId", liveId }, { "sourceId", source }, { "sceneItemId", "x" },
                        { "name", "Src" }, { "visible", bool(random.bounded(2)) } });
                break;
            case 4:
                burst += eventLine("ScenesService.sceneSwitched", QJsonObject { { "id", liveId }, { "name", "Live" } });
                break;
            case 5:
                burst += eventLine(
                    "SceneCollectionsService.collectionSwitched", QJsonObject { { "id", mainId }, { "name", "Main" } });
                break;
            case 6:
                burst += eventLine("ScenesService.itemAdded",
                    QJsonObject { { "sceneId", "scene_none" }, { "sourceId", source }, { "sceneItemId", "y" } });
                break;
            default:
                burst += "{\"jsonrpc\":\"2.0\",\"id\":5,\"result\":true}\n";
                break;
            }
            ++sentEvents;
        }
        while (!burst.isEmpty()) {
            // bounded(n) gives 0 to n-1, so the cut runs from 1 to min(size, 700). For a 500-byte
            // burst that is 1 to 500: no chunk is empty or past the end. Pumping one time in three
            // lets controllers read half lines between chunks.
            const int cut = 1 + int(random.bounded(quint32(qMin(burst.size(), 700))));
            server.sendRaw(burst.left(cut));
            burst.remove(0, cut);
            if (random.bounded(3) == 0)
                QCoreApplication::processEvents();
        }
        settle(controllers);
        quint64 readAfter = 0;
        int sentAfter = 0;
        for (const auto &c : controllers)
            readAfter += c->linesRead();
        for (int k = firstClient; k < server.clientCount(); ++k)
            sentAfter += server.sentLines(k);
        // Written minus read over this phase. It is negative when more lines were read than
        // counted as sent, and any nonzero value fails the run.
        const qint64 lost = qint64(sentAfter - sentBefore) - qint64(readAfter - readBefore);
        std::printf("phase %d: %d lines written, %llu read, %lld lost\n", phase, sentAfter - sentBefore,
            static_cast<unsigned long long>(readAfter - readBefore), static_cast<long long>(lost));
        if (lost != 0)
            ++failures;
        // After phases 0 and 1 only. The server stops and drops every link, waits up to 5 s for
        // all controllers to flag the break (the result is not checked), then listens again. The
        // next phase's allOpen wait covers the reconnect.
        if (phase < 2) {
            server.stopListening();
            server.dropClients();
            waitFor(
                [&] {
                    for (const auto &c : controllers)
                        if (!c->bIsConnectionBreak)
                            return false;
                    return true;
                },
                5000);
            server.listenAgain();
        }
    }
    // The third phase has no restart, so this is the last check that every controller is open.
    if (!waitFor(allOpen, 15000)) {
        std::fprintf(stderr, "not every controller open at the end\n");
        ++failures;
    }
    std::printf("seed %u: %d events, %s\n", seed, sentEvents, failures ? "FAILED" : "every line read, all open");
    // The controllers are destroyed before the shared data folder is reset and before the server
    // and the temporary folder go.
    controllers.clear();
    CSLOBSController::setSlobsDataFolder(QString());
    return failures ? 1 : 0;
}

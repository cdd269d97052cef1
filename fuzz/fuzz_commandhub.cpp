// The command hub's handling of one text message from a client, as its message handler
// does it (parse, then processTask), without sockets: the client is an unconnected
// QWebSocket, so answers go nowhere.
#include "FuzzSupport.h"

#include "hub/RemoteCommandController.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtWebSockets/QWebSocket>

#include <memory>

namespace {
std::unique_ptr<QTemporaryDir> home;
std::unique_ptr<RemoteCommandController> hub;
std::unique_ptr<QWebSocket> client;
} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    FuzzSupport::quietMessages();
    // The account queries read the member's settings: keep them in a folder of our own.
    home = std::make_unique<QTemporaryDir>();
    qputenv("HOME", home->path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (home->path() + QStringLiteral("/config")).toUtf8());
    qputenv("XDG_DATA_HOME", (home->path() + QStringLiteral("/data")).toUtf8());
    QStandardPaths::setTestModeEnabled(true);
    FuzzSupport::startApplication(argc, argv);
    hub = std::make_unique<RemoteCommandController>();
    client = std::make_unique<QWebSocket>();
    return 0;
}

// A JSON message read as text, then as an object the hub answers. Heap: 4 MB and 64 bytes for each
// input byte; CPU: 0.5 s and 4 s for each MB. JSON messages of 1 MB took at most 28 bytes per byte
// and 0.4 s.
constexpr FuzzSupport::CostBound kCost { 4 << 20, 64, 0.5, 4.0 };

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const FuzzSupport::CostScope cost(kCost, size);
    const QString message = QString::fromUtf8(reinterpret_cast<const char *>(data), int(size));
    const QJsonDocument document = QJsonDocument::fromJson(message.toUtf8());
    hub->processTask(*client, document.isObject() ? document.object() : QJsonObject());
    hub->sendSubjectMessage(document.object().value(QStringLiteral("subject")).toString(), QJsonObject());
    return 0;
}

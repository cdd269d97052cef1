// The Streamlabs OBS controller's line reader and everything behind it (answers, events,
// renames, replies to the views), fed without a socket. The first byte picks the button
// type; a view answers every reply by asking a list query, as the settings page does.
#include "FuzzSupport.h"

#include "plugins/Streamlabs/CSLOBSController.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QTemporaryDir>

#include <memory>

namespace {
std::unique_ptr<QTemporaryDir> home;
} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    FuzzSupport::quietMessages();
    home = std::make_unique<QTemporaryDir>();
    QrvPluginSlobs::CSLOBSController::setSlobsDataFolder(home->path());
    FuzzSupport::startApplication(argc, argv);
    return 0;
}

// JSON lines read, answered and told to the views. Heap: 4 MB and 64 bytes for each input byte;
// CPU: 0.5 s and 4 s for each MB. Lines of 1 MB took at most 5 bytes per byte.
constexpr FuzzSupport::CostBound kCost { 4 << 20, 64, 0.5, 4.0 };

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const FuzzSupport::CostScope cost(kCost, size);
    if (size < 1)
        return 0;
    const QJsonObject info { { "type", 1 + data[0] % 5 }, { "uuid", "fuzz" } };
    QrvPluginSlobs::CSLOBSController controller(nullptr, &info);
    QObject::connect(&controller, &QrvPluginSlobs::CSLOBSController::eventSentToSetup, &controller,
        [&controller](const QString &text) {
            if (QJsonDocument::fromJson(text.toUtf8()).object().value("reply").toString().startsWith("Obs"))
                controller.SendRequest(R"({"request-type":"GetSource3Lists","message-id":"1"})");
        });
    controller.SendRequest(
        R"({"UUID":"f","CreateWidgetButton":4,"payload":{"SourceButtonInfo_CollectionName":"A\na","SourceButtonInfo_SceneName":"S\nscene_1","SourceButtonInfo_SourceName":"C\nc\n1"}})");
    if (data[0] & 0x80)
        controller.setLock();
    // Two reads, split where the second byte says.
    const QByteArray bytes(reinterpret_cast<const char *>(data + 1), int(size - 1));
    const int cut = size > 1 ? int(data[1]) % (bytes.size() + 1) : 0;
    controller.readLines(bytes.left(cut));
    controller.readLines(bytes.mid(cut) + '\n');
    return 0;
}

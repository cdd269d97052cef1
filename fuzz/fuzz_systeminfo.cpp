// CollectSystemInfo's parser on an arbitrary facts report.
#include "FuzzSupport.h"

#include "cloud/CollectSystemInfo.h"
#include "platform/SystemFactsSource.h"

#include <QtCore/QDeadlineTimer>

#include <memory>

namespace {

class FixedFacts : public SystemFactsSource {
public:
    explicit FixedFacts(QByteArray report)
        : m_report(std::move(report))
    {
    }
    QByteArray report() override { return m_report; }
    QString countryName() override { return QStringLiteral("Nowhere"); }
    QString languageName() override { return QStringLiteral("None"); }

private:
    QByteArray m_report;
};
} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    FuzzSupport::quietMessages();
    FuzzSupport::startApplication(argc, argv);
    return 0;
}

// A facts report parsed on a thread of the collection's own. Heap: 4 MB and 64 bytes for each
// input byte; CPU: 0.5 s and 4 s for each MB. Reports of 1 MB took at most 8 bytes per byte.
constexpr FuzzSupport::CostBound kCost { 4 << 20, 64, 0.5, 4.0 };

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const FuzzSupport::CostScope cost(kCost, size);
    CollectSystemInfo info(std::make_unique<FixedFacts>(QByteArray(reinterpret_cast<const char *>(data), int(size))));
    bool done = false;
    QObject::connect(&info, &CollectSystemInfo::done, [&] { done = true; });
    info.exec();
    // The report is read on a thread of its own and handed back queued: wait for it, with a
    // bound far above any parse, so a collection that never finishes is still a finding.
    QDeadlineTimer deadline(5000);
    while (!done && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    if (!done)
        FuzzSupport::fail("the collection never finished");
    if (info.modelId().isEmpty() || info.systemId().isEmpty())
        FuzzSupport::fail("model or system id left empty");
    return 0;
}

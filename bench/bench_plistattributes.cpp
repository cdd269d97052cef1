// The settings reader over start tags holding attributes by the thousand (a general XML reader
// compares each with all earlier ones: 100,000 on one tag took two minutes): the time against
// their count, on <plist>, on <key>, as namespace declarations (refused at the first attribute
// over the few a property list has), and spread eight to a tag over as many keys (read whole),
// with Google Benchmark's complexity fit, which should say O(N).
//
// Run by hand: build/bin/bench_plistattributes

#include "settings/PlistReading.h"
#include "settings/PlistSettingsFormat.h"
#include "settings/PlistXmlReader.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QLoggingCategory>

#include <benchmark/benchmark.h>

namespace {

QByteArray attributes(qint64 count, const char *form, qint64 first = 0)
{
    QByteArray out;
    for (qint64 i = first; i < first + count; ++i)
        out += ' ' + QByteArray(form).replace("%", QByteArray::number(i));
    return out;
}

const QByteArray kHead("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");

QByteArray onPlist(qint64 count)
{
    return kHead + "<plist" + attributes(count, "a%=\"1\"") + "><dict/></plist>";
}

QByteArray onKey(qint64 count)
{
    return kHead + "<plist><dict><key" + attributes(count, "a%=\"1\"") + ">a</key><true/></dict></plist>";
}

QByteArray namespaces(qint64 count)
{
    return kHead + "<plist" + attributes(count, "xmlns:n%=\"urn:%\"") + "><dict/></plist>";
}

// Eight to a tag, a key and its value per tag: every attribute is read.
QByteArray spread(qint64 count)
{
    QByteArray out = kHead + "<plist><dict>";
    for (qint64 i = 0; i < count; i += 8)
        out += "<key" + attributes(8, "a%=\"1\"", 0) + ">k" + QByteArray::number(i) + "</key><true/>";
    return out + "</dict></plist>";
}

void readAttributes(benchmark::State &state, QByteArray (*make)(qint64))
{
    const QByteArray bytes = make(state.range(0));
    bool readable = false;
    qint64 work = 0;
    QString refusal;
    for (auto _ : state) {
        PlistReading reading(bytes.size());
        PlistXmlReader reader(bytes, reading);
        QVariantMap root;
        readable = reader.read(root);
        work = reader.work();
        refusal = reading.refusal();
        benchmark::DoNotOptimize(root);
    }
    state.SetComplexityN(state.range(0));
    state.SetBytesProcessed(state.iterations() * bytes.size());
    state.counters["file_bytes"] = double(bytes.size());
    state.counters["work"] = double(work);
    state.counters["read"] = readable ? 1 : 0;
    if (!readable)
        state.SetLabel(refusal.toStdString());
}

// The whole read, as a start meets the file: through the settings format.
void readSettingsFile(benchmark::State &state)
{
    const QByteArray bytes = onPlist(state.range(0));
    for (auto _ : state) {
        QByteArray copy = bytes;
        QBuffer buffer(&copy);
        buffer.open(QIODevice::ReadOnly);
        QSettings::SettingsMap map;
        benchmark::DoNotOptimize(PlistSettingsFormat::read(buffer, map));
        PlistSettingsFormat::takeReadRecord();
    }
    state.SetComplexityN(state.range(0));
}

} // namespace

#define ATTRIBUTE_COUNTS ->Arg(10000)->Arg(30000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)

BENCHMARK_CAPTURE(readAttributes, on_plist, onPlist) ATTRIBUTE_COUNTS->Complexity(benchmark::oN);
BENCHMARK_CAPTURE(readAttributes, on_key, onKey) ATTRIBUTE_COUNTS->Complexity(benchmark::oN);
BENCHMARK_CAPTURE(readAttributes, namespace_declarations, namespaces) ATTRIBUTE_COUNTS->Complexity(benchmark::oN);
BENCHMARK_CAPTURE(readAttributes, eight_to_a_key, spread) ATTRIBUTE_COUNTS->Complexity(benchmark::oN);
BENCHMARK(readSettingsFile) ATTRIBUTE_COUNTS->Complexity(benchmark::oN);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("default.warning=false"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

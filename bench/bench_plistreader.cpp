// The settings reader over the shapes of property list that once crashed or stalled it (wide
// widths, shared elements, a long offset table, closers hidden in comments, processing
// instructions and CDATA, a file over the size cap) and over an ordinary settings file: each
// is read or refused in well under a second, its values counted.
//
// Run by hand: build/bin/bench_plistreader; the peak memory of one shape's reads:
//   /usr/bin/time -f %M build/bin/bench_plistreader --benchmark_filter='shared, 40'
// (the lists of the size cap are made only when their benchmark runs).
// Also the time and peak memory of a read against the number of references to one shared
// text or data escaped with "@@" or "@Variant(" (each made once: flat in the references):
//   build/bin/bench_plistreader --benchmark_filter='named'

#include "HostilePlist.h"
#include "ProcStatus.h"
#include "settings/PlistSettingsFormat.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QLoggingCategory>
#include <QSize>

#include <benchmark/benchmark.h>

#include <functional>
#include <utility>
#include <vector>

namespace {

// What the profile store writes for 200 profiles of 8 buttons, each with a small payload.
QByteArray ordinarySettings()
{
    QSettings::SettingsMap map;
    for (int p = 0; p < 200; ++p) {
        const QString profile = QStringLiteral("PROFILES/list/%1/").arg(p + 1);
        map.insert(profile + "profile_id", QStringLiteral("{00000000-0000-0000-0000-%1}").arg(p, 12, 10, QChar('0')));
        map.insert(profile + "title", QStringLiteral("Profile %1").arg(p));
        for (int b = 0; b < 8; ++b) {
            const QString button = profile + QStringLiteral("plugins/%1/").arg(b + 1);
            map.insert(button + "id", QStringLiteral("com.example.button.%1").arg(b));
            map.insert(button + "page", b % 5);
            map.insert(button + "x", b);
            map.insert(button + "payload", QByteArray(R"({"text":"hello","enter":true,"color":"#00ff00"})"));
        }
        map.insert(profile + "size", QSize(p, 8));
    }
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    PlistSettingsFormat::write(buffer, map);
    return buffer.data();
}

void readShape(benchmark::State &state, const std::function<QByteArray()> &make)
{
    const QByteArray bytes = make();
    bool readable = false;
    PlistSettingsFormat::ReadRecord record;
    for (auto _ : state) {
        QByteArray copy = bytes;
        QBuffer buffer(&copy);
        buffer.open(QIODevice::ReadOnly);
        QSettings::SettingsMap map;
        readable = PlistSettingsFormat::read(buffer, map, QStringLiteral("CommonSetting.plist"));
        record = PlistSettingsFormat::takeReadRecord();
        benchmark::DoNotOptimize(map);
    }
    state.counters["file_bytes"] = double(bytes.size());
    state.counters["read"] = readable ? 1 : 0;
    state.counters["values"] = double(record.values);
    if (!readable)
        state.SetLabel(record.refusal.toStdString());
}

// One shared element, named by `state.range(0)` references of an array, read whole: the time
// a read takes and the peak memory over the file's own bytes.
void readShared(benchmark::State &state, const QByteArray &object)
{
    const QByteArray bytes = HostilePlist::sharedObject(int(state.range(0)), object);
    bool readable = false;
    PlistSettingsFormat::ReadRecord record;
    qint64 peakGrowthKb = 0;
    for (auto _ : state) {
        QFile clear(QStringLiteral("/proc/self/clear_refs"));
        if (clear.open(QIODevice::WriteOnly))
            clear.write("5");
        clear.close();
        const qint64 residentKb = statusKb("VmRSS:");
        {
            QByteArray copy = bytes;
            QBuffer buffer(&copy);
            buffer.open(QIODevice::ReadOnly);
            QSettings::SettingsMap map;
            readable = PlistSettingsFormat::read(buffer, map, QStringLiteral("CommonSetting.plist"));
            record = PlistSettingsFormat::takeReadRecord();
            benchmark::DoNotOptimize(map);
            peakGrowthKb = qMax(peakGrowthKb, statusKb("VmHWM:") - residentKb);
        }
    }
    state.counters["file_KB"] = double(bytes.size()) / 1024.0;
    state.counters["read"] = readable ? 1 : 0;
    state.counters["values"] = double(record.values);
    state.counters["peak_growth_MB"] = double(peakGrowthKb) / 1024.0;
    if (!readable)
        state.SetLabel(record.refusal.left(60).toStdString());
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Every refused shape logs why; the label shows it.
    QLoggingCategory::setFilterRules(QStringLiteral("default.warning=false"));
    using Make = std::function<QByteArray()>;
    const std::vector<std::pair<const char *, Make>> shapes {
        { "ordinary settings, 200 profiles", ordinarySettings },
        { "NUL key, references 16 bytes wide", [] { return HostilePlist::nulKey(16, 1); } },
        { "NUL key, offsets 9 bytes wide", [] { return HostilePlist::nulKey(1, 9); } },
        { "chain 100000 deep, references 9 bytes wide", [] { return HostilePlist::chain(100000, 9); } },
        { "chain 100000 deep, references 4 bytes wide", [] { return HostilePlist::chain(100000, 4); } },
        { "shared, 40 levels of 2", [] { return HostilePlist::shared(40, 2); } },
        { "shared, 12 levels of 8", [] { return HostilePlist::shared(12, 8); } },
        { "shared text, 31 levels of 2", [] { return HostilePlist::shared(31, 2, 4096); } },
        { "one dictionary behind 100000 table entries", [] { return HostilePlist::bigOffsetTable(100000, 16000); } },
        { "XML, 100000 deep, closers in comments",
            [] { return HostilePlist::hiddenClosers(100000, "<!--</array>-->"); } },
        { "XML, 100000 deep, closers in processing instructions",
            [] { return HostilePlist::hiddenClosers(100000, "<?c </array>?>"); } },
        { "XML, 100000 deep, closers in CDATA",
            [] { return HostilePlist::hiddenClosers(100000, "<string><![CDATA[</array>]]></string>"); } },
        { "XML, 600 deep, closers in comments", [] { return HostilePlist::hiddenClosers(600, "<!--</array>-->"); } },
        { "binary list of exactly the size cap",
            [] { return HostilePlist::padded(PlistSettingsFormat::kMaxFileBytes); } },
        { "binary list one byte over the size cap",
            [] { return HostilePlist::padded(PlistSettingsFormat::kMaxFileBytes + 1); } },
    };
    for (const auto &shape : shapes) {
        const Make make = shape.second;
        benchmark::RegisterBenchmark(shape.first, [make](benchmark::State &state) { readShape(state, make); })
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
    using HostilePlist::BinaryList;
    const QByteArray text64k = "@@" + QByteArray(65534, 'a');
    const QByteArray escape2m = HostilePlist::escaped(HostilePlist::streamedInt(7) + QByteArray((2 << 20) - 18, 'p'));
    const QByteArray bytes64k = HostilePlist::escaped(HostilePlist::streamedBytes(65536));
    const std::vector<std::pair<const char *, QByteArray>> sharedShapes {
        { "a \"@@\" text of 64 KB named", BinaryList::ascii(text64k) },
        { "\"@@\" data of 64 KB named", BinaryList::data(text64k) },
        { "a \"@Variant(\" text of 64 KB of bytes named", BinaryList::ascii(bytes64k) },
        { "a \"@Variant(\" text of an int and 2 MB after it named", BinaryList::ascii(escape2m) },
        { "\"@Variant(\" data of an int and 2 MB after it named", BinaryList::data(escape2m) },
    };
    for (const auto &shape : sharedShapes) {
        const QByteArray object = shape.second;
        benchmark::RegisterBenchmark(shape.first, [object](benchmark::State &state) { readShared(state, object); })
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Arg(1)
            ->Arg(100)
            ->Arg(1000)
            ->Arg(20000)
            ->Arg(150000);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}

// The hotkey store's file at the sizes its users reach, written and read through the settings
// format: 1, 20, 300 and 1,024 full profiles (104 keys, each the type-text key at its largest).
// And the densest lists the reader takes at each store's cap, hostile ones: what a read of the
// worst file of that size costs. Each benchmark tells its file's size and the peak memory its
// work added (the process's high-water mark, reset before it runs).
//
// And the end's last try that meets a store of 1,000 full profiles emptied or damaged behind the
// run's back and makes it whole: about as long as the write of that store.
//
// Run by hand: build/bin/bench_profilestore (--benchmark_filter=1024 for the largest only,
// --benchmark_filter=remake for the end's remakes).

#include "FullProfiles.h"
#include "ProcStatus.h"
#include "settings/PlistSettingsFormat.h"
#include "settings/SettingsFile.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSaveFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <functional>

#include <sys/wait.h>
#include <unistd.h>

namespace {

// The high-water mark back to what is in use now (Linux: "5" to clear_refs).
qint64 resetPeak()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
    return statusKb("VmRSS");
}

void tellPeak(benchmark::State &state, qint64 baseKb, qint64 fileBytes)
{
    const qint64 peakKb = statusKb("VmHWM") - baseKb;
    state.counters["file_MB"] = double(fileBytes) / 1e6;
    state.counters["peak_MB"] = double(peakKb) / 1e3;
    state.counters["peak_per_file_byte"] = fileBytes > 0 ? double(peakKb) * 1e3 / double(fileBytes) : 0;
}

QTemporaryDir &folder()
{
    static QTemporaryDir dir;
    return dir;
}

QString hotkeyFile(int profiles)
{
    return folder().filePath(QStringLiteral("%1/KdHotkeyProfiles.plist").arg(profiles));
}

void writeProfiles(benchmark::State &state)
{
    const int profiles = int(state.range(0));
    QDir().mkpath(QFileInfo(hotkeyFile(profiles)).absolutePath());
    const QSettings::SettingsMap map = FullProfiles::map(profiles);
    const qint64 base = resetPeak();
    bool written = false;
    for (auto _ : state) {
        QSaveFile file(hotkeyFile(profiles));
        file.open(QIODevice::WriteOnly);
        written = PlistSettingsFormat::write(file, map) && file.commit();
    }
    tellPeak(state, base, QFileInfo(hotkeyFile(profiles)).size());
    state.counters["written"] = written ? 1 : 0;
}

void readProfiles(benchmark::State &state)
{
    const int profiles = int(state.range(0));
    const QString path = hotkeyFile(profiles);
    if (!QFileInfo::exists(path)) {
        // Made by a child, so that what making it took is not in this process's memory.
        const pid_t child = ::fork();
        if (child == 0) {
            QDir().mkpath(QFileInfo(path).absolutePath());
            QSaveFile file(path);
            file.open(QIODevice::WriteOnly);
            PlistSettingsFormat::write(file, FullProfiles::map(profiles));
            ::_exit(file.commit() ? 0 : 1);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
    }
    const qint64 base = resetPeak();
    int keys = 0;
    for (auto _ : state) {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        QSettings::SettingsMap map;
        PlistSettingsFormat::read(file, map);
        keys = map.size();
        benchmark::DoNotOptimize(map);
    }
    tellPeak(state, base, QFileInfo(path).size());
    state.counters["keys"] = keys;
}

// Hostile lists as large as a cap, the densest in values the reader takes.
QByteArray xmlArrayOf(const QByteArray &element, qint64 size)
{
    const QByteArray head(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict><key>k</key><array>");
    const QByteArray tail("</array></dict>\n</plist>\n");
    QByteArray bytes = head;
    bytes.append(element.repeated(int((size - head.size() - tail.size()) / element.size())));
    bytes.append(tail);
    return bytes;
}

// A root dictionary of distinct short keys, each naming `<true/>`.
QByteArray xmlDictionary(qint64 size)
{
    QByteArray bytes("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>");
    bytes.reserve(int(size));
    for (quint32 n = 0; bytes.size() < size - 40; ++n)
        bytes.append("<key>").append(QByteArray::number(n, 36)).append("</key><true/>");
    bytes.append("</dict>\n</plist>\n");
    return bytes;
}

// {"k": [true, true, ...]}: 2-byte references to one object, as many as the values allowed.
QByteArray binaryDenseArray(qint64 size)
{
    QByteArray bytes("bplist00");
    const qint64 refs = (size - 128) / 2;
    const int refWidth = 2;
    // Objects: 0 the dictionary, 1 its key, 2 the array, 3 true.
    QList<quint64> offsets;
    offsets << quint64(bytes.size());
    bytes.append(char(0xD1)).append(char(0)).append(char(1)).append(char(0)).append(char(2));
    offsets << quint64(bytes.size());
    bytes.append("\x51k", 2);
    offsets << quint64(bytes.size());
    bytes.append(char(0xAF)).append(char(0x13));
    for (int i = 7; i >= 0; --i)
        bytes.append(char((quint64(refs) >> (8 * i)) & 0xff));
    bytes.append(QByteArray("\x00\x03", 2).repeated(int(refs)));
    offsets << quint64(bytes.size());
    bytes.append(char(0x09));
    const quint64 tableAt = quint64(bytes.size());
    for (const quint64 offset : offsets)
        for (int i = 3; i >= 0; --i)
            bytes.append(char((offset >> (8 * i)) & 0xff));
    bytes.append(QByteArray(6, '\0')).append(char(4)).append(char(refWidth));
    for (const quint64 value : { quint64(offsets.size()), quint64(0), tableAt })
        for (int i = 7; i >= 0; --i)
            bytes.append(char((value >> (8 * i)) & 0xff));
    return bytes;
}

void readHostile(benchmark::State &state, const QString &file, const std::function<QByteArray(qint64)> &make)
{
    const qint64 cap = PlistSettingsFormat::maxFileBytes(file);
    const QByteArray bytes = make(cap);
    const qint64 base = resetPeak();
    bool readable = false;
    PlistSettingsFormat::ReadRecord record;
    for (auto _ : state) {
        QBuffer buffer(const_cast<QByteArray *>(&bytes));
        buffer.open(QIODevice::ReadOnly);
        QSettings::SettingsMap map;
        readable = PlistSettingsFormat::read(buffer, map, file);
        record = PlistSettingsFormat::takeReadRecord();
        benchmark::DoNotOptimize(map);
    }
    tellPeak(state, base, bytes.size());
    state.counters["read"] = readable ? 1 : 0;
    state.counters["values"] = double(record.values);
    if (!readable)
        state.SetLabel(record.refusal.toStdString());
}

// A settings file of about 30 MB (200,000 entries of plug-in settings), as a heavy user's: one
// change saved through SettingsFile, as every setting the run stores is, and one value read.
QString largeSettingsFile()
{
    const QString path = folder().filePath(QStringLiteral("settings/CommonSetting.plist"));
    if (QFileInfo::exists(path))
        return path;
    const pid_t child = ::fork();
    if (child == 0) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QSettings::SettingsMap map;
        for (int i = 0; i < 200000; ++i)
            map.insert(QStringLiteral("PLUGINS/plugin%1/setting%2").arg(i / 50).arg(i % 50),
                QStringLiteral("{\"value\":%1,\"text\":\"%2\"}").arg(i).arg(QString(60, QLatin1Char('s'))));
        QSaveFile file(path);
        file.open(QIODevice::WriteOnly);
        PlistSettingsFormat::write(file, map);
        ::_exit(file.commit() ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return path;
}

void saveOneSetting(benchmark::State &state)
{
    const QString path = largeSettingsFile();
    const qint64 base = resetPeak();
    int n = 0;
    for (auto _ : state) {
        SettingsFile file(path, SettingsFile::ReadWrite);
        file.settings().setValue(QStringLiteral("GENERAL/counter"), ++n);
        file.sync();
    }
    tellPeak(state, base, QFileInfo(path).size());
}

void readOneSetting(benchmark::State &state)
{
    const QString path = largeSettingsFile();
    const qint64 base = resetPeak();
    for (auto _ : state) {
        SettingsFile file(path, SettingsFile::ReadOnly);
        benchmark::DoNotOptimize(file.settings().value(QStringLiteral("PLUGINS/plugin7/setting3")));
    }
    tellPeak(state, base, QFileInfo(path).size());
}

// The end's last try meets the store emptied, or its head overwritten, behind the run's back
// (a sync tool, another program): it makes the file whole from what the run last read or wrote,
// within the console's grace of 5 s. Timed from the last try's start to its end.
void remakeAtTheEnd(benchmark::State &state)
{
    const int profiles = int(state.range(0));
    const bool damaged = state.range(1) != 0;
    const QString path = folder().filePath(QStringLiteral("remake/KdHotkeyProfiles.plist"));
    QDir().mkpath(QFileInfo(path).absolutePath());
    SettingsFile::forgetLastRead();
    bool whole = false;
    {
        // The run's own write: what it last wrote of the file.
        const QSettings::SettingsMap map = FullProfiles::map(profiles);
        whole = SettingsFile::writeWhole(path, map).written;
    }
    const qint64 size = QFileInfo(path).size();
    const qint64 base = resetPeak();
    for (auto _ : state) {
        state.PauseTiming();
        for (const QString &aside : QDir(QFileInfo(path).absolutePath()).entryList({ "*.damaged-*" }))
            QFile::remove(QFileInfo(path).absolutePath() + QLatin1Char('/') + aside);
        {
            QFile file(path);
            if (damaged) {
                file.open(QIODevice::ReadWrite);
                file.write(QByteArray(64, '#'));
            } else {
                file.open(QIODevice::WriteOnly | QIODevice::Truncate);
            }
        }
        state.ResumeTiming();
        SettingsFile::lastTryForUnsaved();
        state.PauseTiming();
        whole = whole && QFileInfo(path).size() == size && SettingsFile::holdsLastWrite(path);
        state.ResumeTiming();
    }
    tellPeak(state, base, size);
    state.counters["made_whole"] = whole ? 1 : 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("default.warning=false"));
    for (const int profiles : { 1, 20, 300, 1024 }) {
        benchmark::RegisterBenchmark("write hotkey profiles", writeProfiles)
            ->Arg(profiles)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(profiles >= 300 ? 1 : 5);
        benchmark::RegisterBenchmark("read hotkey profiles", readProfiles)
            ->Arg(profiles)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(profiles >= 300 ? 1 : 5);
    }
    for (const int damaged : { 0, 1 })
        benchmark::RegisterBenchmark(damaged ? "the end's remake of a damaged hotkey store" : "the end's remake of an emptied hotkey store", remakeAtTheEnd)
            ->Args({ 1000, damaged })
            ->ArgNames({ "profiles", "damaged" })
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(2);
    // The first of each reads the file (QSettings and the store's own record of it); the rest
    // find it unchanged.
    benchmark::RegisterBenchmark("settings of 30 MB: read one value", readOneSetting)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(5);
    benchmark::RegisterBenchmark("settings of 30 MB: save one change", saveOneSetting)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(5);
    for (const char *file : { "CommonSetting.plist", "KdHotkeyProfiles.plist" }) {
        const QString name = QString::fromLatin1(file);
        const std::pair<const char *, std::function<QByteArray(qint64)>> shapes[] = {
            { "XML array of <true/>", [](qint64 size) { return xmlArrayOf("<true/>", size); } },
            { "XML dictionary of short keys", xmlDictionary },
            { "binary array of 2-byte references", binaryDenseArray },
        };
        for (const auto &shape : shapes) {
            const auto make = shape.second;
            benchmark::RegisterBenchmark((std::string("densest at the cap of ") + file + ": " + shape.first).c_str(),
                [name, make](benchmark::State &state) { readHostile(state, name, make); })
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime()
                ->Iterations(1);
        }
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}

/*
 * Gathers facts about the computer from files under a root folder and from Qt, and builds an
 * indented "Name: value" text report with Hardware, Graphics/Displays and Software sections. Each
 * fact helper reads its files through readText or readFirstLine, which resolve paths against the
 * root and cap the read size. A helper returns an empty string when nothing usable is found, and
 * addLine then drops that line. report() shows a display only as prepare() last recorded it, so
 * prepare() has to run before report() for the display block to appear. countryName and
 * languageName come from the system locale alone.
 */
#include "platform/LinuxSystemFactsSource.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLocale>
#include <QRegularExpression>
#include <QScreen>
#include <QSysInfo>
#include <QTextStream>

#include <algorithm>

#include <sys/utsname.h>

namespace {
// /proc and /sys files are small; anything larger is not what we are looking for.
constexpr qint64 kMaxFactFileSize = 4 * 1024 * 1024;

// Values come from firmware and system files: one line each, and no colon, which
// would end the value early for the reader of the report.
QString reportValue(const QString &value)
{
    // Control characters, DEL and colons become spaces, and then the ends are trimmed:
    // "Intel\tCore: i7\n" becomes "Intel Core  i7", keeping the inner double space.
    QString clean = value;
    for (QChar &c : clean) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f || c == QLatin1Char(':'))
            c = QLatin1Char(' ');
    }
    return clean.trimmed();
}

void addLine(QString &report, int indent, const QString &name, const QString &value)
{
    // A value that is empty after cleaning produces no line at all, so an unreadable fact is
    // missing from the report rather than shown with a blank value.
    const QString clean = reportValue(value);
    if (!clean.isEmpty())
        report += QString(indent, QLatin1Char(' ')) + name + QStringLiteral(": ") + clean + QLatin1Char('\n');
}

// The value of "name : value" lines such as those of /proc/cpuinfo and /proc/meminfo.
QString keyedValue(const QString &text, const QString &name)
{
    // The first matching line wins, so in a cpuinfo with one block per processor the first
    // processor's value is used. The name has to match exactly and with case, so "cpu" does not
    // match "cpu MHz". A line that starts with a colon is skipped.
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        const int colon = line.indexOf(QLatin1Char(':'));
        if (colon > 0 && line.left(colon).trimmed() == name)
            return line.mid(colon + 1).trimmed();
    }
    return QString();
}

QString unquoted(QString value)
{
    value = value.trimmed();
    // Only one pair of the same quote character is stripped, and escapes inside are left as they
    // are: "\"My OS\"" becomes My OS, while a lone quote is kept.
    if (value.size() >= 2 && (value.startsWith(QLatin1Char('"')) || value.startsWith(QLatin1Char('\'')))
        && value.endsWith(value.at(0)))
        value = value.mid(1, value.size() - 2);
    return value;
}

QString hexId(const QString &text)
{
    // "0xABCD\n" becomes "abcd", the bare lowercase hex form that the PCI id list uses.
    QString id = text.trimmed().toLower();
    if (id.startsWith(QLatin1String("0x")))
        id = id.mid(2);
    return id;
}

bool isPlaceholder(const QString &value)
{
    static const QStringList placeholders { QStringLiteral("To Be Filled By O.E.M."),
        QStringLiteral("System Product Name"), QStringLiteral("Default string"), QStringLiteral("Not Applicable") };
    // An empty value counts as a placeholder, so a missing file and firmware filler text both move
    // on to the next source.
    return value.isEmpty() || placeholders.contains(value, Qt::CaseInsensitive);
}
} // namespace

LinuxSystemFactsSource::LinuxSystemFactsSource(const QString &rootPath)
    : m_root(rootPath)
{
}

QString LinuxSystemFactsSource::filePath(const QString &relative) const
{
    // The relative path is joined to the root: with root "/", "proc/cpuinfo" becomes
    // "/proc/cpuinfo".
    return QDir(m_root).filePath(relative);
}

QString LinuxSystemFactsSource::readText(const QString &relative) const
{
    QFile file(filePath(relative));
    // A missing file, or one the user may not read, gives an empty string, the same result as an
    // empty file.
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.read(kMaxFactFileSize));
}

QString LinuxSystemFactsSource::readFirstLine(const QString &relative) const
{
    // Device-tree strings end in a zero byte.
    return readText(relative).section(QLatin1Char('\n'), 0, 0).remove(QChar(0)).trimmed();
}

QString LinuxSystemFactsSource::modelIdentifier() const
{
    // The DMI product name is tried first, then the board name, then the device-tree model.
    // Placeholder text makes the loop fall through to the next file.
    for (const char *file :
        { "sys/class/dmi/id/product_name", "sys/class/dmi/id/board_name", "sys/firmware/devicetree/base/model" }) {
        const QString model = readFirstLine(QString::fromLatin1(file));
        if (!isPlaceholder(model))
            return model;
    }
    return QString();
}

QString LinuxSystemFactsSource::serialNumber() const
{
    // Readable by root only on most systems.
    const QString serial = readFirstLine(QStringLiteral("sys/class/dmi/id/product_serial"));
    // When the file is unreadable, the empty result makes the report leave out the serial line.
    return isPlaceholder(serial) ? QString() : serial;
}

QString LinuxSystemFactsSource::processorName(const QString &cpuinfo) const
{
    // The first key with a non-empty value wins. When none is found, Qt's architecture name is
    // used instead, so the processor line always has a value.
    for (const char *name : { "model name", "Hardware", "cpu model", "cpu" }) {
        const QString value = keyedValue(cpuinfo, QString::fromLatin1(name));
        if (!value.isEmpty())
            return value;
    }
    return QSysInfo::currentCpuArchitecture();
}

QString LinuxSystemFactsSource::processorSpeed(const QString &cpuinfo) const
{
    // cpufreq gives kHz, so dividing by 1e6 gives GHz: 3400000 becomes 3.4. The fallback "cpu MHz"
    // of "2893.204" divided by 1e3 prints as "2.89 GHz" with three significant digits.
    bool ok = false;
    double ghz
        = readFirstLine(QStringLiteral("sys/devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq")).toDouble(&ok) / 1e6;
    if (!ok || ghz <= 0)
        ghz = keyedValue(cpuinfo, QStringLiteral("cpu MHz")).toDouble(&ok) / 1e3;
    if (!ok || ghz <= 0)
        return QString();
    return QString::number(ghz, 'g', 3) + QStringLiteral(" GHz");
}

QString LinuxSystemFactsSource::memory() const
{
    const QString total = keyedValue(readText(QStringLiteral("proc/meminfo")), QStringLiteral("MemTotal"));
    bool ok = false;
    // MemTotal reads like "16318440 kB", and the number before the first space is the KiB count.
    // 16318440 / 1048576 is 15.56, which rounds to "16 GB". Anything below half a GiB rounds to 0
    // and is given in MB instead: 460000 kB becomes "449 MB".
    const qint64 kib = total.section(QLatin1Char(' '), 0, 0).toLongLong(&ok);
    if (!ok || kib <= 0)
        return QString();
    // The kernel keeps some memory for itself: round to the installed size.
    const qint64 gib = qRound64(kib / (1024.0 * 1024.0));
    if (gib >= 1)
        return QString::number(gib) + QStringLiteral(" GB");
    return QString::number(qRound64(kib / 1024.0)) + QStringLiteral(" MB");
}

QString LinuxSystemFactsSource::pciDeviceName(const QString &vendorId, const QString &deviceId) const
{
    // In pci.ids a vendor line is unindented, its device lines start with one tab, and subsystem
    // lines start with two. Both usual install locations are tried, and a list that cannot be
    // opened is skipped.
    for (const char *list : { "usr/share/misc/pci.ids", "usr/share/hwdata/pci.ids" }) {
        QFile file(filePath(QString::fromLatin1(list)));
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            continue;
        QTextStream in(&file);
        QString vendorName;
        QString line;
        while (in.readLineInto(&line)) {
            if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
                continue;
            // A vendor's devices are listed right after it, so the next unindented line after the
            // vendor ends the search.
            if (!line.startsWith(QLatin1Char('\t'))) {
                if (!vendorName.isEmpty())
                    break; // past the vendor's devices
                if (line.startsWith(vendorId + QLatin1Char(' '), Qt::CaseInsensitive))
                    vendorName = line.mid(vendorId.size()).trimmed();
            } else if (!vendorName.isEmpty() && !line.startsWith(QLatin1String("\t\t"))
                && line.mid(1).startsWith(deviceId + QLatin1Char(' '), Qt::CaseInsensitive)) {
                // With deviceId "1234", the line "\t1234  Some Device" gives the vendor name
                // followed by "Some Device".
                return vendorName + QLatin1Char(' ') + line.mid(1 + deviceId.size()).trimmed();
            }
        }
        // When the vendor is found but the device is not, the vendor name alone is returned and
        // the second list is not read. Only when the vendor is absent is the next list searched.
        if (!vendorName.isEmpty())
            return vendorName;
    }
    return QString();
}

QString LinuxSystemFactsSource::chipsetModel() const
{
    const QDir drm(filePath(QStringLiteral("sys/class/drm")));
    static const QRegularExpression cardName(QStringLiteral("^card(\\d+)$"));
    // The anchored pattern keeps "card0" and drops connector entries such as "card0-HDMI-A-1". The
    // numeric sort after the "card" prefix puts card2 before card10.
    QStringList cards = drm.entryList(QDir::Dirs | QDir::NoDotAndDotDot).filter(cardName);
    std::sort(cards.begin(), cards.end(),
        [](const QString &a, const QString &b) { return a.midRef(4).toInt() < b.midRef(4).toInt(); });
    for (const QString &card : cards) {
        const QString device = QStringLiteral("sys/class/drm/") + card + QStringLiteral("/device/");
        const QString vendorId = hexId(readFirstLine(device + QStringLiteral("vendor")));
        const QString deviceId = hexId(readFirstLine(device + QStringLiteral("device")));
        // The driver name is the last part of the driver link's target, and it is empty when there
        // is no link.
        const QString driver
            = QFileInfo(QFileInfo(filePath(device + QStringLiteral("driver"))).symLinkTarget()).fileName();
        // The first card with both ids ends the search, named from the list or else shown as raw
        // ids, like "PCI abcd 1234 (somedrv)". A card without ids falls back to its driver name,
        // and only then is the next card tried.
        if (!vendorId.isEmpty() && !deviceId.isEmpty()) {
            const QString name = pciDeviceName(vendorId, deviceId);
            if (!name.isEmpty())
                return name;
            return QStringLiteral("PCI %1 %2").arg(vendorId, deviceId)
                + (driver.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(driver));
        }
        if (!driver.isEmpty())
            return driver;
    }
    return QString();
}

QString LinuxSystemFactsSource::systemVersion() const
{
    // The os-release file in etc is preferred over the one in usr/lib, and the first non-empty
    // PRETTY_NAME is used. Without one, Qt's product name is used.
    for (const char *file : { "etc/os-release", "usr/lib/os-release" }) {
        const QStringList lines = readText(QString::fromLatin1(file)).split(QLatin1Char('\n'));
        for (const QString &line : lines) {
            if (line.startsWith(QLatin1String("PRETTY_NAME="))) {
                const QString pretty = unquoted(line.mid(int(qstrlen("PRETTY_NAME="))));
                if (!pretty.isEmpty())
                    return pretty;
            }
        }
    }
    return QSysInfo::prettyProductName();
}

QString LinuxSystemFactsSource::kernelVersion() const
{
    QString type = readFirstLine(QStringLiteral("proc/sys/kernel/ostype"));
    QString release = readFirstLine(QStringLiteral("proc/sys/kernel/osrelease"));
    struct utsname names { };
    // uname is asked only when a /proc value is missing. It describes the running kernel whatever
    // the root folder is. Trimming removes the stray space when one part is still empty.
    if ((type.isEmpty() || release.isEmpty()) && ::uname(&names) == 0) {
        if (type.isEmpty())
            type = QString::fromUtf8(names.sysname);
        if (release.isEmpty())
            release = QString::fromUtf8(names.release);
    }
    return (type + QLatin1Char(' ') + release).trimmed();
}

void LinuxSystemFactsSource::prepare()
{
    QScreen *screen = nullptr;
    // Screens can be queried only from a GUI application; otherwise the screen stays absent. The
    // earlier reset also clears a screen that an earlier call recorded.
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        screen = QGuiApplication::screens().value(0);
    m_screen = Screen();
    if (!screen)
        return;
    // The geometry is in device-independent pixels. Multiplying by the pixel ratio gives the
    // panel's pixels: 1280x800 at ratio 2 becomes 2560x1600.
    const QSize pixels = screen->geometry().size() * screen->devicePixelRatio();
    m_screen = Screen { true, screen->name(), pixels.width(), pixels.height(), screen->depth() };
}

QByteArray LinuxSystemFactsSource::report()
{
    // cpuinfo is read once and shared by the processor name and the processor speed.
    const QString cpuinfo = readText(QStringLiteral("proc/cpuinfo"));
    QString report = QStringLiteral("Hardware:\n\n    Hardware Overview:\n\n");
    addLine(report, 6, QStringLiteral("Model Identifier"), modelIdentifier());
    addLine(report, 6, QStringLiteral("Processor Name"), processorName(cpuinfo));
    addLine(report, 6, QStringLiteral("Processor Speed"), processorSpeed(cpuinfo));
    addLine(report, 6, QStringLiteral("Memory"), memory());
    addLine(report, 6, QStringLiteral("Serial Number (system)"), serialNumber());

    report += QStringLiteral("\nGraphics/Displays:\n\n");
    // The chipset is cleaned here because it also becomes a section heading, which does not pass
    // through addLine. An empty chipset gives the heading "Graphics".
    const QString chipset = reportValue(chipsetModel());
    report += QStringLiteral("    %1:\n\n").arg(chipset.isEmpty() ? QStringLiteral("Graphics") : chipset);
    addLine(report, 6, QStringLiteral("Chipset Model"), chipset);
    if (m_screen.present) {
        const QString name = reportValue(m_screen.name);
        report
            += QStringLiteral("      Displays:\n        %1:\n").arg(name.isEmpty() ? QStringLiteral("Display") : name);
        addLine(report, 10, QStringLiteral("Resolution"),
            QStringLiteral("%1 x %2").arg(m_screen.width).arg(m_screen.height));
        addLine(report, 10, QStringLiteral("Pixel Depth"), QStringLiteral("%1-Bit Color").arg(m_screen.depth));
    }

    report += QStringLiteral("\nSoftware:\n\n    System Software Overview:\n\n");
    addLine(report, 6, QStringLiteral("System Version"), systemVersion());
    addLine(report, 6, QStringLiteral("Kernel Version"), kernelVersion());
    return report.toUtf8();
}

QString LinuxSystemFactsSource::countryName()
{
    const QLocale current = QLocale::system();
    // A locale with no country, such as the C locale, gives no country name.
    if (current.country() == QLocale::AnyCountry)
        return QString();
    const QString native = current.nativeCountryName();
    return native.isEmpty() ? QLocale::countryToString(current.country()) : native;
}

QString LinuxSystemFactsSource::languageName()
{
    const QLocale current = QLocale::system();
    const QStringList preferred = current.uiLanguages();
    // The first preferred UI language counts, not the locale's own language. With a German system
    // locale and "de" first, this gives "Deutsch"; with "fr" first, it gives "French".
    const QLocale first = preferred.isEmpty() ? current : QLocale(preferred.first());
    if (first.language() == QLocale::C || first.language() == QLocale::AnyLanguage)
        return QString();
    // Qt names a language in its own tongue or in English; the user's own language is
    // the common case and gets its native name.
    if (first.language() == current.language() && !current.nativeLanguageName().isEmpty())
        return current.nativeLanguageName();
    return QLocale::languageToString(first.language());
}

#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QtEndian>

#include <cmath>

// Sound files and memory readings for the sound player's test and bench program.
namespace SoundClips {

// A one-hour mono 8-bit 8 kHz WAV of a 500 Hz tone: 29 MB on disk, 690 MB once decoded
// to 48 kHz 16-bit stereo.
inline bool writeHourLongWav(const QString &path)
{
    const int rate = 8000;
    const quint32 bytes = quint32(rate) * 3600;
    QByteArray period(16, Qt::Uninitialized);
    for (int i = 0; i < period.size(); ++i)
        period[i] = char(128 + std::lround(100 * std::sin(2 * M_PI * i / period.size())));
    const QByteArray second = period.repeated(rate / period.size());
    QByteArray header("RIFF");
    const auto u32 = [&header](quint32 v) {
        v = qToLittleEndian(v);
        header.append(reinterpret_cast<const char *>(&v), 4);
    };
    const auto u16 = [&header](quint16 v) {
        v = qToLittleEndian(v);
        header.append(reinterpret_cast<const char *>(&v), 2);
    };
    u32(36 + bytes);
    header.append("WAVEfmt ");
    u32(16);
    u16(1); // PCM
    u16(1); // mono
    u32(rate);
    u32(rate);
    u16(1);
    u16(8);
    header.append("data");
    u32(bytes);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(header) != header.size())
        return false;
    for (int i = 0; i < 3600; ++i) {
        if (file.write(second) != second.size())
            return false;
    }
    return true;
}

// The process's resident memory, from the kernel's own count; -1 when unknown.
inline qint64 residentBytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    return -1;
}

} // namespace SoundClips

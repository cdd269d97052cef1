#pragma once

#include "ConsoleEmulator.h"
#include "EmulatedUsbBackend.h"
#include "KdClock.h"
#include "KdCorePrivate.h"
#include "UsbHidDriver.h"

#include <kd520core/KdCore.h>

#include <QScopedPointer>
#include <QStringList>

// A KdCore attached to an emulated console over the in-process USB backend, on a
// virtual clock owned by the test thread (its library calls take no real time;
// worker threads sleep briefly for real). The driver is attached and the console's
// state read as an open does, without the library's input and render threads, whose
// shutdown waits out a real read time-out.
struct DeviceBench {
    KdSdk::TestClock clock;
    KdEmu::EmulatedUsbBackend usb;
    KdEmu::ConsoleEmulator console;
    QScopedPointer<KdSdk::KdCore> core;
    int initResult = -1;

    DeviceBench()
    {
        KdSdk::KdClock::setInstance(&clock);
        KdSdk::UsbBackend::setInstance(&usb);
        usb.plug(&console);
        core.reset(new KdSdk::KdCore);
        initResult = d()->hidDriver()->init(usb.openConsole(&console));
        d()->readInitialState();
        clock.advanceNs(200LL * 1000000);
        console.clearJournal();
    }
    ~DeviceBench()
    {
        core.reset();
        KdSdk::UsbBackend::setInstance(nullptr);
        KdSdk::KdClock::setInstance(nullptr);
    }
    KdSdk::KdCorePrivate *d() const { return core->findChild<KdSdk::KdCorePrivate *>(); }

    // Register writes since the last clear, as "reg=value" in hex.
    QStringList registerWrites() const
    {
        QStringList words;
        for (const KdEmu::JournalEntry &entry : console.journal(KdEmu::JournalEntry::RegisterWrite))
            words << QStringLiteral("%1=%2")
                         .arg(uchar(entry.data.at(0)), 2, 16, QLatin1Char('0'))
                         .arg(uchar(entry.data.at(1)), 2, 16, QLatin1Char('0'));
        return words;
    }
    // Everything sent since the last clear, one word per report: "r<first register>"
    // for register writes, "q<first register>" for register reads, "c<command>" for
    // other console commands, "a<code>" for audio-processor commands.
    QStringList trace() const
    {
        QStringList words;
        for (const KdEmu::JournalEntry &entry : console.journal()) {
            const auto byte = [&entry](int i) {
                return QStringLiteral("%1").arg(uchar(entry.data.at(i)), 2, 16, QLatin1Char('0'));
            };
            if (entry.kind == KdEmu::JournalEntry::Command)
                words << (uchar(entry.data.at(1)) != 0x10  ? QStringLiteral("c") + byte(1)
                        : (uchar(entry.data.at(0)) & 0x80) ? QStringLiteral("q") + byte(2)
                                                           : QStringLiteral("r") + byte(2));
            else if (entry.kind == KdEmu::JournalEntry::AudioCommand)
                words << QStringLiteral("a") + byte(3);
        }
        return words;
    }
    // Console-command reports whose command byte is the given one (byte 1).
    QList<QByteArray> commands(uchar command) const
    {
        QList<QByteArray> reports;
        for (const KdEmu::JournalEntry &entry : console.journal(KdEmu::JournalEntry::Command)) {
            if (uchar(entry.data.at(1)) == command)
                reports << entry.data;
        }
        return reports;
    }
    QList<QByteArray> audioCommands(uchar code) const
    {
        QList<QByteArray> reports;
        for (const KdEmu::JournalEntry &entry : console.journal(KdEmu::JournalEntry::AudioCommand)) {
            if (uchar(entry.data.at(3)) == code)
                reports << entry.data;
        }
        return reports;
    }
};

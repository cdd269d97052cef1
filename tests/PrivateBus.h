#pragma once

#include "TestTime.h"

#include <QFile>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// A private session bus for the length of a test, on which no service is started on demand;
// address() is empty when none could start (no dbus-daemon installed).
class PrivateBus {
public:
    PrivateBus()
    {
        QFile config(m_folder.filePath("bus.conf"));
        if (!m_folder.isValid() || !config.open(QIODevice::WriteOnly))
            return;
        config.write("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\" "
                     "\"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                     "<busconfig><type>session</type><listen>unix:path="
            + QFile::encodeName(m_folder.path())
            + "/bus</listen><policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
              "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n");
        config.close();
        m_daemon.start("dbus-daemon", { "--config-file=" + config.fileName(), "--nofork", "--print-address" });
        if (!m_daemon.waitForStarted(scaledMs(10000)) || !m_daemon.waitForReadyRead(scaledMs(10000)))
            return;
        m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
    }
    ~PrivateBus()
    {
        m_daemon.terminate();
        m_daemon.waitForFinished(5000);
    }
    QString address() const { return m_address; }

private:
    QTemporaryDir m_folder;
    QProcess m_daemon;
    QString m_address;
};

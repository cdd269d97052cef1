// Sleep and wake from the login manager's PrepareForSleep, over a private bus with a
// stand-in login manager; and a program that goes on without any bus.
#include "app/MainController.h"
#include "app/WorkspaceHelper.h"
#include "platform/SleepWakeMonitor.h"
#include "../PrivateBus.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

namespace {

// The signal goes out from whichever connection is passed, so that connection's bus identity
// decides whether the monitor accepts it; true announces sleep and false announces waking.
bool emitPrepareForSleep(QDBusConnection &bus, bool start)
{
    QDBusMessage signal = QDBusMessage::createSignal(
        SleepWakeMonitor::objectPath(), SleepWakeMonitor::interfaceName(), "PrepareForSleep");
    signal << start;
    return bus.send(signal);
}

} // namespace

class TestSleepWake : public QObject {
    Q_OBJECT

private slots:
    void prepareForSleepBecomesSleepAndWake()
    {
        PrivateBus daemon;
        // An empty address means the private daemon could not be started.
        if (daemon.address().isEmpty())
            QSKIP("dbus-daemon is not available");
        QDBusConnection watcher = QDBusConnection::connectToBus(daemon.address(), "watcher");
        QDBusConnection logind = QDBusConnection::connectToBus(daemon.address(), "logind");
        QVERIFY(watcher.isConnected());
        // Owning the login manager's well-known name is what makes this connection's signals the
        // ones the monitor accepts; the stranger connection below owns no name.
        QVERIFY(logind.registerService(SleepWakeMonitor::serviceName()));

        // Through the application object: a wake after a sleep delivers code 251 once.
        WorkspaceHelper::setBus(watcher);
        // qApp is the MainController created in main.
        WorkspaceHelper::setMainController(qApp);
        WorkspaceHelper::monitorSleep();
        WorkspaceHelper::monitorWakeup();
        // The monitor is only read after both monitorSleep and monitorWakeup have been called, and
        // it must exist and be watching by then.
        SleepWakeMonitor *monitor = WorkspaceHelper::monitor();
        QVERIFY(monitor);
        QVERIFY(monitor->isWatching());
        QSignalSpy sleeps(monitor, &SleepWakeMonitor::willSleep);
        QSignalSpy wakes(monitor, &SleepWakeMonitor::didWake);

        QVERIFY(emitPrepareForSleep(logind, true));
        // The signals travel over the bus asynchronously, so each spy waits until one emission
        // arrives.
        QVERIFY(sleeps.wait(5000));
        QVERIFY(emitPrepareForSleep(logind, false));
        QVERIFY(wakes.wait(5000));
        QCOMPARE(sleeps.count(), 1);
        QCOMPARE(wakes.count(), 1);

        // Someone else sending the same signal is not the login manager.
        QDBusConnection stranger = QDBusConnection::connectToBus(daemon.address(), "stranger");
        QVERIFY(emitPrepareForSleep(stranger, true));
        // A signal that is rightly dropped never arrives and gives nothing to wait for, so a fixed
        // pause has to do.
        QTest::qWait(200);
        QCOMPARE(sleeps.count(), 1);
        QDBusConnection::disconnectFromBus("stranger");
        QDBusConnection::disconnectFromBus("logind");
    }

    void noBusMeansNoWatch()
    {
        // No bus exists at this path, so the connection fails; a monitor built on it must report
        // that it is not watching.
        QDBusConnection none = QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"), "none");
        SleepWakeMonitor monitor(none);
        QVERIFY(!monitor.isWatching());
    }
};

int main(int argc, char **argv)
{
    // This must be set before the application object exists, so the test needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The process id makes the application name different for each run.
    MainController app(argc, argv, QStringLiteral("tst_platform_sleepwake-%1").arg(QCoreApplication::applicationPid()));
    TestSleepWake test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_platform_sleepwake.moc"

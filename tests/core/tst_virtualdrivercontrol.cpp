/*
 * Exercises VirtualDriverControl, a client that sends fixed-size requests to a FakeVirtualDriver
 * on a local port and waits for its reply, and also checks which devices DeviceObserver reports.
 * Each test function gets a new driver and a control aimed at the port the driver reports, with a
 * long reply wait so that rows expecting an answer do not fail on a slow machine. The request rows
 * read back the raw bytes the driver recorded. The reply rows set the fake's answer (value, delay,
 * silence, wrong size or wrong sender port) and check the return code and whether the control
 * keeps its socket.
 */
#include "DeviceObserver.h"
#include "FakeVirtualDriver.h"
#include "VirtualDriverControl.h"

#include <QtCore/QElapsedTimer>
#include <QtTest/QtTest>

#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace KdSdk;
using KdEmulator::FakeVirtualDriver;

class TestVirtualDriverControl : public QObject {
    Q_OBJECT
private:
    // How long the rows that expect no answer wait; the rows that expect one wait long enough for
    // a loaded machine, and end as soon as the answer is there.
    static constexpr int kWaitMs = 60;
    static constexpr int kAnswerWaitMs = 10000;
    FakeVirtualDriver *m_driver = nullptr;
    VirtualDriverControl *m_control = nullptr;

private slots:
    void init()
    {
        m_driver = new FakeVirtualDriver;
        // The control is aimed at whatever port the driver reports once it has started, not at the
        // argument given here.
        QVERIFY(m_driver->start(0));
        m_control = new VirtualDriverControl;
        m_control->setPort(m_driver->port());
        // Every test starts with the long wait; the rows that expect no answer lower it to kWaitMs
        // themselves.
        m_control->setReplyWaitMs(kAnswerWaitMs);
    }
    void cleanup()
    {
        delete m_control;
        delete m_driver;
    }

    void requestLayout_data()
    {
        QTest::addColumn<int>("command");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("uid");
        QTest::addColumn<QByteArray>("expectedName");
        QTest::addColumn<QByteArray>("expectedUid");
        // 300 characters is more than the 255 bytes the name field can carry, so the row below can
        // show the cut.
        const QString longName(300, QLatin1Char('n'));
        QTest::newRow("create") << 1 << "Creator Mix (Orvel)"
                                << "1209:0520::0" << QByteArray("Creator Mix (Orvel)") << QByteArray("1209:0520::0");
        // 300 'n' characters come out as 255 bytes, which leaves the last of the 256 field bytes
        // as a zero terminator.
        QTest::newRow("create cuts a long name at 255 bytes")
            << 1 << longName << "u" << QByteArray(255, 'n') << QByteArray("u");
        // The expected field holds the same UTF-8 bytes, so the name is sent encoded as UTF-8 and
        // its length is counted in bytes, not characters.
        QTest::newRow("create cuts UTF-8 by bytes")
            << 1 << QString::fromUtf8("Mix \xc3\xa9") << "u" << QByteArray("Mix \xc3\xa9") << QByteArray("u");
        // For remove, the name field must stay all zeros even though only the uid is passed.
        QTest::newRow("remove sends only the uid") << 2 << ""
                                                   << "1209:0520::5" << QByteArray() << QByteArray("1209:0520::5");
        QTest::newRow("clear sends no texts") << 3 << ""
                                              << "" << QByteArray() << QByteArray();
    }
    void requestLayout()
    {
        QFETCH(int, command);
        QFETCH(QString, name);
        QFETCH(QString, uid);
        QFETCH(QByteArray, expectedName);
        QFETCH(QByteArray, expectedUid);
        // The sentinel makes the compare fail if no branch assigned a result.
        int rc = -99;
        if (command == 1)
            rc = m_control->create(name, uid);
        else if (command == 2)
            rc = m_control->remove(uid);
        else
            rc = m_control->clear();
        QCOMPARE(rc, 0);
        const auto requests = m_driver->requests();
        QCOMPARE(requests.size(), 1);
        const QByteArray raw = requests.first().raw;
        // 516 bytes = a 4-byte command + a 256-byte name field + a 256-byte uid field, for every
        // command.
        QCOMPARE(raw.size(), 516);
        qint32 value = 0;
        // The command is read in host byte order, so the request must store it that way: create 1,
        // remove 2, clear 3.
        std::memcpy(&value, raw.constData(), 4);
        QCOMPARE(value, command);
        // Builds the expected fields: the text at the start, then zero padding up to 256 bytes.
        QByteArray nameField(256, '\0'), uidField(256, '\0');
        nameField.replace(0, expectedName.size(), expectedName);
        uidField.replace(0, expectedUid.size(), expectedUid);
        // The offsets follow the layout: the name starts after the 4-byte command, and the uid
        // starts at 4 + 256 = 260.
        QCOMPARE(raw.mid(4, 256), nameField);
        QCOMPARE(raw.mid(260, 256), uidField);
    }

    void replyValue_data()
    {
        QTest::addColumn<int>("reply");
        QTest::addColumn<int>("result");
        // Only the reply value 1 counts as a refusal; 0 and 2 both map to a result of 0.
        QTest::newRow("0 is success") << 0 << 0;
        QTest::newRow("2 is success") << 2 << 0;
        QTest::newRow("1 is a refusal") << 1 << -1;
    }
    void replyValue()
    {
        QFETCH(int, reply);
        QFETCH(int, result);
        m_driver->setReplyValue(reply);
        QCOMPARE(m_control->create("a", "b"), result);
    }

    void silenceTimesOutAndKeepsTheSocket()
    {
        m_driver->setSilent(true);
        m_control->setReplyWaitMs(kWaitMs);
        QElapsedTimer timer;
        timer.start();
        QCOMPARE(m_control->create("a", "b"), -1);
        // The 5 ms slack allows for timer granularity; the call must not return much before the
        // wait runs out.
        QVERIFY(timer.elapsed() >= kWaitMs - 5);
        const int socket = m_control->socketDescriptor();
        QVERIFY(socket >= 0);
        QCOMPARE(m_control->create("a", "b"), -1);
        // The same descriptor after a second time-out shows that a silent driver does not make the
        // control reopen its socket.
        QCOMPARE(m_control->socketDescriptor(), socket);
        // The driver reads on its own thread: the second request may still be on its way.
        QTRY_COMPARE_WITH_TIMEOUT(m_driver->requests().size(), 2, 5000);
    }

    void lateReplyIsNotTakenForTheNextRequest()
    {
        // The refusal of the first request arrives after the client gave up on it.
        m_driver->setReplyValue(1);
        // The refusal is delayed for twice the client's wait, so it arrives only after create has
        // already returned -1.
        m_driver->setReplyDelayMs(kWaitMs * 2);
        m_control->setReplyWaitMs(kWaitMs);
        QCOMPARE(m_control->create("a", "b"), -1);
        // Blocks until the late refusal has been sent, so it is already waiting in the socket when
        // the next request goes out.
        QVERIFY(m_driver->waitForReplies(1, kAnswerWaitMs));
        m_driver->setReplyDelayMs(0);
        m_driver->setReplyValue(0);
        m_control->setReplyWaitMs(kAnswerWaitMs);
        // The result is 0, not -1, so the stale refusal is thrown away rather than read as the
        // answer to this request.
        QCOMPARE(m_control->create("a", "c"), 0);
    }

    void onlyTheDriversFourByteReplyCounts_data()
    {
        QTest::addColumn<bool>("otherPort");
        QTest::addColumn<QByteArray>("raw");
        // An empty raw reply keeps the normal answer; only the sender port differs.
        QTest::newRow("success from another port") << true << QByteArray();
        QTest::newRow("eight bytes") << false << QByteArray(8, '\0');
        QTest::newRow("two bytes") << false << QByteArray(2, '\0');
    }
    void onlyTheDriversFourByteReplyCounts()
    {
        QFETCH(bool, otherPort);
        QFETCH(QByteArray, raw);
        m_driver->setReplyFromOtherPort(otherPort);
        m_driver->setRawReply(raw);
        m_control->setReplyWaitMs(kWaitMs);
        // Each row must end in -1 once the short wait runs out: a reply from the wrong port or of
        // the wrong size is ignored.
        QCOMPARE(m_control->create("a", "b"), -1);
    }

    void nobodyListeningFailsAndDropsTheSocket()
    {
        // The port is read before stopping the driver, so the control targets a port on which
        // nothing listens.
        const quint16 port = m_driver->port();
        m_driver->stop();
        m_control->setPort(port);
        // The wait is far longer than the bound checked below, so the test passes only if the
        // error ends the call early.
        m_control->setReplyWaitMs(60000);
        QElapsedTimer timer;
        timer.start();
        QCOMPARE(m_control->create("a", "b"), -1);
        QVERIFY(timer.elapsed() < 30000); // the refusal ends the wait
        // After the failure the descriptor is -1, unlike the time-out case, which keeps the
        // socket.
        QCOMPARE(m_control->socketDescriptor(), -1);
    }

    void deviceObserverFilters_data()
    {
        QTest::addColumn<bool>("audio");
        QTest::addColumn<quint32>("transport");
        QTest::addColumn<bool>("withCallback");
        QTest::addColumn<bool>("reported");
        // Only this row is reported: it has audio, a transport other than kTransportVirtual, and a
        // registered callback.
        QTest::newRow("microphone") << true << quint32(0x75736220) << true << true;
        // Devices on the virtual transport are filtered out even though they have audio.
        QTest::newRow("virtual transport") << true << DeviceObserver::kTransportVirtual << true << false;
        QTest::newRow("camera without audio") << false << quint32(0) << true << false;
        QTest::newRow("no callback") << true << quint32(0) << false << false;
    }
    void deviceObserverFilters()
    {
        QFETCH(bool, audio);
        QFETCH(quint32, transport);
        QFETCH(bool, withCallback);
        QFETCH(bool, reported);
        struct Seen {
            QList<int> types;
            QString name;
        } seen;
        DeviceObserver observer;
        if (withCallback)
            observer.addObserver(
                [](DeviceObserver::DEVICE_OBSERVER_TYPE type, QString, QString, QString name, void *data) {
                    static_cast<Seen *>(data)->types.append(type);
                    static_cast<Seen *>(data)->name = name;
                },
                &seen);
        DeviceObserver::CaptureDevice device { "id", "model", "Mic", audio, transport };
        observer.connect(device);
        observer.disconnect(device);
        // A reported device yields type 1 on connect and then type 2 on disconnect, in that order.
        QCOMPARE(seen.types, reported ? QList<int>({ 1, 2 }) : QList<int>());
        if (reported)
            QCOMPARE(seen.name, QString("Mic"));
    }
};

QTEST_GUILESS_MAIN(TestVirtualDriverControl)
#include "tst_virtualdrivercontrol.moc"

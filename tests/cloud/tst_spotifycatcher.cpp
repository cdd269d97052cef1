#include "cloud/spotify/QrvHttpServer.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QtTest>

namespace {

// Spins the event loop until done() holds or timeoutMs runs out. The 20 ms timer wakes
// WaitForMoreEvents regularly, so the deadline is checked even when no other event arrives. With a
// predicate that is always false it is a plain wait.
bool waitFor(const std::function<bool()> &done, int timeoutMs = 5000)
{
    QDeadlineTimer deadline(timeoutMs);
    QTimer wake;
    wake.start(20);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// What came back on one connection: the bytes, and whether the catcher closed it.
struct Exchange {
    QByteArray reply;
    bool closed = false;

    // In a status line such as "HTTP/1.1 200 OK", index 9 starts the three-digit code; an empty
    // reply gives 0.
    int status() const { return reply.mid(9, 3).toInt(); }
    QByteArray header(const QByteArray &name) const
    {
        // Headers are searched only before the blank line. If there is none, end is -1 and left()
        // keeps the whole reply.
        const int end = reply.indexOf("\r\n\r\n");
        // Splitting on the line feed leaves the carriage return on each line, which trimmed()
        // removes; names are compared without regard to case.
        for (const QByteArray &line : reply.left(end).split('\n')) {
            const int colon = line.indexOf(':');
            if (colon > 0 && line.left(colon).trimmed().toLower() == name.toLower())
                return line.mid(colon + 1).trimmed();
        }
        return QByteArray();
    }
    QByteArray body() const { return reply.mid(reply.indexOf("\r\n\r\n") + 4); }
};

Exchange send(quint16 port, const QList<QByteArray> &writes)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    // An unreachable port gives an empty Exchange: status 0, not closed.
    if (!socket.waitForConnected(2000))
        return {};
    Exchange exchange;
    QObject::connect(&socket, &QTcpSocket::readyRead, [&] { exchange.reply += socket.readAll(); });
    QObject::connect(&socket, &QTcpSocket::disconnected, [&] { exchange.closed = true; });
    for (const QByteArray &part : writes) {
        socket.write(part);
        socket.flush();
        waitFor([] { return false; }, 20); // the parts arrive as separate reads
    }
    // The catcher is expected to close every connection; at most 2 s is waited.
    waitFor([&] { return exchange.closed; }, 2000);
    // Picks up bytes that arrived together with the close but were not read yet.
    exchange.reply += socket.readAll();
    return exchange;
}

QByteArray request(const QByteArray &target, const QByteArray &host)
{
    // One Host header and a blank line that ends the head; rows put extra header lines inside
    // host.
    return "GET " + target + " HTTP/1.1\r\nHost: " + host + "\r\nUser-Agent: test\r\n\r\n";
}

} // namespace

class TestSpotifyCatcher : public QObject {
    Q_OBJECT
private slots:
    void answersOnlyTheExpectedRedirect_data();
    void answersOnlyTheExpectedRedirect();
    void listensOnlyWhileASignInWaits();
    void slowHeadIsDropped();
    void oneInstance();
};

void TestSpotifyCatcher::answersOnlyTheExpectedRedirect_data()
{
    QTest::addColumn<QByteArray>("target");
    QTest::addColumn<QByteArray>("host"); // "*" stands for the catcher's own
    QTest::addColumn<bool>("split");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("delivered");

    const QByteArray good = "/callback?code=abc%2Fdef&state=s3cr3t-state-0001";
    QTest::newRow("right state") << good << QByteArray("*") << false << 200 << true;
    // The first 20 bytes are "GET /callback?code=a", so the first write ends inside the query.
    QTest::newRow("right state, split over two writes") << good << QByteArray("*") << true << 200 << true;
    // The user declined: the sign-in ends, and the page must not say it succeeded.
    QTest::newRow("right state, the user refused")
        << QByteArray("/callback?error=access_denied&state=s3cr3t-state-0001") << QByteArray("*") << false << 200
        << true;
    // A state that differs from the expected one in a single character is refused with 400.
    QTest::newRow("wrong state") << QByteArray("/callback?code=abc&state=s3cr3t-state-0002") << QByteArray("*") << false
                                 << 400 << false;
    QTest::newRow("no state") << QByteArray("/callback?code=abc") << QByteArray("*") << false << 400 << false;
    QTest::newRow("foreign host") << good << QByteArray("evil.test") << false << 400 << false;
    QTest::newRow("localhost by name") << good << QByteArray("localhost") << false << 400 << false;
    // Any second Host header is refused, whichever of the two is right and even when both are.
    QTest::newRow("two Host headers, the last right")
        << good << QByteArray("evil.com\r\nHost: *") << false << 400 << false;
    QTest::newRow("two Host headers, the first right")
        << good << QByteArray("*\r\nHost: evil.com") << false << 400 << false;
    QTest::newRow("the right Host twice") << good << QByteArray("*\r\nHost: *") << false << 400 << false;
    // Paths other than /callback get 404, even with a valid state.
    QTest::newRow("other path") << QByteArray("/favicon.ico") << QByteArray("*") << false << 404 << false;
    QTest::newRow("root") << QByteArray("/?code=abc&state=s3cr3t-state-0001") << QByteArray("*") << false << 404
                          << false;
}

void TestSpotifyCatcher::answersOnlyTheExpectedRedirect()
{
    QFETCH(QByteArray, target);
    QFETCH(QByteArray, host);
    QFETCH(bool, split);
    QFETCH(int, status);
    QFETCH(bool, delivered);

    QrvHttpServer catcher;
    QVERIFY(catcher.start("s3cr3t-state-0001"));
    QCOMPARE(catcher.redirectUri(), QStringLiteral("http://127.0.0.1:%1/callback").arg(catcher.port()));
    const quint16 port = catcher.port();
    QSignalSpy urls(&catcher, &QrvHttpServer::urlChanged);
    const QByteArray text = request(target, QByteArray(host).replace("*", "127.0.0.1:" + QByteArray::number(port)));
    const QList<QByteArray> writes
        = split ? QList<QByteArray> { text.left(20), text.mid(20) } : QList<QByteArray> { text };

    const Exchange exchange = send(port, writes);
    QCOMPARE(exchange.status(), status);
    QVERIFY(exchange.closed);
    // Content-Length must count the bytes of the body.
    QCOMPARE(exchange.header("Content-Length").toInt(), exchange.body().size());
    QCOMPARE(urls.size(), delivered ? 1 : 0);
    // A good redirect spends the state and ends the listening; a refused one leaves it waiting.
    QCOMPARE(catcher.isListening(), !delivered);
    if (delivered) {
        const bool refused = target.contains("error=");
        // The signal carries the query string after the '?', exactly as sent.
        QCOMPARE(urls.at(0).at(0).toString(), QString::fromLatin1(target.mid(target.indexOf('?') + 1)));
        QCOMPARE(exchange.body().contains("Login has been completed"), !refused);
        QCOMPARE(exchange.body().contains("The sign-in was refused"), refused);
        // The page holds Chinese text: bytes, not characters, are counted.
        QVERIFY(exchange.body().size() > QString::fromUtf8(exchange.body()).size());
        // The catcher no longer listens, so a second attempt gets no status at all.
        QCOMPARE(send(port, { request(target, "127.0.0.1:" + QByteArray::number(port)) }).status(), 0);
    }
}

void TestSpotifyCatcher::listensOnlyWhileASignInWaits()
{
    QrvHttpServer catcher;
    QVERIFY(!catcher.isListening());
    QVERIFY(catcher.redirectUri().isEmpty());
    QVERIFY(!catcher.start(QString())); // never without a state to expect
    QVERIFY(catcher.start("state-a"));
    const quint16 port = catcher.port();
    QVERIFY(port != 0);

    // An oversize head is refused and closed; nothing is passed on.
    QSignalSpy urls(&catcher, &QrvHttpServer::urlChanged);
    // 9000 filler bytes and no blank line: the head grows past the limit before it ends, and the
    // catcher answers 431.
    const QByteArray huge = "GET /callback?state=state-a HTTP/1.1\r\nX-Fill: " + QByteArray(9000, 'x');
    const Exchange refused = send(port, { huge });
    QCOMPARE(refused.status(), 431);
    QVERIFY(refused.closed);
    QCOMPARE(urls.size(), 0);

    catcher.stop();
    QVERIFY(!catcher.isListening());
    QTcpSocket probe;
    probe.connectToHost(QHostAddress::LocalHost, port);
    // After stop() the port no longer accepts connections.
    QVERIFY(!probe.waitForConnected(500));
}

void TestSpotifyCatcher::slowHeadIsDropped()
{
    QrvHttpServer catcher;
    // A 100 ms limit for finishing the head keeps this test short.
    catcher.setHeadTimeout(100);
    QVERIFY(catcher.start("state-b"));
    QSignalSpy urls(&catcher, &QrvHttpServer::urlChanged);
    // A head with no closing blank line never completes.
    const Exchange exchange = send(catcher.port(), { QByteArray("GET /callback?state=state-b HTTP/1.1\r\n") });
    QVERIFY(exchange.closed);
    // The connection is dropped without any reply, and the catcher keeps waiting for a valid
    // redirect.
    QVERIFY(exchange.reply.isEmpty());
    QCOMPARE(urls.size(), 0);
    QVERIFY(catcher.isListening());
}

void TestSpotifyCatcher::oneInstance()
{
    const auto first = QrvHttpServer::getInstance();
    // Each call returns the same object.
    QCOMPARE(QrvHttpServer::getInstance().get(), first.get());
    QVERIFY(!first->isListening()); // created idle
}

QTEST_GUILESS_MAIN(TestSpotifyCatcher)
#include "tst_spotifycatcher.moc"

/*
 * Drives COBSConnector against an in-process FakeObsStudio peer on loopback to check its sign-in
 * handshake, password handling, reconnection back-off, message filtering and socket options.
 * Before each test, init resets the connector's shared state, sets short timings so polls and
 * retries take tens of milliseconds, and starts a fake that listens on a free port, which becomes
 * the connector's default port. cleanup puts the default timing and port 4444 back. Tests then
 * read the fake's journal of received requests and sent frames, and the connector's signals
 * through QSignalSpy, mostly with QTRY_ macros that run the event loop until a condition holds or
 * times out.
 */
#include "FakeObsStudio.h"
#include "plugins/OBS/COBSConnector.h"
#include "plugins/streaming/LoopbackListener.h"

#include "../../core/LogCapture.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <QDeadlineTimer>
#include <QDir>

#include <memory>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

using QrvPluginObsStudio::COBSConnector;

namespace {
// Timings handed to the connector in init. Several tests derive their waits and bounds from these,
// e.g. 4 * kRetryMs = 160 ms covers four retry periods.
constexpr int kPollMs = 60;
constexpr int kRetryMs = 40;
constexpr int kReconnectFirstMs = 10;
constexpr int kReconnectMaxMs = 80;

// Counts the requests of one type in the fake's journal. Tests call clearJournal first when they
// want to count from a fresh start.
int countType(const FakeObsStudio &obs, const QString &type)
{
    return obs.requests(type).size();
}

// The sign-ins OBS Studio refused.
int refusals(const FakeObsStudio &obs)
{
    // Counts the frames the fake sent that carry its refusal text; a connector that never answers
    // a challenge wrongly leaves this at zero.
    return obs.sent().filter(QStringLiteral("Authentication Failed.")).size();
}

// This process's TCP sockets connected to `port` on loopback.
QList<int> socketsTo(quint16 port)
{
    // Walks the process's open descriptors under /proc, so this only works on Linux. Descriptors
    // that are not connected sockets fail getpeername and are skipped. Only the address family and
    // peer port are compared, so an IPv6 peer never matches.
    QList<int> found;
    const QStringList fds = QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System);
    for (const QString &name : fds) {
        const int fd = name.toInt();
        sockaddr_in peer {};
        socklen_t length = sizeof peer;
        if (getpeername(fd, reinterpret_cast<sockaddr *>(&peer), &length) == 0 && peer.sin_family == AF_INET
            && ntohs(peer.sin_port) == port)
            found.append(fd);
    }
    return found;
}
} // namespace

// Qt Test fixture: each private slot is one test, and a slot ending in _data supplies rows for the
// slot of the same name, which then runs once per row.
class TestObsConnector : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void authentication_data();
    void authentication();
    void withoutPasswordPollsAtOneRate();
    void wrongPasswordSignalsOnceUntilChanged();
    void passwordThatComesLateIsUsedAtOnce();
    void passwordToldWhileTheChallengeIsAsked_data();
    void passwordToldWhileTheChallengeIsAsked();
    void challengeWaitsForTheFinalPassword_data();
    void challengeWaitsForTheFinalPassword();
    void ordersOfArrival_data();
    void ordersOfArrival();
    void passwordSwitchedOffWhileFailing();
    void objectIdsAreNeverReused();
    void portChanges();
    void destructionDoesNotReconnect();
    void stoppedPeerIsRetriedWithBackOff();
    void onlyJsonObjectsAreForwarded();
    void oversizedMessageIsNeverRead();
    void onlyOurOwnUsersListener_data();
    void onlyOurOwnUsersListener();
    void requestLeavesAtOnce_data();
    void requestLeavesAtOnce();
    void smallMessagesAreNotHeldBack();

private:
    // Builds a connector aimed at the given fake, with the given stored password, and starts it
    // connecting.
    std::unique_ptr<COBSConnector> connectTo(FakeObsStudio &obs, const QString &password = QString());
    // Fake OBS Studio peer, recreated by init for every test.
    std::unique_ptr<FakeObsStudio> m_obs;
};

void TestObsConnector::init()
{
    // The connector keeps process-wide state (objectIdsAreNeverReused shows ids continue across
    // instances), so it is reset first to make each test independent of the ones before it.
    COBSConnector::resetGlobalsForTests();
    COBSConnector::Timing timing;
    timing.authPollMs = kPollMs;
    timing.authRetryMs = kRetryMs;
    timing.reconnectFirstMs = kReconnectFirstMs;
    timing.reconnectMaxMs = kReconnectMaxMs;
    COBSConnector::setTiming(timing);
    m_obs = std::make_unique<FakeObsStudio>();
    m_obs->setModel(FakeObsStudio::demoModel());
    // Port 0 lets the system pick a free port; the chosen one becomes the default, so connectors
    // built without a port reach this fake.
    QVERIFY(m_obs->listen(0));
    COBSConnector::setDefaultPort(m_obs->port());
}

void TestObsConnector::cleanup()
{
    // The fake goes first, then timing and port return to their defaults so that nothing set here
    // leaks into later tests.
    m_obs.reset();
    COBSConnector::setTiming(COBSConnector::Timing());
    COBSConnector::setDefaultPort(4444);
}

std::unique_ptr<COBSConnector> TestObsConnector::connectTo(FakeObsStudio &obs, const QString &password)
{
    auto connector = std::make_unique<COBSConnector>();
    // The stored password, as the command hub tells it (empty: none stored).
    connector->setWebsocketPassword(password);
    // A connector whose port differs from the fake's connects when its port is set (portChanges
    // relies on this); otherwise it has to be started with ConnectToObs.
    if (obs.port() != connector->port())
        connector->setWebsocketPortNumber(obs.port());
    else
        connector->ConnectToObs();
    return connector;
}

void TestObsConnector::authentication_data()
{
    // Each row holds a password, a salt and a challenge, with the secret and auth strings expected
    // from them; the test compares both against the fake's formulas and against the connector's
    // answer.
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("salt");
    QTest::addColumn<QString>("challenge");
    QTest::addColumn<QString>("secret");
    QTest::addColumn<QString>("auth");
    QTest::newRow("ascii") << "supersecretpassword"
                           << "PZVbYpvAnZut2SS6JNJytDm9"
                           << "ztTBnnuqrqaKDzRM3xcVdbYm"
                           << "Ln68W1UNXYyY7xDwp+h5foYLI6bzI1qZjKokTa5ZdwE="
                           << "zZgWipvwSGrw748kHN4gNpBC1IaeiiWX3Hjkrm849Sc=";
    QTest::newRow("utf-8") << QString::fromUtf8("pässwörd") << "s"
                           << "c"
                           << "43Pmr4GfLGnfgKLf91OsetUSMT/aal5IWJL3txJpkfY="
                           << "6RRgKsugeM7k4alDu2+9NelL6jJKxLAOo5+hhwosOmI=";
}

void TestObsConnector::authentication()
{
    QFETCH(QString, password);
    QFETCH(QString, salt);
    QFETCH(QString, challenge);
    QFETCH(QString, secret);
    QFETCH(QString, auth);
    // The fake's own computation is checked against the fixed values first, so a mismatch later
    // points at the connector and not at the reference.
    QCOMPARE(FakeObsStudio::secretFor(password, salt), secret);
    QCOMPARE(FakeObsStudio::authFor(secret, challenge), auth);

    LogCapture log;
    m_obs->setPassword(password);
    // A fixed salt and challenge make the connector's answer deterministic, so the recorded auth
    // can be compared with the expected string.
    m_obs->setFixedSaltAndChallenge(salt, challenge);
    auto connector = connectTo(*m_obs, password);
    QSignalSpy opened(connector.get(), &COBSConnector::onOpen);
    QSignalSpy failed(connector.get(), &COBSConnector::NotifyObsAuthenticationFail);
    // Once, when OBS Studio accepted the password: the controllers' queries follow the login.
    QTRY_COMPARE(opened.count(), 1);
    // The extra 30 ms would catch a second onOpen emitted after the first.
    QTest::qWait(30);
    QCOMPARE(opened.count(), 1);
    const QList<QJsonObject> attempts = m_obs->requests(QStringLiteral("Authenticate"));
    // Exactly one answer, carrying the expected auth and message-id "3", followed by the fake's
    // success reply.
    QCOMPARE(attempts.size(), 1);
    QCOMPARE(attempts.first().value("auth").toString(), auth);
    QCOMPARE(attempts.first().value("message-id").toString(), QStringLiteral("3"));
    QVERIFY(m_obs->sent().last().contains(QStringLiteral("\"ok\"")));
    QCOMPARE(failed.count(), 0);
    // A single connection was made, to the path with the uid query.
    QCOMPARE(m_obs->requestPaths(), QStringList { QStringLiteral("/?uid=fr") });

    // The joined log must name the request but hold no password, secret or auth string, so
    // credentials never reach the log.
    const QString everything = log.lines().join(QLatin1Char('\n'));
    QVERIFY(everything.contains(QStringLiteral("Authenticate")));
    QVERIFY(!everything.contains(auth));
    QVERIFY(!everything.contains(secret));
    QVERIFY(!everything.contains(password));
}

void TestObsConnector::withoutPasswordPollsAtOneRate()
{
    // With no password on the fake the connector is open after its first poll and keeps sending
    // GetAuthRequired polls, all with message-id "2".
    auto connector = connectTo(*m_obs);
    QSignalSpy opened(connector.get(), &COBSConnector::onOpen);
    QSignalSpy failed(connector.get(), &COBSConnector::NotifyObsAuthenticationFail);
    QTRY_VERIFY(countType(*m_obs, QStringLiteral("GetAuthRequired")) >= 3);
    QCOMPARE(opened.count(), 1);
    for (const QJsonObject &request : m_obs->requests())
        QCOMPARE(request.value("message-id").toString(), QStringLiteral("2"));

    // Extra questions (a password change, refused requests) must not start extra polls.
    const int before = countType(*m_obs, QStringLiteral("GetAuthRequired"));
    // Five reconnect requests in a row each lead to at least one more question, but the test below
    // shows they must not leave several poll timers running.
    for (int i = 0; i < 5; ++i)
        connector->ReconnectToObs();
    QTRY_VERIFY(countType(*m_obs, QStringLiteral("GetAuthRequired")) >= before + 5);
    m_obs->clearJournal();
    QElapsedTimer clock;
    clock.start();
    // Up to 30 s is allowed for eight polls on a slow machine; the rate, not the speed, is what
    // gets checked.
    QTRY_VERIFY_WITH_TIMEOUT(countType(*m_obs, QStringLiteral("GetAuthRequired")) >= 8, 30000);
    const int polls = countType(*m_obs, QStringLiteral("GetAuthRequired"));
    const qint64 elapsed = clock.elapsed();
    // One poll time between polls, the first perhaps already under way; a coarse timer may
    // fire a few milliseconds early.
    QVERIFY2(polls <= elapsed / (kPollMs * 9 / 10) + 1,
        qPrintable(QStringLiteral("%1 polls in %2 ms").arg(polls).arg(elapsed)));
    QCOMPARE(opened.count(), 1);
    QCOMPARE(failed.count(), 0);
}

void TestObsConnector::wrongPasswordSignalsOnceUntilChanged()
{
    // Everything also captures info-level lines, where the refusal notice is logged.
    LogCapture log(LogCapture::Everything);
    m_obs->setPassword(QStringLiteral("right password"));
    auto connector = connectTo(*m_obs, QStringLiteral("wrong one"));
    QSignalSpy opened(connector.get(), &COBSConnector::onOpen);
    QSignalSpy failed(connector.get(), &COBSConnector::NotifyObsAuthenticationFail);
    QTRY_COMPARE(failed.count(), 1);
    // The signal's argument is true while sign-in fails and false once it succeeds again;
    // bIsAuthticationFail mirrors that state.
    QCOMPARE(failed.at(0).at(0).toBool(), true);
    QVERIFY(connector->bIsAuthticationFail());

    // Retries with a fresh challenge, without signalling again; the refusal is told once a run.
    const int attempts = countType(*m_obs, QStringLiteral("Authenticate"));
    // Each retry asks for a fresh challenge and answers it; two more answers show retries continue
    // while the signal stays at one.
    QTRY_VERIFY(countType(*m_obs, QStringLiteral("Authenticate")) >= attempts + 2);
    QCOMPARE(failed.count(), 1);
    const QStringList told = log.lines(QtInfoMsg).filter(QStringLiteral("OBS Studio refused the sign-in"));
    QCOMPARE(told.size(), 1);
    QVERIFY2(!told.first().contains(QStringLiteral("wrong one")), qPrintable(told.first()));

    // Telling the same wrong password again is not a change: attempts continue but no new signal.
    connector->setWebsocketPassword(QStringLiteral("wrong one"));
    const int before = countType(*m_obs, QStringLiteral("Authenticate"));
    QTRY_VERIFY(countType(*m_obs, QStringLiteral("Authenticate")) >= before + 2);
    QCOMPARE(failed.count(), 1);

    // A different wrong password counts as a new run, so the refusal is signalled once more.
    connector->setWebsocketPassword(QStringLiteral("another wrong one"));
    QTRY_COMPARE(failed.count(), 2);
    QCOMPARE(failed.at(1).at(0).toBool(), true);

    const int openedBefore = opened.count();
    // The right password ends the failing run with a false signal, opens the session and clears
    // the fail flag; three retry periods then pass with no further signal.
    connector->setWebsocketPassword(QStringLiteral("right password"));
    QTRY_COMPARE(failed.count(), 3);
    QCOMPARE(failed.at(2).at(0).toBool(), false);
    QTRY_COMPARE(opened.count(), openedBefore + 1);
    QVERIFY(!connector->bIsAuthticationFail());
    QTest::qWait(3 * kRetryMs);
    QCOMPARE(failed.count(), 3);
}

void TestObsConnector::passwordThatComesLateIsUsedAtOnce()
{
    LogCapture log(LogCapture::Everything);
    // Only an attempt made at once can sign in within the test.
    COBSConnector::Timing timing = COBSConnector::timing();
    // Ten minutes between retries: any sign-in seen in this test has to come from an attempt made
    // the moment the password arrives.
    timing.authRetryMs = 600000;
    COBSConnector::setTiming(timing);
    m_obs->setPassword(QStringLiteral("right password"));
    // None stored yet: nothing to answer with, so no attempt; the keys are told they cannot
    // sign in.
    auto connector = connectTo(*m_obs, QString());
    QSignalSpy opened(connector.get(), &COBSConnector::onOpen);
    QSignalSpy failed(connector.get(), &COBSConnector::NotifyObsAuthenticationFail);
    // An empty stored password gives nothing to answer with: the failure is signalled and no
    // Authenticate is sent.
    QTRY_COMPARE(failed.count(), 1);
    QCOMPARE(countType(*m_obs, QStringLiteral("Authenticate")), 0);
    connector->setWebsocketPassword(QStringLiteral("right password"));
    QTRY_COMPARE(opened.count(), 1);
    QCOMPARE(failed.last().at(0).toBool(), false);
    QVERIFY2(log.lines(QtInfoMsg).filter(QStringLiteral("refused the sign-in")).isEmpty(),
        "a refusal of the attempt made before the password had come was told");

    // Changed while signed in: OBS Studio keeps the session ("already authenticated"), and so
    // do the requests.
    connector->setWebsocketPassword(QStringLiteral("changed meanwhile"));
    // The second Authenticate is the attempt made for the new password; the session stays open,
    // and qWaitFor repeats sendObsRequest until it reports the request sent.
    QTRY_COMPARE(countType(*m_obs, QStringLiteral("Authenticate")), 2);
    const int before = countType(*m_obs, QStringLiteral("GetSceneList"));
    QVERIFY(QTest::qWaitFor(
        [&] { return connector->sendObsRequest(nullptr, QStringLiteral("GetSceneList"), QStringLiteral("9")); }));
    QTRY_COMPARE(countType(*m_obs, QStringLiteral("GetSceneList")), before + 1);
    QVERIFY(!connector->bIsAuthticationFail());
}

void TestObsConnector::passwordToldWhileTheChallengeIsAsked_data()
{
    // Whether an empty password was told before connecting, so both the untold and the told-empty
    // states are checked.
    QTest::addColumn<bool>("toldBefore");
    QTest::newRow("nothing told yet") << false;
    QTest::newRow("no password stored yet") << true;
}

void TestObsConnector::passwordToldWhileTheChallengeIsAsked()
{
    QFETCH(bool, toldBefore);
    LogCapture log(LogCapture::Everything);
    m_obs->setPassword(QStringLiteral("right password"));
    auto connector = std::make_unique<COBSConnector>();
    if (toldBefore)
        connector->setWebsocketPassword(QString());
    QSignalSpy opened(connector.get(), &COBSConnector::onOpen);
    QSignalSpy failed(connector.get(), &COBSConnector::NotifyObsAuthenticationFail);
    // The password comes after the question for a challenge left and before its answer.
    connect(m_obs.get(), &FakeWebSocketPeer::frameReceived, connector.get(), [&](int, const QString &text) {
        if (text.contains(QStringLiteral("GetAuthRequired")))
            connector->setWebsocketPassword(QStringLiteral("right password"));
    });
    connector->ConnectToObs();
    QTRY_COMPARE(opened.count(), 1);
    QCOMPARE(refusals(*m_obs), 0);
    QCOMPARE(failed.count(), 0);
    QVERIFY(log.lines(QtInfoMsg).filter(QStringLiteral("refused the sign-in")).isEmpty());
    // One challenge in flight: no second question while the first is unanswered.
    QCOMPARE(countType(*m_obs, QStringLiteral("GetAuthRequired")), 1);
    QCOMPARE(countType(*m_obs, QStringLiteral("Authenticate")), 1);
}

void TestObsConnector::challengeWaitsForTheFinalPassword_data()
{
    // meanwhile is the value told as not final (second argument false); renewed drops the
    // connection while the challenge is held.
    QTest::addColumn<QString>("meanwhile");
    QTest::addColumn<bool>("renewed");
    QTest::newRow("nothing in memory yet") << QString() << false;
    QTest::newRow("the same password in memory") << "right password" << false;
    QTest::newRow("an older password in memory") << "old password" << false;
    QTest::newRow("connection renewed meanwhile") << QString() << true;
}

void TestObsConnector::challengeWaitsForTheFinalPassword()
{
    QFETCH(QString, meanwhile);
    QFETCH(bool, renewed);
    LogCapture log(LogCapture::Everything);
    m_obs->setPassword(QStringLiteral("right password"));
    auto connector = std::make_unique<COBSConnector>();
    // What memory holds while the keyring has not answered yet.
    connector->setWebsocketPassword(meanwhile, false);
    QSignalSpy opened(connector.get(), &COBSConnector::onOpen);
    QSignalSpy failed(connector.get(), &COBSConnector::NotifyObsAuthenticationFail);
    connector->ConnectToObs();
    QTRY_COMPARE(countType(*m_obs, QStringLiteral("GetAuthRequired")), 1);
    if (renewed) {
        // Dropping the connections makes the connector reconnect and ask again, so two questions
        // are expected.
        m_obs->dropConnections();
        QTRY_COMPARE(countType(*m_obs, QStringLiteral("GetAuthRequired")), 2);
    }
    // The challenge is held: no answer with that password, and no retry asking again.
    QTest::qWait(4 * kRetryMs);
    QCOMPARE(countType(*m_obs, QStringLiteral("Authenticate")), 0);
    QCOMPARE(countType(*m_obs, QStringLiteral("GetAuthRequired")), renewed ? 2 : 1);
    QCOMPARE(opened.count(), 0);
    QCOMPARE(failed.count(), 0);
    QVERIFY(!connector->bIsAuthticationFail());

    // The final password answers the held challenge: one Authenticate, accepted, with no refusal
    // logged.
    connector->setWebsocketPassword(QStringLiteral("right password"));
    QTRY_COMPARE(opened.count(), 1);
    QCOMPARE(countType(*m_obs, QStringLiteral("Authenticate")), 1);
    QCOMPARE(refusals(*m_obs), 0);
    QCOMPARE(failed.count(), 0);
    QVERIFY(log.lines(QtInfoMsg).filter(QStringLiteral("refused the sign-in")).isEmpty());
}

void TestObsConnector::ordersOfArrival_data()
{
    // Steps: "unsure P" tells P while the stored password is not known yet, "final P" tells the
    // stored password ("-": none set), "connect" opens the connection, "restart" is OBS Studio
    // started again, "obs P" is OBS Studio's password changed to P (a new salt). Each step that
    // meets OBS Studio waits for its challenge. A held challenge is never answered: the answer
    // goes to a fresh one, asked when the password comes.
    QTest::addColumn<QString>("steps");
    // challenges and answers are the expected counts of GetAuthRequired and Authenticate at the
    // fake; signedIn says whether one session opened.
    QTest::addColumn<int>("challenges");
    QTest::addColumn<int>("answers");
    QTest::addColumn<bool>("signedIn");
    QTest::addColumn<int>("toldNone"); // log lines that OBS Studio asks for a password none set
    QTest::newRow("stored password told before the challenge") << "final right, connect" << 1 << 1 << true << 0;
    QTest::newRow("stored password told after the challenge") << "connect, final right" << 2 << 1 << true << 0;
    QTest::newRow("not known, then a value") << "unsure -, connect, final right" << 2 << 1 << true << 0;
    QTest::newRow("not known, then none set") << "unsure -, connect, final -" << 1 << 0 << false << 1;
    QTest::newRow("none set before the challenge") << "final -, connect" << 1 << 0 << false << 1;
    QTest::newRow("none set, then a value") << "final -, connect, final right" << 2 << 1 << true << 1;
    QTest::newRow("none set, OBS Studio's password changed, then the new one")
        << "final -, connect, obs new, final new" << 2 << 1 << true << 1;
    QTest::newRow("not known, OBS Studio's password changed, then the new one")
        << "unsure -, connect, obs new, final new" << 2 << 1 << true << 0;
    QTest::newRow("none set, OBS Studio restarted") << "final -, connect, restart" << 2 << 0 << false << 1;
    QTest::newRow("none set, OBS Studio restarted, then a value")
        << "final -, connect, restart, final right" << 3 << 1 << true << 1;
    QTest::newRow("not known, OBS Studio restarted, then none set")
        << "unsure -, connect, restart, final -" << 2 << 0 << false << 1;
}

void TestObsConnector::ordersOfArrival()
{
    QFETCH(QString, steps);
    QFETCH(int, challenges);
    QFETCH(int, answers);
    QFETCH(bool, signedIn);
    QFETCH(int, toldNone);
    LogCapture log(LogCapture::Everything);
    m_obs->setPassword(QStringLiteral("right"));
    auto connector = std::make_unique<COBSConnector>();
    QSignalSpy opened(connector.get(), &COBSConnector::onOpen);
    // The challenges the connector has in hand.
    int challenged = 0;
    connect(connector.get(), &COBSConnector::onRxObject, this, [&challenged](const QJsonObject &message) {
        challenged += message.value("message-id").toString() == QLatin1String("2");
    });
    int asked = 0;
    for (const QString &step : steps.split(QStringLiteral(", "))) {
        const QStringList words = step.split(QLatin1Char(' '));
        // Single-word steps such as "connect" have no second word, and "-" also maps to an empty
        // password, so "final -" tells a stored empty password as final.
        const QString password = words.value(1) == QLatin1String("-") ? QString() : words.value(1);
        if (words.first() == QLatin1String("unsure") || words.first() == QLatin1String("final"))
            connector->setWebsocketPassword(password, words.first() == QLatin1String("final"));
        if (words.first() == QLatin1String("connect"))
            connector->ConnectToObs();
        if (words.first() == QLatin1String("restart"))
            m_obs->dropConnections();
        if (words.first() == QLatin1String("obs"))
            m_obs->setPassword(password);
        // Each connect or restart should bring one more challenge, which is awaited before the
        // next step. Example: "final -, connect, restart, final right" waits for 1, then 2, and
        // expects 3 in all since the final password asks afresh.
        if (words.first() == QLatin1String("connect") || words.first() == QLatin1String("restart")) {
            ++asked;
            QTRY_VERIFY(challenged >= asked);
        }
        // Several retry periods: whatever would be tried again has been by now.
        QTest::qWait(4 * kRetryMs);
    }
    QTRY_COMPARE(opened.count(), signedIn ? 1 : 0);
    QCOMPARE(countType(*m_obs, QStringLiteral("GetAuthRequired")), challenges);
    QCOMPARE(countType(*m_obs, QStringLiteral("Authenticate")), answers);
    QCOMPARE(refusals(*m_obs), 0);
    // The keys stay grey while OBS Studio waits for a password nobody set; the log says so
    // once a run, and never that a password was refused.
    QCOMPARE(connector->bIsAuthticationFail(), !signedIn);
    const QStringList told = log.lines(QtInfoMsg);
    QCOMPARE(told.filter(QStringLiteral("refused the sign-in")).size(), 0);
    QCOMPARE(told.filter(QStringLiteral("asks for a password and none is set")).size(), toldNone);
}

void TestObsConnector::passwordSwitchedOffWhileFailing()
{
    // Starts in a failing run with a wrong password, then the fake's password is removed.
    m_obs->setPassword(QStringLiteral("right password"));
    auto connector = connectTo(*m_obs, QStringLiteral("wrong one"));
    QSignalSpy opened(connector.get(), &COBSConnector::onOpen);
    QSignalSpy failed(connector.get(), &COBSConnector::NotifyObsAuthenticationFail);
    QTRY_COMPARE(failed.count(), 1);
    const int openedBefore = opened.count();
    m_obs->setPassword(QString());
    // With no password required any more, the failing run ends with a false signal and the session
    // opens.
    QTRY_COMPARE(failed.count(), 2);
    QCOMPARE(failed.at(1).at(0).toBool(), false);
    QTRY_COMPARE(opened.count(), openedBefore + 1);
}

void TestObsConnector::objectIdsAreNeverReused()
{
    // Ids come from a counter shared by all connectors: the first gets 2 and 3, deleteObj returns
    // 1 and then 0, and a connector made after its destruction continues at 4.
    auto first = std::make_unique<COBSConnector>();
    QCOMPARE(first->getObjId(), 2);
    QCOMPARE(first->getObjId(), 3);
    QCOMPARE(first->deleteObj(), 1);
    QCOMPARE(first->deleteObj(), 0);
    first.reset();
    COBSConnector second;
    QCOMPARE(second.getObjId(), 4);
}

void TestObsConnector::portChanges()
{
    auto connector = connectTo(*m_obs);
    QSignalSpy opened(connector.get(), &COBSConnector::onOpen);
    QTRY_COMPARE(opened.count(), 1);
    // Leaving the port and returning to the same one within 50 ms must make no new connection and
    // no second open.
    connector->setWebsocketPortNumber(0);
    connector->setWebsocketPortNumber(m_obs->port());
    QTest::qWait(50);
    QCOMPARE(m_obs->requestPaths().size(), 1);
    QCOMPARE(opened.count(), 1);

    FakeObsStudio other;
    QVERIFY(other.listen(0));
    // A different port moves the connector to the other fake: it opens there, its old connection
    // closes, and over five maximum back-off delays (400 ms) neither fake sees another connection.
    connector->setWebsocketPortNumber(other.port());
    QTRY_COMPARE(opened.count(), 2);
    QCOMPARE(other.requestPaths(), QStringList { QStringLiteral("/?uid=fr") });
    QTRY_COMPARE(m_obs->connectionCount(), 0);
    QTest::qWait(5 * kReconnectMaxMs);
    QCOMPARE(other.requestPaths().size(), 1);
    QCOMPARE(m_obs->requestPaths().size(), 1);
    QVERIFY(connector->bIsConnected());
}

void TestObsConnector::destructionDoesNotReconnect()
{
    auto connector = connectTo(*m_obs);
    QTRY_VERIFY(connector->bIsConnected());
    // Destroying a connected connector closes its connection, and no reconnect attempt follows in
    // the next 400 ms.
    connector.reset();
    QTRY_COMPARE(m_obs->connectionCount(), 0);
    QTest::qWait(5 * kReconnectMaxMs);
    QCOMPARE(m_obs->requestPaths().size(), 1);
}

void TestObsConnector::stoppedPeerIsRetriedWithBackOff()
{
    auto connector = connectTo(*m_obs);
    QSignalSpy opened(connector.get(), &COBSConnector::onOpen);
    QSignalSpy closed(connector.get(), &COBSConnector::onClose);
    QTRY_COMPARE(opened.count(), 1);
    const quint16 port = m_obs->port();
    // Once the fake has stopped, each refused attempt emits onClose, and the delay between
    // attempts grows until it reaches kReconnectMaxMs.
    m_obs->stop();
    QTRY_COMPARE(closed.count(), 1);
    QElapsedTimer clock;
    clock.start();
    QTRY_COMPARE(connector->reconnectDelay(), kReconnectMaxMs);
    // Refused attempts go on; a loaded machine may take longer than the delays for each.
    QTRY_VERIFY_WITH_TIMEOUT(closed.count() >= 5, 10000);
    QTest::qWait(4 * kReconnectMaxMs);
    // Without the wait a refused attempt is retried at once: thousands of closes by now.
    const qint64 elapsed = clock.elapsed();
    const int attempts = closed.count();
    // At most one attempt per maximum delay plus slack on each side. Example: 800 ms elapsed
    // allows 4 + 800 / 80 + 4 = 18 closes.
    QVERIFY2(attempts >= 5 && attempts <= 4 + elapsed / kReconnectMaxMs + 4,
        qPrintable(QStringLiteral("%1 attempts in %2 ms").arg(attempts).arg(elapsed)));
    QVERIFY(!connector->bIsConnected());
    // Between attempts the connector counts as connecting, not connected.
    QVERIFY(connector->bIsConnectionInProcess());

    // Listening again on the same port lets the next attempt succeed; success resets the delay to
    // kReconnectFirstMs and polling resumes.
    QVERIFY(m_obs->listen(port));
    QTRY_COMPARE(opened.count(), 2);
    QCOMPARE(connector->reconnectDelay(), kReconnectFirstMs);
    QTRY_VERIFY(countType(*m_obs, QStringLiteral("GetAuthRequired")) >= 2);
}

void TestObsConnector::onlyJsonObjectsAreForwarded()
{
    auto connector = connectTo(*m_obs);
    QSignalSpy opened(connector.get(), &COBSConnector::onOpen);
    QTRY_COMPARE(opened.count(), 1);
    QTRY_COMPARE(countType(*m_obs, QStringLiteral("GetAuthRequired")), 1);
    // Everything but the answers to the connector's own polls.
    QStringList received;
    // Collects forwarded texts except replies to the connector's polls, which carry message-id
    // "2".
    connect(connector.get(), &COBSConnector::onRxMessage, this, [&received](const QString &text) {
        if (QJsonDocument::fromJson(text.toUtf8()).object().value("message-id").toString() != QLatin1String("2"))
            received.append(text);
    });
    QSignalSpy auth(connector.get(), &COBSConnector::doAuthentication);
    const QString event = QStringLiteral("{\"update-type\": \"SwitchScenes\", \"scene-name\": \"Main\"}");
    // A reply with a foreign id that looks like a challenge, and another foreign reply: both must
    // reach controllers without starting a sign-in.
    const QString foreign = QStringLiteral(
        "{\"status\": \"ok\", \"message-id\": \"5\", \"authRequired\": true, \"challenge\": \"c\", \"salt\": \"s\"}");
    const QString foreignAuth = QStringLiteral("{\"status\": \"ok\", \"message-id\": \"2003\"}");
    m_obs->clearJournal();
    // Not JSON, an empty object, an array, an empty frame and three real objects: only the last
    // three may be forwarded, in order.
    for (const QString &text : { QStringLiteral("not json"), QStringLiteral("{}"), QStringLiteral("[1, 2]"),
             QStringLiteral(""), event, foreign, foreignAuth })
        m_obs->sendRaw(text);
    QTRY_COMPARE(received.size(), 3);
    // The 30 ms wait catches a message forwarded after the third.
    QTest::qWait(30);
    QCOMPARE(received, (QStringList { event, foreign, foreignAuth }));
    // The challenge-like reply with id "5" must not raise doAuthentication or lead to an
    // Authenticate request.
    QCOMPARE(auth.count(), 0);
    QCOMPARE(opened.count(), 1);
    QCOMPARE(countType(*m_obs, QStringLiteral("Authenticate")), 0);
}

void TestObsConnector::oversizedMessageIsNeverRead()
{
    LogCapture log;
    auto connector = connectTo(*m_obs);
    QSignalSpy opened(connector.get(), &COBSConnector::onOpen);
    QTRY_COMPARE(opened.count(), 1);
    QSignalSpy forwarded(connector.get(), &COBSConnector::onRxMessage);
    // A valid message, just over the cap: nothing of it reaches a controller, the connection
    // is dropped and made again.
    const QByteArray pad(int(COBSConnector::kMaxMessageBytes), 'x');
    m_obs->sendRaw(QStringLiteral("{\"update-type\":\"Heartbeat\",\"pad\":\"%1\"}").arg(QLatin1String(pad)));
    // The drop shows as a second connection path at the fake; up to 10 s is allowed for the
    // reconnect.
    QTRY_COMPARE_WITH_TIMEOUT(m_obs->requestPaths().size(), 2, 10000);
    QTRY_COMPARE(opened.count(), 2);
    // Any message forwarded meanwhile must be short, so no part of the oversized one got through.
    for (const QList<QVariant> &message : forwarded)
        QVERIFY(message.first().toString().size() < 1000);
    QVERIFY(log.lines().join('\n').contains(QStringLiteral("connection dropped")));
    // The next ordinary message passes again.
    const auto heartbeats = [&forwarded] {
        int count = 0;
        for (const QList<QVariant> &message : forwarded)
            count += message.first().toString().contains(QStringLiteral("Heartbeat"));
        return count;
    };
    QCOMPARE(heartbeats(), 0);
    // A normal heartbeat after the reconnect is forwarded once.
    m_obs->sendEvent(QStringLiteral("Heartbeat"));
    QTRY_COMPARE(heartbeats(), 1);
}

void TestObsConnector::onlyOurOwnUsersListener_data()
{
    QTest::addColumn<bool>("ours");
    QTest::newRow("our own user") << true;
    QTest::newRow("another user") << false;
}

void TestObsConnector::onlyOurOwnUsersListener()
{
    QFETCH(bool, ours);
    QTemporaryDir dir;
    // Writes a one-row table in the kernel's tcp-table format, with a listening entry on the
    // fake's port in four upper-case hex digits (e.g. 4444 gives 115C) and owned by our uid or
    // another uid.
    const QString table = dir.filePath(QStringLiteral("tcp"));
    QFile file(table);
    QVERIFY(file.open(QIODevice::WriteOnly));
    const uint uid = ours ? uint(::getuid()) : uint(::getuid()) + 1;
    file.write(
        QStringLiteral("  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  "
                       "timeout inode\n"
                       "   0: 0100007F:%1 00000000:0000 0A 00000000:00000000 00:00000000 00000000  %2        0 1 1 "
                       "0000000000000000 100 0 0 10 0\n")
            .arg(m_obs->port(), 4, 16, QLatin1Char('0'))
            .arg(uid)
            .toUpper()
            .toLatin1());
    file.close();
    // Points the listener lookup at the written table instead of the system's.
    LoopbackListener::setTables({ table });
    auto connector = connectTo(*m_obs);
    QSignalSpy opened(connector.get(), &COBSConnector::onOpen);
    // With a listener owned by another user the connector must not connect at all: no request path
    // within 100 ms and no open session.
    if (ours) {
        QTRY_COMPARE(opened.count(), 1);
    } else {
        // Whoever listens there would get the password: no connection at all, tried again later.
        QTest::qWait(100);
        QCOMPARE(m_obs->requestPaths().size(), 0);
        QCOMPARE(opened.count(), 0);
        QVERIFY(!connector->bIsConnected());
    }
    // Gives the listener lookup an empty table list again so later tests are unaffected.
    LoopbackListener::setTables({});
}

void TestObsConnector::requestLeavesAtOnce_data()
{
    QTest::addColumn<bool>("complete");
    QTest::newRow("request built by the connector") << false;
    QTest::newRow("request text from a controller") << true;
}

void TestObsConnector::requestLeavesAtOnce()
{
    QFETCH(bool, complete);
    // The fake reads on its own thread, so requests arrive at it even while the main thread runs
    // no event loop.
    m_obs->startThread(); // OBS Studio reads on its own, as another process does
    auto connector = connectTo(*m_obs);
    QSignalSpy opened(connector.get(), &COBSConnector::onOpen);
    QTRY_COMPARE(opened.count(), 1);
    if (complete)
        connector->sendObsRequest(QStringLiteral("{\"request-type\": \"GetVersion\", \"message-id\": \"50\"}"));
    else
        connector->sendObsRequest(nullptr, QStringLiteral("GetVersion"), QStringLiteral("50"));
    // The main thread stays busy after the key's request (the rest of the key's handling,
    // a screen frame): without the event loop the request must already be on its way.
    QDeadlineTimer deadline(10000);
    // Busy-waits without the event loop, up to 10 s; the request can only arrive if sending it
    // wrote to the socket at once.
    while (countType(*m_obs, QStringLiteral("GetVersion")) == 0 && !deadline.hasExpired())
        QThread::msleep(2);
    QCOMPARE(countType(*m_obs, QStringLiteral("GetVersion")), 1);
}

void TestObsConnector::smallMessagesAreNotHeldBack()
{
    auto connector = connectTo(*m_obs);
    QSignalSpy opened(connector.get(), &COBSConnector::onOpen);
    QTRY_COMPARE(opened.count(), 1);
    // The connector's side of the connection: small requests are not coalesced while an
    // earlier one waits for its acknowledgement.
    const QList<int> sockets = socketsTo(m_obs->port());
    QCOMPARE(sockets.size(), 1);
    int noDelay = 0;
    socklen_t length = sizeof noDelay;
    // TCP_NODELAY must be set on that socket, so small writes go out without waiting for the
    // acknowledgement of earlier ones.
    QCOMPARE(getsockopt(sockets.first(), IPPROTO_TCP, TCP_NODELAY, &noDelay, &length), 0);
    QVERIFY(noDelay != 0);
}

// Generates main with an application object; the moc include is needed because the Q_OBJECT class
// is declared in this file.
QTEST_MAIN(TestObsConnector)
#include "tst_obsconnector.moc"

/*
 * Checks how LogRedactor masks secrets in log output. toLogText serialises JSON and replaces the
 * value of each secret-named key with "<redacted>". redact masks free text: every secret
 * registered with addSecret or learned from a message through learnSecrets, in each encoded form a
 * line may carry, plus the value of each token query item. All of these are static functions, so
 * there is no instance to reset between tests.
 */
#include "device/LogRedactor.h"

#include <QDebug>
#include <QJsonArray>
#include <QUrl>
#include <QtTest>

class TestLogRedactor : public QObject {
    Q_OBJECT
private slots:
    void masksSecretValues_data();
    void masksSecretValues();
    void masksRegisteredSecretsInText();
    void masksEveryFormALineCarries_data();
    void masksEveryFormALineCarries();
    void learnsTheSecretsOfAPeersMessage();
    void masksTokenQueriesInText_data();
    void masksTokenQueriesInText();
};

void TestLogRedactor::masksSecretValues_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");
    QTest::newRow("cloud tokens")
        << R"({"success":{"access_token":"a1","refresh_token":"r1"},"task":"t"})"
        << R"({"success":{"access_token":"<redacted>","refresh_token":"<redacted>"},"task":"t"})";
    // QJsonObject keeps its keys sorted, so the output order differs from the input: "access
    // token" sorts before "accessToken". Both the camel-case and the spaced forms are masked,
    // while the boolean loginStatus is left as it is.
    QTest::newRow("camel case and spaces")
        << R"({"accessToken":"a","access token":"b","loginStatus":true})"
        << R"({"access token":"<redacted>","accessToken":"<redacted>","loginStatus":true})";
    QTest::newRow("password inside params") << R"({"params":{"password":"p","port":4444}})"
                                            << R"({"params":{"password":"<redacted>","port":4444}})";
    QTest::newRow("inside arrays") << R"({"list":[{"token":"x"},{"name":"n"}]})"
                                   << R"({"list":[{"token":"<redacted>"},{"name":"n"}]})";
    // Empty strings and nulls are printed unmasked, and sorting puts "secret" first.
    QTest::newRow("empty values stay visible") << R"({"token":"","secret":null})"
                                               << R"({"secret":null,"token":""})";
    // A value under an ordinary key is still scanned for token query items, and only the text up
    // to the next & is masked.
    QTest::newRow("token query in a text value") << R"({"url":"ws://127.0.0.1:1?token=abc&x=1"})"
                                                 << R"({"url":"ws://127.0.0.1:1?token=<redacted>&x=1"})";
}

void TestLogRedactor::masksSecretValues()
{
    QFETCH(QString, input);
    QFETCH(QString, expected);
    QCOMPARE(LogRedactor::toLogText(QJsonDocument::fromJson(input.toUtf8()).object()), expected);
}

void TestLogRedactor::masksRegisteredSecretsInText()
{
    LogRedactor::addSecret("s3cr3t-run-value");
    // Five characters is below the six-character minimum shown in masksEveryFormALineCarries, so
    // this secret stays visible.
    LogRedactor::addSecret("short"); // too short to mask safely
    QCOMPARE(LogRedactor::redact(QString("got s3cr3t-run-value twice: s3cr3t-run-value, short")),
        QString("got <redacted> twice: <redacted>, short"));
    // A registered secret is masked inside a JSON array too, where there is no key to go by.
    QCOMPARE(LogRedactor::toLogText(QJsonDocument::fromJson("[\"s3cr3t-run-value\"]")), QString("[\"<redacted>\"]"));
}

void TestLogRedactor::masksEveryFormALineCarries_data()
{
    QTest::addColumn<QString>("secret");
    QTest::addColumn<QString>("form"); // how the line carries it
    QTest::addColumn<QString>("expected");
    // A password may hold what qDebug() and JSON escape, and what a form or query encodes.
    const QString odd = QStringLiteral("pa\"ss\\w/rd 1&2=\u00e9");
    QTest::newRow("raw") << odd << "raw"
                         << "before <redacted> after";
    QTest::newRow("quoted by qDebug") << odd << "qDebug"
                                      << "before \"<redacted>\" after";
    QTest::newRow("JSON") << odd << "JSON"
                          << "before {\"value\":\"<redacted>\"} after";
    QTest::newRow("percent-encoded") << odd << "percent-encoded"
                                     << "before grant_type=refresh_token&refresh_token=<redacted> after";
    // Six characters is the shortest secret that gets masked.
    QTest::newRow("six characters: masked") << "q7#Lm2"
                                            << "raw"
                                            << "before <redacted> after";
    QTest::newRow("five characters: too short to mask safely") << "q7#Lm"
                                                               << "raw"
                                                               << "before q7#Lm after";
}

void TestLogRedactor::masksEveryFormALineCarries()
{
    QFETCH(QString, secret);
    QFETCH(QString, form);
    QFETCH(QString, expected);
    // The secret is registered before the line is built, so redact must match each encoded form,
    // not only the raw value.
    LogRedactor::addSecret(secret);
    QString carried;
    // nospace() stops qDebug from adding a trailing space, while it still quotes and escapes the
    // string.
    if (form == "qDebug")
        QDebug(&carried).nospace() << secret;
    else if (form == "JSON")
        carried = QString::fromUtf8(QJsonDocument(QJsonObject { { "value", secret } }).toJson(QJsonDocument::Compact));
    else if (form == "percent-encoded")
        carried = "grant_type=refresh_token&refresh_token=" + QString::fromLatin1(QUrl::toPercentEncoding(secret));
    else
        carried = secret;
    QCOMPARE(LogRedactor::redact("before " + carried + " after"), expected);
}

void TestLogRedactor::learnsTheSecretsOfAPeersMessage()
{
    // learnSecrets finds values under token keys at any depth, inside arrays as well. The expires
    // value is not learned, so 3600000 stays visible below.
    LogRedactor::learnSecrets(QJsonObject { { "task", "remote.command.update.CDN.access.token" },
        { "success", QJsonObject { { "access_token", "peer-access-4d1b90" }, { "expires", "3600000" } } },
        { "list", QJsonArray { QJsonObject { { "refreshToken", "peer-refresh-77ac02" } } } } });
    QCOMPARE(LogRedactor::redact(QStringLiteral("later: peer-access-4d1b90 peer-refresh-77ac02 3600000")),
        QString("later: <redacted> <redacted> 3600000"));
}

void TestLogRedactor::masksTokenQueriesInText_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");
    // Each token= item after ? or & is masked up to the next & or #, and the fragment stays.
    QTest::newRow("every item, up to the next") << "GET /cb?token=a1&state=2&token=b2#top"
                                                << "GET /cb?token=<redacted>&state=2&token=<redacted>#top";
    // A quote or a space also ends the masked value.
    QTest::newRow("up to a quote or a space")
        << "url \"ws://h/?token=q1\" and 'x?token=q2' x?token=q3 end"
        << "url \"ws://h/?token=<redacted>\" and 'x?token=<redacted>' x?token=<redacted> end";
    // Left untouched: a token= with no ? or & before it, a key that only ends in "token", and
    // items whose value is empty.
    QTest::newRow("not a query item") << "token=t1 mytoken=t2 ?token= &token=&x=1"
                                      << "token=t1 mytoken=t2 ?token= &token=&x=1";
}

void TestLogRedactor::masksTokenQueriesInText()
{
    QFETCH(QString, input);
    QFETCH(QString, expected);
    QCOMPARE(LogRedactor::redact(input), expected);
}

QTEST_GUILESS_MAIN(TestLogRedactor)
#include "tst_device_logredactor.moc"

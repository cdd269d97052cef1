/*
 * Checks the MemberSetting singleton, which holds the signed-in user's token record, profile and
 * list of linked accounts. Every test reaches the one shared instance through member(). init()
 * clears it before each test function and each data row, so no state leaks between cases. The
 * account() helper fills the five fields that account equality compares. LogCapture collects the
 * warnings from setProfile and the debug lines from getAccountCount so the tests can count and
 * compare them.
 */
#include "../core/LogCapture.h"
#include "cloud/MemberSetting.h"

#include <QVariant>
#include <QtTest>

namespace {

// Fills id, email, username, type and loginAccount. The username is derived from the id, so
// account("1", ...) gets "user 1", and two calls with the same arguments give equal records.
AccountInfo account(const QString &id, AccountInfo::TYPE type, bool login = false, const QString &email = "e@x")
{
    AccountInfo a;
    a.id = id;
    a.email = email;
    a.username = "user " + id;
    a.type = type;
    a.loginAccount = login;
    return a;
}

// Every call reaches the same instance, so whatever a test adds stays until the next clear().
MemberSetting *member()
{
    return MemberSetting::getInstance();
}

} // namespace

class TestMemberSetting : public QObject {
    Q_OBJECT
private slots:
    // QTest runs init before every test function and before every row of a data-driven one, so
    // each case starts from an empty singleton.
    void init() { member()->clear(); }
    void profileWarnsOnUnexpectedId_data();
    void profileWarnsOnUnexpectedId();
    void tokenRecordSetsUserId();
    void clearEmptiesEverything();
    void removeNeedsAllFiveFieldsEqual();
    void findAccount();
    void accountCount();
    void defaultAccountNeverMatchesAnEmptyId();
    void recordTypesKnownByName_data();
    void recordTypesKnownByName();
    void accountTravelsInAVariant();
};

void TestMemberSetting::profileWarnsOnUnexpectedId_data()
{
    QTest::addColumn<QString>("userId");
    QTest::addColumn<QString>("profileId");
    QTest::addColumn<QStringList>("warnings");
    // Matching ids: no warning is expected.
    QTest::newRow("same id") << "42"
                             << "42" << QStringList();
    QTest::newRow("other id") << "42"
                              << "43"
                              << QStringList { "[void MemberSetting::setProfile(const Profile &)] profile user id is "
                                               "unexpected(Old:42 New:43)" };
    // An empty user id still counts as a mismatch, so setting a profile before any token record
    // warns with an empty Old value.
    QTest::newRow("no user id yet") << ""
                                    << "43"
                                    << QStringList {
                                           "[void MemberSetting::setProfile(const Profile &)] profile user id "
                                           "is unexpected(Old: New:43)"
                                       };
}

void TestMemberSetting::profileWarnsOnUnexpectedId()
{
    QFETCH(QString, userId);
    QFETCH(QString, profileId);
    QFETCH(QStringList, warnings);
    // Set before the capture starts, so only the output of setProfile is compared.
    member()->setUserId(userId);
    LogCapture log(LogCapture::Everything);
    member()->setProfile(Profile { profileId, "name", "mail@x" });
    QCOMPARE(log.lines(QtWarningMsg), warnings);
    QCOMPARE(member()->getProfile().id, profileId); // stored either way
    QCOMPARE(member()->getProfile().username, QString("name"));
}

void TestMemberSetting::tokenRecordSetsUserId()
{
    AccessTokenInfo info;
    info.userId = "7";
    info.accessToken = "a";
    // setTokenInfo copies info.userId into the user id, which getUserId then returns.
    member()->setTokenInfo(info);
    QCOMPARE(member()->getUserId(), QString("7"));
    QCOMPARE(member()->getTokenInfo(), info);
    // A default record carries an empty userId, so it clears the user id instead of leaving the
    // old one in place.
    member()->setTokenInfo(AccessTokenInfo());
    QCOMPARE(member()->getUserId(), QString());
}

void TestMemberSetting::clearEmptiesEverything()
{
    AccessTokenInfo info;
    info.userId = "7";
    info.accessToken = "a";
    // A real expiry time, so the isNull check below shows that clear() resets it.
    info.expireOn = QDateTime::currentDateTimeUtc();
    member()->setTokenInfo(info);
    member()->setProfile(Profile { "7", "n", "e" });
    member()->addAccount(account("1", AccountInfo::YOUTUBE));
    member()->clear();
    QCOMPARE(member()->getTokenInfo(), AccessTokenInfo());
    QVERIFY(member()->getTokenInfo().expireOn.isNull());
    QCOMPARE(member()->getUserId(), QString());
    QCOMPARE(member()->getProfile().id, QString());
    QVERIFY(member()->getAccountList().isEmpty());
}

void TestMemberSetting::removeNeedsAllFiveFieldsEqual()
{
    const AccountInfo twitch = account("t", AccountInfo::TWITCH, true);
    member()->addAccount(twitch);
    // addAccount keeps duplicates, so the list now holds two equal entries.
    member()->addAccount(twitch);
    AccountInfo differentFlag = twitch;
    differentFlag.loginAccount = false;
    // Differs only in loginAccount, so it matches neither entry and nothing is removed.
    member()->removeAccount(differentFlag);
    QCOMPARE(member()->getAccountList().size(), 2);
    QCOMPARE(member()->findAccount(differentFlag), -1);
    member()->removeAccount(twitch); // the first of two equal entries only
    QCOMPARE(member()->getAccountList().size(), 1);
    // The remaining entry has moved to index 0.
    QCOMPARE(member()->findAccount(twitch), 0);
}

void TestMemberSetting::findAccount()
{
    member()->addAccount(account("x", AccountInfo::YOUTUBE, false, "first@x"));
    // Same id, different type: lookup by id returns the earlier entry, as the email shows.
    member()->addAccount(account("x", AccountInfo::TWITCH, false, "second@x"));
    AccountInfo found;
    QVERIFY(member()->findAccount("x", found));
    QCOMPARE(found.email, QString("first@x"));
    AccountInfo untouched = account("keep", AccountInfo::FACEBOOK);
    // On a miss the out-parameter keeps its old contents.
    QVERIFY(!member()->findAccount("missing", untouched));
    QCOMPARE(untouched, account("keep", AccountInfo::FACEBOOK));
}

void TestMemberSetting::accountCount()
{
    {
        LogCapture log(LogCapture::Everything);
        // An empty list logs no debug lines.
        QCOMPARE(member()->getAccountCount(AccountInfo::YOUTUBE), 0);
        QVERIFY(log.lines(QtDebugMsg).isEmpty());
    }
    member()->addAccount(account("1", AccountInfo::YOUTUBE));
    member()->addAccount(account("2", AccountInfo::SPOTIFY));
    member()->addAccount(account("3", AccountInfo::YOUTUBE));
    LogCapture log(LogCapture::Everything);
    // YOUTUBE counts entries 1 and 3, and the SPOTIFY entry is skipped.
    QCOMPARE(member()->getAccountCount(AccountInfo::YOUTUBE), 2);
    QCOMPARE(member()->getAccountCount(AccountInfo::OBS_WEBSOCKETS), 0);
    QCOMPARE(log.lines(QtDebugMsg).size(), 6); // one line per entry and call
}

void TestMemberSetting::defaultAccountNeverMatchesAnEmptyId()
{
    const AccountInfo blank;
    // The default id is a one-character string, not an empty one, so a blank record and a record
    // whose id came back empty compare unequal.
    QCOMPARE(blank.id, QString(QChar(0x00FF)));
    QCOMPARE(int(blank.type), 0);
    QVERIFY(!blank.loginAccount);
    AccountInfo fromService = blank;
    fromService.id = QString();
    QVERIFY(blank != fromService);
    // Pins the numeric values of the enum, so a change to them fails here.
    QCOMPARE(int(AccountInfo::FACEBOOK), 4);
    QCOMPARE(int(AccountInfo::SPOTIFY), 6);
    QCOMPARE(int(AccountInfo::OBS_WEBSOCKETS), 7);
}

void TestMemberSetting::recordTypesKnownByName_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::newRow("linked account") << QByteArray("AccountInfo");
    QTest::newRow("token record") << QByteArray("AccessTokenInfo");
}

void TestMemberSetting::recordTypesKnownByName()
{
    QFETCH(QByteArray, name);
    member(); // registers the records by name
    // QMetaType::type answers UnknownType for a name that was never registered, so this fails if
    // creating the instance stops registering the record types.
    QVERIFY(QMetaType::type(name.constData()) != QMetaType::UnknownType);
}

void TestMemberSetting::accountTravelsInAVariant()
{
    const AccountInfo a = account("9", AccountInfo::TWITCH, true);
    // A round trip through QVariant must give back a record equal in all compared fields.
    QCOMPARE(QVariant::fromValue(a).value<AccountInfo>(), a);
}

QTEST_GUILESS_MAIN(TestMemberSetting)
#include "tst_membersetting.moc"

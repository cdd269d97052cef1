// The account and service codes through the dispatcher against the fake account service,
// the fake Spotify with the browser double, the real command hub with a subscriber and a
// temporary settings store; dialogs answered through the modal-run seam. Then the two
// Spotify sign-in dialogs on their own.
#include "../cloud/SpotifyTestSupport.h"
#include "../hub/HubTestClient.h"
#include "../settings/InterruptedStore.h"
#include "FakeCloudService.h"
#include "NoticeWindows.h"
#include "app/EventCode.h"
#include "app/MainController.h"
#include "app/UiController.h"
#include "cloud/AccountInfo.h"
#include "cloud/CloudAccountClient.h"
#include "cloud/MemberSetting.h"
#include "device/KdOrvelAttr.h"
#include "hub/RemoteCommandController.h"
#include "settings/InMemorySecretStore.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsPathProvider.h"
#include "settings/SettingsSecrets.h"
#include "ui/DialogSpotifyWaiting.h"
#include "ui/DialogSpotifyWarning.h"
#include "ui/ModalRunner.h"
#include "ui/cloud/WidgetLoading.h"

#include <QLabel>
#include <QLineEdit>
#include <QMovie>
#include <QNetworkReply>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTranslator>

namespace {

// The loading page of the application's window.
WidgetLoading *loadingPage()
{
    // Walks every widget, not only top-level ones, because the loading page sits inside the
    // application's window; gives the first one found, or null when none exists.
    for (QWidget *widget : QApplication::allWidgets())
        if (auto *page = qobject_cast<WidgetLoading *>(widget))
            return page;
    return nullptr;
}

// A connection dialog as the settings window makes it.
class FakeConnectionDialog : public QDialog {
    Q_OBJECT
public:
    // The object name is all a test reads from it: the answerer in connectionDialogsThroughTheSeam
    // records it to tell which maker ran.
    explicit FakeConnectionDialog(const QString &name) { setObjectName(name); }
signals:
    // Declared only; nothing in this file emits it.
    void eventDidDispatch(QObject *sender, int code, const QVariant &value);
};

// The visible windows with a label whose text holds the given text.
QList<QWidget *> windowsSaying(const QString &text)
{
    // Only visible top-level windows are searched, and a label counts only when its own window is
    // that window, so a notice parented to another window is counted for itself, not for its
    // parent.
    QList<QWidget *> found;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (!widget->isVisible())
            continue;
        for (const QLabel *label : widget->findChildren<QLabel *>())
            if (label->window() == widget && label->text().contains(text)) {
                found << widget;
                // One matching label is enough; the break keeps each window in the list once, so
                // callers can compare sizes.
                break;
            }
    }
    return found;
}

// The first visible waiting dialog among top-level windows; null once it has closed or before it
// shows.
DialogSpotifyWaiting *shownWaitingDialog()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *dialog = qobject_cast<DialogSpotifyWaiting *>(widget); dialog && dialog->isVisible())
            return dialog;
    }
    return nullptr;
}

} // namespace

// Runs inside the one MainController given to it, so settings, the secret store, the fake cloud
// and the subscriber's read position carry from slot to slot; Qt Test runs the private slots in
// the order declared, and several slots rely on what earlier ones left or reset.
class TestAccountCodes : public QObject {
    Q_OBJECT
public:
    // Keeps the pointer only; main owns the application and outlives the test object.
    explicit TestAccountCodes(MainController *app)
        : m_app(app)
    {
    }

private slots:
    void initTestCase();
    void requestIdLinking_data();
    void requestIdLinking();
    void connectionDialogsThroughTheSeam();
    void storedAndPublished_data();
    void storedAndPublished();
    void spotifyLogoutStoresTheEmptyRecord();
    void removeAccountById_data();
    void removeAccountById();
    void spotifySignIn();
    void spotifySignInTerminated();
    void spotifySignInRefused();
    void spotifySignInWithoutProfileGivesUp();
    void waitingDialogForm_data();
    void waitingDialogForm();
    void waitingDialogDrag();
    void warningDialogEndsWithZero();
    void secretNotKeptIsShown_data();
    void secretNotKeptIsShown();
    void secretsReadWhileLoadingReachTheirReaders();
    void obsPasswordReadWhileLoadingIsToldAgainAsFinal();
    void plainTextPasswordIsFinalWhileTheKeyringIsSilent();
    void silentKeyringOffersAWayOutAndStillSignsIn_data();
    void silentKeyringOffersAWayOutAndStillSignsIn();

private:
    // Counts finished replies whose first mark equals the type. m_marks only grows, so callers
    // take a count before acting and wait for it to rise by one: with 2 RequestId replies seen,
    // one more request makes it 3.
    int requestsOf(int type) const
    {
        int count = 0;
        for (const QVariantList &mark : m_marks)
            count += mark.value(0).toInt() == type;
        return count;
    }
    // The subject is ignored: the next unread frame of the subscriber is returned, whatever its
    // subject.
    QJsonObject nextOn(const QString &subject);
    // A kept sign-in with fresh tokens of the fake cloud, as a run leaves it; its tokens.
    QPair<QString, QString> keepSignIn()
    {
        // Tokens come from the fake cloud so that a later refresh with them is accepted there; the
        // expiry is a day ahead and keep-auto-login is set, which is what makes the sign-in a kept
        // one.
        const auto tokens = m_cloud.issueTokens();
        AccessTokenInfo info;
        info.userId = "10234";
        info.accessToken = tokens.first;
        info.refreshToken = tokens.second;
        info.email = "member@example.com";
        info.expireOn = QDateTime::currentDateTimeUtc().addDays(1);
        m_app->settingController()->setAccessTokenInfo(info);
        m_app->settingController()->setKeepAutoLogin(true);
        return tokens;
    }

    // Not owned; the application is created in main.
    MainController *m_app;
    // The Spotify fixture (browser double, fake Spotify, log); created in initTestCase before any
    // slot uses it.
    std::unique_ptr<SpotifyTest::Fixture> f;
    // Listens on a port of its own; its base URL becomes the cloud account URL in initTestCase.
    FakeCloudService m_cloud;
    // A hub client subscribed to the Streamlabs token, OBS WebSockets info and Spotify subjects;
    // its read index marks the first frame next() will give.
    std::unique_ptr<HubTestClient> m_subscriber;
    QList<QVariantList> m_marks; // type, purpose, add-account flag of every finished reply
};

void TestAccountCodes::initTestCase()
{
    // Standard paths in test mode keep the settings this run writes away from the user's own
    // folders.
    QStandardPaths::setTestModeEnabled(true);
    f = std::make_unique<SpotifyTest::Fixture>();
    // The fake must listen before its URL is handed to the settings, or the URL would have no
    // port.
    QVERIFY(m_cloud.listen());
    CommonSettingController::getInstance()->setCloudAccountUrl(m_cloud.baseUrl().toString());
    // Sent as from the application itself with value 0; after these three codes a remote command
    // controller must exist, as checked next.
    for (const int code : { 129, 100, 125 })
        m_app->eventReceived(m_app, code, QVariant(0));
    QVERIFY(m_app->remoteCommandController());
    // The last value, 30, is the number of profile requests spotifySignInWithoutProfileGivesUp
    // expects to find logged before the sign-in gives up.
    m_app->setSpotifySignInPacing(5, 5, 30);
    CloudAccountClient *client = m_app->accountClient();
    // Every later count of requests goes through this client's network manager, so it must exist.
    QVERIFY(client);
    // Retries would keep polling the fake; these tests look at first requests only.
    client->setRetryScheduler([](int, QObject *, std::function<void()>) {});
    // Records, for every finished reply, the request's User attribute (its type) and custom
    // attributes 1001 and 1002 (purpose and add-account flag); requestIdLinking compares the last
    // two with its row.
    connect(client->networkAccessManager(), &QNetworkAccessManager::finished, this, [this](QNetworkReply *reply) {
        const QNetworkRequest r = reply->request();
        m_marks.append({ r.attribute(QNetworkRequest::User), r.attribute(QNetworkRequest::Attribute(1001)),
            r.attribute(QNetworkRequest::Attribute(1002)) });
    });
    // The member starts with fresh tokens of the fake cloud, so requests the application makes
    // meanwhile are accepted.
    const auto tokens = m_cloud.issueTokens();
    AccessTokenInfo info;
    info.accessToken = tokens.first;
    info.refreshToken = tokens.second;
    MemberSetting::getInstance()->setTokenInfo(info);

    // The subscriber connects to the real command hub at the address the device attributes give.
    m_subscriber = std::make_unique<HubTestClient>();
    QVERIFY(m_subscriber->open(KdOrvelAttr::getInstance()->hubUrl()));
    m_subscriber->send({ { "task", "remote.command.subscribe.subjects" },
        { "subjects",
            QJsonArray { "remote.subject.streamlabs.token", "remote.subject.obs.websockets.info",
                "remote.subject.spotify" } } });
    // Two frames come back after the subscribe; setting read past them makes the first next() of a
    // test give a push that test caused.
    QVERIFY(m_subscriber->waitFrames(2));
    m_subscriber->read = m_subscriber->frames.size();
}

QJsonObject TestAccountCodes::nextOn(const QString &subject)
{
    Q_UNUSED(subject)
    return m_subscriber->next();
}

void TestAccountCodes::requestIdLinking_data()
{
    // Each row sends a code with an account type and says whether the RequestId request must be
    // flagged as linking.
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("linking");
    // For types 1, 2 and 4, code 300 must mark the request as linking another account and 305 as a
    // plain sign-in: six rows in all.
    for (const int type : { 1, 2, 4 }) {
        QTest::addRow("300 with %d links", type) << 300 << type << true;
        QTest::addRow("305 with %d signs in", type) << 305 << type << false;
    }
}

void TestAccountCodes::requestIdLinking()
{
    QFETCH(int, code);
    QFETCH(int, type);
    QFETCH(bool, linking);
    // The browser double is set to Stay for these rows.
    f->browser->mode = SpotifyTest::BrowserDouble::Stay;
    // Both the count and the mark index are taken before the code is sent: the count to wait on,
    // the index so only this row's marks are checked.
    const int before = requestsOf(CloudAccountClient::RequestId);
    const int at = m_marks.size();
    m_app->eventReceived(m_app->uiController(), code, type);
    // Exactly one new RequestId request per row; waitUntil returns false on timeout, which fails
    // the row.
    QVERIFY(waitUntil([&] { return requestsOf(CloudAccountClient::RequestId) == before + 1; }));
    // Every RequestId mark since the row began must carry the row's type as purpose and its
    // linking flag.
    for (int i = at; i < m_marks.size(); ++i) {
        if (m_marks.at(i).value(0).toInt() != CloudAccountClient::RequestId)
            continue;
        QCOMPARE(m_marks.at(i).value(1).toInt(), type);
        QCOMPARE(m_marks.at(i).value(2).toBool(), linking);
    }
    // Let the follow-up check end before the next row asks again.
    waitUntil([&] { return !m_app->accountClient()->isQueryApiRunning(CloudAccountClient::CheckAddAccount); }, 2000);
}

void TestAccountCodes::connectionDialogsThroughTheSeam()
{
    QStringList ran;
    // While this object lives, each dialog run through the modal seam is recorded by name and
    // ended with 0, so the dispatch returns at once instead of blocking on a modal loop.
    ModalRunner::Scoped<ModalRunner::DialogAnswerer> answer([&](QDialog *dialog) {
        ran << dialog->objectName();
        dialog->done(0);
    });
    // The makers are replaced so the dispatcher builds fakes whose names show which dialog each
    // value opened.
    m_app->uiController()->setObsPortAndPasswordDialogMaker([] { return new FakeConnectionDialog("obs"); });
    m_app->uiController()->setStreamlabsTokenDialogMaker([] { return new FakeConnectionDialog("streamlabs"); });
    // Value 7 must open the OBS Studio dialog and value 3 the Streamlabs one, in that order, each
    // exactly once.
    m_app->eventReceived(m_app->uiController(), EVENT_ADD_SERVICE_ACCOUNT, 7);
    m_app->eventReceived(m_app->uiController(), EVENT_ADD_SERVICE_ACCOUNT, 3);
    QCOMPARE(ran, QStringList({ "obs", "streamlabs" }));
}

void TestAccountCodes::storedAndPublished_data()
{
    // Each row: the code, its value, the subject the hub must push and the exact params of that
    // push.
    QTest::addColumn<int>("code");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QJsonObject>("params");
    // For 308 the value list is token then port, and the push carries both under those names.
    QTest::newRow("308 stores token and port")
        << 308 << QVariant(QVariantList { "slobs-token", 59650 }) << "remote.command.update.streamlabs.token"
        << QJsonObject { { "token", "slobs-token" }, { "port", 59650 } };
    // For 309 the list is port then password; the push also says the password is final.
    QTest::newRow("309 stores port and password")
        << 309 << QVariant(QVariantList { 4455, "obs-secret" }) << "remote.command.update.obs.websockets.info"
        << QJsonObject { { "port", 4455 }, { "password", "obs-secret" }, { "passwordFinal", true } };
    // Clearing sends an empty token and port -1; 311 does the same for the OBS Studio connection
    // with an empty password.
    QTest::newRow("310 clears the token") << 310 << QVariant(0) << "remote.command.update.streamlabs.token"
                                          << QJsonObject { { "token", "" }, { "port", -1 } };
    QTest::newRow("311 clears the OBS Studio connection")
        << 311 << QVariant(0) << "remote.command.update.obs.websockets.info"
        << QJsonObject { { "port", -1 }, { "password", "" }, { "passwordFinal", true } };
}

void TestAccountCodes::storedAndPublished()
{
    QFETCH(int, code);
    QFETCH(QVariant, value);
    QFETCH(QString, subject);
    QFETCH(QJsonObject, params);
    // Counts before the code, so each check below looks for exactly one more.
    const int lists = requestsOf(CloudAccountClient::RequestCdnList);
    const int heard = m_subscriber->frames.size();
    m_app->eventReceived(m_app->uiController(), code, value);

    // The first push after the code must equal the expected object exactly, subject and params
    // alike.
    const QJsonObject push = m_subscriber->next();
    QCOMPARE(push, (QJsonObject { { "task", subject }, { "params", params } }));
    // Each of the four codes also leads to one CDN-list request from the account client.
    QVERIFY(waitUntil([&] { return requestsOf(CloudAccountClient::RequestCdnList) == lists + 1; }));
    CommonSettingController *settings = m_app->settingController();
    // 308 and 310 are checked through the stored Streamlabs token and port, 309 and 311 through
    // the stored OBS info; note the getter for OBS takes the port first.
    if (code == 308 || code == 310) {
        QString token;
        int port = 0;
        settings->getStreamlabsToken(token, port);
        QCOMPARE(token, params.value("token").toString());
        QCOMPARE(port, params.value("port").toInt());
    } else {
        QString password;
        int port = 0;
        settings->getObsWebSocketsInfo(port, password);
        QCOMPARE(port, params.value("port").toInt());
        QCOMPARE(password, params.value("password").toString());
    }
    // After a short wait there must still be only one push and one CDN-list request: a code must
    // not publish or ask twice.
    QTest::qWait(30);
    QCOMPARE(m_subscriber->frames.size(), heard + 1);
    QCOMPARE(requestsOf(CloudAccountClient::RequestCdnList), lists + 1);
}

void TestAccountCodes::spotifyLogoutStoresTheEmptyRecord()
{
    // A granted record is stored first so the logout has something to clear.
    CommonSettingController::getInstance()->setSpotifyInfo(f->grantedRecord());
    const int lists = requestsOf(CloudAccountClient::RequestCdnList);
    m_app->eventReceived(m_app->uiController(), EVENT_SPOTIFY_LOGOUT, 0);
    QJsonObject stored;
    CommonSettingController::getInstance()->getSpotifyInfo(stored);
    // The logout keeps the record's keys but every value must read as an empty string; a failure
    // names the key.
    for (const QString &key : stored.keys())
        QVERIFY2(stored.value(key).toString().isEmpty(), qPrintable(key));
    // The logout also leads to one CDN-list request.
    QVERIFY(waitUntil([&] { return requestsOf(CloudAccountClient::RequestCdnList) == lists + 1; }));
    // Frames the logout pushed are skipped so later tests read from here on.
    m_subscriber->read = m_subscriber->frames.size();
}

void TestAccountCodes::removeAccountById_data()
{
    QTest::addColumn<int>("type");
    QTest::newRow("YouTube") << int(AccountInfo::YOUTUBE);
    QTest::newRow("Twitch") << int(AccountInfo::TWITCH);
}

void TestAccountCodes::removeAccountById()
{
    QFETCH(int, type);
    AccountInfo account;
    // The id is built from the type, giving each row its own id; the test then looks for that id
    // in the targets the fake cloud received.
    account.id = QStringLiteral("linked-%1").arg(type);
    account.type = AccountInfo::TYPE(type);
    const int removals = requestsOf(CloudAccountClient::RemoveAccount);
    m_app->eventReceived(m_app->uiController(), EVENT_REMOVE_PLATFORM_ACCOUNT, QVariant::fromValue(account));
    // One RemoveAccount request per row.
    QVERIFY(waitUntil([&] { return requestsOf(CloudAccountClient::RemoveAccount) == removals + 1; }));
    bool named = false;
    // All requests the fake ever saw are searched; the per-row id keeps an earlier row's request
    // from matching.
    for (const FakeHttpRequest &request : m_cloud.http().requests())
        named = named || QString::fromLatin1(request.target).contains(account.id);
    QVERIFY(named);
}

void TestAccountCodes::spotifySignIn()
{
    // The browser double follows the sign-in through, and the record starts empty so the sign-in
    // starts signed out.
    f->browser->mode = SpotifyTest::BrowserDouble::Follow;
    CommonSettingController::getInstance()->setSpotifyInfo(QJsonObject());
    m_subscriber->read = m_subscriber->frames.size();
    bool modal = false;
    int ticks = 0;
    QTimer ticker; // runs only while the event loop does
    // Fires on each pass of whatever event loop runs, here the waiting dialog's modal loop inside
    // the dispatch below; it records whether the dialog showing then is application-modal.
    connect(&ticker, &QTimer::timeout, this, [&] {
        ++ticks;
        if (DialogSpotifyWaiting *dialog = shownWaitingDialog())
            modal = dialog->windowModality() == Qt::ApplicationModal && dialog->isModal();
    });
    // A zero interval fires as soon as the loop is idle, so even a short modal wait gives ticks
    // above zero.
    ticker.start(0);
    const int lists = requestsOf(CloudAccountClient::RequestCdnList);
    // Blocks until the sign-in ends; the ticker is the only code that runs meanwhile.
    m_app->eventReceived(m_app->uiController(), EVENT_ADD_SERVICE_ACCOUNT, 6);
    ticker.stop();

    QVERIFY(modal);
    // Ticks above zero prove an event loop ran while the dispatch waited, and modal proves the
    // dialog shown then was modal.
    QVERIFY(ticks > 0);
    QVERIFY(!shownWaitingDialog());
    QJsonObject stored;
    CommonSettingController::getInstance()->getSpotifyInfo(stored);
    // The stored user id must be the one the fake Spotify's profile gives.
    QCOMPARE(stored.value("user id").toString(), QString("fake-user"));
    bool pushed = false;
    // Scans from the read index; when the frames run out it waits for one more, and the loop ends
    // when none comes. It looks for an authorization-state push whose params are true.
    for (int i = m_subscriber->read; i < m_subscriber->frames.size() || m_subscriber->waitFrames(i + 1); ++i) {
        const QJsonObject frame = m_subscriber->frames.at(i);
        if (frame.value("task").toString() == "SpotifyQueryAuthorizationState" && frame.value("params").toBool()) {
            pushed = true;
            break;
        }
    }
    QVERIFY(pushed);
    QVERIFY(waitUntil([&] { return requestsOf(CloudAccountClient::RequestCdnList) == lists + 1; }));
    // The record with its tokens never reaches the log in clear.
    const QString log = f->log.lines().join('\n');
    // The profile request must be logged, so the check below is made against a log that did record
    // the sign-in.
    QVERIFY(log.contains("[Spotify][RequestUserProfile]"));
    QVERIFY(!log.contains(stored.value("access token").toString()));
    // Signs out again so later tests start without a Spotify account.
    m_app->eventReceived(m_app->uiController(), EVENT_SPOTIFY_LOGOUT, 0);
}

void TestAccountCodes::spotifySignInTerminated()
{
    f->browser->mode = SpotifyTest::BrowserDouble::Stay;
    CommonSettingController::getInstance()->setSpotifyInfo(QJsonObject());
    int finishedZero = 0;
    // Fires 20 ms after the dispatch below enters the waiting dialog's modal loop: it counts
    // finishes with result 0 and clicks the dialog's cancel button.
    QTimer::singleShot(20, this, [&] {
        DialogSpotifyWaiting *dialog = shownWaitingDialog();
        QVERIFY(dialog);
        connect(dialog, &QDialog::finished, this, [&](int result) { finishedZero += result == 0; });
        dialog->findChild<QPushButton *>("btnCancel")->click();
    });
    // Empties the log so the check below sees only this attempt's lines.
    f->log.take();
    m_app->eventReceived(m_app->uiController(), EVENT_ADD_SERVICE_ACCOUNT, 6);
    // Cancelling must finish the dialog once, with 0, and the dispatch must then return.
    QCOMPARE(finishedZero, 1);
    QVERIFY(f->log.lines().join('\n').contains("Stop to login spotify"));
    QVERIFY(!shownWaitingDialog());
    QJsonObject stored;
    CommonSettingController::getInstance()->getSpotifyInfo(stored);
    // A cancelled sign-in stores no user id.
    QVERIFY(stored.value("user id").toString().isEmpty());
}

void TestAccountCodes::spotifySignInRefused()
{
    f->browser->mode = SpotifyTest::BrowserDouble::Follow;
    // The fake refuses consent for this test only; Approve is set back right after the dispatch so
    // later tests are not refused.
    f->fake.setConsent(FakeSpotify::Deny);
    CommonSettingController::getInstance()->setSpotifyInfo(QJsonObject());
    m_app->eventReceived(m_app->uiController(), EVENT_ADD_SERVICE_ACCOUNT, 6);
    f->fake.setConsent(FakeSpotify::Approve);
    QVERIFY(!shownWaitingDialog());
    QJsonObject stored;
    CommonSettingController::getInstance()->getSpotifyInfo(stored);
    QVERIFY(stored.value("user id").toString().isEmpty());
}

void TestAccountCodes::spotifySignInWithoutProfileGivesUp()
{
    f->browser->mode = SpotifyTest::BrowserDouble::Follow;
    // A profile with no id, name or email: the sign-in keeps asking until the paced limit of 30
    // requests, then stops without storing anything.
    f->fake.setProfile(QString(), QString(), QString(), "premium");
    CommonSettingController::getInstance()->setSpotifyInfo(QJsonObject());
    f->log.take();
    m_app->eventReceived(m_app->uiController(), EVENT_ADD_SERVICE_ACCOUNT, 6);
    QCOMPARE(f->log.lines().filter("[Spotify][RequestUserProfile]").size(), 30);
    QVERIFY(!shownWaitingDialog());
    // Restores the profile spotifySignIn's check relies on.
    f->fake.setProfile("fake-user", "Fake Listener", "listener@example.com", "premium");
}

void TestAccountCodes::waitingDialogForm_data()
{
    // Each row: a compiled catalogue from the resources and the title and button texts the waiting
    // dialog must show in that language.
    QTest::addColumn<QString>("catalogue");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("button");
    QTest::newRow("English") << ":/languages/language_en_US.qm"
                             << "Waiting for Spotify Authorization"
                             << "Terminate Authorization";
    QTest::newRow("Traditional Chinese") << ":/languages/language_zh_TW.qm" << QString::fromUtf8("等待 Spotify 授權")
                                         << QString::fromUtf8("終止授權");
    QTest::newRow("Japanese") << ":/languages/language_ja_JP.qm" << QString::fromUtf8("Spotifyの承認を待っています")
                              << QString::fromUtf8("認証を中止");
}

void TestAccountCodes::waitingDialogForm()
{
    QFETCH(QString, catalogue);
    QFETCH(QString, title);
    QFETCH(QString, button);
    // The translator is installed only while both dialogs are built and removed before the checks,
    // so the checks see the texts set during construction.
    QTranslator translator;
    QVERIFY(translator.load(catalogue));
    QCoreApplication::installTranslator(&translator);
    DialogSpotifyWaiting waiting;
    DialogSpotifyWarning warning;
    QCoreApplication::removeTranslator(&translator);
    // Also checks the fixed form: name, size and window flags; the same flags apply to the warning
    // dialog.
    QCOMPARE(waiting.objectName(), QString("DialogSpotifyWaiting"));
    QCOMPARE(waiting.size(), QSize(526, 450));
    QCOMPARE(int(waiting.windowFlags()), 2051);
    QCOMPARE(waiting.findChild<QLabel *>("lblTitle")->text(), title);
    QCOMPARE(waiting.findChild<QPushButton *>("btnCancel")->text(), button);
    // The dialog's animation must load and already be playing when constructed.
    QVERIFY(waiting.movie() && waiting.movie()->isValid());
    QCOMPARE(waiting.movie()->state(), QMovie::Running);
    QCOMPARE(warning.objectName(), QString("DialogSpotifyWarning"));
    QCOMPARE(warning.size(), QSize(526, 266));
    QCOMPARE(int(warning.windowFlags()), 2051);
    // The warning's label must hold a translated text, not a key starting with LAB_.
    QVERIFY(!warning.findChild<QLabel *>("label")->text().startsWith("LAB_"));
}

void TestAccountCodes::waitingDialogDrag()
{
    DialogSpotifyWaiting dialog;
    // A known position and an exposed window, so moves can be compared with the start.
    dialog.move(100, 100);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    const QPoint start = dialog.pos();
    // By the title bar: moved by exactly the mouse's travel.
    QTest::mousePress(&dialog, Qt::LeftButton, Qt::NoModifier, QPoint(200, 20));
    QMouseEvent move(QEvent::MouseMove, QPointF(230, 45), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&dialog, &move);
    QCOMPARE(dialog.pos(), start + QPoint(30, 25));
    QTest::mouseRelease(&dialog, Qt::LeftButton, Qt::NoModifier, QPoint(230, 45));
    // After the release nothing moves.
    const QPoint released = dialog.pos();
    // This move still reports the left button held, yet nothing may move: the dialog must end
    // dragging on the release itself, not on the buttons an event reports.
    QMouseEvent after(QEvent::MouseMove, QPointF(260, 60), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&dialog, &after);
    QCOMPARE(dialog.pos(), released);
    // From the canvas: nothing moves.
    QTest::mousePress(&dialog, Qt::LeftButton, Qt::NoModifier, QPoint(200, 200));
    QMouseEvent canvas(QEvent::MouseMove, QPointF(260, 260), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&dialog, &canvas);
    QCOMPARE(dialog.pos(), released);
}

void TestAccountCodes::warningDialogEndsWithZero()
{
    DialogSpotifyWarning warning;
    int result = -1;
    // The answerer clicks OK inside the seam's run, so exec returns the result the button gives,
    // which must be 0.
    ModalRunner::Scoped<ModalRunner::DialogAnswerer> answer(
        [](QDialog *dialog) { dialog->findChild<QPushButton *>("btnOk")->click(); });
    result = ModalRunner::exec(&warning);
    QCOMPARE(result, 0);

    DialogSpotifyWaiting waiting;
    // Cancel on a shown waiting dialog must finish it once, with 0, and hide it.
    QSignalSpy finished(&waiting, &QDialog::finished);
    waiting.show();
    waiting.findChild<QPushButton *>("btnCancel")->click();
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.at(0).at(0).toInt(), 0);
    QVERIFY(!waiting.isVisible());
}

void TestAccountCodes::secretNotKeptIsShown_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<bool>("keyringTakesIt");
    // Each row: which secret is saved, whether the keyring takes it, the item the notice must name
    // and the message it must give (empty when no notice is expected).
    QTest::addColumn<QString>("named"); // the item the notice names
    // No keyring runs at all: the notice says one must run to keep it (there is nothing to unlock).
    const QString noKeyring = QStringLiteral("LAB_SECRET_NOT_KEPT_NO_KEYRING_MSG");
    QTest::addColumn<QString>("says");
    // In the first four rows the keyring is out of reach, so each kind must raise one notice; in
    // the last the keyring takes the OBS Studio password and no notice may show.
    QTest::newRow("cloud sign-in") << "cloud" << false << "LAB_SECRET_CLOUD_SIGN_IN" << noKeyring;
    QTest::newRow("308 Streamlabs OBS token") << "308" << false << "LAB_SECRET_STREAMLABS_TOKEN" << noKeyring;
    QTest::newRow("309 OBS Studio password") << "309" << false << "LAB_SECRET_OBS_PASSWORD" << noKeyring;
    QTest::newRow("Spotify sign-in") << "spotify" << false << "LAB_SECRET_SPOTIFY_SIGN_IN" << noKeyring;
    QTest::newRow("309 kept") << "309" << true << "LAB_SECRET_OBS_PASSWORD" << QString();
}

void TestAccountCodes::secretNotKeptIsShown()
{
    QFETCH(QString, what);
    QFETCH(bool, keyringTakesIt);
    QFETCH(QString, named);
    QFETCH(QString, says);
    // A fresh in-memory keyring, reachable or not as the row says, becomes the store settings
    // write secrets to.
    auto keyring = std::make_shared<InMemorySecretStore>();
    keyring->setReachable(keyringTakesIt);
    SettingsSecrets::setStore(keyring);
    // On every exit, including a failed check, a fresh store is put back, notices are closed and
    // frames pushed meanwhile are skipped, so the next row and later tests start clean.
    const auto restore = qScopeGuard([this] {
        SettingsSecrets::setStore(std::make_shared<InMemorySecretStore>());
        for (QWidget *notice : windowsSaying("LAB_SECRET_"))
            notice->close();
        QTest::qWait(30);
        m_subscriber->read = m_subscriber->frames.size();
    });
    // One an earlier case left open would hold this notice back.
    QVERIFY(closeDialogsInFront());
    CommonSettingController *settings = m_app->settingController();
    // Settings are initialised again after the store swap.
    settings->init();
    // Twice: the second time tells nothing new.
    for (int time = 0; time < 2; ++time) {
        // Each kind is saved through its own path: the two cloud tokens directly, the Spotify
        // record through settings, 308 and 309 through the dispatcher as the window sends them.
        if (what == "cloud") {
            AccessTokenInfo info;
            info.accessToken = "cloud-access";
            info.refreshToken = "cloud-refresh";
            settings->setAccessTokenInfo(info);
        } else if (what == "spotify") {
            settings->setSpotifyInfo(f->grantedRecord());
        } else if (what == "308") {
            m_app->eventReceived(m_app->uiController(), 308, QVariantList { "slobs-token", 59650 });
        } else {
            m_app->eventReceived(m_app->uiController(), 309, QVariantList { 4455, "obs-secret" });
        }
    }
    // Windows found by the item's name; with the keyring taking it there must be none.
    const QList<QWidget *> notices = windowsSaying(named);
    if (keyringTakesIt) {
        QCOMPARE(notices.size(), 0);
        return;
    }
    // Exactly one notice names the item and exactly one secret notice is open at all, so the
    // second save added nothing.
    QCOMPARE(notices.size(), 1);
    QCOMPARE(windowsSaying("LAB_SECRET_").size(), 1);
    // That one notice gives the no-keyring message, and the general not-kept message appears
    // nowhere.
    QCOMPARE(windowsSaying(says), notices);
    QCOMPARE(windowsSaying("LAB_SECRET_NOT_KEPT_MSG").size(), 0);
}

void TestAccountCodes::secretsReadWhileLoadingReachTheirReaders()
{
    // A notice left open by an earlier test would stand in front of the pages checked here.
    QVERIFY(closeDialogsInFront());
    CommonSettingController *settings = m_app->settingController();
    // What the last run left: a cloud sign-in and a Spotify account, in the keyring.
    const auto tokens = keepSignIn();
    // The Spotify service is signed out first, so being authorized at the end shows the record was
    // read from the new store.
    m_app->remoteCommandController()->logoutSpotify();
    settings->setSpotifyInfo(f->grantedRecord());
    // Earlier tests' guards always install an in-memory store, whose entries seed the slow one.
    auto lastRun = std::dynamic_pointer_cast<InMemorySecretStore>(SettingsSecrets::store());
    QVERIFY(lastRun);
    // The new run's keyring is slow: meanwhile the account check and the Spotify account read.
    auto keyring = std::make_shared<InterruptedStore>(lastRun->entries());
    SettingsSecrets::setStore(keyring);
    const auto restore = qScopeGuard([] { SettingsSecrets::setStore(std::make_shared<InMemorySecretStore>()); });
    QJsonObject early;
    // Runs while the slow store has not yet answered: an account check and a read of the Spotify
    // record, as a new run would make them.
    keyring->meanwhile = [&] {
        m_app->eventReceived(m_app, EVENT_CHECK_ACCOUNT_LOGIN, QVariant(0));
        settings->getSpotifyInfo(early);
    };
    SettingsSecrets::ensureLoaded();
    // The kept sign-in waits for the keyring on the loading page, which says so; never on the
    // sign-in page, as if the member had been signed out.
    QCOMPARE(m_app->uiController()->currentPageId(), int(UiController::PAGE_LOADING));
    auto *loading = loadingPage();
    QVERIFY(loading);
    QCOMPARE(loading->message(), QString("LAB_WAIT_KEYRING"));
    // Read before the keyring answered, the Spotify record has no refresh token and Spotify is not
    // signed in.
    QVERIFY(early.value("refresh token").toString().isEmpty());
    QVERIFY(!m_app->remoteCommandController()->spotifyService()->oauthorized());

    // Once the keyring has answered, the member enters and Spotify signs in.
    QVERIFY(waitUntil([&] { return loading->message() != QLatin1String("LAB_WAIT_KEYRING"); }, 5000));
    QVERIFY(m_app->uiController()->currentPageId() != UiController::PAGE_LOGIN);
    QVERIFY(waitUntil([&] { return m_app->remoteCommandController()->spotifyService()->oauthorized(); }, 10000));
}

void TestAccountCodes::obsPasswordReadWhileLoadingIsToldAgainAsFinal()
{
    CommonSettingController *settings = m_app->settingController();
    // The password is stored in the current store after it has loaded, so the slow store below
    // starts with it.
    int port = 4455;
    QString password = QStringLiteral("obs-password-in-the-keyring");
    SettingsSecrets::ensureLoaded();
    settings->setObsWebSocketsInfo(port, password);
    auto lastRun = std::dynamic_pointer_cast<InMemorySecretStore>(SettingsSecrets::store());
    QVERIFY(lastRun);
    auto keyring = std::make_shared<InterruptedStore>(lastRun->entries());
    SettingsSecrets::setStore(keyring);
    const auto restore = qScopeGuard([] { SettingsSecrets::setStore(std::make_shared<InMemorySecretStore>()); });
    // Frames from the setup are skipped so next() below gives only what the load tells.
    m_subscriber->read = m_subscriber->frames.size();
    // An OBS Studio key asks for its password while the keyring has not answered: what memory
    // holds is told as not final, and the stored password as final once the keyring answers.
    QJsonObject early;
    // Asks for the OBS info while the store has not answered; the reply is the frame request()
    // returns.
    keyring->meanwhile = [&] {
        early = m_subscriber->request({ { "task", "remote.command.request.obs.websockets.info" } });
    };
    SettingsSecrets::ensureLoaded();
    // Memory holds the port but not yet the password, so the reply carries the port, an empty
    // password and passwordFinal false.
    QCOMPARE(early,
        (QJsonObject { { "task", "remote.command.update.obs.websockets.info" },
            { "params", QJsonObject { { "port", 4455 }, { "password", "" }, { "passwordFinal", false } } } }));
    // Each secret that becomes known is told to its subscribers (the Streamlabs token too).
    QJsonObject nextOne;
    // Up to five frames are read, because other secrets such as the Streamlabs token may be told
    // first; it stops at the first OBS update.
    for (int i = 0; i < 5 && nextOne.value("task") != QLatin1String("remote.command.update.obs.websockets.info"); ++i)
        nextOne = m_subscriber->next();
    QCOMPARE(nextOne,
        (QJsonObject { { "task", "remote.command.update.obs.websockets.info" },
            { "params", QJsonObject { { "port", 4455 }, { "password", password }, { "passwordFinal", true } } } }));
}

void TestAccountCodes::plainTextPasswordIsFinalWhileTheKeyringIsSilent()
{
    // A password an older version left in plain text, and a keyring that does not answer yet.
    SettingsSecrets::ensureLoaded();
    {
        // The password goes into the settings file in plain text; the block closes the file before
        // the store is swapped.
        SettingsFile file(SettingsPathProvider::current().settingsFilePath(), SettingsFile::ReadWrite);
        file.settings().setValue("OBSWEBSOCKETS/port", 4455);
        file.settings().setValue("OBSWEBSOCKETS/password", "obs-password-in-plain-text");
        file.sync();
    }
    auto keyring = std::make_shared<InMemorySecretStore>();
    // The store holds every call until release() below, so nothing is answered from the keyring
    // meanwhile.
    keyring->hold();
    SettingsSecrets::setStore(keyring);
    const auto restore = qScopeGuard([] { SettingsSecrets::setStore(std::make_shared<InMemorySecretStore>()); });
    // Frames from the load are skipped so the request's reply is the first frame read.
    SettingsSecrets::ensureLoaded();
    m_subscriber->read = m_subscriber->frames.size();
    // The OBS Studio keys get it as final at once: OBS Studio's challenge is answered with it.
    QCOMPARE(m_subscriber->request({ { "task", "remote.command.request.obs.websockets.info" } }),
        (QJsonObject { { "task", "remote.command.update.obs.websockets.info" },
            { "params",
                QJsonObject {
                    { "port", 4455 }, { "password", "obs-password-in-plain-text" }, { "passwordFinal", true } } } }));
    // Once the keyring answers, the plain-text password must end up in it under its settings key.
    keyring->release();
    QTRY_COMPARE(keyring->entries().value("OBSWEBSOCKETS/password"), QString("obs-password-in-plain-text"));
}

void TestAccountCodes::silentKeyringOffersAWayOutAndStillSignsIn_data()
{
    // Each row: how the keyring stays silent and which way out the member takes.
    QTest::addColumn<QString>("keyring"); // "stopped": its daemon hangs; "prompting": its prompt stays open
    QTest::addColumn<QString>("way"); // the button the member takes, or none
    // Two keyring kinds times three ways: six rows.
    for (const QString keyring : { "stopped", "prompting" }) {
        QTest::newRow(qPrintable(keyring + ", waits")) << keyring << QString();
        QTest::newRow(qPrintable(keyring + ", use the console now")) << keyring << "btnUseConsole";
        QTest::newRow(qPrintable(keyring + ", sign in again")) << keyring << "btnSignIn";
    }
}

void TestAccountCodes::silentKeyringOffersAWayOutAndStillSignsIn()
{
    QFETCH(QString, keyring);
    QFETCH(QString, way);
    // A token an earlier sign-in has the cloud renew lands before this start.
    QVERIFY(waitUntil([this] { return !m_app->accountClient()->isQueryApiRunning(CloudAccountClient::RefreshToken); }));
    QVERIFY(closeDialogsInFront());
    CommonSettingController *settings = m_app->settingController();
    // A kept sign-in with fresh tokens, which the current store must have taken before it is
    // copied below.
    const auto tokens = keepSignIn();
    auto lastRun = std::dynamic_pointer_cast<InMemorySecretStore>(SettingsSecrets::store());
    QVERIFY(lastRun);
    QTRY_COMPARE(lastRun->entries().value("TOKEN/accessToken"), tokens.first);
    // A keyring daemon that hangs at this start, or a login keyring whose unlock prompt the
    // member does not answer (or cannot find), past the page's wait.
    SettingsSecrets::setSilentAfter(100);
    // The new store starts with the last run's entries; held, it answers nothing until released,
    // locked, it waits on a prompt until answered.
    auto store = std::make_shared<InMemorySecretStore>(lastRun->entries());
    if (keyring == "stopped")
        store->hold();
    else
        store->lock();
    SettingsSecrets::setStore(store);
    const auto restore = qScopeGuard([] {
        SettingsSecrets::setSilentAfter(0);
        SettingsSecrets::setStore(std::make_shared<InMemorySecretStore>());
    });
    // The member's tokens are cleared so a sign-in can come only from what the store gives.
    MemberSetting::getInstance()->setTokenInfo(AccessTokenInfo());
    SettingsSecrets::ensureLoaded();
    // The account check must put the kept sign-in on the loading page, with the sub-message for
    // reading or for unlocking.
    m_app->eventReceived(m_app, EVENT_CHECK_ACCOUNT_LOGIN, QVariant(0));
    QCOMPARE(m_app->uiController()->currentPageId(), int(UiController::PAGE_LOADING));
    auto *loading = loadingPage();
    QVERIFY(loading);
    const QString waitingFor = keyring == "stopped" ? "LAB_WAIT_KEYRING_READING" : "LAB_WAIT_KEYRING_UNLOCK";
    QCOMPARE(loading->subMessage(), waitingFor);
    // Visibility relative to the loading page, so the check does not depend on the top-level
    // window being shown.
    const auto shown = [&](const char *name) {
        auto *button = loading->findChild<QPushButton *>(name);
        return button && button->isVisibleTo(loading);
    };
    // Before the wait has passed no way out is offered.
    QVERIFY(!shown("btnSignIn") && !shown("btnUseConsole"));

    // Past its wait the page says what the keyring does (silent, or its prompt still open) and
    // offers its ways out (nothing to unlock).
    QTRY_VERIFY(shown("btnSignIn") && shown("btnUseConsole"));
    // A held store turns to the silent message; a locked one keeps the unlock message, as its
    // prompt is still open.
    QCOMPARE(loading->subMessage(), keyring == "stopped" ? QString("LAB_WAIT_KEYRING_SILENT") : waitingFor);
    // No unlock button: there is nothing the page can unlock.
    QVERIFY(!shown("btnUnlockKeyring"));
    // The sign-in page's fields are fetched now so the checks after the late answer can read them.
    auto *signInPage = m_app->uiController()->widgetLoginAndSignUp();
    QVERIFY(signInPage);
    auto *email = signInPage->findChild<QLineEdit *>("edAccount");
    auto *password = signInPage->findChild<QLineEdit *>("edPassword");
    QVERIFY(email && password);
    if (!way.isEmpty()) {
        // Takes the row's way out; the page it leads to is then kept for the check after the next
        // account check.
        loading->findChild<QPushButton *>(way)->click();
        const int page = m_app->uiController()->currentPageId();
        if (way == "btnSignIn") {
            // Signing in again shows the sign-in page with the kept address filled in; typing the
            // first four characters gives the later checks something the late answer must not
            // wipe.
            QCOMPARE(page, int(UiController::PAGE_LOGIN));
            // The address the member signed in with, as after a sign-out; they start typing.
            QCOMPARE(email->text(), FakeCloudService::kEmail);
            QTest::keyClicks(password, FakeCloudService::kPassword.left(4));
        } else {
            // Using the console leaves both the sign-in page and the keyring message; a failure
            // prints the page and message.
            QVERIFY2(page != UiController::PAGE_LOGIN && loading->message() != "LAB_WAIT_KEYRING",
                qPrintable(QString("page %1, %2").arg(page).arg(loading->message())));
        }
        // A console that comes meanwhile does not take the member back to the keyring's page.
        m_app->eventReceived(m_app, EVENT_CHECK_ACCOUNT_LOGIN, QVariant(0));
        // The page the member chose stays after another account check.
        QCOMPARE(m_app->uiController()->currentPageId(), page);
    }
    // Nothing of OrvelHub's closed the keyring's prompt: it is the member's to answer.
    QCOMPARE(store->isPromptOpen(), keyring == "prompting");

    // The keyring answers, late.
    const int renewals = requestsOf(CloudAccountClient::RefreshToken);
    QSignalSpy told(SettingsSecrets::notifier(), &SecretsNotifier::secretChanged);
    // The keyring answers late: a held store is released, a locked one's prompt is accepted.
    if (keyring == "stopped")
        store->release();
    else
        store->answerPrompt(true);
    if (way == "btnSignIn") {
        // The member chose to sign in anew: the kept sign-in does not take the page back, nor
        // what they typed, not even when the console comes again.
        const auto cloudTold = [&] {
            for (const QList<QVariant> &signal : qAsConst(told))
                if (signal.value(0).value<SettingsSecrets::Secret>() == SettingsSecrets::Secret::CloudSignIn)
                    return true;
            return false;
        };
        QTRY_VERIFY(cloudTold());
        // Settings now hold the kept tokens again, yet the member stays on the sign-in page with
        // what they typed, no member token is set and no renewal is asked for.
        QCOMPARE(settings->getAccessTokenInfo().accessToken, tokens.first);
        m_app->eventReceived(m_app, EVENT_CHECK_ACCOUNT_LOGIN, QVariant(0));
        QCOMPARE(m_app->uiController()->currentPageId(), int(UiController::PAGE_LOGIN));
        QCOMPARE(email->text(), FakeCloudService::kEmail);
        QCOMPARE(password->text(), FakeCloudService::kPassword.left(4));
        QVERIFY(MemberSetting::getInstance()->getTokenInfo().accessToken.isEmpty());
        QCOMPARE(requestsOf(CloudAccountClient::RefreshToken), renewals);
        // The member's own sign-in then lets them in, with tokens of its own.
        QTest::keyClicks(password, FakeCloudService::kPassword.mid(4));
        signInPage->findChild<QPushButton *>("btnLogin")->click();
        QTRY_VERIFY(m_app->uiController()->currentPageId() != UiController::PAGE_LOGIN);
        QVERIFY(!settings->getAccessTokenInfo().accessToken.isEmpty());
        QVERIFY(settings->getAccessTokenInfo().accessToken != tokens.first);
        return;
    }
    // Otherwise it signs the member in: with the kept tokens, which the cloud then renews.
    QVERIFY(waitUntil([&] { return requestsOf(CloudAccountClient::RefreshToken) > renewals; }, 10000));
    QTRY_VERIFY(!MemberSetting::getInstance()->getTokenInfo().accessToken.isEmpty()
        && MemberSetting::getInstance()->getTokenInfo().accessToken == settings->getAccessTokenInfo().accessToken);
    QTRY_VERIFY(m_app->uiController()->currentPageId() != UiController::PAGE_LOGIN);
    QVERIFY(loading->message() != QLatin1String("LAB_WAIT_KEYRING"));
}

int main(int argc, char **argv)
{
    // Set before the application object is built, because the platform plugin is chosen then.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The process id makes the name differ between test runs at the same time.
    MainController app(argc, argv, QStringLiteral("tst_app_accountcodes-%1").arg(QCoreApplication::applicationPid()));
    TestAccountCodes test(&app);
    // Qt Test runs the slots against the application built above; its result is the process's exit
    // code.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_app_accountcodes.moc"

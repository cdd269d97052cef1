// The member login page: the checks as the user types, the three codes and the links.
#include "UiTestSupport.h"

#include "platform/RecordingDesktopOpener.h"
#include "settings/CommonSettingController.h"
#include "ui/login/WidgetLoginAndSignUp.h"
#include "ui/login/WidgetLoginWeb.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QUrlQuery>
#include <QPointer>
#include <QTranslator>

// Qt Test runs each private slot as a test. init and cleanup are called around every test
// function, and around each data row of a data-driven one, so every run gets its own UiTestHome in
// m_home.
class LoginPageTest : public QObject {
    Q_OBJECT

    std::unique_ptr<UiTestHome> m_home;

private slots:
    void init()
    {
        m_home = std::make_unique<UiTestHome>();
        // The home is made first, then the shared settings controller is initialised. The link
        // tests set URLs on that same controller before they build a page.
        CommonSettingController::getInstance()->init();
    }
    // The home is dropped after each test, so the next init makes a new one.
    void cleanup() { m_home.reset(); }

    // Each row gives what is typed into the two fields and the expected email error, password
    // error and Login state. In the last row the four UTF-8 bytes form one character outside the
    // 16-bit range, which QString stores as two UTF-16 units. The password's length is therefore 2
    // + 2 + 2 = 6 units, enough for the six-unit minimum, while "abcde" has 5 units and shows the
    // error.
    void errorRowsAndLoginButton_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("emailError");
        QTest::addColumn<bool>("passwordError");
        QTest::addColumn<bool>("login");
        QTest::newRow("empty") << ""
                               << "" << false << false << false;
        QTest::newRow("4-letter top level, 6 characters") << "me@mail.info"
                                                          << "abcdef" << false << false << true;
        QTest::newRow("5-letter top level") << "me@mail.infos"
                                            << "abcdef" << true << false << false;
        QTest::newRow("capitals") << "ME@MAIL.COM"
                                  << "abcdef" << false << false << true;
        QTest::newRow("two at signs") << "me@x@mail.com"
                                      << "abcdef" << true << false << false;
        QTest::newRow("a blank") << "me @mail.com"
                                 << "abcdef" << true << false << false;
        QTest::newRow("leading dot") << ".me@mail.com"
                                     << "abcdef" << true << false << false;
        QTest::newRow("plus") << "me+tag@mail.com"
                              << "abcdef" << false << false << true;
        QTest::newRow("5 characters") << "me@mail.com"
                                      << "abcde" << false << true << false;
        QTest::newRow("6 characters in UTF-16 units") << "me@mail.com"
                                                      << QString::fromUtf8("ab\xF0\x9F\x98\x80"
                                                                           "cd")
                                                      << false << false << true;
    }
    void errorRowsAndLoginButton()
    {
        QFETCH(QString, email);
        QFETCH(QString, password);
        QFETCH(bool, emailError);
        QFETCH(bool, passwordError);
        QFETCH(bool, login);
        WidgetLoginAndSignUp page;
        page.show();
        // The password is set first and the email last, so the final edit is to the email.
        // lineAccount must show exactly when the email error does. The empty row shows that
        // untouched fields raise no error, yet Login stays disabled.
        page.findChild<QLineEdit *>("edPassword")->setText(password);
        page.findChild<QLineEdit *>("edAccount")->setText(email);
        QCOMPARE(page.findChild<QWidget *>("widgetEmailError")->isVisible(), emailError);
        QCOMPARE(page.findChild<QWidget *>("lineAccount")->isVisible(), emailError);
        QCOMPARE(page.findChild<QWidget *>("widgetPasswordError")->isVisible(), passwordError);
        QCOMPARE(page.findChild<QPushButton *>("btnLogin")->isEnabled(), login);
    }

    void clearingThePasswordHidesItsError()
    {
        WidgetLoginAndSignUp page;
        page.show();
        page.findChild<QLineEdit *>("edAccount")->setText("me@mail.com");
        auto *password = page.findChild<QLineEdit *>("edPassword");
        // Three characters show the password error. Clearing the field hides it again, so an empty
        // password is not treated as too short, but Login still stays disabled.
        password->setText("abc");
        QVERIFY(page.findChild<QWidget *>("widgetPasswordError")->isVisible());
        password->clear();
        QVERIFY(!page.findChild<QWidget *>("widgetPasswordError")->isVisible());
        QVERIFY(!page.findChild<QPushButton *>("btnLogin")->isEnabled());
    }

    void codes()
    {
        WidgetLoginAndSignUp page;
        page.show();
        EventRecorder<WidgetLoginAndSignUp> events(&page);
        // The auto-login value set from code records nothing; only the two clicks add code 1100,
        // first with true and then with false.
        page.updateKeepAutoLogin(false);
        QCOMPARE(events.codes(), QList<int>());
        page.findChild<QCheckBox *>("ckbAutoLogin")->click();
        page.findChild<QCheckBox *>("ckbAutoLogin")->click();
        QCOMPARE(events.codes(), (QList<int> { 1100, 1100 }));
        QCOMPARE(events.events.at(0).value, QVariant(true));
        QCOMPARE(events.events.at(1).value, QVariant(false));

        // Neither these edits, the address with a leading blank, nor Return in the password field
        // add a code: the count stays at the two from the check box.
        page.findChild<QLineEdit *>("edAccount")->setText(" me@mail.com");
        page.findChild<QLineEdit *>("edAccount")->setText("me@mail.com");
        page.findChild<QLineEdit *>("edPassword")->setText("secret 1");
        QTest::keyClick(page.findChild<QLineEdit *>("edPassword"), Qt::Key_Return);
        QCOMPARE(events.codes().size(), 2);
        // The sign-in error is hidden by the next Login click. That click records 1101 with a list
        // of 50 values, and only indexes 26 and 27, holding the email and the password, are valid.
        page.showLoginErrorMsg();
        QVERIFY(page.findChild<QWidget *>("widgetLoginError")->isVisible());
        page.findChild<QPushButton *>("btnLogin")->click();
        QVERIFY(!page.findChild<QWidget *>("widgetLoginError")->isVisible());
        QCOMPARE(events.codes().last(), 1101);
        const QVariantList entries = events.events.last().value.toList();
        QCOMPARE(entries.size(), 50);
        for (int i = 0; i < entries.size(); ++i)
            QCOMPARE(entries.at(i).isValid(), i == 26 || i == 27);
        QCOMPARE(entries.at(26).toString(), QStringLiteral("me@mail.com"));
        QCOMPARE(entries.at(27).toString(), QStringLiteral("secret 1"));

        // The Facebook button records 1102 with the value 0.
        page.findChild<QPushButton *>("btnFacebookLogin")->click();
        QCOMPARE(events.codes().last(), 1102);
        QCOMPARE(events.events.last().value, QVariant(0));
    }

    void linksOpenTheSitePagesWithAPointer()
    {
        CommonSettingController::getInstance()->setWebSiteUrl("https://www.example.test");
        // The recording opener is installed as the DesktopOpener instance and keeps each URL it is
        // asked to open. The two link buttons must open the site URL with their paths, in click
        // order, and record no code, although the page is never shown.
        auto opener = std::make_shared<RecordingDesktopOpener>();
        DesktopOpener::setInstance(opener);
        WidgetLoginAndSignUp page;
        EventRecorder<WidgetLoginAndSignUp> events(&page);
        page.findChild<QPushButton *>("btnModeSignUp")->click();
        page.findChild<QPushButton *>("btnForgetPassword")->click();
        QCOMPARE(opener->opened,
            (QList<QUrl> {
                QUrl("https://www.example.test/sign-up"), QUrl("https://www.example.test/forgot-password") }));
        QCOMPARE(events.codes(), QList<int>());
        // Enter and Leave sent straight to the sign-up button switch the whole page's cursor to
        // the pointing hand and back to the arrow.
        QEvent enter(QEvent::Enter);
        QCoreApplication::sendEvent(page.findChild<QPushButton *>("btnModeSignUp"), &enter);
        QCOMPARE(page.cursor().shape(), Qt::PointingHandCursor);
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(page.findChild<QPushButton *>("btnModeSignUp"), &leave);
        QCOMPARE(page.cursor().shape(), Qt::ArrowCursor);
        // The instance is cleared so no later test opens URLs through this recorder, which is
        // freed when opener goes out of scope.
        DesktopOpener::setInstance(nullptr);
    }

    void webSignInRelaysOnlyForItsPage()
    {
        CommonSettingController::getInstance()->setCloudAccountUrl("https://account.example.test");
        // The window is made on the heap because closing it deletes it; the QPointer turns null
        // once that deletion has run.
        auto *window = new WidgetLoginWeb;
        QPointer<WidgetLoginWeb> guard(window);
        // The page address comes from the cloud account URL. It must use https and the authorize
        // path, and carry the request type and the controller's client id as query items.
        const QUrl page = window->url();
        QCOMPARE(page.scheme(), QStringLiteral("https"));
        QCOMPARE(page.path(), QStringLiteral("/api/youtube/authorize"));
        QCOMPARE(QUrlQuery(page).queryItemValue("request_type"), QStringLiteral("qrv_youtube_login"));
        QCOMPARE(QUrlQuery(page).queryItemValue("client_id"), CommonSettingController::getInstance()->getCloudClientId());
        EventRecorder<WidgetLoginWeb> events(window);
        // A script message is relayed as code 301 with its text. After the window loads another
        // address, a further message adds nothing, so the list still holds the single 301.
        window->handler()->recieveJsMessage("signed in");
        QCOMPARE(events.codes(), QList<int> { 301 });
        QCOMPARE(events.events.first().value.toString(), QStringLiteral("signed in"));
        window->load(QUrl("https://elsewhere.example.test/"));
        window->handler()->recieveJsMessage("again");
        QCOMPARE(events.codes(), QList<int> { 301 });
        window->close(); // deleted when closed
        // QTRY_VERIFY keeps processing events until the deferred deletion runs and the guard
        // clears, and fails if its timeout passes first.
        QTRY_VERIFY(!guard);
    }

    void grabLoginButton()
    {
        WidgetLoginAndSignUp page;
        page.show();
        auto *login = page.findChild<QPushButton *>("btnLogin");
        // The pixel at the button's middle column, row 3, is read before and after valid input.
        // Once both fields are valid it must be exactly 255, 153, 0, and before that any other
        // colour.
        const QColor dimmed = login->grab().toImage().pixelColor(login->width() / 2, 3);
        page.findChild<QLineEdit *>("edAccount")->setText("me@mail.com");
        page.findChild<QLineEdit *>("edPassword")->setText("abcdef");
        const QColor orange = login->grab().toImage().pixelColor(login->width() / 2, 3);
        QCOMPARE(orange, QColor(255, 153, 0));
        QVERIFY(dimmed != orange);
        // Only when ORVEL_GRAB_DIR names a folder is the whole page saved there as an image.
        const QString dir = qEnvironmentVariable("ORVEL_GRAB_DIR");
        if (!dir.isEmpty())
            page.grab().save(dir + "/login_page.png");
    }
};

// QTEST_MAIN supplies main with the application object widgets need. The moc include is needed
// because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(LoginPageTest)
#include "tst_loginpage.moc"

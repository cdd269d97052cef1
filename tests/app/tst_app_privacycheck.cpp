// The start-up privacy check (code 803) with a provider standing in for the desktop's
// answers and the dialogs answered through the modal seam: which dialog appears, which
// settings page opens, whether start-up ends (and with it the process), and that a restricted
// microphone is not waited for forever. Also the privacy dialog's form per style, and that
// the key-input dialog speaks of this desktop and offers no button that opens nothing.
#include "app/EventCode.h"
#include "app/MainController.h"
#include "platform/PrivacyAccess.h"
#include "ui/DialogPrivacy.h"
#include "ui/ModalRunner.h"

#include <QLabel>
#include <QLoggingCategory>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>

namespace {

// Collects the text of every message logged while the privacy event runs; startUpCheck clears it
// per row and then counts the lines that contain "EVENT_QUIT_AP", "Sleep is start" and "Sleep is
// end".
QStringList g_messages;

// Keeps only the text and drops the type and context. It is installed just around the single
// eventReceived call, so only the check's own lines are collected.
void captureMessages(QtMsgType, const QMessageLogContext &, const QString &message)
{
    g_messages << message;
}

// Holds the filter that was in place before debugLinesOn. startUpCheck restores it right after the
// event.
QLoggingCategory::CategoryFilter g_previousFilter = nullptr;

// The test run turns debug lines off; the check's own lines are what this test reads.
void debugLinesOn(QLoggingCategory *category)
{
    // The earlier filter runs first, so its settings still hold for every category; the default
    // category's debug lines are then switched on over it.
    if (g_previousFilter)
        g_previousFilter(category);
    if (qstrcmp(category->categoryName(), "default") == 0)
        category->setEnabled(QtDebugMsg, true);
}

} // namespace

class TestPrivacyCheck : public QObject {
    Q_OBJECT
public:
    // The controller is not owned here. main builds it and keeps it alive for the whole qExec.
    explicit TestPrivacyCheck(MainController *app)
        : m_app(app)
    {
    }

private slots:
    void initTestCase();
    void startUpCheck_data();
    void startUpCheck();
    void dialogTextsPerStyle_data();
    void dialogTextsPerStyle();
    void keyInputDialogSpeaksOfThisDesktop();
    void deniedMicrophoneEndsTheProcess();
    void grabDialogs();
    void cleanupTestCase();

private:
    MainController *m_app;
};

void TestPrivacyCheck::initTestCase()
{
    // The looks at a restricted microphone a millisecond apart, not a second.
    m_app->setPrivacyLookMs(1);
}

void TestPrivacyCheck::startUpCheck_data()
{
    // The provider answers audio[min(asked, size - 1)]. Judging by the row names, 3 is granted, 2
    // is denied and 1 is restricted. For example, {1, 1, 3} gives restricted, restricted, then
    // granted on every later look.
    QTest::addColumn<QList<int>>("audio"); // the microphone's answers in turn; the last one repeats
    QTest::addColumn<bool>("trusted");
    QTest::addColumn<int>("answer"); // what the user clicks in every dialog: 1 OK, 0 Not Now
    QTest::addColumn<QList<int>>("dialogs"); // the dialogs' styles in order
    QTest::addColumn<QList<int>>("pages"); // the settings pages opened
    QTest::addColumn<bool>("quits");
    // The number of "Sleep is start" and "Sleep is end" line pairs the row expects, one per wait
    // on a restricted microphone.
    QTest::addColumn<int>("sleeps");

    const int mic = DialogPrivacy::Microphone;
    const int keys = DialogPrivacy::Accessibility;
    QTest::newRow("both granted: no dialog")
        << QList<int> { 3 } << true << 1 << QList<int>() << QList<int>() << false << 0;
    QTest::newRow("microphone denied, OK opens its page and quits")
        << QList<int> { 2 } << true << 1 << QList<int> { mic } << QList<int> { PrivacyAccess::Microphone } << true << 0;
    QTest::newRow("microphone denied, Not Now quits without a page")
        << QList<int> { 2 } << true << 0 << QList<int> { mic } << QList<int>() << true << 0;
    // Two restricted answers and then granted; the row expects exactly one sleep, no dialog and no
    // quit.
    QTest::newRow("restricted, then granted")
        << QList<int> { 1, 1, 3 } << true << 1 << QList<int>() << QList<int>() << false << 1;
    // A lone 1 repeats forever, so the check should sleep kPrivacyLooks times, then show the
    // microphone dialog and quit. The answer is Not Now, so no page opens.
    QTest::newRow("restricted for good counts as denied")
        << QList<int> { 1 } << true << 0 << QList<int> { mic } << QList<int>() << true << MainController::kPrivacyLooks;
    // trusted is false, so the key-input dialog appears instead. Start-up is expected to go on
    // whichever button is clicked.
    QTest::newRow("key input missing, Not Now: start-up goes on")
        << QList<int> { 3 } << false << 0 << QList<int> { keys } << QList<int>() << false << 0;
    QTest::newRow("key input missing, OK opens its page and start-up goes on")
        << QList<int> { 3 } << false << 1 << QList<int> { keys } << QList<int> { PrivacyAccess::Accessibility } << false
        << 0;
}

void TestPrivacyCheck::startUpCheck()
{
    QFETCH(QList<int>, audio);
    QFETCH(bool, trusted);
    QFETCH(int, answer);
    QFETCH(QList<int>, dialogs);
    QFETCH(QList<int>, pages);
    QFETCH(bool, quits);
    QFETCH(int, sleeps);

    // Counts every audioStatus call. It serves both as the index into audio and as the bound
    // checked at the end.
    int asked = 0;
    QList<int> opened;
    PrivacyAccess::Provider provider;
    // The index is clamped to the last answer, so the last answer repeats. Every row gives at
    // least one answer.
    provider.audioStatus = [&] { return audio.value(qMin(asked++, audio.size() - 1)); };
    provider.processTrusted = [&] { return trusted; };
    // Always true, so the key-input check takes part in every row.
    provider.accessibilityApplies = [] { return true; };
    provider.openPreferencePage = [&](int category) { opened << category; };
    PrivacyAccess::setProvider(provider);

    QList<int> shown;
    // Each modal dialog goes to this answerer instead of waiting for a user. It records which
    // dialog appeared by its title label, then clicks btnOK when answer is 1 and btnCancel
    // otherwise.
    ModalRunner::ScopedDialogAnswerer answerer([&](QDialog *dialog) {
        QVERIFY(qobject_cast<DialogPrivacy *>(dialog));
        const QString title = dialog->findChild<QLabel *>("lblTitle")->text();
        // Any title other than the microphone title is counted as the key-input dialog.
        shown << (title == DialogPrivacy::tr("LAB_MIC_ACCESS_TITLE") ? DialogPrivacy::Microphone
                                                                     : DialogPrivacy::Accessibility);
        dialog->findChild<QPushButton *>(answer == 1 ? "btnOK" : "btnCancel")->click();
    });

    g_messages.clear();
    g_previousFilter = QLoggingCategory::installFilter(debugLinesOn);
    // The handler and filter are installed only around the one event and are undone in reverse
    // order.
    const QtMessageHandler previous = qInstallMessageHandler(captureMessages);
    m_app->eventReceived(m_app, EVENT_CHECK_PRIVACY, QVariant());
    qInstallMessageHandler(previous);
    QLoggingCategory::installFilter(g_previousFilter);
    // The provider's lambdas capture this function's locals by reference, so it is emptied before
    // those locals go out of scope.
    PrivacyAccess::setProvider({});

    QCOMPARE(shown, dialogs);
    QCOMPARE(opened, pages);
    // Exactly one EVENT_QUIT_AP line is expected when the row quits, and none otherwise.
    QCOMPARE(g_messages.filter("EVENT_QUIT_AP").size(), quits ? 1 : 0);
    QCOMPARE(g_messages.filter("Sleep is start").size(), sleeps);
    QCOMPARE(g_messages.filter("Sleep is end").size(), sleeps);
    // Two looks per round at most: the check ends.
    QVERIFY(asked <= 2 * (MainController::kPrivacyLooks + 1));
}

void TestPrivacyCheck::dialogTextsPerStyle_data()
{
    QTest::addColumn<int>("style");
    QTest::addColumn<QString>("windowTitle");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("brief");
    QTest::addColumn<QString>("ok");
    QTest::addColumn<bool>("picture");

    QTest::newRow("0 accessibility") << 0 << DialogPrivacy::tr("LAB_TURN_ON_ACCESS")
                                     << DialogPrivacy::tr("LAB_TURN_ON_ACCESS")
                                     << DialogPrivacy::tr("LAB_TURN_ON_ACCESS")
                                     << DialogPrivacy::tr("LAB_TURN_ON_ACCESS") << true;
    QTest::newRow("1 microphone") << 1 << DialogPrivacy::tr("LAB_MIC_ACCESS_TITLE")
                                  << DialogPrivacy::tr("LAB_MIC_ACCESS_TITLE")
                                  << DialogPrivacy::tr("LAB_MIC_ACCESS_TITLE_IFO1")
                                  << DialogPrivacy::tr("LAB_TURN_ON_PRIVACY") << true;
    QTest::newRow("2 screen capture") << 2 << "Screen Capture Access"
                                      << "Screen Capture Access"
                                      << "\"Orvel\" would like to access the Screen Capture."
                                      << DialogPrivacy::tr("LAB_TURN_ON_PRIVACY") << true;
    QTest::newRow("3 camera") << 3 << "Camera Access"
                              << "Camera Access"
                              << "\"Orvel\" would like to access the Camera."
                              << DialogPrivacy::tr("LAB_TURN_ON_PRIVACY") << true;
    // Style 7 should leave the dialog as it was constructed. That means the same texts as style 0,
    // but with no picture.
    QTest::newRow("out of range changes nothing")
        << 7 << DialogPrivacy::tr("LAB_TURN_ON_ACCESS") << DialogPrivacy::tr("LAB_TURN_ON_ACCESS")
        << DialogPrivacy::tr("LAB_TURN_ON_ACCESS") << DialogPrivacy::tr("LAB_TURN_ON_ACCESS") << false;
}

void TestPrivacyCheck::dialogTextsPerStyle()
{
    QFETCH(int, style);
    QFETCH(QString, windowTitle);
    QFETCH(QString, title);
    QFETCH(QString, brief);
    QFETCH(QString, ok);
    QFETCH(bool, picture);

    DialogPrivacy dialog;
    dialog.setStyle(style);
    // The dialog has the same size in every style.
    QCOMPARE(dialog.size(), QSize(526, 256));
    QCOMPARE(dialog.windowTitle(), windowTitle);
    QCOMPARE(dialog.findChild<QLabel *>("lblTitle")->text(), title);
    QCOMPARE(dialog.findChild<QLabel *>("lblBrief")->text(), brief);
    QCOMPARE(dialog.findChild<QPushButton *>("btnOK")->text(), ok);
    QCOMPARE(dialog.findChild<QPushButton *>("btnCancel")->text(), DialogPrivacy::tr("LAB_NOT_NOW"));
    // A picture counts as shown when the icon label holds a non-null pixmap.
    QCOMPARE(!dialog.findChild<QLabel *>("lblIcon")->pixmap(Qt::ReturnByValue).isNull(), picture);
}

void TestPrivacyCheck::keyInputDialogSpeaksOfThisDesktop()
{
    // English texts are loaded so the info label can be searched for plain words. The translator
    // is a local, so it is removed before it is destroyed.
    QTranslator english;
    QVERIFY(english.load(":/languages/language_en_US.qm"));
    QCoreApplication::installTranslator(&english);
    PrivacyAccess::Provider provider;
    // The microphone is authorised and the process is not trusted, so only the key-input dialog
    // should appear.
    provider.audioStatus = [] { return int(PrivacyAccess::Authorised); };
    provider.processTrusted = [] { return false; };
    provider.accessibilityApplies = [] { return true; };
    // No settings page of its own: what this desktop offers for key input.
    PrivacyAccess::setProvider(provider);
    QString info;
    // The starting values make both checks fail if no dialog is ever shown.
    bool okShown = true;
    bool dismissShown = false;
    ModalRunner::ScopedDialogAnswerer answerer([&](QDialog *dialog) {
        info = dialog->findChild<QLabel *>("lblInfo")->text();
        // isVisibleTo tests visibility relative to the dialog itself, so the result does not
        // depend on whether the dialog is on screen yet.
        okShown = dialog->findChild<QPushButton *>("btnOK")->isVisibleTo(dialog);
        auto *dismiss = dialog->findChild<QPushButton *>("btnCancel");
        dismissShown = dismiss->isVisibleTo(dialog);
        dismiss->click();
    });
    m_app->eventReceived(m_app, EVENT_CHECK_PRIVACY, QVariant());
    PrivacyAccess::setProvider({});
    QCoreApplication::removeTranslator(&english);

    QVERIFY2(info.contains("XTest"), qPrintable(info));
    QVERIFY2(info.contains("Wayland"), qPrintable(info));
    QVERIFY2(!info.contains("Security"), qPrintable(info));
    QVERIFY(!okShown);
    QVERIFY(dismissShown);
}

// The child run of deniedMicrophoneEndsTheProcess: start-up as the program has it, with the
// microphone denied and the dialog answered "Not Now".
int runDeniedStartUp(int argc, char **argv)
{
    // The platform is set before the application object is built, because the platform plugin is
    // chosen when that object is made.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    MainController app(
        argc, argv, QStringLiteral("tst_app_privacycheck-child-%1").arg(QCoreApplication::applicationPid()));
    PrivacyAccess::Provider provider;
    provider.audioStatus = [] { return int(PrivacyAccess::Denied); };
    provider.processTrusted = [] { return true; };
    provider.accessibilityApplies = [] { return true; };
    provider.openPreferencePage = [](int) {};
    PrivacyAccess::setProvider(provider);
    ModalRunner::ScopedDialogAnswerer answerer(
        [](QDialog *dialog) { dialog->findChild<QPushButton *>("btnCancel")->click(); });
    // The run is expected to end at the privacy check: microphone denied, Not Now clicked. Its
    // return value becomes the child's exit code, which the parent expects to be 0.
    return app.run({ EVENT_INIT_MAIN_UI, EVENT_CHECK_PRIVACY, EVENT_CHECK_ACCOUNT_LOGIN }, nullptr);
}

void TestPrivacyCheck::deniedMicrophoneEndsTheProcess()
{
    // The child's home, XDG folders and instance base all point into this temporary folder, so its
    // files are removed with it.
    QTemporaryDir home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // This variable makes main run runDeniedStartUp instead of the tests.
    env.insert("ORVEL_PRIVACY_CHILD", "1");
    env.insert("HOME", home.path());
    env.insert("XDG_CONFIG_HOME", home.filePath("config"));
    env.insert("XDG_DATA_HOME", home.filePath("data"));
    env.insert("XDG_RUNTIME_DIR", home.path());
    env.insert("ORVEL_INSTANCE_BASE", home.path());
    QProcess child;
    child.setProcessEnvironment(env);
    // Both output channels are merged, so a failure shows everything the child said.
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), QStringList());
    QVERIFY(child.waitForStarted());
    // A bounded wait for the end, not a speed target.
    const bool ended = child.waitForFinished(60000);
    // A child that is still running is killed, so it does not outlive the test or its folder.
    if (!ended)
        child.kill();
    QVERIFY2(ended, child.readAll().constData());
    // A crash would give CrashExit, so a normal exit with code 0 shows the denied microphone ended
    // start-up cleanly.
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 0);
}

void TestPrivacyCheck::grabDialogs()
{
    // Saving the pictures is opt-in; without the variable the test is skipped.
    const QString dir = qEnvironmentVariable("ORVEL_GRAB_DIR");
    if (dir.isEmpty())
        QSKIP("set ORVEL_GRAB_DIR to save the dialogs as pictures");
    QTranslator english;
    QVERIFY(english.load(":/languages/language_en_US.qm"));
    QCoreApplication::installTranslator(&english);
    for (const int style : { 0, 1, 2, 3 }) {
        DialogPrivacy dialog;
        dialog.setStyle(style);
        dialog.show();
        // A short wait lets the shown dialog lay out and paint before it is grabbed to
        // privacy_<style>.png.
        QTest::qWait(20);
        dialog.grab().save(QStringLiteral("%1/privacy_%2.png").arg(dir).arg(style));
    }
    QCoreApplication::removeTranslator(&english);
}

void TestPrivacyCheck::cleanupTestCase()
{
    // Clears any provider a failed test left behind.
    PrivacyAccess::setProvider({});
}

int main(int argc, char **argv)
{
    // The child is picked out before anything else, so it never builds the test object.
    if (qEnvironmentVariableIsSet("ORVEL_PRIVACY_CHILD"))
        return runDeniedStartUp(argc, argv);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The key carries this process's pid, so the parent and child instances get distinct keys.
    MainController app(argc, argv, QStringLiteral("tst_app_privacycheck-%1").arg(QCoreApplication::applicationPid()));
    TestPrivacyCheck test(&app);
    // argc and argv are passed on so that test function names and options given on the command
    // line still work.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_app_privacycheck.moc"

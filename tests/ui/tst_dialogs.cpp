/*
 * Exercises the small dialogs of the main and settings windows through ModalRunner, whose scoped
 * answerer acts on each dialog while it is up. What each dialog reports through its
 * eventDidDispatch signal is recorded as (code, value) pairs. An English catalogue is installed
 * for the whole run, and some tests briefly stack another language's catalogue over it to check
 * wording, fonts, and that the running language is kept. The last two tests check the compiled
 * catalogues: a few pinned texts, and that every key found in the code (through lupdate and a scan
 * for LAB_ literals) translates in each language.
 */
#include "LanguageFont.h"

#include "app/MainController.h"
#include "ui/DialogCdnAccountEventMessage.h"
#include "ui/DialogMultiDevMessage.h"
#include "ui/DialogProfileEventMessage.h"
#include "ui/DialogRestartMessage.h"
#include "ui/DialogSuggestMessage.h"
#include "ui/DialogTutorial.h"
#include "ui/ModalRunner.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>
#include <QXmlStreamReader>

namespace {
using Event = QPair<int, QVariant>;

// Collects what a dialog reports on the event bus.
template <typename Dialog> QList<Event> *record(Dialog *dialog, QList<Event> *events)
{
    // The dialog is the connection's context, so recording stops when the dialog is destroyed; the
    // sender argument is dropped.
    QObject::connect(dialog, &Dialog::eventDidDispatch, dialog, [events](QObject *, int code, const QVariant &value) {
        events->append({ code, value });
    });
    return events;
}

void click(QWidget *dialog, const char *name)
{
    // Finds any kind of button, check boxes included, and requires it to exist and be visible, so
    // a hidden control is never clicked. The press lands at (5, 5) inside the button, not at its
    // centre.
    auto *button = dialog->findChild<QAbstractButton *>(name);
    QVERIFY2(button, name);
    QVERIFY2(button->isVisible(), name);
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(5, 5));
}

using Message = QPair<QString, QString>; // context, source

// The (context, source) pairs of a catalogue source file.
QSet<Message> catalogueMessages(const QString &path)
{
    // Reads a translation source file. Each name element sets the context for the source elements
    // that follow it, so every message is tagged with the last context seen. An unreadable file
    // gives an empty set.
    QSet<Message> messages;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return messages;
    QXmlStreamReader xml(&file);
    QString context;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("name"))
            context = xml.readElementText();
        else if (xml.name() == QLatin1String("source"))
            messages.insert({ context, xml.readElementText() });
    }
    return messages;
}

// The folders of the application's own code (the uninstaller has catalogues of its own).
const QStringList &codeFolders()
{
    // Ten folders under the source root; both lupdate and the literal scan walk these folders and
    // no others.
    static const QStringList folders { "app", "ui", "cloud", "plugins", "profiles", "pluginhost", "hub", "device",
        "settings", "platform" };
    return folders;
}

QStringList visibleButtons(QWidget *dialog, const QStringList &names)
{
    // Keeps the order of the given names, so the result can be compared directly with an expected
    // list.
    QStringList shown;
    for (const QString &name : names)
        if (dialog->findChild<QWidget *>(name)->isVisible())
            shown << name;
    return shown;
}
} // namespace

// The small dialogs of the main window and the settings window, each run through the
// modal seam as its opener runs it.
class TestDialogs : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();

    void profileDialogKinds_data();
    void profileDialogKinds();
    void profileDialogEmptyNameStaysOpen();
    void profileDialogCancelAndDontAskAgain_data();
    void profileDialogCancelAndDontAskAgain();
    void deleteQuestionNamesWhatGoes_data();
    void deleteQuestionNamesWhatGoes();

    void multiDevWarning_data();
    void multiDevWarning();
    void suggestNotice();

    void accountNotice_data();
    void accountNotice();

    void tutorialNavigation_data();
    void tutorialNavigation();
    void tutorialLeaving_data();
    void tutorialLeaving();
    void tutorialDragsByTitleBarOnly();

    void restartNoticeSpeaksTheChosenLanguage_data();
    void restartNoticeSpeaksTheChosenLanguage();
    void compiledCatalogues_data();
    void compiledCatalogues();
    void everyKeyTheCodeUsesIsInEachCatalogue_data();
    void everyKeyTheCodeUsesIsInEachCatalogue();

private:
    // Installed for the whole run. Translators installed later are searched first, so they
    // override it while they are in place.
    QTranslator m_english;
};

void TestDialogs::initTestCase()
{
    // The application runs in English: the catalogue the language loader would install.
    QVERIFY(m_english.load(DialogRestartMessage::getLanguageFile(1)));
    // getLanguageFile maps 1 to English, 0 to Traditional Chinese, 2 to Japanese, and any other
    // value to English, as restartNoticeSpeaksTheChosenLanguage checks.
    QVERIFY(QCoreApplication::installTranslator(&m_english));
}

void TestDialogs::cleanupTestCase()
{
    QCoreApplication::removeTranslator(&m_english);
}

void TestDialogs::profileDialogKinds_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("list");
    QTest::addColumn<QString>("typed"); // replaces the field's text; null keeps it
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("field"); // name page: the field's text at start; empty on the confirmation page
    QTest::addColumn<QString>("info1");
    QTest::addColumn<bool>("askTip");
    QTest::addColumn<QVariantMap>("positions"); // the filled positions on OK
    QTest::addColumn<int>("result");

    // An empty info1 means the name page; otherwise the confirmation page is shown. Positions are
    // indexes into the 50-entry list the event carries: 2 holds the name, 18 the profile id, 20
    // the plug-in id and 21 the list of covered ids. All other slots must be invalid.
    const QStringList one { "p-1" };
    const QString title("Live");
    // Add kinds start with an empty field, and what is typed is sent as it is; the 558 row shows
    // that surrounding spaces are kept.
    QTest::newRow("550 add hotkey profile") << 550 << QStringList() << "New one"
                                            << "Add New Profile"
                                            << ""
                                            << "" << false << QVariantMap { { "2", "New one" } } << 0;
    QTest::newRow("558 add mixer profile") << 558 << QStringList() << "  "
                                           << "Add New Profile"
                                           << ""
                                           << "" << false << QVariantMap { { "2", "  " } } << 0;
    // A null typed value keeps the field's text. A copy proposes the current name plus the
    // catalogue's copy suffix, so "Live" becomes "Live - copy".
    QTest::newRow("551 copy hotkey profile")
        << 551 << one << QString() << "Copy Profile"
        << "Live - copy"
        << "" << false << QVariantMap { { "18", "p-1" }, { "2", "Live - copy" } } << 0;
    QTest::newRow("559 copy mixer profile") << 559 << one << "Other"
                                            << "Copy Profile"
                                            << "Live - copy"
                                            << "" << false << QVariantMap { { "18", "p-1" }, { "2", "Other" } } << 0;
    QTest::newRow("553 rename hotkey profile")
        << 553 << one << "Renamed"
        << "Edit Profile"
        << "Live"
        << "" << false << QVariantMap { { "18", "p-1" }, { "2", "Renamed" } } << 0;
    QTest::newRow("561 rename mixer profile") << 561 << one << QString() << "Edit Profile"
                                              << "Live"
                                              << "" << false << QVariantMap { { "18", "p-1" }, { "2", "Live" } } << 0;
    // Delete and restore ask on the confirmation page and send only the id.
    QTest::newRow("552 delete hotkey profile")
        << 552 << one << QString() << "Delete Profile"
        << ""
        << "Are you sure you want to delete \"Live\"?" << false << QVariantMap { { "18", "p-1" } } << 0;
    QTest::newRow("560 delete mixer profile")
        << 560 << one << QString() << "Delete Profile"
        << ""
        << "Are you sure you want to delete \"Live\"?" << false << QVariantMap { { "18", "p-1" } } << 0;
    QTest::newRow("556 restore hotkey profile")
        << 556 << one << QString() << "Restore Default Profile"
        << ""
        << "Are you sure you want to restore the default profile?" << false << QVariantMap { { "18", "p-1" } } << 0;
    QTest::newRow("564 restore mixer profile")
        << 564 << one << QString() << "Restore Default Profile"
        << ""
        << "Are you sure you want to restore the default profile?" << false << QVariantMap { { "18", "p-1" } } << 0;
    // The plug-in's delete question names the plug-in it deletes.
    QTest::newRow("402 delete button") << 402 << QStringList { "inst-9" } << QString() << "Delete Hotkey / Widget"
                                       << ""
                                       << "Are you sure you want to delete \"Live\"?" << true
                                       << QVariantMap { { "20", "inst-9" } } << 900;
    // The plug-in kinds show the don't-ask boxes and end with 900 instead of 0; 408 sends its
    // whole id list at position 21.
    QTest::newRow("408 overwrite buttons")
        << 408 << QStringList { "a", "b", "c" } << QString() << "Overwrite Hotkey/Widget"
        << ""
        << "Do you want to overwrite?" << true << QVariantMap { { "21", QStringList { "a", "b", "c" } } } << 900;
    // With an empty list, the plug-in kinds still fill their slot, with an empty string or an
    // empty list.
    QTest::newRow("402 without an id") << 402 << QStringList() << QString() << "Delete Hotkey / Widget"
                                       << ""
                                       << "Are you sure you want to delete \"Live\"?" << true
                                       << QVariantMap { { "20", "" } } << 900;
    QTest::newRow("408 nothing covered") << 408 << QStringList() << QString() << "Overwrite Hotkey/Widget"
                                         << ""
                                         << "Do you want to overwrite?" << true
                                         << QVariantMap { { "21", QStringList() } } << 900;
}

void TestDialogs::profileDialogKinds()
{
    QFETCH(int, kind);
    QFETCH(QStringList, list);
    QFETCH(QString, typed);
    QFETCH(QString, title);
    QFETCH(QString, field);
    QFETCH(QString, info1);
    QFETCH(bool, askTip);
    QFETCH(QVariantMap, positions);
    QFETCH(int, result);

    QWidget opener;
    // The last argument, "Live", is the current name used in the field and in the questions.
    auto *dialog = new DialogProfileEventMessage(&opener, kind, list, "Live");
    QList<Event> events;
    record(dialog, &events);
    // On the name page the field is checked and typed into; otherwise the question and the tip
    // boxes are checked.
    const bool namePage = info1.isEmpty();
    ModalRunner::ScopedDialogAnswerer answer([&](QDialog *d) {
        QCOMPARE(d->findChild<QLabel *>("lblTitle")->text(), title);
        QCOMPARE(d->findChild<QWidget *>("widgetAddEdit")->isVisible(), namePage);
        QCOMPARE(d->findChild<QWidget *>("widgetDeleteRestore")->isVisible(), !namePage);
        if (namePage) {
            auto *edit = d->findChild<QLineEdit *>("edProfileName");
            QCOMPARE(edit->text(), field);
            // setText replaces the whole field without key events.
            if (!typed.isNull())
                edit->setText(typed);
        } else {
            QCOMPARE(d->findChild<QLabel *>("lblInfo1")->text(), info1);
            QCOMPARE(d->findChild<QCheckBox *>("ckbAskTip")->isVisible(), askTip);
            QCOMPARE(d->findChild<QCheckBox *>("ckbAskTipText")->isVisible(), askTip);
            if (askTip)
                QCOMPARE(d->findChild<QCheckBox *>("ckbAskTipText")->text(), QString("Don\u2019t ask me again."));
        }
        click(d, "btnOk");
    });
    QCOMPARE(ModalRunner::exec(dialog), result);
    // OK has already hidden the dialog by the time exec returns.
    QVERIFY(!dialog->isVisible());
    delete dialog;

    // OK sends exactly one event, coded with the dialog's kind, whose value is a list of 50 slots.
    QCOMPARE(events.size(), 1);
    QCOMPARE(events[0].first, kind);
    const QVariantList params = events[0].second.toList();
    QCOMPARE(params.size(), 50);
    // Slots the row does not name must be invalid QVariants, so a stray field fails with its index
    // as the message.
    for (int i = 0; i < params.size(); ++i) {
        const QString key = QString::number(i);
        if (positions.contains(key))
            QCOMPARE(params[i], positions[key]);
        else
            QVERIFY2(!params[i].isValid(), qPrintable(key));
    }
}

void TestDialogs::profileDialogEmptyNameStaysOpen()
{
    // A rename, so the field starts filled and clearing it is what makes it empty.
    auto *dialog = new DialogProfileEventMessage(nullptr, 553, { "p-1" }, "Live");
    QList<Event> events;
    record(dialog, &events);
    ModalRunner::ScopedDialogAnswerer answer([&](QDialog *d) {
        auto *edit = d->findChild<QLineEdit *>("edProfileName");
        edit->clear();
        // Focus is moved to OK first, so the check below shows that the dialog sends focus back to
        // the field.
        d->findChild<QPushButton *>("btnOk")->setFocus();
        click(d, "btnOk");
        // An empty name neither closes the dialog nor sends anything.
        QVERIFY(d->isVisible());
        QVERIFY(events.isEmpty());
        QVERIFY(edit->hasFocus() || QApplication::focusWidget() == edit || d->focusWidget() == edit);
        // keyClicks goes through key events, unlike setText, so the field is typed into as a user
        // would type.
        QTest::keyClicks(edit, "X");
        // This OK goes through and sends the single event, with the typed X at position 2.
        click(d, "btnOk");
    });
    ModalRunner::exec(dialog);
    delete dialog;
    QCOMPARE(events.size(), 1);
    QCOMPARE(events[0].second.toList().value(2), QVariant("X"));
}

void TestDialogs::profileDialogCancelAndDontAskAgain_data()
{
    // box names the tip box to tick, or none. expected lists the events in order, and an invalid
    // value means only the code is compared.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("leave");
    QTest::addColumn<QList<Event>>("expected");
    // Ticking and then leaving by Cancel still reports the tick: 402 sends 1000 and 408 sends
    // 1001, each with true.
    QTest::newRow("402 tick, Cancel") << 402 << "ckbAskTip"
                                      << "cancel" << QList<Event> { { 1000, true } };
    QTest::newRow("408 tick text, Escape") << 408 << "ckbAskTipText"
                                           << "escape" << QList<Event> { { 1001, true } };
    // With OK, the tick's event comes first and the kind's own event after it.
    QTest::newRow("402 tick, OK") << 402 << "ckbAskTipText"
                                  << "ok" << QList<Event> { { 1000, true }, { 402, QVariant() } };
    // Profile kinds have no tip box, so leaving without OK sends nothing.
    QTest::newRow("552 Cancel") << 552 << ""
                                << "cancel" << QList<Event> {};
    QTest::newRow("551 Escape") << 551 << ""
                                << "escape" << QList<Event> {};
}

void TestDialogs::profileDialogCancelAndDontAskAgain()
{
    QFETCH(int, kind);
    QFETCH(QString, box);
    QFETCH(QString, leave);
    QFETCH(QList<Event>, expected);
    auto *dialog = new DialogProfileEventMessage(nullptr, kind, { "id" }, "Live");
    QList<Event> events;
    record(dialog, &events);
    ModalRunner::ScopedDialogAnswerer answer([&](QDialog *d) {
        if (!box.isEmpty()) {
            click(d, qPrintable(box));
            // The two boxes act as one.
            QVERIFY(d->findChild<QCheckBox *>("ckbAskTip")->isChecked());
            QVERIFY(d->findChild<QCheckBox *>("ckbAskTipText")->isChecked());
        }
        if (leave == "cancel")
            click(d, "btnCancel");
        else if (leave == "escape")
            QTest::keyClick(d, Qt::Key_Escape);
        else
            click(d, "btnOk");
    });
    const int result = ModalRunner::exec(dialog);
    delete dialog;
    // OK returns 900; Cancel and Escape give 0.
    QCOMPARE(result, leave == "ok" ? 900 : 0);
    QCOMPARE(events.size(), expected.size());
    for (int i = 0; i < events.size(); ++i) {
        QCOMPARE(events[i].first, expected[i].first);
        // An invalid expected value skips the comparison. It is used for the kind's own event,
        // whose 50-slot list profileDialogKinds already covers.
        if (expected[i].second.isValid())
            QCOMPARE(events[i].second, expected[i].second);
    }
}

void TestDialogs::deleteQuestionNamesWhatGoes_data()
{
    // Language 0 is Traditional Chinese, 1 English and 2 Japanese.
    QTest::addColumn<int>("language");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("question");
    const QString plugin("System - Website");
    QTest::newRow("en button") << 1 << 402 << plugin << "Are you sure you want to delete \"System - Website\"?";
    QTest::newRow("ja button") << 2 << 402 << plugin
                               << QString::fromUtf8("「System - Website」を削除してもよろしいですか？");
    QTest::newRow("zh button") << 0 << 402 << plugin << QString::fromUtf8("確定要刪除「System - Website」嗎？");
    QTest::newRow("ja mixer profile") << 2 << 560 << "Live"
                                      << QString::fromUtf8("「Live」を削除してもよろしいですか？");
    QTest::newRow("zh hotkey profile") << 0 << 552 << "Live" << QString::fromUtf8("確定要刪除「Live」嗎？");
    // An empty name gives a sentence with no quoted name.
    QTest::newRow("en button without a name") << 1 << 402 << ""
                                              << "Are you sure you want to delete it?";
    QTest::newRow("ja button without a name") << 2 << 402 << "" << QString::fromUtf8("削除してもよろしいですか？");
}

void TestDialogs::deleteQuestionNamesWhatGoes()
{
    QFETCH(int, language);
    QFETCH(int, kind);
    QFETCH(QString, name);
    QFETCH(QString, question);
    QTranslator catalogue;
    // The catalogue is in place only while the dialog is built. The question is set at
    // construction, so removing the catalogue afterwards leaves it unchanged.
    QVERIFY(catalogue.load(DialogRestartMessage::getLanguageFile(language)));
    QCoreApplication::installTranslator(&catalogue);
    DialogProfileEventMessage dialog(nullptr, kind, { "inst-9" }, name);
    QCoreApplication::removeTranslator(&catalogue);
    QCOMPARE(dialog.findChild<QLabel *>("lblInfo1")->text(), question);
}

void TestDialogs::multiDevWarning_data()
{
    QTest::addColumn<QString>("action");
    // quits is how many quit events (code 7, value 0) the dialog sends; stillOpen is whether it is
    // still up when the answerer finishes.
    QTest::addColumn<int>("quits");
    QTest::addColumn<bool>("stillOpen");
    QTest::newRow("Close, then the quit closes the window") << "close-button+quit" << 2 << false;
    // The Close button alone sends one event and leaves the window up; a later close() sends a
    // second and hides it.
    QTest::newRow("Close alone keeps it open") << "close-button" << 1 << true;
    QTest::newRow("window closed") << "close" << 1 << false;
    // Escape closes the dialog without sending anything.
    QTest::newRow("Escape") << "escape" << 0 << false;
}

void TestDialogs::multiDevWarning()
{
    QFETCH(QString, action);
    QFETCH(int, quits);
    QFETCH(bool, stillOpen);
    // The QPointer turns null if the dialog deletes itself, and deleting null does nothing.
    QPointer<DialogMultiDevMessage> dialog = new DialogMultiDevMessage;
    QList<Event> events;
    record(dialog.data(), &events);
    bool open = false;
    ModalRunner::ScopedDialogAnswerer answer([&](QDialog *d) {
        QCOMPARE(d->findChild<QLabel *>("lblTitle")->text(), QString("Remove Other Orvel Devices"));
        QCOMPARE(d->findChild<QPushButton *>("btnClose")->text(), QString("Close"));
        if (action.startsWith("close-button"))
            click(d, "btnClose");
        if (action == "close-button+quit" || action == "close")
            d->close(); // what the application's quit does to every window
        if (action == "escape")
            QTest::keyClick(d, Qt::Key_Escape);
        // Read inside the answerer, while exec is still running the dialog.
        open = d->isVisible();
    });
    ModalRunner::exec(dialog);
    delete dialog;
    QCOMPARE(open, stillOpen);
    QCOMPARE(events.size(), quits);
    for (const Event &event : events)
        QCOMPARE(event, Event(7, 0));
}

void TestDialogs::suggestNotice()
{
    // Three copies make the text wider than the label, to show it is neither wrapped nor allowed
    // to resize the label or the dialog.
    const QString longText = QString("A very long report result that runs past the label's edge ").repeated(3);
    auto *dialog = new DialogSuggestMessage(nullptr, "Sent", longText);
    ModalRunner::ScopedDialogAnswerer answer([&](QDialog *d) {
        auto *content = d->findChild<QLabel *>("lblContent");
        QCOMPARE(d->findChild<QLabel *>("lblTitle")->text(), QString("Sent"));
        QCOMPARE(content->text(), longText);
        QVERIFY(!content->wordWrap());
        // Fixed sizes: the label stays 300 x 100 and the dialog 526 x 266, whatever the text.
        QCOMPARE(content->size(), QSize(300, 100));
        QCOMPARE(d->size(), QSize(526, 266));
        click(d, "btnOk");
        QVERIFY(!d->isVisible());
    });
    ModalRunner::exec(dialog);
    delete dialog;
}

void TestDialogs::accountNotice_data()
{
    // event is the enum value, page is the stack page expected to be current, and confirmed is
    // what comfirm() reports after leaving.
    QTest::addColumn<int>("event");
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("leave");
    QTest::addColumn<bool>("confirmed");
    QTest::newRow("0 YouTube limit") << 0 << "pageYtAccountFull"
                                     << "Limit Reached"
                                     << "ok" << true;
    QTest::newRow("1 Twitch limit") << 1 << "pageTwAccountFull"
                                    << "Limit Reached"
                                    << "ok" << true;
    QTest::newRow("2 Streamlabs limit") << 2 << "pageSlobsAccountFull"
                                        << "Limit Reached"
                                        << "escape" << false;
    // Only the delete question offers Cancel, and both Cancel and Escape leave it unconfirmed.
    QTest::newRow("3 delete, OK") << 3 << "pageDeleteAccount"
                                  << "Delete Account"
                                  << "ok" << true;
    QTest::newRow("3 delete, Cancel") << 3 << "pageDeleteAccount"
                                      << "Delete Account"
                                      << "cancel" << false;
    QTest::newRow("3 delete, Escape") << 3 << "pageDeleteAccount"
                                      << "Delete Account"
                                      << "escape" << false;
    QTest::newRow("4 main account") << 4 << "pageDeleteMainAccount"
                                    << "Cannot Delete Main Account"
                                    << "ok" << true;
    // The event number and the stack order differ: event 5 shows the fourth page, at index 3.
    QTest::newRow("5 OBS limit, fourth page") << 5 << "pageObsAccountFull"
                                              << "Limit Reached"
                                              << "ok" << true;
    QTest::newRow("6 no account") << 6 << "pageNoAccount"
                                  << "Sign In Required"
                                  << "ok" << true;
}

void TestDialogs::accountNotice()
{
    QFETCH(int, event);
    QFETCH(QString, page);
    QFETCH(QString, title);
    QFETCH(QString, leave);
    QFETCH(bool, confirmed);
    DialogCdnAccountEventMessage dialog { static_cast<DialogCdnAccountEventMessage::EVENT>(event) };
    ModalRunner::ScopedDialogAnswerer answer([&](QDialog *d) {
        auto *stack = d->findChild<QStackedWidget *>("stackedWidget");
        QCOMPARE(stack->currentWidget()->objectName(), page);
        QCOMPARE(d->findChild<QLabel *>("lblTitle")->text(), title);
        // Only the delete question shows Cancel.
        QCOMPARE(d->findChild<QPushButton *>("btnCancel")->isVisible(), event == 3);
        // The main-account picture arrives only with its page.
        QCOMPARE(!d->findChild<QLabel *>("lblEvent_5")->pixmap(Qt::ReturnByValue).isNull(), event == 4);
        // geometry().right() is x + width - 1, so adding 1 gives the button's right edge, which is
        // expected at 520 - 40 = 480.
        if (event != 3) // with Cancel hidden, OK stands 40 pixels from the right edge
            QCOMPARE(d->findChild<QPushButton *>("btnOk")->geometry().right() + 1, 520 - 40);
        if (leave == "ok")
            click(d, "btnOk");
        else if (leave == "cancel")
            click(d, "btnCancel");
        else
            QTest::keyClick(d, Qt::Key_Escape);
    });
    ModalRunner::exec(&dialog);
    // Only OK confirms; Escape confirms nothing, even on a page with a single button.
    QCOMPARE(dialog.comfirm(), confirmed);
    // Pins the stack's page order; for example, event 3's page is at index 4 and event 5's is at
    // index 3.
    QCOMPARE(dialog.findChild<QStackedWidget *>("stackedWidget")->indexOf(dialog.findChild<QWidget *>(page)),
        QStringList({ "pageYtAccountFull", "pageTwAccountFull", "pageSlobsAccountFull", "pageObsAccountFull",
                        "pageDeleteAccount", "pageDeleteMainAccount", "pageNoAccount" })
            .indexOf(page));
}

void TestDialogs::tutorialNavigation_data()
{
    // Steps: N next, B back, S skip, digits click that dot. Then the page and the footer.
    QTest::addColumn<QString>("steps");
    QTest::addColumn<int>("page");
    QTest::addColumn<QStringList>("buttons");
    // As the rows expect: the first page shows Skip and Next, the guide pages add Back, and the
    // last page shows only its two settings buttons.
    const QStringList first { "btnSkip", "btnNext" };
    const QStringList guide { "btnSkip", "btnBack", "btnNext" };
    const QStringList last { "btnSettingLater", "btnSettingMixer" };
    QTest::newRow("opens on page 0") << "" << 0 << first;
    QTest::newRow("Back on page 0 changes nothing") << "B" << 0 << first;
    QTest::newRow("Next") << "N" << 1 << guide;
    QTest::newRow("Next, Back") << "NB" << 0 << first;
    // Seven Nexts reach page 7, the last page, and Skip jumps there from each page tried.
    QTest::newRow("Next to page 7") << "NNNNNNN" << 7 << last;
    QTest::newRow("SKIP from page 0") << "S" << 7 << last;
    QTest::newRow("SKIP from page 3") << "NNNS" << 7 << last;
    QTest::newRow("dot 0 from later") << "NNN0" << 0 << first;
    QTest::newRow("last dot") << "7" << 7 << last;
    // Digit 4 clicks btnIndicatorPage5 at index 4, and Back from there lands on page 3.
    QTest::newRow("dot 4 then Back") << "4B" << 3 << guide;
}

void TestDialogs::tutorialNavigation()
{
    QFETCH(QString, steps);
    QFETCH(int, page);
    QFETCH(QStringList, buttons);
    QWidget mainPage;
    // Parented to a stand-alone widget; alive lets the end of the test delete the guide only if it
    // still exists.
    auto *guide = new DialogTutorial(&mainPage);
    QPointer<DialogTutorial> alive(guide);
    QList<Event> events;
    record(guide, &events);
    guide->show();
    // The agree box starts ticked.
    QVERIFY(guide->findChild<QCheckBox *>("ckbAgree")->isChecked());
    // Each character is one action. Back is called through its slot by name, because Back is
    // hidden on page 0 and click() refuses hidden buttons. A digit indexes the eight dot buttons,
    // from 0 for the first to 7 for the last.
    for (const QChar step : steps) {
        if (step == 'N')
            click(guide, "btnNext");
        else if (step == 'B')
            guide->metaObject()->invokeMethod(guide, "on_btnBack_clicked"); // hidden on page 0
        else if (step == 'S')
            click(guide, "btnSkip");
        else
            click(guide,
                QList<const char *>({ "btnIndicatorPageSleep", "btnIndicatorPage2", "btnIndicatorPage3",
                    "btnIndicatorPage4", "btnIndicatorPage5", "btnIndicatorPage6", "btnIndicatorPage7",
                    "btnIndicatorPageMic" })[step.digitValue()]);
    }
    // The reported page, the stack's index and the checked dot must all agree.
    QCOMPARE(guide->currentPage(), page);
    QCOMPARE(guide->findChild<QStackedWidget *>("stackedWidget")->currentIndex(), page);
    const QStringList dots { "btnIndicatorPageSleep", "btnIndicatorPage2", "btnIndicatorPage3", "btnIndicatorPage4",
        "btnIndicatorPage5", "btnIndicatorPage6", "btnIndicatorPage7", "btnIndicatorPageMic" };
    QVERIFY(guide->findChild<QPushButton *>(dots[page])->isChecked());
    QCOMPARE(visibleButtons(guide, { "btnSkip", "btnBack", "btnNext", "btnSettingLater", "btnSettingMixer" }), buttons);
    QVERIFY(events.isEmpty()); // moving around sends nothing
    QVERIFY(guide->isVisible());
    delete alive.data();
}

void TestDialogs::tutorialLeaving_data()
{
    QTest::addColumn<bool>("ticked");
    QTest::addColumn<QString>("leave");
    QTest::addColumn<QList<Event>>("expected");
    // A ticked box sends 315 with 0 and then 316 with an invalid value; an unticked box sends 315
    // with 1200 and no 316. Going to settings adds (8, 0) last. The whole list is compared, values
    // included.
    QTest::newRow("Later, ticked") << true << "btnSettingLater" << QList<Event> { { 315, 0 }, { 316, QVariant() } };
    QTest::newRow("Later, unticked") << false << "btnSettingLater" << QList<Event> { { 315, 1200 } };
    QTest::newRow("Go to Settings, ticked")
        << true << "btnSettingMixer" << QList<Event> { { 315, 0 }, { 316, QVariant() }, { 8, 0 } };
    QTest::newRow("Go to Settings, unticked") << false << "btnSettingMixer" << QList<Event> { { 315, 1200 }, { 8, 0 } };
    // Escape sends nothing, whether or not the box is ticked.
    QTest::newRow("Escape") << true << "escape" << QList<Event> {};
}

void TestDialogs::tutorialLeaving()
{
    QFETCH(bool, ticked);
    QFETCH(QString, leave);
    QFETCH(QList<Event>, expected);
    QWidget mainPage;
    QPointer<DialogTutorial> guide = new DialogTutorial(&mainPage);
    QList<Event> events;
    record(guide.data(), &events);
    guide->show();
    // The box starts ticked, so one click unticks it.
    if (!ticked)
        click(guide, "ckbAgree");
    QVERIFY(events.isEmpty()); // the box is read only when leaving
    // Skip reaches the last page, where the two leaving buttons show.
    click(guide, "btnSkip");
    if (leave == "escape")
        QTest::keyClick(guide, Qt::Key_Escape);
    else
        click(guide, qPrintable(leave));
    QCOMPARE(events, expected);
    // The guide may already be gone, so the pointer is tested before it is dereferenced.
    QVERIFY(guide.isNull() || !guide->isVisible());
    // QTRY_VERIFY keeps the event loop running until the pointer turns null or the wait runs out,
    // so a deferred deletion still counts.
    if (leave != "escape") {
        // Closing deletes the guide.
        QTRY_VERIFY(guide.isNull());
    } else {
        // After Escape the test deletes the guide itself; the pointer is null if it is already
        // gone.
        delete guide.data();
    }
}

void TestDialogs::tutorialDragsByTitleBarOnly()
{
    DialogTutorial guide(nullptr);
    // The guide lives on the stack, so delete-on-close is turned off so that a close cannot delete
    // it.
    guide.setAttribute(Qt::WA_DeleteOnClose, false);
    guide.move(100, 100);
    guide.show();
    const QPoint start = guide.pos();
    // The press at y = 20 is in the title bar. Moving to (230, 60) shifts the pointer by (30, 40),
    // and the window must follow by the same amount.
    QTest::mousePress(&guide, Qt::LeftButton, {}, QPoint(200, 20));
    // Built by hand so that the move carries the held left button in its buttons state.
    QMouseEvent move(QEvent::MouseMove, QPointF(230, 60), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&guide, &move);
    QTest::mouseRelease(&guide, Qt::LeftButton, {}, QPoint(230, 60));
    QCOMPARE(guide.pos(), start + QPoint(30, 40));

    QTest::mousePress(&guide, Qt::LeftButton, {}, QPoint(200, 300)); // on the page
    QMouseEvent move2(QEvent::MouseMove, QPointF(260, 330), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&guide, &move2);
    // A press lower down, on the page, starts no drag, so the same kind of move leaves the window
    // where the first drag put it.
    QCOMPARE(guide.pos(), start + QPoint(30, 40));
}

void TestDialogs::restartNoticeSpeaksTheChosenLanguage_data()
{
    QTest::addColumn<int>("running"); // the language the application runs in
    QTest::addColumn<int>("language"); // the one just chosen
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("ok");
    QTest::newRow("English to Japanese") << 1 << 2 << "設定"
                                         << "ソフトウェアを再起動してください。"
                                         << "OK";
    QTest::newRow("English to Traditional Chinese") << 1 << 0 << "設定"
                                                    << "請重新啟動程式"
                                                    << "確認";
    // Choosing the language already running, or an out-of-range number that maps to English, still
    // gives an English notice.
    QTest::newRow("English, already active") << 1 << 1 << "Settings"
                                             << "Please restart this program."
                                             << "OK";
    QTest::newRow("English, out of range") << 1 << 7 << "Settings"
                                           << "Please restart this program."
                                           << "OK";
    QTest::newRow("Japanese to English") << 2 << 1 << "Settings"
                                         << "Please restart this program."
                                         << "OK";
    QTest::newRow("Traditional Chinese to English") << 0 << 1 << "Settings"
                                                    << "Please restart this program."
                                                    << "OK";
    // Japanese rows expect OK as is, while Traditional Chinese rows expect a translated OK.
    QTest::newRow("Traditional Chinese to Japanese") << 0 << 2 << "設定"
                                                     << "ソフトウェアを再起動してください。"
                                                     << "OK";
}

// Every text of the notice, its title and its window's title included, in the language just
// chosen, whatever the application runs in; the application keeps its own.
void TestDialogs::restartNoticeSpeaksTheChosenLanguage()
{
    QFETCH(int, running);
    QFETCH(int, language);
    QFETCH(QString, title);
    QFETCH(QString, message);
    QFETCH(QString, ok);
    // The running language's catalogue over English, as the language loader installs them.
    QTranslator runningCatalogue;
    QVERIFY(runningCatalogue.load(DialogRestartMessage::getLanguageFile(running)));
    QCoreApplication::installTranslator(&runningCatalogue);
    // Remembered so the end of the test can show that the notice leaves the application's own
    // translations alone.
    const QString runningOk = QCoreApplication::translate("DialogRestartMessage", "LAB_OK");
    // ... and its faces, as the application sets them at start.
    const ScopedLanguageFont runningFont(running);
    QWidget settingsWindow;
    // Only the running catalogue is installed; the notice is given the chosen language and must
    // still show its texts in that language.
    DialogRestartMessage notice(&settingsWindow, language);
    QStringList seen;
    ModalRunner::ScopedDialogAnswerer answer([&](QDialog *d) {
        // What the user sees once the notice is up, after the events its making posted.
        QCoreApplication::processEvents();
        // The title label and the window title must both be the chosen language's title, so title
        // appears twice in the expected list.
        seen << d->findChild<QLabel *>("lblPluginInfoTitle")->text() << d->windowTitle()
             << d->findChild<QLabel *>("lblDetected")->text() << d->findChild<QPushButton *>("btnOk")->text();
        // Drawn in the chosen language's faces: its Han characters in that language's forms.
        const QStringList faces = MainController::languageFont(language, QFont()).families();
        for (const char *name : { "lblPluginInfoTitle", "lblDetected", "btnOk" }) {
            const QStringList used = d->findChild<QWidget *>(name)->font().families();
            // A mismatch is added to seen instead of failing here, so the final comparison shows
            // every wrong font together with the texts.
            if (used != faces)
                seen << QStringLiteral("%1 in %2").arg(QLatin1String(name), used.join(QStringLiteral(", ")));
        }
        // What it looks like, when ORVEL_SCREENSHOTS names a folder.
        if (const QString folder = qEnvironmentVariable("ORVEL_SCREENSHOTS"); !folder.isEmpty())
            d->grab().save(QStringLiteral("%1/restart-%2.png").arg(folder, QLatin1String(QTest::currentDataTag())));
        click(d, "btnOk");
    });
    // OK ends the notice with 0.
    QCOMPARE(ModalRunner::exec(&notice), 0);
    QCOMPARE(seen, (QStringList { title, title, message, ok }));
    // The running application keeps its language.
    QCOMPARE(QCoreApplication::translate("DialogRestartMessage", "LAB_OK"), runningOk);
    QCoreApplication::removeTranslator(&runningCatalogue);
    // With the running catalogue removed, the English one from initTestCase answers again.
    QCOMPARE(QCoreApplication::translate("DialogRestartMessage", "LAB_RESTART_APP"),
        QString("Please restart this program."));
    // 0 maps to Traditional Chinese, 2 to Japanese, and every other value, 7 included, to English.
    QCOMPARE(DialogRestartMessage::getLanguageFile(language),
        QString(language == 0   ? ":/languages/language_zh_TW.qm"
                : language == 2 ? ":/languages/language_ja_JP.qm"
                                : ":/languages/language_en_US.qm"));
}

void TestDialogs::compiledCatalogues_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("context");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("text");
    QTest::newRow("en mixer default") << 1 << "MixerProfileController"
                                      << "LAB_PANEL_MIX_DEFAULT"
                                      << "Mixer Default";
    QTest::newRow("zh mixer default") << 0 << "MixerProfileController"
                                      << "LAB_PANEL_MIX_DEFAULT"
                                      << "混音器預設";
    QTest::newRow("ja mixer default") << 2 << "MixerProfileController"
                                      << "LAB_PANEL_MIX_DEFAULT"
                                      << "ミキサー デフォルト";
    // The same key under the QObject context has its own entry and must translate as well.
    QTest::newRow("zh drawer title") << 0 << "QObject"
                                     << "LAB_PANEL_MIX_DEFAULT"
                                     << "混音器預設";
    QTest::newRow("ja guide") << 2 << "DialogTutorial"
                              << "LAB_NEXT"
                              << "次へ";
    QTest::newRow("zh ok") << 0 << "DialogProfileEventMessage"
                           << "LAB_OK"
                           << "確認";
    QTest::newRow("en copy suffix") << 1 << "DialogProfileEventMessage"
                                    << "LAB_UNDER_LINE_COPY"
                                    << " - copy";
    // The English text spans two lines, which shows the line break survives compiling.
    QTest::newRow("en tool tip, two lines") << 1 << "DialogIconBuilder"
                                            << "LAB_IMG_PX"
                                            << "Image Resolution 150 x 108 px\nSupport Formats PNG, JPG, GIF";
}

void TestDialogs::compiledCatalogues()
{
    QFETCH(int, language);
    QFETCH(QString, context);
    QFETCH(QString, key);
    QFETCH(QString, text);
    QTranslator catalogue;
    QVERIFY(catalogue.load(DialogRestartMessage::getLanguageFile(language)));
    // translate gives a null string for an absent entry, so a missing key fails the comparison.
    QCOMPARE(catalogue.translate(qPrintable(context), qPrintable(key)), text);
}

void TestDialogs::everyKeyTheCodeUsesIsInEachCatalogue_data()
{
    QTest::addColumn<QString>("language");
    // One row per shipped catalogue, named by its locale suffix.
    for (const char *language : { "en_US", "ja_JP", "zh_TW" })
        QTest::newRow(language) << QString::fromLatin1(language);
}

// The keys come from three places: what the English catalogue holds, the translation calls
// lupdate finds in the code (with their contexts), and every "LAB_" literal of the code,
// which covers keys handed to a helper that translates them later.
void TestDialogs::everyKeyTheCodeUsesIsInEachCatalogue()
{
    QFETCH(QString, language);
    const QString root = QStringLiteral(ORVEL_SOURCE_DIR);
    // The English source catalogue defines the known keys; requiring over 100 entries guards
    // against reading a wrong or empty file.
    const QSet<Message> english = catalogueMessages(root + "/resources/languages/language_en_US.ts");
    QVERIFY(english.size() > 100);
    QSet<QString> englishKeys;
    // Keys alone, without contexts, for matching literals that carry no context.
    for (const Message &m : english)
        englishKeys.insert(m.second);
    // Shown as they are by design: the mixer page buttons push their text out of view, and
    // the drawer's equaliser entry keeps its key in every language.
    const QSet<QString> untranslated { QStringLiteral("LAB_MAN"), QStringLiteral("LAB_SIDEBAR_QM_EQUALIZER") };

    QTemporaryDir dir;
    // lupdate scans the code folders, resolving includes from the source root and the second
    // include folder, and writes one file without locations or obsolete entries.
    QStringList arguments { "-silent", "-no-obsolete", "-locations", "none", "-I", root, "-I",
        root + "/libkd520core/include" };
    for (const QString &folder : codeFolders())
        arguments << root + QLatin1Char('/') + folder;
    arguments << "-ts" << dir.filePath("used.ts");
    QProcess lupdate;
    lupdate.start(QStringLiteral(ORVEL_LUPDATE), arguments);
    // Waits up to 60 seconds, and a failed run fails the test rather than leaving an empty result
    // to compare.
    QVERIFY(lupdate.waitForFinished(60000));
    QCOMPARE(lupdate.exitCode(), 0);
    // A found message is kept if its source is a LAB_ key or a known English key, whatever its
    // context, so every context that uses a key must have a translation for it. The two exemptions
    // are dropped.
    QSet<Message> wanted = english;
    for (const Message &m : catalogueMessages(dir.filePath("used.ts")))
        if ((m.second.startsWith(QLatin1String("LAB_")) || englishKeys.contains(m.second))
            && !untranslated.contains(m.second))
            wanted.insert(m);
    QVERIFY(wanted.size() > english.size() / 2);

    QStringList missing;
    // Matches a quoted LAB_ key whose last character is a letter or digit, with spaces allowed
    // inside. "LAB_OK" gives LAB_OK, while "LAB_" and "LAB_X_" do not match.
    static const QRegularExpression literal(QStringLiteral("\"(LAB_[A-Za-z0-9_ ]*[A-Za-z0-9])\""));
    for (const QString &folder : codeFolders()) {
        QDirIterator files(
            root + QLatin1Char('/') + folder, { "*.cpp", "*.h" }, QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile file(files.next());
            QVERIFY(file.open(QIODevice::ReadOnly));
            auto matches = literal.globalMatch(QString::fromUtf8(file.readAll()));
            while (matches.hasNext()) {
                const QString key = matches.next().captured(1);
                // Every such literal must exist in the English catalogue under some context.
                if (!englishKeys.contains(key) && !untranslated.contains(key))
                    missing << QStringLiteral("%1 (in %2) has no English text").arg(key, file.fileName());
            }
        }
    }

    QTranslator catalogue;
    // Every wanted message, with its context, must have a non-empty translation in this language's
    // compiled catalogue; the English catalogue is checked this way too.
    QVERIFY(catalogue.load(QStringLiteral(":/languages/language_%1.qm").arg(language)));
    for (const Message &m : qAsConst(wanted))
        if (catalogue.translate(qPrintable(m.first), qPrintable(m.second)).isEmpty())
            missing << QStringLiteral("%1 / %2").arg(m.first, m.second);
    // Deduplicated and sorted, so the failure lists each problem once and in a stable order.
    missing.removeDuplicates();
    missing.sort();
    QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("%1 missing:\n").arg(missing.size()) + missing.join('\n')));
}

QTEST_MAIN(TestDialogs)
#include "tst_dialogs.moc"

/*
 * Tests ModalRunner's answered runs. Each test installs a scoped answerer, then runs a dialog, a
 * file or colour chooser, or a menu through ModalRunner. It checks that what the answerer does
 * comes back as the run's result, just as a blocking run would return it. The answerer is called
 * while the dialog is shown and modal, so it can inspect the dialog and end it with accept,
 * reject, done, close or a key. Scoped answerers stack: an inner scope takes over until it ends,
 * and a run started from inside an answerer reaches the answerer then current. The placement rows
 * check where the shown dialog lands, with windows placed offscreen by the test or by a window
 * manager from WindowManagers.h.
 */
#include "WindowManagers.h"

#include "platform/WindowPlaces.h"
#include "ui/ModalRunner.h"

#include <QAction>
#include <QDialog>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QWindow>

// The seam every modal run goes through: answered runs must behave as QDialog::exec would.
class TestModalRunner : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void answeredRunReturnsTheDialogsResult_data();
    void answeredRunReturnsTheDialogsResult();
    void deleteOnCloseDialogIsDeletedAfterTheRun();
    void answererSeesTheDialogShownAndModal();
    void nestedRunsAndScopesRestoreThePreviousAnswerer();
    void fileAndColourChoosersAreAnswered();
    void menuRunIsAnswered();
    void dialogOpensOverItsOwner_data();
    void dialogOpensOverItsOwner();
};

void TestModalRunner::initTestCase()
{
    // As the application does at its start.
    WindowPlaces::watch();
}

// Each row's action picks a case of the answerer's switch, and expected is what exec must return.
// Close gives 0, the result the run reset to, because close sets no done code. Escape gives
// Rejected through QDialog's own key handling.
void TestModalRunner::answeredRunReturnsTheDialogsResult_data()
{
    QTest::addColumn<int>("action");
    QTest::addColumn<int>("expected");
    QTest::newRow("accept") << 0 << int(QDialog::Accepted);
    QTest::newRow("reject") << 1 << int(QDialog::Rejected);
    QTest::newRow("done(900)") << 2 << 900;
    QTest::newRow("close") << 3 << 0;
    // Action 4 falls to the default branch, so the answerer returns without ending the dialog. The
    // run must still return 0 and leave the dialog hidden.
    QTest::newRow("left open") << 4 << 0;
    QTest::newRow("escape") << 5 << int(QDialog::Rejected);
}

void TestModalRunner::answeredRunReturnsTheDialogsResult()
{
    QFETCH(int, action);
    QFETCH(int, expected);
    QDialog dialog;
    dialog.setResult(77); // a run starts from 0, as exec does
    ModalRunner::ScopedDialogAnswerer answer([&](QDialog *d) {
        switch (action) {
        case 0:
            d->accept();
            break;
        case 1:
            d->reject();
            break;
        case 2:
            d->done(900);
            break;
        case 3:
            d->close();
            break;
        case 5:
            QTest::keyClick(d, Qt::Key_Escape);
            break;
        default:
            break;
        }
    });
    QCOMPARE(ModalRunner::exec(&dialog), expected);
    // Holds for every row, including the one the answerer left open.
    QVERIFY(!dialog.isVisible());
}

void TestModalRunner::deleteOnCloseDialogIsDeletedAfterTheRun()
{
    // The QPointer turns null once the dialog is deleted, so the check after the run sees the
    // WA_DeleteOnClose deletion without touching freed memory.
    QPointer<QDialog> dialog = new QDialog;
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    ModalRunner::ScopedDialogAnswerer answer([](QDialog *d) { d->done(5); });
    // No events are processed between exec and the check, so the run itself must read the result 5
    // and leave the dialog deleted by the time it returns.
    QCOMPARE(ModalRunner::exec(dialog), 5);
    QVERIFY(dialog.isNull());
}

void TestModalRunner::answererSeesTheDialogShownAndModal()
{
    QDialog dialog;
    bool shown = false;
    Qt::WindowModality modality = Qt::NonModal;
    // Records state at the moment the answerer is called. This proves the run showed the dialog
    // and made it application modal first, as exec does.
    ModalRunner::ScopedDialogAnswerer answer([&](QDialog *d) {
        shown = d->isVisible();
        modality = d->windowModality();
        d->accept();
    });
    ModalRunner::exec(&dialog);
    QVERIFY(shown);
    QCOMPARE(modality, Qt::ApplicationModal);
}

// Traces four runs through two scopes. The outer answerer runs inner from inside itself; inner
// reaches that same answerer, takes the else branch and gets done(3); then first is accepted (1).
// Inside the shadow scope, second is rejected (0) by shadow alone. Once that scope ends, third
// reaches the outer answerer again and gets 3.
void TestModalRunner::nestedRunsAndScopesRestoreThePreviousAnswerer()
{
    QStringList seen;
    {
        ModalRunner::ScopedDialogAnswerer outer([&](QDialog *d) {
            seen << d->objectName();
            if (d->objectName() == "first") {
                QDialog inner;
                inner.setObjectName("inner");
                QCOMPARE(ModalRunner::exec(&inner), 3);
                d->accept();
            } else {
                d->done(3);
            }
        });
        QDialog first;
        first.setObjectName("first");
        QCOMPARE(ModalRunner::exec(&first), 1);
        {
            ModalRunner::ScopedDialogAnswerer shadow([&](QDialog *d) {
                seen << "shadow:" + d->objectName();
                d->reject();
            });
            QDialog second;
            second.setObjectName("second");
            QCOMPARE(ModalRunner::exec(&second), 0);
        }
        QDialog third;
        third.setObjectName("third");
        QCOMPARE(ModalRunner::exec(&third), 3);
    }
    // The order shows that an inner run is recorded before its outer run ends, and that shadow saw
    // only second.
    QCOMPARE(seen, QStringList({ "first", "inner", "shadow:second", "third" }));
}

void TestModalRunner::fileAndColourChoosersAreAnswered()
{
    QList<ModalRunner::FileRequest> requests;
    // The file answerer receives each request's kind, caption, dir and filter, and its list
    // becomes the chooser's answer. An empty list answers a single-path chooser with an empty
    // string.
    ModalRunner::ScopedFileAnswerer files([&](const ModalRunner::FileRequest &request) {
        requests << request;
        return request.kind == ModalRunner::FileKind::OpenFiles ? QStringList({ "/a", "/b" }) : QStringList();
    });
    QCOMPARE(ModalRunner::getOpenFileName(nullptr, "Pick", "/home", "Images (*.png)"), QString());
    QCOMPARE(ModalRunner::getOpenFileNames(nullptr, "Many", "/tmp", "*"), QStringList({ "/a", "/b" }));
    QCOMPARE(ModalRunner::getExistingDirectory(nullptr, "Folder", "/srv"), QString());
    QCOMPARE(requests.size(), 3);
    QCOMPARE(requests[0].kind, ModalRunner::FileKind::OpenFile);
    QCOMPARE(requests[0].caption, QString("Pick"));
    QCOMPARE(requests[0].dir, QString("/home"));
    QCOMPARE(requests[0].filter, QString("Images (*.png)"));
    QCOMPARE(requests[2].kind, ModalRunner::FileKind::ExistingDirectory);

    // The colour answerer gets the initial colour, and what it returns is getColor's result. Using
    // lighter() tells the answer apart from the initial colour.
    ModalRunner::ScopedColorAnswerer colours(
        [](const ModalRunner::ColorRequest &request) { return request.initial.lighter(); });
    QCOMPARE(ModalRunner::getColor(QColor(100, 0, 0), nullptr, "Light"), QColor(100, 0, 0).lighter());
}

void TestModalRunner::menuRunIsAnswered()
{
    QMenu menu;
    QAction *second = nullptr;
    menu.addAction("one");
    second = menu.addAction("two");
    QPoint asked;
    // The answerer is handed the menu and the position execMenu was asked for, and the QAction it
    // returns is execMenu's result. value(1) would give nullptr if the menu had fewer actions.
    ModalRunner::ScopedMenuAnswerer answer([&](QMenu *m, const QPoint &pos) {
        asked = pos;
        return m->actions().value(1);
    });
    QCOMPARE(ModalRunner::execMenu(&menu, QPoint(4, 5)), second);
    QCOMPARE(asked, QPoint(4, 5));
}

// where names the final check: owner means centred on the owner, screen means centred on the
// primary screen's available area, corner means the bottom-right sits at that area's corner, and
// kept means the top-left is unchanged from before this run. before sets up the dialog's history:
// run means one earlier run, and moved or dragged means a 7,9 move outside a run.
void TestModalRunner::dialogOpensOverItsOwner_data()
{
    QTest::addColumn<QPoint>("ownerAt");
    QTest::addColumn<bool>("ownerShown");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("where"); // "owner", "screen", "corner" or "kept"
    // "": the test places the windows (offscreen); else the window manager of WindowManagers.h
    // places the owner, shown for the first time (the test's _display run).
    QTest::addColumn<QString>("placedBy");
    QTest::newRow("owner on the left") << QPoint(0, 0) << true << ""
                                       << "owner"
                                       << "";
    QTest::newRow("owner on the right") << QPoint(390, 280) << true << ""
                                        << "owner"
                                        << "";
    QTest::newRow("owner hidden") << QPoint(390, 280) << false << ""
                                  << "screen"
                                  << "";
    // A 400x300 owner at 700,550 reaches past the screen, so a dialog centred on it would too. The
    // run must pull it back so its bottom-right sits on the available area's corner.
    QTest::newRow("owner past the screen's corner") << QPoint(700, 550) << true << ""
                                                    << "corner"
                                                    << "";
    // The dialog is moved with no earlier run, which is a place set by its own code, and the run
    // must keep it.
    QTest::newRow("placed by its own code") << QPoint(390, 280) << true << "moved"
                                            << "kept"
                                            << "";
    QTest::newRow("again, the owner moved") << QPoint(0, 0) << true << "run"
                                            << "owner"
                                            << "";
    // An earlier run places the dialog and the 7,9 move comes after it, counted as the user's
    // drag, so the next run keeps it.
    QTest::newRow("again, dragged by the user") << QPoint(0, 0) << true << "run, dragged"
                                                << "kept"
                                                << "";
    // Qt heard of another place while it was open (a window manager's place for a moment, a
    // frame measured while it was made): no place of the user's.
    QTest::newRow("again, Qt told of another place") << QPoint(0, 0) << true << "run, shown elsewhere"
                                                     << "owner"
                                                     << "";
    QTest::newRow("again, dragged by the user while open") << QPoint(0, 0) << true << "run, drag while open"
                                                           << "kept"
                                                           << "";
    // In these three rows a window manager places the owner, shown for the first time; no earlier
    // run is made.
    for (const char *manager : { "openbox", "late frame", "late frame, at once" })
        QTest::newRow(qPrintable(QStringLiteral("owner shown for the first time, %1").arg(manager)))
            << QPoint(390, 280) << true << ""
            << "owner" << manager;
}

// Where an answered run shows the dialog: as a real run would.
void TestModalRunner::dialogOpensOverItsOwner()
{
    QFETCH(QPoint, ownerAt);
    QFETCH(bool, ownerShown);
    QFETCH(QString, before);
    QFETCH(QString, where);
    QFETCH(QString, placedBy);
    // Built from placedBy. A non-empty unmet() names what this machine lacks for that row, and the
    // row is then skipped.
    WindowManagers::RowWindowManager manager(placedBy);
    if (!manager.unmet().isEmpty())
        QSKIP(qPrintable(manager.unmet()));
    QWidget owner;
    owner.resize(400, 300);
    QDialog dialog; // no parent: the owner is told
    dialog.setFixedSize(200, 100);
    // Framed by nobody, as the application's dialogs are: a frame a window manager adds is
    // known only once the dialog has shown.
    dialog.setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    QPoint kept;
    if (manager.placesWindows()) {
        owner.move(ownerAt);
        QVERIFY(manager.showFirstTime(&owner));
    } else {
        // For any earlier run the owner stands at 390,280, away from the row's later ownerAt, so a
        // kept place and a centred place differ.
        owner.move(390, 280);
        owner.show();
        // This answerer serves only the earlier run and ends with this block, before look is
        // installed.
        ModalRunner::ScopedDialogAnswerer answer([&before](QDialog *d) {
            const QPoint was = d->pos();
            if (before.contains("shown elsewhere"))
                d->windowHandle()->setPosition(d->windowHandle()->position() + QPoint(7, 9));
            if (before.contains("drag while open")) {
                // As the application's frameless windows follow the held button.
                QMouseEvent drag(QEvent::MouseMove, QPointF(5, 5), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
                QCoreApplication::sendEvent(d, &drag);
                d->move(d->pos() + QPoint(7, 9));
            }
            // Waits until the move has reached the widget, so the earlier run ends with the dialog
            // off its first place.
            if (before.contains("while open") || before.contains("elsewhere"))
                QTRY_VERIFY(d->pos() != was);
            d->reject();
        });
        if (before.startsWith("run"))
            ModalRunner::exec(&dialog, &owner);
        if (before.contains("moved") || before.contains("dragged"))
            dialog.move(dialog.pos() + QPoint(7, 9));
        // Read after any earlier run and move, as the expected top-left for the kept rows.
        kept = dialog.pos();
        owner.move(ownerAt);
        owner.setVisible(ownerShown);
    }

    QRect shownAt;
    // settle waits until the window manager has finished with d. The frame is then read from the
    // screen when a manager places windows, and from Qt's frame geometry offscreen.
    ModalRunner::ScopedDialogAnswerer look([&](QDialog *d) {
        QVERIFY(manager.settle(d));
        shownAt = manager.placesWindows() ? WindowManagers::frameOnScreen(d) : d->frameGeometry();
        d->reject();
    });
    ModalRunner::exec(&dialog, &owner);
    if (where == "owner") {
        const QRect over = manager.placesWindows() ? WindowManagers::frameOnScreen(&owner) : owner.frameGeometry();
        // A window manager's border (a pixel a side) may move a centre by as much.
        const QPoint off = shownAt.center() - over.center();
        // Offscreen the centres must match exactly; with a window manager they may differ by at
        // most 2 in Manhattan length.
        QVERIFY2(off.manhattanLength() <= (manager.placesWindows() ? 2 : 0),
            qPrintable(QStringLiteral("off the owner's centre by %1, %2").arg(off.x()).arg(off.y())));
    } else if (where == "screen") {
        QCOMPARE(shownAt.center(), QGuiApplication::primaryScreen()->availableGeometry().center());
    } else if (where == "kept") {
        QCOMPARE(shownAt.topLeft(), kept);
    } else {
        QCOMPARE(shownAt.bottomRight(), QGuiApplication::primaryScreen()->availableGeometry().bottomRight());
    }
    // The window manager keeps it with its owner.
    QCOMPARE(dialog.windowHandle()->transientParent(), owner.windowHandle());
}

QTEST_MAIN(TestModalRunner)
#include "tst_modalrunner.moc"

#include "ui/ModalRunner.h"

#include <QAction>
#include <QDialog>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTest>

// The seam every modal run goes through: answered runs must behave as QDialog::exec would.
class TestModalRunner : public QObject {
    Q_OBJECT
private slots:
    void answeredRunReturnsTheDialogsResult_data();
    void answeredRunReturnsTheDialogsResult();
    void deleteOnCloseDialogIsDeletedAfterTheRun();
    void answererSeesTheDialogShownAndModal();
    void nestedRunsAndScopesRestoreThePreviousAnswerer();
    void fileAndColourChoosersAreAnswered();
    void menuRunIsAnswered();
};

void TestModalRunner::answeredRunReturnsTheDialogsResult_data()
{
    QTest::addColumn<int>("action");
    QTest::addColumn<int>("expected");
    QTest::newRow("accept") << 0 << int(QDialog::Accepted);
    QTest::newRow("reject") << 1 << int(QDialog::Rejected);
    QTest::newRow("done(900)") << 2 << 900;
    QTest::newRow("close") << 3 << 0;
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
    QVERIFY(!dialog.isVisible());
}

void TestModalRunner::deleteOnCloseDialogIsDeletedAfterTheRun()
{
    QPointer<QDialog> dialog = new QDialog;
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    ModalRunner::ScopedDialogAnswerer answer([](QDialog *d) { d->done(5); });
    QCOMPARE(ModalRunner::exec(dialog), 5);
    QVERIFY(dialog.isNull());
}

void TestModalRunner::answererSeesTheDialogShownAndModal()
{
    QDialog dialog;
    bool shown = false;
    Qt::WindowModality modality = Qt::NonModal;
    ModalRunner::ScopedDialogAnswerer answer([&](QDialog *d) {
        shown = d->isVisible();
        modality = d->windowModality();
        d->accept();
    });
    ModalRunner::exec(&dialog);
    QVERIFY(shown);
    QCOMPARE(modality, Qt::ApplicationModal);
}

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
    QCOMPARE(seen, QStringList({ "first", "inner", "shadow:second", "third" }));
}

void TestModalRunner::fileAndColourChoosersAreAnswered()
{
    QList<ModalRunner::FileRequest> requests;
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
    ModalRunner::ScopedMenuAnswerer answer([&](QMenu *m, const QPoint &pos) {
        asked = pos;
        return m->actions().value(1);
    });
    QCOMPARE(ModalRunner::execMenu(&menu, QPoint(4, 5)), second);
    QCOMPARE(asked, QPoint(4, 5));
}

QTEST_MAIN(TestModalRunner)
#include "tst_modalrunner.moc"

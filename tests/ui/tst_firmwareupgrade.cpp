// The firmware upgrade dialog, the loading page and the failure page.
#include "UiTestSupport.h"

#include "ui/cloud/DialogFirmwareUpgrade.h"
#include "ui/cloud/WidgetLoading.h"
#include "ui/cloud/WidgetUpgradeFirmwareFail.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QMovie>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTranslator>

class FirmwareUpgradeTest : public QObject {
    Q_OBJECT

private slots:
    // Out-of-range progress is ignored, not clamped. After -1 and 101 the text is still the
    // starting "0 %", with a space, and no event fires. A valid 40 shows "40%", with no space.
    void progressRule()
    {
        DialogFirmwareUpgrade dialog;
        // Each recorded dispatch holds the sender, the code and the value as arguments 0, 1 and 2.
        QSignalSpy events(&dialog, &DialogFirmwareUpgrade::eventDidDispatch);
        dialog.onProgressChanged(-1);
        dialog.onProgressChanged(101);
        QCOMPARE(dialog.progressText(), QStringLiteral("0 %"));
        QCOMPARE(dialog.currentPage()->objectName(), QStringLiteral("pageBurning"));
        dialog.onProgressChanged(40);
        QCOMPARE(dialog.progressText(), QStringLiteral("40%"));
        // Going to the failed page and back must keep the progress, so the burning page comes back
        // at 40 and not at zero.
        dialog.change2FailedPage();
        dialog.change2BurningPage();
        QCOMPARE(dialog.progressValue(), 40);
        QCOMPARE(events.count(), 0);

        // Progress 100 dispatches code 802 and switches to the finished page. Before setVersion
        // the value is an empty string; after it, a second 100 dispatches again and carries the
        // file path. So the report repeats on every 100.
        dialog.onProgressChanged(100);
        QCOMPARE(events.count(), 1);
        QCOMPARE(events.at(0).at(1).toInt(), 802);
        QCOMPARE(events.at(0).at(2).toString(), QString());
        QCOMPARE(dialog.currentPage()->objectName(), QStringLiteral("pageFinished"));
        dialog.setVersion("1.2.3.4", "/tmp/fw.bin");
        dialog.onProgressChanged(100);
        QCOMPARE(events.count(), 2);
        QCOMPARE(events.at(1).at(2).toString(), QStringLiteral("/tmp/fw.bin"));
        // setVersion also writes the version text into lblVersion.
        QCOMPARE(dialog.findChild<QLabel *>("lblVersion")->text(), QStringLiteral("1.2.3.4"));
    }

    // Each row gives the page to open, the footer's expected y and whether the confirm button
    // shows. It also gives the button's text and the code its click dispatches. No translator is
    // installed, so the texts are the untranslated keys, and -1 marks a row with no button to
    // click.
    void footerByPage_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<int>("footerY");
        QTest::addColumn<bool>("buttonShown");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("code");
        QTest::newRow("burning") << "burning" << 383 << false << "" << -1;
        QTest::newRow("finished") << "finished" << 383 << true << "LAB_RESTART" << 6;
        QTest::newRow("failed") << "failed" << 303 << true << "LAB_OK" << 5;
    }
    void footerByPage()
    {
        QFETCH(QString, page);
        QFETCH(int, footerY);
        QFETCH(bool, buttonShown);
        QFETCH(QString, text);
        QFETCH(int, code);
        DialogFirmwareUpgrade dialog;
        dialog.show();
        // The burning page is where the dialog starts, so that row switches nothing.
        if (page == "finished")
            dialog.change2FinishPage();
        else if (page == "failed")
            dialog.change2FailedPage();
        // The footer sits at y 383 on the burning and finished pages and at 303 on the failed
        // page.
        QCOMPARE(dialog.footer()->y(), footerY);
        QCOMPARE(dialog.confirmButton()->isVisible(), buttonShown);
        // The spy starts after the page switch, so only the click and the Escape below are
        // counted.
        QSignalSpy events(&dialog, &DialogFirmwareUpgrade::eventDidDispatch);
        if (buttonShown) {
            QCOMPARE(dialog.confirmButton()->text(), text);
            dialog.confirmButton()->click();
            QCOMPARE(events.count(), 1);
            QCOMPARE(events.at(0).at(1).toInt(), code);
            // The click only dispatches its code; the dialog stays shown.
            QVERIFY(dialog.isVisible());
        }
        // Escape closes through code 5 on every page.
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        // On the burning page the spy is still empty here, so Escape itself must dispatch for
        // last() to have an entry.
        QCoreApplication::sendEvent(&dialog, &escape);
        QCOMPARE(events.last().at(1).toInt(), 5);
    }

    void dragOnlyAfterAPressInTheHeader()
    {
        DialogFirmwareUpgrade dialog;
        dialog.show();
        dialog.move(100, 100);
        // Every event is sent with the left button pressed; positions are in the dialog's own
        // coordinates.
        auto send = [&](QEvent::Type type, const QPoint &pos) {
            QMouseEvent event(type, pos, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(&dialog, &event);
        };
        // A press at y 200 is below the header, so the move that follows must not drag the dialog.
        send(QEvent::MouseButtonPress, QPoint(100, 200));
        send(QEvent::MouseMove, QPoint(110, 20));
        QCOMPARE(dialog.pos(), QPoint(100, 100));
        // A press at y 20 starts a drag. Moving by (10, 4) then moves the dialog by the same
        // offset, from (100, 100) to (110, 104).
        send(QEvent::MouseButtonPress, QPoint(100, 20));
        send(QEvent::MouseMove, QPoint(110, 24));
        QCOMPARE(dialog.pos(), QPoint(110, 104));
    }

    void loadingPageBar()
    {
        // The loading page clamps out-of-range progress, unlike the dialog: 150 becomes 100 and -5
        // becomes 0. The bar stays hidden until setMessage is called.
        WidgetLoading page;
        QVERIFY(!page.isProgressShown());
        page.updateFwProgress(150);
        QCOMPARE(page.progress(), 100);
        page.updateFwProgress(-5);
        QCOMPARE(page.progress(), 0);
        page.setMessage("Writing", "Do not unplug");
        QVERIFY(page.isProgressShown());
        QCOMPARE(page.message(), QStringLiteral("Writing"));
        QCOMPARE(page.subMessage(), QStringLiteral("Do not unplug"));
    }

    // The loading page lives for the whole run: its animations must not decode while unseen.
    void loadingAnimationsPlayOnlyWhileShown()
    {
        // Exactly two QMovie children are expected. They are stopped after construction, run once
        // the page is shown and stop again on hide.
        WidgetLoading page;
        const QList<QMovie *> movies = page.findChildren<QMovie *>();
        QCOMPARE(movies.size(), 2);
        for (QMovie *movie : movies)
            QCOMPARE(movie->state(), QMovie::NotRunning);
        page.show();
        for (QMovie *movie : movies)
            QCOMPARE(movie->state(), QMovie::Running);
        page.hide();
        for (QMovie *movie : movies)
            QCOMPARE(movie->state(), QMovie::NotRunning);
    }

    void retrySendsTwelveEveryTime()
    {
        QTranslator english;
        // The English catalogue is installed only while the page is built, because the page takes
        // its texts at construction.
        QVERIFY(english.load(":/languages/language_en_US.qm"));
        QCoreApplication::installTranslator(&english);
        WidgetUpgradeFirmwareFail page;
        QCoreApplication::removeTranslator(&english);
        QSignalSpy events(&page, &WidgetUpgradeFirmwareFail::eventDidDispatch);
        // Two clicks must give two dispatches. The second again carries code 12 with value 0, so a
        // retry is not sent only once.
        page.findChild<QPushButton *>("btnRetry")->click();
        page.findChild<QPushButton *>("btnRetry")->click();
        QCOMPARE(events.count(), 2);
        QCOMPARE(events.at(1).at(1).toInt(), 12);
        QCOMPARE(events.at(1).at(2), QVariant(0));
        // The caption must hold a real line break, not the two characters backslash and n.
        const QString caption = page.findChild<QLabel *>("lblFailInfo_4")->text();
        QVERIFY(caption.contains('\n'));
        QVERIFY(!caption.contains("\\n"));
    }

    void grabFinishedPage()
    {
        DialogFirmwareUpgrade dialog;
        dialog.setVersion("1.4.9.14", QString());
        dialog.show();
        dialog.onProgressChanged(100);
        const QImage image = dialog.grab().toImage();
        const QWidget *bar = dialog.findChild<QWidget *>("sdrFinish");
        // The pixel is read at the centre of the sdrFinish bar, mapped into the dialog's
        // coordinates so it can index the grabbed image.
        const QPoint middle = bar->mapTo(&dialog, QPoint(bar->width() / 2, bar->height() / 2));
        QCOMPARE(image.pixelColor(middle), QColor(255, 153, 0));
        // Picture files are written only when ORVEL_GRAB_DIR is set; otherwise only the colour
        // check above runs.
        const QString dir = qEnvironmentVariable("ORVEL_GRAB_DIR");
        if (!dir.isEmpty()) {
            // Pictures in English: the forms translate their texts when they are built.
            QTranslator english;
            QVERIFY(english.load(":/languages/language_en_US.qm"));
            QCoreApplication::installTranslator(&english);
            DialogFirmwareUpgrade shown;
            shown.setVersion("1.4.9.14", QString());
            shown.show();
            shown.onProgressChanged(100);
            shown.grab().save(dir + "/firmware_finished.png");
            // After the finished picture, the same dialog goes back to burning at 40 so the second
            // picture shows a partly filled bar.
            shown.change2BurningPage();
            shown.onProgressChanged(40);
            shown.grab().save(dir + "/firmware_burning.png");
            shown.change2FailedPage();
            shown.grab().save(dir + "/firmware_failed.png");
            WidgetUpgradeFirmwareFail fail;
            fail.show();
            fail.grab().save(dir + "/firmware_fail_page.png");
            WidgetLoading loading;
            loading.show();
            loading.updateFwProgress(60);
            loading.grab().save(dir + "/loading_page.png");
            // The catalogue is removed once every picture has been saved.
            QCoreApplication::removeTranslator(&english);
        }
    }
};

QTEST_MAIN(FirmwareUpgradeTest)
#include "tst_firmwareupgrade.moc"

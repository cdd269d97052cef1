#include "../plugins/ButtonConformance.h"

#include "plugins/System/PluginInputText.h"

#include <QApplication>
#include <QClipboard>
#include <QJsonArray>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTimer>

// The type-text button against a target in another process under a real X server: the target
// must be able to fetch the pasted text from us before Enter reaches it, which only an X11
// clipboard hand-over between two processes shows.
class TestTypeTextX11 : public QObject {
    Q_OBJECT
private slots:
    void pastedTextArrivesBeforeEnter_data();
    void pastedTextArrivesBeforeEnter();
};

void TestTypeTextX11::pastedTextArrivesBeforeEnter_data()
{
    QTest::addColumn<QString>("asks");
    QTest::newRow("the target asks for the text at once") << "at once";
    // A busy target asks only after the button's least pause has passed.
    QTest::newRow("the target asks late") << "late";
    // Ctrl+V pastes nothing there: Enter still comes, after the longest wait.
    QTest::newRow("the target never asks") << "never";
}

void TestTypeTextX11::pastedTextArrivesBeforeEnter()
{
    QFETCH(QString, asks);
    const bool late = asks != "at once";
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("no X display (run under xvfb-run)");
    QProcess target;
    target.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    target.start(QStringLiteral(ORVEL_PASTE_TARGET), late ? QStringList { "--ask-when-told" } : QStringList());
    QVERIFY(target.waitForStarted());
    QByteArray output;
    QTRY_VERIFY_WITH_TIMEOUT((output += target.readAllStandardOutput()).contains("READY"), 10000);

    const QString text = QString::fromUtf8("h\xC3\xA9llo \xF0\x9F\x98\x80\nsecond line");
    ButtonFixture f;
    const QJsonObject stored { { "SendText", text }, { "PressEnterStatus", "true" } };
    QVERIFY(f.create(PluginInputText::kCategory, "t", &stored));
    f.event("t", "qrv.kd.plugin.event.app.triggered");
    if (late) {
        // Started after the button's, this timer comes due after it.
        bool pausePassed = false;
        QTimer::singleShot(PluginInputText::kEnterDelayMs, [&pausePassed] { pausePassed = true; });
        QTRY_VERIFY_WITH_TIMEOUT(pausePassed && (output += target.readAllStandardOutput()).contains("PASTE"), 10000);
        if (asks == "late")
            target.write("ask\n");
    }
    QTRY_VERIFY_WITH_TIMEOUT((output += target.readAllStandardOutput()).contains("ENTER"), 10000);

    // The last text the target held before Enter is the whole text.
    QString before;
    for (const QByteArray &line : output.split('\n')) {
        if (line == "ENTER")
            break;
        if (line.startsWith("TEXT "))
            before = QJsonDocument::fromJson(line.mid(5)).array().at(0).toString();
    }
    QCOMPARE(before, asks == "never" ? QString() : text);
    target.kill();
    target.waitForFinished();

    // The text stays on the clipboard for other programs; xclip asks us for it while our event
    // loop runs.
    if (QStandardPaths::findExecutable("xclip").isEmpty())
        QSKIP("xclip is not installed");
    QProcess xclip;
    xclip.start("xclip", { "-o", "-selection", "clipboard" });
    QSignalSpy finished(&xclip, qOverload<int, QProcess::ExitStatus>(&QProcess::finished));
    QVERIFY(finished.wait(10000));
    QCOMPARE(QString::fromUtf8(xclip.readAllStandardOutput()), text);
}

int main(int argc, char **argv)
{
    // The clipboard hand-over needs the X11 platform; without a display the test skips.
    if (!qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    TestTypeTextX11 test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_typetext_x11.moc"

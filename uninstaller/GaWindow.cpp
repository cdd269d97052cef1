/*
 * Shows the consent question in the message frame with a link to the privacy statement, and turns
 * each of its three buttons into a stored answer. The left button writes "true", the right and
 * close buttons write "false", and storing an answer ends the program.
 */
#include "GaWindow.h"

#include "MessageFrameForm.h"
#include "UninstallerProgram.h"
#include "platform/DesktopOpener.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QLabel>
#include <QStandardPaths>
#include <QTextStream>
#include <QUrl>

GaWindow::GaWindow(QWidget *parent)
    : QMainWindow(parent)
    , ui(new MessageFrameForm)
{
    ui->setupUi(this, true, "GaWindow", "MainWindow", "LAB_CAM_SETTING_GA_DES");
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);

    // Both the text and the address are HTML-escaped because the label shows rich text; without a
    // usable address the plain text is shown with no link.
    const QString text = QCoreApplication::translate("GaWindow", "LAB_CAM_SETTING_PRIVACY").toHtmlEscaped();
    const QUrl page = privacyPage();
    if (page.isValid())
        ui->labelGaLink->setText(QStringLiteral("<a href=\"%1\"><span style=\"color:#ff9900;\">%2</span></a>")
                                     .arg(page.toString(QUrl::FullyEncoded).toHtmlEscaped(), text));
    else
        ui->labelGaLink->setText(text);
    // The label hands the address to the one opener rather than opening it itself.
    ui->labelGaLink->setOpenExternalLinks(false);
    connect(ui->labelGaLink, &QLabel::linkActivated, this,
        [](const QString &link) { DesktopOpener::instance()->openUrl(QUrl(link)); });
}

GaWindow::~GaWindow()
{
    delete ui;
}

QUrl GaWindow::privacyPage()
{
    // Trailing slashes are removed so the appended path begins with exactly one slash; a result
    // that does not parse, or whose scheme is not http or https, gives an empty URL.
    QString host = UninstallerProgram::webHost().trimmed();
    if (host.isEmpty())
        return QUrl();
    while (host.endsWith(QLatin1Char('/')))
        host.chop(1);
    const QUrl url(host + QStringLiteral("/app_privacy/privacy_policy.html"));
    if (!url.isValid() || (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http")))
        return QUrl();
    return url;
}

void GaWindow::storeAnswer(const char *word)
{
    QFile file(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/ga.ini"));
    // If the file cannot be opened the failure is logged and the answer dropped, and the program
    // keeps running with the window open.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        qDebug() << "Cannot open file for writing:" << file.errorString();
        return;
    }
    QTextStream stream(&file);
    stream.setCodec("System");
    // OrvelHub looks for "true" in the file: the catalogues leave these two words as they are.
    stream << QObject::tr(word) << "\n";
    stream.flush();
    file.close();
    UninstallerProgram::exitProgram(0);
}

void GaWindow::on_btnLeftMessage_clicked()
{
    storeAnswer("true");
}

void GaWindow::on_btnRightMessage_clicked()
{
    storeAnswer("false");
}

void GaWindow::on_btnCloseMessage_clicked()
{
    storeAnswer("false");
}

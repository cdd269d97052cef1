/*
 * Runs the feedback form. It gathers system facts on opening, waits for a description, a name and
 * a valid e-mail, checks the network, and then posts the form to the support service. The
 * constructor starts two report programs whose output lands in m_usb and m_bluetooth, and parses
 * the hardware report into m_hardware. A Send click sets m_probing and fetches the probe address;
 * the reply or the probe timer calls onProbeDone, which either shows an offline dialog or calls
 * post. post sets m_sending and onfinish clears it; while either flag is set, Send stays disabled.
 */
#include "ui/settings/DialogSuggestFeedback.h"

#include "cloud/SafeUrl.h"
#include "device/LogRedactor.h"
#include "platform/LinuxSystemFactsSource.h"
#include "platform/LogFolder.h"
#include "settings/CommonSettingController.h"
#include "ui/DialogSuggestMessage.h"
#include "ui/ModalRunner.h"
#include "ui/cloud/DialogInternetError.h"
#include "ui/settings/SettingsStyle.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QLocale>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSysInfo>
#include <QTimer>

Q_LOGGING_CATEGORY(lcSuggest, "orvel.ui.suggest")

namespace {
// Each list holds a program followed by its arguments. The lists are shared by every dialog and
// read when a dialog is constructed.
QStringList g_usbProgram { QStringLiteral("lsusb") };
QStringList g_btProgram { QStringLiteral("bluetoothctl"), QStringLiteral("list") };
const QString kReportPath = QStringLiteral("/Vidorra_support/vidorra_support_api.php");
} // namespace

// Affects only dialogs constructed afterwards; an empty list skips that report and leaves its
// field empty.
void DialogSuggestFeedback::setReportPrograms(const QStringList &usb, const QStringList &bluetooth)
{
    g_usbProgram = usb;
    g_btProgram = bluetooth;
}

DialogSuggestFeedback::DialogSuggestFeedback(QWidget *parent, std::shared_ptr<SystemFactsSource> facts)
    : QDialog(parent)
    , m_facts(facts ? std::move(facts) : std::make_shared<LinuxSystemFactsSource>())
{
    setupUi();
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    m_probeTimer = new QTimer(this);
    m_probeTimer->setSingleShot(true);
    connect(m_probeTimer, &QTimer::timeout, this, &DialogSuggestFeedback::onProbeDone);
    // Runs last, once the widgets and the timer exist, since the report handlers write into
    // members built above.
    startReports();
}

DialogSuggestFeedback::~DialogSuggestFeedback()
{
    // Disconnecting first keeps the finished handler from writing into this dialog while the kill
    // and wait run. A program still running gets up to one second to end.
    for (QProcess *process : { &m_usbProcess, &m_btProcess }) {
        process->disconnect(this);
        if (process->state() != QProcess::NotRunning) {
            process->kill();
            process->waitForFinished(1000);
        }
    }
}

void DialogSuggestFeedback::setupUi()
{
    SettingsStyle::initResources();
    setObjectName(QStringLiteral("DialogSuggestFeedback"));
    setFixedSize(550, 519);
    setStyleSheet(QStringLiteral(
        "QDialog#DialogSuggestFeedback { background-color: #2A2A2A; }"
        "QLabel { color: #A1A1A1; font-size: 14px; background: transparent; }"
        "QLineEdit, QPlainTextEdit { background-color: #1D1D1D; color: #DBDBDB; font-size: 14px;"
        " border: 1px solid #A1A1A1; }"
        "QLineEdit:focus, QPlainTextEdit:focus { border: 1px solid #DD8F00; }"
        "QComboBox { background-color: #1F1F1F; color: #A1A1A1; font-size: 13px; border: none; padding-left: 8px; }"
        "QComboBox::drop-down { width: 22px; border: none; }"
        "QComboBox::down-arrow { image: url(:/images/component_btn_dropdown_n.png); }"
        "QComboBox QAbstractItemView { background-color: #1F1F1F; color: #A1A1A1; selection-color: #ffaa00;"
        " selection-background-color: #2A2A2A; }"
        "QPushButton { background-color: #1D1D1D; border: 1px solid #474747; color: #A1A1A1; font-size: 12px; }"
        "QPushButton:hover { background-color: #323232; }"
        "QPushButton:disabled { color: #474747; }"));
    auto *title = new QWidget(this);
    title->setAttribute(Qt::WA_StyledBackground);
    title->setStyleSheet(QStringLiteral("background-color: #1D1D1D;"));
    title->setGeometry(0, 0, 550, 40);
    auto *label_12 = new QLabel(tr("LAB_TITLE_SUGGESTION"), title);
    label_12->setObjectName(QStringLiteral("label_12"));
    label_12->setGeometry(16, 10, 500, 20);
    label_12->setStyleSheet(QStringLiteral("font-size: 13px; font-weight: bold;"));
    setWindowTitle(label_12->text());
    auto *separator = new QWidget(this);
    separator->setAttribute(Qt::WA_StyledBackground);
    separator->setStyleSheet(QStringLiteral("background-color: #474747;"));
    separator->setGeometry(0, 40, 550, 1);

    auto labelAt = [this](const char *name, const char *key, const QRect &geometry) {
        auto *label = new QLabel(tr(key), this);
        label->setObjectName(QLatin1String(name));
        label->setGeometry(geometry);
        return label;
    };
    labelAt("label", "LAB_PROBLEM_TYPE", QRect(24, 58, 150, 24));
    cbSuggestCategory = new QComboBox(this);
    cbSuggestCategory->setObjectName(QStringLiteral("cbSuggestCategory"));
    cbSuggestCategory->setGeometry(184, 58, 340, 24);
    // Index 0 is a problem report and 1 a feature suggestion; the category handler and formItems
    // rely on this order.
    cbSuggestCategory->addItems({ tr("LAB_PROBLEM_REPORT"), tr("LAB_FEATURE_SUGGESTION") });
    labelProductName = labelAt("labelProductName", "LAB_PRODUCT_NAME", QRect(24, 94, 150, 24));
    cbProductName = new QComboBox(this);
    cbProductName->setObjectName(QStringLiteral("cbProductName"));
    cbProductName->setGeometry(184, 94, 340, 24);
    cbProductName->addItem(QStringLiteral("OrvelHub"));
    labelAt("label_3", "LAB_PROBLEM_DESCRIPTION", QRect(24, 130, 300, 24));
    edSuggestDescribe = new QPlainTextEdit(this);
    edSuggestDescribe->setObjectName(QStringLiteral("edSuggestDescribe"));
    edSuggestDescribe->setGeometry(24, 158, 500, 180);
    labelAt("label_4", "LAB_REPORTER", QRect(24, 352, 150, 24));
    edReportName = new QLineEdit(this);
    edReportName->setObjectName(QStringLiteral("edReportName"));
    edReportName->setGeometry(184, 352, 340, 26);
    labelAt("label_5", "LAB_EMAIL", QRect(24, 392, 150, 24));
    edReportEmail = new QLineEdit(this);
    edReportEmail->setObjectName(QStringLiteral("edReportEmail"));
    edReportEmail->setGeometry(184, 392, 340, 26);

    auto *footerLine = new QWidget(this);
    footerLine->setAttribute(Qt::WA_StyledBackground);
    footerLine->setStyleSheet(QStringLiteral("background-color: #474747;"));
    footerLine->setGeometry(0, 450, 550, 1);
    btnSuggestCancel = new QPushButton(tr("LAB_CANCEL"), this);
    btnSuggestCancel->setObjectName(QStringLiteral("btnSuggestCancel"));
    btnSuggestCancel->setGeometry(270, 474, 120, 26);
    btnSuggestConfirm = new QPushButton(tr("LAB_SEND"), this);
    btnSuggestConfirm->setObjectName(QStringLiteral("btnSuggestConfirm"));
    btnSuggestConfirm->setGeometry(404, 474, 120, 26);
    // Slots named on_<object>_<signal> bind here, so each child above must have its object name
    // set before this call.
    QMetaObject::connectSlotsByName(this);
}

void DialogSuggestFeedback::startReports()
{
    // Each report is read once its program has ended: output that arrives in pieces is
    // neither repeated nor cut.
    auto run = [this](QProcess &process, const QStringList &command, QString *into) {
        if (command.isEmpty())
            return;
        connect(&process, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), this,
            [&process, into] { *into = flatten(QString::fromUtf8(process.readAllStandardOutput())); });
        connect(&process, &QProcess::errorOccurred, this, [command](QProcess::ProcessError error) {
            qCInfo(lcSuggest) << "report program" << command.first() << "not run:" << error;
        });
        // No shell is involved: the first entry is the program and the rest are its arguments.
        process.start(command.first(), command.mid(1), QIODevice::ReadOnly);
    };
    run(m_usbProcess, g_usbProgram, &m_usb);
    run(m_btProcess, g_btProgram, &m_bluetooth);
    // The report is read straight after prepare and parsed here, so m_hardware is filled before
    // the form is shown.
    m_facts->prepare();
    parserSystemInfoHardware(m_facts->report());
}

void DialogSuggestFeedback::parserSystemInfoHardware(const QByteArray &report)
{
    // Only the bytes before the first NUL, if any, are used, read as Latin-1.
    const QString text
        = QString::fromLatin1(report.left(report.indexOf('\0') < 0 ? report.size() : report.indexOf('\0')));
    QStringList lines;
    for (const QString &line : text.split(QLatin1Char('\n')))
        if (line.contains(QLatin1Char(':')))
            lines.append(line);
    auto valueOf = [&lines](const QString &key) -> QString {
        for (const QString &line : qAsConst(lines))
            if (line.contains(key))
                return line.split(QLatin1Char(':')).value(1);
        return QString();
    };
    m_hardware.clear();
    // Keys absent from the report add no entry, so m_hardware holds only the values found, in this
    // key order.
    for (const char *key : { "Model Identifier:", "Processor Name:", "Memory:", "Chipset Model:" }) {
        QString value = valueOf(QLatin1String(key));
        bool found = false;
        for (const QString &line : qAsConst(lines))
            found = found || line.contains(QLatin1String(key));
        if (!found)
            continue;
        if (QLatin1String(key) == QLatin1String("Processor Name:")) {
            for (const QString &line : qAsConst(lines)) {
                if (line.contains(QLatin1String("Processor Speed:"))) {
                    // The speed, when present, is joined to the processor name: " Quad-Core CPU"
                    // and "Processor Speed: 2.3 GHz" give " Quad-Core CPU  2.3 GHz".
                    value += QLatin1Char(' ') + line.split(QLatin1Char(':')).value(1);
                    break;
                }
            }
        }
        m_hardware.append(value);
    }
}

// Decides whether the diagnostic fields are filled. Send starts disabled until updateSendButton
// finds the required fields.
void DialogSuggestFeedback::initSuggestData(bool diagnostics, const QString &driverVersion)
{
    m_diagnostics = diagnostics;
    m_driverVersion = driverVersion;
    cbSuggestCategory->setView(new QListView(cbSuggestCategory));
    cbProductName->setView(new QListView(cbProductName));
    btnSuggestConfirm->setEnabled(false);
}

QString DialogSuggestFeedback::flatten(const QString &text)
{
    QString out = text;
    // For example, "a b\nc" becomes a$b##c.
    out.replace(QLatin1Char('\n'), QStringLiteral("##"));
    out.replace(QLatin1Char(' '), QLatin1Char('$'));
    return out;
}

QString DialogSuggestFeedback::redactLog(const QString &text)
{
    // The pattern below then masks values under credential-named keys that redact may have left.
    QString out = LogRedactor::redact(text);
    // "key": "value", key=value and key: value forms whose key names a credential.
    static const QRegularExpression pair(
        QStringLiteral(R"((["']?)([A-Za-z][A-Za-z0-9_ \-]{1,30})\1(\s*[:=]\s*)(["']?)([^"'&\s,;}]+)\4)"));
    QString result;
    int last = 0;
    // Copies the text between matches unchanged and replaces only the value group of a pair whose
    // key LogRedactor::isSecretKey accepts. For an accepted key, token=abc123 becomes token=
    // followed by the mask. Matching quotes around the key or the value stay in place.
    auto it = pair.globalMatch(out);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        // The key class admits blanks and hyphens, so the captured key is trimmed before the test.
        if (!LogRedactor::isSecretKey(m.captured(2).trimmed()))
            continue;
        result += out.mid(last, m.capturedStart(5) - last) + LogRedactor::kMask;
        last = m.capturedEnd(5);
    }
    // Appends the tail after the last masked value, or the whole text when nothing was masked.
    result += out.mid(last);
    return result;
}

QString DialogSuggestFeedback::getCountry() const
{
    static const QList<QPair<QString, QString>> table = { { "zh_TW", "Taiwan" }, { "cs_CZ", "Czech" },
        { "de_DE", "German" }, { "es_ES", "Spanish" }, { "it_IT", "Italy" }, { "hu_HU", "Hungarian" },
        { "pt_BR", "Portuguese" }, { "ru_RU", "Russia" }, { "fr_FR", "French" }, { "ja_JP", "Japan" },
        { "ko_KR", "Korea" }, { "zh_CN", "China" }, { "pl_PL", "Polish" }, { "nl_NL", "Dutch" } };
    // Only an exact locale name matches: de_DE gives German, while de_AT or en_GB fall through to
    // US.
    const QString name = QLocale::system().name();
    for (const auto &entry : table)
        if (entry.first == name)
            return entry.second;
    return QStringLiteral("US");
}

QString DialogSuggestFeedback::getLatestCrashLog() const
{
    // The desktop keeps no per-application crash reports that OrvelHub could name.
    return QString();
}

QString DialogSuggestFeedback::getLatestExeLog() const
{
    QFile file(LogFolder::logFilePath());
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    // Only the last kMaxLogBytes bytes are read; a log that cannot be opened yields an empty
    // field.
    if (file.size() > kMaxLogBytes)
        file.seek(file.size() - kMaxLogBytes);
    QString text = QString::fromUtf8(file.readAll());
    if (file.size() > kMaxLogBytes) {
        // If the part read has no newline, indexOf gives -1 and mid(0) keeps all of it.
        const int firstLineEnd = text.indexOf(QLatin1Char('\n'));
        text = text.mid(firstLineEnd + 1); // a line cut by the cap is dropped whole
    }
    QString out;
    // Blank lines are dropped, and each kept line is flattened and ends with ##, so "a b\n\nc"
    // gives a$b##c##.
    for (const QString &line : redactLog(text).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        out += flatten(line) + QStringLiteral("##");
    return out;
}

bool DialogSuggestFeedback::isEmailAddrValidate(const QString &address)
{
    static const QRegularExpression rule(
        QStringLiteral(R"(\A\b[A-Z0-9._%+-]+@[A-Z0-9.-]+\.[A-Z]{2,4}\b\z)"), QRegularExpression::CaseInsensitiveOption);
    return rule.match(address).hasMatch();
}

void DialogSuggestFeedback::updateSendButton()
{
    // This is the only place Send is enabled. It is called after each edit and after a failed
    // probe or post.
    btnSuggestConfirm->setEnabled(!m_probing && !m_sending && !edSuggestDescribe->toPlainText().isEmpty()
        && !edReportName->text().isEmpty() && isEmailAddrValidate(edReportEmail->text()));
}

void DialogSuggestFeedback::on_edSuggestDescribe_textChanged()
{
    updateSendButton();
}

// textEdited fires on user edits only, not on setText.
void DialogSuggestFeedback::on_edReportName_textEdited(const QString &)
{
    updateSendButton();
}

void DialogSuggestFeedback::on_edReportEmail_textEdited(const QString &)
{
    updateSendButton();
}

void DialogSuggestFeedback::on_cbSuggestCategory_currentIndexChanged(int index)
{
    // The product row applies only to problem reports; formItems sends none as the product for a
    // suggestion.
    labelProductName->setVisible(index == 0);
    cbProductName->setVisible(index == 0);
}

void DialogSuggestFeedback::on_btnSuggestCancel_clicked()
{
    close();
}

void DialogSuggestFeedback::on_btnSuggestConfirm_clicked()
{
    // A click during a probe or a post does nothing.
    if (m_probing || m_sending)
        return;
    // Send stays off while the probe runs, so a second click cannot post twice.
    m_probing = true;
    btnSuggestConfirm->setEnabled(false);
    if (!m_probeManager)
        m_probeManager = new QNetworkAccessManager(this);
    const QUrl probe(CommonSettingController::getInstance()->getNetworkProbeUrl());
    // A refused probe address counts as offline. onProbeDone is queued to run from the event loop
    // after this slot returns, and finds no reply to read.
    if (!SafeUrl::isAllowed(probe)) {
        qCInfo(lcSuggest) << "no usable probe address; the network counts as unreachable";
        QTimer::singleShot(0, this, &DialogSuggestFeedback::onProbeDone);
        return;
    }
    QNetworkRequest request(probe);
    request.setRawHeader("User-Agent", "MyOwnBrowser 1.0");
    m_probeReply = m_probeManager->get(request);
    connect(m_probeReply, &QNetworkReply::finished, this, &DialogSuggestFeedback::onProbeDone);
    // Whichever comes first, the reply's finished signal or the timer's timeout, calls
    // onProbeDone. That call stops the timer and detaches the reply, and the m_probing check turns
    // away any later call.
    m_probeTimer->start(m_probeTimeoutMs);
}

void DialogSuggestFeedback::onProbeDone()
{
    if (!m_probing)
        return;
    m_probing = false;
    m_probeTimer->stop();
    bool online = false;
    if (m_probeReply) {
        QNetworkReply *reply = m_probeReply.data();
        m_probeReply.clear();
        // Disconnecting before abort keeps the aborted reply's finished signal from calling this
        // slot again.
        reply->disconnect(this);
        // Online needs a finished reply with no error and HTTP 200; a probe cut off by the timer
        // is still unfinished and counts as offline.
        online = reply->isFinished() && reply->error() == QNetworkReply::NoError
            && reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 200;
        if (!reply->isFinished())
            reply->abort();
        reply->deleteLater();
    }
    // Emitted before any dialog, with the result either way.
    emit probeFinished(online);
    if (!online) {
        auto *error = new DialogInternetError(this);
        error->change2NoResponsePage();
        error->raise();
        error->activateWindow();
        ModalRunner::exec(error);
        error->deleteLater();
        // m_probing is already false here, so Send can be offered again.
        updateSendButton();
        return;
    }
    post();
}

QList<QPair<QString, QString>> DialogSuggestFeedback::formItems() const
{
    const bool d = m_diagnostics;
    // Without diagnostics, the hardware, driver, log and report fields are sent empty; an index
    // that m_hardware lacks also gives an empty value.
    auto hardware = [this, d](int i) { return d ? m_hardware.value(i) : QString(); };
    QList<QPair<QString, QString>> items;
    items.append({ "email", edReportEmail->text() });
    items.append({ "country", getCountry() });
    items.append({ "phone", QString() });
    // The product follows the category: the chosen product for a problem report, none for a
    // suggestion.
    if (cbSuggestCategory->currentIndex() == 0)
        items.append({ "product", cbProductName->currentText() });
    else if (cbSuggestCategory->currentIndex() == 1)
        items.append({ "product", QStringLiteral("none") });
    items.append({ "description", edSuggestDescribe->toPlainText() });
    items.append({ "ap_ver", QStringLiteral("v%1.%2.%3.%4").arg(1).arg(0).arg(0).arg(31) });
    items.append({ "driver_ver", d ? m_driverVersion : QString() });
    items.append({ "pc_model", hardware(0) });
    items.append({ "pc_chipset", hardware(0) });
    items.append({ "pc_memory", hardware(2) });
    items.append({ "p_serial", d ? getLatestCrashLog() : QString() });
    // Bluetooth output, then USB output, each in brackets and joined by ####; either part is empty
    // if its program had not ended.
    items.append({ "p_other", d ? QStringLiteral("[%1]####[%2]").arg(m_bluetooth, m_usb) : QString() });
    items.append({ "platform", QStringLiteral("Desktop") });
    items.append({ "pc_cpu", hardware(1) });
    items.append({ "pc_os", QSysInfo::prettyProductName() });
    items.append({ "pc_vga", hardware(3) });
    items.append({ "pc_sound", QString() });
    items.append({ "name", edReportName->text() });
    items.append({ "other_platform", d ? getLatestExeLog() : QString() });
    items.append({ "buy_status", QString() });
    items.append({ "where_buy",
        QStringLiteral("Streamer OrvelHub,<%1>").arg(CommonSettingController::getInstance()->getSupportMailbox()) });
    return items;
}

void DialogSuggestFeedback::post()
{
    const QUrl base(CommonSettingController::getInstance()->getSupportApiUrl());
    // A refused address sends nothing: the failure message is shown and Send is offered again,
    // with m_sending never set.
    if (!SafeUrl::isAllowed(base)) {
        qCWarning(lcSuggest) << "no usable support service address; nothing sent";
        auto *message = new DialogSuggestMessage(this, tr("LAB_SEND_FAILED"), tr("LAB_SEND_FAILED_MSG"));
        message->setAttribute(Qt::WA_DeleteOnClose);
        ModalRunner::exec(message);
        updateSendButton();
        return;
    }
    m_sending = true;
    btnSuggestConfirm->setEnabled(false);
    // Created and connected once, so each reply reaches onfinish a single time.
    if (!m_postManager) {
        m_postManager = new QNetworkAccessManager(this);
        connect(m_postManager, &QNetworkAccessManager::finished, this, &DialogSuggestFeedback::onfinish);
    }
    QByteArray body;
    for (const auto &item : formItems()) {
        if (!body.isEmpty())
            body += '&';
        // Every reserved character is encoded, "+" too: a form decoder reads a bare "+" as a blank.
        body += QUrl::toPercentEncoding(item.first) + '=' + QUrl::toPercentEncoding(item.second);
    }
    QNetworkRequest request(SafeUrl::withPath(base, kReportPath));
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
    m_postManager->post(request, body);
}

void DialogSuggestFeedback::onfinish(QNetworkReply *reply)
{
    // deleteLater defers the deletion, so the reply can still be read below, including its error
    // text after the modal message.
    reply->deleteLater();
    // Cleared before the message so that, on failure, updateSendButton can enable Send.
    m_sending = false;
    // Success is judged by the network error alone; QNetworkReply also reports HTTP error statuses
    // as errors.
    const bool ok = reply->error() == QNetworkReply::NoError;
    auto *message = ok ? new DialogSuggestMessage(this, tr("LAB_SEND_SUCCEED"), tr("LAB_SEND_SUCCEED_MSG"))
                       : new DialogSuggestMessage(this, tr("LAB_SEND_FAILED"), tr("LAB_SEND_FAILED_MSG"));
    message->setAttribute(Qt::WA_DeleteOnClose);
    ModalRunner::exec(message);
    if (ok) {
        // On success, the form closes once the message is dismissed.
        close();
        return;
    }
    // A failed post keeps the form and what was typed; Send is offered again.
    qCInfo(lcSuggest) << "report not accepted:" << reply->errorString();
    updateSendButton();
}

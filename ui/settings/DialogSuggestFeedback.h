#pragma once

#include <QDialog>
#include <QPointer>
#include <QProcess>
#include <QStringList>
#include <QUrl>

#include <memory>

class QComboBox;
class QLineEdit;
class QNetworkAccessManager;
class QNetworkReply;
class QPlainTextEdit;
class QPushButton;
class QTimer;
class SystemFactsSource;

// The problem-report form: name, e-mail, category and description, with facts about the
// computer and OrvelHub's own log (redacted, capped) when diagnostics are allowed, posted as
// one form to the support service after a reachability probe. A failed post keeps the form
// and what was typed.
class DialogSuggestFeedback : public QDialog {
    Q_OBJECT
public:
    // The log sent is at most this many bytes: its newest part.
    static constexpr qint64 kMaxLogBytes = 256 * 1024;
    static constexpr int kProbeTimeoutMs = 13000;

    // Facts come from the source (the Linux one when none is given); the USB and Bluetooth
    // reports from the two programs, read once each has finished.
    explicit DialogSuggestFeedback(QWidget *parent = nullptr, std::shared_ptr<SystemFactsSource> facts = nullptr);
    ~DialogSuggestFeedback() override;

    void initSuggestData(bool diagnostics, const QString &driverVersion);

    // Test seams: the report programs and the probe's time limit.
    static void setReportPrograms(const QStringList &usb, const QStringList &bluetooth);
    void setProbeTimeout(int ms) { m_probeTimeoutMs = ms; }

    QString getCountry() const;
    QString getLatestCrashLog() const;
    QString getLatestExeLog() const;
    static bool isEmailAddrValidate(const QString &address);
    QStringList getSystemInfoHardware() const { return m_hardware; }
    QString getSystemInfoBT() const { return m_bluetooth; }
    QString getSystemInfoUSB() const { return m_usb; }
    // The form fields in the order they are posted.
    QList<QPair<QString, QString>> formItems() const;
    static QString flatten(const QString &text);
    // Masks secrets in log text: registered ones, token query items and secret-looking keys.
    static QString redactLog(const QString &text);

signals:
    // The reachability probe ended (tests wait for it).
    void probeFinished(bool online);

private slots:
    void on_btnSuggestConfirm_clicked();
    void on_btnSuggestCancel_clicked();
    void on_edSuggestDescribe_textChanged();
    void on_edReportName_textEdited(const QString &text);
    void on_edReportEmail_textEdited(const QString &text);
    void on_cbSuggestCategory_currentIndexChanged(int index);
    void onProbeDone();
    void onfinish(QNetworkReply *reply);

private:
    void setupUi();
    void startReports();
    void parserSystemInfoHardware(const QByteArray &report);
    void updateSendButton();
    void post();

    std::shared_ptr<SystemFactsSource> m_facts;
    QProcess m_usbProcess;
    QProcess m_btProcess;
    QStringList m_hardware;
    QString m_bluetooth;
    QString m_usb;
    bool m_diagnostics = false;
    QString m_driverVersion;
    int m_probeTimeoutMs = kProbeTimeoutMs;
    bool m_probing = false;
    bool m_sending = false;

    QNetworkAccessManager *m_probeManager = nullptr;
    QPointer<QNetworkReply> m_probeReply;
    QTimer *m_probeTimer = nullptr;
    QNetworkAccessManager *m_postManager = nullptr;

    QComboBox *cbSuggestCategory = nullptr;
    QComboBox *cbProductName = nullptr;
    QWidget *labelProductName = nullptr;
    QPlainTextEdit *edSuggestDescribe = nullptr;
    QLineEdit *edReportName = nullptr;
    QLineEdit *edReportEmail = nullptr;
    QPushButton *btnSuggestConfirm = nullptr;
    QPushButton *btnSuggestCancel = nullptr;
};

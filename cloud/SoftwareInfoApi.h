#pragma once

#include <QObject>
#include <QUrl>
#include <QVariant>

class QNetworkAccessManager;
class QNetworkReply;

// Asks the vendor's software-information service which application, firmware and driver
// versions are published; every reply's text is passed on as event 700.
class SoftwareInfoApi : public QObject {
    Q_OBJECT
public:
    static constexpr int EVENT_SOFTWARE_INFO = 700;
    // The list names a handful of items: anything larger is refused.
    static constexpr qint64 kMaxReplyBytes = 4 * 1024 * 1024;
    static constexpr int kTimeoutMs = 30000;

    // The service address comes from the settings store ("SoftwareInfoUrl").
    explicit SoftwareInfoApi(QObject *parent = nullptr);
    ~SoftwareInfoApi() override;

    // https, or http to loopback only; anything else sends nothing.
    void setBaseUrl(const QUrl &url) { m_baseUrl = url; }
    QUrl baseUrl() const { return m_baseUrl; }
    void setTimeout(int ms) { m_timeoutMs = ms; }

    void requestLatestAppVersion();

public slots:
    void onfinish(QNetworkReply *reply);

signals:
    void eventDidDispatch(QObject *sender, int code, const QVariant &value);

private:
    QNetworkAccessManager *m_manager;
    QUrl m_baseUrl;
    int m_eventCode = EVENT_SOFTWARE_INFO;
    int m_timeoutMs = kTimeoutMs;
};

/*
 * Posts one fixed form query to the software-information service and passes each reply's body text
 * on through eventDidDispatch with the stored event code. The manager's finished signal routes
 * each reply to onfinish, so the pointer returned by send is not kept; the time-out and size cap
 * come from ServiceRequest.
 */
#include "cloud/SoftwareInfoApi.h"

#include "cloud/SafeUrl.h"
#include "cloud/ServiceRequest.h"
#include "settings/CommonSettingController.h"

#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

Q_LOGGING_CATEGORY(lcSoftwareInfo, "orvel.cloud.software")

SoftwareInfoApi::SoftwareInfoApi(QObject *parent)
    : QObject(parent)
    , m_manager(new QNetworkAccessManager(this))
    , m_baseUrl(CommonSettingController::getInstance()->getSoftwareInfoUrl())
{
    connect(m_manager, &QNetworkAccessManager::finished, this, &SoftwareInfoApi::onfinish);
}

SoftwareInfoApi::~SoftwareInfoApi()
{
    m_manager->deleteLater();
}

// When the base address fails the rule nothing is sent, so nothing is emitted either;
// setTimeout(0) leaves the request without a time-out.
void SoftwareInfoApi::requestLatestAppVersion()
{
    m_eventCode = EVENT_SOFTWARE_INFO;
    if (!SafeUrl::isAllowed(m_baseUrl)) {
        qCWarning(lcSoftwareInfo) << "No usable software-information address (https, or http to loopback only);"
                                  << "nothing asked";
        return;
    }
    QNetworkRequest request(SafeUrl::withPath(m_baseUrl, QStringLiteral("/software/software_api.php")));
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
    // The fixed query, in this order.
    const QList<QPair<QString, QString>> fields { { "os", "7" }, { "p_id", "26" }, { "p_category_s", "120" },
        { "p_category", "1" }, { "quorvex_api", "vidorra_express" } };
    // Names and values are percent-encoded and joined with '&' into the form-urlencoded body.
    QByteArray body;
    for (const auto &field : fields) {
        if (!body.isEmpty())
            body += '&';
        body += QUrl::toPercentEncoding(field.first) + '=' + QUrl::toPercentEncoding(field.second);
    }
    ServiceRequest::send(*m_manager, request, { kMaxReplyBytes, m_timeoutMs }, "POST", body);
}

void SoftwareInfoApi::onfinish(QNetworkReply *reply)
{
    // Whatever arrived is passed on; an empty text after a failure (a time-out, a reply
    // over the cap) finds no entries. The always-on log keeps a bounded excerpt.
    const QString text = QString::fromUtf8(ServiceRequest::readBody(reply));
    qCInfo(lcSoftwareInfo) << "Software Server Info" << ServiceRequest::excerpt(text);
    // deleteLater rather than delete, because the reply is still inside its own finished emission.
    reply->deleteLater();
    emit eventDidDispatch(this, m_eventCode, text);
}

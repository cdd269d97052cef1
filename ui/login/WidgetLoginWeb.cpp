/*
 * Points a browser-based YouTube sign-in window at the account service's sign-in page and relays
 * what its LoginHandler reports. The constructor lays out an empty page area and wires the
 * handler's getResponse signal to onGetResponse. onGetResponse logs the handler's last message in
 * redacted form and passes it on as code 301.
 */
#include "ui/login/WidgetLoginWeb.h"

#include "device/LogRedactor.h"
#include "settings/CommonSettingController.h"

#include <QCoreApplication>
#include <QDebug>
#include <QGridLayout>
#include <QUrlQuery>

WidgetLoginWeb::WidgetLoginWeb(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("WidgetLoginWeb"));
    setWindowTitle(QCoreApplication::translate("WidgetLoginAndSignUp", "LAB_LOGIN"));
    resize(594, 656);
    auto *gridLayout = new QGridLayout(this);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    auto *area = new QWidget(this);
    area->setObjectName(QStringLiteral("widgetLoinWebPage"));
    gridLayout->addWidget(area, 0, 0);
    // The window deletes itself when closed, so an owner must not use or delete its pointer
    // afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    connect(&m_handler, &LoginHandler::getResponse, this, &WidgetLoginWeb::onGetResponse);
    m_url = youtubeSignInUrl();
}

// The configured account URL keeps its host; scheme, path and query are replaced and any fragment
// is dropped.
QUrl WidgetLoginWeb::youtubeSignInUrl()
{
    CommonSettingController *settings = CommonSettingController::getInstance();
    QUrl url(settings->getCloudAccountUrl());
    url.setScheme(QStringLiteral("https"));
    url.setPath(QStringLiteral("/api/youtube/authorize"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("client_id"), settings->getCloudClientId());
    query.addQueryItem(QStringLiteral("request_type"), QStringLiteral("qrv_youtube_login"));
    url.setQuery(query);
    url.setFragment(QString());
    return url;
}

void WidgetLoginWeb::onGetResponse()
{
    const QString message = m_handler.lastMessage();
    // A sign-in page's message may carry tokens: the log gets the redacted form.
    qDebug().noquote() << "[WidgetLoginWeb]" << LogRedactor::redact(message);
    // The target is compared with a freshly built address, so after load() points elsewhere or the
    // settings change, the message is logged but not relayed.
    if (m_url == youtubeSignInUrl())
        emit eventDidDispatch(this, CodeWebLoginResponse, message);
}

#pragma once

#include "ui/login/LoginHandler.h"

#include <QUrl>
#include <QVariant>
#include <QWidget>

// A window for a browser-based YouTube sign-in: it relays the sign-in page's message as
// code 301. No path of the application opens it and no web view is bound to it; the
// sign-ins the application uses run in the desktop's browser.
class WidgetLoginWeb : public QWidget {
    Q_OBJECT
public:
    static constexpr int CodeWebLoginResponse = 301;

    explicit WidgetLoginWeb(QWidget *parent = nullptr);

    // The YouTube sign-in page of the account service.
    static QUrl youtubeSignInUrl();
    // Replaces the target address; nothing is fetched or shown.
    void load(const QUrl &url) { m_url = url; }
    QUrl url() const { return m_url; }
    LoginHandler *handler() { return &m_handler; }

signals:
    void eventDidDispatch(QObject *sender, int code, const QVariant &value);

public slots:
    void onGetResponse();

private:
    LoginHandler m_handler;
    QUrl m_url;
};

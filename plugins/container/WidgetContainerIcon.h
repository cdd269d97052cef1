#pragma once

#include <QJsonObject>
#include <QStringList>
#include <QWidget>

class QLabel;
class QMovie;
class QWebEngineView;

// The key face of a web-app button: draws the state's picture, a dimming mask the page sets and
// the state's title, and runs the plug-in's key page in a 1 x 1 view beneath them so the page
// can reach the web plug-in server and act for the button.
class WidgetContainerIcon : public QWidget {
    Q_OBJECT
public:
    explicit WidgetContainerIcon(QWidget *parent = nullptr);
    ~WidgetContainerIcon() override;

    void setPluginInfo(const QJsonObject &info);
    void setCurrentAssetId(int state);
    void setTitleList(const QStringList &titles);
    void setIcon(const QString &path);
    void updateIcon();
    void setStyle(const QJsonObject &style);

    // For the tests and the console rendering.
    QWebEngineView *view() const { return webView; }
    QMovie *animation() const { return movie; }
    QString iconFile() const { return iconPath; }
    QString maskStyle() const;
    QString titleText() const;
    QPixmap picture() const;
    // How often the page call ran (one per finished load).
    int pageCalls() const { return m_pageCalls; }

private:
    void runPageCall();

    QLabel *lblIcon = nullptr;
    QLabel *lblMask = nullptr;
    QLabel *lblTitle = nullptr;
    QWebEngineView *webView = nullptr;
    QMovie *movie = nullptr;
    QString iconPath;
    int currentAssetId = 0;
    QStringList titleList;

    QString m_uuid;
    int m_pageCalls = 0;
};

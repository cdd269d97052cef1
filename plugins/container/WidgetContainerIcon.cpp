/*
 * Draws a web-app button's key face at a fixed 150 by 108. A picture label fills it, a tinted mask
 * label covers the picture, and a title label is raised over both. The container sets the picture
 * and the title through state and title list, and setStyle changes the mask. When the plug-in's
 * code is a page, a hidden one-pixel web view loads it from the plug-in's origin and, after each
 * load, registers it with the local server once that server listens.
 */
#include "plugins/container/WidgetContainerIcon.h"
#include "platform/ImageFile.h"

#include "pluginhost/PluginV2Controller.h"
#include "pluginhost/WebPluginScheme.h"
#include "plugins/container/WebAppResources.h"

#include <QFileInfo>
#include <QLabel>
#include <QLoggingCategory>
#include <QMovie>
#include <QWebEngineView>

namespace {
Q_LOGGING_CATEGORY(lcWebAppFace, "orvel.plugins.webapp.face")

QString titleAt(const QStringList &titles, int index)
{
    // A state the list has no title for shows none.
    return index >= 0 && index < titles.size() ? titles.at(index) : QString();
}
} // namespace

WidgetContainerIcon::WidgetContainerIcon(QWidget *parent)
    : QWidget(parent)
{
    initWebAppResources();
    setObjectName(QStringLiteral("WidgetContainerIcon"));
    setWindowTitle(QStringLiteral("Form"));
    setFixedSize(150, 108);
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QStringLiteral("WidgetContainerIcon { background-color: rgb(30, 30, 30); border-radius: 3px; }"));

    // Children stack in creation order, so the mask made next covers this label; the stylesheet's
    // background image lies beneath whatever picture is set.
    lblIcon = new QLabel(this);
    lblIcon->setObjectName(QStringLiteral("lblIcon"));
    lblIcon->setGeometry(0, 0, 150, 108);
    lblIcon->setStyleSheet(QStringLiteral(
        "border: none; background-color: transparent; background-image: url(:/images/mainpage_btn_click.png);"));
    lblIcon->setScaledContents(true);

    lblMask = new QLabel(this);
    lblMask->setObjectName(QStringLiteral("lblMask"));
    lblMask->setGeometry(0, 0, 150, 108);
    lblMask->setScaledContents(true);

    lblTitle = new QLabel(this);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    lblTitle->setGeometry(0, 72, 150, 30);
    lblTitle->setAlignment(Qt::AlignCenter);
    lblTitle->setStyleSheet(QStringLiteral(
        "color: rgb(255, 255, 255); font-size: 26px; font-weight: normal; background-color: transparent;"));
    lblTitle->setText(QStringLiteral("Container"));

    lblMask->setStyleSheet(QStringLiteral("background-color: rgba(31, 31, 31, 127);"));
    lblMask->show();
    // Raised so the title stays above the mask.
    lblTitle->raise();
}

WidgetContainerIcon::~WidgetContainerIcon()
{
    if (webView) {
        webView->stop();
        webView->hide();
        // The view goes later: the engine may still be delivering the page's last calls.
        webView->setParent(nullptr);
        webView->deleteLater();
    }
}

void WidgetContainerIcon::setPluginInfo(const QJsonObject &info)
{
    m_uuid = info.value(QStringLiteral("UUID")).toString();
    const QString codePath = info.value(QStringLiteral("CodePath")).toString();
    // The suffix test accepts htm and html; any other code path is only logged and gets no view.
    if (!QFileInfo(codePath).suffix().contains(QLatin1String("htm"))) {
        qCDebug(lcWebAppFace) << "[SLOBS][EXECUTE CODE PATH]" << codePath;
        return;
    }
    // Pages are only shown from their plug-in's own origin, which the server knows as ours.
    const QUrl url = WebPluginScheme::pageUrl(codePath);
    if (url.isEmpty()) {
        qCWarning(lcWebAppFace) << "[SLOBS][EXECUTE CODE PATH] not inside a web plug-in folder:" << codePath;
        return;
    }
    // The view is made only for a page: a button whose code is not a page costs no web engine.
    if (!webView) {
        webView = new QWebEngineView();
        webView->setPage(new WebPluginPage(webView));
        webView->setParent(this);
        webView->lower();
        webView->resize(1, 1);
        // Every finished load, failed ones included, registers the page again.
        connect(webView, &QWebEngineView::loadFinished, this, [this](bool) { runPageCall(); });
    }
    webView->load(url);
    webView->show();
}

void WidgetContainerIcon::runPageCall()
{
    // Only to a server of ours: while another program holds the port the page stays
    // unconnected, and is connected once our server listens.
    const quint16 port = PluginV2Controller::servingPort();
    // Port 0 means no server of ours listens yet. UniqueConnection keeps repeated loads from
    // queuing several waits, and without a server object the page stays unregistered.
    if (port == 0) {
        if (PluginV2Controller *server = PluginV2Controller::instance())
            connect(
                server, &PluginV2Controller::listening, this, &WidgetContainerIcon::runPageCall, Qt::UniqueConnection);
    } else {
        ++m_pageCalls;
        webView->page()->runJavaScript(WebPluginScheme::pageCall(
            port, m_uuid, QStringLiteral("plugin.register.plugin"), PluginV2Controller::pageToken()));
    }
}

void WidgetContainerIcon::setCurrentAssetId(int state)
{
    currentAssetId = state;
    // Both setters recompute the title, so state and list can come in either order; state 2 with a
    // two-entry list shows no title.
    lblTitle->setText(titleAt(titleList, currentAssetId));
}

void WidgetContainerIcon::setTitleList(const QStringList &titles)
{
    titleList = titles;
    lblTitle->setText(titleAt(titleList, currentAssetId));
}

void WidgetContainerIcon::setIcon(const QString &path)
{
    iconPath = path;
    updateIcon();
}

void WidgetContainerIcon::updateIcon()
{
    if (!movie) {
        movie = new QMovie(this);
        // Animations repeat without end, whatever loop count the file has.
        connect(movie, &QMovie::finished, movie, &QMovie::start);
    } else {
        // A running animation is stopped and unhooked before the next picture is chosen.
        if (movie->state() == QMovie::Running)
            movie->stop();
        lblIcon->setMovie(nullptr);
    }
    // The animation plays the bytes read and checked once, never the path itself.
    if (QFileInfo(iconPath).suffix().toLower().contains(QLatin1String("gif")) && ImageFile::play(*movie, iconPath)) {
        lblIcon->setMovie(movie);
        movie->start();
        return;
    }
    const QPixmap pixmap = QPixmap::fromImage(ImageFile::read(iconPath, lblIcon->size()));
    // An unreadable file clears the label, and a readable one is stretched to the label with its
    // aspect ignored.
    lblIcon->setPixmap(
        pixmap.isNull() ? QPixmap() : pixmap.scaled(lblIcon->size(), Qt::IgnoreAspectRatio, Qt::FastTransformation));
}

void WidgetContainerIcon::setStyle(const QJsonObject &style)
{
    const QJsonObject payload = style.value(QStringLiteral("payload")).toObject();
    if (!payload.contains(QStringLiteral("alpha")))
        return;
    const int alpha = payload.value(QStringLiteral("alpha")).toInt();
    // Alpha 0 gives 100%, 50 gives 50%, and any other value, e.g. 30, gives 0%. A payload without
    // alpha leaves the mask unchanged.
    const QString opacity = alpha == 0 ? QStringLiteral("100%")
        : alpha == 50                  ? QStringLiteral("50%")
                                       : QStringLiteral("0%");
    lblMask->setStyleSheet(QStringLiteral("background-color: rgba(31, 31, 31, %1);").arg(opacity));
}

QString WidgetContainerIcon::maskStyle() const
{
    return lblMask->styleSheet();
}

QString WidgetContainerIcon::titleText() const
{
    return lblTitle->text();
}

QPixmap WidgetContainerIcon::picture() const
{
    return lblIcon->pixmap(Qt::ReturnByValue);
}

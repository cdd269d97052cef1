#pragma once

#include "FakeHttpServer.h"

#include <QObject>
#include <QStringList>
#include <QUrl>

// The video platforms' pages as the feed faces read them, on loopback: a YouTube live-chat
// page and a Twitch chat page built from the elements the page scripts look for, the
// pictures they name, and a second "evil" origin that only counts what reaches it (a locked
// view must never reach it). Pages may be replaced or added per test; the page addresses are
// what a fake cloud's related-urls answer names.
class FakeFeedSite : public QObject {
    Q_OBJECT
public:
    explicit FakeFeedSite(QObject *parent = nullptr);

    bool listen();
    QUrl baseUrl() const { return m_site.baseUrl(); }
    QString origin() const { return m_site.baseUrl().toString(); }
    QUrl evilUrl() const { return m_evil.baseUrl(); }
    FakeHttpServer &http() { return m_site; }
    FakeHttpServer &evil() { return m_evil; }
    int evilHits() const { return m_evil.requests().size(); }

    QUrl youtubeChatUrl() const { return url(QStringLiteral("/live_chat")); }
    QUrl twitchChatUrl() const { return url(QStringLiteral("/popout/chat")); }
    // A channel page whose "#subscriber-count" reads "1.2K subscribers", or one without it.
    QUrl youtubeChannelUrl(bool withCount = true) const
    {
        return url(withCount ? QStringLiteral("/channel/UC-fixture") : QStringLiteral("/channel/UC-empty"));
    }
    // A follower page whose figure reads "1,234".
    QUrl twitchFollowerUrl() const { return url(QStringLiteral("/fixture/followers")); }
    QUrl pictureUrl(const QString &name) const { return url(QStringLiteral("/img/%1.png").arg(name)); }
    QUrl url(const QString &path) const;

    // Serves html at path (replacing what was there).
    void setPage(const QString &path, const QByteArray &html);
    // The default pages.
    QByteArray youtubeChatPage() const;
    QByteArray twitchChatPage() const;
    static QByteArray youtubeChannelPage(bool withCount);
    static QByteArray twitchFollowerPage(bool withFigure);
    // A 4 x 4 picture whose colour follows its name.
    static QByteArray picture(const QString &name);

private:
    FakeHttpServer m_site;
    FakeHttpServer m_evil;
    QHash<QString, QByteArray> m_pages;
};

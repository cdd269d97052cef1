#pragma once

#include "hub/KdMixerPluginDelegate.h"
#include "pluginhost/KDPlugin.h"
#include "plugins/feeds/QrvChatBox.h"
#include "plugins/feeds/RefreshToken.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QUrl>

#include <functional>

class AccountChooserPage;
class DelegateGoogleAnalytics;
class QNetworkReply;

// The linked-account widgets (chat boxes, subscriber and follower counters): one state
// machine from the hub's tokens through the cloud's account list to a platform page read in
// the face's hidden view, whose script reports through the chat-box session server.
// Every change of state goes through enterState: entering the current state does nothing;
// otherwise the state is stored, its entry action runs and the payload is saved.
class LinkedAccountPlugin : public KDPlugin {
    Q_OBJECT
public:
    enum State {
        RESET = 100,
        CONNECT_SERVER = 101,
        QUERY_ACCOUNT_INFO = 102,
        QUERY_ACCOUNT_LIST = 103,
        QUERY_CHAT_URL = 104,
        ONLINE = 105,
        TOKEN_INVALID = 106,
        NO_ACCOUNT = 107,
        ACCOUNT_INVALID = 108
    };
    Q_ENUM(State)
    // Carried in each cloud request's User attribute; a request without it reads as 0.
    enum RequestKind { REQUEST_UNKNOWN = 0, REQUEST_ACCOUNT_LIST = 1, REQUEST_PAGE_URL = 2 };

    static constexpr int kReplyTimeoutMs = 5000;
    // Account lists and page addresses are small: anything larger is refused.
    static constexpr qint64 kMaxReplyBytes = 2 * 1024 * 1024;
    static constexpr int kSessionPort = 33881;

    // What defines one member.
    struct Member {
        QString logName; // "[Plugin][YouTube Chatbox]"
        QString provider; // "GOOGLE", "TWITCH"
        QString platform; // "youtube", "twitch": its page allow-list
        QString createAction; // usage report of a new widget: "CreateWidget", action, label
        QString createLabel;
        QString executeAction; // usage report of a restored widget or a chosen account
        int replyTimeoutMs = kReplyTimeoutMs;

        // A member of a platform, with the usage words of its chat box.
        static Member youtube(const QString &logName);
        static Member twitch(const QString &logName);
    };

    // Takes ownership of face and page (both without a parent).
    LinkedAccountPlugin(const Member &member, QWidget *face, AccountChooserPage *page);
    ~LinkedAccountPlugin() override;

    bool init(const QString &id) override;
    bool init(const QString &id, const QJsonObject &initData) override;
    void eventReceived(const QJsonObject &event, QJsonObject &reply) override;
    QWidget *pluginWidget() override;
    QWidget *propertyWidget() override;

    State state() const { return m_state; }
    QString accountId() const { return m_accountId; }
    QString title() const { return m_title; }
    QJsonObject payload() const { return m_payload; }
    QString chatUrl() const { return m_chatUrl; }
    QString accessToken() const { return m_accessToken; }
    QList<QrvChatBox::AccountInfo> accountList() const { return m_accounts; }
    RefreshToken &tokenRefresher() { return m_refresher; }
    KdMixerPluginDelegate &hubClient() { return m_hub; }
    void setReplyTimeoutForTests(int ms) { m_replyTimeout = ms; }
    // Carries both cloud requests (tests watch their replies).
    QNetworkAccessManager &network() { return m_network; }

    // The origins a member's platform pages may come from (https on the platform's hosts);
    // tests add their fixture's.
    static QStringList allowedOrigins(const QString &platform);
    static void setAllowedOriginsForTests(const QString &platform, const QStringList &origins);
    static bool isAllowedPage(const QString &platform, const QUrl &url);

signals:
    void online(QObject *plugin, const QString &uuid);
    // After a state's entry action ran (tests and the log follow the road).
    void stateEntered(int state);

public slots:
    void executeHtmlParserJs();
    void updateChatboxContent(const QJsonValue &value);
    void response(const QJsonObject &frame);
    void accountIdSelected(const QString &id);

protected:
    void enterState(State state);
    virtual void entryAction(State state);
    // The face: banner state, page to load, session to report to, content to show.
    virtual void setFaceState(int state) = 0;
    virtual int faceState() const = 0;
    virtual void loadFacePage(const QUrl &url) = 0;
    virtual void parseFaceContent(const QString &sessionToken, int port) = 0;
    virtual void updateFaceContent(const QJsonValue &value) = 0;
    void setPageState(int state);

    // Member rules.
    virtual void onlineEntry();
    // The face's and page's state once online.
    virtual int onlineState() const { return m_waitingForStream ? 3 : 4; }
    virtual void pageUrlReplied(const QJsonObject &body);
    virtual void pageUrlFailed() { enterState(RESET); }
    // No usable account list (refused, failed, or a body without "accounts").
    virtual void accountListFailed() { enterState(TOKEN_INVALID); }
    virtual bool sendsWithoutToken() const { return false; }
    virtual void keyUp();
    virtual void receivedSettings(const QJsonObject &event, QJsonObject &reply);
    virtual void tokenPushWithoutSuccess(const QJsonObject &frame) { Q_UNUSED(frame) }
    virtual void accountChosen(const QString &id);
    // Follows the account id: saved, then its page is asked for.
    void useAccount(const QString &id);

    void sendAccountListRequest();
    void sendPageUrlRequest();
    // A GET of the cloud with the access token; the reply comes back to onReply as kind. An
    // address that may not have the token (neither https nor http to loopback) gets nothing
    // and fails as a failed reply does.
    void sendCloudRequest(const QString &address, RequestKind kind);
    // The same for api followed by the account id as one path segment.
    void sendAccountRequest(const QString &api, RequestKind kind);
    void requestFailedLater(RequestKind kind);
    // Only the platform's own pages get our script; anything else is no page at all (logged
    // with who).
    QUrl platformPageOrNone(const QUrl &url, const QString &who, const QLoggingCategory &log) const;
    // Loads the face's page and goes online.
    void showPage(const QUrl &url);
    // The Twitch members' page: the field of the second entry of "streams" (the first when
    // alone), live or not. No entry: the token no longer serves.
    void showListedStreamPage(
        const QJsonObject &body, const QString &field, const char *what, const QLoggingCategory &log);
    void onReply(QNetworkReply *reply);
    void checkAccountInfo();
    void updatePayload();
    QJsonObject setSettings(const QJsonObject &payload);
    void report(const QString &category, const QString &action, const QString &label);
    void joinSession();

    const Member m_member;
    QPointer<QWidget> m_face;
    QPointer<AccountChooserPage> m_page;
    QNetworkAccessManager m_network;
    int m_replyTimeout;
    QJsonObject m_payload;
    QString m_title;
    QString m_accountId;
    QString m_accessToken;
    QString m_refreshToken;
    QList<QrvChatBox::AccountInfo> m_accounts;
    KdMixerPluginDelegate m_hub;
    State m_state = RESET;
    RefreshToken m_refresher;
    QString m_chatUrl;
    bool m_waitingForStream = false;
    DelegateGoogleAnalytics *m_analytics = nullptr;
    QHash<QString, std::function<void(const QJsonObject &)>> m_hubHandlers;
};

// A member with its own face and page: the face's state and page pass straight through.
// Face needs setAllowedOrigins(QStringList), setState(Face::State), currentState() and
// loadUrl(QUrl); Page is an AccountChooserPage. A member defines its constructor and
// destructor where Face is complete.
template <class Face, class Page> class LinkedAccountWidgets : public LinkedAccountPlugin {
public:
    explicit LinkedAccountWidgets(const Member &member)
        : LinkedAccountPlugin(member, new Face, new Page)
    {
        face()->setAllowedOrigins(allowedOrigins(m_member.platform));
    }

    Face *face() const { return static_cast<Face *>(m_face.data()); }
    Page *page() const { return static_cast<Page *>(m_page.data()); }

protected:
    void setFaceState(int state) override
    {
        if (face())
            face()->setState(typename Face::State(state));
    }
    int faceState() const override { return face() ? int(face()->currentState()) : -1; }
    void loadFacePage(const QUrl &url) override
    {
        if (face())
            face()->loadUrl(url);
    }
};

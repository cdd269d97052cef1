#pragma once

#include <QJsonArray>
#include <QList>
#include <QPointer>
#include <QSize>
#include <QStringList>
#include <QTimer>
#include <QUrl>
#include <QWidget>

class AssetDownloader;
class FeedWebView;
class QLabel;
class QTextEdit;
class WidgetChatboxStatus;

// The YouTube chat box's 2 x 4 face: the live-chat page read in a hidden view, its lines
// rendered as HTML in a read-only display, covered by the status banner while no chat runs.
class WidgetChatboxIcon : public QWidget {
    Q_OBJECT
public:
    enum State { STATE_RESET = 0, STATE_QUERY = 1, STATE_SELECT_ACCOUNT = 2, STATE_NO_STREAM = 3, STATE_ONLINE = 4 };
    Q_ENUM(State)

    static constexpr int kBannerHideMs = 1000;
    // Lines kept on the display; each batch rebuilds the document from them.
    static constexpr int kMaxLines = 100;
    static const QString kEmptyDocument;

    explicit WidgetChatboxIcon(QWidget *parent = nullptr);
    ~WidgetChatboxIcon() override;

    // What sets one platform's chat face apart.
    struct Look {
        QString objectName;
        QSize viewSize;
        QString styleName; // id of the injected style element
        QString stylePath;
        QString scriptPath;
        QString logName;
        int maxLines = kMaxLines;
        bool reloadSameUrl = true; // false: the address already loaded is kept as it is
        bool queuedDocument = false; // the document reaches the display after the call returned
    };

    void loadUrl(const QUrl &url);
    void parseChatboxContent(const QString &sessionId, int port);
    void updateChatboxContent(const QJsonArray &batch);
    virtual void setState(State state);
    State currentState() const { return m_state; }

    // Origins the view may show (the plug-in's allow-list for its platform).
    void setAllowedOrigins(const QStringList &origins);
    QUrl chatUrl() const { return m_chatUrl; }
    // The session server's port the page script is given; 0 before parseChatboxContent.
    int sessionPort() const { return m_sessionPort; }
    QString document() const { return m_document; }
    QStringList chatLines() const { return m_lines; }
    int waitingBatches() const { return m_queue.size(); }
    FeedWebView *webView() const;
    QTextEdit *textDisplay() const;
    WidgetChatboxStatus *banner() const { return m_banner; }
    QTimer *bannerTimer() { return &m_bannerTimer; }

signals:
    // A batch reached the display (tests and the device panel's redraw follow it).
    void contentRendered();
    // The finished document, handed to the display after the current call returned.
    void onContentDidUpdate(const QString &document);

protected:
    WidgetChatboxIcon(const Look &look, QWidget *parent);
    WidgetChatboxStatus *statusBanner() const { return m_banner; }
    void storeState(State state) { m_state = state; }

private:
    void build();
    void showDocument(const QString &document);
    const Look m_look;
    void loadStyleSheet();
    void onLoadFinished();
    void renderWaiting();
    void render(const QJsonArray &batch);
    QString partsHtml(const QJsonArray &parts, const char *where) const;
    QStringList unknownPictures(const QJsonArray &batch) const;

    QWidget *widgetIcon = nullptr;
    QLabel *lblBackground = nullptr;
    QPointer<FeedWebView> m_webView;
    QPointer<QTextEdit> m_display;
    WidgetChatboxStatus *m_banner = nullptr;
    QTimer m_bannerTimer;
    QUrl m_chatUrl;
    QString m_sessionId;
    int m_sessionPort = 0;
    QString m_document;
    QStringList m_lines;
    bool m_nameToggle = true;
    State m_state = STATE_RESET;
    // Batches in arrival order; the first waits while its pictures download.
    QList<QJsonArray> m_queue;
    QPointer<AssetDownloader> m_downloader;
    bool m_headFetched = false;
};

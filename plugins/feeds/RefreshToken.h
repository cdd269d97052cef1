#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

// Keeps asking for a fresh cloud access token while a linked-account widget has none that
// works: refreshToken every interval until tokenReceived brings a non-empty one.
class RefreshToken : public QObject {
    Q_OBJECT
public:
    static constexpr int kIntervalMs = 30000;
    explicit RefreshToken(QObject *parent = nullptr);
    ~RefreshToken() override;

    void startRefreshToken(const QString &token);
    void stop();
    bool isRunning() const { return m_timer.isActive(); }
    QString token() const { return m_token; }
    // Tests shorten the wait.
    void setInterval(int ms) { m_interval = ms; }
    QTimer *timer() { return &m_timer; }

public slots:
    void tokenReceived(const QString &token);

signals:
    void refreshToken();
    void tokenDidRefresh(const QString &token);

private:
    int m_interval = kIntervalMs;
    QTimer m_timer;
    QString m_token;
};

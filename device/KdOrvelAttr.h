#pragma once

#include <QString>
#include <QUrl>

// Process-wide application attributes: the command hub's port and the per-run secret that
// the hub's own clients present, and the product's display name.
class KdOrvelAttr {
public:
    static KdOrvelAttr *getInstance();

    // The command hub's TCP port on the loopback address; 0 until the hub listens.
    int port() const;
    void setPort(int port);

    QString applicationName() const;
    QString preferencesPath() const;
    QString spotifyConfigurationFilename() const;

    // Random for every run (256 bits). Only in-process hub clients learn it; it is never logged.
    QString hubToken() const;
    // "ws://127.0.0.1:<port>" carrying the token in its query: what every hub client opens.
    QUrl hubUrl() const;
    // The query item that carries the token.
    static QString hubTokenQueryKey();

private:
    KdOrvelAttr();

    int m_port = 0;
    QString m_hubToken;
};

#pragma once

#include <QObject>

class QNetworkReply;

// Aborts a network reply still running after a given time. It lives as the reply's child,
// so the creator neither keeps nor deletes it; the abort ends the reply with the
// cancellation error.
class QReplyTimeout : public QObject {
    Q_OBJECT
public:
    QReplyTimeout(QNetworkReply *reply, int timeoutMs);

public slots:
    void onTimeout();
};

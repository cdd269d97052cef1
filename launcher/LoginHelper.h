#pragma once

#include <QObject>
#include <QString>
#include <QSystemTrayIcon>

// The login item: started when the user logs in, it starts the OrvelHub installed beside
// it once, with "--run-from-launchd", and then stays resident doing nothing.
class LoginHelper : public QObject {
    Q_OBJECT
public:
    // Starts OrvelHub at once.
    explicit LoginHelper(QObject *parent = nullptr);

    void init();
    // The OrvelHub program beside this one.
    static QString orvelPath();

public slots:
    void launchOrvel();
    void iconActivated(QSystemTrayIcon::ActivationReason reason);
    void quitHelper();
};

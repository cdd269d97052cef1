#include "LoginHelper.h"

#include <QCoreApplication>
#include <QDebug>
#include <QProcess>

LoginHelper::LoginHelper(QObject *parent)
    : QObject(parent)
{
    launchOrvel();
}

void LoginHelper::init()
{
}

QString LoginHelper::orvelPath()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/OrvelHub");
}

void LoginHelper::launchOrvel()
{
    const QString path = orvelPath();
    qDebug() << "[LoginHelper][Launch Main Bundle App Path]" << path;
    // Detached: OrvelHub outlives this helper and is nobody's child to wait for. A failure
    // is not retried; the helper just stays.
    QProcess::startDetached(path, { QStringLiteral("--run-from-launchd") });
}

void LoginHelper::iconActivated(QSystemTrayIcon::ActivationReason reason)
{
    if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
        qInfo() << "Prepare to Launch OrvelHub";
}

void LoginHelper::quitHelper()
{
    QCoreApplication::quit();
}

// The login item as an XDG autostart entry, and the log folder's place and mode.
#include "platform/LogFolder.h"
#include "platform/LoginItems.h"

#include <QFile>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

class TestLoginItem : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        QVERIFY(m_dir.isValid());
        qputenv("XDG_CONFIG_HOME", m_dir.filePath("config").toUtf8());
        qputenv("XDG_STATE_HOME", m_dir.filePath("state").toUtf8());
    }

    void entryStartsTheLauncher_data()
    {
        QTest::addColumn<QString>("launcherName");
        QTest::addColumn<QString>("execLine");
        QTest::newRow("plain path") << "Quorvex-Orvel-Helper"
                                    << "\"%1/Quorvex-Orvel-Helper\"";
        QTest::newRow("blank and dollar quoted") << "my $HOME helper"
                                                 << "\"%1/my \\\\$HOME helper\"";
    }
    void entryStartsTheLauncher()
    {
        QFETCH(QString, launcherName);
        QFETCH(QString, execLine);
        const QString launcher = makeLauncher(launcherName);
        QVERIFY(LoginItems::setLoginItemEnabled("com.quorvex.Quorvex-Orvel-Helper", true, launcher));
        const QString path = m_dir.filePath("config/autostart/com.quorvex.Quorvex-Orvel-Helper.desktop");
        QCOMPARE(LoginItems::autostartFilePath("com.quorvex.Quorvex-Orvel-Helper"), path);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Text));
        const QString text = QString::fromUtf8(file.readAll());
        QVERIFY(text.startsWith("[Desktop Entry]\n"));
        QVERIFY(text.contains("Type=Application\n"));
        QVERIFY2(text.contains("Exec=" + execLine.arg(m_dir.path()) + "\n"), qPrintable(text));

        QVERIFY(LoginItems::setLoginItemEnabled("com.quorvex.Quorvex-Orvel-Helper", false, launcher));
        QVERIFY(!QFile::exists(path));
        // Removing an entry that is not there is no failure.
        QVERIFY(LoginItems::setLoginItemEnabled("com.quorvex.Quorvex-Orvel-Helper", false, launcher));
    }

    void refusedWithoutLauncherOrWithAPathAsIdentifier()
    {
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Failed to enabled helper"));
        QVERIFY(!LoginItems::setLoginItemEnabled("com.quorvex.Quorvex-Orvel-Helper", true, m_dir.filePath("none")));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Failed to enabled helper"));
        QVERIFY(!LoginItems::setLoginItemEnabled("../evil", true, makeLauncher("helper")));
        QVERIFY(!QFile::exists(m_dir.filePath("config/autostart/com.quorvex.Quorvex-Orvel-Helper.desktop")));
    }

    void logFolderFollowsXdgStateHome()
    {
        QCOMPARE(LogFolder::logFilePath(), m_dir.filePath("state/OrvelHub/QuorvexORVELApp.log"));
        QVERIFY(LogFolder::ensureFolder());
        QCOMPARE(QFile::permissions(m_dir.filePath("state/OrvelHub")) & 0x0777,
            QFile::ReadUser | QFile::WriteUser | QFile::ExeUser);
        // A relative value is ignored, as the base directory specification says.
        qputenv("XDG_STATE_HOME", "relative/state");
        QVERIFY(LogFolder::folderPath().endsWith("/.local/state/OrvelHub"));
        QVERIFY(!LogFolder::folderPath().contains("relative"));
    }

private:
    QString makeLauncher(const QString &name)
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write("#!/bin/sh\n");
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }

    QTemporaryDir m_dir;
};

QTEST_GUILESS_MAIN(TestLoginItem)
#include "tst_platform_loginitem.moc"

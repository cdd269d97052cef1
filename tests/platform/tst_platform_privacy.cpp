// The permission pages: the desktop's own settings program is started with the page of the
// permission, the first installed of the candidates; where none exists nothing starts.
#include "platform/PrivacyAccess.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestPrivacyPages : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void opensTheFirstInstalledProgram_data();
    void opensTheFirstInstalledProgram();

private:
    // A stand-in settings program that writes its arguments to <name>.args.
    void install(const QString &name);

    // Created once with the test object and kept for all rows; cleanup empties it between rows but
    // never removes the directory itself.
    QTemporaryDir m_bin;
    QByteArray m_path;
};

void TestPrivacyPages::init()
{
    QVERIFY(m_bin.isValid());
    m_path = qgetenv("PATH");
    // With PATH holding only this directory, a settings program installed on the real machine can
    // never be the one found.
    qputenv("PATH", QFile::encodeName(m_bin.path()));
}

void TestPrivacyPages::cleanup()
{
    qputenv("PATH", m_path);
    // Removing both the scripts and their .args records keeps one row's programs and records from
    // leaking into the next row.
    for (const QString &name : QDir(m_bin.path()).entryList(QDir::Files))
        QFile::remove(m_bin.filePath(name));
}

void TestPrivacyPages::install(const QString &name)
{
    QFile script(m_bin.filePath(name));
    QVERIFY(script.open(QIODevice::WriteOnly));
    // Shell built-ins only: the test's PATH holds nothing but the stand-ins.
    script.write(QStringLiteral("#!/bin/sh\necho \"$@\" > \"%1.args\"\n").arg(m_bin.filePath(name)).toUtf8());
    script.close();
    // Without the owner's execute bit the script could not be started, so it would count as not
    // installed.
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

void TestPrivacyPages::opensTheFirstInstalledProgram_data()
{
    QTest::addColumn<int>("category");
    QTest::addColumn<QStringList>("installed");
    QTest::addColumn<QString>("started"); // empty: nothing may start
    QTest::addColumn<QString>("arguments");
    // Rows that install both programs expect gnome-control-center, so it is the one preferred of
    // the two.
    QTest::newRow("microphone on GNOME") << int(PrivacyAccess::Microphone)
                                         << QStringList { "gnome-control-center", "pavucontrol" }
                                         << "gnome-control-center"
                                         << "microphone";
    QTest::newRow("microphone, sound server mixer only")
        << int(PrivacyAccess::Microphone) << QStringList { "pavucontrol" } << "pavucontrol"
        << "--tab=4";
    QTest::newRow("microphone, nothing installed")
        << int(PrivacyAccess::Microphone) << QStringList() << QString() << QString();
    QTest::newRow("camera on GNOME") << int(PrivacyAccess::Camera) << QStringList { "gnome-control-center" }
                                     << "gnome-control-center"
                                     << "camera";
    QTest::newRow("key input is no permission here")
        << int(PrivacyAccess::Accessibility) << QStringList { "gnome-control-center", "pavucontrol" } << QString()
        << QString();
    // A bare 4, given as int, stands for no named category; the call must return false.
    QTest::newRow("category out of range")
        << 4 << QStringList { "gnome-control-center", "pavucontrol" } << QString() << QString();
}

void TestPrivacyPages::opensTheFirstInstalledProgram()
{
    QFETCH(int, category);
    QFETCH(QStringList, installed);
    QFETCH(QString, started);
    QFETCH(QString, arguments);
    for (const QString &name : installed)
        install(name);
    // The return value must be true exactly when the row expects a program to start.
    QCOMPARE(PrivacyAccess::openPreferencePage(category), !started.isEmpty());
    if (started.isEmpty())
        return;
    const auto recorded = [&] {
        QFile record(m_bin.filePath(started + ".args"));
        return record.open(QIODevice::ReadOnly) ? QString::fromUtf8(record.readAll()).trimmed() : QString();
    };
    // The record is polled because the script writes it only once it runs, possibly after
    // openPreferencePage has returned; trimmed() drops echo's newline.
    QTRY_COMPARE(recorded(), arguments);
    // No other candidate may have run. For example, in the GNOME microphone row pavucontrol.args
    // must not exist.
    for (const QString &name : installed) {
        if (name != started)
            QVERIFY2(!QFile::exists(m_bin.filePath(name + ".args")), qPrintable(name));
    }
}

QTEST_GUILESS_MAIN(TestPrivacyPages)
#include "tst_platform_privacy.moc"

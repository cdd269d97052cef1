// A change the profile file has no room for, made through the window as a user makes it: the
// type-text key's settings page (the key hands its settings over as the user types) and the "+"
// of the profile list. The change is undone where it shows (the settings page, the key's face on
// the replica, the console's screen, the profile list and the current profile's keys) and in the
// store, and the window says the profile store is full. Run twice: on a new user's small store,
// whose writes are waited for, and (with ORVEL_LARGE_STORE set) on a store of full profiles,
// whose writes go aside: the change is answered first, and undone when its write is refused.
#include "../FullProfiles.h"
#include "../device/DeviceBench.h"
#include "NoticeWindows.h"
#include "PluginRow.h"
#include "app/EventCode.h"
#include "app/MainController.h"
#include "app/UiController.h"
#include "plugins/System/PluginInputText.h"
#include "plugins/base/ButtonKeyFace.h"
#include "profiles/KdProfileController.h"
#include "profiles/PluginTaskCommand.h"
#include "settings/InMemorySecretStore.h"
#include "settings/PlistSettingsFormat.h"
#include "settings/SettingsPathProvider.h"
#include "settings/SettingsSecrets.h"
#include "ui/WidgetMixer.h"
#include "ui/WidgetMixerForm.h"
#include "ui/WidgetMixerParts.h"

#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QScopeGuard>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

bool largeStore()
{
    return qEnvironmentVariableIsSet("ORVEL_LARGE_STORE");
}

QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The stored settings of every key of every profile the file holds, by key id.
QHash<QString, QJsonObject> storedPayloads(const QString &path)
{
    QHash<QString, QJsonObject> payloads;
    QSettings s(path, PlistSettingsFormat::format());
    s.beginGroup("ProfileGroup");
    const int count = s.beginReadArray("ProfileArray");
    for (int i = 0; i < count; ++i) {
        s.setArrayIndex(i);
        const int keys = s.beginReadArray("plugins");
        for (int j = 0; j < keys; ++j) {
            s.setArrayIndex(j);
            payloads.insert(
                s.value("id").toString(), QJsonDocument::fromJson(s.value("payload").toByteArray()).object());
        }
        s.endArray();
    }
    return payloads;
}

} // namespace

class TestProfileStoreFull : public QObject {
    Q_OBJECT
public:
    explicit TestProfileStoreFull(MainController *app)
        : m_app(app)
    {
    }

private slots:
    void initTestCase();
    void refusedKeySettingsAreUndoneAndTold_data();
    void refusedKeySettingsAreUndoneAndTold();
    void refusedNewProfileIsUndoneAndTold_data();
    void refusedNewProfileIsUndoneAndTold();
    void cleanup();
    void cleanupTestCase();

private:
    WidgetMixer *page() const { return qobject_cast<WidgetMixer *>(m_app->uiController()->widgetMixer()); }
    // The store's file a few bytes under its cap, as the store wrote it last.
    void nearTheCap(qint64 room);
    // The part of the console's next frame where the key at cell (1, 1) shows.
    QImage nextFrameCell();
    // The type-text key at cell (1, 1) of the page shown, placed through the window once.
    QString textKey();
    // A click on cell (1, 1) of the replica's touch screen, as a user clicks a key.
    void clickCell();

    MainController *m_app;
    QTemporaryDir m_dir;
    QString m_file;
    QString m_textKey;
    QImage m_lastFrame;
    std::unique_ptr<DeviceBench> m_bench;
};

void TestProfileStoreFull::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    SettingsPathProvider::setCurrent(SettingsPathProvider(m_dir.filePath("settings"), m_dir.filePath("data")));
    if (largeStore()) {
        // Full profiles of type-text keys, every cell taken: more than a megabyte.
        QVERIFY(QDir().mkpath(m_dir.filePath("settings")));
        QFile::setPermissions(m_dir.filePath("settings"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const QString file = m_dir.filePath("settings/KdHotkeyProfiles.plist");
        QCOMPARE(FullProfiles::writeFullHotkeyProfiles(file, 6).size(), 6);
        QVERIFY(QFileInfo(file).size() > 1 << 20);
    }
    SettingsSecrets::setStore(std::make_shared<InMemorySecretStore>());
    for (const int code : { 129, 100, 125, 126, 127, 128 })
        m_app->eventReceived(m_app, code, QVariant(0));
    QVERIFY(m_app->profileController());
    m_bench = std::make_unique<DeviceBench>();
    QCOMPARE(m_bench->initResult, 0);
    m_app->attachOpenedConsole(m_bench->core.take(), QStringLiteral("emulated"));
    QVERIFY(m_app->isDeviceOpened());
    m_app->uiController()->showDisconnectMask(false);
    WidgetMixer *mixer = page();
    QVERIFY(mixer);
    mixer->resize(mixer->sizeHint().expandedTo(QSize(1280, 860)));
    mixer->show();
    QVERIFY(QTest::qWaitForWindowExposed(mixer->window()));
    connect(mixer, &WidgetMixer::eventDidDispatch, this, [this](QObject *, int code, const QVariant &value) {
        if (code == MixerPage::CodeTouchPanelRendered)
            m_lastFrame = value.value<QImage>();
    });
    m_app->profileController()->flushSaves();
    for (QDirIterator it(m_dir.path(), { "KdHotkeyProfiles.plist" }, QDir::Files, QDirIterator::Subdirectories);
         it.hasNext();)
        m_file = it.next();
    QVERIFY(!m_file.isEmpty());
    QVERIFY(closeDialogsInFront());
}

void TestProfileStoreFull::nearTheCap(qint64 room)
{
    m_app->profileController()->flushSaves();
    PlistSettingsFormat::setHotkeyCapForTests(QFileInfo(m_file).size() + room);
}

QImage TestProfileStoreFull::nextFrameCell()
{
    m_lastFrame = QImage();
    if (!QTest::qWaitFor([this] { return !m_lastFrame.isNull(); }, 5000))
        return QImage();
    // Cell (1, 1) of the 800 x 480 screen: 160 x 120 cells.
    return m_lastFrame.convertToFormat(QImage::Format_RGB32).copy(160, 120, 160, 120);
}

void TestProfileStoreFull::clickCell()
{
    WidgetMixer *mixer = page();
    // The replica shows the touch screen at half size; its cells are 160 x 120.
    const QPoint at = mixer->form()->bgWidgets->mapTo(mixer, QPoint(0, 0))
        + QPoint(WidgetMixer::ScreenX / 2, WidgetMixer::ScreenY / 2) + QPoint((160 + 80) / 2, (120 + 60) / 2);
    for (const QEvent::Type type : { QEvent::MouseButtonPress, QEvent::MouseButtonRelease }) {
        QCursor::setPos(mixer->mapToGlobal(at));
        QMouseEvent event(type, at, mixer->mapToGlobal(at), Qt::LeftButton,
            type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(mixer, &event);
    }
}

QString TestProfileStoreFull::textKey()
{
    if (!m_textKey.isEmpty())
        return m_textKey;
    // Every cell of a full profile holds a type-text key already.
    if (largeStore())
        return m_textKey = page()->getPluginIdWithPos(1, 1);
    m_app->eventReceived(m_app->uiController(), EVENT_CREATE_PLUGIN,
        pluginRow(PluginInputText::kCategory, page()->currentPage(), 1, 1, QStringLiteral("Text")));
    m_textKey = m_app->currentPluginId();
    return m_textKey;
}

// The notice's words in each language of the window: its title, and the change as it names it.
void languages(const char *change, const char *japanese, const char *chinese)
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("full");
    QTest::addColumn<QString>("change");
    QTest::newRow("English") << 1 << QStringLiteral("The profile store is full") << QString::fromUtf8(change);
    QTest::newRow("Japanese") << 2 << QStringLiteral("プロファイルの保存領域がいっぱいです")
                              << QString::fromUtf8(japanese);
    QTest::newRow("Traditional Chinese") << 0 << QStringLiteral("設定檔儲存空間已滿") << QString::fromUtf8(chinese);
}

void TestProfileStoreFull::refusedKeySettingsAreUndoneAndTold_data()
{
    languages("A button's settings", "ボタンの設定", "按鈕的設定");
}

void TestProfileStoreFull::refusedKeySettingsAreUndoneAndTold()
{
    QFETCH(int, language);
    QFETCH(QString, full);
    QFETCH(QString, change);
    m_app->installCatalogue(m_app->getLanguageFile(language));
    const QString id = textKey();
    QVERIFY(!id.isEmpty());
    QCOMPARE(page()->getPluginIdWithPos(1, 1), id);
    // The key's settings page, opened by a click on the key.
    clickCell();
    QWidget *settingsPage = m_app->profileController()->queryPluginPropertyWidget(id);
    QVERIFY(settingsPage);
    QTRY_VERIFY(settingsPage->isVisible());
    auto *title = settingsPage->findChild<QLineEdit *>(QStringLiteral("leTitle"));
    auto *face = qobject_cast<ButtonKeyFace *>(m_app->profileController()->queryPluginWidget(id));
    QVERIFY(title && face);
    const QString titleBefore = title->text();
    QCOMPARE(face->title(), titleBefore);
    const QImage cellBefore = nextFrameCell();
    QVERIFY(!cellBefore.isNull());

    nearTheCap(100);
    const auto capBack = qScopeGuard([] { PlistSettingsFormat::setHotkeyCapForTests(0); });
    const QByteArray fileBefore = bytesOf(m_file);
    const QJsonObject storedBefore = storedPayloads(m_file).value(id);
    QCOMPARE(storedBefore.value("Title").toString(), titleBefore);
    // A long title, typed: the page and the face show it as it is typed.
    const QString typed
        = QStringLiteral("A title far longer than the room the profile file has left for it ").repeated(3);
    title->setFocus();
    QTest::keyClicks(title, typed);
    QCOMPARE(face->title(), titleBefore + typed);

    // Told, in a notice that names the file and the change.
    QTRY_VERIFY_WITH_TIMEOUT(noticeWindow({ full, change }), 10000);
    const QString said = noticeSaying({ full }).join('\n');
    QVERIFY2(said.contains(QDir::toNativeSeparators(m_file)), qPrintable(said));
    // Undone where it shows: the page still open, the face, the console's screen.
    QVERIFY(settingsPage->isVisible());
    QCOMPARE(title->text(), titleBefore);
    QCOMPARE(face->title(), titleBefore);
    QCOMPARE(page()->getPluginIdWithPos(1, 1), id);
    QTRY_VERIFY_WITH_TIMEOUT(nextFrameCell() == cellBefore, 5000);
    // The key opened again shows what the file holds.
    m_app->eventReceived(m_app->uiController(), EVENT_QUERY_PLUGIN_PROPERTY, QStringLiteral("LEAVE_PROPERTY"));
    clickCell();
    QTRY_VERIFY(m_app->profileController()->queryPluginPropertyWidget(id)->isVisible());
    QCOMPARE(m_app->profileController()->queryPluginPropertyWidget(id)->findChild<QLineEdit *>("leTitle")->text(),
        titleBefore);
    QVERIFY(bytesOf(m_file) == fileBefore);

    // And in the store: once there is room, what it writes holds the key's settings as they were.
    PlistSettingsFormat::setHotkeyCapForTests(0);
    QJsonObject recent;
    m_app->profileController()->executeTask(PluginTaskCommand().recentUsedWidgetsProfile(), recent);
    const QString profileId = recent.value("success").toObject().value("id").toString();
    // Renamed in the profile list, as its rename dialog's answer reaches the page.
    QVariantList values = MixerPage::parameterList();
    values[18] = profileId;
    values[2] = QStringLiteral("Keys %1").arg(QTest::currentDataTag());
    page()->eventReceived(page(), MixerPage::CodeRenameWidgetsProfile, values);
    m_app->profileController()->flushSaves();
    QVERIFY(bytesOf(m_file) != fileBefore);
    QCOMPARE(storedPayloads(m_file).value(id), storedBefore);
}

void TestProfileStoreFull::refusedNewProfileIsUndoneAndTold_data()
{
    languages("A new profile", "新しいプロファイル", "新增的設定檔");
}

void TestProfileStoreFull::refusedNewProfileIsUndoneAndTold()
{
    QFETCH(int, language);
    QFETCH(QString, full);
    QFETCH(QString, change);
    m_app->installCatalogue(m_app->getLanguageFile(language));
    const QString id = textKey();
    QVERIFY(!id.isEmpty());
    WidgetMixer *mixer = page();
    QComboBox *list = mixer->form()->cbProfileList;
    const int count = list->count();
    const int current = list->currentIndex();
    const QString currentTitle = list->currentText();
    const QStringList functionKeys = mixer->getFunctionKeyPluginsId().values();
    QVERIFY(!functionKeys.first().isEmpty());
    QCOMPARE(mixer->getPluginIdWithPos(1, 1), id);

    nearTheCap(20);
    const auto capBack = qScopeGuard([] { PlistSettingsFormat::setHotkeyCapForTests(0); });
    const QByteArray fileBefore = bytesOf(m_file);
    // The "+" dialog's answer, as it reaches the page.
    QVariantList values = MixerPage::parameterList();
    values[2] = QStringLiteral("New keys");
    mixer->eventReceived(mixer, MixerPage::CodeCreateWidgetsProfile, values);
    // A large store's "+" is answered before its write: the new profile is listed and current, for
    // now. A small store's write is waited for: its refusal is known at once.
    QCOMPARE(list->count(), largeStore() ? count + 1 : count);

    QTRY_VERIFY_WITH_TIMEOUT(noticeWindow({ full, change }), 10000);
    // The list, the current profile and its keys as they were; the store and the file too.
    QCOMPARE(list->count(), count);
    QCOMPARE(list->currentIndex(), current);
    QCOMPARE(list->currentText(), currentTitle);
    QTRY_COMPARE(mixer->getPluginIdWithPos(1, 1), id);
    QCOMPARE(mixer->getFunctionKeyPluginsId().values(), functionKeys);
    QJsonObject profiles;
    m_app->profileController()->executeTask(PluginTaskCommand().queryWidgetsProfiles(), profiles);
    QCOMPARE(profiles.value("success").toArray().size(), count);
    QVERIFY(bytesOf(m_file) == fileBefore);
}

void TestProfileStoreFull::cleanup()
{
    PlistSettingsFormat::setHotkeyCapForTests(0);
    m_app->installCatalogue(m_app->getLanguageFile(1));
    QVERIFY(closeDialogsInFront());
}

void TestProfileStoreFull::cleanupTestCase()
{
    m_app->closeDevice();
    m_bench.reset();
}

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    MainController app(
        argc, argv, QStringLiteral("tst_app_profilestorefull-%1").arg(QCoreApplication::applicationPid()));
    TestProfileStoreFull test(&app);
    return QTest::qExec(&test, argc, argv);
}

#include "tst_app_profilestorefull.moc"

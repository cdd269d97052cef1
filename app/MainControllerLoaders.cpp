// The start-up loaders of MainController: the settings store, the language, the command hub,
// the profile controller and its worker, and the profiles shown in the window.
#include "app/EventCode.h"
#include "app/MainController.h"
#include "app/UiController.h"
#include "device/LogRedactor.h"
#include "hub/RemoteCommandController.h"
#include "profiles/KdProfileController.h"
#include "profiles/KdProfileControllerPrivate.h"
#include "profiles/ProfileControllerThread.h"
#include "settings/CommonSettingController.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsFileNotifier.h"
#include "settings/SettingsSecrets.h"
#include "ui/LanguageFonts.h"

#include <QDebug>
#include <QFileInfo>
#include <QFont>
#include <QJsonDocument>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QTimer>
#include <QWebSocket>

namespace {

// One language's catalogues: the application's own resource, Qt's catalogue name (null for
// English) and the name reported by getLanguageGA.
struct LanguageEntry {
    const char *catalogue;
    // Qt's own catalogue (file chooser, standard buttons); English needs none.
    const char *qtCatalogue;
    const char *displayName;
};

// Index 0 is Traditional Chinese and 2 is Japanese. Every other index, including 1, -1 and any
// out-of-range value, gets the English entry.
LanguageEntry languageEntry(int index)
{
    switch (index) {
    case 0:
        return { ":/languages/language_zh_TW.qm", "qt_zh_TW", "中文 (繁體, 台灣)" };
    case 2:
        return { ":/languages/language_ja_JP.qm", "qt_ja", "日本語 (日本)" };
    default:
        return { ":/languages/language_en_US.qm", nullptr, "English (United States)" };
    }
}

// Matches the locale name exactly, so zh_CN or ja maps to 1 (English) while ja_JP maps to 2. The
// result uses the same indexes as languageEntry.
int systemLanguage()
{
    const QString name = QLocale::system().name();
    if (name == QLatin1String("zh_TW"))
        return 0;
    if (name == QLatin1String("ja_JP"))
        return 2;
    return 1;
}

} // namespace

// Runs once, since a set m_settingController returns at the top. The order is: watch the settings
// files, then init, then connect the secret signals, then start loading secrets, then note the
// store's problems, then create the worker.
void MainController::initCommonSettingProfile()
{
    if (m_settingController)
        return;
    m_settingController = CommonSettingController::getInstance();
    // Before init(): a damaged settings file is made anew there.
    watchSettingsFiles();
    // The secrets start loading once the readers listen; nothing waits for the keyring.
    if (!m_settingController->init(CommonSettingController::Secrets::LoadLater)) {
        // Nothing after this runs: no secret connections, no stored problems and no profile
        // worker. m_settingController stays set.
        qCritical("[%s] CommonSettingController init failed !!!", Q_FUNC_INFO);
        return;
    }
    // Connected before ensureLoaded so that values arriving from the keyring reach onSecretChanged
    // and are not missed.
    connect(SettingsSecrets::notifier(), &SecretsNotifier::secretChanged, this, &MainController::onSecretChanged);
    connect(SettingsSecrets::notifier(), &SecretsNotifier::keyringChanged, this, &MainController::onKeyringChanged);
    // Never waits: what the keyring holds follows through onSecretChanged.
    SettingsSecrets::ensureLoaded();
    // The store told the log; the user hears it once the window is there.
    m_storeProblems = m_settingController->storeProblems();
    m_runSettings = m_settingController->runSettings();
    // Queued, so the problems are told from the event loop after this call and its caller have
    // returned.
    if (!m_storeProblems.isEmpty())
        QMetaObject::invokeMethod(this, &MainController::tellStoreProblems, Qt::QueuedConnection);
    // The worker needs both controllers. Whichever of this and initKdProfile finishes second
    // creates it, and createProfileWorker ignores a repeat.
    if (m_profileController)
        createProfileWorker();
}

// All three connections are queued. Each handler stores a closure that shows the notice later,
// because the UI controller may not exist yet.
void MainController::watchSettingsFiles()
{
    SettingsFileNotifier *files = SettingsFile::notifier();
    connect(
        files, &SettingsFileNotifier::writeFailed, this,
        [this](const QString &path, int errorCode) {
            // A run told at its start that it saves nothing in its settings folder is not told
            // again of each file there that could not be written (the log names them); one that
            // saves there since the folder could be written is told as any other.
            if (m_settingController && m_settingController->runSettings() != CommonSettingController::RunSettings::Saved
                && QFileInfo(path).absolutePath() == QFileInfo(getSettingsDirPath()).absoluteFilePath())
                return;
            // Kept until a UI controller exists. tellSettingsFiles then shows each stored notice
            // once, in arrival order.
            m_settingsFileNotices << [path, errorCode](UiController *ui) { ui->showSettingsNotSaved(path, errorCode); };
            tellSettingsFiles();
        },
        Qt::QueuedConnection);
    connect(
        files, &SettingsFileNotifier::writtenAgain, this,
        [this](const QString &path) {
            // A file that could be written again after a failure gets its own notice through the
            // same queue.
            m_settingsFileNotices << [path](UiController *ui) { ui->showSettingsWrittenAgain(path); };
            tellSettingsFiles();
        },
        Qt::QueuedConnection);
    connect(
        files, &SettingsFileNotifier::damagedFileKeptAside, this,
        [this](const QString &path, const QString &aside, bool runValuesKept) {
            // Records whether the run's values were kept when a damaged file was moved aside and
            // remade.
            m_settingsFileNotices << [path, aside, runValuesKept](
                                         UiController *ui) { ui->showSettingsFileRemade(path, aside, runValuesKept); };
            tellSettingsFiles();
        },
        Qt::QueuedConnection);
    // What the start met before this listened: the log's filter and the version file.
    for (const SettingsFileNotifier::Damaged &damaged : files->takeUntoldDamage())
        emit files->damagedFileKeptAside(damaged.path, damaged.aside, damaged.runValuesKept);
}

// Without a UI controller the notices stay queued. std::exchange empties the list before the loop,
// so each notice is shown once and any notice added meanwhile waits for the next call.
void MainController::tellSettingsFiles()
{
    if (!m_uiController)
        return;
    for (const auto &tell : std::exchange(m_settingsFileNotices, {}))
        tell(m_uiController);
}

// Creates the worker once and only when both controllers exist. After this, every profileTask
// emission, such as the knob handlers' volume and mute tasks, reaches its taskReceived.
void MainController::createProfileWorker()
{
    if (m_profileWorker || !m_profileController || !m_settingController)
        return;
    m_profileWorker = new ProfileControllerThread(m_profileController, m_settingController);
    connect(this, SIGNAL(profileTask(QObject *, int, QVariant)), m_profileWorker,
        SLOT(taskReceived(QObject *, int, QVariant)));
}

// Also writes the system language into the settings, so the next start finds a stored index
// instead of -1.
QString MainController::getLanguageFile()
{
    const int index = systemLanguage();
    if (m_settingController)
        m_settingController->setLanguage(index);
    return QString::fromLatin1(languageEntry(index).catalogue);
}

// Unlike the overload without an index, this stores nothing; it only looks up the catalogue path.
QString MainController::getLanguageFile(int index)
{
    return QString::fromLatin1(languageEntry(index).catalogue);
}

// A stored -1 means no language was chosen. This fallback knows only zh_TW, so a Japanese system
// is reported as English here, while systemLanguage would pick Japanese.
QString MainController::getLanguageGA()
{
    int index = m_settingController ? m_settingController->getLanguage() : -1;
    if (index == -1)
        index = QLocale::system().name() == QLatin1String("zh_TW") ? 0 : 1;
    return QString::fromUtf8(languageEntry(index).displayName);
}

QFont MainController::languageFont(int index, QFont font)
{
    return LanguageFonts::font(index, font);
}

// With no stored language (-1), both catalogues follow the system language and the index gets
// stored. languageFont still receives the original -1.
void MainController::initLanguage()
{
    const int index = m_settingController ? m_settingController->getLanguage() : -1;
    installCatalogue(index == -1 ? getLanguageFile() : getLanguageFile(index));
    installQtCatalogue(index == -1 ? systemLanguage() : index);
    QApplication::setFont(languageFont(index, QApplication::font()));
}

// Removes the previous Qt catalogue first, so switching to English leaves none installed.
// Otherwise it loads the named file from Qt's translations folder.
void MainController::installQtCatalogue(int index)
{
    removeTranslator(&m_qtTranslator);
    const char *name = languageEntry(index).qtCatalogue;
    if (!name)
        return;
    const QString folder = QLibraryInfo::location(QLibraryInfo::TranslationsPath);
    if (m_qtTranslator.load(QString::fromLatin1(name), folder))
        installTranslator(&m_qtTranslator);
    else
        qWarning("[MainController] no Qt catalogue %s in %s (package qttranslations5-l10n)", name, qPrintable(folder));
}

// Both translators are removed before loading, so calling this again for another language replaces
// the catalogues rather than stacking them.
void MainController::installCatalogue(const QString &catalogue)
{
    removeTranslator(&m_translator);
    removeTranslator(&m_englishTranslator);
    // The most recently installed translator is asked first: English goes underneath.
    const QString english = getLanguageFile(1);
    // When English itself is chosen, only m_translator is installed. The English catalogue is then
    // not loaded twice.
    if (catalogue != english) {
        if (m_englishTranslator.load(english, QString(), QString(), QString()))
            installTranslator(&m_englishTranslator);
        else
            qWarning("[MainController] no English catalogue %s", qPrintable(english));
    }
    if (m_translator.load(catalogue, QString(), QString(), QString()))
        installTranslator(&m_translator);
    else
        qWarning("[MainController] no catalogue %s", qPrintable(catalogue));
}

// Connected before init(), so any event the hub dispatches during init() already reaches
// remoteEventReceived.
void MainController::initRemoteCommandController()
{
    if (m_remoteCommandController)
        return;
    auto *hub = new RemoteCommandController();
    connect(hub, &RemoteCommandController::eventDidDispatch, this, &MainController::remoteEventReceived);
    if (!hub->init()) {
        // Every button reaches the application through the hub: without it nothing works.
        qFatal("Remote Command Controller failed to init");
    }
    // Parenting makes MainController own the hub and delete it with itself.
    hub->setParent(this);
    m_remoteCommandController = hub;
}

void MainController::initKdProfile()
{
    if (m_profileController)
        return;
    // Uses the plug-in host when one is set; otherwise the controller is built without it.
    m_profileController = m_pluginHost ? new KdProfileController(m_pluginHost, this) : new KdProfileController(this);
    // On failure m_profileController stays set but nothing is connected and no worker is made. A
    // later call returns at the first check.
    if (!m_profileController->init()) {
        qCritical() << "[FAILED][MainController][InitKdProfileController]";
        return;
    }
    // Updates whether a new profile fits and which profiles cannot be copied, each time the
    // store's free room changes.
    connect(m_profileController, &KdProfileController::storeRoomChanged, this, [this] {
        if (m_uiController && m_profileController)
            m_uiController->setWidgetsProfileRoom(
                m_profileController->hasRoomForNewProfile(), m_profileController->profilesWithoutRoomToCopy());
    });
    // Queued: it may come while a task runs. The window shows the profiles again first, then says
    // what the file had no room for: every refusal, whichever path it took, is told here.
    connect(m_profileController, &KdProfileController::storeRevertedToFile, this,
        &MainController::showWidgetsProfilesAsStored, Qt::QueuedConnection);
    connect(
        m_profileController, &KdProfileController::storeFull, this,
        [this](const QList<KdProfileController::Change> &changes) {
            if (m_uiController)
                m_uiController->showProfileStoreFull(changes, KdProfileControllerPrivate::getKdProfileSettingsPath());
        },
        Qt::QueuedConnection);
    // Creates the worker here when the settings controller was ready first.
    if (m_settingController)
        createProfileWorker();
    // A console opened before the profile controller existed is announced to the plug-ins now.
    if (deviceOpened)
        notifyPluginDeviceConnected();
}

// Runs synchronously on the calling thread. Without a profile controller the reply is left as the
// caller passed it.
void MainController::runProfileTask(const QJsonObject &request, QJsonObject &reply)
{
    if (m_profileController)
        m_profileController->executeTask(request, reply);
}

// Asks the profile controller for the plug-in categories and hands the parsed list to the window.
void MainController::initPluginCategory()
{
    if (!m_profileController)
        return;
    QJsonObject reply;
    runProfileTask(m_taskCommand.queryPluginCategory(), reply);
    const QList<AudioMixer::PluginHotKeyNode> categories = m_parserCommand.parserPluginCategory(reply);
    if (m_uiController)
        m_uiController->setupPluginCategory(categories);
}

// Needs two queries: the profile list, then the recently used one, whose index is matched against
// that list.
void MainController::initWidgetsProfiles()
{
    if (!m_profileController)
        return;
    QJsonObject reply;
    runProfileTask(m_taskCommand.queryWidgetsProfiles(), reply);
    const QList<AudioMixer::WidgetsProfiles> profiles = m_parserCommand.parserWidgetsProfiles(reply);
    QJsonObject recent;
    runProfileTask(m_taskCommand.recentUsedWidgetsProfile(), recent);
    const int index = m_parserCommand.parserRecentUsedWidgetsProfile(recent, profiles);
    if (m_uiController) {
        m_uiController->setupWidgetsProfiles(profiles, index);
        m_uiController->setWidgetsProfileRoom(
            m_profileController->hasRoomForNewProfile(), m_profileController->profilesWithoutRoomToCopy());
    }
    // An index outside the list, such as -1 when nothing matched, loads the content for an empty
    // id.
    initWidgetsProfileContent(index >= 0 && index < profiles.size() ? profiles.at(index).id : QString());
}

// Rebuilds the page from the stored profiles and then redraws the function keys, in that order, so
// the keys never show buttons that are gone.
void MainController::showWidgetsProfilesAsStored()
{
    // The buttons on the page are those of instances that may be gone: the page is emptied first.
    if (m_uiController)
        m_uiController->clearWidgetsProfileContent();
    initWidgetsProfiles();
    // The console's function keys show the buttons now on them.
    if (m_uiController)
        m_uiController->onFunctionKeyRender();
}

// Loads one profile's content and passes the parsed rows to the window. An empty id is still sent
// as a query.
void MainController::initWidgetsProfileContent(const QString &id)
{
    if (!m_profileController)
        return;
    QJsonObject reply;
    runProfileTask(m_taskCommand.queryWidgetsProfileContent(id), reply);
    // The reply goes through LogRedactor before it reaches the log.
    qDebug().noquote() << "[Main Controller][Widget Profile Content][Query Widget Profile Content]"
                       << LogRedactor::toLogText(reply);
    const QList<QVector<QVariant>> rows = m_parserCommand.parserWidgetsProfileContent(reply);
    if (m_uiController)
        m_uiController->setupWidgetsProfileContent(rows);
}

// Runs two queries for the list and the recent profile, plus two per profile for its mode and
// output. Three profiles therefore cost eight tasks.
void MainController::initMixerProfiles()
{
    if (!m_profileController)
        return;
    QJsonObject reply;
    runProfileTask(m_taskCommand.queryMixerProfiles(), reply);
    QList<AudioMixer::MixerProfiles> profiles = m_parserCommand.parserMixerProfiles(reply);
    QJsonObject recent;
    runProfileTask(m_taskCommand.queryRcentUsedMixerProfile(), recent);
    for (AudioMixer::MixerProfiles &profile : profiles) {
        QJsonObject mode;
        runProfileTask(m_taskCommand.queryMixerMode(profile.id), mode);
        profile.mixerMode = m_parserCommand.parserMixerMode(mode);
        QJsonObject output;
        runProfileTask(m_taskCommand.queryMixerOutput(profile.id), output);
        profile.mixerOutput = m_parserCommand.parserMixerOutput(output);
    }
    // The recent profile's index is looked up only after every profile has its mode and output.
    const int index = m_parserCommand.parserRecentUsedMixerProfile(recent, profiles);
    if (m_uiController)
        m_uiController->setupMixerProfiles(profiles, index);
    const bool known = index >= 0 && index < profiles.size();
    // A recently used profile missing from the list keeps the mode and output as they were.
    if (known) {
        m_mixerMode = profiles.at(index).mixerMode;
        m_mixerOutput = profiles.at(index).mixerOutput;
    }
    // With no known recent profile, the content is queried for an empty id.
    initMixerProfileContent(known ? profiles.at(index).id : QString());
    // When the flag is set, the chosen profile's mode and deck are applied again through the
    // dispatcher with data 0.
    if (m_applyMixerAfterProfileChange)
        eventReceived(this, EVENT_CHANGE_AUDIO_MIXER_MODE_AND_DECK, QVariant(0));
}

// Stores the id used by the knob handlers' profile tasks even when it is empty. This happens
// before the query and whatever its result.
void MainController::initMixerProfileContent(const QString &id)
{
    if (!m_profileController)
        return;
    m_mixerProfileId = id;
    QJsonObject reply;
    runProfileTask(m_taskCommand.queryMixerProfileContent(id), reply);
    // The hub gets the parameters only when the reply holds "success". The mode is added only when
    // a settings controller exists, while the deck is always added.
    if (reply.contains(QStringLiteral("success")) && m_remoteCommandController) {
        QJsonObject params = reply.value(QStringLiteral("success")).toObject();
        if (m_settingController)
            params.insert(QStringLiteral("mode"), m_mixerMode);
        params.insert(QStringLiteral("deck_selected"), m_mixerOutput);
        m_remoteCommandController->setMixerParams(params, false);
    }
    // Parsed whatever the reply held. The window then shows the nodes with the current mode and
    // output.
    m_mixerNodes = m_parserCommand.parserMixerProfileContent(reply);
    if (m_uiController) {
        m_uiController->setupMixerProfileContent(m_mixerNodes);
        m_uiController->updateMixerCurrentModeAndOutput(m_mixerMode, m_mixerOutput);
    }
}

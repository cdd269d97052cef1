#include "settings/CommonSettingController.h"

#include "device/KdStrings.h"
#include "platform/RegularFile.h"
#include "profiles/MicEffectJson.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsFileNotifier.h"
#include "settings/SettingsPathProvider.h"
#include "settings/SettingsSecrets.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QMutex>
#include <QSet>
#include <QStandardPaths>
#include <QTextStream>

#include <algorithm>
#include <utility>

#include <unistd.h>

Q_LOGGING_CATEGORY(lcCommonSetting, "orvel.settings")

CommonSettingController *CommonSettingController::m_pInstance = nullptr;

namespace {

const QString kGroupProperty = QStringLiteral("PROPERTY");
const QString kGroupScreen = QStringLiteral("SCREEN");
const QString kGroupLed = QStringLiteral("LED");
const QString kGroupAudio = QStringLiteral("AUDIO");
const QString kGroupEffect = QStringLiteral("EFFECT");
const QString kGroupStreamlabs = QStringLiteral("STREAMLABS");
const QString kGroupToken = QStringLiteral("TOKEN");
const QString kGroupTip = QStringLiteral("TIP");
const QString kGroupObs = QStringLiteral("OBSWEBSOCKETS");
const QString kGroupUserGa = QStringLiteral("USERGA");
const QString kGroupBeta = QStringLiteral("USERBETARELEASE");
const QString kGroupAppConfiguration = QStringLiteral("AppConfiguration");
const QString kGroupConfiguration = QStringLiteral("ORVEL Configuration");
const QString kGroupAnalytics = QStringLiteral("GroupGoogleAnalytics");
const QString kGroupSpotify = QStringLiteral("SPOTIFY");
const QString kGroupSpotifyService = QStringLiteral("SPOTIFY_SERVICE");

const QString kAudioFormatDefault = QStringLiteral("{\"channel\":2,\"depth\":24,\"sampleRate\":48000}");
// What a text getter returns for a missing key: the integer 0 as text.
const QString kMissingText = QString::number(0);

// The Spotify keys, in the order they are written and read.
const char *const kSpotifyKeys[] = { "user id", "user email", "user name", "access token", "refresh token", "product" };

SettingsPathProvider paths()
{
    return SettingsPathProvider::current();
}

QString commonFile()
{
    return paths().settingsFilePath();
}

bool isSpotifySecret(const QString &key)
{
    return key == QLatin1String("access token") || key == QLatin1String("refresh token");
}

QSettings::SettingsMap creationValues();

// While the settings folder has a problem the run writes nothing there: what it sets in a file
// of that folder is kept here instead, over what the file holds, or over a new user's settings
// when the settings file itself cannot be read.
struct RunOverlay {
    QMutex lock;
    QString folder; // empty while the store writes its files
    QString newUserFile;
    QHash<QString, QSettings::SettingsMap> values; // file -> "GROUP/key" -> value
    // file -> the "GROUP/key" of values that are secrets. With savesOnceWritable their values are
    // the keys' empty text: the secrets went to the keyring as they were set (SettingsSecrets).
    QHash<QString, QSet<QString>> secretKeys;
    // The run read the folder and only could not write it: what it sets is written there once it
    // can be (see writeWhatIsHeld), as the start's notice says.
    bool savesOnceWritable = false;

    bool covers(const QString &file) const { return !folder.isEmpty() && QFileInfo(file).absolutePath() == folder; }
};

RunOverlay &overlay()
{
    static RunOverlay runOverlay;
    return runOverlay;
}

QString entryKey(const QString &group, const QString &key)
{
    return group + QLatin1Char('/') + key;
}

// A run begun unable to write its settings folder, that could read it: once the folder and every
// store file in it can be written, what the run set is written there and the run saves as usual
// from then on. A run that could not read the folder never gets here: it writes nothing over
// what it could not read. True when nothing is held any longer; `last`: the run ends.
bool writeWhatIsHeld(bool last)
{
    static QMutex writing;
    QMutexLocker once(&writing);
    RunOverlay &runOverlay = overlay();
    QString folder;
    {
        QMutexLocker locker(&runOverlay.lock);
        if (runOverlay.folder.isEmpty() || !runOverlay.savesOnceWritable)
            return true;
        folder = runOverlay.folder;
    }
    const QList<CommonSettingController::StoreProblem> problems
        = CommonSettingController::getInstance()->storeProblems();
    if (std::any_of(problems.cbegin(), problems.cend(), [](const auto &p) { return p.holdsSettings; })) {
        if (last) {
            QMutexLocker locker(&runOverlay.lock);
            // The passwords and tokens set were handed to the keyring as they were set; whether it
            // took them is the keyring's to say: its own lines name any it had not taken.
            const bool secrets = std::any_of(runOverlay.secretKeys.cbegin(), runOverlay.secretKeys.cend(),
                [](const QSet<QString> &keys) { return !keys.isEmpty(); });
            const QString lost = secrets
                ? QStringLiteral("what this run set is lost with it, but for the passwords and tokens the keyring "
                                 "took (each was handed to it as it was set; the keyring's lines name any it had not "
                                 "taken, and those are lost too)")
                : QStringLiteral("what this run set is lost with it");
            // Named as the start named them: the folder, or the files alone that cannot be written.
            QStringList unwritable;
            for (const auto &problem : problems)
                if (problem.holdsSettings)
                    unwritable << problem.path;
            if (!runOverlay.values.isEmpty())
                qCInfo(lcCommonSetting).noquote()
                    << "[Settings]" << unwritable.join(QStringLiteral(", ")) << "still cannot be written:" << lost;
        }
        return false;
    }
    QHash<QString, QSettings::SettingsMap> values;
    QHash<QString, QSet<QString>> secrets;
    {
        QMutexLocker locker(&runOverlay.lock);
        values = std::exchange(runOverlay.values, {});
        secrets = std::exchange(runOverlay.secretKeys, {});
        runOverlay.folder.clear();
        runOverlay.newUserFile.clear();
        runOverlay.savesOnceWritable = false;
    }
    SettingsSecrets::setFilesWritable(true);
    SettingsFile::setRemadeOnRead(true);
    SettingsFile::ensurePrivateFolder(SettingsPathProvider::current().iconDirPath());
    qCInfo(lcCommonSetting).noquote() << "[Settings]" << folder
                                      << "can be written now: what this run set is saved there, as is all it sets "
                                         "from now on";
    for (auto file = values.cbegin(); file != values.cend(); ++file) {
        SettingsFile settingsFile(file.key(), SettingsFile::ReadWrite);
        QSettings &settings = settingsFile.settings();
        for (auto it = file->cbegin(); it != file->cend(); ++it) {
            settings.beginGroup(it.key().section(QLatin1Char('/'), 0, 0));
            const QString key = it.key().section(QLatin1Char('/'), 1);
            // A secret's key keeps empty text: the keyring was given the secret when it was set,
            // and its marks were written as the folder became writable.
            settings.setValue(key, secrets.value(file.key()).contains(it.key()) ? QVariant(QString()) : it.value());
            settings.endGroup();
        }
        settingsFile.sync();
    }
    return true;
}

// Keeps a value the run sets in a file of a folder it does not write now; false when the file is
// written as usual. A run that writes the folder once it can tries at once, and on the timer.
bool keptInOverlay(const QString &file, const std::function<void(RunOverlay &)> &keep)
{
    RunOverlay &runOverlay = overlay();
    {
        QMutexLocker locker(&runOverlay.lock);
        if (!runOverlay.covers(file))
            return false;
        keep(runOverlay);
        if (!runOverlay.savesOnceWritable)
            return true;
    }
    SettingsFile::notifier()->retrySoon();
    writeWhatIsHeld(false);
    return true;
}

// The keys (each with its value when missing) and values of one group of one file.
using Entries = QList<QPair<QString, QVariant>>;

// Reads the keys of one group, in one opening of the file.
QVariantList readValues(const QString &file, const QString &group, const Entries &keys)
{
    QVariantList values;
    QList<int> fromFile;
    {
        RunOverlay &runOverlay = overlay();
        QMutexLocker locker(&runOverlay.lock);
        const bool covered = runOverlay.covers(file);
        const QSettings::SettingsMap kept = covered ? runOverlay.values.value(file) : QSettings::SettingsMap();
        for (int i = 0; i < keys.size(); ++i) {
            const auto found = kept.constFind(entryKey(group, keys.at(i).first));
            if (found != kept.cend())
                values << *found;
            else if (covered && file == runOverlay.newUserFile)
                values << keys.at(i).second;
            else {
                values << QVariant();
                fromFile << i;
            }
        }
    }
    if (fromFile.isEmpty())
        return values;
    SettingsFile settingsFile(file, SettingsFile::ReadOnly);
    QSettings &settings = settingsFile.settings();
    settings.beginGroup(group);
    for (const int i : qAsConst(fromFile))
        values[i] = settings.value(keys.at(i).first, keys.at(i).second);
    return values;
}

QVariant readValue(const QString &file, const QString &group, const QString &key, const QVariant &missing)
{
    return readValues(file, group, { { key, missing } }).constFirst();
}

// Writes the values of one group, in one write of the file.
void writeValues(const QString &file, const QString &group, const Entries &entries)
{
    const bool kept = keptInOverlay(file, [&](RunOverlay &runOverlay) {
        QSettings::SettingsMap &values = runOverlay.values[file];
        for (const auto &entry : entries) {
            values.insert(entryKey(group, entry.first), entry.second);
            runOverlay.secretKeys[file].remove(entryKey(group, entry.first));
        }
    });
    if (kept)
        return;
    SettingsFile settingsFile(file, SettingsFile::ReadWrite);
    QSettings &settings = settingsFile.settings();
    settings.beginGroup(group);
    // Storing what the file already holds (the console's set-up stores back every value it
    // has just read) would only rewrite the file and flush it to disk, on the main thread.
    bool changed = false;
    for (const auto &entry : entries) {
        const QVariant stored = settings.value(entry.first);
        if (stored.isValid() && stored.userType() == entry.second.userType() && stored == entry.second)
            continue;
        settings.setValue(entry.first, entry.second);
        changed = true;
    }
    settings.endGroup();
    if (changed)
        settingsFile.sync();
}

void writeValue(const QString &file, const QString &group, const QString &key, const QVariant &value)
{
    writeValues(file, group, { { key, value } });
}

// A secret of the file (see SettingsSecrets). Set in a run on stored settings that cannot write
// them, its key waits in the run's overlay and the secret is the keyring's word; on a new user's
// settings the secret stays in the overlay.
QString readSecret(const QString &file, const QString &group, const QString &key, const QString &missing)
{
    {
        RunOverlay &runOverlay = overlay();
        QMutexLocker locker(&runOverlay.lock);
        if (runOverlay.covers(file)) {
            const QSettings::SettingsMap kept = runOverlay.values.value(file);
            const auto found = kept.constFind(entryKey(group, key));
            if (found != kept.cend()) {
                if (!runOverlay.savesOnceWritable)
                    return found->toString();
                locker.unlock();
                return SettingsSecrets::readKept(group, key);
            }
            if (file == runOverlay.newUserFile)
                return missing;
        }
    }
    SettingsFile settingsFile(file, SettingsFile::ReadOnly);
    QSettings &settings = settingsFile.settings();
    settings.beginGroup(group);
    return SettingsSecrets::read(settings, key, missing);
}

void writeSecret(const QString &file, const QString &group, const QString &key, const QString &value)
{
    {
        // A run on stored settings gives the keyring the secret now, whatever the folder: a run
        // that never gets to write it still leaves the keyring the newest word (a refreshed
        // token the cloud alone now accepts). Only the file's key and marks wait for the folder.
        // A run on a new user's settings (the user's own could not be read) leaves the keyring's
        // items, which are those settings', as it leaves the folder.
        RunOverlay &runOverlay = overlay();
        QMutexLocker locker(&runOverlay.lock);
        if (runOverlay.covers(file) && runOverlay.savesOnceWritable) {
            locker.unlock();
            SettingsSecrets::writeKept(group, key, value);
        }
    }
    const bool kept = keptInOverlay(file, [&](RunOverlay &runOverlay) {
        runOverlay.values[file].insert(entryKey(group, key), runOverlay.savesOnceWritable ? QString() : value);
        runOverlay.secretKeys[file].insert(entryKey(group, key));
    });
    if (kept)
        return;
    SettingsFile settingsFile(file, SettingsFile::ReadWrite);
    QSettings &settings = settingsFile.settings();
    settings.beginGroup(group);
    SettingsSecrets::write(settings, key, value);
    settings.endGroup();
    settingsFile.sync();
}

QVariant readCommon(const QString &group, const QString &key, const QVariant &missing)
{
    return readValue(commonFile(), group, key, missing);
}

void writeCommon(const QString &group, const QString &key, const QVariant &value)
{
    writeValue(commonFile(), group, key, value);
}

// The folder the picture dialog opens before the user has chosen a picture.
QString defaultPictureFolder()
{
    // Many systems have no Pictures folder (no XDG user folders made): a dialog opened on
    // a missing folder starts somewhere arbitrary, so the home folder is used then.
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    return QDir::isAbsolutePath(pictures) && QFileInfo(pictures).isDir() ? pictures : KdApp::userHomeFolder();
}

QString ledKey(int id)
{
    switch (id) {
    case CommonSettingController::LED_ID_BUTTON:
        return QStringLiteral("button");
    case CommonSettingController::LED_ID_KNOB:
        return QStringLiteral("knob");
    case CommonSettingController::LED_ID_AURA:
        return QStringLiteral("aura");
    case CommonSettingController::LED_ID_RECORD:
        return QStringLiteral("record");
    case CommonSettingController::LED_ID_STREAM:
        return QStringLiteral("stream");
    default:
        return QString();
    }
}

QString micTypeLabel(int type)
{
    switch (type) {
    case 0:
        return KdAnalytics::kLabelXLRDYNAMIC;
    case 1:
        return KdAnalytics::kLabelXLR48V;
    case 2:
        return KdAnalytics::kLabel63MM;
    default:
        return QStringLiteral("UNKNOWN");
    }
}

const QString kStreamlabsTokenKey = QStringLiteral("STREAMLABS/token");

// The installer's consent file holds one word; no more than this is read of it.
constexpr qint64 kMostConsentBytes = 64 * 1024;

// The settings a first start writes for a new user, as "GROUP/key" to value: the one source
// of a new settings file and of a run whose settings cannot be read.
QSettings::SettingsMap creationValues()
{
    QSettings::SettingsMap values;
    const auto set = [&values](const QString &group, const QString &key, const QVariant &value) {
        values.insert(group + QLatin1Char('/') + key, value);
    };
    set(kGroupProperty, "created", QDate::currentDate().toString(Qt::ISODate));
    set(kGroupProperty, "firstRun", true);
    set(kGroupProperty, "engineeringMode", false);
    set(kGroupProperty, "fileDialogDir", defaultPictureFolder());

    set(kGroupScreen, "powerSaving", 1200);
    set(kGroupScreen, "brightness", 50);
    set(kGroupScreen, "gridAlpha", 50);
    set(kGroupScreen, "gridAutoHide", false);
    set(kGroupScreen, "bgSetting", QString(KdDefaults::kBackgroundSetting));

    set(kGroupLed, "button", QString(KdDefaults::kLedButton));
    set(kGroupLed, "knob", QString(KdDefaults::kLedKnob));
    set(kGroupLed, "aura", QString(KdDefaults::kLedAura));
    set(kGroupLed, "record", QString(KdDefaults::kLedRecord));
    set(kGroupLed, "stream", QString(KdDefaults::kLedStream));
    set(kGroupLed, "isStreamFirst", true);

    set(kGroupAudio, "sampleRate", kAudioFormatDefault);
    set(kGroupAudio, "lineoutSource", 1);
    set(kGroupAudio, "micSource", 1);
    set(kGroupAudio, "micType", 0);
    set(kGroupAudio, "micGain", 15);

    set(kGroupEffect, "echoEnable", false);
    set(kGroupEffect, "echo", MicEffectJson::echoToJson(MicEffectJson::factoryEcho()));
    set(kGroupEffect, "reverbEnable", false);
    for (int preset = 0; preset < MicEffectJson::kReverbPresetCount; ++preset)
        set(kGroupEffect, MicEffectJson::reverbKey(preset), MicEffectJson::factoryReverbText(preset));
    set(kGroupEffect, "noiseGateEnable", false);
    set(kGroupEffect, "noiseGate", MicEffectJson::noiseGateToJson(MicEffectJson::factoryNoiseGate()));
    set(kGroupEffect, "drcEnable", false);
    set(kGroupEffect, "drc1", MicEffectJson::drcToJson(MicEffectJson::factoryDrc1()));
    set(kGroupEffect, "drc2", MicEffectJson::drcToJson(MicEffectJson::factoryDrc2()));
    set(kGroupEffect, "drcOutGain", MicEffectJson::kFactoryDrcOutGain);
    set(kGroupEffect, "eqEnable", false);
    for (int preset = 0; preset < MicEffectJson::kEqPresetCount; ++preset)
        for (int band = 0; band < MicEffectJson::kEqBandCount; ++band)
            set(kGroupEffect, MicEffectJson::eqKey(preset, band), MicEffectJson::factoryEqText(preset, band));

    values.insert(kStreamlabsTokenKey, QString());
    set(kGroupStreamlabs, "port", -1);
    return values;
}

// newUser: no settings file was there. Else the file is made anew (found damaged or empty) for
// the same user, whose keyring items stay.
void writeCreationValues(QSettings &settings, bool newUser)
{
    const QSettings::SettingsMap values = creationValues();
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        settings.beginGroup(it.key().section(QLatin1Char('/'), 0, 0));
        const QString key = it.key().section(QLatin1Char('/'), 1);
        if (it.key() == kStreamlabsTokenKey && newUser)
            SettingsSecrets::writeCreated(settings, key);
        else if (it.key() == kStreamlabsTokenKey)
            SettingsSecrets::writeRemade(settings, key);
        else
            settings.setValue(key, it.value());
        settings.endGroup();
    }
}

} // namespace

namespace {

// What keeps the entry from being used; called for an entry with an access problem.
CommonSettingController::StoreProblem::Cause causeOf(const QString &path, SettingsFile::Kind kind)
{
    using Problem = CommonSettingController::StoreProblem;
    if (!SettingsFile::closedFolderAbove(path).isEmpty())
        return Problem::Unreachable;
    const QFileInfo info(path);
    // exists() follows links: a link that leads nowhere (or to itself) is no folder or file.
    if (info.isSymLink() && !info.exists())
        return Problem::InTheWay;
    if (info.exists() && (kind == SettingsFile::Folder ? !info.isDir() : !info.isFile()))
        return Problem::InTheWay;
    if (!info.exists())
        return Problem::CannotBeMade;
    const QByteArray name = QFile::encodeName(path);
    if (::access(name.constData(), kind == SettingsFile::Folder ? R_OK | X_OK : R_OK) == 0)
        return Problem::NotWritable;
    return Problem::NotReadable;
}

// What the log says of an entry with that problem.
const char *logged(CommonSettingController::StoreProblem::Cause cause)
{
    using Problem = CommonSettingController::StoreProblem;
    switch (cause) {
    case Problem::NotReadable:
        return "cannot be read";
    case Problem::NotWritable:
        return "can be read but not written";
    case Problem::CannotBeMade:
        return "is missing and cannot be made";
    case Problem::InTheWay:
        return "has something else in its place";
    case Problem::Unreachable:
        return "cannot be reached";
    }
    return "cannot be used";
}

} // namespace

CommonSettingController *CommonSettingController::getInstance()
{
    // A function-local static makes the first creation safe from any thread; the store
    // has no state, so it lives until the process ends.
    static CommonSettingController *const instance = [] {
        static CommonSettingController store;
        m_pInstance = &store;
        // A settings file found damaged while the run uses it starts again from what a first
        // start writes, for the same user (the keyring's items stay), under what the run holds.
        SettingsFile::setRemake([](const QString &path, QSettings &settings) {
            if (path == commonFile())
                writeCreationValues(settings, false);
        });
        SettingsFile::setHeldWriter(writeWhatIsHeld);
        return m_pInstance;
    }();
    return instance;
}

bool CommonSettingController::init(Secrets secrets)
{
    // A start: what the files held before is not what this run read.
    SettingsFile::forgetLastRead();
    const QList<StoreProblem> problems = storeProblems();
    const bool settingsKept
        = std::any_of(problems.cbegin(), problems.cend(), [](const StoreProblem &p) { return p.holdsSettings; });
    {
        RunOverlay &runOverlay = overlay();
        QMutexLocker locker(&runOverlay.lock);
        runOverlay.values.clear();
        runOverlay.secretKeys.clear();
        runOverlay.folder.clear();
        runOverlay.newUserFile.clear();
        runOverlay.savesOnceWritable = false;
        if (settingsKept) {
            // A settings folder that could not be read gets no defaults written into it; what the
            // run sets stays in memory.
            const QString file = commonFile();
            runOverlay.folder = QFileInfo(file).absolutePath();
            const QByteArray name = QFile::encodeName(file);
            // A folder that can be entered but not listed (mode 0300) hides what else it holds: it
            // cannot be read, as one that cannot be entered.
            const QByteArray folder = QFile::encodeName(runOverlay.folder);
            if (::access(folder.constData(), R_OK | X_OK) != 0 || !QFileInfo(file).isFile()
                || ::access(name.constData(), R_OK) != 0 || SettingsFile::isDamaged(file)) {
                runOverlay.newUserFile = file;
                runOverlay.values.insert(file, creationValues());
            }
            // The settings were read: what the run sets is written once the folder can be.
            runOverlay.savesOnceWritable = runOverlay.newUserFile.isEmpty();
        }
    }
    // What the run could not read there it never writes over, even once it can: the whole
    // folder for a run on a new user's settings, else each entry it could not read.
    QStringList held;
    const bool newUser = runSettings() == RunSettings::NewUserNotSaved;
    if (newUser)
        held << QFileInfo(commonFile()).absolutePath();
    for (const StoreProblem &problem : problems) {
        const QString what = QString::fromLatin1(logged(problem.cause)) + QLatin1Char(':');
        if (!problem.holdsSettings) {
            qCInfo(lcCommonSetting).noquote() << "[Settings] data folder" << problem.path << what << problem.reason;
            continue;
        }
        const bool readable = problem.cause == StoreProblem::NotWritable;
        if (!newUser && !readable)
            held << problem.path;
        qCInfo(lcCommonSetting).noquote()
            << "[Settings]" << problem.path << what << problem.reason
            << (newUser || !readable ? "- nothing is written there this run" : "- written there once it can be");
    }
    SettingsFile::setHeldPaths(held);
    switch (runSettings()) {
    case RunSettings::NewUserNotSaved:
        qCInfo(lcCommonSetting) << "[Settings] this run uses a new user's settings and saves none";
        break;
    case RunSettings::StoredNotSaved:
        if (overlay().savesOnceWritable)
            qCInfo(lcCommonSetting) << "[Settings] this run uses the stored settings; what it sets is kept in memory "
                                       "and written as soon as the folder can be written";
        else
            qCInfo(lcCommonSetting) << "[Settings] this run uses the stored settings and saves none";
        break;
    case RunSettings::Saved:
        createCommonSettingsFile();
        SettingsFile::ensurePrivateFolder(paths().iconDirPath());
        break;
    }
    // A run that saves no settings leaves its files as they are, secrets' marks included, and a
    // read that finds one damaged makes nothing anew there.
    SettingsSecrets::setFilesWritable(runSettings() == RunSettings::Saved);
    SettingsFile::setRemadeOnRead(runSettings() == RunSettings::Saved);
    // Before anything reads a secret; also moves plain text left in the files. Never waits.
    if (secrets == Secrets::LoadNow)
        SettingsSecrets::load();
    return true;
}

CommonSettingController::RunSettings CommonSettingController::runSettings() const
{
    RunOverlay &runOverlay = overlay();
    QMutexLocker locker(&runOverlay.lock);
    if (!runOverlay.covers(commonFile()))
        return RunSettings::Saved;
    return runOverlay.newUserFile.isEmpty() ? RunSettings::StoredNotSaved : RunSettings::NewUserNotSaved;
}

QList<CommonSettingController::StoreProblem> CommonSettingController::storeProblems() const
{
    const SettingsPathProvider where = paths();
    QList<StoreProblem> problems;
    int error = 0;
    const auto add
        = [&problems, &error](const QString &path, const QString &reason, SettingsFile::Kind kind, bool settings) {
              const StoreProblem::Cause cause = causeOf(path, kind);
              problems.append({ path, reason, cause, settings,
                  cause == StoreProblem::Unreachable ? SettingsFile::closedFolderAbove(path) : QString(), error });
          };
    const QString folder = where.settingsDirPath();
    if (const QString reason = SettingsFile::accessProblem(folder, SettingsFile::Folder, &error); !reason.isEmpty()) {
        add(folder, reason, SettingsFile::Folder, true);
    } else if (QFileInfo(folder).isDir()) {
        // Each store file (settings, profiles, configuration) and the key images.
        const QFileInfoList entries = QDir(folder).entryInfoList({ QStringLiteral("*.plist"), QStringLiteral("icon") },
            QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
        for (const QFileInfo &entry : entries) {
            const auto kind = entry.fileName() == QLatin1String("icon") ? SettingsFile::Folder : SettingsFile::File;
            if (const QString reason = SettingsFile::accessProblem(entry.filePath(), kind, &error); !reason.isEmpty())
                add(entry.filePath(), reason, kind, true);
        }
    }
    for (const QString &data : where.dataDirPaths())
        if (const QString reason = SettingsFile::accessProblem(data, SettingsFile::Folder, &error); !reason.isEmpty())
            add(data, reason, SettingsFile::Folder, false);
    return problems;
}

bool CommonSettingController::settingsUnreadable() const
{
    const QList<StoreProblem> problems = storeProblems();
    return std::any_of(problems.cbegin(), problems.cend(), [](const StoreProblem &p) { return p.holdsSettings; });
}

void CommonSettingController::createCommonSettingsFile()
{
    if (settingsUnreadable())
        return;
    const QString path = commonFile();
    // An empty file holds nothing to lose; a damaged one is moved aside first.
    const bool damaged = SettingsFile::isDamaged(path);
    if (QFileInfo(path).size() > 0 && !damaged)
        return;
    const bool newUser = !QFileInfo::exists(path);
    const QString aside = damaged ? SettingsFile::keepDamagedAside(path) : QString();
    SettingsFile settingsFile(path, SettingsFile::ReadWrite);
    writeCreationValues(settingsFile.settings(), newUser);
    settingsFile.sync();
    if (newUser)
        return;
    // Its user's passwords and tokens are in the keyring still: what the file named goes back
    // into use once its values are set again, or the kept file is restored.
    const QString what = !damaged ? QStringLiteral("was empty")
        : aside.isEmpty()         ? QStringLiteral("could not be read (nor moved aside)")
                                  : QStringLiteral("could not be read; it is kept as %1").arg(aside);
    qCInfo(lcCommonSetting).noquote() << "[Settings]" << path << what
                                      << "- made anew from defaults; the passwords and tokens in the keyring are kept";
    // An emptied file lost its user's settings as a damaged one did: told the same way (a
    // damaged one was told as it was moved aside; an empty one has nothing to keep).
    if (!damaged)
        emit SettingsFile::notifier()->damagedFileKeptAside(path, QString(), false);
}

QString CommonSettingController::getStandardPath()
{
    return paths().standardPath();
}

QString getSettingsDirPath()
{
    return SettingsPathProvider::current().settingsDirPath();
}

// Version ----------------------------------------------------------------------------

QString CommonSettingController::getVersion() const
{
    return readValue(paths().configurationFilePath(), kGroupConfiguration, "Version", QString()).toString();
}

void CommonSettingController::setVersion(const QString &version)
{
    writeValue(paths().configurationFilePath(), kGroupConfiguration, "Version", version);
}

// Microphone effects -----------------------------------------------------------------

bool CommonSettingController::getEchoEnable()
{
    return readCommon(kGroupEffect, "echoEnable", false).toBool();
}

void CommonSettingController::setEchoEnable(bool enable)
{
    writeCommon(kGroupEffect, "echoEnable", enable);
}

void CommonSettingController::getEcho(KdEffect::Echo &echo)
{
    MicEffectJson::echoFromJson(readCommon(kGroupEffect, "echo", QString()).toString(), echo);
}

void CommonSettingController::setEcho(const KdEffect::Echo &echo)
{
    writeCommon(kGroupEffect, "echo", MicEffectJson::echoToJson(echo));
}

bool CommonSettingController::getReverbEnable()
{
    return readCommon(kGroupEffect, "reverbEnable", false).toBool();
}

void CommonSettingController::setReverbEnable(bool enable)
{
    writeCommon(kGroupEffect, "reverbEnable", enable);
}

void CommonSettingController::getReverbCurrentPresetId(int &preset)
{
    preset = readCommon(kGroupEffect, "reverbPresetId", 1).toInt();
}

void CommonSettingController::setReverbCurrentPresetId(int preset)
{
    writeCommon(kGroupEffect, "reverbPresetId", preset);
}

void CommonSettingController::getReverb(int preset, KdEffect::Reverb &reverb)
{
    MicEffectJson::reverbFromJson(
        readCommon(kGroupEffect, MicEffectJson::reverbKey(preset), QString()).toString(), reverb);
}

void CommonSettingController::setReverb(int preset, const KdEffect::Reverb &reverb)
{
    writeCommon(kGroupEffect, MicEffectJson::reverbKey(preset), MicEffectJson::reverbToJson(reverb));
}

bool CommonSettingController::getNoiseGateEnable()
{
    return readCommon(kGroupEffect, "noiseGateEnable", false).toBool();
}

void CommonSettingController::setNoiseGateEnable(bool enable)
{
    writeCommon(kGroupEffect, "noiseGateEnable", enable);
}

void CommonSettingController::getNoiseGate(KdEffect::NoiseGate &gate)
{
    MicEffectJson::noiseGateFromJson(readCommon(kGroupEffect, "noiseGate", QString()).toString(), gate);
}

void CommonSettingController::setNoiseGate(const KdEffect::NoiseGate &gate)
{
    writeCommon(kGroupEffect, "noiseGate", MicEffectJson::noiseGateToJson(gate));
}

bool CommonSettingController::getDRCEnable()
{
    return readCommon(kGroupEffect, "drcEnable", false).toBool();
}

void CommonSettingController::setDRCEnable(bool enable)
{
    writeCommon(kGroupEffect, "drcEnable", enable);
}

void CommonSettingController::getDRC(
    KdEffect::DynamicRangeCompression &first, KdEffect::DynamicRangeCompression &second, int &gain)
{
    const QVariantList values
        = readValues(commonFile(), kGroupEffect, { { "drc1", QString() }, { "drc2", QString() }, { "drcOutGain", 0 } });
    MicEffectJson::drcFromJson(values.at(0).toString(), first);
    MicEffectJson::drcFromJson(values.at(1).toString(), second);
    gain = values.at(2).toInt();
}

void CommonSettingController::setDRC(
    const KdEffect::DynamicRangeCompression &first, const KdEffect::DynamicRangeCompression &second, int gain)
{
    writeValues(commonFile(), kGroupEffect,
        { { "drc1", MicEffectJson::drcToJson(first) }, { "drc2", MicEffectJson::drcToJson(second) },
            { "drcOutGain", gain } });
}

bool CommonSettingController::getEqEnable()
{
    return readCommon(kGroupEffect, "eqEnable", false).toBool();
}

void CommonSettingController::setEqEnable(bool enable)
{
    writeCommon(kGroupEffect, "eqEnable", enable);
}

void CommonSettingController::getEQCurrentPresetId(int &preset)
{
    preset = readCommon(kGroupEffect, "eqPresetId", 0).toInt();
}

void CommonSettingController::setEQCurrentPresetId(int preset)
{
    writeCommon(kGroupEffect, "eqPresetId", preset);
}

void CommonSettingController::getEQ(int preset, KdEffect::Equalizer *bands)
{
    if (!bands)
        return;
    Entries keys;
    for (int band = 0; band < MicEffectJson::kEqBandCount; ++band)
        keys.append({ MicEffectJson::eqKey(preset, band), QString() });
    const QVariantList values = readValues(commonFile(), kGroupEffect, keys);
    for (int band = 0; band < MicEffectJson::kEqBandCount; ++band) {
        // A band that cannot be read comes back switched off.
        KdEffect::Equalizer record;
        record.type = 0;
        record.frequency = 10;
        record.gain = 0;
        record.q = 0.7;
        MicEffectJson::equalizerFromJson(values.at(band).toString(), record);
        bands[band] = record;
    }
}

void CommonSettingController::setEQ(int preset, const KdEffect::Equalizer *bands)
{
    if (!bands)
        return;
    Entries entries;
    for (int band = 0; band < MicEffectJson::kEqBandCount; ++band)
        entries.append({ MicEffectJson::eqKey(preset, band), MicEffectJson::equalizerToJson(bands[band]) });
    writeValues(commonFile(), kGroupEffect, entries);
}

void CommonSettingController::getEQ(int preset, int band, KdEffect::Equalizer &record)
{
    MicEffectJson::equalizerFromJson(
        readCommon(kGroupEffect, MicEffectJson::eqKey(preset, band), QString()).toString(), record);
}

void CommonSettingController::setEQ(int preset, int band, const KdEffect::Equalizer &record)
{
    writeCommon(kGroupEffect, MicEffectJson::eqKey(preset, band), MicEffectJson::equalizerToJson(record));
}

// Sign-in record ---------------------------------------------------------------------

AccessTokenInfo CommonSettingController::getAccessTokenInfo()
{
    const QVariantList values = readValues(commonFile(), kGroupToken,
        { { "userId", QString() }, { "email", QString() }, { "expireOn", QString() }, { "loginType", QString() } });
    AccessTokenInfo info;
    info.userId = values.at(0).toString();
    info.accessToken = readSecret(commonFile(), kGroupToken, "accessToken", QString());
    info.refreshToken = readSecret(commonFile(), kGroupToken, "refreshToken", QString());
    info.email = values.at(1).toString();
    info.expireOn = QDateTime::fromString(values.at(2).toString(), Qt::ISODate);
    info.loginType = values.at(3).toString();
    return info;
}

void CommonSettingController::setAccessTokenInfo(const AccessTokenInfo &info)
{
    writeSecret(commonFile(), kGroupToken, "accessToken", info.accessToken);
    writeSecret(commonFile(), kGroupToken, "refreshToken", info.refreshToken);
    // ISO 8601 to the second; a zone suffix only when the value carries one.
    writeValues(commonFile(), kGroupToken,
        { { "userId", info.userId }, { "email", info.email },
            { "expireOn", info.expireOn.isValid() ? info.expireOn.toString(Qt::ISODate) : QString() },
            { "loginType", info.loginType } });
}

void CommonSettingController::clearAccessTokenInfo()
{
    setAccessTokenInfo(AccessTokenInfo());
}

bool CommonSettingController::getKeepAutoLogin()
{
    return readCommon(kGroupToken, "keepAutoLogin", true).toBool();
}

void CommonSettingController::setKeepAutoLogin(const bool &keep)
{
    writeCommon(kGroupToken, "keepAutoLogin", keep);
}

// General properties -----------------------------------------------------------------

bool CommonSettingController::getFirstRun()
{
    // Conservative: a folder that is there but cannot be read may well hold a past run's
    // settings, and the guide for a new user would only add to the confusion.
    if (settingsUnreadable())
        return false;
    return readCommon(kGroupProperty, "firstRun", true).toBool();
}

void CommonSettingController::setFirstRun(bool firstRun)
{
    writeCommon(kGroupProperty, "firstRun", firstRun);
}

QString CommonSettingController::getFileDialogDir()
{
    const QString dir = readCommon(kGroupProperty, "fileDialogDir", QString()).toString();
    return dir.isEmpty() ? defaultPictureFolder() : dir;
}

void CommonSettingController::setFileDialogDir(const QString &dir)
{
    writeCommon(kGroupProperty, "fileDialogDir", dir);
}

int CommonSettingController::getWidgetsPage()
{
    return readCommon(kGroupProperty, "widgetsPage", 2).toInt();
}

void CommonSettingController::setWidgetsPage(int page)
{
    writeCommon(kGroupProperty, "widgetsPage", page);
}

// Screen -----------------------------------------------------------------------------

int CommonSettingController::getPowerSaving()
{
    return readCommon(kGroupScreen, "powerSaving", 0).toInt();
}

void CommonSettingController::setPowerSaving(int seconds)
{
    writeCommon(kGroupScreen, "powerSaving", seconds);
}

int CommonSettingController::getScreenBrightness()
{
    return readCommon(kGroupScreen, "brightness", 0).toInt();
}

void CommonSettingController::setScreenBrightness(int brightness)
{
    writeCommon(kGroupScreen, "brightness", brightness);
}

int CommonSettingController::getScreenGridAlpha()
{
    return readCommon(kGroupScreen, "gridAlpha", 0).toInt();
}

void CommonSettingController::setScreenGridAlpha(int alpha)
{
    writeCommon(kGroupScreen, "gridAlpha", alpha);
}

bool CommonSettingController::getScreenGridAutoHide()
{
    return readCommon(kGroupScreen, "gridAutoHide", false).toBool();
}

void CommonSettingController::setScreenGridAutoHide(bool autoHide)
{
    writeCommon(kGroupScreen, "gridAutoHide", autoHide);
}

QString CommonSettingController::getScreenBgSetting()
{
    return readCommon(kGroupScreen, "bgSetting", kMissingText).toString();
}

void CommonSettingController::setScreenBgSetting(const QString &setting)
{
    writeCommon(kGroupScreen, "bgSetting", setting);
}

QStringList CommonSettingController::getScreenBgThemes()
{
    const QString text = readCommon(kGroupScreen, "bgThemes", QString()).toString();
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    QStringList themes;
    if (!document.isObject())
        return themes;
    for (const QJsonValue &theme : document.object().value(QLatin1String("themes")).toArray())
        themes << theme.toString();
    return themes;
}

void CommonSettingController::addScreenBgThemes(const QStringList &themes)
{
    // Replaces the stored list: the caller passes the whole list.
    const QJsonObject object { { "themes", QJsonArray::fromStringList(themes) } };
    writeCommon(kGroupScreen, "bgThemes", QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Indented)));
}

// Lights -----------------------------------------------------------------------------

QString CommonSettingController::getLedSetting(LED_SETTING_ID id)
{
    const QString key = ledKey(id);
    if (key.isEmpty())
        return QString();
    return readCommon(kGroupLed, key, kMissingText).toString();
}

void CommonSettingController::setLedSetting(LED_SETTING_ID id, const QString &setting)
{
    const QString key = ledKey(id);
    if (key.isEmpty())
        return; // no such light: nothing to store
    writeCommon(kGroupLed, key, setting);
}

bool CommonSettingController::getStreamFirst()
{
    return readCommon(kGroupLed, "isStreamFirst", false).toBool();
}

void CommonSettingController::setStreamFirst(bool streamFirst)
{
    writeCommon(kGroupLed, "isStreamFirst", streamFirst);
}

// Audio set-up -----------------------------------------------------------------------

QString CommonSettingController::getAudioSampleRate()
{
    return readCommon(kGroupAudio, "sampleRate", kMissingText).toString();
}

void CommonSettingController::setAudioSampleRate(const QString &format)
{
    writeCommon(kGroupAudio, "sampleRate", format);
}

int CommonSettingController::getLineoutSource()
{
    return readCommon(kGroupAudio, "lineoutSource", 0).toInt();
}

void CommonSettingController::setLineoutSource(int source)
{
    writeCommon(kGroupAudio, "lineoutSource", source);
}

int CommonSettingController::getMicSource()
{
    return readCommon(kGroupAudio, "micSource", 1).toInt();
}

void CommonSettingController::setMicSource(int source)
{
    writeCommon(kGroupAudio, "micSource", source);
}

int CommonSettingController::getMicType()
{
    return readCommon(kGroupAudio, "micType", 0).toInt();
}

void CommonSettingController::setMicType(int type)
{
    writeCommon(kGroupAudio, "micType", type);
    reportUsage(KdAnalytics::kActionMicType, micTypeLabel(type));
}

int CommonSettingController::getMicGain()
{
    return readCommon(kGroupAudio, "micGain", 0).toInt();
}

void CommonSettingController::setMicGain(int gain)
{
    writeCommon(kGroupAudio, "micGain", gain);
    reportUsage(KdAnalytics::kActionMicVolume, QString::number(gain));
}

namespace {
QMutex &usageReporterLock()
{
    static QMutex lock;
    return lock;
}

CommonSettingController::UsageReporter &usageReporter()
{
    static CommonSettingController::UsageReporter reporter;
    return reporter;
}
} // namespace

void CommonSettingController::setUsageReporter(UsageReporter reporter)
{
    QMutexLocker locker(&usageReporterLock());
    usageReporter() = std::move(reporter);
}

void CommonSettingController::reportUsage(const QString &action, const QString &label)
{
    UsageReporter reporter;
    {
        QMutexLocker locker(&usageReporterLock());
        reporter = usageReporter();
    }
    if (reporter)
        reporter(KdAnalytics::kCategoryAudioMixer, action, label, 0);
}

// Confirmation switches --------------------------------------------------------------

bool CommonSettingController::getPluginDeleteTip()
{
    return readCommon(kGroupTip, "tip", false).toBool();
}

void CommonSettingController::setPluginDeleteTip(bool tip)
{
    writeCommon(kGroupTip, "tip", tip);
}

bool CommonSettingController::getPluginOverwriteTip()
{
    return readCommon(kGroupTip, "overwrite", false).toBool();
}

void CommonSettingController::setPluginOverwriteTip(bool tip)
{
    writeCommon(kGroupTip, "overwrite", tip);
}

// Streaming applications -------------------------------------------------------------

void CommonSettingController::getStreamlabsToken(QString &token, int &port)
{
    token = readSecret(commonFile(), kGroupStreamlabs, "token", kMissingText);
    port = readCommon(kGroupStreamlabs, "port", -1).toInt();
}

void CommonSettingController::setStreamlabsToken(const QString &token, int port)
{
    writeSecret(commonFile(), kGroupStreamlabs, "token", token);
    writeCommon(kGroupStreamlabs, "port", port);
}

void CommonSettingController::getObsWebSocketsInfo(int &port, QString &password)
{
    port = readCommon(kGroupObs, "port", -1).toInt();
    password = readSecret(commonFile(), kGroupObs, "password", kMissingText);
}

void CommonSettingController::setObsWebSocketsInfo(int &port, QString &password)
{
    writeSecret(commonFile(), kGroupObs, "password", password);
    writeCommon(kGroupObs, "port", port);
}

// Consents, language, engineering mode -----------------------------------------------

QString CommonSettingController::getInstalledGAFileName() const
{
    const QString path = paths().consentFilePath();
    qCDebug(lcCommonSetting) << Q_FUNC_INFO << "Installed GA Privacy Configuration Filename" << path;
    return path;
}

int CommonSettingController::getInstallUserGa()
{
    // A few bytes the installer wrote: a FIFO or a device in its place, or a file far larger than
    // that, is not read (nor waited on), and stays.
    const QString path = getInstalledGAFileName();
    QByteArray bytes;
    int error = 0;
    const RegularFile::Result read = RegularFile::read(path, kMostConsentBytes, bytes, &error);
    if (read != RegularFile::Read) {
        if (read != RegularFile::NotThere)
            qCInfo(lcCommonSetting).noquote()
                << "[Settings] the installer's consent file" << path
                << "is not read:" << RegularFile::describe(read, kMostConsentBytes, error);
        return -1;
    }
    QTextStream stream(&bytes, QIODevice::ReadOnly);
    while (!stream.atEnd()) {
        const QString line = stream.readLine();
        if (line.contains(QLatin1Char('1')) || line.contains(QLatin1String("true")))
            return 1;
    }
    return 0;
}

bool CommonSettingController::getUserGa()
{
    const int installed = getInstallUserGa();
    if (installed != -1) {
        setUserGa(installed == 1);
        // Taken over once: the answer now lives in the settings file.
        QFile::remove(getInstalledGAFileName());
    }
    return readCommon(kGroupUserGa, "userGa", false).toBool();
}

void CommonSettingController::setUserGa(bool consent)
{
    writeCommon(kGroupUserGa, "userGa", consent);
}

bool CommonSettingController::getUserBetaRelease()
{
    return readCommon(kGroupBeta, "userBetaRelease", false).toBool();
}

void CommonSettingController::setUserBetaRelease(bool beta)
{
    writeCommon(kGroupBeta, "userBetaRelease", beta);
}

int CommonSettingController::getLanguage()
{
    return readCommon(kGroupAppConfiguration, "Language", -1).toInt();
}

void CommonSettingController::setLanguage(int language)
{
    writeCommon(kGroupAppConfiguration, "Language", language);
}

bool CommonSettingController::getEngineeringMode()
{
    return readCommon(kGroupProperty, "engineeringMode", false).toBool();
}

void CommonSettingController::setEngineeringMode(bool on)
{
    writeCommon(kGroupProperty, "engineeringMode", on);
}

// Configuration files ----------------------------------------------------------------

QString CommonSettingController::getGoogleAnalyticsTrackId() const
{
    const QString path = paths().googleAnalyticsFilePath();
    qCDebug(lcCommonSetting) << Q_FUNC_INFO << "GA setting file name" << path;
    return readValue(path, kGroupAnalytics, "TrackId", QString()).toString();
}

void CommonSettingController::setGoogleAnalyticsTrackId(const QString &trackId)
{
    const QString path = paths().googleAnalyticsFilePath();
    qCDebug(lcCommonSetting) << Q_FUNC_INFO << "GA setting file name" << path;
    writeValue(path, kGroupAnalytics, "TrackId", trackId);
}

QString CommonSettingController::getGoogleAnalyticsCollectorUrl() const
{
    const QString fallback(KdApp::kAnalyticsCollectorUrl);
    return readValue(paths().googleAnalyticsFilePath(), kGroupAnalytics, "CollectorUrl", fallback).toString();
}

void CommonSettingController::setGoogleAnalyticsCollectorUrl(const QString &url)
{
    writeValue(paths().googleAnalyticsFilePath(), kGroupAnalytics, "CollectorUrl", url);
}

void CommonSettingController::setSpotifyInfo(const QJsonObject &info)
{
    const QString file = paths().spotifyConfigurationFilePath();
    Entries plain;
    for (const char *name : kSpotifyKeys) {
        const QString key = QString::fromLatin1(name);
        // A missing member or one that is not a string empties the key.
        const QString value = info.value(key).toString();
        if (isSpotifySecret(key))
            writeSecret(file, kGroupSpotify, key, value);
        else
            plain.append({ key, value });
    }
    writeValues(file, kGroupSpotify, plain);
}

QString CommonSettingController::getSpotifyAccountsUrl()
{
    return readValue(paths().spotifyConfigurationFilePath(), kGroupSpotifyService, "AccountsUrl",
        QStringLiteral("https://accounts.spotify.com"))
        .toString();
}

void CommonSettingController::setSpotifyAccountsUrl(const QString &url)
{
    writeValue(paths().spotifyConfigurationFilePath(), kGroupSpotifyService, "AccountsUrl", url);
}

QString CommonSettingController::getSpotifyApiUrl()
{
    return readValue(paths().spotifyConfigurationFilePath(), kGroupSpotifyService, "ApiUrl",
        QStringLiteral("https://api.spotify.com"))
        .toString();
}

void CommonSettingController::setSpotifyApiUrl(const QString &url)
{
    writeValue(paths().spotifyConfigurationFilePath(), kGroupSpotifyService, "ApiUrl", url);
}

QString CommonSettingController::getSpotifyClientId()
{
    return readValue(paths().spotifyConfigurationFilePath(), kGroupSpotifyService, "ClientId", QString())
        .toString()
        .trimmed();
}

void CommonSettingController::setSpotifyClientId(const QString &clientId)
{
    writeValue(paths().spotifyConfigurationFilePath(), kGroupSpotifyService, "ClientId", clientId);
}

void CommonSettingController::getSpotifyInfo(QJsonObject &info)
{
    const QString file = paths().spotifyConfigurationFilePath();
    for (const char *name : kSpotifyKeys) {
        const QString key = QString::fromLatin1(name);
        info.insert(key,
            isSpotifySecret(key) ? readSecret(file, kGroupSpotify, key, QString())
                                 : readValue(file, kGroupSpotify, key, QString()).toString());
    }
}

void CommonSettingController::getLogLevels(QString &levels)
{
    const QString path = paths().configurationFilePath();
    qCDebug(lcCommonSetting) << path;
    levels = readValue(path, kGroupConfiguration, "LogLevels", QString()).toString();
}

// Service addresses and client credentials --------------------------------------------

namespace {

QString readConfiguration(const QString &key, const QString &fallback)
{
    return readValue(paths().configurationFilePath(), kGroupConfiguration, key, fallback).toString();
}

void writeConfiguration(const QString &key, const QString &value)
{
    writeValue(paths().configurationFilePath(), kGroupConfiguration, key, value);
}

} // namespace

QString CommonSettingController::getCloudAccountUrl() const
{
    return readConfiguration("CloudAccountUrl", QString());
}

void CommonSettingController::setCloudAccountUrl(const QString &url)
{
    writeConfiguration("CloudAccountUrl", url);
}

QString CommonSettingController::getWebSiteUrl() const
{
    return readConfiguration("WebSiteUrl", QString());
}

void CommonSettingController::setWebSiteUrl(const QString &url)
{
    writeConfiguration("WebSiteUrl", url);
}

QString CommonSettingController::getSoftwareInfoUrl() const
{
    return readConfiguration("SoftwareInfoUrl", QString());
}

void CommonSettingController::setSoftwareInfoUrl(const QString &url)
{
    writeConfiguration("SoftwareInfoUrl", url);
}

QString CommonSettingController::getDriverStorageUrl() const
{
    return readConfiguration("DriverStorageUrl", QStringLiteral("https://download.quorvex.com"));
}

void CommonSettingController::setDriverStorageUrl(const QString &url)
{
    writeConfiguration("DriverStorageUrl", url);
}

QString CommonSettingController::getDriverInstallerSha256() const
{
    return readConfiguration("DriverInstallerSha256", QString());
}

void CommonSettingController::setDriverInstallerSha256(const QString &hex)
{
    writeConfiguration("DriverInstallerSha256", hex);
}

QString CommonSettingController::getSupportApiUrl() const
{
    return readConfiguration("SupportApiUrl", QString());
}

void CommonSettingController::setSupportApiUrl(const QString &url)
{
    writeConfiguration("SupportApiUrl", url);
}

QString CommonSettingController::getNetworkProbeUrl() const
{
    return readConfiguration("NetworkProbeUrl", QString());
}

void CommonSettingController::setNetworkProbeUrl(const QString &url)
{
    writeConfiguration("NetworkProbeUrl", url);
}

QString CommonSettingController::getSupportMailbox() const
{
    return readConfiguration("SupportMailbox", QStringLiteral("support@quorvex.com"));
}

void CommonSettingController::setSupportMailbox(const QString &mailbox)
{
    writeConfiguration("SupportMailbox", mailbox);
}

QString CommonSettingController::getCloudClientId() const
{
    return readConfiguration("CloudClientId", KdApp::kCloudClientId);
}

void CommonSettingController::setCloudClientId(const QString &clientId)
{
    writeConfiguration("CloudClientId", clientId);
}

QString CommonSettingController::getCloudClientSecret() const
{
    return readConfiguration("CloudClientSecret", KdApp::kCloudClientSecret);
}

void CommonSettingController::setCloudClientSecret(const QString &secret)
{
    writeConfiguration("CloudClientSecret", secret);
}

#include "settings/CommonSettingController.h"

#include "device/KdStrings.h"
#include "profiles/MicEffectJson.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsPathProvider.h"
#include "settings/SettingsSecrets.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QMutex>
#include <QStandardPaths>
#include <QTextStream>

#include <algorithm>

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

QVariant readValue(const QString &file, const QString &group, const QString &key, const QVariant &missing)
{
    SettingsFile settingsFile(file, SettingsFile::ReadOnly);
    QSettings &settings = settingsFile.settings();
    settings.beginGroup(group);
    return settings.value(key, missing);
}

void writeValue(const QString &file, const QString &group, const QString &key, const QVariant &value)
{
    SettingsFile settingsFile(file, SettingsFile::ReadWrite);
    QSettings &settings = settingsFile.settings();
    settings.beginGroup(group);
    // Storing what the file already holds (the console's set-up stores back every value it
    // has just read) would only rewrite the file and flush it to disk, on the main thread.
    const QVariant stored = settings.value(key);
    if (stored.isValid() && stored.userType() == value.userType() && stored == value)
        return;
    settings.setValue(key, value);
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

void writeCreationValues(QSettings &settings)
{
    settings.beginGroup(kGroupProperty);
    settings.setValue("created", QDate::currentDate().toString(Qt::ISODate));
    settings.setValue("firstRun", true);
    settings.setValue("engineeringMode", false);
    settings.setValue("fileDialogDir", defaultPictureFolder());
    settings.endGroup();

    settings.beginGroup(kGroupScreen);
    settings.setValue("powerSaving", 1200);
    settings.setValue("brightness", 50);
    settings.setValue("gridAlpha", 50);
    settings.setValue("gridAutoHide", false);
    settings.setValue("bgSetting", QString(KdDefaults::kBackgroundSetting));
    settings.endGroup();

    settings.beginGroup(kGroupLed);
    settings.setValue("button", QString(KdDefaults::kLedButton));
    settings.setValue("knob", QString(KdDefaults::kLedKnob));
    settings.setValue("aura", QString(KdDefaults::kLedAura));
    settings.setValue("record", QString(KdDefaults::kLedRecord));
    settings.setValue("stream", QString(KdDefaults::kLedStream));
    settings.setValue("isStreamFirst", true);
    settings.endGroup();

    settings.beginGroup(kGroupAudio);
    settings.setValue("sampleRate", kAudioFormatDefault);
    settings.setValue("lineoutSource", 1);
    settings.setValue("micSource", 1);
    settings.setValue("micType", 0);
    settings.setValue("micGain", 15);
    settings.endGroup();

    settings.beginGroup(kGroupEffect);
    settings.setValue("echoEnable", false);
    settings.setValue("echo", MicEffectJson::echoToJson(MicEffectJson::factoryEcho()));
    settings.setValue("reverbEnable", false);
    for (int preset = 0; preset < MicEffectJson::kReverbPresetCount; ++preset)
        settings.setValue(MicEffectJson::reverbKey(preset), MicEffectJson::factoryReverbText(preset));
    settings.setValue("noiseGateEnable", false);
    settings.setValue("noiseGate", MicEffectJson::noiseGateToJson(MicEffectJson::factoryNoiseGate()));
    settings.setValue("drcEnable", false);
    settings.setValue("drc1", MicEffectJson::drcToJson(MicEffectJson::factoryDrc1()));
    settings.setValue("drc2", MicEffectJson::drcToJson(MicEffectJson::factoryDrc2()));
    settings.setValue("drcOutGain", MicEffectJson::kFactoryDrcOutGain);
    settings.setValue("eqEnable", false);
    for (int preset = 0; preset < MicEffectJson::kEqPresetCount; ++preset)
        for (int band = 0; band < MicEffectJson::kEqBandCount; ++band)
            settings.setValue(MicEffectJson::eqKey(preset, band), MicEffectJson::factoryEqText(preset, band));
    settings.endGroup();

    settings.beginGroup(kGroupStreamlabs);
    SettingsSecrets::write(settings, "token", QString());
    settings.setValue("port", -1);
    settings.endGroup();
}

} // namespace

CommonSettingController *CommonSettingController::getInstance()
{
    // A function-local static makes the first creation safe from any thread; the store
    // has no state, so it lives until the process ends.
    static CommonSettingController *const instance = [] {
        static CommonSettingController store;
        m_pInstance = &store;
        return m_pInstance;
    }();
    return instance;
}

bool CommonSettingController::init(Secrets secrets)
{
    const QList<StoreProblem> problems = storeProblems();
    for (const StoreProblem &problem : problems) {
        if (problem.holdsSettings)
            qCInfo(lcCommonSetting).noquote()
                << "[Settings]" << problem.path << "cannot be read or written:" << problem.reason
                << "- the settings and profiles stored there are not shown and nothing is written there; "
                   "this run starts from the defaults";
        else
            qCInfo(lcCommonSetting).noquote()
                << "[Settings] data folder" << problem.path << "cannot be read or written:" << problem.reason;
    }
    // A settings folder that could not be read gets no defaults written into it.
    if (!settingsUnreadable()) {
        createCommonSettingsFile();
        SettingsFile::ensurePrivateFolder(paths().iconDirPath());
    }
    // Before anything reads a secret; also moves plain text left in the files.
    if (secrets == Secrets::LoadNow)
        SettingsSecrets::load();
    return true;
}

QList<CommonSettingController::StoreProblem> CommonSettingController::storeProblems() const
{
    const SettingsPathProvider where = paths();
    QList<StoreProblem> problems;
    const QString folder = where.settingsDirPath();
    if (const QString reason = SettingsFile::accessProblem(folder, SettingsFile::Folder); !reason.isEmpty()) {
        problems.append({ folder, reason, true });
    } else if (QFileInfo(folder).isDir()) {
        // Each store file (settings, profiles, configuration) and the key images.
        const QFileInfoList entries = QDir(folder).entryInfoList({ QStringLiteral("*.plist"), QStringLiteral("icon") },
            QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
        for (const QFileInfo &entry : entries) {
            const auto kind = entry.fileName() == QLatin1String("icon") ? SettingsFile::Folder : SettingsFile::File;
            if (const QString reason = SettingsFile::accessProblem(entry.filePath(), kind); !reason.isEmpty())
                problems.append({ entry.filePath(), reason, true });
        }
    }
    for (const QString &data : where.dataDirPaths())
        if (const QString reason = SettingsFile::accessProblem(data, SettingsFile::Folder); !reason.isEmpty())
            problems.append({ data, reason, false });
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
    // An empty file holds nothing to lose; a damaged one is moved aside on opening.
    if (QFileInfo(path).size() > 0 && !SettingsFile::isDamaged(path))
        return;
    SettingsFile settingsFile(path, SettingsFile::ReadWrite);
    writeCreationValues(settingsFile.settings());
    settingsFile.sync();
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

namespace {

QString readEffectText(QSettings &settings, const QString &key)
{
    return settings.value(key, QString()).toString();
}

} // namespace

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
    SettingsFile settingsFile(commonFile(), SettingsFile::ReadOnly);
    QSettings &settings = settingsFile.settings();
    settings.beginGroup(kGroupEffect);
    MicEffectJson::drcFromJson(readEffectText(settings, "drc1"), first);
    MicEffectJson::drcFromJson(readEffectText(settings, "drc2"), second);
    gain = settings.value("drcOutGain", 0).toInt();
    settings.endGroup();
}

void CommonSettingController::setDRC(
    const KdEffect::DynamicRangeCompression &first, const KdEffect::DynamicRangeCompression &second, int gain)
{
    SettingsFile settingsFile(commonFile(), SettingsFile::ReadWrite);
    QSettings &settings = settingsFile.settings();
    settings.beginGroup(kGroupEffect);
    settings.setValue("drc1", MicEffectJson::drcToJson(first));
    settings.setValue("drc2", MicEffectJson::drcToJson(second));
    settings.setValue("drcOutGain", gain);
    settings.endGroup();
    settingsFile.sync();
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
    SettingsFile settingsFile(commonFile(), SettingsFile::ReadOnly);
    QSettings &settings = settingsFile.settings();
    settings.beginGroup(kGroupEffect);
    for (int band = 0; band < MicEffectJson::kEqBandCount; ++band) {
        // A band that cannot be read comes back switched off.
        KdEffect::Equalizer record;
        record.type = 0;
        record.frequency = 10;
        record.gain = 0;
        record.q = 0.7;
        MicEffectJson::equalizerFromJson(readEffectText(settings, MicEffectJson::eqKey(preset, band)), record);
        bands[band] = record;
    }
    settings.endGroup();
}

void CommonSettingController::setEQ(int preset, const KdEffect::Equalizer *bands)
{
    if (!bands)
        return;
    SettingsFile settingsFile(commonFile(), SettingsFile::ReadWrite);
    QSettings &settings = settingsFile.settings();
    settings.beginGroup(kGroupEffect);
    for (int band = 0; band < MicEffectJson::kEqBandCount; ++band)
        settings.setValue(MicEffectJson::eqKey(preset, band), MicEffectJson::equalizerToJson(bands[band]));
    settings.endGroup();
    settingsFile.sync();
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
    SettingsFile settingsFile(commonFile(), SettingsFile::ReadOnly);
    QSettings &settings = settingsFile.settings();
    settings.beginGroup(kGroupToken);
    AccessTokenInfo info;
    info.userId = settings.value("userId", QString()).toString();
    info.accessToken = SettingsSecrets::read(settings, "accessToken", QString());
    info.refreshToken = SettingsSecrets::read(settings, "refreshToken", QString());
    info.email = settings.value("email", QString()).toString();
    info.expireOn = QDateTime::fromString(settings.value("expireOn", QString()).toString(), Qt::ISODate);
    info.loginType = settings.value("loginType", QString()).toString();
    return info;
}

void CommonSettingController::setAccessTokenInfo(const AccessTokenInfo &info)
{
    SettingsFile settingsFile(commonFile(), SettingsFile::ReadWrite);
    QSettings &settings = settingsFile.settings();
    settings.beginGroup(kGroupToken);
    settings.setValue("userId", info.userId);
    SettingsSecrets::write(settings, "accessToken", info.accessToken);
    SettingsSecrets::write(settings, "refreshToken", info.refreshToken);
    settings.setValue("email", info.email);
    // ISO 8601 to the second; a zone suffix only when the value carries one.
    settings.setValue("expireOn", info.expireOn.isValid() ? info.expireOn.toString(Qt::ISODate) : QString());
    settings.setValue("loginType", info.loginType);
    settings.endGroup();
    settingsFile.sync();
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
    SettingsFile settingsFile(commonFile(), SettingsFile::ReadOnly);
    QSettings &settings = settingsFile.settings();
    settings.beginGroup(kGroupStreamlabs);
    token = SettingsSecrets::read(settings, "token", kMissingText);
    port = settings.value("port", -1).toInt();
}

void CommonSettingController::setStreamlabsToken(const QString &token, int port)
{
    SettingsFile settingsFile(commonFile(), SettingsFile::ReadWrite);
    QSettings &settings = settingsFile.settings();
    settings.beginGroup(kGroupStreamlabs);
    SettingsSecrets::write(settings, "token", token);
    settings.setValue("port", port);
    settings.endGroup();
    settingsFile.sync();
}

void CommonSettingController::getObsWebSocketsInfo(int &port, QString &password)
{
    SettingsFile settingsFile(commonFile(), SettingsFile::ReadOnly);
    QSettings &settings = settingsFile.settings();
    settings.beginGroup(kGroupObs);
    port = settings.value("port", -1).toInt();
    password = SettingsSecrets::read(settings, "password", kMissingText);
}

void CommonSettingController::setObsWebSocketsInfo(int &port, QString &password)
{
    SettingsFile settingsFile(commonFile(), SettingsFile::ReadWrite);
    QSettings &settings = settingsFile.settings();
    settings.beginGroup(kGroupObs);
    SettingsSecrets::write(settings, "password", password);
    settings.setValue("port", port);
    settings.endGroup();
    settingsFile.sync();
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
    QFile file(getInstalledGAFileName());
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return -1;
    QTextStream stream(&file);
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
    SettingsFile settingsFile(paths().spotifyConfigurationFilePath(), SettingsFile::ReadWrite);
    QSettings &settings = settingsFile.settings();
    settings.beginGroup(kGroupSpotify);
    for (const char *name : kSpotifyKeys) {
        const QString key = QString::fromLatin1(name);
        // A missing member or one that is not a string empties the key.
        const QString value = info.value(key).toString();
        if (isSpotifySecret(key))
            SettingsSecrets::write(settings, key, value);
        else
            settings.setValue(key, value);
    }
    settings.endGroup();
    settingsFile.sync();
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
    SettingsFile settingsFile(paths().spotifyConfigurationFilePath(), SettingsFile::ReadOnly);
    QSettings &settings = settingsFile.settings();
    settings.beginGroup(kGroupSpotify);
    for (const char *name : kSpotifyKeys) {
        const QString key = QString::fromLatin1(name);
        info.insert(key,
            isSpotifySecret(key) ? SettingsSecrets::read(settings, key, QString())
                                 : settings.value(key, QString()).toString());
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

/*
 * Opens a web address with the desktop's handler. Title, image and address are kept as optionals,
 * so that a value that was never given can be told apart from an empty one. init without data sets
 * built-in defaults, and init with data takes either a preset or a stored payload.
 * connectValueSignals keeps the three values in step with the page. pluginWidget and the
 * destructor write them back through saveProfile, and trigger hands the address to the static
 * openAddress.
 */
#include "plugins/System/PluginOpenUrl.h"

#include "platform/DesktopOpener.h"
#include "platform/KeyInjector.h"
#include "plugins/System/SystemKeyFace.h"
#include "plugins/System/WidgetIconPluginOpenUrl.h"
#include "plugins/System/WidgetPluginOpenUrl.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QTimer>
#include <QUrl>

#include <X11/keysym.h>

namespace {
Q_LOGGING_CATEGORY(lcOpenUrl, "orvel.plugins.system.openurl")

const QString kDefaultTitle = QStringLiteral("URL");
const QString kDefaultImage = QStringLiteral(":/images/mainpage_btn_url.png");

SystemButtonInfo openUrlInfo()
{
    SystemButtonInfo info;
    info.defaultTitle = kDefaultTitle;
    info.defaultImage = kDefaultImage;
    info.createLabel = QStringLiteral("Website");
    info.executeLabel = QStringLiteral("PluginSystemWebsite");
    info.keyDownKey = QStringLiteral("success");
    info.keyDownText = QStringLiteral("test to show key down success message");
    info.headingKey = QStringLiteral("lblPluginImageBarHotkey");
    info.requestsSettings = false;
    info.appliesStoredSettings = false;
    return info;
}

// The address as typed when it names its scheme; a bare host name ("www.example.org",
// "localhost:8080/x") has none the desktop could open it with, and is a web address.
QUrl webAddress(const QString &address)
{
    // asTyped keeps the untrimmed text and is what comes back when the address names its scheme;
    // for example "mailto:a@b" keeps the scheme mailto, because with https in front it gives no
    // port.
    const QUrl asTyped(address, QUrl::TolerantMode);
    const QString trimmed = address.trimmed();
    // An empty or all-blank address is returned as parsed, with no https added.
    if (trimmed.isEmpty())
        return asTyped;
    const QUrl asWeb(QStringLiteral("https://") + trimmed, QUrl::TolerantMode);
    // "host:8080" reads as the scheme "host"; with https in front it has a port.
    if (asTyped.scheme().isEmpty() || (asWeb.port() != -1 && !trimmed.contains(QLatin1String("://"))))
        return asWeb;
    return asTyped;
}

// A missing key gives nullopt and a present key gives its string; a non-string value such as a
// number gives an empty string, not nullopt.
std::optional<QString> optionalText(const QJsonObject &object, const char *key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (value.isUndefined())
        return std::nullopt;
    return value.toString();
}
} // namespace

const QString PluginOpenUrl::kCategory = QStringLiteral("com.quorvex.system.openurl");
// The first function key's address in the shipped default profile.
const QString PluginOpenUrl::kHomePage = QStringLiteral("https://www.quorvex.com/");

PluginOpenUrl::PluginOpenUrl(QObject *parent)
    : SystemButtonPlugin(new WidgetIconPluginOpenUrl, new WidgetPluginOpenUrl, openUrlInfo())
{
    Q_UNUSED(parent)
}

// An instance that never got an id saves nothing. Values that were never set are saved as empty
// strings, whereas pluginWidget skips the save unless both title and address are set.
PluginOpenUrl::~PluginOpenUrl()
{
    if (m_id.isEmpty())
        return;
    QJsonObject settings { { QStringLiteral("Title"), m_title.value_or(QString()) },
        { QStringLiteral("ImagePath"), m_imagePath.value_or(QString()) },
        { QStringLiteral("Url"), m_url.value_or(QString()) } };
    saveProfile(settings);
}

// The page only gets the id when it exists. This path passes true to setUp, the data-carrying path
// false.
bool PluginOpenUrl::init(const QString &id)
{
    m_id = id;
    if (m_page)
        page()->setInstanceId(id);
    m_url = kHomePage;
    m_title = kDefaultTitle;
    m_imagePath = kDefaultImage;
    return setUp(true);
}

bool PluginOpenUrl::init(const QString &id, const QJsonObject &initData)
{
    m_id = id;
    if (m_page)
        page()->setInstanceId(id);
    if (initData.contains(QStringLiteral("preset"))) {
        // A preset wins over stored settings beside it.
        const QJsonObject preset = initData.value(QStringLiteral("preset")).toObject();
        // A preset must have both title and url or init fails; its icon may be missing and then
        // stays nullopt.
        if (!preset.contains(QStringLiteral("title")) || !preset.contains(QStringLiteral("url"))) {
            qCWarning(lcOpenUrl) << "a preset without title or address";
            return false;
        }
        m_title = optionalText(preset, "title");
        m_url = optionalText(preset, "url");
        m_imagePath = optionalText(preset, "icon");
    } else if (initData.contains(QStringLiteral("payload"))) {
        const QJsonObject stored = initData.value(QStringLiteral("payload")).toObject();
        m_title = optionalText(stored, "Title");
        m_url = optionalText(stored, "Url");
        m_imagePath = optionalText(stored, "ImagePath");
    } else {
        // Data with neither "preset" nor "payload" falls back to the defaults of init(id).
        return init(id);
    }
    qCDebug(lcOpenUrl) << "[Plugin Open Url][Init With Params]" << initData.keys();
    return setUp(false);
}

QJsonObject PluginOpenUrl::uiPayload(bool initial) const
{
    Q_UNUSED(initial)
    QJsonObject ui = commonUi(m_title.value_or(QString()), m_imagePath.value_or(QString()));
    ui.insert(QStringLiteral("lblPluginOpenUrl"), QCoreApplication::translate("PluginOpenUrl", "LAB_PLUGIN_URL"));
    ui.insert(QStringLiteral("txtEditPluginURL"), m_url.value_or(QString()));
    return ui;
}

void PluginOpenUrl::connectValueSignals()
{
    auto *urlPage = static_cast<WidgetPluginOpenUrl *>(page());
    connect(urlPage, &WidgetPluginOpenUrl::urlDidChange, this, &PluginOpenUrl::setUrl);
    // Title and image edits on the page set the optionals, so they count as set for the next
    // write-back.
    connect(urlPage, &SystemSettingsPage::titleDidChange, this, [this](const QString &title) { m_title = title; });
    connect(urlPage, &SystemSettingsPage::imageDidChange, this, [this](const QString &path) { m_imagePath = path; });
}

void PluginOpenUrl::setUrl(const QString &url)
{
    m_url = url;
}

QWidget *PluginOpenUrl::pluginWidget()
{
    // Every fetch of the face writes the settings back: this turns presets into stored settings.
    if (m_url && m_title) {
        QJsonObject settings { { QStringLiteral("Title"), *m_title }, { QStringLiteral("Url"), *m_url } };
        if (!m_imagePath.value_or(QString()).isEmpty())
            settings.insert(QStringLiteral("ImagePath"), *m_imagePath);
        saveProfile(settings);
    }
    return m_face;
}

void PluginOpenUrl::trigger(QJsonObject &reply)
{
    qCDebug(lcOpenUrl) << "try to open a web address";
    // Usage is reported only when openAddress returns true, so "@" and addresses that failed to
    // open give no report.
    if (openAddress(this, url(), reply))
        executionReport(0);
}

bool PluginOpenUrl::openAddress(QObject *context, const QString &address, QJsonObject &reply)
{
    // Only the exact string "@" takes the home-page branch; " @" is treated as an address.
    if (address != QLatin1String("@")) {
        if (!DesktopOpener::instance()->openUrl(webAddress(address))) {
            qCWarning(lcOpenUrl) << "the address could not be opened:" << address;
            reply.insert(QStringLiteral("error"), QStringLiteral("the address %1 could not be opened").arg(address));
            // A failure puts only the error in the reply, with no success entry.
            return false;
        }
        reply.insert(QStringLiteral("success"), QStringLiteral("test to show key up success message"));
        return true;
    }
    // "@": the browser's home page. The browser gets time to come to the front before its
    // shortcut (Alt+Home on Linux) is sent, without stalling the main thread.
    DesktopOpener::instance()->openUrl(QUrl(QStringLiteral("https://")));
    // The timer is bound to context, and Qt drops the call if context is destroyed before the
    // delay runs out.
    QTimer::singleShot(kHomeShortcutDelayMs, context, [] {
        KeyInjector::Chord chord;
        chord.modifiers << XK_Alt_L;
        chord.key = XK_Home;
        if (!KeyInjector::instance().sendChord(chord))
            qCWarning(lcOpenUrl) << "the home-page shortcut could not be sent";
    });
    return false;
}

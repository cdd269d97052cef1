/*
 * A system button that opens an address, with title, image and address from stored settings or
 * from a preset given at init. The constructor sets defaults. init with a preset keeps its title
 * and address, which then override stored settings in applySettings and are saved again each time
 * pluginWidget is called. uiPayload gives the page's label and shown address, a page signal
 * updates m_url, and trigger opens m_url through PluginOpenUrl.
 */
#include "plugins/System/PluginCreateGroup.h"

#include "plugins/System/PluginOpenUrl.h"
#include "plugins/System/WidgetIconPluginCreateGroup.h"
#include "plugins/System/WidgetPluginCreateGroup.h"

#include <QCoreApplication>
#include <QLoggingCategory>

namespace {
Q_LOGGING_CATEGORY(lcGroup, "orvel.plugins.system.group")

const QString kDefaultTitle = QStringLiteral("URL");
const QString kDefaultImage = QStringLiteral(":/images/mainpage_btn_url.png");

// Fixed description for the base: default title and image, key-down and heading text keys,
// deferred deletion on, usage reports and hub client off.
SystemButtonInfo groupInfo()
{
    SystemButtonInfo info;
    info.defaultTitle = kDefaultTitle;
    info.defaultImage = kDefaultImage;
    info.keyDownKey = QStringLiteral("success");
    info.keyDownText = QStringLiteral("test to show key down success message");
    info.headingKey = QStringLiteral("lblPluginImageBarHotkey");
    info.deferredDeletion = true;
    info.usageReports = false;
    info.hubClient = false;
    return info;
}
} // namespace

const QString PluginCreateGroup::kCategory = QStringLiteral("com.quorvex.quorvexMixer.group");

PluginCreateGroup::PluginCreateGroup(QObject *parent)
    : SystemButtonPlugin(new WidgetIconPluginCreateGroup, new WidgetPluginCreateGroup, groupInfo())
    , m_title(kDefaultTitle)
    , m_imagePath(kDefaultImage)
    , m_shownUrl(PluginOpenUrl::kHomePage)
{
    Q_UNUSED(parent)
}

bool PluginCreateGroup::init(const QString &id)
{
    m_id = id;
    if (m_page)
        page()->setInstanceId(id);
    const bool ready = setUp(true);
    // m_url starts as the shown address, which is the home page of PluginOpenUrl unless a preset
    // or settings changed it.
    m_url = m_shownUrl;
    return ready;
}

bool PluginCreateGroup::init(const QString &id, const QJsonObject &initData)
{
    // Stored settings come with the did.receive.settings event that follows.
    if (!initData.contains(QStringLiteral("preset")))
        return init(id);
    const QJsonObject preset = initData.value(QStringLiteral("preset")).toObject();
    // A preset lacking either field fails init before the id is set.
    if (!preset.contains(QStringLiteral("title")) || !preset.contains(QStringLiteral("url"))) {
        qCWarning(lcGroup) << "a preset without title or address";
        return false;
    }
    m_presetTitle = preset.value(QStringLiteral("title")).toString();
    m_presetUrl = preset.value(QStringLiteral("url")).toString();
    m_id = id;
    if (m_page)
        page()->setInstanceId(id);
    // The preset values become the title and shown address before setUp(false) runs.
    m_title = *m_presetTitle;
    m_shownUrl = *m_presetUrl;
    const bool ready = setUp(false);
    m_url = m_shownUrl;
    return ready;
}

QJsonObject PluginCreateGroup::uiPayload(bool initial) const
{
    Q_UNUSED(initial)
    QJsonObject ui = commonUi(m_title, m_imagePath);
    ui.insert(QStringLiteral("lblPluginOpenUrl"), QCoreApplication::translate("PluginCreateGroup", "LAB_PLUGIN_URL"));
    ui.insert(QStringLiteral("txtEditPluginURL"), m_shownUrl);
    return ui;
}

void PluginCreateGroup::applySettings(const QJsonObject &stored)
{
    const QString image = stored.value(QStringLiteral("ImagePath")).toString();
    QString address = stored.value(QStringLiteral("Url")).toString();
    // With a preset, both preset values override the stored title and address. Otherwise a missing
    // Title falls back to the default, while a present but empty Title stays empty.
    if (m_presetTitle && m_presetUrl) {
        address = *m_presetUrl;
        m_title = *m_presetTitle;
    } else {
        m_title = stored.contains(QStringLiteral("Title")) ? stored.value(QStringLiteral("Title")).toString()
                                                           : kDefaultTitle;
    }
    m_imagePath = image.isEmpty() ? kDefaultImage : image;
    // An empty address shows the home page but leaves m_url unchanged.
    m_shownUrl = address.isEmpty() ? PluginOpenUrl::kHomePage : address;
    if (!address.isEmpty())
        m_url = address;
}

void PluginCreateGroup::connectValueSignals()
{
    connect(static_cast<WidgetPluginOpenUrl *>(page()), &WidgetPluginOpenUrl::urlDidChange, this,
        &PluginCreateGroup::setUrl);
}

void PluginCreateGroup::setUrl(const QString &url)
{
    m_url = url;
}

QWidget *PluginCreateGroup::pluginWidget()
{
    // Each call saves the preset title and address to the profile before returning the face.
    if (m_presetTitle && m_presetUrl) {
        QJsonObject settings { { QStringLiteral("Title"), *m_presetTitle }, { QStringLiteral("Url"), *m_presetUrl } };
        saveProfile(settings);
    }
    return m_face;
}

void PluginCreateGroup::trigger(QJsonObject &reply)
{
    PluginOpenUrl::openAddress(this, m_url, reply);
}

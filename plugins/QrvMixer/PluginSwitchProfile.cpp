/*
 * Code shared by both profile switch buttons, branching on m_kind between hotkey and mixer
 * commands. Each query answer's "success" array rebuilds the page's profile list, after which
 * m_profileId is selected again. A page change stores and saves the selection, and a press sends
 * the page's current selection. stateFromAnswer always returns false, so answers never change the
 * face.
 */
#include "plugins/QrvMixer/PluginSwitchProfile.h"

#include "plugins/QrvMixer/WidgetPluginSwitchProfile.h"

#include <QJsonArray>

PluginSwitchProfile::PluginSwitchProfile(
    Kind kind, ButtonKeyFace *face, WidgetPluginSwitchProfile *page, const ButtonPluginInfo &info)
    : ButtonPlugin(face, page, info)
    , m_kind(kind)
{
}

PluginSwitchProfile::~PluginSwitchProfile() = default;

WidgetPluginSwitchProfile *PluginSwitchProfile::page() const
{
    return static_cast<WidgetPluginSwitchProfile *>(m_page.data());
}

bool PluginSwitchProfile::init(const QString &id)
{
    if (!ButtonPlugin::init(id))
        return false;
    // A new picture asks for the key colour at once, and again with the 100 ms timer.
    const auto askColour = [this] { m_delegate.updateFunctionKeyImageColor(m_id); };
    connect(page(), &ButtonSettingsPage::offImageDidChange, this, askColour);
    connect(page(), &ButtonSettingsPage::onImageDidChange, this, askColour);
    // Only the mixer kind connects here; the hotkey kind sets connectInConstructor instead.
    if (m_kind == Kind::Mixer)
        m_delegate.connectToServer();
    return true;
}

void PluginSwitchProfile::triggered()
{
    // The page's current choice, not the stored id: a deleted profile sends the empty id,
    // which the application ignores.
    const QString id = page()->currentProfileData().toString();
    if (m_kind == Kind::Hotkey)
        m_delegate.updateHotkeyProfile(id);
    else
        m_delegate.updateMixerProfile(id);
}

void PluginSwitchProfile::sendQuery()
{
    if (m_kind == Kind::Hotkey)
        m_delegate.queryHotkeyProfile();
    else
        m_delegate.queryMixerProfile();
}

bool PluginSwitchProfile::stateFromAnswer(const QJsonObject &answer, bool &state)
{
    Q_UNUSED(state)
    const QJsonValue success = answer.value(QStringLiteral("success"));
    // A null "success" leaves the list alone; otherwise it is rebuilt from the array's entries,
    // each giving a shown title and an id as item data.
    if (!success.isNull())
        page()->clearProfileItem();
    for (const QJsonValue &entry : success.toArray()) {
        const QJsonObject profile = entry.toObject();
        page()->addProfileItem(
            profile.value(QStringLiteral("title")).toString(), profile.value(QStringLiteral("id")).toString());
    }
    // Selects the saved id again after each rebuild, so the page keeps showing the stored choice.
    page()->setCurrentProfileItem(m_profileId);
    return false; // the face never shows the list
}

void PluginSwitchProfile::settingDidChange()
{
    // Stored from the page's current item data and saved with the profile at once.
    m_profileId = page()->currentProfileData().toString();
    saveProfile();
}

void PluginSwitchProfile::readSettings(const QJsonObject &payload)
{
    const QJsonValue id = payload.value(QStringLiteral("profileId"));
    // Only a string id replaces the current one; a missing or wrongly typed key keeps it.
    if (id.isString())
        m_profileId = id.toString();
}

void PluginSwitchProfile::writeSettings(QJsonObject &payload) const
{
    payload.insert(QStringLiteral("profileId"), m_profileId);
}

void PluginSwitchProfile::fillPage()
{
    page()->setCurrentProfileItem(m_profileId);
}

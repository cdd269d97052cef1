/*
 * Sends a recorded key combination as one chord when the button is triggered, and builds the
 * settings page's payload for it. The base class gets fresh face and page widgets plus this
 * button's info. connectValueSignals ties the page's hotkey signal to setHotkey, so m_hotkey
 * follows edits, while applySettings loads title, image and hotkey from stored settings. trigger
 * reports usage, limits the number of '+'-separated parts, parses the text with hotkeyChord and
 * hands the chord to KeyInjector, then writes success or an error into the reply.
 */
#include "plugins/System/PluginInputHotkey.h"

#include "platform/KeyInjector.h"
#include "plugins/System/HotkeyChord.h"
#include "plugins/System/WidgetIconPluginInputHotkey.h"
#include "plugins/System/WidgetPluginInputHotkey.h"

#include <QCoreApplication>
#include <QLoggingCategory>

namespace {
Q_LOGGING_CATEGORY(lcHotkey, "orvel.plugins.system.hotkey")

const QString kDefaultTitle = QStringLiteral("Hotkey");
const QString kDefaultImage = QStringLiteral(":/images/mainpage_btn_hotkey.png");
// The most parts a hotkey may have, counted by splitting on '+': "Ctrl+Alt+Shift+Meta+K" has five
// and goes on, while a sixth part makes trigger answer without sending anything.
constexpr int kMaxParts = 5;

SystemButtonInfo hotkeyInfo()
{
    SystemButtonInfo info;
    info.defaultTitle = kDefaultTitle;
    info.defaultImage = kDefaultImage;
    info.createLabel = QStringLiteral("Hotkey");
    info.executeLabel = QStringLiteral("Hotkey");
    info.keyDownKey = QStringLiteral("success");
    info.keyDownText = QStringLiteral("test to show key downj success message");
    info.headingKey = QStringLiteral("lblPluginImageBarKotkey");
    return info;
}
} // namespace

const QString PluginInputHotkey::kCategory = QStringLiteral("com.quorvex.system.hotkey");

// The parent argument is ignored; title and image hold their defaults until applySettings runs.
PluginInputHotkey::PluginInputHotkey(QObject *parent)
    : SystemButtonPlugin(new WidgetIconPluginInputHotkey, new WidgetPluginInputHotkey, hotkeyInfo())
    , m_title(kDefaultTitle)
    , m_imagePath(kDefaultImage)
{
    Q_UNUSED(parent)
}

void PluginInputHotkey::setHotkey(const QString &hotkey)
{
    m_hotkey = hotkey;
}

void PluginInputHotkey::connectValueSignals()
{
    // The page is cast without a check, so page() must be a WidgetPluginInputHotkey; each change
    // on the page overwrites m_hotkey directly.
    connect(static_cast<WidgetPluginInputHotkey *>(page()), &WidgetPluginInputHotkey::hotkeyDidChange, this,
        &PluginInputHotkey::setHotkey);
}

QJsonObject PluginInputHotkey::makeUiObject(bool initial) const
{
    // The instance id is added under "uuid" on top of the base object, replacing any base value
    // with that key.
    QJsonObject ui = SystemButtonPlugin::makeUiObject(initial);
    ui.insert(QStringLiteral("uuid"), m_id);
    return ui;
}

QJsonObject PluginInputHotkey::uiPayload(bool initial) const
{
    // An empty image path falls back to the default picture here; on the first payload the hotkey
    // field shows the translated click-to-assign prompt instead of the hotkey.
    QJsonObject ui = commonUi(m_title, m_imagePath.isEmpty() ? kDefaultImage : m_imagePath);
    ui.insert(QStringLiteral("lblPluginInputHotkey"),
        QCoreApplication::translate("PluginInputHotkey", "LAB_PLUGIN_BLOCK_HOTKEY"));
    ui.insert(QStringLiteral("txtEditPluginInputHotkey"),
        initial ? QCoreApplication::translate("PluginInputHotkey", "LAB_PLUGIN_CLICK_TO_ASSIGN") : m_hotkey);
    return ui;
}

void PluginInputHotkey::applySettings(const QJsonObject &stored)
{
    // A missing ImagePath or SendHotkey reads as an empty string; the empty image is only replaced
    // when the payload is built.
    m_imagePath = stored.value(QStringLiteral("ImagePath")).toString();
    m_hotkey = stored.value(QStringLiteral("SendHotkey")).toString();
    // A stored title that is empty stays empty; only a missing one gives the default.
    m_title = stored.contains(QStringLiteral("Title")) ? stored.value(QStringLiteral("Title")).toString()
                                                       : kDefaultTitle;
}

void PluginInputHotkey::trigger(QJsonObject &reply)
{
    qCDebug(lcHotkey) << "try to input hotkey" << m_hotkey;
    // Usage is reported before any check, so a rejected or unsent hotkey is counted as well.
    executionReport(0);
    // split keeps empty parts: "Ctrl++" gives three parts, "+" gives two and an empty hotkey gives
    // one.
    const int parts = m_hotkey.split(QLatin1Char('+')).size();
    // The bare "+" is exempt from the limit; a longer combination gets the success text with no
    // key sent.
    if (m_hotkey != QLatin1String("+") && parts > kMaxParts) {
        reply.insert(QStringLiteral("success"), QStringLiteral("test to show key up success message"));
        return;
    }
    KeyInjector::Chord chord;
    // An unassigned button has nothing to send; a recorded hotkey that does not arrive is a failure.
    const bool sent = hotkeyChord(m_hotkey, chord) ? KeyInjector::instance().sendChord(chord) : m_hotkey.isEmpty();
    if (!sent) {
        qCWarning(lcHotkey) << "the hotkey could not be sent:" << m_hotkey;
        reply.insert(QStringLiteral("id"), m_id);
        reply.insert(QStringLiteral("error"), QStringLiteral("the hotkey %1 could not be sent").arg(m_hotkey));
        return;
    }
    // A single key (or the keypad plus) answers with the id; a combination leaves the reply empty.
    if (m_hotkey == QLatin1String("+") || parts == 1) {
        reply.insert(QStringLiteral("id"), m_id);
        reply.insert(QStringLiteral("success"), true);
    }
}

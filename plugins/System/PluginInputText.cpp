/*
 * Types a stored text into the focused window by putting it on the clipboard, sending Control+V
 * and optionally keypad Enter. Two sets of values are kept: m_storedText and m_storedEnter come
 * from applySettings and only feed the page's payload, while m_text and m_enter, which trigger
 * uses, change only through the page signals connected in connectValueSignals. trigger sets the
 * clipboard, sends the paste, schedules Enter through ClipboardFetch, then answers success and
 * reports the text length.
 */
#include "plugins/System/PluginInputText.h"

#include "platform/ClipboardFetch.h"
#include "platform/KeyInjector.h"
#include "plugins/System/WidgetIconPluginInputText.h"
#include "plugins/System/WidgetPluginInputText.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLoggingCategory>

#include <X11/keysym.h>

namespace {
Q_LOGGING_CATEGORY(lcInputText, "orvel.plugins.system.text")

const QString kDefaultTitle = QStringLiteral("Text");
const QString kDefaultImage = QStringLiteral(":/images/mainpage_btn_text.png");

SystemButtonInfo inputTextInfo()
{
    SystemButtonInfo info;
    info.defaultTitle = kDefaultTitle;
    info.defaultImage = kDefaultImage;
    info.createLabel = QStringLiteral("Text");
    info.executeLabel = QStringLiteral("Text");
    info.keyDownKey = QStringLiteral("success");
    info.keyDownText = QStringLiteral("test to show key down success message");
    info.headingKey = QStringLiteral("lblPluginImageBarKotkey");
    info.deferredDeletion = true;
    return info;
}

// Builds a one-key chord with at most one modifier; a modifier of 0 means none, so send(0,
// XK_KP_Enter) presses Enter alone. A failed send is only logged and does not change the reply.
void send(unsigned long modifier, unsigned long key)
{
    KeyInjector::Chord chord;
    if (modifier)
        chord.modifiers << modifier;
    chord.key = key;
    if (!KeyInjector::instance().sendChord(chord))
        qCWarning(lcInputText) << "a key of the text button could not be sent";
}
} // namespace

const QString PluginInputText::kCategory = QStringLiteral("com.quorvex.system.text");

// The parent argument is ignored; title and image hold their defaults until applySettings runs.
PluginInputText::PluginInputText(QObject *parent)
    : SystemButtonPlugin(new WidgetIconPluginInputText, new WidgetPluginInputText, inputTextInfo())
    , m_title(kDefaultTitle)
    , m_imagePath(kDefaultImage)
{
    Q_UNUSED(parent)
}

void PluginInputText::setText(const QString &text)
{
    m_text = text;
}

void PluginInputText::setEnter(const QString &status)
{
    m_enter = status;
}

void PluginInputText::connectValueSignals()
{
    auto *textPage = static_cast<WidgetPluginInputText *>(page());
    connect(textPage, &WidgetPluginInputText::textDidChange, this, &PluginInputText::setText);
    connect(textPage, &WidgetPluginInputText::enterDidChange, this, &PluginInputText::setEnter);
    // Copying the page's current status here lets trigger honour the checkbox even if the user
    // never toggles it; otherwise m_enter keeps its "true" default.
    m_enter = textPage->pressEnterStatus();
}

QJsonObject PluginInputText::uiPayload(bool initial) const
{
    const char *context = "PluginInputText";
    QJsonObject ui = commonUi(m_title, m_imagePath);
    ui.insert(QStringLiteral("lblPluginInputText"), QCoreApplication::translate(context, "LAB_PLUGIN_TEXT"));
    ui.insert(QStringLiteral("lblPluginPressEnter"), QCoreApplication::translate(context, "LAB_PLUGIN_PRESS_ENTER"));
    // The first payload and an empty stored text both leave the text field out, so the page keeps
    // whatever it already shows.
    if (!initial && !m_storedText.isEmpty())
        ui.insert(QStringLiteral("plainTextEditPluginInputText"), m_storedText);
    // The checkbox value travels as a string: the first payload and a missing stored status both
    // give "true", while a stored "false" is passed on as it is.
    ui.insert(QStringLiteral("ckbPressEnter"),
        initial || m_storedEnter.isEmpty() ? QStringLiteral("true") : m_storedEnter);
    return ui;
}

void PluginInputText::applySettings(const QJsonObject &stored)
{
    // Text and status reach the button through the page's signals while it shows them.
    const QString image = stored.value(QStringLiteral("ImagePath")).toString();
    // Unlike the hotkey button, an empty stored image is replaced by the default here, when the
    // settings are read.
    m_imagePath = image.isEmpty() ? kDefaultImage : image;
    m_title = stored.contains(QStringLiteral("Title")) ? stored.value(QStringLiteral("Title")).toString()
                                                       : kDefaultTitle;
    m_storedText = stored.value(QStringLiteral("SendText")).toString();
    m_storedEnter = stored.value(QStringLiteral("PressEnterStatus")).toString();
}

void PluginInputText::trigger(QJsonObject &reply)
{
    qCDebug(lcInputText) << "typing a text of" << m_text.size() << "characters";
    // The text stays on the clipboard: the target fetches it from us after the paste.
    QGuiApplication::clipboard()->setText(m_text, QClipboard::Clipboard);
    // The paste is sent before Enter is scheduled, so Enter never goes ahead of Control+V.
    send(XK_Control_L, XK_v);
    // Only the exact string "true" adds Enter; "True" or "1" do not.
    if (m_enter == QLatin1String("true")) {
        // Enter follows once the target has fetched the pasted text from us (a fixed pause was
        // outlasted on a busy machine: Enter came first, and the message went without its
        // text); waiting without blocking lets us answer that request.
        ClipboardFetch::after(this, kEnterDelayMs, kEnterWaitMs, [] { send(0, XK_KP_Enter); });
    }
    // The reply says success at once, before Enter is sent. The report carries the length in
    // UTF-16 code units, so "héllo" gives 5.
    reply.insert(QStringLiteral("success"), QStringLiteral("test to show key up success message"));
    executionReport(uint(m_text.size()));
}

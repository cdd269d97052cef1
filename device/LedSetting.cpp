/*
 * Holds one LED section's mode, colour, speed and peak flag, and moves them between a compact JSON
 * object and a KdSdk::LedControl for the console. toString writes all five keys. fromString
 * demands all five before it assigns any field, so a rejected text leaves the setting as it was.
 * getLedControl maps the section to a group and the mode, through flashLook, to a flash mode,
 * colour and speed. print and printLedControl only write to the debug log.
 */
#include "device/LedSetting.h"

#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>

namespace {
const char KeySection[] = "section";
const char KeyMode[] = "mode";
const char KeyColor[] = "color";
const char KeySpeed[] = "speed";
const char KeyPeakEnable[] = "peakEnable";

// An invalid colour, such as a default-built QColor, is written as black so the JSON always holds
// a #rrggbb text.
QString colorText(const QColor &color)
{
    return color.isValid() ? color.name(QColor::HexRgb) : QStringLiteral("#000000");
}

// How a mode reaches the console: its flash mode, whether it is sent as white (the
// rainbow and wave effects make their own colours) and whether the speed applies.
struct FlashLook {
    qint32 flashMode;
    bool white;
    bool timed;
};

FlashLook flashLook(LedSetting::LED_MODE mode, bool peakEnable)
{
    switch (mode) {
    case LedSetting::MODE_CONSTANT:
    case LedSetting::MODE_IMAGE_COLOR:
        return { 3, false, false };
    case LedSetting::MODE_BREATHE:
        return { 2, false, true };
    case LedSetting::MODE_RAINBOW_BREATHE:
        return { 4, true, true };
    case LedSetting::MODE_BLINK:
        return { 1, false, true };
    case LedSetting::MODE_RAINBOW_BLINK:
        return { 5, true, true };
    case LedSetting::MODE_WAVE:
        return { 6, true, true };
    case LedSetting::MODE_VOLUME_INDICATOR:
        // The volume indicator sends flash mode 7 only while peak is enabled; otherwise it goes
        // out like a constant light, as mode 3.
        return { peakEnable ? 7 : 3, false, false };
    default: // off, and modes this version does not know
        return { 0, false, false };
    }
}
} // namespace

LedSetting::LedSetting(LED_SECTION section)
    : m_section(section)
{
}

QString LedSetting::toString() const
{
    QJsonObject object;
    object.insert(KeySection, int(m_section));
    object.insert(KeyMode, int(m_mode));
    object.insert(KeyColor, colorText(m_color));
    object.insert(KeySpeed, m_speed);
    object.insert(KeyPeakEnable, m_peakEnable);
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

bool LedSetting::fromString(const QString &text)
{
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    if (!document.isObject())
        return false;
    const QJsonObject object = document.object();
    // Every key is checked before any member is touched, so a text missing only "speed" returns
    // false and keeps the old values.
    for (const char *key : { KeySection, KeyMode, KeyColor, KeySpeed, KeyPeakEnable }) {
        if (!object.contains(QLatin1String(key)))
            return false;
    }
    // Numbers are cast without a range check; unknown sections and modes then fall to group 7 and
    // flash mode 0 in getLedControl.
    m_section = LED_SECTION(object.value(KeySection).toInt());
    m_mode = LED_MODE(object.value(KeyMode).toInt());
    // A colour text QColor cannot parse gives an invalid colour, which toString later writes back
    // as #000000.
    m_color = QColor(object.value(KeyColor).toString());
    m_speed = object.value(KeySpeed).toInt();
    m_peakEnable = object.value(KeyPeakEnable).toBool();
    return true;
}

KdSdk::LedControl LedSetting::getLedControl() const
{
    KdSdk::LedControl control;
    switch (m_section) {
    case SECTION_FUNCTION_KEY:
        control.group = 1;
        break;
    case SECTION_VOLUME:
        control.group = 0;
        break;
    case SECTION_SURROUND:
        control.group = 6;
        break;
    default:
        // The library refuses group 7, so an unset section sends nothing.
        control.group = 7;
        break;
    }

    const FlashLook look = flashLook(m_mode, m_peakEnable);
    // For example, MODE_WAVE with a red m_color sends flash mode 6 with 255, 255, 255.
    const QColor color = look.white ? QColor(Qt::white) : m_color;
    control.flashMode = look.flashMode;
    control.red = quint8(color.red());
    control.green = quint8(color.green());
    control.blue = quint8(color.blue());
    // Untimed modes send speed 0, so MODE_CONSTANT with m_speed 5 still sends 0.
    control.speed = look.timed ? m_speed : 0;
    return control;
}

void LedSetting::print() const
{
    qDebug("==============%s==============", Q_FUNC_INFO);
    qDebug("Section: %d", int(m_section));
    qDebug("Mode: %d", int(m_mode));
    qDebug("Color: R %d, G %d, B %d", m_color.red(), m_color.green(), m_color.blue());
    qDebug("Speed: %d", m_speed);
    qDebug(m_peakEnable ? "Peak: enable" : "Peak: disable");
    qDebug("=====================================");
}

void LedSetting::printLedControl(const KdSdk::LedControl &control)
{
    qDebug("==============%s==============", Q_FUNC_INFO);
    qDebug("Group: %d", control.group);
    qDebug("Flash mode: %d", control.flashMode);
    qDebug("Color: R %d, G %d, B %d", control.red, control.green, control.blue);
    qDebug("Speed: %d", control.speed);
    qDebug("=====================================");
}

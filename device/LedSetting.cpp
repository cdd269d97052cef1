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

QString colorText(const QColor &color)
{
    return color.isValid() ? color.name(QColor::HexRgb) : QStringLiteral("#000000");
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
    for (const char *key : { KeySection, KeyMode, KeyColor, KeySpeed, KeyPeakEnable }) {
        if (!object.contains(QLatin1String(key)))
            return false;
    }
    m_section = LED_SECTION(object.value(KeySection).toInt());
    m_mode = LED_MODE(object.value(KeyMode).toInt());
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

    QColor color = m_color;
    int speed = 0;
    switch (m_mode) {
    case MODE_OFF:
        control.flashMode = 0;
        break;
    case MODE_CONSTANT:
    case MODE_IMAGE_COLOR:
        control.flashMode = 3;
        break;
    case MODE_BREATHE:
        control.flashMode = 2;
        speed = m_speed;
        break;
    case MODE_RAINBOW_BREATHE:
        control.flashMode = 4;
        color = Qt::white;
        speed = m_speed;
        break;
    case MODE_BLINK:
        control.flashMode = 1;
        speed = m_speed;
        break;
    case MODE_RAINBOW_BLINK:
        control.flashMode = 5;
        color = Qt::white;
        speed = m_speed;
        break;
    case MODE_WAVE:
        control.flashMode = 6;
        color = Qt::white;
        speed = m_speed;
        break;
    case MODE_VOLUME_INDICATOR:
        control.flashMode = m_peakEnable ? 7 : 3;
        break;
    default:
        control.flashMode = 0;
        break;
    }
    control.red = quint8(color.red());
    control.green = quint8(color.green());
    control.blue = quint8(color.blue());
    control.speed = speed;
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

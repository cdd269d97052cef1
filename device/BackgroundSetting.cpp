/*
 * Serialises the background record to a compact JSON object and parses it back. The key names
 * below are the stored format, shared by both directions, and parsing requires all five keys
 * before any member changes.
 */
#include "device/BackgroundSetting.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {
const char KeyBackgroundMode[] = "backgroundMode";
const char KeyDisplayMode[] = "displayMode";
const char KeyImagePath[] = "imagePath";
const char KeyColor[] = "color";
const char KeyPowerSaving[] = "powerSaving";
} // namespace

QString BackgroundSetting::toString() const
{
    QJsonObject object;
    object.insert(KeyBackgroundMode, int(m_backgroundMode));
    object.insert(KeyDisplayMode, int(m_displayMode));
    object.insert(KeyImagePath, m_imagePath);
    // A default-constructed QColor is invalid, and it is written as black, so the stored text
    // always holds a colour string.
    object.insert(KeyColor, m_color.isValid() ? m_color.name(QColor::HexRgb) : QStringLiteral("#000000"));
    object.insert(KeyPowerSaving, m_powerSaving);
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

bool BackgroundSetting::fromString(const QString &text)
{
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    if (!document.isObject())
        return false;
    const QJsonObject object = document.object();
    // Every key is checked before the first assignment, so a partial record leaves this object
    // untouched.
    for (const char *key : { KeyBackgroundMode, KeyDisplayMode, KeyImagePath, KeyColor, KeyPowerSaving }) {
        if (!object.contains(QLatin1String(key)))
            return false;
    }
    // The enum values are cast without range checks, and a non-numeric value reads as 0 through
    // toInt.
    m_backgroundMode = BG_MODE(object.value(KeyBackgroundMode).toInt());
    m_displayMode = DISPLAY_MODE(object.value(KeyDisplayMode).toInt());
    m_imagePath = object.value(KeyImagePath).toString();
    // A malformed colour string gives an invalid QColor, which toString later writes back as
    // #000000.
    m_color = QColor(object.value(KeyColor).toString());
    m_powerSaving = object.value(KeyPowerSaving).toInt();
    return true;
}

/*
 * Maps between a streaming button record's members and the field names used by settings messages,
 * and builds the button-info object a view reads, whose payload depends on the button type.
 */
#include "plugins/streaming/StreamButtonRecord.h"

// Unknown names give a null JSON value, which stored settings then carry as null.
QJsonValue StreamButtonRecord::field(const QString &name) const
{
    if (name == QLatin1String("title"))
        return title;
    if (name == QLatin1String("titleOff"))
        return titleOff;
    if (name == QLatin1String("CollectionName"))
        return CollectionName;
    if (name == QLatin1String("SceneName"))
        return SceneName;
    if (name == QLatin1String("SourceName"))
        return SourceName;
    if (name == QLatin1String("AudioName"))
        return AudioName;
    if (name == QLatin1String("ImageOnFilename"))
        return ImageOnFilename;
    if (name == QLatin1String("ImageOffFilename"))
        return ImageOffFilename;
    if (name == QLatin1String("LedUsing"))
        return LedUsing;
    return QJsonValue();
}

void StreamButtonRecord::setField(const QString &name, const QJsonValue &value)
{
    // A value of the wrong JSON type reads as empty text or false.
    if (name == QLatin1String("LedUsing")) {
        LedUsing = value.toBool(false);
        return;
    }
    // Converted before the name is matched; an unknown name changes nothing.
    const QString text = value.toString();
    if (name == QLatin1String("title"))
        title = text;
    else if (name == QLatin1String("titleOff"))
        titleOff = text;
    else if (name == QLatin1String("CollectionName"))
        CollectionName = text;
    else if (name == QLatin1String("SceneName"))
        SceneName = text;
    else if (name == QLatin1String("SourceName"))
        SourceName = text;
    else if (name == QLatin1String("AudioName"))
        AudioName = text;
    else if (name == QLatin1String("ImageOnFilename"))
        ImageOnFilename = text;
    else if (name == QLatin1String("ImageOffFilename"))
        ImageOffFilename = text;
}

QJsonObject StreamButtonRecord::toButtonInfo() const
{
    QJsonObject info { { "SDKVersion", SDKVersion }, { "AppVersion", AppVersion }, { "uuid", uuid }, { "x", x },
        { "y", y }, { "title", title }, { "titleOff", titleOff }, { "type", type }, { "WidgetUuid", WidgetUuid },
        { "ImageOnFilename", ImageOnFilename }, { "ImageOffFilename", ImageOffFilename } };
    // AppName is left out when 0.
    if (AppName != 0)
        info.insert("AppName", AppName);
    QJsonObject payload;
    // Each face type and its page type (face plus 5) get the same payload, e.g. type 9 gives
    // collection, scene and source names; any other type gets an empty one, and the payload member
    // is always present.
    switch (type) {
    case 1:
    case 6:
        payload = { { "CollectionName", CollectionName }, { "SceneName", SceneName } };
        break;
    case 4:
    case 9:
        payload = { { "CollectionName", CollectionName }, { "SceneName", SceneName }, { "SourceName", SourceName } };
        break;
    case 5:
    case 10:
        payload = { { "CollectionName", CollectionName }, { "AudioName", AudioName } };
        break;
    case 2:
    case 3:
    case 7:
    case 8:
        payload = { { "LedUsing", LedUsing } };
        break;
    default:
        break;
    }
    info.insert("payload", payload);
    return info;
}

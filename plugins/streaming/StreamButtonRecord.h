#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

// The initial settings of one streaming button view, kept by its plug-in for the key face
// and for the settings page, and turned into the button-info object a view reads.
struct StreamButtonRecord {
    // Back end of the view; 0 leaves "AppName" out of the button-info object.
    int AppName = 0;
    QString SDKVersion;
    QString AppVersion;
    QString uuid;
    int x = 0;
    int y = 0;
    QString title;
    QString titleOff;
    int type = 0;
    QString CollectionName;
    QString SceneName;
    QString SourceName;
    QString AudioName;
    QString WidgetUuid;
    QString ImageOnFilename;
    QString ImageOffFilename;
    bool LedUsing = true;

    // A field by the name the button-info object and the settings-change message use.
    QJsonValue field(const QString &name) const;
    void setField(const QString &name, const QJsonValue &value);
    // The button-info object of the record.
    QJsonObject toButtonInfo() const;
};

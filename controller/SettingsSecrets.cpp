/*
 * Stores each secret as a plain string under its key in the given QSettings object, and read
 * returns the caller's fallback when the key is absent.
 */
#include "controller/SettingsSecrets.h"

#include <QSettings>

QString SettingsSecrets::read(QSettings &settings, const QString &key, const QString &missing)
{
    return settings.value(key, missing).toString();
}

void SettingsSecrets::write(QSettings &settings, const QString &key, const QString &value)
{
    settings.setValue(key, value);
}

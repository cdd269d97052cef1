/*
 * Declares the play/pause plug-in, whose device name and id live beside the common data and travel
 * in the device record.
 */
#pragma once

#include "plugins/Spotify/SpotifyButtonPlugin.h"

// The play/pause button: the family's plug-in with the chosen player device in its data.
class PluginSpotifyPlayPause : public SpotifyButtonPlugin {
    Q_OBJECT
public:
    static const QString kCategory;
    explicit PluginSpotifyPlayPause(QObject *parent = nullptr);

    bool init(const QString &id) override;
    static void BtnData2Jobj(QrvPluginSpotify::Data_Spotify_Device data, QJsonObject &object);

public slots:
    void saveSpotifyProfile(QJsonObject &settings) override;

protected:
    void setDefaults() override;
    QJsonObject displayObject() const override;
    void readDelivery(const QJsonObject &payload) override;
    void showDisplay(QJsonObject &display) override;

private:
    // Filled only from settings deliveries and emptied by setDefaults.
    QString m_deviceName;
    QString m_deviceId;
};

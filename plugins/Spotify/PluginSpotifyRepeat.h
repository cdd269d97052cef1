#pragma once

#include "plugins/Spotify/SpotifyButtonPlugin.h"

// The repeat button: the family's plug-in with the third pair in its data.
class PluginSpotifyRepeat : public SpotifyButtonPlugin {
    Q_OBJECT
public:
    static const QString kCategory;
    explicit PluginSpotifyRepeat(QObject *parent = nullptr);

    bool init(const QString &id) override;
    static void BtnData2Jobj(QrvPluginSpotify::Data_Spotify_Repeat data, QJsonObject &object);

protected:
    void setDefaults() override;
    QJsonObject displayObject() const override;
    void readDelivery(const QJsonObject &payload) override;
    void showDisplay(QJsonObject &display) override;

private:
    QString m_titleRepeatOff;
    QString m_imageRepeatOff;
};

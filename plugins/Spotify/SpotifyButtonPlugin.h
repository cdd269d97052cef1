#pragma once

#include "plugins/Spotify/QrvPluginSpotify.h"
#include "plugins/base/ButtonPlugin.h"

class SpotifyKeyFace;
class SpotifyPropertyPage;

// What a Spotify member gives the family base.
struct SpotifyButtonInfo {
    QString defaultTitle;
    QString defaultImage;
    QString usageLabel;
};

// The plug-in of every Spotify button, on the shared button pattern (its creation report and
// settings envelope). It does no Spotify work: the face talks to the hub and decides whether
// the key can act; the plug-in learns the state from the face, passes key events to it while
// usable, and wraps what the face saves into the envelope.
class SpotifyButtonPlugin : public ButtonPlugin {
    Q_OBJECT
public:
    SpotifyButtonPlugin(SpotifyKeyFace *face, SpotifyPropertyPage *page, const SpotifyButtonInfo &info);
    ~SpotifyButtonPlugin() override;

    bool init(const QString &id) override;
    void eventReceived(const QJsonObject &event, QJsonObject &reply) override;

    static void BtnData2Jobj(QrvPluginSpotify::Data_Spotify data, QJsonObject &object);
    int buttonState() const { return m_nState; }
    bool isUsable() const { return m_bUsable; }
    SpotifyKeyFace *face() const;
    SpotifyPropertyPage *page() const;

public slots:
    void setIsConnectState(int state);
    virtual void saveSpotifyProfile(QJsonObject &settings);

signals:
    void imageDidClick(const QString &styleSheet);

protected:
    void triggered() override;
    bool stateFromAnswer(const QJsonObject &, bool &) override { return false; }
    void sendQuery() override { }
    // The member's defaults, written by init before any stored settings.
    virtual void setDefaults();
    // The display object of the current data; members with more data add theirs.
    virtual QJsonObject displayObject() const;
    // Reads the member's own saved keys of a settings delivery.
    virtual void readDelivery(const QJsonObject &payload) { Q_UNUSED(payload) }
    void showData();
    // Hands the display object to face and page.
    virtual void showDisplay(QJsonObject &display);

    const SpotifyButtonInfo m_spotifyInfo;
    QrvPluginSpotify::Data_Spotify m_data;
    int m_nState = -1;
    bool m_showingStored = false; // showData runs for a settings delivery (else for init)
    bool m_bUsable = false;
};

#pragma once

#include "platform/SoundPlayer.h"
#include "plugins/base/ButtonPlugin.h"

#include <QPointer>

#include <functional>

class WidgetIconSoundBoardPlayer;
class WidgetPropertySoundBoardPlayer;

// Plays one sound file on a chosen output device, in one of three play modes: 1 play/stop,
// 2 play/restart, 3 loop/stop. Every sound-board stop button's press silences it through
// the hub. The button is unusable (masked face, a line on its page) while its file is missing.
class PluginSoundBoardPlayer : public ButtonPlugin {
    Q_OBJECT
public:
    static const QString kCategory;
    static constexpr int kRefreshDelayMs = 100;
    using PlayerFactory = std::function<SoundPlayer *()>;

    explicit PluginSoundBoardPlayer(QObject *parent = nullptr);
    ~PluginSoundBoardPlayer() override;

    bool init(const QString &id) override;
    void eventReceived(const QJsonObject &event, QJsonObject &reply) override;

    bool isPlaying() const { return m_playing; }
    bool isFileValid() const { return m_fileValid; }
    QString filePath() const { return m_filePath; }
    int playMode() const { return m_playMode; }
    int volume() const { return m_volume; }
    QString output() const { return m_output; }
    SoundPlayer *soundPlayer() const { return m_player; }
    // Tests hand in a test double; null restores the real player.
    static void setPlayerFactory(const PlayerFactory &factory);

public slots:
    void volumeDidChange(int volume);
    void soundFileDidChange(const QString &path);
    void settingDidChange() override;
    void response(const QJsonObject &frame);
    void finished();
    void reflashOutputList();
    void checkFileIValid();

protected:
    void triggered() override;
    bool stateFromAnswer(const QJsonObject &answer, bool &state) override;
    void sendQuery() override { }
    void readSettings(const QJsonObject &payload) override;
    void writeSettings(QJsonObject &payload) const override;
    void fillPage() override;

private:
    WidgetIconSoundBoardPlayer *face() const;
    WidgetPropertySoundBoardPlayer *page() const;
    void reportPlayer(const QString &label);
    void failed();

    QString m_filePath;
    int m_playMode = 1;
    int m_volume = 100;
    QString m_output;
    QPointer<SoundPlayer> m_player;
    bool m_fileValid = true;
    bool m_playing = false;
};

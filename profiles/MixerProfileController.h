#pragma once

#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVector>

#include <memory>
#include <mutex>
#include <vector>

// The mixer profile store: the user's mixer profiles and the file "KdMixerProfiles.plist".
// The profile controller creates it during its own start-up and routes the mixer tasks to it.
//
// Reached from the main thread and from the profile worker (deck and knob updates): every
// public operation holds the store's lock from the lookup of the profile to the end of its
// save. Replies are filled with "success" or "error"; decks and knobs are addressed by their
// position in the profile (deck 0 "Creator Mix", 1 "Audience Mix"; knob 0 to 5: mic, line in,
// console, system, game, chat).
class MixerProfileController : public QObject {
    Q_OBJECT
public:
    struct KnobInfo {
        // Stored channel number; travels between file and memory only.
        int category = 0;
        QString title = QStringLiteral("MIC IN");
        QString type = QStringLiteral("mic_in");
        int volume = 0;
        bool muted = true;
        bool monitor = false;
    };
    struct DeckInfo {
        // Stored deck index; travels between file and memory only.
        int index = 0;
        QString title = QStringLiteral("Mixer 1");
        int volume = 0;
        bool muted = true;
        QVector<KnobInfo> knobs;
    };
    struct ProfileInfo {
        QString id;
        QString title = QStringLiteral("Default");
        QString type = QStringLiteral("mixer_profile");
        bool on48V = false;
        int micGain = 0;
        // 0 single mix, 1 dual mix.
        int mixerMode = 0;
        // In dual-mix mode: 0 the first deck, otherwise the second.
        int mixerOutput = 0;
        QVector<DeckInfo> decks;
    };

    explicit MixerProfileController(QObject *parent = nullptr);
    ~MixerProfileController() override;

    // Loads the file and creates the default profile when there is none; the argument is not
    // read. Called once, right after construction.
    bool init(const QJsonObject &param);
    // Replaces the whole model with the file's content.
    void onLoadProfiles();
    // Rewrites the whole file from the model.
    void onSaveProfiles();

    // Appends a profile with every default ("target": {"title"} names it) and saves.
    void createProfileFromScratch(const QJsonObject &param, QJsonObject &reply);
    // Appends a copy of the profile named by "source" ("target": {"title"} renames it) and saves.
    void createProfileWithExisted(const QJsonObject &param, QJsonObject &reply);
    void queryProfileList(QJsonObject &reply);
    void queryProfileContent(const QString &id, QJsonObject &reply);
    void updateProfileTitle(const QJsonObject &param, QJsonObject &reply);
    void updateProfileMicParam(const QJsonObject &param, QJsonObject &reply);
    void updateDeckParam(const QJsonObject &param, QJsonObject &reply);
    void updateKnobParam(const QJsonObject &param, QJsonObject &reply);
    void switchProfile(const QJsonObject &param, QJsonObject &reply);
    void deleteProfile(const QString &id, QJsonObject &reply);
    void queryProfileMixerMode(const QString &id, QJsonObject &reply);
    void updateProfileMixerMode(const QString &id, int mode, QJsonObject &reply);
    void queryProfileMixerOutput(const QString &id, QJsonObject &reply);
    void updateProfileMixerOutput(const QString &id, int output, QJsonObject &reply);
    void queryRecentProfile(QJsonObject &reply);
    void updateRecentProfile(const QString &id, QJsonObject &reply);

    // The JSON form of one profile, written into json: the replies about a profile's content.
    static void profileInfo2JsonObject(const ProfileInfo &info, QJsonObject &json);

private:
    // The callers hold m_lock.
    ProfileInfo *getProfileInfo(const QString &id) const;
    // The profile of that id, or nullptr with the reply's error set: emptyIdError for an empty
    // id, "no such profile" for an unknown one.
    ProfileInfo *profileOrFail(const QString &id, const QString &emptyIdError, QJsonObject &reply) const;
    // The deck named by the param's "id" and "deck", or nullptr with the reply's error set.
    DeckInfo *deckOrFail(const QJsonObject &param, QJsonObject &reply);
    void loadProfiles();
    void saveProfiles();
    void createFromScratch(const QJsonObject &param, QJsonObject &reply);
    DeckInfo defaultDeck(int position) const;
    KnobInfo defaultKnob(int position) const;
    void track(const QString &action, const QString &label) const;

    // Guards everything below, and the file. A standard mutex, so that thread checkers see it.
    mutable std::mutex m_lock;
    QString recentProfileId;
    std::vector<std::unique_ptr<ProfileInfo>> profiles;
    const QStringList knobTitles;
    const QStringList knobTypes;
    const QStringList deckTitles;
};

#pragma once

#include <QJsonObject>
#include <QObject>

// The mixer profile store: the user's mixer profiles and the file "KdMixerProfiles.plist".
// The profile controller creates it during its own start-up and routes the mixer tasks to it.
class MixerProfileController : public QObject {
    Q_OBJECT
public:
    explicit MixerProfileController(QObject *parent = nullptr);
    ~MixerProfileController() override;

    // Loads the store and makes sure a profile exists; the argument is not read.
    bool init(const QJsonObject &param);
};

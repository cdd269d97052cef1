#pragma once

#include "plugins/Vidorra/VidorraKeyFace.h"
#include "plugins/Vidorra/VidorraLiveKind.h"

#include <functional>

// The face of the record and stream buttons: the recorder's recording (or streaming) state
// on the key, on its light and, with the surround-light option, on the console's surround
// lights; the key starts or stops it. Durations are measured on a monotonic clock, so a
// recording across midnight reports its true length.
class VidorraLiveFace : public VidorraKeyFace {
    Q_OBJECT
public:
    VidorraLiveFace(const VidorraLiveKind &kind, QWidget *parent = nullptr);
    ~VidorraLiveFace() override;

    void showWidgetIconUi(const QJsonObject &ui) override;
    void saveProfile();
    void exeAction() override;
    QJsonObject getJsonFromQString(const QString &text) const;

    const VidorraLiveKind &kind() const { return m_kind; }
    bool isLive() const { return m_live; }
    bool ledSync() const { return m_ledSync; }
    QString title() const { return m_title; }
    QString titleOff() const { return m_titleOff; }
    QString imagePath() const { return m_imagePath; }
    QString offImagePath() const { return m_offImagePath; }

    // Milliseconds on a monotonic clock; tests put their own in place (empty: the real one).
    static void setClockForTests(const std::function<qint64()> &clock);

public slots:
    void setTitle(const QString &title);
    void setTitleOff(const QString &title);
    void setImage(const QString &path);
    void setOffImage(const QString &path);
    void setLedSync(bool on);
    void settingOpenLedSettingPage();

protected:
    void linkStateChanged(bool up) override;
    void recorderText(const QString &text) override;

private:
    void applyLive(bool on);
    void withdrawSurround();
    static qint64 now();

    const VidorraLiveKind &m_kind;
    QString m_title;
    QString m_titleOff;
    QString m_imagePath;
    QString m_offImagePath;
    bool m_ledSync = false;
    QString m_ledSyncText = QStringLiteral("false");
    bool m_live = false;
    bool m_lastReported = false;
    bool m_startSet = false;
    qint64 m_startMs = 0;
    // The surround lights were last told "on" by this face.
    bool m_surroundOn = false;
};

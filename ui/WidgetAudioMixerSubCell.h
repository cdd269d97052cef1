#pragma once

#include "device/AudioMixer.h"

#include <QVariant>
#include <QWidget>

class QCheckBox;
class QLabel;
class QSlider;

// Row of one input of a mix in the mixer drawer: source icon, title, volume slider, mute box
// and level bar. User changes go upwards as events; the page pushes values back through the
// update methods, which send nothing.
class WidgetAudioMixerSubCell : public QWidget {
    Q_OBJECT
public:
    struct Form {
        QLabel *bgSubCell = nullptr;
        QLabel *lblTitle = nullptr;
        QSlider *sliderVolume = nullptr;
        QCheckBox *ckbMute = nullptr;
        QLabel *imgType = nullptr;
        QLabel *bgAudioLevel = nullptr;
        QLabel *imgAudioLevel = nullptr;
    };

    explicit WidgetAudioMixerSubCell(QWidget *parent = nullptr);
    ~WidgetAudioMixerSubCell() override;

    void setUiStatus(AudioMixer::PluginAudioMixerSub input, bool mixShown, bool selected);
    void setUiSelected(bool selected);
    void setUiFocus(int channel, bool mixShown);
    void updateKnobVolume(int volume);
    void updateKnobMuted(bool muted);
    void updateKnobAudioLevel(int level);

    const Form &form() const { return ui; }

signals:
    void eventDidDispatch(QObject *sender, int code, QVariant value);

public slots:
    void on_sliderVolume_valueChanged(int value);
    void on_ckbMute_clicked(bool checked);

private:
    void setSourceIcon(const QString &type, bool mixShown);

    Form ui;
    QString m_mixerProfileId;
    int m_deck = 0;
    int m_channel = 0;
};

#pragma once

#include "device/AudioMixer.h"

#include <QVariant>
#include <QWidget>

class QCheckBox;
class QLabel;
class QSlider;

// Header row of one mix in the mixer drawer: the mix's icon and title. Its slider, mute box
// and level bar have no width, yet their handlers still report when they change.
class WidgetAudioMixerNodeCell : public QWidget {
    Q_OBJECT
public:
    struct Form {
        QLabel *bgNodeCell = nullptr;
        QLabel *lblTitle = nullptr;
        QSlider *sliderVolume = nullptr;
        QCheckBox *ckbMute = nullptr;
        QLabel *imgAudioLevel = nullptr;
        QLabel *bgAudioLevel = nullptr;
        QLabel *imgType = nullptr;
    };

    explicit WidgetAudioMixerNodeCell(QWidget *parent = nullptr);
    ~WidgetAudioMixerNodeCell() override;

    void setUiStatus(int index, AudioMixer::PluginAudioMixerNode node, bool focus);
    void setUiFocus(bool focus);
    int getNodeIndex() const { return m_index; }
    // Mixes show no level.
    void updateKnobAudioLevel(int level) { Q_UNUSED(level); }

    const Form &form() const { return ui; }

signals:
    void eventDidDispatch(QObject *sender, int code, QVariant value);

public slots:
    void on_sliderVolume_valueChanged(int value);
    void on_ckbMute_clicked(bool checked);

private:
    Form ui;
    int m_index = 0;
    QString m_mixerProfileId;
    int m_deck = 0;
};

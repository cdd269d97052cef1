#pragma once

#include "device/AudioMixer.h"
#include "ui/WidgetMicEffectPage.h"

// The noise gate page: threshold and three times; the close threshold follows the open one.
class WidgetMicNoiseGate : public WidgetMicEffectPage {
    Q_OBJECT
public:
    explicit WidgetMicNoiseGate(QWidget *parent = nullptr);

    void setupNoiseGate(AudioMixer::MicNoiseGate record);
    void updateNoiseGateEnable(bool on);
    // Unlike the other mirrors this one reports the change (the quick row relies on it).
    void updateNoiseGateOpenThreshold(int value);
    void updateNoiseGateUi(bool on) { setActive(on); }
    const AudioMixer::MicNoiseGate &record() const { return m_record; }

protected:
    QVariant recordValue() const override { return QVariant::fromValue(m_record); }
    bool recordEnable() const override { return m_record.enable; }
    void setRecordEnable(bool on) override { m_record.enable = on; }
    void columnApplied(MicEffectColumn *column) override;
    void restoredHidden() override;

private:
    AudioMixer::MicNoiseGate m_record;
};

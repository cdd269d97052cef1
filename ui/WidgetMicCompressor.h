/*
 * Declares the compressor page on top of WidgetMicEffectPage. The page's state is its m_record.
 * The three overrides give the base class that record as a QVariant and let it read and set the
 * enable flag. The update methods pass outside changes into the page through the base class's
 * mirror and activation calls.
 */
#pragma once

#include "device/AudioMixer.h"
#include "ui/WidgetMicEffectPage.h"

// The compressor page: threshold, ratio in percent, attack and release time, output gain.
class WidgetMicCompressor : public WidgetMicEffectPage {
    Q_OBJECT
public:
    explicit WidgetMicCompressor(QWidget *parent = nullptr);

    void setupCompressor(AudioMixer::MicCompressor record);
    void updateCompressorEnable(bool on) { mirrorEnable(on); }
    // The constructor adds the threshold first, so columns().first() is the threshold column.
    void updateCompressorThreshold(int value) { columns().first()->mirror(value); }
    void updateCompressorUi(bool on) { setActive(on); }
    const AudioMixer::MicCompressor &record() const { return m_record; }

protected:
    // Wraps a copy of the current record, including every column's field, for the base class.
    QVariant recordValue() const override { return QVariant::fromValue(m_record); }
    bool recordEnable() const override { return m_record.enable; }
    void setRecordEnable(bool on) override { m_record.enable = on; }

private:
    AudioMixer::MicCompressor m_record;
};

/*
 * Declares the echo page on the shared effect page. It keeps one echo record and gives the base
 * class that record's value and enable flag, and its update methods pass outside changes to the
 * base's mirroring helpers.
 */
#pragma once

#include "device/AudioMixer.h"
#include "ui/WidgetMicEffectPage.h"

// The echo page: level, time and delay; a dry-gain column is shown without acting.
class WidgetMicEcho : public WidgetMicEffectPage {
    Q_OBJECT
public:
    explicit WidgetMicEcho(QWidget *parent = nullptr);

    void setupEcho(AudioMixer::MicEcho record);
    void updateEchoEnable(bool on) { mirrorEnable(on); }
    // Relies on columns() holding at least one column, taking the first as the level.
    void updateEchoLevel(int value) { columns().first()->mirror(value); }
    void updateEchoUi(bool on) { setActive(on); }
    const AudioMixer::MicEcho &record() const { return m_record; }

protected:
    QVariant recordValue() const override { return QVariant::fromValue(m_record); }
    bool recordEnable() const override { return m_record.enable; }
    void setRecordEnable(bool on) override { m_record.enable = on; }

private:
    AudioMixer::MicEcho m_record;
};

#pragma once

#include "device/ClickableButton.h"

// One knob of the console: its press state and its position 0..20.
class KnobButton : public ClickableButton {
    Q_OBJECT
public:
    // The knob's id doubles as its type: the mixer channel it drives.
    enum TYPE : int { TYPE_MIC = 0, TYPE_LINE_IN, TYPE_CONSOLE, TYPE_SYSTEM, TYPE_GAME, TYPE_CHAT };
    // Passed one to one as KdSdk::KdCore::MIXER.
    enum MIXER { CREATOR_MIX = 0, AUDIENCE_MIX = 1, CHAT_MIC = 2 };

    explicit KnobButton(int id, QObject *parent = nullptr);

    TYPE getType() const { return m_type; }
    quint8 getValue() const { return m_value; }
    // Refuses (false, value kept) anything above maxValue().
    bool setValue(quint8 value);
    bool isMute() const { return m_mute; }
    void setMute(bool mute) { m_mute = mute; }
    static constexpr quint8 maxValue() { return 20; }
    static constexpr quint8 minValue() { return 0; }

private:
    TYPE m_type;
    bool m_mute = false;
    quint8 m_value = 0;
};

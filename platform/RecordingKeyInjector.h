#pragma once

#include "platform/KeyInjector.h"

// The test double: records every chord and answers as available; `result` is what a send answers.
class RecordingKeyInjector : public KeyInjector {
public:
    bool available() override { return true; }
    bool sendChord(const Chord &chord) override
    {
        chords.append(chord);
        return result;
    }

    QList<Chord> chords;
    bool result = true;
};

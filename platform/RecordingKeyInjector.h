#pragma once

#include "platform/KeyInjector.h"

// The test double: records every chord and answers as available.
class RecordingKeyInjector : public KeyInjector {
public:
    bool available() override { return true; }
    bool sendChord(const Chord &chord) override
    {
        chords.append(chord);
        return true;
    }

    QList<Chord> chords;
};

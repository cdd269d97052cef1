#pragma once

#include "platform/MediaKeyPoster.h"

#include <QList>

// Test double: keeps every posted code (each post stands for a press and its release).
class RecordingMediaKeyPoster : public MediaKeyPoster {
public:
    bool post(quint8 code) override
    {
        posted.append(code);
        return true;
    }

    QList<quint8> posted;
};

/*
 * Gives the stream button its face: the shared live face, set to the stream kind, does all the
 * work.
 */
#pragma once

#include "plugins/Vidorra/VidorraLiveFace.h"

// The stream button's face.
class WidgetIconPluginVidorra_Stream : public VidorraLiveFace {
    Q_OBJECT
public:
    explicit WidgetIconPluginVidorra_Stream(QWidget *parent = nullptr)
        : VidorraLiveFace(VidorraLiveKind::stream(), parent)
    {
    }
};

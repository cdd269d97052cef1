/*
 * Gives the record button its face: the shared live face, set to the record kind, does all the
 * work.
 */
#pragma once

#include "plugins/Vidorra/VidorraLiveFace.h"

// The record button's face.
class WidgetIconPluginVidorra_Record : public VidorraLiveFace {
    Q_OBJECT
public:
    explicit WidgetIconPluginVidorra_Record(QWidget *parent = nullptr)
        : VidorraLiveFace(VidorraLiveKind::record(), parent)
    {
    }
};

/*
 * Gives the record button its settings page: the shared live page, set to the record kind, holds
 * everything.
 */
#pragma once

#include "plugins/Vidorra/VidorraLivePage.h"

// The record button's settings page.
class WidgetPluginVidorra_Record : public VidorraLivePage {
    Q_OBJECT
public:
    explicit WidgetPluginVidorra_Record(QWidget *parent = nullptr)
        : VidorraLivePage(VidorraLiveKind::record(), parent)
    {
    }
};

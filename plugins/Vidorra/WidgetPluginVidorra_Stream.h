/*
 * Gives the stream button its settings page: the shared live page, set to the stream kind, holds
 * everything.
 */
#pragma once

#include "plugins/Vidorra/VidorraLivePage.h"

// The stream button's settings page.
class WidgetPluginVidorra_Stream : public VidorraLivePage {
    Q_OBJECT
public:
    explicit WidgetPluginVidorra_Stream(QWidget *parent = nullptr)
        : VidorraLivePage(VidorraLiveKind::stream(), parent)
    {
    }
};

#pragma once

#include "plugins/Vidorra/VidorraLivePlugin.h"
#include "plugins/Vidorra/WidgetIconPluginVidorra_Stream.h"
#include "plugins/Vidorra/WidgetPluginVidorra_Stream.h"

// The button that starts and stops streaming in the recorder application.
class PluginVidorraStream : public VidorraLivePlugin {
    Q_OBJECT
public:
    static constexpr const char *kCategory = "com.quorvex.vidorra.stream";

    explicit PluginVidorraStream(QObject *parent = nullptr)
        : VidorraLivePlugin(
            VidorraLiveKind::stream(), new WidgetIconPluginVidorra_Stream, new WidgetPluginVidorra_Stream)
    {
        Q_UNUSED(parent) // created without a parent, whatever the host passes
    }
};

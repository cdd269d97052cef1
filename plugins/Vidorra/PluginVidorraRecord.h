#pragma once

#include "plugins/Vidorra/VidorraLivePlugin.h"
#include "plugins/Vidorra/WidgetIconPluginVidorra_Record.h"
#include "plugins/Vidorra/WidgetPluginVidorra_Record.h"

// The button that starts and stops recording in the recorder application.
class PluginVidorraRecord : public VidorraLivePlugin {
    Q_OBJECT
public:
    static constexpr const char *kCategory = "com.quorvex.vidorra.record";

    explicit PluginVidorraRecord(QObject *parent = nullptr)
        : VidorraLivePlugin(
            VidorraLiveKind::record(), new WidgetIconPluginVidorra_Record, new WidgetPluginVidorra_Record)
    {
        Q_UNUSED(parent) // created without a parent, whatever the host passes
    }
};

#pragma once

#include "plugins/streaming/StreamButtonPlugin.h"

// Shows or hides a source in a Streamlabs OBS scene.
class PluginSLOBSSource : public StreamButtonPlugin {
    Q_OBJECT
public:
    static constexpr const char *kCategory = "com.quorvex.slobs.source";

    explicit PluginSLOBSSource(QObject *parent = nullptr);
    static const StreamButtonKind &kindTable();
};

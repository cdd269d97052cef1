#pragma once

#include "plugins/streaming/StreamButtonPlugin.h"

// Switches Streamlabs OBS to a scene, loading its collection first when needed.
class PluginSLOBSScene : public StreamButtonPlugin {
    Q_OBJECT
public:
    static constexpr const char *kCategory = "com.quorvex.slobs.scene";

    explicit PluginSLOBSScene(QObject *parent = nullptr);
    static const StreamButtonKind &kindTable();
};

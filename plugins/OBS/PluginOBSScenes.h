#pragma once

#include "plugins/streaming/StreamButtonPlugin.h"

// Switches OBS Studio to one scene of one scene collection.
class PluginOBSScenes : public StreamButtonPlugin {
    Q_OBJECT
public:
    static constexpr const char *kCategory = "com.quorvex.obsStudio.scene";

    explicit PluginOBSScenes(QObject *parent = nullptr);
    static const StreamButtonKind &kindTable();
};

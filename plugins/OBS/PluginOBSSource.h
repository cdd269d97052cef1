#pragma once

#include "plugins/streaming/StreamButtonPlugin.h"

// Shows and hides one scene item in OBS Studio.
class PluginOBSSource : public StreamButtonPlugin {
    Q_OBJECT
public:
    static constexpr const char *kCategory = "com.quorvex.obsStudio.source";

    explicit PluginOBSSource(QObject *parent = nullptr);
    static const StreamButtonKind &kindTable();
};

/*
 * Declares the stream start/stop key; its settings come from kindTable() and its behaviour from
 * StreamButtonPlugin.
 */
#pragma once

#include "plugins/streaming/StreamButtonPlugin.h"

// Starts and stops Streamlabs OBS's streaming.
class PluginSLOBSStream : public StreamButtonPlugin {
    Q_OBJECT
public:
    static constexpr const char *kCategory = "com.quorvex.slobs.stream";

    explicit PluginSLOBSStream(QObject *parent = nullptr);
    static const StreamButtonKind &kindTable();
};

/*
 * Declares the OBS streaming button, a StreamButtonPlugin built from its own kind table and
 * category.
 */
#pragma once

#include "plugins/streaming/StreamButtonPlugin.h"

// Starts and stops OBS Studio's streaming.
class PluginOBSStream : public StreamButtonPlugin {
    Q_OBJECT
public:
    static constexpr const char *kCategory = "com.quorvex.obsStudio.stream";

    explicit PluginOBSStream(QObject *parent = nullptr);
    static const StreamButtonKind &kindTable();
};

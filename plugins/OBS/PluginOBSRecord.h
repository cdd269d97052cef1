/*
 * Declares the OBS recording button, a StreamButtonPlugin built from its own kind table and
 * category.
 */
#pragma once

#include "plugins/streaming/StreamButtonPlugin.h"

// Starts and stops OBS Studio's recording.
class PluginOBSRecord : public StreamButtonPlugin {
    Q_OBJECT
public:
    static constexpr const char *kCategory = "com.quorvex.obsStudio.record";

    explicit PluginOBSRecord(QObject *parent = nullptr);
    static const StreamButtonKind &kindTable();
};

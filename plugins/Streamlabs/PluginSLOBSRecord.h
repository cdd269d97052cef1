/*
 * Declares the record button kind, whose constructor hands the shared kind table to the base
 * plugin.
 */
#pragma once

#include "plugins/streaming/StreamButtonPlugin.h"

// Starts and stops Streamlabs OBS's recording.
class PluginSLOBSRecord : public StreamButtonPlugin {
    Q_OBJECT
public:
    static constexpr const char *kCategory = "com.quorvex.slobs.record";

    explicit PluginSLOBSRecord(QObject *parent = nullptr);
    static const StreamButtonKind &kindTable();
};

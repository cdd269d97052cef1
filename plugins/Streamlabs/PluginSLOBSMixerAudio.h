#pragma once

#include "plugins/streaming/StreamButtonPlugin.h"

// Mutes and unmutes a Streamlabs OBS audio source.
class PluginSLOBSMixerAudio : public StreamButtonPlugin {
    Q_OBJECT
public:
    static constexpr const char *kCategory = "com.quorvex.slobs.mixeraudio";

    explicit PluginSLOBSMixerAudio(QObject *parent = nullptr);
    static const StreamButtonKind &kindTable();
};

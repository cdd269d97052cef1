#pragma once

#include "plugins/streaming/StreamButtonPlugin.h"

// Mutes and unmutes one audio source in OBS Studio.
class PluginOBSMixerAudio : public StreamButtonPlugin {
    Q_OBJECT
public:
    static constexpr const char *kCategory = "com.quorvex.obsStudio.mixerAudio";

    explicit PluginOBSMixerAudio(QObject *parent = nullptr);
    static const StreamButtonKind &kindTable();
};

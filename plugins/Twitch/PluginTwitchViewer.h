#pragma once

#include "plugins/feeds/ViewerCounterPlugin.h"

// Viewers of a linked Twitch account's live stream, polled every 3000 ms.
class PluginTwitchViewer : public ViewerCounterPlugin {
    Q_OBJECT
public:
    static const QString kCategory;
    explicit PluginTwitchViewer(QObject *parent = nullptr);
};

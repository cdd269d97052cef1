#pragma once

#include "plugins/feeds/ViewerCounterPlugin.h"

// The YouTube "Watching Now" counter: viewers of a linked YouTube account's live stream,
// polled every 30000 ms. The user chooses the account; none is taken by itself.
class PluginYoutubeFollower : public ViewerCounterPlugin {
    Q_OBJECT
public:
    static const QString kCategory;
    explicit PluginYoutubeFollower(QObject *parent = nullptr);

    // Asks the host for the stored settings again (never sent by the widget itself).
    void callBackToRequestInfo() { requestStoredSettings(); }
};

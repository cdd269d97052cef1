/*
 * Registers the feed image and script resources once, however often called.
 */
#include "plugins/feeds/FeedResources.h"

#include <QtGlobal>

static void initFeedImages()
{
    Q_INIT_RESOURCE(feedImages);
    Q_INIT_RESOURCE(feedScripts);
}

void initFeedResources()
{
    static const bool done = (initFeedImages(), true);
    Q_UNUSED(done)
}

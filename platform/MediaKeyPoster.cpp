/*
 * Keeps the process's one media key poster: an installed poster takes precedence, otherwise a
 * function-local XTest poster built on first use.
 */
#include "platform/MediaKeyPoster.h"

#include "platform/XTestMediaKeyPoster.h"

namespace {
MediaKeyPoster *g_installed = nullptr;
} // namespace

MediaKeyPoster::~MediaKeyPoster() = default;

MediaKeyPoster &MediaKeyPoster::instance()
{
    if (g_installed)
        return *g_installed;
    static XTestMediaKeyPoster xtest;
    return xtest;
}

void MediaKeyPoster::setInstance(MediaKeyPoster *poster)
{
    g_installed = poster;
}

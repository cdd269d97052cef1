#pragma once

#include <QString>
#include <QUrl>

// The one rule for addresses of outside services: https, or plain http only to the
// loopback address (the fakes the tests run).
namespace SafeUrl {
bool isLoopbackHost(const QString &host);
bool isAllowed(const QUrl &url);
// base with its path extended by path (already percent-encoded), query and fragment dropped.
QUrl withPath(const QUrl &base, const QString &path);
// An id as one percent-encoded path segment ("/", "?", "#" and the rest encoded), or empty
// when it cannot be one (empty, "." or "..").
QString pathSegment(const QString &id);
} // namespace SafeUrl

#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

// Shared state of the button families that show custom key images.
class QrvMixerHelper {
public:
    QrvMixerHelper() = delete;

    // Instance id -> the custom image files that button showed. A button (or its settings
    // page) records itself here when it is destroyed, replacing an earlier entry of the same
    // id; the profile store deletes the files that nothing uses any more and forgets them all.
    // Main thread only.
    static QMap<QString, QStringList> maybeUnlessImages;
};

// Deletes an image file the buttons keep in the icon folder ("<settings folder>/icon"): only
// a regular file lying directly in that folder, named by an absolute path without "..".
// Anything else (built-in resources, pictures the user keeps elsewhere, sub-folders, links)
// is left alone and the result is false; true when the file was deleted.
bool removeIconFolderImage(const QString &path);

#pragma once

#include <QDateTime>
#include <QString>

// The folder "icon" beside the settings file, where key images are kept. New files are
// named by local time "yyyyMMddmmss" and the picture's suffix; that stamp has no hour, so
// names can repeat: a taken name gets "-1", "-2", ... before the suffix, and nothing that is
// already there is ever replaced.
namespace IconFolder {

// "<settings folder>/icon".
QString path();

// A free path in the icon folder for a picture with that suffix (spelled as given),
// creating the folder when missing; empty when the folder cannot be made.
QString newFilePath(const QString &suffix, const QDateTime &now = QDateTime::currentDateTime());

// Copies the file into the icon folder under a new name and returns the copy's path; empty
// when the source is no regular file or the copy fails. The source is only read.
QString copyIn(const QString &source, const QDateTime &now = QDateTime::currentDateTime());

} // namespace IconFolder

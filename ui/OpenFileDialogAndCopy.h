#pragma once

#include <QFileDialog>
#include <QString>

class QWidget;

// The shared file chooser: starts in the folder last used, remembers the chosen file's folder
// and, with copy, copies the file into the "icon" folder under a new, never-taken name.
// Returns the copy's path, the chosen path (no copy, or the copy failed) or an empty text
// when the chooser was cancelled.
QString openFileDialogAndCopy(QWidget *parent, const QString &caption, const QString &filter,
    QString *selectedFilter = nullptr, QFileDialog::Options options = QFileDialog::Options(), bool copy = false);

#pragma once

#include <QObject>
#include <QPair>
#include <QPointer>
#include <QStringList>

class DialogSuggestMessage;
class QDialog;
class UiController;

// The notices of the settings files, shown through UiController::showNotice: a write that
// failed ("Settings not saved": the files, the cause the system gave, what to do, and that the
// changes wait in memory only while OrvelHub runs), the same files written again, and a file
// found damaged or emptied and made anew.
class SettingsNotices : public QObject {
    Q_OBJECT
public:
    explicit SettingsNotices(UiController *ui);

    // A write of the file failed (errorCode: the system's error number). Files that fail while
    // the notice is open join it; it opens over the first-run guide too, where a choice the
    // guide stored may be the change at stake.
    void notSaved(const QString &path, int errorCode);
    // What was kept in memory for the file is on disk now: the file leaves the notice; once none
    // is left the notice says so when it is on screen, and goes unseen when it was not yet.
    void writtenAgain(const QString &path);
    // The file could not be read, was kept as `aside` and made anew: with the settings in use
    // (runValuesKept) or the defaults. An empty `aside`: it was found empty, and is told so.
    QDialog *remade(const QString &path, const QString &aside, bool runValuesKept);

    // What keeps a file from being read or written, in the user's words, from the system's error
    // number; empty for none.
    static QString causeText(int errorCode);
    // Rights refused to this user (another user's file): not an operation the system forbids.
    static bool permissionError(int errorCode);
    static bool spaceError(int errorCode);
    // Sentences of scripts without spaces between words follow each other without one.
    static QString sentences(const QStringList &parts);

private:
    void sayNotSaved();

    UiController *m_ui;
    QPointer<DialogSuggestMessage> m_notSaved;
    // The files still not saved, with the error of their failed write, in the order they failed.
    QList<QPair<QString, int>> m_unsaved;
    QStringList m_savedAgain;
};

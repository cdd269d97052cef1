/*
 * Builds the texts for settings files that failed to save, were written again later, or were found
 * damaged or empty and made anew, and hands each dialog to UiController to queue and show. At most
 * one "not saved" notice lives at a time, held in m_notSaved. notSaved and writtenAgain move paths
 * between m_unsaved (each path with the errno of its last failed write) and m_savedAgain. After
 * every change, sayNotSaved rewrites the notice's title and text from those two lists. The static
 * helpers turn errno values into cause texts and join sentences, and UiController also uses them
 * for its store-problem notice.
 */
#include "app/SettingsNotices.h"

#include "app/UiController.h"
#include "ui/DialogSuggestMessage.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>

SettingsNotices::SettingsNotices(UiController *ui)
    : QObject(ui)
    , m_ui(ui)
{
}

// Error 0 means no cause and gives an empty string, so callers add no parenthesis. Any number
// without a case of its own gets the system's own message through qt_error_string, inside
// LAB_CAUSE_OTHER.
QString SettingsNotices::causeText(int errorCode)
{
    switch (errorCode) {
    case 0:
        return QString();
    case EROFS:
        return tr("LAB_CAUSE_READ_ONLY");
    case ENOSPC:
    // ENOSPC and EDQUOT share one cause text, matching how spaceError groups them.
    case EDQUOT:
        return tr("LAB_CAUSE_NO_SPACE");
    case EACCES:
        return tr("LAB_CAUSE_PERMISSION");
    case EPERM:
        return tr("LAB_CAUSE_NOT_PERMITTED");
    case EIO:
        return tr("LAB_CAUSE_IO");
    default:
        return tr("LAB_CAUSE_OTHER").arg(qt_error_string(errorCode));
    }
}

bool SettingsNotices::permissionError(int errorCode)
{
    return errorCode == EACCES;
}

bool SettingsNotices::spaceError(int errorCode)
{
    return errorCode == ENOSPC || errorCode == EDQUOT;
}

QString SettingsNotices::sentences(const QStringList &parts)
{
    QString said;
    for (const QString &sentence : parts) {
        if (sentence.isEmpty())
            continue;
        // A space goes in only when something has already been said and its last character is
        // below 0x2E80. For example "A." then "B." gives "A. B.", but a sentence ending at or
        // above 0x2E80 is joined to the next with no space. Empty parts are skipped, so they never
        // add a space.
        if (!said.isEmpty() && said.back().unicode() < 0x2E80)
            said += QLatin1Char(' ');
        said += sentence;
    }
    return said;
}

void SettingsNotices::notSaved(const QString &path, int errorCode)
{
    // The notice deletes itself on close, which nulls the QPointer. A failure after that starts a
    // fresh notice with empty lists, so files from the closed notice are not listed again.
    if (!m_notSaved) {
        m_unsaved.clear();
        m_savedAgain.clear();
        // Over the settings window when the change was made there: seen at once.
        m_notSaved = m_ui->newNotice(tr("LAB_SETTINGS_NOT_SAVED"), QString(), m_ui->dialogOwner());
    }
    // A file that fails again leaves the saved-again list and moves to the end of m_unsaved with
    // its newest error. So each path appears at most once across the two lists.
    m_savedAgain.removeAll(path);
    const auto same = [&path](const QPair<QString, int> &file) { return file.first == path; };
    m_unsaved.erase(std::remove_if(m_unsaved.begin(), m_unsaved.end(), same), m_unsaved.end());
    m_unsaved.append(qMakePair(path, errorCode));
    sayNotSaved();
    // OverGuide lets UiController open this notice even while the first-run guide is open. If the
    // notice is already on screen, it is only raised.
    m_ui->showNotice(m_notSaved, UiController::NoticeOrder::OverGuide);
}

void SettingsNotices::writtenAgain(const QString &path)
{
    const auto same = [&path](const QPair<QString, int> &file) { return file.first == path; };
    // Only files this notice lists as unsaved count. A successful write of a file it never named
    // changes nothing.
    if (!m_notSaved || std::none_of(m_unsaved.cbegin(), m_unsaved.cend(), same))
        return;
    m_unsaved.erase(std::remove_if(m_unsaved.begin(), m_unsaved.end(), same), m_unsaved.end());
    m_savedAgain << path;
    // A notice the user has already seen stays and turns into the "saved again" text. One still
    // waiting in UiController's queue is deleted, and the queue drops its null pointer on the next
    // pass.
    if (m_unsaved.isEmpty() && !m_notSaved->isVisible()) {
        // Not seen yet: nothing is left to tell.
        m_notSaved->deleteLater();
        m_notSaved.clear();
        return;
    }
    sayNotSaved();
}

void SettingsNotices::sayNotSaved()
{
    QStringList saved;
    for (const QString &path : qAsConst(m_savedAgain))
        saved << QStringLiteral("\u2022 ") + QDir::toNativeSeparators(path);
    if (m_unsaved.isEmpty()) {
        m_notSaved->setTitle(tr("LAB_SETTINGS_SAVED_AGAIN"));
        m_notSaved->setText(tr("LAB_SAVED_AGAIN").arg(saved.join(QLatin1Char('\n'))));
        return;
    }
    // Errors are kept once each, in order of first failure. For example, three files failing with
    // EACCES, EACCES and EROFS give the errors list {EACCES, EROFS}.
    QStringList items;
    QList<int> errors;
    for (const auto &file : qAsConst(m_unsaved)) {
        const QString cause = causeText(file.second);
        items << QStringLiteral("\u2022 ") + QDir::toNativeSeparators(file.first)
                + (cause.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(cause));
        if (!errors.contains(file.second))
            errors << file.second;
    }
    // What to do, one sentence a cause; all say the change waits in memory, and only until
    // OrvelHub quits.
    QStringList advice;
    for (const int error : qAsConst(errors)) {
        // The checks run in order: space errors, then EROFS, then EPERM, then EACCES. Any other
        // number, such as EIO, gets the disk-check sentence. Several errors can map to the same
        // sentence (every unlisted one does), hence the contains check below.
        const QString said = spaceError(error) ? tr("LAB_SAVE_FREE_SPACE")
            : error == EROFS                   ? tr("LAB_SAVE_MAKE_WRITABLE")
            : error == EPERM                   ? tr("LAB_SAVE_NOT_PERMITTED")
            : permissionError(error)           ? tr("LAB_SAVE_GIVE_BACK")
                                               : tr("LAB_SAVE_CHECK_DISK");
        if (!advice.contains(said))
            advice << said;
    }
    // The sentence that the changes are kept only until quitting ends the advice whatever the
    // causes are.
    advice << tr("LAB_SAVE_KEPT_UNTIL_QUIT");
    QString text = tr("LAB_SAVE_FAILED").arg(items.join(QLatin1Char('\n'))) + QLatin1Char('\n') + sentences(advice);
    if (!saved.isEmpty())
        text += QLatin1Char('\n') + tr("LAB_SAVED_AGAIN").arg(saved.join(QLatin1Char('\n')));
    m_notSaved->setTitle(tr("LAB_SETTINGS_NOT_SAVED"));
    m_notSaved->setText(text);
}

// The dialog is returned so the caller can follow its closing. It is queued like every other
// notice.
QDialog *SettingsNotices::remade(const QString &path, const QString &aside, bool runValuesKept)
{
    // An emptied file holds nothing worth keeping aside: none is named.
    const bool emptied = aside.isEmpty();
    const QString made = emptied
        ? (runValuesKept ? tr("LAB_SETTINGS_EMPTY_FROM_RUN") : tr("LAB_SETTINGS_EMPTY_DEFAULTS"))
        : (runValuesKept ? tr("LAB_SETTINGS_REMADE_FROM_RUN") : tr("LAB_SETTINGS_REMADE_DEFAULTS"));
    QStringList said { made.arg(QDir::toNativeSeparators(path)) };
    // The settings file holds the sign-in and the connections: the keyring's passwords stay,
    // but what leads to them is back to its default.
    if (!runValuesKept && QFileInfo(path).fileName() == QLatin1String("CommonSetting.plist"))
        said << tr("LAB_SETTINGS_SIGN_IN_AGAIN");
    QString text = sentences(said);
    if (!emptied)
        text += QLatin1Char('\n') + tr("LAB_SETTINGS_KEPT_AS").arg(QDir::toNativeSeparators(aside));
    DialogSuggestMessage *dialog = m_ui->newNotice(
        emptied ? tr("LAB_SETTINGS_FILE_EMPTIED") : tr("LAB_SETTINGS_FILE_DAMAGED"), text, m_ui->dialogOwner());
    m_ui->showNotice(dialog);
    return dialog;
}

/*
 * Runs the shared open-file chooser through ModalRunner, starting in the folder stored in the
 * common settings. It saves the chosen file's folder back to those settings and, with copy, hands
 * the file to IconFolder::copyIn.
 */
#include "ui/OpenFileDialogAndCopy.h"

#include "settings/CommonSettingController.h"
#include "ui/IconFolder.h"
#include "ui/ModalRunner.h"

#include <QFileInfo>

QString openFileDialogAndCopy(QWidget *parent, const QString &caption, const QString &filter, QString *selectedFilter,
    QFileDialog::Options options, bool copy)
{
    // The modal seam carries neither; the chooser's defaults serve every caller.
    Q_UNUSED(selectedFilter)
    Q_UNUSED(options)
    CommonSettingController *settings = CommonSettingController::getInstance();
    const QString chosen = ModalRunner::getOpenFileName(parent, caption, settings->getFileDialogDir(), filter);
    // A cancel returns the empty text before the stored folder is changed.
    if (chosen.isEmpty())
        return chosen;
    const QFileInfo info(chosen);
    settings->setFileDialogDir(info.absolutePath());
    if (!copy)
        return chosen;
    const QString copied = IconFolder::copyIn(chosen);
    // If copyIn returns an empty path, the caller gets the original chosen path.
    return copied.isEmpty() ? chosen : copied;
}

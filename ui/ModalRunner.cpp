#include "ui/ModalRunner.h"

#include <QDialog>
#include <QLoggingCategory>
#include <QMenu>
#include <QPointer>

namespace {
Q_LOGGING_CATEGORY(lcModal, "orvel.ui.modal")

ModalRunner::DialogAnswerer g_dialogAnswerer;
ModalRunner::FileAnswerer g_fileAnswerer;
ModalRunner::ColorAnswerer g_colorAnswerer;
ModalRunner::MenuAnswerer g_menuAnswerer;
} // namespace

template <> ModalRunner::DialogAnswerer &ModalRunner::Scoped<ModalRunner::DialogAnswerer>::slot()
{
    return g_dialogAnswerer;
}
template <> ModalRunner::FileAnswerer &ModalRunner::Scoped<ModalRunner::FileAnswerer>::slot()
{
    return g_fileAnswerer;
}
template <> ModalRunner::ColorAnswerer &ModalRunner::Scoped<ModalRunner::ColorAnswerer>::slot()
{
    return g_colorAnswerer;
}
template <> ModalRunner::MenuAnswerer &ModalRunner::Scoped<ModalRunner::MenuAnswerer>::slot()
{
    return g_menuAnswerer;
}

int ModalRunner::exec(QDialog *dialog)
{
    if (!dialog)
        return QDialog::Rejected;
    if (!g_dialogAnswerer)
        return dialog->exec();

    // What QDialog::exec does around its loop, with the answerer in place of the loop.
    QPointer<QDialog> guard(dialog);
    const bool deleteOnClose = dialog->testAttribute(Qt::WA_DeleteOnClose);
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    if (dialog->windowModality() == Qt::NonModal)
        dialog->setWindowModality(Qt::ApplicationModal);
    dialog->setResult(0);
    dialog->show();
    const DialogAnswerer answerer = g_dialogAnswerer; // the answerer may run dialogs itself
    answerer(dialog);
    if (guard.isNull())
        return QDialog::Rejected;
    if (guard->isVisible()) {
        // A real loop would still be running; the answer ends it as the dialog stands.
        qCDebug(lcModal) << "answered run left" << guard->metaObject()->className() << "open";
        guard->hide();
    }
    const int result = guard->result();
    if (deleteOnClose)
        delete guard.data();
    return result;
}

QAction *ModalRunner::execMenu(QMenu *menu, const QPoint &pos)
{
    if (!menu)
        return nullptr;
    if (!g_menuAnswerer)
        return menu->exec(pos);
    const MenuAnswerer answerer = g_menuAnswerer;
    return answerer(menu, pos);
}

QStringList ModalRunner::chooseFiles(const FileRequest &request)
{
    if (g_fileAnswerer) {
        const FileAnswerer answerer = g_fileAnswerer;
        return answerer(request);
    }
    QString one;
    switch (request.kind) {
    case FileKind::OpenFile:
        one = QFileDialog::getOpenFileName(request.parent, request.caption, request.dir, request.filter);
        break;
    case FileKind::OpenFiles:
        return QFileDialog::getOpenFileNames(request.parent, request.caption, request.dir, request.filter);
    case FileKind::SaveFile:
        one = QFileDialog::getSaveFileName(request.parent, request.caption, request.dir, request.filter);
        break;
    case FileKind::ExistingDirectory:
        one = QFileDialog::getExistingDirectory(request.parent, request.caption, request.dir);
        break;
    }
    return one.isEmpty() ? QStringList() : QStringList { one };
}

QString ModalRunner::getOpenFileName(QWidget *parent, const QString &caption, const QString &dir, const QString &filter)
{
    return chooseFiles({ FileKind::OpenFile, parent, caption, dir, filter }).value(0);
}

QStringList ModalRunner::getOpenFileNames(
    QWidget *parent, const QString &caption, const QString &dir, const QString &filter)
{
    return chooseFiles({ FileKind::OpenFiles, parent, caption, dir, filter });
}

QString ModalRunner::getSaveFileName(QWidget *parent, const QString &caption, const QString &dir, const QString &filter)
{
    return chooseFiles({ FileKind::SaveFile, parent, caption, dir, filter }).value(0);
}

QString ModalRunner::getExistingDirectory(QWidget *parent, const QString &caption, const QString &dir)
{
    return chooseFiles({ FileKind::ExistingDirectory, parent, caption, dir, QString() }).value(0);
}

QColor ModalRunner::getColor(const QColor &initial, QWidget *parent, const QString &title)
{
    if (g_colorAnswerer) {
        const ColorAnswerer answerer = g_colorAnswerer;
        return answerer({ parent, initial, title });
    }
    return QColorDialog::getColor(initial, parent, title);
}

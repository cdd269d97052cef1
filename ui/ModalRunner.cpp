#include "ui/ModalRunner.h"

#include "platform/WindowPlaces.h"

#include <QDialog>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <QWindow>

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

namespace {
const char kPlacedAt[] = "_orvel_placed_at";
const char kDragged[] = "_orvel_dragged";
const char kDragWatch[] = "_orvel_drag_watch";

// Notes that the user drags a placed window: the application's windows are frameless and follow
// the held button themselves, so a drag is a move of the mouse with it held over the window.
class DragWatch : public QObject {
public:
    explicit DragWatch(QWidget *window)
        : QObject(window)
    {
        setObjectName(QLatin1String(kDragWatch));
        window->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == parent() && event->type() == QEvent::MouseMove
            && (static_cast<QMouseEvent *>(event)->buttons() & Qt::LeftButton))
            watched->setProperty(kDragged, true);
        return false;
    }
};
} // namespace

void ModalRunner::placeOver(QWidget *window, QWidget *owner)
{
    if (!window || !owner)
        return;
    QWidget *ownerWindow = owner->window();
    if (ownerWindow == window)
        return;
    if (!window->parentWidget()) {
        window->winId();
        if (QWindow *handle = window->windowHandle(); handle && ownerWindow->windowHandle())
            handle->setTransientParent(ownerWindow->windowHandle());
    }
    // Qt's own placement leaves Qt::WA_Moved unset; a place of our own is recorded. A window
    // keeps a place its code gave it before it was first placed here, and one the user gave it
    // since: dragged while open, or moved by its code while closed. Where Qt has it now is no
    // sign of either: Qt may have heard of a place the window manager showed it at for a moment
    // (a busy desktop), or measured its frame while that was made.
    const QVariant placed = window->property(kPlacedAt);
    if (window->testAttribute(Qt::WA_Moved)) {
        const bool moved = placed.toPoint() != window->pos();
        if (!placed.isValid()
            || (moved && (window->testAttribute(Qt::WA_PendingMoveEvent) || window->property(kDragged).toBool())))
            return;
    }
    // Where the owner really is: Qt may not have heard yet where the window manager put a
    // window shown for the first time.
    const bool ownerShown = ownerWindow->isVisible();
    const QRect ownerFrame = ownerShown ? WindowPlaces::frameGeometry(ownerWindow) : QRect();
    QScreen *screen = ownerShown ? QGuiApplication::screenAt(ownerFrame.center()) : nullptr;
    if (!screen)
        screen = ownerWindow->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect();
    const QRect over = ownerShown ? ownerFrame : area;
    QRect target(QPoint(), window->frameGeometry().size());
    target.moveCenter(over.center());
    if (!area.isEmpty()) {
        // Kept on the screen; a window larger than it shows its top left.
        target.moveRight(qMin(target.right(), area.right()));
        target.moveBottom(qMin(target.bottom(), area.bottom()));
        target.moveLeft(qMax(target.left(), area.left()));
        target.moveTop(qMax(target.top(), area.top()));
    }
    // move() also asks the window system for the place: an unmoved window is placed wherever
    // the window manager chooses.
    window->move(target.topLeft());
    window->setProperty(kPlacedAt, window->pos());
    window->setProperty(kDragged, false);
    if (!window->findChild<QObject *>(QLatin1String(kDragWatch), Qt::FindDirectChildrenOnly))
        new DragWatch(window);
}

int ModalRunner::exec(QDialog *dialog, QWidget *owner)
{
    if (!dialog)
        return QDialog::Rejected;
    placeOver(dialog, owner ? owner : dialog->parentWidget());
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

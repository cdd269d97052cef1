#pragma once

#include <QColor>
#include <QColorDialog>
#include <QFileDialog>
#include <QPoint>
#include <QString>
#include <QStringList>

#include <functional>

class QAction;
class QDialog;
class QMenu;
class QWidget;

// The one place where the application runs something modally: dialogs' exec, pop-up menus
// and the file and colour choosers. Every window calls these instead of QDialog::exec,
// QMenu::exec or the static QFileDialog/QColorDialog functions, so a test can answer a run
// directly, without a nested event loop, by installing an answerer for the run's kind.
// Main thread only.
class ModalRunner {
public:
    ModalRunner() = delete;

    enum class FileKind { OpenFile, OpenFiles, SaveFile, ExistingDirectory };
    struct FileRequest {
        FileKind kind;
        QWidget *parent;
        QString caption;
        QString dir;
        QString filter;
    };
    struct ColorRequest {
        QWidget *parent;
        QColor initial;
        QString title;
    };

    // A dialog answerer is handed the shown dialog and acts on it as a user would (clicks,
    // keys, done()); the run then returns the dialog's result as exec would.
    using DialogAnswerer = std::function<void(QDialog *)>;
    // A file answerer returns the chosen paths (an empty list is a cancelled chooser).
    using FileAnswerer = std::function<QStringList(const FileRequest &)>;
    using ColorAnswerer = std::function<QColor(const ColorRequest &)>;
    using MenuAnswerer = std::function<QAction *(QMenu *, const QPoint &)>;

    // QDialog::exec, with its result and its delete-on-close handling. The dialog opens over
    // its owner's window: the owner given, else its parent.
    static int exec(QDialog *dialog, QWidget *owner = nullptr);
    // Centres a window that is about to show over the owner's window where the window system
    // shows it (over the owner's screen while that window is hidden), kept on that screen. A
    // dialog without a parent is made the owner window's transient, so the window manager keeps
    // it with it. A window placed elsewhere since (by its own code or dragged by the user) stays
    // where it is.
    static void placeOver(QWidget *window, QWidget *owner);
    // QMenu::exec at a screen point; a point of a widget is WindowPlaces::mapToScreen's, true
    // also for a window that was just shown.
    static QAction *execMenu(QMenu *menu, const QPoint &pos);

    static QString getOpenFileName(QWidget *parent, const QString &caption, const QString &dir, const QString &filter);
    static QStringList getOpenFileNames(
        QWidget *parent, const QString &caption, const QString &dir, const QString &filter);
    static QString getSaveFileName(QWidget *parent, const QString &caption, const QString &dir, const QString &filter);
    static QString getExistingDirectory(QWidget *parent, const QString &caption, const QString &dir);
    static QColor getColor(const QColor &initial, QWidget *parent, const QString &title);

    // Installs an answerer for as long as it lives, then puts the previous one back.
    template <typename Answerer> class Scoped {
    public:
        explicit Scoped(Answerer answerer)
            : m_previous(slot())
        {
            slot() = std::move(answerer);
        }
        ~Scoped() { slot() = std::move(m_previous); }
        Scoped(const Scoped &) = delete;
        Scoped &operator=(const Scoped &) = delete;

    private:
        static Answerer &slot();
        Answerer m_previous;
    };
    using ScopedDialogAnswerer = Scoped<DialogAnswerer>;
    using ScopedFileAnswerer = Scoped<FileAnswerer>;
    using ScopedColorAnswerer = Scoped<ColorAnswerer>;
    using ScopedMenuAnswerer = Scoped<MenuAnswerer>;

private:
    static QStringList chooseFiles(const FileRequest &request);
};

template <> ModalRunner::DialogAnswerer &ModalRunner::Scoped<ModalRunner::DialogAnswerer>::slot();
template <> ModalRunner::FileAnswerer &ModalRunner::Scoped<ModalRunner::FileAnswerer>::slot();
template <> ModalRunner::ColorAnswerer &ModalRunner::Scoped<ModalRunner::ColorAnswerer>::slot();
template <> ModalRunner::MenuAnswerer &ModalRunner::Scoped<ModalRunner::MenuAnswerer>::slot();

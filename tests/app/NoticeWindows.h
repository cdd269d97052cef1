#pragma once

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QStringList>
#include <QTest>

#include <algorithm>

// Notices show one at a time, and after the first-run guide: a test that waits for one closes
// what stands in front of it first, as a person would. Closing one may bring the next, so it
// goes on until none of the named kinds (or, with none named, no dialog) is open; false when
// some stay open.
inline bool closeDialogsInFront(const QStringList &objectNames = {})
{
    const auto open = [&objectNames] {
        QList<QDialog *> dialogs;
        for (QWidget *window : QApplication::topLevelWidgets())
            if (auto *dialog = qobject_cast<QDialog *>(window); dialog && dialog->isVisible()
                && (objectNames.isEmpty() || objectNames.contains(dialog->objectName())))
                dialogs << dialog;
        return dialogs;
    };
    for (int round = 0; round < 10 && !open().isEmpty(); ++round) {
        for (QDialog *dialog : open())
            dialog->close();
        QTest::qWait(30);
    }
    return open().isEmpty();
}

// The shown top-level window of that object name, or null.
inline QWidget *shownWindow(const QString &objectName)
{
    for (QWidget *window : QApplication::topLevelWidgets())
        if (window->objectName() == objectName && window->isVisible())
            return window;
    return nullptr;
}

// The texts of a window's own labels.
inline QStringList ownTexts(QWidget *window)
{
    QStringList texts;
    // A notice waiting unseen is a child of the window it opens over: its texts are not this one's.
    for (const QLabel *label : window->findChildren<QLabel *>())
        if (label->window() == window)
            texts << label->text();
    return texts;
}

// The shown notice whose texts hold all the parts; else null.
inline QDialog *noticeWindow(const QStringList &parts)
{
    for (QWidget *window : QApplication::topLevelWidgets()) {
        auto *dialog = qobject_cast<QDialog *>(window);
        if (!dialog || !dialog->isVisible())
            continue;
        const QString all = ownTexts(dialog).join(QLatin1Char('\n'));
        if (std::all_of(parts.cbegin(), parts.cend(), [&all](const QString &part) { return all.contains(part); }))
            return dialog;
    }
    return nullptr;
}

// The shown notice whose texts hold all the parts, its texts then; else none.
inline QStringList noticeSaying(const QStringList &parts)
{
    QDialog *dialog = noticeWindow(parts);
    return dialog ? ownTexts(dialog) : QStringList();
}

#pragma once

// Finds translation keys a window shows as they are: a key the installed catalogue lacks.

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRegularExpression>
#include <QSet>
#include <QStackedWidget>
#include <QStringList>
#include <QTabBar>
#include <QTabWidget>
#include <QWidget>

// Every text a person can see in the window as it stands: labels, buttons, fields, lists,
// tabs, group titles and tool tips of the widgets visible in it.
inline QStringList visibleTexts(QWidget *window)
{
    QStringList texts { window->windowTitle() };
    QList<QWidget *> widgets = window->findChildren<QWidget *>();
    for (QWidget *w : widgets) {
        if (!w->isVisibleTo(window))
            continue;
        texts << w->toolTip();
        if (auto *label = qobject_cast<QLabel *>(w))
            texts << label->text();
        else if (auto *button = qobject_cast<QAbstractButton *>(w))
            texts << button->text();
        else if (auto *edit = qobject_cast<QLineEdit *>(w))
            texts << edit->text() << edit->placeholderText();
        else if (auto *group = qobject_cast<QGroupBox *>(w))
            texts << group->title();
        else if (auto *combo = qobject_cast<QComboBox *>(w))
            for (int i = 0; i < combo->count(); ++i)
                texts << combo->itemText(i);
        else if (auto *list = qobject_cast<QListWidget *>(w))
            for (int i = 0; i < list->count(); ++i)
                texts << list->item(i)->text();
        else if (auto *tabs = qobject_cast<QTabBar *>(w))
            for (int i = 0; i < tabs->count(); ++i)
                texts << tabs->tabText(i) << tabs->tabToolTip(i);
    }
    return texts;
}

// The raw keys the window shows on each page of each of its stacks and tab sets, named
// after the widget that owns the page.
inline QStringList rawKeysIn(QWidget *window)
{
    static const QRegularExpression key(QStringLiteral("\\bLAB_[A-Z0-9_]+"));
    QStringList found;
    QSet<QString> seen;
    auto note = [&](const QString &where) {
        for (const QString &text : visibleTexts(window)) {
            if (key.match(text).hasMatch() && !seen.contains(text)) {
                seen.insert(text);
                found << QStringLiteral("%1: \"%2\"").arg(where, text);
            }
        }
    };
    note(window->objectName());
    for (QStackedWidget *stack : window->findChildren<QStackedWidget *>()) {
        if (qobject_cast<QTabWidget *>(stack->parentWidget()) || !stack->isVisibleTo(window))
            continue;
        const int current = stack->currentIndex();
        for (int i = 0; i < stack->count(); ++i) {
            stack->setCurrentIndex(i);
            note(stack->objectName() + QLatin1Char('/') + stack->widget(i)->objectName());
        }
        stack->setCurrentIndex(current);
    }
    for (QTabWidget *tabs : window->findChildren<QTabWidget *>()) {
        if (!tabs->isVisibleTo(window))
            continue;
        const int current = tabs->currentIndex();
        for (int i = 0; i < tabs->count(); ++i) {
            tabs->setCurrentIndex(i);
            note(tabs->objectName() + QLatin1Char('/') + tabs->widget(i)->objectName());
        }
        tabs->setCurrentIndex(current);
    }
    return found;
}

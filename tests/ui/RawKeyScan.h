#pragma once

// Finds translation keys a window shows as they are (a key the installed catalogue lacks),
// and texts the window cuts off.

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSet>
#include <QStackedWidget>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTextDocument>
#include <QToolButton>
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

// Calls note(where) once for the window as it stands and once for each page of each of its
// stacks and tab sets, with that page in front; where names the widget that owns the page.
template <typename Note> inline void forEachPage(QWidget *window, Note note)
{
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
}

// The raw keys the window shows on each page of each of its stacks and tab sets, named
// after the widget that owns the page.
inline QStringList rawKeysIn(QWidget *window)
{
    static const QRegularExpression key(QStringLiteral("\\bLAB_[A-Z0-9_]+"));
    QStringList found;
    QSet<QString> seen;
    forEachPage(window, [&](const QString &where) {
        for (const QString &text : visibleTexts(window)) {
            if (key.match(text).hasMatch() && !seen.contains(text)) {
                seen.insert(text);
                found << QStringLiteral("%1: \"%2\"").arg(where, text);
            }
        }
    });
    return found;
}

// Where the glyphs of text drawn in rect with flags put ink (antialiasing fringes aside),
// the rect's bounds or not.
inline QRect inkOf(const QFont &font, const QRect &rect, int flags, const QString &text, const QRect &logical)
{
    const QRect canvas = logical.united(rect).adjusted(-8, -8, 8, 8);
    QImage image(canvas.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.translate(-canvas.topLeft());
    painter.drawText(rect, flags | Qt::TextDontClip, text);
    painter.end();
    QRect ink;
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(line[x]) > 96)
                ink |= QRect(x, y, 1, 1);
    }
    return ink.translated(canvas.topLeft());
}

// How many pixels of its text a widget cuts off, sideways and downwards, drawn in the
// widget's own font (style sheets applied): a label's plain text (wrapped or not) against
// its contents, by the ink of its glyphs; a button's text and icon against the room its
// style leaves them. The widget's ancestors clip it sideways too (what lies below a scroll
// area's fold is shown by scrolling).
inline QSize cutOff(QWidget *w)
{
    w->ensurePolished();
    QRect room;
    QRect used;
    if (auto *label = qobject_cast<QLabel *>(w)) {
        const QString text = label->text();
        const bool rich
            = label->textFormat() == Qt::RichText || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text));
        if (text.isEmpty() || rich)
            return QSize(0, 0);
        const int indent = label->indent() > 0 ? label->indent() : 0;
        const QRect contents = label->contentsRect().adjusted(
            label->margin() + indent, label->margin(), -label->margin(), -label->margin());
        const int flags = int(QStyle::visualAlignment(label->layoutDirection(), label->alignment()))
            | (label->wordWrap() ? Qt::TextWordWrap : 0);
        used = label->fontMetrics().boundingRect(contents, flags, text);
        room = QRect(contents.left(), 0, contents.width(), label->height());
        if (!room.contains(used))
            used = inkOf(label->font(), contents, flags, text, used);

    } else if (auto *button = qobject_cast<QAbstractButton *>(w)) {
        if (button->text().isEmpty() || qobject_cast<QToolButton *>(button))
            return QSize(0, 0);
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        option.icon = button->icon();
        option.iconSize = button->iconSize();
        QStyle::SubElement contents = QStyle::SE_PushButtonContents;
        if (qobject_cast<QCheckBox *>(button))
            contents = QStyle::SE_CheckBoxContents;
        else if (qobject_cast<QRadioButton *>(button))
            contents = QStyle::SE_RadioButtonContents;
        room = button->style()->subElementRect(contents, &option, button);
        int width = button->fontMetrics().size(Qt::TextShowMnemonic, option.text).width();
        if (!option.icon.isNull())
            width += option.iconSize.width() + 4;
        // One line, centred: only its width can outgrow the room.
        used = QRect(room.left() + (room.width() - width) / 2, room.top(), width, room.height());
    } else {
        return QSize(0, 0);
    }
    for (QWidget *child = w; !child->isWindow() && child->parentWidget(); child = child->parentWidget()) {
        const QWidget *parent = child->parentWidget();
        const int parentLeft = w->mapFrom(parent, QPoint(0, 0)).x();
        room.setLeft(qMax(room.left(), parentLeft));
        room.setRight(qMin(room.right(), parentLeft + parent->width() - 1));
    }
    if (used.isEmpty() || room.contains(used))
        return QSize(0, 0);
    return { qMax(0, room.left() - used.left()) + qMax(0, used.right() - room.right()),
        qMax(0, room.top() - used.top()) + qMax(0, used.bottom() - room.bottom()) };
}

// The texts of the window that do not fit the widget that shows them, on each page of each
// of its stacks and tab sets.
inline QStringList clippedTextsIn(QWidget *window)
{
    QStringList found;
    QSet<QWidget *> seen;
    forEachPage(window, [&](const QString &where) {
        for (QWidget *w : window->findChildren<QWidget *>()) {
            if (!w->isVisibleTo(window) || seen.contains(w))
                continue;
            const QSize cut = cutOff(w);
            if (cut.isNull())
                continue;
            seen.insert(w);
            const auto *button = qobject_cast<QAbstractButton *>(w);
            const auto *label = qobject_cast<QLabel *>(w);
            found << QStringLiteral("%1: %2 \"%3\" %4 px too wide, %5 px too tall")
                         .arg(where, w->objectName(), button ? button->text() : label->text())
                         .arg(cut.width())
                         .arg(cut.height());
        }
    });
    return found;
}

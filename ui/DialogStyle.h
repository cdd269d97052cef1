/*
 * Header-only helpers for the small dialogs. Some functions return style-sheet strings, and others
 * create a child widget with an object name, an absolute geometry and one of those strings. The
 * builders return raw pointers owned by the Qt parent. The object names they set are what
 * name-based slot binding and #name selectors match on.
 */
#pragma once

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QRect>
#include <QString>
#include <QWidget>

// The dark look the small dialogs share: frameless window on rgb(20,20,20), a grey bold
// title over a 2-pixel line, content panels in rgb(41,41,41), grey and orange buttons.
namespace DialogStyle {

// Registers the dialogs' pictures and the catalogues; every dialog calls it first.
void initResources();

// Shows the title in the dialog's title bar and names its window with it, so task lists and
// screen readers say what the dialog says.
inline void setTitle(QLabel *titleLabel, const QString &title)
{
    titleLabel->setText(title);
    // window() finds the top-level widget, so the label may sit inside any number of panels.
    titleLabel->window()->setWindowTitle(title);
}

inline QString background(const char *rgb)
{
    // For example, background("rgb(28,28,28)") gives "background-color: rgb(28,28,28);".
    return QStringLiteral("background-color: %1;").arg(QLatin1String(rgb));
}

inline QString titleLabel(int px = 13)
{
    return QStringLiteral("color: rgb(161,161,161); font-weight: bold; font-size: %1px; background: transparent;")
        .arg(px);
}

inline QString textLabel(int px, bool bold)
{
    // For example, textLabel(13, true) gives a 13px bold grey label with a transparent background,
    // so it sits on its panel's colour.
    return QStringLiteral("color: rgb(161,161,161); font-size: %1px; font-weight: %2; background: transparent;")
        .arg(px)
        .arg(bold ? QStringLiteral("bold") : QStringLiteral("normal"));
}

inline QString textLabelPt(int pt, bool bold)
{
    // Same as textLabel but sized in points, which Qt converts through the screen's logical DPI,
    // whereas px stays fixed.
    return QStringLiteral("color: rgb(161,161,161); font-size: %1pt; font-weight: %2; background: transparent;")
        .arg(pt)
        .arg(bold ? QStringLiteral("bold") : QStringLiteral("normal"));
}

inline QString greyButton(int px = 12)
{
    // The hover and pressed states only change the background, so the text stays grey. A disabled
    // button shows dim text on a half-transparent background.
    return QStringLiteral("QPushButton { color: rgb(161,161,161); font-size: %1px; background-color: rgb(30,30,30);"
                          " border: none; border-radius: 3px; }"
                          "QPushButton:hover { background-color: rgb(50,50,50); }"
                          "QPushButton:pressed { background-color: rgb(20,20,20); }"
                          "QPushButton:disabled { color: rgb(50,50,50); background-color: rgba(30,30,30,50%); }")
        .arg(px);
}

inline QString orangeButton(int px = 13)
{
    // Black text on orange, which lightens on hover and darkens when pressed.
    return QStringLiteral("QPushButton { color: black; font-size: %1px; background-color: rgb(255,153,0);"
                          " border: none; border-radius: 3px; }"
                          "QPushButton:hover { background-color: rgb(255,173,50); }"
                          "QPushButton:pressed { background-color: rgb(230,137,0); }"
                          "QPushButton:disabled { background-color: rgba(255,153,0,50%); }")
        .arg(px);
}

inline QString line(const char *rgb)
{
    // With no border, the frame is a solid strip of its own height and width.
    return QStringLiteral("background-color: %1; border: none;").arg(QLatin1String(rgb));
}

inline QString checkBoxIndicator()
{
    // Each combination of checked and hover state gets its own 22-pixel image, which replaces the
    // native indicator.
    return QStringLiteral(
        "QCheckBox { color: rgb(161,161,161); background: transparent; }"
        "QCheckBox::indicator { width: 22px; height: 22px; }"
        "QCheckBox::indicator:unchecked { image: url(:/images/component_checkbox_uncheck_n.png); }"
        "QCheckBox::indicator:unchecked:hover { image: url(:/images/component_checkbox_uncheck_m.png); }"
        "QCheckBox::indicator:checked { image: url(:/images/component_checkbox_checked_n.png); }"
        "QCheckBox::indicator:checked:hover { image: url(:/images/component_checkbox_checked_m.png); }");
}

// Small builders for the forms: absolute positions, inline styles, object names.
inline QWidget *panel(QWidget *parent, const char *name, const QRect &geometry, const QString &style)
{
    auto *widget = new QWidget(parent);
    widget->setObjectName(QLatin1String(name));
    // A plain QWidget paints its style-sheet background only with this attribute. Without it the
    // panel colours would not show.
    widget->setAttribute(Qt::WA_StyledBackground);
    widget->setGeometry(geometry);
    widget->setStyleSheet(style);
    return widget;
}

inline QFrame *rule(QWidget *parent, const char *name, const QRect &geometry, const char *rgb)
{
    auto *frame = new QFrame(parent);
    frame->setObjectName(QLatin1String(name));
    // With no frame drawing, only the style-sheet colour is visible, so the frame acts as a
    // coloured line.
    frame->setFrameShape(QFrame::NoFrame);
    frame->setGeometry(geometry);
    frame->setStyleSheet(line(rgb));
    return frame;
}

inline QLabel *label(QWidget *parent, const char *name, const QRect &geometry, const QString &style)
{
    // The parent takes ownership, so callers keep the pointer but never delete it.
    auto *widget = new QLabel(parent);
    widget->setObjectName(QLatin1String(name));
    widget->setGeometry(geometry);
    widget->setStyleSheet(style);
    return widget;
}

inline QPushButton *button(QWidget *parent, const char *name, const QRect &geometry, const QString &style)
{
    // Callers wire the button through its object name or an explicit connect. Nothing is connected
    // here.
    auto *widget = new QPushButton(parent);
    widget->setObjectName(QLatin1String(name));
    widget->setGeometry(geometry);
    widget->setStyleSheet(style);
    return widget;
}

} // namespace DialogStyle

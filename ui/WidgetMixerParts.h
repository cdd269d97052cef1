/*
 * Declares everything in the MixerPage namespace as enums, constexpr or inline, so each including
 * file shares one set of definitions. Parameter lists are plain QVariantLists: parameterList
 * creates one with fifty invalid slots, and at and intAt read a position without going out of
 * range. The style strings and setStyleIfChanged drive the focus frames, and touches tests whether
 * a grid cell meets a widget.
 */
#pragma once

// What the device page's parts share: the event codes it sends or handles, the positions of
// its parameter lists and drawer rows, and the frames' looks. Only WidgetMixer*.cpp include it.

#include <QRect>
#include <QString>
#include <QTime>
#include <QVariant>
#include <QWidget>

namespace MixerPage {
// Event codes the page sends or handles.
enum : int {
    CodeDeleteMenu = 2,
    CodeTouchPanelRendered = 265,
    CodeFunctionKeyIconRendered = 266,
    CodeDeletePlugin = 402,
    CodeQueryPluginWidget = 404,
    CodeRestorePluginWidget = 405,
    CodeExecPlugin = 406,
    CodeQueryPluginProperty = 407,
    CodeDeletePlugins = 408,
    CodeGroupExpanded = 500,
    CodeDeckMuted = 502,
    CodeDeckVolume = 503,
    CodeKnobMuted = 504,
    CodeKnobVolume = 505,
    CodeKnobMonitor = 506,
    CodeSyncKnobMuted = 507,
    CodeMixerModeAndDeck = 509,
    CodeKnobClicked = 510,
    CodeCreateWidgetsProfile = 550,
    CodeCopyWidgetsProfile = 551,
    CodeDeleteWidgetsProfile = 552,
    CodeRenameWidgetsProfile = 553,
    CodeSwitchWidgetsProfile = 554,
    CodeRestoreWidgetsProfile = 556,
    CodeWidgetsPage = 557,
    CodeCreateMixerProfile = 558,
    CodeCopyMixerProfile = 559,
    CodeDeleteMixerProfile = 560,
    CodeRenameMixerProfile = 561,
    CodeSwitchMixerProfile = 563,
    CodeRestoreMixerProfile = 564,
    CodeSkipDeleteTip = 1000,
    CodeSkipOverwriteTip = 1001,
};

constexpr int ParameterCount = 50;

// Positions of a parameter list; a position past the end reads as invalid.
inline QVariant at(const QVariant &value, int position)
{
    // A value that is not a list converts to an empty list, so every position reads as invalid.
    const QVariantList list = value.toList();
    return position >= 0 && position < list.size() ? list.at(position) : QVariant();
}

// An int position the sender filled; a missing or non-numeric one makes the event unusable.
inline bool intAt(const QVariant &value, int position, int &out)
{
    const QVariant v = at(value, position);
    bool ok = false;
    // "12" gives 12 and true, "x" gives 0 and false, and a missing position gives 0 and false
    // without converting.
    out = v.isValid() ? v.toInt(&ok) : 0;
    return ok;
}

inline QVariantList parameterList()
{
    QVariantList list;
    // Filled with invalid values so callers can assign by position, as dispatchMixerModeAndDeck
    // does with list[18]; positions from 50 up are out of range.
    list.reserve(ParameterCount);
    for (int i = 0; i < ParameterCount; ++i)
        list.append(QVariant());
    return list;
}

inline qint64 msecsSinceMidnight()
{
    // Counts from local midnight, so values run from 0 to 86,399,999 and start again each day.
    return QTime::currentTime().msecsSinceStartOfDay();
}

inline const QString focusOuterStyle
    = QStringLiteral("background-color:rgba(0,0,0,0);border-color:rgb(255,153,0);border-"
                     "width:2px;border-style:solid;border-radius:2.5px");
inline const QString placeableOuterStyle
    = QStringLiteral("background-color:rgba(0,0,0,0);border-color:rgb(128,87,26);border-"
                     "width:2px;border-style:solid;border-radius:2.5px");
inline const QString blockedOuterStyle
    = QStringLiteral("background-color:rgba(0,0,0,0);border-color:rgba(0,0,0,30%);border-"
                     "width:1px;border-style:solid;border-radius:2.5px");
inline const QString blockedInnerStyle
    = QStringLiteral("background-color:rgba(0,0,0,0);border-color:rgba(0,0,0,30%);border-"
                     "width:2px;border-style:solid;border-radius:0px");

inline void setStyleIfChanged(QWidget *w, const QString &style)
{
    // setStyleSheet makes Qt recompute the widget's style, so an unchanged sheet is not set again.
    if (w->styleSheet() != style)
        w->setStyleSheet(style);
}

// Drawer row positions.
constexpr int RowCategory = 1;
constexpr int RowLabel = 2;
constexpr int RowChannelType = 4;
constexpr int RowWidth = 8;
constexpr int RowHeight = 9;
constexpr int RowKind = 11;
// Rows holding an input carry the string sub here; level and volume updates match on it together
// with RowMixer and RowChannelType.
constexpr int RowSub = 12;
constexpr int RowIcon = 13;
constexpr int RowMuted = 14;
constexpr int RowVolume = 15;
constexpr int RowMixer = 19;
constexpr int CodeCreatePlugin = 400;
constexpr int CodeUpdatePlugin = 401;
inline const QString focusInnerStyle
    = QStringLiteral("background-color:rgba(0,0,0,0);border-color:rgba(0,0,0,50%);border-"
                     "width:2px;border-style:solid;border-radius:0px");

inline bool touches(const QRect &cell, const QWidget *w)
{
    // Compares edges on both axes. A cell (0, 0, 10, 10) and a widget at (5, 5) sized 20 by 20
    // give 9 >= 5, 25 >= 0, 9 >= 5 and 25 >= 0, so they touch.
    return cell.right() >= w->x() && w->x() + w->width() >= cell.left() && cell.bottom() >= w->y()
        && w->y() + w->height() >= cell.top();
}
} // namespace MixerPage

/*
 * Builds the type-text button's page: a multi-line editor capped at maxLength characters with a
 * live count, and a check box for pressing Enter after the text. readOwn takes the stored text and
 * Enter flag from the payload, fillOwn puts them into the widgets, and writeOwn hands them out as
 * SendText and PressEnterStatus. Each user change goes through the two slots, which emit the new
 * value, keep it in m_text or m_enter and save the profile.
 */
#include "plugins/System/WidgetPluginInputText.h"

#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTextCursor>

// Static and not const, so one value governs every page of this kind; the counter and the cut-off
// both read it.
int WidgetPluginInputText::maxLength = 500;

WidgetPluginInputText::WidgetPluginInputText(QWidget *parent)
    : SystemSettingsPage(QStringLiteral("WidgetPluginInputText"), QStringLiteral("lblPluginImageBarKotkey"),
        QStringLiteral("PluginSystemTEXT"), QStringLiteral("Plugin input text saveProfile:"), parent)
{
    lblPluginInputText = ownLabel(QStringLiteral("lblPluginInputText"));
    plainTextEditPluginInputText = new QPlainTextEdit(this);
    plainTextEditPluginInputText->setObjectName(QStringLiteral("plainTextEditPluginInputText"));
    plainTextEditPluginInputText->setGeometry(286, 84, 344, 90);
    plainTextEditPluginInputText->setMinimumSize(344, 90);
    plainTextEditPluginInputText->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    plainTextEditPluginInputText->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    plainTextEditPluginInputText->setStyleSheet(QStringLiteral(
        "QPlainTextEdit { background-color: #1E1E1E; color: #fff; font-size: 12px; padding: 0px 5px; border: none;"
        " border-radius: 3px; }"
        "QPlainTextEdit:focus { border: 1px solid #FF9900; border-radius: 3px; }"));
    // Placeholder text is drawn at alpha 100 of 255 in both active and inactive states, so the
    // hint stays dim whether or not the window has focus.
    QPalette palette = plainTextEditPluginInputText->palette();
    palette.setColor(QPalette::Active, QPalette::PlaceholderText, QColor(255, 255, 255, 100));
    palette.setColor(QPalette::Inactive, QPalette::PlaceholderText, QColor(255, 255, 255, 100));
    plainTextEditPluginInputText->setPalette(palette);
    plainTextEditPluginInputText->setPlaceholderText(text("LAB_PLUGIN_ADDTEXT"));

    const QString small = QStringLiteral("color: rgb(161, 161, 161); font-size: 10px; background: transparent;");
    // The counter stays empty until the first text change fills it in as length/limit.
    lblPluginTextCount = new QLabel(this);
    lblPluginTextCount->setObjectName(QStringLiteral("lblPluginTextCount"));
    lblPluginTextCount->setGeometry(640, 156, 152, 18);
    lblPluginTextCount->setStyleSheet(small);
    ckbPressEnter = new QCheckBox(this);
    ckbPressEnter->setObjectName(QStringLiteral("ckbPressEnter"));
    ckbPressEnter->setGeometry(286, 180, 22, 22);
    ckbPressEnter->setFocusPolicy(Qt::NoFocus);
    // Checked until fillOwn sets the stored state.
    ckbPressEnter->setChecked(true);
    ckbPressEnter->setStyleSheet(
        QStringLiteral("QCheckBox { color: rgb(161, 161, 161); font-size: 10px; border: none; }"
                       "QCheckBox:disabled { color: rgba(161, 161, 161, 128); }"
                       "QCheckBox::indicator { width: 22px; height: 22px; }"
                       "QCheckBox::indicator:unchecked { image: url(:/images/component_checkbox_uncheck_n.png); }"
                       "QCheckBox::indicator:unchecked:hover { image: url(:/images/component_checkbox_uncheck_m.png); }"
                       "QCheckBox::indicator:checked { image: url(:/images/component_checkbox_checked_n.png); }"
                       "QCheckBox::indicator:checked:hover { image: url(:/images/component_checkbox_checked_m.png); }"));
    lblPluginPressEnter = new QLabel(this);
    lblPluginPressEnter->setObjectName(QStringLiteral("lblPluginPressEnter"));
    lblPluginPressEnter->setGeometry(314, 182, 450, 18);
    lblPluginPressEnter->setStyleSheet(small);
    finishForm();
}

void WidgetPluginInputText::readOwn(const QJsonObject &payload)
{
    m_text = payload.value(QStringLiteral("plainTextEditPluginInputText")).toString();
    m_enter = payload.value(QStringLiteral("ckbPressEnter")).toString();
}

void WidgetPluginInputText::fillOwn(const QJsonObject &payload)
{
    lblPluginInputText->setText(payload.value(QStringLiteral("lblPluginInputText")).toString());
    // Counts as a change: the limit handler hands the text to the button and saves.
    plainTextEditPluginInputText->setPlainText(m_text);
    lblPluginPressEnter->setText(payload.value(QStringLiteral("lblPluginPressEnter")).toString());
    // Anything but exactly "true", an empty or missing value included, unchecks the box; leaving
    // the checked default fires the state slot, which stores "False" and saves.
    ckbPressEnter->setChecked(m_enter == QLatin1String("true"));
}

void WidgetPluginInputText::writeOwn(QJsonObject &settings) const
{
    settings.insert(QStringLiteral("SendText"), m_text);
    settings.insert(QStringLiteral("PressEnterStatus"), m_enter);
}

void WidgetPluginInputText::on_plainTextEditPluginInputText_textChanged()
{
    // The text is emitted, kept and saved before the limit check, so an over-long text is saved
    // once and then saved again shortened, because setPlainText below runs this slot a second
    // time.
    const QString text = plainTextEditPluginInputText->toPlainText();
    emit textDidChange(text);
    m_text = text;
    saveProfile();
    const int length = text.size();
    // For example 503 characters read "503/500" until the cut below reruns this slot and it shows
    // "500/500".
    lblPluginTextCount->setText(QStringLiteral("%1/%2").arg(length).arg(maxLength));
    if (length <= maxLength)
        return;
    // Drop what went past the limit: the characters just before the cursor (what was typed or
    // pasted last), or the end of a text the program put in (the cursor then stands at the
    // start). A surrogate pair is never split: its first half goes with the second.
    const int cursor = plainTextEditPluginInputText->textCursor().position();
    const int excess = length - maxLength;
    QString shortened;
    int cursorAfter = 0;
    // Example: 503 units with the cursor at 200 after a 3-unit paste gives from 197, keeping units
    // 0-196 and 200 onwards, and the cursor lands at 197; if unit 196 is a high surrogate, from
    // drops to 196 and 4 units go.
    if (cursor >= excess) {
        int from = cursor - excess;
        if (from > 0 && text.at(from - 1).isHighSurrogate())
            --from;
        shortened = text.left(from) + text.mid(cursor);
        cursorAfter = from;
    } else {
        int keep = maxLength;
        if (text.at(keep - 1).isHighSurrogate())
            --keep;
        shortened = text.left(keep);
    }
    plainTextEditPluginInputText->setPlainText(shortened);
    QTextCursor moved = plainTextEditPluginInputText->textCursor();
    moved.setPosition(cursorAfter);
    plainTextEditPluginInputText->setTextCursor(moved);
}

void WidgetPluginInputText::on_ckbPressEnter_stateChanged(int state)
{
    // Unchecked is stored as "False", capitalised, while only "true" counts as checked when read
    // back.
    const QString status = state == Qt::Checked ? QStringLiteral("true") : QStringLiteral("False");
    emit enterDidChange(status);
    m_enter = status;
    saveProfile();
}

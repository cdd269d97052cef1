/*
 * Builds the shared layout of a microphone effect page and turns user actions into reports. The
 * constructor places the switch, the Restore button and an empty horizontal strip. Subclasses then
 * call addColumn and addGap for each parameter, finishStrip to close the strip and, if they keep
 * presets, addPresetBox. A switch click, a Restore click or a column edit updates the subclass's
 * record through its virtual hooks, then emits eventDidDispatch with one of the three codes and
 * the whole record from recordValue. fill and mirrorEnable set the view from the record without
 * reporting anything.
 */
#include "ui/WidgetMicEffectPage.h"

#include "ui/DialogStyle.h"
#include "ui/UiImages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpacerItem>
#include <QStyledItemDelegate>

namespace {
QString switchStyle()
{
    return QStringLiteral("QCheckBox{background:transparent;font-weight:bold;font-size:12pt;spacing:8px;}"
                          "QCheckBox:checked{color:rgb(255,153,0);}"
                          "QCheckBox:unchecked{color:rgba(161,161,161,30%);}"
                          "QCheckBox::indicator{width:22px;height:22px;}"
                          "QCheckBox::indicator:unchecked{image:url(:/images/component_switchtoggle_uncheck_n.png);}"
                          "QCheckBox::indicator:checked{image:url(:/images/component_switchtoggle_check_c.png);}");
}

QString restoreStyle()
{
    return QStringLiteral("QPushButton{border:none;background:transparent;"
                          "border-image:url(:/images/component_btn_restore_n.png);}"
                          "QPushButton:hover{border-image:url(:/images/component_btn_restore_m.png);}"
                          "QPushButton:pressed{border-image:url(:/images/component_btn_restore_c.png);}"
                          "QPushButton:disabled{border-image:url(:/images/component_btn_restore_d.png);}");
}

QString presetStyle()
{
    return QStringLiteral(
        "QComboBox{background-color:rgb(30,30,30);color:rgb(161,161,161);font-size:13px;border:none;"
        "padding-left:9px;border-radius:3px;}"
        "QComboBox:disabled{color:#5E5E5E;}"
        "QComboBox::drop-down{width:22px;height:22px;border:none;}"
        "QComboBox::down-arrow{image:url(:/images/component_btn_dropdown_n.png);}"
        "QComboBox QAbstractItemView{background-color:rgb(30,30,30);color:#a1a1a1;border:none;outline:none;}"
        "QComboBox QAbstractItemView::item{color:#a1a1a1;padding-left:6px;min-height:22px;}"
        "QComboBox QAbstractItemView::item:selected{color:#ffaa00;background-color:rgb(41,41,41);}");
}
} // namespace

// Children sit at fixed pixel positions on a 940 by 428 page. The strip opens with an expanding
// spacer, so the columns added later, closed by finishStrip's second expanding spacer, are
// centred.
WidgetMicEffectPage::WidgetMicEffectPage(const QString &effect, const QString &switchText, Codes codes, QWidget *parent)
    : QWidget(parent)
    , m_codes(codes)
{
    ensureUiImages();
    DialogStyle::initResources(); // the preset box's arrow
    resize(940, 428);
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("background-color:rgb(41,41,41);"));
    auto *bg = new QLabel(this);
    bg->setObjectName(QStringLiteral("bg"));
    bg->setGeometry(0, 0, 940, 428);
    bg->setStyleSheet(QStringLiteral("background-color:rgb(41,41,41);"));

    m_switch = new QCheckBox(this);
    m_switch->setObjectName(QStringLiteral("ckb") + effect);
    m_switch->setGeometry(20, 20, 400, 26);
    m_switch->setFocusPolicy(Qt::NoFocus);
    m_switch->setStyleSheet(switchStyle());
    m_switch->setText(switchText);
    m_switch->setChecked(true);

    m_restore = new QPushButton(this);
    m_restore->setObjectName(QStringLiteral("btnRestore") + effect);
    m_restore->setGeometry(898, 20, 22, 22);
    m_restore->setFocusPolicy(Qt::NoFocus);
    m_restore->setStyleSheet(restoreStyle());

    m_strip = new QWidget(this);
    m_strip->setObjectName(QStringLiteral("widget") + effect);
    m_strip->setGeometry(0, 70, 940, 340);
    m_strip->setStyleSheet(QStringLiteral("background:transparent;"));
    m_layout = new QHBoxLayout(m_strip);
    m_layout->setSpacing(0);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->addSpacerItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));

    // clicked is emitted only for user clicks, not for setChecked, so setting the switch in code
    // never reaches onSwitchClicked.
    connect(m_switch, &QCheckBox::clicked, this, &WidgetMicEffectPage::onSwitchClicked);
    connect(m_restore, &QPushButton::clicked, this, &WidgetMicEffectPage::onRestoreClicked);
}

MicEffectColumn *WidgetMicEffectPage::addColumn(
    const MicEffectColumn::Spec &spec, const MicEffectColumn::Binding &binding)
{
    // An 8-pixel gap goes between two columns. No gap goes before the first column, or after a
    // spacer that already ends the layout. Example: the equaliser's own addGap(15) before band 3
    // means no extra 8-pixel gap there.
    if (!m_columns.isEmpty() && m_layout->count() > 0 && !m_layout->itemAt(m_layout->count() - 1)->spacerItem())
        addGap(8);
    auto *column = new MicEffectColumn(m_strip, spec, binding);
    m_layout->addWidget(column->widget(), 0, Qt::AlignTop);
    m_columns.append(column);
    // The column is captured so the subclass hook knows which parameter changed, for example the
    // noise gate deriving its close level, before the record is reported with the changed code.
    connect(column, &MicEffectColumn::valueApplied, this, [this, column] {
        columnApplied(column);
        send(m_codes.changed);
    });
    // Validity is reported with code 0 and a bool, not with the record.
    connect(column, &MicEffectColumn::validity, this, [this](bool ok) { emit eventDidDispatch(this, 0, ok); });
    return column;
}

void WidgetMicEffectPage::addGap(int pixels)
{
    m_layout->addSpacerItem(new QSpacerItem(pixels, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
}

void WidgetMicEffectPage::finishStrip()
{
    // The strip is placed by setGeometry and has no parent layout, so activate makes the layout
    // place the columns now.
    m_layout->addSpacerItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_layout->activate();
}

QComboBox *WidgetMicEffectPage::addPresetBox(const QStringList &texts)
{
    m_presetIcon = new QLabel(this);
    m_presetIcon->setObjectName(QStringLiteral("imgProfileIcon"));
    m_presetIcon->setGeometry(584, 20, 22, 22);
    m_presetIcon->setPixmap(QPixmap(QStringLiteral(":/images/component_voice_preset_n.png")));
    m_presets = new QComboBox(this);
    m_presets->setObjectName(QStringLiteral("cbPresets"));
    m_presets->setGeometry(612, 20, 280, 22);
    m_presets->setFocusPolicy(Qt::NoFocus);
    m_presets->setFrame(false);
    // The style sheet before the list: made under the page's style sheet alone, the list would
    // keep the page's rules and draw its rows in the platform's light colours.
    m_presets->setStyleSheet(presetStyle());
    m_presets->setView(new QListView(m_presets));
    // A plain item delegate, which draws the rows by the style sheet's item rules.
    m_presets->setItemDelegate(new QStyledItemDelegate(m_presets));
    m_presets->addItems(texts);
    m_alsoSwitched.append(m_presets);
    return m_presets;
}

void WidgetMicEffectPage::send(int code)
{
    // Every report carries the complete record, whichever parameter changed.
    emit eventDidDispatch(this, code, recordValue());
}

void WidgetMicEffectPage::setActive(bool on)
{
    for (MicEffectColumn *column : qAsConst(m_columns))
        column->setActive(on);
    for (QWidget *w : qAsConst(m_alsoSwitched))
        w->setEnabled(on);
    m_restore->setEnabled(on);
}

void WidgetMicEffectPage::fill(bool withSwitch)
{
    if (withSwitch) {
        const QSignalBlocker quiet(m_switch);
        m_switch->setChecked(recordEnable());
        setActive(recordEnable());
    }
    // Columns reload even when withSwitch is false. This is how a preset change redraws the values
    // without touching the switch.
    for (MicEffectColumn *column : qAsConst(m_columns))
        column->load();
}

void WidgetMicEffectPage::mirrorEnable(bool on)
{
    // Applies an enable change made elsewhere to the record, the switch and the enabled state
    // without reporting it, unlike onSwitchClicked.
    setRecordEnable(on);
    const QSignalBlocker quiet(m_switch);
    m_switch->setChecked(on);
    setActive(on);
}

void WidgetMicEffectPage::onSwitchClicked(bool on)
{
    // The record changes before send, so the report carries the new enable flag. The controls
    // change after it.
    setRecordEnable(on);
    send(m_codes.switched);
    setActive(on);
}

void WidgetMicEffectPage::onRestoreClicked()
{
    // Inert columns are skipped, so only the acting columns return to their defaults.
    for (MicEffectColumn *column : qAsConst(m_columns))
        if (!column->isInert())
            column->restore();
    setRecordEnable(true);
    // Fields that no column shows are reset by the subclass before the single report with the
    // restored code.
    restoredHidden();
    send(m_codes.restored);
}

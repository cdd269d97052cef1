/*
 * Builds a settings panel that edits a stream light and a record light through two
 * WidgetLedSettingCell editors, with a pair of radio buttons choosing which light takes priority.
 * The panel keeps its own copies of both LedSettings. initUi and the restore button push those
 * copies into the editors. Each editor edit is applied to the matching copy and reported through
 * eventDidDispatch. When an editor resizes it emits contextChanged, and the panel then sums its
 * children's heights and pins itself to that total.
 */
#include "ui/settings/WidgetInteractiveLed.h"

#include "device/KdStrings.h"
#include "ui/settings/SettingsStyle.h"
#include "ui/settings/WidgetLedSettingCell.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

Q_DECLARE_LOGGING_CATEGORY(lcAppSetting)

WidgetInteractiveLed::WidgetInteractiveLed(QWidget *parent)
    : QWidget(parent)
{
    setupUi();
    // setModeFlag runs before the connects, so the combo refills it causes inside each editor,
    // which can emit modeChanged, are never reported as edits. kModeFlag sets every mode bit
    // except FLAG_IMAGE_COLOR, so image colour is not offered here.
    for (WidgetLedSettingCell *cell : { wdtStreamLed, wdtRecordLed }) {
        cell->setModeFlag(kModeFlag);
        connect(cell, &WidgetLedSettingCell::contextChanged, this, &WidgetInteractiveLed::onContextChanged);
        connect(cell, &WidgetLedSettingCell::modeChanged, this, &WidgetInteractiveLed::onModeChanged);
        connect(cell, &WidgetLedSettingCell::frequencyChanged, this, &WidgetInteractiveLed::onFrequencyChanged);
        connect(cell, &WidgetLedSettingCell::colorChanged, this, &WidgetInteractiveLed::onColorChanged);
    }
    // Both buttons share one parent and so are auto-exclusive. Only clicked is watched, so the
    // partner's automatic unchecking sends nothing.
    connect(btnStreamFirst, &QRadioButton::clicked, this, &WidgetInteractiveLed::onOrderChanged);
    connect(btnRecordFirst, &QRadioButton::clicked, this, &WidgetInteractiveLed::onOrderChanged);
}

void WidgetInteractiveLed::setupUi()
{
    SettingsStyle::initResources();
    setObjectName(QStringLiteral("WidgetInteractiveLed"));
    resize(542, 531);
    setMinimumHeight(292);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    widget_3 = new QWidget(this);
    widget_3->setObjectName(QStringLiteral("widget_3"));
    widget_3->setAttribute(Qt::WA_StyledBackground);
    widget_3->setStyleSheet(QStringLiteral("QWidget#widget_3 { background-color: #292929; }"));
    outer->addWidget(widget_3);
    m_panelLayout = new QVBoxLayout(widget_3);
    m_panelLayout->setSpacing(0);
    m_panelLayout->setContentsMargins(14, 14, 14, 14);

    // heading builds a 20-pixel section title and rule a 1-pixel divider. add appends a widget
    // followed by a fixed gap; those gaps add up to the 110 that onContextChanged counts on.
    auto heading = [&](QWidget *owner, const char *name, const char *key) {
        auto *label = new QLabel(tr(key), owner);
        label->setObjectName(QLatin1String(name));
        label->setFixedHeight(20);
        label->setStyleSheet(SettingsStyle::sectionTitle());
        return label;
    };
    auto rule = [&](const char *name) {
        auto *line = new QFrame(widget_3);
        line->setObjectName(QLatin1String(name));
        line->setFrameShape(QFrame::NoFrame);
        line->setFixedHeight(1);
        line->setStyleSheet(QStringLiteral("background-color: #1E1E1E;"));
        return line;
    };
    auto add = [&](QWidget *widget, int gap) {
        m_panelLayout->addWidget(widget);
        m_panelLayout->addSpacing(gap);
    };

    auto *widget_2 = new QWidget(widget_3);
    widget_2->setObjectName(QStringLiteral("widget_2"));
    widget_2->setFixedHeight(22);
    auto *top = new QHBoxLayout(widget_2);
    top->setContentsMargins(0, 0, 0, 0);
    top->addWidget(heading(widget_2, "label", "LAB_SET_EFFECT"));
    top->addStretch();
    btnRestore = new QPushButton(widget_2);
    btnRestore->setObjectName(QStringLiteral("btnRestore"));
    btnRestore->setFixedSize(22, 22);
    btnRestore->setStyleSheet(SettingsStyle::iconButton(QStringLiteral("component_btn_restore")));
    top->addWidget(btnRestore);
    add(widget_2, 12);
    add(heading(widget_3, "label_2", "LAB_SET_STREAM_LIGHT"), 12);
    wdtStreamLed = new WidgetLedSettingCell(widget_3);
    wdtStreamLed->setObjectName(QStringLiteral("wdtStreamLed"));
    add(wdtStreamLed, 10);
    add(rule("line"), 14);
    add(heading(widget_3, "label_3", "LAB_RECORDING_LIGHT"), 12);
    wdtRecordLed = new WidgetLedSettingCell(widget_3);
    wdtRecordLed->setObjectName(QStringLiteral("wdtRecordLed"));
    add(wdtRecordLed, 10);
    add(rule("line_4"), 14);
    add(heading(widget_3, "label_4", "LAB_SET_PRIORITY"), 12);
    auto *widget_4 = new QWidget(widget_3);
    widget_4->setObjectName(QStringLiteral("widget_4"));
    widget_4->setMinimumHeight(20);
    auto *noteLayout = new QVBoxLayout(widget_4);
    noteLayout->setContentsMargins(0, 0, 0, 0);
    auto *note = new QLabel(tr("LAB_SET_PRIORITY_INFO"), widget_4);
    note->setObjectName(QStringLiteral("label_5"));
    note->setWordWrap(true);
    note->setStyleSheet(SettingsStyle::caption());
    noteLayout->addWidget(note);
    // The note is fixed to its word-wrapped height at width 486, with 20 as the floor, because
    // onContextChanged reads each child's height instead of asking the layout.
    widget_4->setFixedHeight(qMax(20, note->heightForWidth(486)));
    add(widget_4, 14);
    auto *widget = new QWidget(widget_3);
    widget->setObjectName(QStringLiteral("widget"));
    widget->setFixedHeight(22);
    const QString radio = QStringLiteral(
        "QRadioButton { color: #A1A1A1; font-size: 12px; background: transparent; }"
        "QRadioButton::indicator { width: 22px; height: 22px; }"
        "QRadioButton::indicator:unchecked { image: url(:/images/component_radiobutton_uncheck_n.png); }"
        "QRadioButton::indicator:unchecked:hover { image: url(:/images/component_radiobutton_uncheck_m.png); }"
        "QRadioButton::indicator:checked { image: url(:/images/component_radiobutton_check_n.png); }"
        "QRadioButton::indicator:checked:hover { image: url(:/images/component_radiobutton_check_m.png); }");
    btnStreamFirst = new QRadioButton(tr("LAB_SET_STREAM"), widget);
    btnStreamFirst->setObjectName(QStringLiteral("btnStreamFirst"));
    btnStreamFirst->setGeometry(0, 0, 102, 22);
    btnStreamFirst->setStyleSheet(radio);
    btnRecordFirst = new QRadioButton(tr("LAB_SET_RECORD"), widget);
    btnRecordFirst->setObjectName(QStringLiteral("btnRecordFirst"));
    btnRecordFirst->setGeometry(110, 0, 100, 22);
    btnRecordFirst->setStyleSheet(radio);
    m_panelLayout->addWidget(widget);
    m_panelLayout->addStretch();
    // Connects on_btnRestore_clicked by object name, so the name "btnRestore" and the slot name
    // must stay in step.
    QMetaObject::connectSlotsByName(this);
}

// The chosen radio is clicked with its signals blocked, so it becomes checked and unchecks its
// partner without dispatching CodeSetStreamFirst.
void WidgetInteractiveLed::initUi(const LedSetting &stream, const LedSetting &record, bool streamFirst)
{
    m_stream = stream;
    m_record = record;
    m_streamFirst = streamFirst;
    wdtStreamLed->setupUiByLedSetting(m_stream);
    wdtRecordLed->setupUiByLedSetting(m_record);
    QRadioButton *button = streamFirst ? btnStreamFirst : btnRecordFirst;
    const QSignalBlocker block(button);
    button->click();
}

// Applies the edit to the copy owned by the editor that sent the signal. It dispatches index 0
// with the record light or index 1 with the stream light; for example, a record colour change
// sends {0, record}. The whole light is sent, not only the changed field.
template <class Change> void WidgetInteractiveLed::changeLight(Change change)
{
    QVariantList list;
    if (sender() == wdtRecordLed) {
        change(m_record);
        list = { 0, QVariant::fromValue(m_record) };
    } else if (sender() == wdtStreamLed) {
        change(m_stream);
        list = { 1, QVariant::fromValue(m_stream) };
    }
    emit eventDidDispatch(this, CodeSetInteractiveLed, list);
}

void WidgetInteractiveLed::onModeChanged(int mode)
{
    // The int is the LED_MODE the editor stored as combo item data, so it converts straight back.
    changeLight([mode](LedSetting &light) { light.setMode(LedSetting::LED_MODE(mode)); });
}

void WidgetInteractiveLed::onFrequencyChanged(int frequency)
{
    changeLight([frequency](LedSetting &light) { light.setSpeed(frequency); });
}

void WidgetInteractiveLed::onColorChanged(const QColor &color)
{
    changeLight([color](LedSetting &light) { light.setColor(color); });
}

void WidgetInteractiveLed::onOrderChanged()
{
    if (sender() == btnStreamFirst)
        emit eventDidDispatch(this, CodeSetStreamFirst, 1);
    else if (sender() == btnRecordFirst)
        emit eventDidDispatch(this, CodeSetStreamFirst, 0);
}

// The restore resets both copies and stream-first priority, refreshes the editors and silently
// checks btnStreamFirst. It then sends one CodeRestoreInteractiveLed in place of separate edit
// events.
void WidgetInteractiveLed::on_btnRestore_clicked()
{
    m_stream.fromString(KdDefaults::kLedStream);
    m_record.fromString(KdDefaults::kLedRecord);
    m_streamFirst = true;
    wdtStreamLed->setupUiByLedSetting(m_stream);
    wdtRecordLed->setupUiByLedSetting(m_record);
    {
        const QSignalBlocker block(btnStreamFirst);
        btnStreamFirst->click();
    }
    emit eventDidDispatch(this, CodeRestoreInteractiveLed, 0);
}

void WidgetInteractiveLed::onContextChanged()
{
    // 14 + 14 are the panel's top and bottom margins, and 110 is the sum of the gaps add()
    // inserted (12+12+10+14+12+10+14+12+14). Example, with both editors Off at 22 and the note at
    // 20: 138 + 22 + 3×20 + 2×22 + 2×1 + 20 + 22 = 308.
    int height = 14 + 14 + 110;
    // The cast skips m_panelLayout and other non-widget children. Each editor resizes before it
    // emits contextChanged, so the heights read here are already current.
    for (QObject *object : widget_3->children()) {
        auto *child = qobject_cast<QWidget *>(object);
        if (!child)
            continue;
        qCDebug(lcAppSetting) << child->objectName() << child->height();
        height += child->height();
    }
    // Equal min and max keep parent layouts from stretching the panel, and resize applies the new
    // height at once.
    setMinimumHeight(height);
    setMaximumHeight(height);
    resize(width(), height);
}

/*
 * Builds one parameter column out of fixed-geometry child widgets and keeps its slider, its edit
 * and the bound record in step. The constructor connects the slider and edit signals once. User
 * changes flow through onSliderValueChanged or onEditTextChanged, which write the record through
 * the binding's setCur and emit valueApplied. load, restore and mirror write the controls with
 * their signals blocked, so nothing is reported, and each ends in refilled, which withdraws an
 * earlier unusable-text report.
 */
#include "ui/MicEffectColumn.h"

#include <QDoubleValidator>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSlider>
#include <QWidget>

#include <cmath>

namespace {
const QString kDisabledText = QStringLiteral("rgba(161,161,161,30%)");

QLabel *makeColumnLabel(QWidget *parent, const QString &name, const QRect &geometry, const QString &style)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    label->setGeometry(geometry);
    label->setStyleSheet(style);
    return label;
}

QString sliderStyle()
{
    // Vertical: the part below the handle is the value, the part above what is left.
    return QStringLiteral("QSlider{background:transparent;}"
                          "QSlider::groove:vertical{width:4px;border:none;}"
                          "QSlider::handle:vertical{width:22px;height:22px;margin:0px -9px;"
                          "image:url(:/images/component_btn_progress_hor_n.png);}"
                          "QSlider::handle:vertical:hover{image:url(:/images/component_btn_progress_hor_m.png);}"
                          "QSlider::handle:vertical:disabled{image:url(:/images/component_btn_progress_hor_d.png);}"
                          "QSlider::add-page:vertical{background:rgb(255,153,0);}"
                          "QSlider::sub-page:vertical{background:rgba(255,153,0,20%);}"
                          "QSlider::add-page:vertical:disabled{background:rgba(255,153,0,30%);}"
                          "QSlider::sub-page:vertical:disabled{background:rgba(255,153,0,10%);}");
}
} // namespace

MicEffectColumn::MicEffectColumn(QWidget *parent, const Spec &spec, const Binding &binding)
    : QObject(parent)
    , m_spec(spec)
    , m_bind(binding)
{
    // The 22-pixel slider is centred: (120 - 22) / 2 = 49 in the wide first column, (100 - 22) / 2
    // = 39 in the others.
    const int width = spec.first ? 120 : 100;
    const int sliderX = spec.first ? 49 : 39;
    m_widget = new QWidget(parent);
    m_widget->setObjectName(QStringLiteral("widget") + spec.token);
    m_widget->setMinimumSize(width, 300);
    m_widget->setMaximumSize(width, 300);
    const QString top = spec.first ? QStringLiteral("rgb(50,50,50)") : QStringLiteral("rgb(35,35,35)");
    const QString bottom = spec.first ? QStringLiteral("rgb(45,45,45)") : QStringLiteral("rgb(31,31,31)");
    // The 260-pixel top and the 40-pixel footer backgrounds stack to the fixed 300-pixel height
    // set above.
    makeColumnLabel(m_widget, QStringLiteral("bg%1Top").arg(spec.token), QRect(0, 0, width, 260),
        QStringLiteral("background-color:%1;border-top-left-radius:4px;border-top-right-radius:4px;").arg(top));
    makeColumnLabel(m_widget, QStringLiteral("bg%1Footer").arg(spec.token), QRect(0, 260, width, 40),
        QStringLiteral("background-color:%1;border-bottom-left-radius:4px;border-bottom-right-radius:4px;")
            .arg(bottom));
    const QString dim = QStringLiteral("QLabel:disabled{color:%1;}").arg(kDisabledText);
    // Two lines even in the CJK faces, whose lines are taller; the scale starts below.
    m_title = makeColumnLabel(m_widget, QStringLiteral("lbl") + spec.token, QRect(0, 10, width, 48),
        QStringLiteral("QLabel{background:transparent;color:#A1A1A1;font-weight:bold;font-size:12pt;}") + dim);
    m_title->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_title->setWordWrap(true);
    m_title->setTextFormat(Qt::PlainText);
    m_title->setText(spec.title);
    const QString scale = QStringLiteral("background:transparent;color:#A1A1A1;font-size:12pt;");
    // The scale ends sit right-aligned just left of the slider, their right edge at sliderX - 2,
    // beside the slider's top (74) and bottom (234); they stay hidden except while the slider is
    // held.
    m_max
        = makeColumnLabel(m_widget, QStringLiteral("lbl%1Max").arg(spec.token), QRect(sliderX - 32, 64, 30, 18), scale);
    m_min = makeColumnLabel(
        m_widget, QStringLiteral("lbl%1Min").arg(spec.token), QRect(sliderX - 32, 224, 30, 18), scale);
    for (QLabel *end : { m_max, m_min })
        end->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_max->setText(spec.topText);
    m_min->setText(spec.bottomText);
    m_max->hide();
    m_min->hide();

    m_slider = new QSlider(Qt::Vertical, m_widget);
    m_slider->setObjectName(QStringLiteral("slider") + spec.token);
    m_slider->setGeometry(sliderX, 74, 22, 160);
    m_slider->setRange(spec.sliderMin, spec.sliderMax);
    m_slider->setSingleStep(1);
    m_slider->setPageStep(spec.pageStep);
    // Set before any connection is made, so the initial value reaches no slot.
    m_slider->setValue(spec.sliderValue);
    m_slider->setStyleSheet(sliderStyle());

    m_edit = new QLineEdit(m_widget);
    m_edit->setObjectName(QStringLiteral("ed") + spec.token);
    // Centred, then moved 6 pixels left to leave room for the unit label placed 3 pixels past the
    // edit's right edge.
    m_edit->setGeometry((width - 60) / 2 - 6, 268, 60, 24);
    m_edit->setAlignment(Qt::AlignCenter);
    m_edit->setFocusPolicy(Qt::ClickFocus);
    m_edit->setStyleSheet(QStringLiteral("QLineEdit{color:white;background-color:rgb(50,50,50);border:none;"
                                         "border-radius:3px;font-weight:bold;font-size:14pt;}"
                                         "QLineEdit:disabled{color:%1;}")
                              .arg(kDisabledText));
    m_edit->setText(spec.editText);
    m_unit = makeColumnLabel(m_widget, QStringLiteral("lbl%1%2").arg(spec.token, spec.unitSuffix),
        QRect(m_edit->geometry().right() + 3, 268, 26, 24),
        QStringLiteral("QLabel{background:transparent;color:#A1A1A1;font-size:10pt;}") + dim);
    m_unit->setAlignment(Qt::AlignCenter);
    m_unit->setText(spec.unit);

    // Made once, here: the page never connects these controls itself.
    connect(m_slider, &QSlider::valueChanged, this, &MicEffectColumn::onSliderValueChanged);
    connect(m_slider, &QSlider::sliderPressed, this, [this] {
        m_max->show();
        m_min->show();
    });
    connect(m_slider, &QSlider::sliderReleased, this, [this] {
        m_max->hide();
        m_min->hide();
    });
    connect(m_edit, &QLineEdit::textChanged, this, &MicEffectColumn::onEditTextChanged);
}

// Six significant digits with trailing zeros dropped: 25.0 gives "25", 0.125 gives "0.125",
// 1234567 gives "1.23457e+06".
QString MicEffectColumn::shortest(double v)
{
    return QString::number(v, 'g', 6);
}

QString MicEffectColumn::textOf(double v) const
{
    // Integer truncates toward zero, so 7.9 shows "7"; Hundredths reads v as hundredths, so 250
    // shows "2.50". The empty string after the switch is reached only for a value outside the
    // enum.
    switch (m_spec.form) {
    case Form::Integer:
        return QString::number(static_cast<qint64>(std::trunc(v)));
    case Form::Shortest:
        return shortest(v);
    case Form::Hundredths:
        return QString::number(v / 100.0, 'f', 2);
    }
    return QString();
}

bool MicEffectColumn::isSigned() const
{
    // Signed whenever the bound record's minimum is below zero; the spec plays no part.
    return m_bind.min() < 0;
}

int MicEffectColumn::sliderPosition(double v) const
{
    return static_cast<int>(std::trunc(v));
}

void MicEffectColumn::showSlider(double v)
{
    // Blocked so a programmatic move does not run onSliderValueChanged and report a user change.
    const QSignalBlocker quiet(m_slider);
    m_slider->setValue(sliderPosition(v));
}

void MicEffectColumn::showEdit(const QString &text)
{
    const QSignalBlocker quiet(m_edit);
    m_edit->setText(text);
}

void MicEffectColumn::setValidator()
{
    const double lo = m_bind.min();
    const double hi = m_bind.max();
    // The old validator is deleted first; each new one is parented to the edit.
    delete m_edit->validator();
    if (m_spec.rule == Rule::Hundredths) {
        // Hundredths bounds are given in units: a record of 0..1000 accepts 0.00 to 10.00 with two
        // decimals, in the C locale so the decimal point matches the QLocale::c() parse in
        // onEditTextChanged.
        auto *validator = new QDoubleValidator(lo / 100.0, hi / 100.0, 2, m_edit);
        validator->setNotation(QDoubleValidator::StandardNotation);
        validator->setLocale(QLocale::c());
        m_edit->setValidator(validator);
    } else {
        m_edit->setValidator(
            new QIntValidator(static_cast<int>(std::trunc(lo)), static_cast<int>(std::trunc(hi)), m_edit));
    }
}

void MicEffectColumn::load()
{
    if (m_spec.rangeFromRecord) {
        // Blocked because narrowing the range can clamp the slider's value and emit valueChanged.
        const QSignalBlocker quiet(m_slider);
        m_slider->setRange(sliderPosition(m_bind.min()), sliderPosition(m_bind.max()));
    }
    if (m_spec.scaleFromRecord) {
        // With scaleDivisor 1000, a maximum of 20000 is written "20" and 1500 is written "1"; with
        // a divisor of 1 the shortest form is used.
        const auto end = [this](double v) {
            return m_spec.scaleDivisor > 1 ? QString::number(static_cast<qint64>(std::trunc(v / m_spec.scaleDivisor)))
                                           : shortest(v);
        };
        m_max->setText(end(m_bind.max()));
        m_min->setText(end(m_bind.min()));
    }
    showSlider(m_bind.cur());
    showEdit(textOf(m_bind.cur()));
    if (!m_inert)
        setValidator();
    // The edit now holds a number, so an earlier unusable report is withdrawn.
    refilled();
}

void MicEffectColumn::restore()
{
    const double def = m_bind.def();
    showSlider(def);
    showEdit(textOf(def));
    // The record takes the default through setCur, yet valueApplied is not emitted.
    m_bind.setCur(def);
    refilled();
}

void MicEffectColumn::mirror(double v)
{
    showSlider(v);
    showEdit(textOf(v));
    m_bind.setCur(v);
    refilled();
}

void MicEffectColumn::setActive(bool on)
{
    m_title->setEnabled(on);
    m_slider->setEnabled(on);
    m_edit->setEnabled(on);
    m_unit->setEnabled(on);
}

void MicEffectColumn::makeInert()
{
    m_inert = true;
    // Drops every connection from the slider and the edit to this column, the press and release
    // lambdas included, so user input no longer reaches the record.
    m_slider->disconnect(this);
    m_edit->disconnect(this);
    m_edit->setEnabled(false);
    m_edit->setReadOnly(true);
    m_edit->setStyleSheet(QStringLiteral("QLineEdit{color:#A1A1A1;background:transparent;border:none;"
                                         "font-weight:bold;font-size:14pt;}"));
    m_slider->setStyleSheet(
        QStringLiteral("QSlider{background:transparent;}"
                       "QSlider::groove:vertical{width:4px;border:none;background:rgb(92,92,92);}"
                       "QSlider::handle:vertical{width:22px;height:22px;margin:0px -9px;"
                       "image:url(:/images/component_btn_volume_adjust_sm_n.png);}"
                       "QSlider::handle:vertical:hover{image:url(:/images/component_btn_volume_adjust_sm_m.png);}"
                       "QSlider::add-page:vertical{background:rgb(255,153,0);}"
                       "QSlider::sub-page:vertical{background:rgb(92,92,92);}"));
    // The scale ends stay visible because the release lambda that hid them is gone.
    m_max->show();
    m_min->show();
}

void MicEffectColumn::onSliderValueChanged(int value)
{
    // The edit is written under a signal block, so onEditTextChanged does not run again; a
    // Hundredths form shows 250 as "2.50" while the record receives the raw 250.
    showEdit(m_spec.form == Form::Hundredths ? QString::number(value / 100.0, 'f', 2) : QString::number(value));
    m_bind.setCur(value);
    emit valueApplied();
    refilled();
}

// An edit left without a usable number was reported so (and the dialog's Close disabled);
// once anything else writes a number into it, it is usable again and is reported so.
void MicEffectColumn::refilled()
{
    if (!m_unusable)
        return;
    m_unusable = false;
    emit validity(true);
}

void MicEffectColumn::onEditTextChanged(const QString &text)
{
    // Empty text is reported unusable; the record and the slider keep their last values.
    if (text.isEmpty()) {
        m_unusable = true;
        emit validity(false);
        return;
    }
    const double min = m_bind.min();
    const double max = m_bind.max();
    double v = 0;
    if (m_spec.rule == Rule::Integer) {
        // A lone minus in a signed column is a number still being typed, handled like empty text.
        if (isSigned() && text == QLatin1String("-")) {
            m_unusable = true;
            emit validity(false);
            return;
        }
        const int lo = static_cast<int>(std::trunc(min));
        const int hi = static_cast<int>(std::trunc(max));
        bool ok = false;
        // Text that is not a whole number counts as 0.
        int n = text.toInt(&ok);
        if (!ok)
            n = 0;
        // In a signed column "-0", "00" and "+" are rewritten as "0"; in an unsigned one "00" and
        // "+" become the minimum, e.g. "1" for a 1..100 range.
        if (isSigned() && (text == QLatin1String("-0") || text == QLatin1String("00") || text == QLatin1String("+"))) {
            showEdit(QStringLiteral("0"));
            n = 0;
        } else if (!isSigned() && (text == QLatin1String("00") || text == QLatin1String("+"))) {
            showEdit(QString::number(lo));
            n = lo;
        }
        // Out-of-range input is clamped and written back: typing 150 into 0..100 stores 100 and
        // shows "100".
        if (n < lo || n > hi) {
            n = n < lo ? lo : hi;
            showEdit(QString::number(n));
        }
        v = n;
        showSlider(v);
    } else {
        const bool hundredths = m_spec.rule == Rule::Hundredths;
        const double lo = hundredths ? min / 100.0 : std::trunc(min);
        const double hi = hundredths ? max / 100.0 : std::trunc(max);
        const auto bound = [hundredths](double b) { return hundredths ? QString::number(b, 'f', 2) : shortest(b); };
        // Unparsable text reads as 0 and is then clamped like any other value.
        v = QLocale::c().toDouble(text);
        if (text == QLatin1String("+")) {
            showEdit(bound(lo));
            v = lo;
        }
        if (v < lo || v > hi) {
            v = v < lo ? lo : hi;
            showEdit(bound(v));
        }
        // Back to hundredths for the slider and the record: typing 12 against a 0..1000 record
        // clamps to 10, shows "10.00" and stores 1000.
        if (hundredths) {
            v = v * 100.0;
            showSlider(v);
        } else {
            showSlider(v);
        }
    }
    // Reached only with a number in range, so validity(true) is sent even when no false report is
    // pending, unlike refilled.
    m_bind.setCur(v);
    m_unusable = false;
    emit valueApplied();
    emit validity(true);
}

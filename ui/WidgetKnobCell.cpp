/*
 * Draws one volume dial. paintEvent paints a two-part ring, with the used part running from the
 * start angle in the used colour (dimmed when muted) and the rest in the free colour, then writes
 * the value into the checkable centre button. The setters check their input and then repaint.
 * setMouseHover builds the button's images from the mute and hover state, and setFocus and clicks
 * choose the name picture through applyNamePicture.
 */
#include "ui/WidgetKnobCell.h"

#include "ui/UiImages.h"

#include "cloud/DelegateGoogleAnalytics.h"

#include <QCoreApplication>
#include <QDebug>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>

namespace {
enum : int { CodeKnobClicked = 510 };

// Takes the normal, hover and checked image names in that order; the pressed state reuses the
// hover image.
QString knobStyle(const QString &normal, const QString &hover, const QString &checked)
{
    return QStringLiteral("QPushButton{border:none;background-image:url(:/images/%1.png);color:#A1A1A1;font-size:19px;}"
                          "QPushButton:hover{background-image:url(:/images/%2.png);}"
                          "QPushButton:pressed{background-image:url(:/images/%2.png);}"
                          "QPushButton:checked{background-image: url(:/images/%3.png);}")
        .arg(normal, hover, checked);
}

// Translated with the same context as the keys in applyNamePicture, so it matches a name that was
// set from the mic key.
QString micText()
{
    return QCoreApplication::translate("QObject", "LAB_QM_MIC");
}
} // namespace

// The ring covers 270 degrees, the value is scaled onto it, and negative spans draw clockwise.
// With range 0 to 100, value 50 and start 225, the used part is 135 degrees. The used arc runs
// from 225 down to 90 (start 3600, span -2160) and the free arc from 90 down to -45 (start 1440,
// span -2160). An empty or inverted range returns all zeros, which draws nothing.
WidgetKnobCell::Arc WidgetKnobCell::arcFor(int value, int minValue, int maxValue, int minPosition)
{
    Arc arc;
    if (maxValue <= minValue)
        return arc;
    const double used = 270.0 / (maxValue - minValue) * value;
    arc.freeStart = int((minPosition - used) * 16);
    arc.freeSpan = int(-(270 - used) * 16);
    arc.usedStart = minPosition * 16;
    arc.usedSpan = int(-used * 16);
    return arc;
}

WidgetKnobCell::WidgetKnobCell(QWidget *parent)
    : QWidget(parent)
{
    ensureUiImages();
    setObjectName(QStringLiteral("WidgetKnobCell"));
    setWindowTitle(QCoreApplication::translate("WidgetKnobCell", "Form"));
    // The 92-pixel square button sits on top and the 22-pixel-high name label sits below it at y
    // 94, filling the height of 116.
    setFixedSize(92, 116);
    setAttribute(Qt::WA_TranslucentBackground);
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    setAutoFillBackground(false);

    btnKnob = new QPushButton(this);
    btnKnob->setObjectName(QStringLiteral("btnKnob"));
    btnKnob->setGeometry(0, 0, 92, 92);
    btnKnob->setCheckable(true);
    btnKnob->setFocusPolicy(Qt::NoFocus);
    QFont bold = btnKnob->font();
    bold.setBold(true);
    bold.setWeight(75);
    btnKnob->setFont(bold);
    // Placeholder text: every paint replaces it with the value, or with blank text when muted.
    btnKnob->setText(QStringLiteral("69"));
    lblName = new QLabel(this);
    lblName->setObjectName(QStringLiteral("lblName"));
    lblName->setGeometry(0, 94, 92, 22);
    lblName->setStyleSheet(QStringLiteral(
        "QLabel {\n    border: none;\n    min-height: 20px;\n    color: #A1A1A1;\n\tfont-size:12px;\n}"));
    lblName->setAlignment(Qt::AlignCenter);
    lblName->setPixmap(QPixmap(QStringLiteral(":/images/img_knob_name_mic.png")));

    m_muted = false;
    // Applies the first style sheet, for an unmuted dial without hover.
    setMouseHover(false);
    connect(btnKnob, &QPushButton::clicked, this, &WidgetKnobCell::onKnobClicked);
}

void WidgetKnobCell::setName(const QString &name)
{
    m_name = name;
    applyNamePicture();
}

void WidgetKnobCell::applyNamePicture()
{
    static const char *const keys[6]
        = { "LAB_QM_MIC", "LAB_QM_LINEIN", "LAB_QM_CONSOLE", "LAB_QM_SYSTEM", "LAB_QM_GAME", "LAB_QM_CHAT" };
    static const char *const pictures[6] = { "img_knob_name_mic", "img_knob_name_linein", "img_knob_name_console",
        "img_knob_name_system", "img_knob_name_game", "img_knob_name_chat" };
    // Compares the name with the translation of each key, and the matching index picks the
    // picture, using the _f suffix while focused. A name that matches no key clears the picture.
    for (int i = 0; i < 6; ++i) {
        if (m_name == QCoreApplication::translate("QObject", keys[i])) {
            lblName->setPixmap(QPixmap(
                QStringLiteral(":/images/%1%2")
                    .arg(QLatin1String(pictures[i]), m_focus ? QStringLiteral("_f.png") : QStringLiteral(".png"))));
            return;
        }
    }
    lblName->setPixmap(QPixmap());
}

void WidgetKnobCell::setRange(int minValue, int maxValue)
{
    if (minValue >= maxValue)
        return;
    m_minValue = minValue;
    m_maxValue = maxValue;
    update();
}

void WidgetKnobCell::setMinValue(int value)
{
    if (value >= m_maxValue)
        return;
    m_minValue = value;
    update();
}

void WidgetKnobCell::setMaxValue(int value)
{
    if (value <= m_minValue)
        return;
    m_maxValue = value;
    update();
}

void WidgetKnobCell::setValue(int value)
{
    // Values outside the current range, or equal to the current value, are dropped without a
    // repaint.
    if (value < m_minValue || value > m_maxValue || value == m_value)
        return;
    m_value = value;
    update();
}

void WidgetKnobCell::setMinPosition(int position)
{
    if (position == m_minPosition)
        return;
    m_minPosition = position;
    update();
}

void WidgetKnobCell::setLineWidth(int width)
{
    if (width == m_lineWidth)
        return;
    m_lineWidth = width;
    update();
}

void WidgetKnobCell::setUsedColor(const QColor &color)
{
    if (color == m_usedColor)
        return;
    m_usedColor = color;
    update();
}

void WidgetKnobCell::setFreeColor(const QColor &color)
{
    if (color == m_freeColor)
        return;
    m_freeColor = color;
    update();
}

void WidgetKnobCell::setEnable()
{
    btnKnob->setEnabled(true);
}

void WidgetKnobCell::setDisable()
{
    btnKnob->setEnabled(false);
}

void WidgetKnobCell::setMuteState(bool muted)
{
    // Restyles at once with hover cleared, so the mute images take effect immediately.
    m_muted = muted;
    setMouseHover(false);
}

void WidgetKnobCell::setMouseHover(bool on)
{
    m_hover = on;
    const QString hover = on ? QStringLiteral("_m") : QString();
    QString base = QStringLiteral("component_btn_knob");
    // A muted dial switches to another image family. For example, a muted mic dial under the
    // pointer uses component_btn_knob_mic_mute_n_m as its normal image.
    if (m_muted)
        base += m_name == micText() ? QStringLiteral("_mic_mute") : QStringLiteral("_mute");
    const QString style = knobStyle(
        base + QStringLiteral("_n") + hover, base + QStringLiteral("_m") + hover, base + QStringLiteral("_f") + hover);
    // The page's pointer feedback calls this on every render tick: restyle only on a change.
    if (btnKnob->styleSheet() != style)
        btnKnob->setStyleSheet(style);
}

void WidgetKnobCell::setFocus(bool focus)
{
    m_focus = focus;
    btnKnob->setChecked(focus);
    applyNamePicture();
    // Only gaining focus logs the name and sends a SELECT event with it to the analytics delegate.
    if (!focus)
        return;
    qDebug() << "[Knob name]:" << m_name;
    DelegateGoogleAnalytics::getInstance()->updateTrackingData(
        QStringLiteral("Audio Mixer"), QStringLiteral("Audio Track"), QStringLiteral("SELECT ") + m_name, 0);
}

// The report goes out before the dial marks itself focused; the click itself toggles the checkable
// button.
void WidgetKnobCell::onKnobClicked()
{
    emit eventDidDispatch(this, CodeKnobClicked, 0);
    m_focus = true;
    setMouseHover(m_hover);
    applyNamePicture();
}

QColor WidgetKnobCell::mutedColor() const
{
    // Keeps the used colour's hue and saturation, fixes brightness at 128 of 255 and makes the
    // colour opaque.
    return QColor::fromHsv(m_usedColor.hsvHue(), m_usedColor.hsvSaturation(), 128, 255);
}

void WidgetKnobCell::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event);
    const int side = btnKnob->width();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // Moves the origin to the button's centre and scales so that logical coordinates run from -100
    // to 100 across the button.
    painter.translate(side / 2, side / 2);
    painter.scale(side / 200.0, side / 200.0);
    // Keeps the outer edge of the stroke at radius 92; with the default width of 30, r is 77.
    const int r = 92 - m_lineWidth / 2;
    const QRectF square(-r, -r, 2 * r, 2 * r);
    const Arc arc = arcFor(m_value, m_minValue, m_maxValue, m_minPosition);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(m_freeColor, m_lineWidth, Qt::SolidLine, Qt::FlatCap));
    painter.drawArc(square, arc.freeStart, arc.freeSpan);
    painter.setPen(QPen(m_muted ? mutedColor() : m_usedColor, m_lineWidth, Qt::SolidLine, Qt::FlatCap));
    painter.drawArc(square, arc.usedStart, arc.usedSpan);
    painter.end();
    btnKnob->setText(m_muted ? QString() : QString::number(m_value));
}

#include "ui/WidgetVirtualPanel.h"

#include "device/FunctionKeyLedColorList.h"
#include "ui/WidgetVirtualPanelForm.h"

#include "ui/UiImages.h"

#include <QButtonGroup>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

namespace {
bool isRgb(const QColor &c, int r, int g, int b)
{
    return c.red() == r && c.green() == g && c.blue() == b;
}

// Key pictures this dark read as an unlit key whatever the light mode says.
bool isDarkKeyColor(const QColor &c)
{
    return isRgb(c, 7, 6, 8) || isRgb(c, 8, 4, 0) || isRgb(c, 20, 26, 30) || isRgb(c, 0, 0, 0) || isRgb(c, 1, 8, 4)
        || isRgb(c, 76, 46, 0) || isRgb(c, 9, 55, 25);
}

bool isDimKeyColor(const QColor &c)
{
    return isRgb(c, 26, 15, 0) || isRgb(c, 23, 20, 26) || isRgb(c, 20, 16, 56) || isRgb(c, 9, 22, 29);
}

QPixmap tintedPrint(const QColor &color)
{
    QPixmap pixmap(QStringLiteral(":/images/img_functionkey_print_inside_2x.png"));
    if (pixmap.isNull())
        return pixmap;
    QPainter painter(&pixmap);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(pixmap.rect(), color);
    return pixmap;
}

QString rgbStyle(const QColor &c)
{
    return QStringLiteral("background-color:rgb(%1,%2,%3);border-radius:15px")
        .arg(c.red())
        .arg(c.green())
        .arg(c.blue());
}
} // namespace

WidgetVirtualPanel::WidgetVirtualPanel(QWidget *parent)
    : QWidget(parent)
    , ui(std::make_unique<WidgetVirtualPanelForm>())
{
    ensureUiImages();
    ui->setupUi(this);
    m_pageGroup = new QButtonGroup(this);
    m_pageGroup->setExclusive(true);
    for (int i = 0; i < 5; ++i)
        m_pageGroup->addButton(ui->btnIndicatorPage[i], i);
}

WidgetVirtualPanel::~WidgetVirtualPanel() = default;

void WidgetVirtualPanel::setIndicatorPage(int page)
{
    if (QAbstractButton *button = m_pageGroup->button(page))
        button->setChecked(true);
}

void WidgetVirtualPanel::setupPluginPos(QWidget *face, int column, int row)
{
    if (!face)
        return;
    face->setParent(this);
    QPoint position(0, 0);
    if (column <= 99 && row <= 99) {
        const QRect first = ui->imgFK[0][0]->geometry();
        position = QPoint(first.x() + column * (first.width() + 8), first.y() + row * (first.height() + 8));
    } else if (column >= 100 && column <= 101 && row >= 100 && row <= 101) {
        position = ui->imgFKKey[(column - 100) + 2 * (row - 100)]->pos();
    }
    face->setGeometry(QRect(position, face->size()));
    face->raise();
    face->show();
}

void WidgetVirtualPanel::removePluginPos(QWidget *face)
{
    if (face)
        face->setParent(nullptr);
}

void WidgetVirtualPanel::setPanelBg(const QPixmap &pixmap)
{
    ui->bgPanel->setPixmap(pixmap);
}

void WidgetVirtualPanel::setHotkeyWidgetsBg(const QPixmap &pixmap)
{
    ui->bgPanelWidgets->setPixmap(pixmap);
}

void WidgetVirtualPanel::setBorderTransparency(int percent)
{
    m_borderTransparency = percent;
}

void WidgetVirtualPanel::setBorderAutoHide(bool autoHide)
{
    m_borderAutoHide = autoHide;
}

void WidgetVirtualPanel::execBorderTransparency(bool show)
{
    const int percent = !m_borderAutoHide ? m_borderTransparency : (show ? 50 : 0);
    const QString style = WidgetVirtualPanelForm::slotStyle(percent);
    for (int column = 0; column < 5; ++column)
        for (int row = 0; row < 4; ++row)
            ui->imgFK[column][row]->setStyleSheet(style);
}

void WidgetVirtualPanel::setFunctionKeyColor(
    int key, QColor keyColor, int ledMode, QColor settingsColor, QColor ledColor)
{
    if (key < 0 || key > 3)
        return;
    QLabel *background = ui->bgFunctionkey[key];
    QLabel *mask = ui->imgFunctionkeyMask[key];

    QString style = QStringLiteral("background-color:rgb(119,119,119);border-radius:15px");
    if (!isRgb(keyColor, 0, 0, 0))
        style = rgbStyle(keyColor);

    enum Look { Grey, Constant, Picture, None };
    Look look = None;
    if (isDarkKeyColor(keyColor))
        look = Grey;
    else if (ledMode == 0)
        look = Grey;
    else if (ledMode == 1)
        look = Constant;
    else if (ledMode == 2)
        look = Picture;

    switch (look) {
    case Grey:
        functionKeyLedColorList[key] = QColor();
        background->setStyleSheet(rgbStyle(QColor(119, 119, 119)));
        mask->setPixmap(tintedPrint(keyColor));
        mask->setVisible(true);
        break;
    case Constant: {
        QColor light;
        // An invalid settings colour (no settings window) reads as black.
        const QColor p = settingsColor.isValid() ? settingsColor : QColor(0, 0, 0);
        if (isDimKeyColor(keyColor)) {
            style = QStringLiteral("background-color:rgba(%1,%2,%3,50%);border-radius:15px")
                        .arg(p.red())
                        .arg(p.green())
                        .arg(p.blue());
            light = QColor::fromHsv(ledColor.hsvHue(), ledColor.hsvSaturation(), ledColor.value() / 4, 255);
        } else {
            style = QStringLiteral("background-color:rgba(%1,%2,%3);border-radius:15px")
                        .arg(p.red())
                        .arg(p.green())
                        .arg(p.blue());
            light = QColor::fromHsv(ledColor.hsvHue(), ledColor.hsvSaturation(), ledColor.value(), 255);
        }
        functionKeyLedColorList[key] = light;
        background->setStyleSheet(style);
        mask->setPixmap(tintedPrint(keyColor));
        mask->setVisible(true);
        break;
    }
    case Picture: {
        const bool dim = keyColor.red() <= 120 && keyColor.green() <= 120 && keyColor.blue() <= 120;
        functionKeyLedColorList[key]
            = QColor::fromHsv(keyColor.hsvHue(), keyColor.hsvSaturation(), dim ? 65 : 255, 255);
        background->setStyleSheet(style);
        mask->setVisible(false);
        break;
    }
    case None:
        break;
    }
}

QLabel *WidgetVirtualPanel::slotLabel(int column, int row) const
{
    if (column >= 0 && column < 5 && row >= 0 && row < 4)
        return ui->imgFK[column][row];
    if (column >= 100 && column <= 101 && row >= 100 && row <= 101)
        return ui->imgFKKey[(column - 100) + 2 * (row - 100)];
    return nullptr;
}

QLabel *WidgetVirtualPanel::functionKeyBackground(int key) const
{
    return key >= 0 && key < 4 ? ui->bgFunctionkey[key] : nullptr;
}

QLabel *WidgetVirtualPanel::functionKeyMask(int key) const
{
    return key >= 0 && key < 4 ? ui->imgFunctionkeyMask[key] : nullptr;
}

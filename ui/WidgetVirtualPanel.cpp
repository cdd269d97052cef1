/*
 * Keeps a fixed-size replica of the console front and draws it cheaply on every tick. The
 * constructor records every widget the form built as background and watches it, so a change to any
 * of them invalidates the cached background image. Key faces are parented here later by
 * setupPluginPos and are never part of that list. renderReplica copies the cached background under
 * the faces' old and new rectangles and draws the faces again on top. When a form widget is
 * stacked above a face, it draws the whole panel instead.
 */
#include "ui/WidgetVirtualPanel.h"

#include "device/FunctionKeyLedColorList.h"
#include "ui/WidgetVirtualPanelForm.h"

#include "ui/UiImages.h"

#include <QButtonGroup>
#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

#include <algorithm>

namespace {
// Only red, green and blue are compared, all exactly; alpha is ignored, so a colour one step off a
// listed value does not match.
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
    // A missing resource gives a null pixmap, and that is returned untinted.
    QPixmap pixmap(QStringLiteral(":/images/img_functionkey_print_inside_2x.png"));
    if (pixmap.isNull())
        return pixmap;
    QPainter painter(&pixmap);
    // SourceIn keeps the picture's alpha and replaces its colour, so the print's shape comes back
    // filled with the one colour.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(pixmap.rect(), color);
    return pixmap;
}

QString rgbStyle(const QColor &c)
{
    // Alpha is dropped: QColor(119,119,119) gives
    // "background-color:rgb(119,119,119);border-radius:15px".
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
    // Button ids 0-4 match the page numbers, so setIndicatorPage can look a page up by id
    // directly.
    for (int i = 0; i < 5; ++i)
        m_pageGroup->addButton(ui->btnIndicatorPage[i], i);
    // Everything the form made is background; whatever is placed later is a key face.
    for (QObject *child : children()) {
        if (auto *widget = qobject_cast<QWidget *>(child)) {
            m_formWidgets.append(widget);
            // The filter lets look changes on these widgets invalidate the cached background.
            widget->installEventFilter(this);
        }
    }
    // The list is sorted by pointer value so isFormWidget can use a binary search.
    std::sort(m_formWidgets.begin(), m_formWidgets.end());
}

WidgetVirtualPanel::~WidgetVirtualPanel() = default;

void WidgetVirtualPanel::setIndicatorPage(int page)
{
    // The page buttons are form widgets, so the cached background shows the old page until this
    // runs.
    invalidateBackground();
    if (QAbstractButton *button = m_pageGroup->button(page))
        button->setChecked(true);
}

void WidgetVirtualPanel::setupPluginPos(QWidget *face, int column, int row)
{
    if (!face)
        return;
    face->setParent(this);
    QPoint position(0, 0);
    // A grid cell is offset from the first slot by its size plus an 8 px gap. With the first slot
    // at (136,192), 150 x 108, column 2 row 1 lands at (452,308). (101,100) uses anchor 1 and
    // (100,101) anchor 2. A pair such as (100,5) matches neither branch and stays at (0,0).
    if (column <= 99 && row <= 99) {
        const QRect first = ui->imgFK[0][0]->geometry();
        position = QPoint(first.x() + column * (first.width() + 8), first.y() + row * (first.height() + 8));
    } else if (column >= 100 && column <= 101 && row >= 100 && row <= 101) {
        position = ui->imgFKKey[(column - 100) + 2 * (row - 100)]->pos();
    }
    // The face keeps its own size. Raising it puts it above every form widget, which keeps
    // renderReplica on its layered path.
    face->setGeometry(QRect(position, face->size()));
    face->raise();
    face->show();
}

void WidgetVirtualPanel::removePluginPos(QWidget *face)
{
    // Once the face has no parent it is no longer a child, so renderReplica stops drawing it. Its
    // old rectangle is still in m_faceRects, so the next call paints the background back over it.
    // The face is not deleted.
    if (face)
        face->setParent(nullptr);
}

void WidgetVirtualPanel::setPanelBg(const QPixmap &pixmap)
{
    ui->bgPanel->setPixmap(pixmap);
    invalidateBackground();
}

void WidgetVirtualPanel::setHotkeyWidgetsBg(const QPixmap &pixmap)
{
    ui->bgPanelWidgets->setPixmap(pixmap);
    invalidateBackground();
}

void WidgetVirtualPanel::setBorderTransparency(int percent)
{
    // The value is only stored here; the slots change on the next execBorderTransparency.
    m_borderTransparency = percent;
}

void WidgetVirtualPanel::setBorderAutoHide(bool autoHide)
{
    m_borderAutoHide = autoHide;
}

void WidgetVirtualPanel::execBorderTransparency(bool show)
{
    // With auto-hide off, the stored percent is used (40 by default). With auto-hide on, it is 50
    // when shown and 0 when hidden.
    const int percent = !m_borderAutoHide ? m_borderTransparency : (show ? 50 : 0);
    const QString style = WidgetVirtualPanelForm::slotStyle(percent);
    // The cached background still holds the slots' old style.
    invalidateBackground();
    for (int column = 0; column < 5; ++column)
        for (int row = 0; row < 4; ++row)
            ui->imgFK[column][row]->setStyleSheet(style);
}

void WidgetVirtualPanel::setFunctionKeyColor(
    int key, QColor keyColor, int ledMode, QColor settingsColor, QColor ledColor)
{
    // Only keys 0-3 (A-D) exist; any other index changes nothing.
    if (key < 0 || key > 3)
        return;
    invalidateBackground();
    QLabel *background = ui->bgFunctionkey[key];
    QLabel *mask = ui->imgFunctionkeyMask[key];

    // Pure black takes the default grey; any other colour becomes the key's own background.
    QString style = QStringLiteral("background-color:rgb(119,119,119);border-radius:15px");
    if (!isRgb(keyColor, 0, 0, 0))
        style = rgbStyle(keyColor);

    enum Look { Grey, Constant, Picture, None };
    Look look = None;
    // A dark key colour forces Grey whatever the LED mode. A mode outside 0-2 leaves Look at None,
    // and only the background invalidation happens.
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
        // An invalid colour in the list marks this key as having no LED colour.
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
            // On a dim key the settings colour shows at 50% alpha and the LED brightness is
            // quartered; for example, value 200 becomes 50.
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
        // A key counts as dim only if all three channels are at most 120. So (100,110,120) gives
        // LED value 65, while (121,0,0) gives 255.
        const bool dim = keyColor.red() <= 120 && keyColor.green() <= 120 && keyColor.blue() <= 120;
        functionKeyLedColorList[key]
            = QColor::fromHsv(keyColor.hsvHue(), keyColor.hsvSaturation(), dim ? 65 : 255, 255);
        background->setStyleSheet(style);
        // With the mask hidden, the key's own background colour shows through.
        mask->setVisible(false);
        break;
    }
    case None:
        break;
    }
}

QLabel *WidgetVirtualPanel::slotLabel(int column, int row) const
{
    // The same addressing as setupPluginPos, but anything outside it gives nullptr instead of a
    // position.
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

bool WidgetVirtualPanel::isFormWidget(const QObject *object) const
{
    // This depends on the sort done in the constructor. A widget created after the constructor
    // never matches.
    return std::binary_search(m_formWidgets.cbegin(), m_formWidgets.cend(), object);
}

bool WidgetVirtualPanel::eventFilter(QObject *watched, QEvent *event)
{
    // What changes a form widget's look without going through this class's setters.
    switch (event->type()) {
    case QEvent::StyleChange:
    case QEvent::FontChange:
    case QEvent::PaletteChange:
    case QEvent::EnabledChange:
    case QEvent::ShowToParent:
    case QEvent::HideToParent:
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::ZOrderChange:
    case QEvent::LayoutDirectionChange:
        invalidateBackground();
        break;
    default:
        break;
    }
    // The filter only watches; it returns the base class result, so no event is swallowed.
    return QWidget::eventFilter(watched, event);
}

void WidgetVirtualPanel::changeEvent(QEvent *event)
{
    // Any change event (style, palette, font, language and others) invalidates the cache, because
    // each can alter how the panel paints.
    invalidateBackground();
    QWidget::changeEvent(event);
}

void WidgetVirtualPanel::renderBackground(const QSize &size)
{
    // An opaque format matches the replica's, so copying between the two is a plain pixel copy.
    m_background = QImage(size, QImage::Format_RGB32);
    QPainter painter(&m_background);
    // The panel's own background, then its form widgets in stacking order, as a full
    // render draws them.
    render(&painter, QPoint(), QRegion(QRect(QPoint(), size)), DrawWindowBackground);
    for (QObject *child : children()) {
        auto *widget = qobject_cast<QWidget *>(child);
        // Faces are skipped, as are hidden widgets, which a full render would skip too. children()
        // is in stacking order, so later widgets cover earlier ones.
        if (widget && isFormWidget(widget) && !widget->isHidden() && !widget->isWindow())
            widget->render(&painter, widget->pos(), QRegion(), DrawChildren);
    }
    m_backgroundValid = true;
}

const QImage &WidgetVirtualPanel::renderReplica(const QSize &size)
{
    const QRect area(QPoint(), size);
    QVector<QWidget *> faces;
    // This turns false once a form widget follows any face in stacking order. For example, form,
    // face, form gives false; form, form, face stays true.
    bool facesOnTop = true;
    for (QObject *child : children()) {
        auto *widget = qobject_cast<QWidget *>(child);
        if (!widget || widget->isHidden() || widget->isWindow())
            continue;
        if (isFormWidget(widget))
            facesOnTop = facesOnTop && faces.isEmpty();
        else if (widget->geometry().intersects(area))
            faces.append(widget);
    }
    // A new image size leaves the cached background the wrong size too.
    if (m_replica.size() != size) {
        m_replica = QImage(size, QImage::Format_RGB32);
        m_backgroundValid = false;
    }
    if (!facesOnTop) {
        // A form widget stacked over a face: no layers to keep apart, draw it all.
        render(&m_replica, QPoint(), QRegion(area), DrawWindowBackground | DrawChildren);
        // This path does not keep the background, so the next layered call rebuilds it. The whole
        // image was redrawn, so there are no face rectangles left to erase.
        m_backgroundValid = false;
        m_faceRects.clear();
        return m_replica;
    }

    QPainter painter(&m_replica);
    // This is also reached after invalidateBackground. A rebuild copies the whole background, so
    // no earlier face survives.
    if (!m_backgroundValid) { // a new size has invalidated it above
        renderBackground(size);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(0, 0, m_background);
    } else {
        // Where faces were or are now, the background comes back before they are drawn.
        QRegion restore;
        for (const QRect &rect : qAsConst(m_faceRects))
            restore += rect;
        for (QWidget *face : qAsConst(faces))
            restore += face->geometry();
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        // Restoring is clipped to the requested area. Source mode copies the pixels exactly
        // instead of blending them onto the old face.
        for (const QRect &rect : restore & area)
            painter.drawImage(rect.topLeft(), m_background, rect);
    }
    // Faces are blended over the background, so their transparent parts show it.
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    m_faceRects.clear();
    for (QWidget *face : qAsConst(faces)) {
        face->render(&painter, face->pos(), QRegion(), DrawChildren);
        // Each face's rectangle is recorded so that the next call can erase it, even if the face
        // has moved or been removed.
        m_faceRects.append(face->geometry());
    }
    return m_replica;
}

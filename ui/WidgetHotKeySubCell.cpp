/*
 * Builds one fixed plug-in row of labels and fills them from a PluginHotKeySub entry: the menu
 * icon picture, the subtitle drawn over the lower part of the icon, the title and the width by
 * height footprint. Nothing here handles input.
 */
#include "ui/WidgetHotKeySubCell.h"

#include "ui/UiImages.h"

#include <QLabel>
#include <QPixmap>

namespace {
// Creates a named child label with a fixed geometry and style sheet; the parent widget owns it.
QLabel *makeLabel(QWidget *parent, const char *name, const QRect &geometry, const QString &style)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(geometry);
    label->setStyleSheet(style);
    return label;
}
} // namespace

WidgetHotKeySubCell::WidgetHotKeySubCell(QWidget *parent)
    : QWidget(parent)
{
    ensureUiImages();
    setObjectName(QStringLiteral("WidgetHotKeySubCell"));
    setWindowTitle(QStringLiteral("Form"));
    resize(261, 58);
    ui.bg = makeLabel(
        this, "bg", QRect(8, 2, 250, 52), QStringLiteral("background-image:url(:/images/img_sidemenu_list_bg.png);"));
    ui.imgIcon = makeLabel(this, "imgIcon", QRect(21, 9, 50, 36), QStringLiteral("border-radius:3px;"));
    ui.lblSize = makeLabel(this, "lblSize", QRect(88, 31, 100, 14),
        QStringLiteral("color:rgb(161,161,161);font-size:10px;border:0px;background-color:transparent;"));
    ui.lblSize->setWordWrap(true);
    ui.lblSize->setText(QStringLiteral("1 x 1"));
    ui.lblTitle = makeLabel(this, "lblTitle", QRect(88, 9, 162, 18),
        QStringLiteral("color:rgb(161,161,161);font-size:12px;border:0px;background-color:transparent;"));
    ui.lblTitle->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    ui.lblTitle->setWordWrap(true);
    ui.lblTitle->setText(QStringLiteral("URL"));
    // The subtitle's box (x 11 to 81, y 27 to 49) overlaps the icon's box (x 21 to 71, y 9 to 45),
    // so the white bold text sits on the picture.
    ui.lblSubtitle = makeLabel(this, "lblSubtitle", QRect(11, 27, 70, 22),
        QStringLiteral("color:rgb(255,255,255);font-size:9px;border:0px;background-color:transparent;"));
    QFont bold = ui.lblSubtitle->font();
    bold.setBold(true);
    ui.lblSubtitle->setFont(bold);
    ui.lblSubtitle->setAlignment(Qt::AlignCenter);
    ui.lblSubtitle->setWordWrap(true);
}

void WidgetHotKeySubCell::setUiStatus(AudioMixer::PluginHotKeySub entry)
{
    // menu_icon is loaded as an image path. A path that fails to load gives a null pixmap, and the
    // icon is then cleared so that a reused row keeps no earlier picture.
    const QPixmap picture(entry.menu_icon);
    if (!picture.isNull()) {
        // The picture is first scaled to cover 50 by 36 with its aspect kept, then stretched to
        // the label's box by scaled contents.
        ui.imgIcon->setPixmap(picture.scaled(QSize(50, 36), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation));
        ui.imgIcon->setScaledContents(true);
    } else {
        ui.imgIcon->clear();
    }
    ui.lblSubtitle->setText(entry.subtitle);
    ui.lblTitle->setText(entry.title);
    // For example, width 2 and height 1 show as 2 x 1.
    ui.lblSize->setText(QStringLiteral("%1 x %2").arg(entry.width).arg(entry.height));
}

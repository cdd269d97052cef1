/*
 * Builds one fixed group header row: a background bar, a bold title and a checkable expander box
 * whose checked image means expanded. setUiStatus stores the group index and shows the state
 * without reporting it, while a user click on the box reports code 500 with that index and the new
 * checked state.
 */
#include "ui/WidgetHotKeyNodeCell.h"

#include "ui/UiImages.h"

#include <QCheckBox>
#include <QLabel>

namespace {
// Event code sent through eventDidDispatch when the user toggles the expander.
enum : int { CodeGroupExpanded = 500 };
}

WidgetHotKeyNodeCell::WidgetHotKeyNodeCell(QWidget *parent)
    : QWidget(parent)
{
    ensureUiImages();
    setObjectName(QStringLiteral("WidgetHotKeyNodeCell"));
    setWindowTitle(QStringLiteral("Form"));
    resize(261, 34);
    ui.bgTitle = new QLabel(this);
    ui.bgTitle->setObjectName(QStringLiteral("bgTitle"));
    ui.bgTitle->setGeometry(5, 0, 256, 34);
    ui.bgTitle->setStyleSheet(
        QStringLiteral("border-style:solid;border-radius:3px;background-image:url(:/images/sidemenu_groupbar.png);"));
    ui.lblTitle = new QLabel(this);
    ui.lblTitle->setObjectName(QStringLiteral("lblTitle"));
    ui.lblTitle->setGeometry(41, 5, 214, 18);
    QFont bold = ui.lblTitle->font();
    bold.setBold(true);
    ui.lblTitle->setFont(bold);
    ui.lblTitle->setStyleSheet(
        QStringLiteral("color:rgb(161,161,161);font-size:12px;border:0px;background-color:transparent;"));
    ui.ckbExpand = new QCheckBox(this);
    ui.ckbExpand->setObjectName(QStringLiteral("ckbExpand"));
    ui.ckbExpand->setGeometry(10, 4, 22, 22);
    ui.ckbExpand->setFocusPolicy(Qt::NoFocus);
    ui.ckbExpand->setStyleSheet(
        QStringLiteral("QCheckBox{color:rgba(255,255,255,180);border:none;background:transparent;}"
                       "QCheckBox::indicator{width:22px;height:22px;}"
                       "QCheckBox::indicator:checked{image:url(:/images/component_btn_search_collapse_n.png);}"
                       "QCheckBox::indicator:unchecked{image:url(:/images/component_btn_addnew_n.png);}"));
    // Only clicked is connected, so a user toggle is reported but setChecked from setUiStatus is
    // not.
    connect(ui.ckbExpand, &QCheckBox::clicked, this, &WidgetHotKeyNodeCell::on_ckbExpand_clicked);
}

void WidgetHotKeyNodeCell::setUiStatus(int index, bool expanded, const QString &title)
{
    // Kept so that the later click report names the group this row stands for.
    m_index = index;
    ui.ckbExpand->setChecked(expanded);
    ui.lblTitle->setText(title);
}

// The value is a two-element list: the stored group index, then the new expanded state.
void WidgetHotKeyNodeCell::on_ckbExpand_clicked(bool checked)
{
    // The page rebuilds the drawer from this, replacing this row while its handler runs.
    emit eventDidDispatch(this, CodeGroupExpanded, QVariantList { m_index, checked });
}

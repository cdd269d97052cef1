/*
 * Makes a 22 x 22 settings button whose look comes from one image per state, named from a base
 * chosen by showUpgradeTip. initUi must be called once the bar has a parent: it copies the bar's
 * transparent style to the parent and links clicks to eventDidDispatch with CodeOpenAppSetting. A
 * second call links them again, and each click then emits twice.
 */
#include "ui/WidgetTitleBar.h"

#include "ui/UiImages.h"

#include <QCoreApplication>
#include <QPushButton>

namespace {
constexpr int CodeOpenAppSetting = 2;

QString buttonStyle(const QString &base)
{
    // The base name gets _n, _m, _d or _c for the normal, hover, disabled and pressed images.
    return QStringLiteral("QPushButton{color:white;border:none;background-image:url(:/images/%1_n.png);}"
                          "QPushButton:hover{background-image:url(:/images/%1_m.png);}"
                          "QPushButton:disabled{background-image:url(:/images/%1_d.png);}"
                          "QPushButton:pressed{background-image:url(:/images/%1_c.png);}")
        .arg(base);
}
} // namespace

WidgetTitleBar::WidgetTitleBar(QWidget *parent)
    : QWidget(parent)
{
    ensureUiImages();
    setObjectName(QStringLiteral("WidgetTitleBar"));
    resize(22, 22);
    setStyleSheet(QStringLiteral("background-color: rgba(0, 0,0,0%);"));
    setWindowTitle(QCoreApplication::translate("WidgetTitleBar", "Form"));
    m_btnAppSetting = new QPushButton(this);
    m_btnAppSetting->setObjectName(QStringLiteral("btnAppSetting"));
    m_btnAppSetting->setGeometry(0, 0, 22, 22);
    m_btnAppSetting->setMinimumSize(22, 22);
    m_btnAppSetting->setMaximumSize(22, 22);
    // Starts with the base used when no update is available.
    showUpgradeTip(false);
}

WidgetTitleBar::~WidgetTitleBar() = default;

void WidgetTitleBar::initUi()
{
    if (parentWidget())
        parentWidget()->setStyleSheet(styleSheet());
    connect(
        m_btnAppSetting, &QPushButton::clicked, this, [this] { emit eventDidDispatch(this, CodeOpenAppSetting, 0); });
}

void WidgetTitleBar::showUpgradeTip(bool available)
{
    m_btnAppSetting->setStyleSheet(buttonStyle(available ? QStringLiteral("component_btn_window_stting_update")
                                                         : QStringLiteral("component_btn_window_stting")));
}

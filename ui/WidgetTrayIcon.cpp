/*
 * Builds the tray icon on first use and turns what happens to it into eventDidDispatch signals,
 * each with value 0. A single click or a double-click sends the show-main-window code; the quit
 * action in the icon's context menu sends the quit code. Nothing appears in the tray until init
 * runs.
 */
#include "ui/WidgetTrayIcon.h"

#include "ui/UiImages.h"

#include <QAction>
#include <QCoreApplication>
#include <QIcon>
#include <QMenu>

namespace {
constexpr int CodeQuitAp = 7;
constexpr int CodeShowMainWindow = 103;
} // namespace

WidgetTrayIcon::WidgetTrayIcon(QWidget *parent)
    : QWidget(parent)
{
    ensureUiImages();
}

WidgetTrayIcon::~WidgetTrayIcon() = default;

void WidgetTrayIcon::init()
{
    // A second init returns at once, so the tray never shows two icons or two menus.
    if (m_icon)
        return;
    const QIcon picture(QStringLiteral(":/images/kd520_appicon_16.png"));
    m_icon = new QSystemTrayIcon(this);
    m_icon->setIcon(picture);
    m_icon->setToolTip(QStringLiteral("OrvelHub"));
    m_icon->setVisible(true);
    connect(m_icon, &QSystemTrayIcon::activated, this, &WidgetTrayIcon::iconActivated);
    m_quitAction = new QAction(QCoreApplication::translate("WidgetTrayIcon", "LAB_QUIT_QUORVEX_ORVEL"), this);
    connect(m_quitAction, &QAction::triggered, this, &WidgetTrayIcon::quitApp);
    m_menu = std::make_unique<QMenu>();
    m_menu->addAction(m_quitAction);
    m_icon->setContextMenu(m_menu.get());
}

void WidgetTrayIcon::iconActivated(QSystemTrayIcon::ActivationReason reason)
{
    // Right-clicks and middle-clicks send nothing; a right-click opens the context menu instead.
    if (reason == QSystemTrayIcon::DoubleClick || reason == QSystemTrayIcon::Trigger)
        emit eventDidDispatch(this, CodeShowMainWindow, 0);
}

void WidgetTrayIcon::quitApp()
{
    emit eventDidDispatch(this, CodeQuitAp, 0);
}

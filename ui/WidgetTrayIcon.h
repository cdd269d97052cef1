#pragma once

#include <QSystemTrayIcon>
#include <QVariant>
#include <QWidget>

#include <memory>

class QAction;
class QMenu;

// The application's icon in the system tray: activating it brings the main window back,
// its menu quits. The widget itself is never shown; it only owns the tray objects.
class WidgetTrayIcon : public QWidget {
    Q_OBJECT
public:
    explicit WidgetTrayIcon(QWidget *parent = nullptr);
    ~WidgetTrayIcon() override;

    void init();
    QSystemTrayIcon *trayIcon() const { return m_icon; }
    QMenu *menu() const { return m_menu.get(); }

signals:
    void eventDidDispatch(QObject *sender, int code, QVariant value);

public slots:
    void iconActivated(QSystemTrayIcon::ActivationReason reason);
    void quitApp();

private:
    QSystemTrayIcon *m_icon = nullptr;
    // A menu cannot take a widget parent that is never shown without odd placement; the
    // tray widget owns it instead.
    std::unique_ptr<QMenu> m_menu;
    QAction *m_quitAction = nullptr;
};

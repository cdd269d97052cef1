#pragma once

#include <QVariant>
#include <QWidget>

class QPushButton;

// The settings button in the main window's title area, with an update-badge variant.
class WidgetTitleBar : public QWidget {
    Q_OBJECT
public:
    explicit WidgetTitleBar(QWidget *parent = nullptr);
    ~WidgetTitleBar() override;

    void initUi();
    void showUpgradeTip(bool available);
    QPushButton *settingsButton() const { return m_btnAppSetting; }

signals:
    void eventDidDispatch(QObject *sender, int code, QVariant value);

private:
    QPushButton *m_btnAppSetting = nullptr;
};

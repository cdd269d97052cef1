#pragma once

#include <QDialog>
#include <QVariant>

class QPushButton;

// The one-item menu ("Delete") for the plug-in selected on the picture. Shown without a
// modal loop and only hidden when it closes.
class DialogPluginCtrlMenu : public QDialog {
    Q_OBJECT
public:
    explicit DialogPluginCtrlMenu(QWidget *parent);
    ~DialogPluginCtrlMenu() override;

    bool eventFilter(QObject *watched, QEvent *event) override;
    QPushButton *deleteButton() const { return m_btnDeletePlugin; }

signals:
    void eventDidDispatch(QObject *sender, int code, QVariant value);

public slots:
    void on_btnDeletePlugin_clicked();

private:
    QPushButton *m_btnDeletePlugin = nullptr;
};

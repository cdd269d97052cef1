#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

// A plain notice: a title, one text and OK.
class DialogSuggestMessage : public QDialog {
    Q_OBJECT
public:
    DialogSuggestMessage(QWidget *parent, const QString &title, const QString &text);
    ~DialogSuggestMessage() override;

    // Longer texts wrap within the content area.
    void setTextWrapped(bool wrapped);

private slots:
    void on_btnOk_clicked();

private:
    void setupUi();

    QLabel *lblTitle = nullptr;
    QLabel *lblContent = nullptr;
    QPushButton *btnOk = nullptr;
};

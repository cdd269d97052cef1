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

    // For a longer text: no picture, the text wraps across the whole width and the notice
    // grows taller when the text needs it.
    void setWideText();
    void setText(const QString &text);
    void setTitle(const QString &title);

private slots:
    void on_btnOk_clicked();

private:
    void setupUi();
    void fitText();

    QLabel *lblTitle = nullptr;
    QLabel *imgEvent = nullptr;
    QLabel *lblContent = nullptr;
    QPushButton *btnOk = nullptr;
    QWidget *m_body = nullptr;
    QWidget *m_footer = nullptr;
    bool m_wide = false;
};

#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

// Asks for a restart after a new interface language was chosen. It speaks the chosen
// language, not the running one: it fills its texts through that language's catalogue,
// which it installs only for as long as it takes.
class DialogRestartMessage : public QDialog {
    Q_OBJECT
public:
    DialogRestartMessage(QWidget *parent, int language);
    ~DialogRestartMessage() override;

    // The compiled catalogue of a language index (0 Traditional Chinese, 1 English,
    // 2 Japanese); English for any other index.
    static QString getLanguageFile(int language);

private slots:
    void on_btnOk_clicked();

private:
    void setupUi();
    void retranslateUi();

    QLabel *lblPluginInfoTitle = nullptr;
    QLabel *lblDetected = nullptr;
    QPushButton *btnOk = nullptr;
};

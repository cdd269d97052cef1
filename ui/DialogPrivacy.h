#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

// Explains a missing privacy permission and offers to open its settings: OK ends with 1,
// Not Now (or closing) with 0.
class DialogPrivacy : public QDialog {
    Q_OBJECT
public:
    // Note the order differs from the preference categories for 2 and 3.
    enum Style { Accessibility = 0, Microphone = 1, ScreenCapture = 2, Camera = 3 };

    explicit DialogPrivacy(QWidget *parent = nullptr);
    ~DialogPrivacy() override;

    // Fills the texts and picture of the style; any other value changes nothing.
    void setStyle(int style);
    // Without a settings page to open the dialog only informs: OK alone, ending with 0.
    void setSettingsButtonShown(bool shown);

private:
    void setupUi();

    QLabel *lblTitle = nullptr;
    QLabel *lblIcon = nullptr;
    QLabel *lblBrief = nullptr;
    QLabel *lblInfo = nullptr;
    QPushButton *btnCancel = nullptr;
    QPushButton *btnOK = nullptr;
};

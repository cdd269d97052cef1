#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

// Tells that a Spotify account is stored already (one at most); OK ends it with 0.
class DialogSpotifyWarning : public QDialog {
    Q_OBJECT
public:
    explicit DialogSpotifyWarning(QWidget *parent = nullptr);
    ~DialogSpotifyWarning() override;

public slots:
    void onClose();

private:
    void setupUi();
    void retranslateUi();

    QLabel *lblTitle = nullptr;
    QLabel *label = nullptr;
    QPushButton *btnOk = nullptr;
};

#pragma once

#include "plugins/base/ButtonSettingsPage.h"

#include <QVariant>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;

// The sound-board player's page: the picture and title of the key, the sound file, what a
// press does, the volume and the output device. Signals report the user's actions only;
// the plug-in fills the page through the setters, which emit nothing.
class WidgetPropertySoundBoardPlayer : public ButtonSettingsPage {
    Q_OBJECT
public:
    explicit WidgetPropertySoundBoardPlayer(QWidget *parent = nullptr);

    // false shows the invalid-selection line.
    void setValid(bool valid);
    bool isStatusShown() const;
    void setFilePath(const QString &path);
    void setVolume(int volume);
    void addPlayItem(const QString &text, const QVariant &data);
    void addOutputItem(const QString &text, const QVariant &data);
    void clearPlayItem();
    void clearOutputItem();
    void setCurrentPlayItem(const QVariant &data);
    void setCurrentOutputItem(const QVariant &data);
    QVariant currentPlayData() const;
    QVariant currentOutputData() const;

signals:
    void volumeDidChange(int volume);
    void soundFileDidChange(const QString &path);
    void reflashOutputList();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private slots:
    void on_btnSelectFile_clicked();
    void on_cbPlay_activated(int index);
    void on_cbOutput_activated(int index);
    void on_sbVolume_valueChanged(int value);

private:
    QLineEdit *leFile = nullptr;
    QPushButton *btnSelectFile = nullptr;
    QLabel *leFileStatus = nullptr;
    QComboBox *cbPlay = nullptr;
    QSlider *sbVolume = nullptr;
    QComboBox *cbOutput = nullptr;
};

#pragma once

#include <QDialog>

class QButtonGroup;
class QFrame;
class QLabel;
class QPushButton;

// The mixer-mode menu: "Audio Mixer - Single Mix" (0) or "Audio Mixer - Dual Mix" (1).
// Runs modally; its result is the chosen mode, or the mode it opened with when the pointer
// leaves it or Escape closes it.
class DialogMixerModeMenu : public QDialog {
    Q_OBJECT
public:
    DialogMixerModeMenu(QWidget *parent, int mode);
    ~DialogMixerModeMenu() override;

    bool eventFilter(QObject *watched, QEvent *event) override;
    void reject() override;

    QPushButton *basicButton() const { return m_btnBasic; }
    QPushButton *advanceButton() const { return m_btnAdvance; }
    QFrame *marker() const { return m_lineMark; }

public slots:
    void onMenuClicked(int id);

private:
    void initUi(int mode);

    QLabel *m_bg = nullptr;
    QPushButton *m_btnAdvance = nullptr;
    QPushButton *m_btnBasic = nullptr;
    QFrame *m_lineMark = nullptr;
    QButtonGroup *m_group = nullptr;
    int m_mode = 0;
};

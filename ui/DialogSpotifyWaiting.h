#pragma once

#include <QDialog>
#include <QPoint>

class QLabel;
class QMovie;
class QPushButton;

// Shown while the browser sign-in to Spotify runs: asks the user to finish it in the
// browser and offers to stop it. It does no Spotify work; Terminate ends it with 0, and
// the caller cancels the sign-in on finished. Dragged by its title bar only.
class DialogSpotifyWaiting : public QDialog {
    Q_OBJECT
public:
    explicit DialogSpotifyWaiting(QWidget *parent = nullptr);
    ~DialogSpotifyWaiting() override;

    QMovie *movie() const { return m_movie; }

public slots:
    void onCancel();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void setupUi();
    void retranslateUi();

    QWidget *widgetTitlebar = nullptr;
    QLabel *lblTitle = nullptr;
    QLabel *lblIcon = nullptr;
    QLabel *lblHeader = nullptr;
    QLabel *lblSubtitle = nullptr;
    QPushButton *btnCancel = nullptr;
    QMovie *m_movie = nullptr;
    int m_pressX = -1;
    int m_pressY = -1;
    bool m_dragging = false;
};

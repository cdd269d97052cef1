#pragma once

#include <QWidget>

class QLabel;

// The banner over a chat or follower face while it has nothing to show: a state picture and
// one line saying what the widget waits for. The faces choose the state and hide it.
class WidgetChatboxStatus : public QWidget {
    Q_OBJECT
public:
    enum State { WaitingStream = 0, Connecting = 1, SelectAccount = 2, HelloChat = 3 };

    explicit WidgetChatboxStatus(QWidget *parent = nullptr);
    void setState(int state);
    QString infoText() const;
    bool refreshHintShown() const;

protected:
    // The 2 x 2 follower face shows it at half the chat faces' height: the lines keep their
    // place relative to the picture.
    void resizeEvent(QResizeEvent *event) override;

private:
    QLabel *lblBackground = nullptr;
    QLabel *lblInfo = nullptr;
    QLabel *lblRefresh = nullptr;
    QLabel *lblImgRefresh = nullptr;
};

#pragma once

#include <QWidget>

class QLabel;

// The subscriber face's own status banner: a state picture, one line, the YouTube mark and
// the caption. The face keeps it at 0 x 0, so it never covers the count.
class WidgetSubscribeStatus : public QWidget {
    Q_OBJECT
public:
    enum State { WaitingStream = 0, Connecting = 1, SelectAccount = 2, HelloChat = 3 };

    explicit WidgetSubscribeStatus(QWidget *parent = nullptr);
    void setState(int state);
    QString infoText() const;
    QString picture() const { return m_picture; }

private:
    QLabel *imgStatus = nullptr;
    QLabel *lblInfo = nullptr;
    QLabel *imgyttIcon = nullptr;
    QLabel *lblytSubscribe = nullptr;
    QString m_picture;
};

#pragma once

#include <QWidget>

class QLabel;

// The grey panel with one centred message laid over an information area with nothing to show.
class WidgetEmptyInfoCell : public QWidget {
    Q_OBJECT
public:
    explicit WidgetEmptyInfoCell(QWidget *parent = nullptr);

    void setEmptyMsg(const QString &message);
    QString emptyMsg() const;

private:
    QLabel *bg = nullptr;
    QLabel *lblEmptyMsg = nullptr;
};

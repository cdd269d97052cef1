#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QMovie;
class QSlider;

// The full-page loading view: animation, message, sub-message and, once an upgrade has
// reported progress, the firmware bar (kept on every later use).
class WidgetLoading : public QWidget {
    Q_OBJECT
public:
    explicit WidgetLoading(QWidget *parent = nullptr);

    QString message() const;
    QString subMessage() const;
    bool isProgressShown() const;
    int progress() const;

public slots:
    void setMessage(const QString &message, const QString &subMessage);
    void updateFwProgress(int percent);

private:
    QLabel *lblMessage = nullptr;
    QLabel *lblSubMessage = nullptr;
    QSlider *sliderProgress = nullptr;
};

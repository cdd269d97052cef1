#pragma once

#include <QList>
#include <QString>
#include <QWidget>

class QLabel;
class QMovie;
class QPushButton;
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
    // While a start waits for the keyring: the button that asks it again, and the way out (sign
    // in anew, or go to the console without the cloud meanwhile).
    void setKeyringActions(bool unlock, bool wayOut);

signals:
    void unlockKeyringClicked();
    void signInClicked();
    void useConsoleClicked();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QList<QMovie *> m_movies;
    QLabel *lblMessage = nullptr;
    QLabel *lblSubMessage = nullptr;
    QSlider *sliderProgress = nullptr;
    QPushButton *btnUnlockKeyring = nullptr;
    QPushButton *btnSignIn = nullptr;
    QPushButton *btnUseConsole = nullptr;
};

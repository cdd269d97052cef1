#pragma once

#include <QVariant>
#include <QWidget>

class QLabel;
class QPushButton;
class QStackedWidget;

// The device-status pages shown instead of the device page: connect the console, or no
// network. Each offers "Try Again" and "Leave ORVEL".
class WidgetOrvelInfo : public QWidget {
    Q_OBJECT
public:
    explicit WidgetOrvelInfo(QWidget *parent = nullptr);
    ~WidgetOrvelInfo() override;

    void setStackPage(int page);
    int getStackPate() const { return m_stackPage; }

    QStackedWidget *stack() const { return m_stackedWidget; }
    QLabel *connectInfoLabel() const { return m_lblConnectInfo; }

    // The maker's FAQ page the connect page links to.
    static QString faqAddress();

signals:
    void eventDidDispatch(QObject *sender, int code, QVariant value);

public slots:
    void on_btnConnectRetry_clicked();
    void on_btnConnectQuit_clicked();
    void on_btnInternetRetry_clicked();
    void on_btnInternetQuit_clicked();

private:
    QWidget *buildPage(const QString &name, const QString &picture, const QString &pictureName,
        const QString &headlineName, const QString &messageName, const QString &quitName, const QString &retryName);

    QStackedWidget *m_stackedWidget = nullptr;
    QWidget *m_pageConnect = nullptr;
    QWidget *m_pageInternet = nullptr;
    QLabel *m_lblConnectInfo = nullptr;
    int m_stackPage = 1200;
};

#pragma once

#include <QDialog>
#include <QPoint>

class QLabel;
class QPushButton;
class QStackedWidget;
class QWidget;

// The network error notice with three pages: no internet, connection lost during an update,
// and no response (the page a new one shows). It can be dragged by its header.
class DialogInternetError : public QDialog {
    Q_OBJECT
public:
    explicit DialogInternetError(QWidget *parent = nullptr);

    QString title() const;
    QWidget *currentPage() const;

public slots:
    void change2NoInternetPage();
    void change2InternetInteruptPage();
    void change2NoResponsePage();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    QWidget *page(QWidget *stack, const char *name, const char *pictureName, const QString &picture,
        const char *firstName, const char *secondName);

    QPoint m_dragOrigin;
    bool m_hasDragOrigin = false;

    QWidget *widgetHeader = nullptr;
    QLabel *lblTitle = nullptr;
    QStackedWidget *stackedWidgetContext = nullptr;
    QWidget *pageNoInternet = nullptr;
    QWidget *pageInternetInterupt = nullptr;
    QWidget *pageNoResponse = nullptr;
    QPushButton *btnConfirm = nullptr;
};

#pragma once

#include <QDialog>
#include <QPoint>
#include <QVariant>

class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

// The frame the two streaming-application connection dialogs share: title bar, two fields,
// OK and Cancel, tips and the drag by the title bar.
class ConnectionDialogBase : public QDialog {
    Q_OBJECT
public:
    explicit ConnectionDialogBase(QWidget *parent);

signals:
    void eventDidDispatch(QObject *sender, int code, const QVariant &value);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

    void buildFrame(const char *firstLabel, const char *firstEdit, const char *secondLabel, const char *secondEdit);
    QPushButton *tipButton(const char *name, int x, int y);
    void showTip(QPushButton *button, const QString &text);

    QWidget *widgetTitleBar = nullptr;
    QLabel *lblTitle = nullptr;
    QLabel *m_firstLabel = nullptr;
    QLabel *m_secondLabel = nullptr;
    QLineEdit *m_firstEdit = nullptr;
    QLineEdit *m_secondEdit = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;

private:
    QPoint m_pressPos;
    bool m_hasPressPos = false;
    bool m_dragging = false;
};

/*
 * Declares the firmware upgrade dialog. Its pages live in one stacked widget and are chosen by the
 * change2 slots. onProgressChanged feeds the writing page, and setVersion supplies the version and
 * the package path that the finished outcome reports. Outcomes leave through eventDidDispatch with
 * the Code constants declared below. The two footer y values are meant for placeFooter, which
 * moves the footer between page layouts.
 */
#pragma once

#include <QDialog>
#include <QPoint>
#include <QString>
#include <QVariant>

class QLabel;
class QMovie;
class QPushButton;
class QSlider;
class QStackedWidget;
class QWidget;

// Shows a firmware upgrade of the console: writing (with progress), finished (restart) and
// failed. Codes: 802 when the progress reaches 100 (with the package path), 6 restart from
// the finished page, 5 otherwise (also on Escape), so the update list is enabled again.
class DialogFirmwareUpgrade : public QDialog {
    Q_OBJECT
public:
    static constexpr int CodeDialogClosed = 5;
    static constexpr int CodeRebootApp = 6;
    static constexpr int CodeUpdateDone = 802;
    static constexpr int kFooterY = 383;
    static constexpr int kFailedFooterY = 303;

    explicit DialogFirmwareUpgrade(QWidget *parent = nullptr);

    // Read-only views of the title, the visible page, and the progress label and value, so the
    // dialog's state can be checked from outside.
    QString title() const;
    QWidget *currentPage() const;
    QString progressText() const;
    int progressValue() const;
    QPushButton *confirmButton() const { return btnConfirm; }
    QWidget *footer() const { return widgetFooter; }

signals:
    // Carries this dialog as sender, one of the Code constants as code, and a value whose meaning
    // depends on that code.
    void eventDidDispatch(QObject *sender, int code, const QVariant &value);

public slots:
    void setVersion(const QString &version, const QString &packagePath);
    void onProgressChanged(int percent);
    void change2BurningPage();
    void change2FinishPage();
    void change2FailedPage();
    void onBtnCloseSettingClick();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void setupUi();
    void placeFooter(int y);

    QString m_version;
    QString m_packagePath;
    int m_progress = 0;
    QPoint m_dragOrigin;
    bool m_hasDragOrigin = false;
    QMovie *m_updating = nullptr;
    QMovie *m_finished = nullptr;

    QWidget *widgetHeader = nullptr;
    QLabel *lblTitle = nullptr;
    QStackedWidget *stackedWidgetContext = nullptr;
    QWidget *pageBurning = nullptr;
    QWidget *pageFinished = nullptr;
    QWidget *pageFailed = nullptr;
    QSlider *sdrProgress = nullptr;
    QLabel *lblProgress = nullptr;
    QSlider *sdrFinish = nullptr;
    QLabel *lblVersion = nullptr;
    QWidget *widgetFooter = nullptr;
    QWidget *line = nullptr;
    QPushButton *btnConfirm = nullptr;
};

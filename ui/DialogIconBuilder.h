#pragma once

#include <QDateTime>
#include <QDialog>
#include <QImage>

#include <functional>

class QComboBox;
class QLabel;
class QMovie;
class QPushButton;

// Lays a picture out as one soft button's image, 150 x 108, by one of five modes, and keeps
// the result as a new file in the icon folder. Animated GIF pictures are kept unchanged.
// The caller runs it modally and reads getImagePath(): the new file after OK, empty after
// Cancel, Escape or a failed copy. The picked file itself is only ever read.
class DialogIconBuilder : public QDialog {
    Q_OBJECT
public:
    static constexpr int kIconWidth = 150;
    static constexpr int kIconHeight = 108;
    enum Mode : int { ModeFill = 0, ModeFit = 1, ModeStretch = 2, ModeTile = 3, ModeCenter = 4 };

    explicit DialogIconBuilder(QWidget *parent = nullptr);
    ~DialogIconBuilder() override;

    void setImagePath(const QString &path);
    QString getImagePath() const { return m_imagePath; }

    // The picture file laid out on the 150 x 108 canvas by that mode; null when the file
    // is no readable picture or the mode is unknown.
    static QImage getIconTransform(const QString &path, int mode);

    // Where the time stamp of the stored file comes from (tests fix it).
    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }
    QImage resultImage() const { return m_resultImage; }

public slots:
    void reject() override;

private slots:
    void on_btnOk_clicked();
    void on_btnCancel_clicked();
    void on_btnOpenFile_clicked();
    void onBuilderListChanged(int mode);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    void setupUi();
    void retranslateUi();
    void setupImage(int mode);
    bool copyImage();

    QString m_imagePath;
    QImage m_resultImage;
    int m_pressX = 0;
    int m_pressY = 0;
    bool m_dragArmed = false;
    std::function<QDateTime()> m_clock;

    QWidget *widgetTitlebar = nullptr;
    QLabel *lblTitle = nullptr;
    QLabel *imgIcon = nullptr;
    QPushButton *btnOpenFile = nullptr;
    QLabel *lblFit = nullptr;
    QComboBox *cbBuilderList = nullptr;
    QPushButton *btnOk = nullptr;
    QPushButton *btnCancel = nullptr;
    QMovie *m_movie = nullptr;
};

// Every settings page that gives a button its own image goes through here: the builder on
// that picture, run modally; the stored image's path, or empty when nothing was stored.
QString runIconBuilder(const QString &path);

#pragma once

#include <QDialog>
#include <QVariant>

class QButtonGroup;
class QCheckBox;
class QLabel;
class QPushButton;
class QStackedWidget;

// The first-run guide: a hibernation question, six pages of "Setting Guide" and the
// microphone invitation. Shown without a modal loop; it deletes itself when closed. Leaving
// it applies the hibernation choice through the event bus; it stores nothing itself.
class DialogTutorial : public QDialog {
    Q_OBJECT
public:
    enum EVENT : int {
        EVENT_GOTO_MIXER_MIC_MODE = 8,
        EVENT_SET_POWER_SAVING = 315,
        EVENT_SETUP_POWER_SAVING_DISABLE = 316,
    };
    static constexpr int kPageCount = 8;
    static constexpr int kMicPage = 7;
    // The sleep delay the hibernation text names, in seconds.
    static constexpr int kHibernationDelay = 1200;

    explicit DialogTutorial(QWidget *parent = nullptr);
    ~DialogTutorial() override;

    int currentPage() const { return m_currentPage; }

signals:
    void eventDidDispatch(QObject *sender, int code, QVariant value);

private slots:
    void onIndicatorTutorialClicked(int page);
    void on_btnNext_clicked();
    void on_btnSettingLater_clicked();
    void on_btnSettingMixer_clicked();
    void on_btnBack_clicked();
    void on_btnSkip_clicked();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    void setupUi();
    void retranslateUi();
    void initUi();
    void showPage(int page);
    void sendHibernation();

    int m_currentPage = 0;
    int m_pressX = 0;
    int m_pressY = 0;
    bool m_dragging = false;

    QButtonGroup *m_indicators = nullptr;
    QWidget *widgetTitlebar = nullptr;
    QLabel *lblTitle = nullptr;
    QStackedWidget *stackedWidget = nullptr;
    QLabel *m_pictures[kPageCount] = {};
    QLabel *m_titles[kPageCount] = {};
    QLabel *m_texts[kPageCount] = {};
    QPushButton *m_dots[kPageCount] = {};
    QCheckBox *ckbAgree = nullptr;
    QPushButton *btnSkip = nullptr;
    QPushButton *btnBack = nullptr;
    QPushButton *btnSettingLater = nullptr;
    QPushButton *btnNext = nullptr;
    QPushButton *btnSettingMixer = nullptr;
};

#pragma once

#include <QFont>
#include <QTimer>
#include <QWidget>

#include <array>

class QLabel;

// The 2 x 2 face of a viewer counter: the platform's background, a caption, the count and
// five "+1" badges that pop up while the count grows and go at the next tick of the badge
// timer. The plug-in fills it; the face holds no connection. The Twitch and YouTube faces
// derive from it and differ only in their background, badge places and count strip parent.
class ViewerCounterFace : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 308;
    static constexpr int kHeight = 224;
    static constexpr int kBadgeIntervalMs = 1500;
    // Enough to show all five badges; a count that grows by thousands stops here.
    static constexpr int kMaxBadgeCalls = 64;

    struct Look {
        QString objectName;
        QString background; // resource path of the 308 x 224 background
        int badgeShift = 0; // the YouTube badges sit 10 px further right
        bool stripOnImageBar = false; // the YouTube count strip is a child of the image bar
        bool minimumSize = false; // the YouTube face keeps a 154 x 112 minimum
    };

    ~ViewerCounterFace() override;

    // Registers the counters' pictures and page scripts (resources of the static library).
    static void initResources();

    // The start of the two counters read from a web page (Twitch followers, YouTube
    // subscribers): the face's name and 2 x 2 size, its image bar with the background picture
    // (a resource path), and the bold italic font of their texts. faceStyle: the face's own
    // style sheet, if any.
    struct WebForm {
        QWidget *imageBar = nullptr;
        QLabel *image = nullptr;
        QFont font;
    };
    static WebForm buildWebForm(
        QWidget *face, const QString &objectName, const QString &background, const QString &faceStyle = QString());

    void lblPluginImageText(const QString &text);
    QString caption() const;
    QString countText() const;
    void updateViewerCount(double value);
    // No count read (yet, or any more): the family's "--", never a number.
    void clearViewerCount();
    static const QString kNoCount;
    void startTimer();
    void stopTimer();

    // Which badges show, lblAdd1 first.
    std::array<bool, 5> visibleBadges() const;
    QTimer *badgeTimer() { return &m_badgeTimer; }
    // How often showAdd ran since the face was made.
    int showAddCount() const { return m_showAddCount; }
    // Seeds the badge choice of this face class (the first draw seeds it from the clock).
    void seedBadges(quint32 seed);

public slots:
    void showAdd();
    void hideAdd();

protected:
    explicit ViewerCounterFace(const Look &look, QWidget *parent = nullptr);

    struct Form {
        QWidget *widgetPluginImageBar = nullptr;
        QLabel *imgPluginImage = nullptr;
        QLabel *lblPluginImageText = nullptr;
        QLabel *lblPluginInputDymic = nullptr;
        std::array<QLabel *, 5> lblAdd {};
        QWidget *widget = nullptr;
        QLabel *lblPluginFollwerCount = nullptr;
    } ui;

private:
    QTimer m_badgeTimer;
    int m_showAddCount = 0;
};

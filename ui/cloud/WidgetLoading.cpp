/*
 * Builds the full-page 1080×895 loading view. It holds a backdrop, two animations (device and
 * loading bar), a headline and sub-message, a hidden firmware progress bar laid over the loading
 * bar, and three hidden keyring buttons. setMessage and updateFwProgress change what is shown.
 * setKeyringActions shows and centres the buttons, whose clicks are forwarded as this class's own
 * signals. The animations run only between showEvent and hideEvent.
 */
#include "ui/cloud/WidgetLoading.h"

#include "ui/settings/SettingsStyle.h"

#include <QLabel>
#include <QMovie>
#include <QPushButton>
#include <QSlider>

WidgetLoading::WidgetLoading(QWidget *parent)
    : QWidget(parent)
{
    SettingsStyle::initResources();
    setObjectName(QStringLiteral("WidgetLoading"));
    resize(1080, 895);
    auto *bg = new QLabel(this);
    bg->setObjectName(QStringLiteral("bg"));
    bg->setGeometry(0, 0, 1080, 895);
    bg->setStyleSheet(QStringLiteral("background-color: rgb(41,41,41);"));
    auto *device = new QLabel(this);
    device->setObjectName(QStringLiteral("imgLoadingDevice"));
    device->setGeometry(460, 306, 160, 160);
    // Both movies are parented to the page, so they are deleted with it.
    auto *deviceMovie = new QMovie(QStringLiteral(":/images/img_device_loading.gif"), QByteArray(), this);
    device->setMovie(deviceMovie);
    auto *loadingBar = new QLabel(this);
    loadingBar->setObjectName(QStringLiteral("imgLoadingBar"));
    loadingBar->setGeometry(436, 490, 204, 3);
    auto *barMovie = new QMovie(QStringLiteral(":/images/img_loading_bar.gif"), QByteArray(), this);
    loadingBar->setMovie(barMovie);
    // Decoding runs on a timer whether seen or not: the animations play only while shown.
    m_movies = { deviceMovie, barMovie };
    lblMessage = new QLabel(tr("LAB_DEVICE_LOADING"), this);
    lblMessage->setObjectName(QStringLiteral("lblMessage"));
    lblMessage->setGeometry(0, 514, 1080, 30);
    lblMessage->setAlignment(Qt::AlignCenter);
    lblMessage->setWordWrap(true);
    lblMessage->setStyleSheet(
        QStringLiteral("color: rgb(255,153,0); font-size: 17px; font-weight: bold; background: transparent;"));
    lblSubMessage = new QLabel(this);
    lblSubMessage->setObjectName(QStringLiteral("lblSubMessage"));
    lblSubMessage->setGeometry(0, 560, 1080, 40);
    lblSubMessage->setAlignment(Qt::AlignCenter);
    lblSubMessage->setWordWrap(true);
    lblSubMessage->setStyleSheet(
        QStringLiteral("color: #A1A1A1; font-size: 12pt; font-weight: bold; background: transparent;"));
    sliderProgress = new QSlider(Qt::Horizontal, this);
    sliderProgress->setObjectName(QStringLiteral("sliderProgress"));
    // Same geometry as the loading bar, and raised above it, so once shown the slider covers the
    // animated bar.
    sliderProgress->setGeometry(436, 490, 204, 3);
    sliderProgress->setRange(0, 100);
    sliderProgress->setPageStep(1);
    // Disabled so the user cannot drag it; the 0–100 range is read as a percentage.
    sliderProgress->setEnabled(false);
    // A zero-width handle leaves only the groove and the orange filled part, so the slider looks
    // like a thin progress bar.
    sliderProgress->setStyleSheet(
        QStringLiteral("QSlider::groove:horizontal { height: 3px; background: rgb(71,71,71); border: none; }"
                       "QSlider::sub-page:horizontal { background: #FF9900; }"
                       "QSlider::handle:horizontal { width: 0px; margin: 0; background: transparent; }"));
    sliderProgress->raise();
    sliderProgress->hide();

    const QString buttonStyle = QStringLiteral(
        "QPushButton { color: black; font-size: 13px; background-color: rgb(255,153,0); border: none; "
        "border-radius: 3px; padding: 0 12px; } QPushButton:hover { background-color: rgb(255,173,50); }");
    btnUnlockKeyring = new QPushButton(tr("LAB_UNLOCK_KEYRING"), this);
    btnUnlockKeyring->setObjectName(QStringLiteral("btnUnlockKeyring"));
    btnSignIn = new QPushButton(tr("LAB_SIGN_IN_WITHOUT_KEYRING"), this);
    btnSignIn->setObjectName(QStringLiteral("btnSignIn"));
    btnUseConsole = new QPushButton(tr("LAB_USE_CONSOLE_WITHOUT_SIGN_IN"), this);
    btnUseConsole->setObjectName(QStringLiteral("btnUseConsole"));
    // All three start hidden; setKeyringActions decides which ones appear.
    for (QPushButton *button : { btnUnlockKeyring, btnSignIn, btnUseConsole }) {
        button->setStyleSheet(buttonStyle);
        button->setCursor(Qt::PointingHandCursor);
        button->hide();
    }
    connect(btnUnlockKeyring, &QPushButton::clicked, this, &WidgetLoading::unlockKeyringClicked);
    connect(btnSignIn, &QPushButton::clicked, this, &WidgetLoading::signInClicked);
    connect(btnUseConsole, &QPushButton::clicked, this, &WidgetLoading::useConsoleClicked);
}

void WidgetLoading::setKeyringActions(bool unlock, bool wayOut)
{
    btnUnlockKeyring->setVisible(unlock);
    btnSignIn->setVisible(wayOut);
    btnUseConsole->setVisible(wayOut);
    // Side by side under the sub-message, each as wide as its text in the language in use.
    QList<QPushButton *> shown;
    // isVisibleTo(this) reflects the setVisible calls just made even while the page itself is
    // hidden, when isVisible would be false for every button.
    for (QPushButton *button : { btnUnlockKeyring, btnSignIn, btnUseConsole })
        if (button->isVisibleTo(this))
            shown << button;
    constexpr int kGap = 16;
    // Starting at minus one gap puts gaps only between buttons, and each button is at least 140
    // wide. Example: two buttons with hints 120 and 200 give -16 + 156 + 216 = 356, so the first
    // starts at (1080 − 356) / 2 = 362.
    int width = -kGap;
    for (QPushButton *button : qAsConst(shown))
        width += std::max(140, button->sizeHint().width()) + kGap;
    int left = (1080 - width) / 2;
    for (QPushButton *button : qAsConst(shown)) {
        const int buttonWidth = std::max(140, button->sizeHint().width());
        button->setGeometry(left, 616, buttonWidth, 30);
        left += buttonWidth + kGap;
    }
}

void WidgetLoading::setMessage(const QString &message, const QString &subMessage)
{
    lblMessage->setText(message);
    lblSubMessage->setText(subMessage);
}

void WidgetLoading::updateFwProgress(int percent)
{
    // Showing the bar is one-way: nothing in this class hides it again. The slider clamps values
    // outside 0–100.
    sliderProgress->show();
    sliderProgress->setValue(percent);
}

void WidgetLoading::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // QMovie::stop returns to the first frame, so each showing plays the animations from the
    // start.
    for (QMovie *movie : qAsConst(m_movies))
        movie->start();
}

void WidgetLoading::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    for (QMovie *movie : qAsConst(m_movies))
        movie->stop();
}

QString WidgetLoading::message() const
{
    return lblMessage->text();
}

QString WidgetLoading::subMessage() const
{
    return lblSubMessage->text();
}

bool WidgetLoading::isProgressShown() const
{
    // isHidden is the slider's own flag, so this is true after any updateFwProgress call even
    // while the loading page itself is not visible.
    return !sliderProgress->isHidden();
}

int WidgetLoading::progress() const
{
    return sliderProgress->value();
}

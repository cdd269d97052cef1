#pragma once

#include <QMovie>
#include <QWidget>

class DelegateGoogleAnalytics;
class QLabel;

// The 150 x 108 face of a button on the console's touch screen: picture, title and the
// pressed overlay. Each family's face derives from it under its own class name.
class ButtonKeyFace : public QWidget {
    Q_OBJECT
public:
    explicit ButtonKeyFace(const QString &objectName, QWidget *parent = nullptr);
    ~ButtonKeyFace() override;

    void SetDelegateGAPtr(DelegateGoogleAnalytics *analytics) { m_analytics = analytics; }
    QString title() const;
    virtual bool isClicked() const;
    QMovie *movie() { return &m_movie; }
    // The picture last given to setImage.
    QString imagePath() const { return m_imagePath; }

public slots:
    void setTitle(const QString &title);
    // A path whose suffix is exactly "gif" plays as an animation; anything else is fitted
    // once (scaleImageToFill) and shown still.
    void setImage(const QString &path);
    void setClicked(bool clicked);

protected:
    QLabel *lblImage = nullptr;
    QLabel *lblTitle = nullptr;
    QLabel *lblFgImage = nullptr;
    QMovie m_movie;
    QString m_imagePath;
    DelegateGoogleAnalytics *m_analytics = nullptr;
};

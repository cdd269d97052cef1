#pragma once

#include "plugins/Vidorra/VidorraKeyFace.h"

// The snapshot button's face: one title and one picture; the recorder link shows only as the
// not-connected mask, and nothing the recorder sends changes the face.
class WidgetIconPluginVidorra_ScreenShot : public VidorraKeyFace {
    Q_OBJECT
public:
    explicit WidgetIconPluginVidorra_ScreenShot(QWidget *parent = nullptr);
    ~WidgetIconPluginVidorra_ScreenShot() override;

    void showWidgetIconUi(const QJsonObject &ui) override;
    void saveProfile();
    void exeAction() override;
    QString title() const { return m_title; }
    QString imagePath() const { return m_imagePath; }

public slots:
    void setTitle(const QString &title);
    void setImage(const QString &path);

private:
    QString m_title;
    QString m_imagePath;
};

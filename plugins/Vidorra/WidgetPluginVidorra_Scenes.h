#pragma once

#include "plugins/Vidorra/VidorraSettingsPage.h"

class QComboBox;

// The scene button's settings page: titles and pictures of both looks and the scene chosen
// from the recorder's list. The page keeps the settings and saves them.
class WidgetPluginVidorra_Scenes : public VidorraSettingsPage {
    Q_OBJECT
public:
    explicit WidgetPluginVidorra_Scenes(QWidget *parent = nullptr);
    ~WidgetPluginVidorra_Scenes() override;

    void showWidgetUi(const QJsonObject &ui) override;
    void saveProfile();
    QString sceneName() const { return m_sceneName; }
    QStringList scenes() const;

signals:
    void sceneNameDidChange(const QString &name);
    void callbackToSaveProfile(QJsonObject &payload);

public slots:
    void setScenesList(QJsonObject &message);
    void on_cbScenesList_currentIndexChanged(int index);

protected:
    void titleEdited(bool on, const QString &title) override;
    void imageChosen(bool on, const QString &path) override;
    QString pictureAction(bool on) const override;

    QLabel *lblPluginVidorraScenes = nullptr;
    QComboBox *cbScenesList = nullptr;

private:
    QString m_title;
    QString m_titleOff;
    QString m_image;
    QString m_offImage;
    QString m_sceneName;
};

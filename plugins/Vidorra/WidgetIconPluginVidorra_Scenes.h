#pragma once

#include "plugins/Vidorra/VidorraKeyFace.h"

// The scene button's face: on while its chosen scene is the recorder's current scene; the key
// asks the recorder to switch to that scene.
class WidgetIconPluginVidorra_Scenes : public VidorraKeyFace {
    Q_OBJECT
public:
    explicit WidgetIconPluginVidorra_Scenes(QWidget *parent = nullptr);
    ~WidgetIconPluginVidorra_Scenes() override;

    void showWidgetIconUi(const QJsonObject &ui) override;
    void updateScenesList();
    void exeAction() override;
    bool sendRequestToAppSetScene(QWebSocket *socket, const QString &requestType, const QString &messageId);
    QJsonObject getJsonFromQString(const QString &text) const;

    QString sceneName() const { return m_sceneName; }
    QString currentScene() const { return m_currentScene; }
    QString imagePath() const { return m_imagePath; }
    QString offImagePath() const { return m_offImagePath; }

signals:
    void scenesListDidChange(QJsonObject &message);

public slots:
    void setTitle(const QString &title);
    void setTitleOff(const QString &title);
    void setImage(const QString &path);
    void setOffImage(const QString &path);
    void setSceneName(const QString &name);

protected:
    void linkStateChanged(bool up) override;
    void recorderText(const QString &text) override;

private:
    // The look with its key light level; the colour refresh only where the state table says.
    void applyLook(bool on, bool refreshColour);

    QString m_imagePath;
    QString m_offImagePath;
    QString m_sceneName;
    QString m_currentScene;
};

/*
 * Declares the scene-switch plug-in: a public constructor for the host, and a private one that
 * receives the face and page it will wire together. The typed accessors return those widgets.
 */
#pragma once

#include "plugins/Vidorra/VidorraPluginBase.h"
#include "plugins/Vidorra/WidgetIconPluginVidorra_Scenes.h"
#include "plugins/Vidorra/WidgetPluginVidorra_Scenes.h"

// The button that switches the recorder application to one chosen scene.
class PluginVidorraScenes : public VidorraPluginBase {
    Q_OBJECT
public:
    static constexpr const char *kCategory = "com.quorvex.vidorra.scene";

    explicit PluginVidorraScenes(QObject *parent = nullptr);
    ~PluginVidorraScenes() override;

    bool init(const QString &id) override;
    WidgetIconPluginVidorra_Scenes *face() const { return m_face; }
    WidgetPluginVidorra_Scenes *page() const { return m_page; }

protected:
    void applySettings(const QJsonObject &inner) override;

private:
    // Also used by the public constructor, which creates the widgets this one receives.
    PluginVidorraScenes(WidgetIconPluginVidorra_Scenes *face, WidgetPluginVidorra_Scenes *page);
    QJsonObject uiPayload(const QString &title, const QString &titleOff, const QString &scene, const QString &image,
        const QString &offImage) const;

    // Guarded pointers: they read as null once the widget is destroyed, rather than dangling.
    QPointer<WidgetIconPluginVidorra_Scenes> m_face;
    QPointer<WidgetPluginVidorra_Scenes> m_page;
};

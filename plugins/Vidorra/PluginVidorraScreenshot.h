/*
 * Declares the snapshot plug-in. The host uses the public constructor; the private one takes the
 * face and page to be wired in init. The two guarded pointers give the typed accessors.
 */
#pragma once

#include "plugins/Vidorra/VidorraPluginBase.h"
#include "plugins/Vidorra/WidgetIconPluginVidorra_ScreenShot.h"
#include "plugins/Vidorra/WidgetPluginVidorra_ScreenShot.h"

// The button that makes the recorder application take a snapshot.
class PluginVidorraScreenshot : public VidorraPluginBase {
    Q_OBJECT
public:
    static constexpr const char *kCategory = "com.quorvex.vidorra.screenshot";

    explicit PluginVidorraScreenshot(QObject *parent = nullptr);
    ~PluginVidorraScreenshot() override;

    bool init(const QString &id) override;
    WidgetIconPluginVidorra_ScreenShot *face() const { return m_face; }
    WidgetPluginVidorra_ScreenShot *page() const { return m_page; }

protected:
    void applySettings(const QJsonObject &inner) override;

private:
    PluginVidorraScreenshot(WidgetIconPluginVidorra_ScreenShot *face, WidgetPluginVidorra_ScreenShot *page);
    QJsonObject uiPayload(const QString &title, const QString &image) const;

    // A QPointer becomes null when its widget is destroyed, so the accessors never return a
    // dangling pointer.
    QPointer<WidgetIconPluginVidorra_ScreenShot> m_face;
    QPointer<WidgetPluginVidorra_ScreenShot> m_page;
};

/*
 * Runs the snapshot key's face. showWidgetIconUi takes the title and picture from the payload,
 * shows them and saves them straight back, and each setter does the same for its one field.
 * saveProfile always emits both fields together as TitleText and ImagePath. A key press sends
 * StartSnapshot with id "14" and reports the press.
 */
#include "plugins/Vidorra/WidgetIconPluginVidorra_ScreenShot.h"

#include "plugins/Vidorra/VidorraCommon.h"

#include <QLabel>

WidgetIconPluginVidorra_ScreenShot::WidgetIconPluginVidorra_ScreenShot(QWidget *parent)
    : VidorraKeyFace(RecorderLink::Face::Snapshot, QStringLiteral("WidgetIconPluginVidorra_ScreenShot"), false, parent)
{
}

WidgetIconPluginVidorra_ScreenShot::~WidgetIconPluginVidorra_ScreenShot() = default;

void WidgetIconPluginVidorra_ScreenShot::showWidgetIconUi(const QJsonObject &ui)
{
    const QJsonObject p = ui.value(QStringLiteral("payload")).toObject();
    setInstanceId(p.value(QStringLiteral("uuid")).toString());
    m_title = p.value(QStringLiteral("Icon_lblPluginImageText")).toString();
    m_imagePath = p.value(QStringLiteral("Icon_lblPluginImagePath")).toString();
    setImageClick(QLatin1String(Vidorra::kOverlayMask));
    lblPluginImageText->setText(m_title);
    Vidorra::showImage(imgPluginImage, m_imagePath);
    scheduleColourRefresh();
    // Saved at once, so the stored profile holds the same two fields the payload just gave.
    saveProfile();
}

void WidgetIconPluginVidorra_ScreenShot::saveProfile()
{
    QJsonObject payload { { QStringLiteral("TitleText"), m_title }, { QStringLiteral("ImagePath"), m_imagePath } };
    emit callbackToSaveProfile(payload);
}

void WidgetIconPluginVidorra_ScreenShot::exeAction()
{
    sendRequestToApp(socket(), QStringLiteral("StartSnapshot"), QStringLiteral("14"));
    report(QStringLiteral("ExecuteWidget"), QStringLiteral("PluginVidorra"), QStringLiteral("ScreenShot"), 0);
}

void WidgetIconPluginVidorra_ScreenShot::setTitle(const QString &title)
{
    m_title = title;
    lblPluginImageText->setText(title);
    saveProfile();
}

void WidgetIconPluginVidorra_ScreenShot::setImage(const QString &path)
{
    m_imagePath = path;
    saveProfile();
    Vidorra::showImage(imgPluginImage, path);
    scheduleColourRefresh();
}

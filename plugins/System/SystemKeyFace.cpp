/*
 * Builds the key face shared by the system buttons. The constructor sets the size, title and
 * default picture, showWidgetIconUi reads the title and picture from a UI payload, and
 * setImageClick turns the plug-in's overlay style sheet into the pressed state.
 */
#include "plugins/System/SystemKeyFace.h"

#include <QFile>
#include <QLabel>

const QString SystemKeyFace::kOverlayShown
    = QStringLiteral("background-color:#00000000;background-image: url(:/images/mainpage_btn_click.png)");
const QString SystemKeyFace::kOverlayCleared = QStringLiteral("background-color:#00000000");

SystemKeyFace::SystemKeyFace(
    const QString &objectName, const QString &defaultImage, const QString &formTitle, QWidget *parent)
    : ButtonKeyFace(objectName, parent)
{
    setMinimumSize(75, 54);
    setWindowTitle(tr("Form"));
    setTitle(formTitle);
    // Calling the base setter directly sets the default picture without this class's existence
    // check.
    ButtonKeyFace::setImage(defaultImage);
}

void SystemKeyFace::showWidgetIconUi(QJsonObject &uiPayload)
{
    const QJsonObject payload = uiPayload.value(QStringLiteral("payload")).toObject();
    setTitle(payload.value(QStringLiteral("Icon_lblPluginImageText")).toString());
    setImage(payload.value(QStringLiteral("Icon_lblPluginImagePath")).toString());
}

void SystemKeyFace::setImage(const QString &path)
{
    // An empty or missing path leaves the current picture in place.
    if (path.isEmpty() || !QFile::exists(path))
        return;
    ButtonKeyFace::setImage(path);
}

void SystemKeyFace::setImageClick(const QString &styleSheet)
{
    // The overlay label already holds the pressed picture; the style sheet only says whether it shows.
    setClicked(styleSheet.contains(QLatin1String("background-image")));
}

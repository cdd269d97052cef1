#pragma once

#include "plugins/base/ButtonKeyFace.h"

#include <QJsonObject>

// The key face every system button shares: the button's picture, its title over the lower
// part and the pressed overlay, driven by the plug-in through a UI payload and style sheets.
class SystemKeyFace : public ButtonKeyFace {
    Q_OBJECT
public:
    static const QString kOverlayShown;
    static const QString kOverlayCleared;

    SystemKeyFace(const QString &objectName, const QString &defaultImage, const QString &formTitle,
        QWidget *parent = nullptr);

    // "Icon_lblPluginImageText" becomes the title (empty when missing), "Icon_lblPluginImagePath"
    // the picture.
    void showWidgetIconUi(QJsonObject &uiPayload);

public slots:
    // A picture that does not exist changes nothing: the face keeps what it showed.
    void setImage(const QString &path);
    // The overlay's style sheet; one that names a background picture shows it.
    void setImageClick(const QString &styleSheet);
};

/*
 * Builds a key face with a transparent disabled-mask label laid over it; whether that label is
 * shown is the face's masked state, set at construction and flipped by setValid.
 */
#include "plugins/QrvMixer/MaskedKeyFace.h"

#include "plugins/QrvMixer/MixerButtonResources.h"

#include <QLabel>

MaskedKeyFace::MaskedKeyFace(const QString &objectName, bool maskShown, QWidget *parent)
    : ButtonKeyFace(objectName, parent)
{
    // Registers the picture resources before the mask pixmap below is read from them.
    initMixerButtonResources();
    lblMaskImage = new QLabel(this);
    lblMaskImage->setObjectName(QStringLiteral("lblMaskImage"));
    lblMaskImage->setGeometry(0, 0, 150, 108);
    lblMaskImage->setStyleSheet(QStringLiteral("border: 0px;\nbackground-color: #00000000;"));
    // Named without its suffix: the image reader tries the known ones.
    lblMaskImage->setPixmap(QPixmap(QStringLiteral(":/images/mainpage_btn_disable")));
    lblMaskImage->setScaledContents(true);
    // Raised above the children the base face made earlier, so the mask covers them.
    lblMaskImage->raise();
    lblMaskImage->setVisible(maskShown);
}

bool MaskedKeyFace::isMasked() const
{
    // isHidden only reflects an explicit hide, so the answer holds even while the face itself is
    // not on screen.
    return !lblMaskImage->isHidden();
}

void MaskedKeyFace::setValid(bool valid)
{
    lblMaskImage->setVisible(!valid);
}

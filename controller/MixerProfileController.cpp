/*
 * Constructs and destroys the mixer profile controller, and its init ignores the argument and
 * always reports success.
 */
#include "controller/MixerProfileController.h"

MixerProfileController::MixerProfileController(QObject *parent)
    : QObject(parent)
{
}

MixerProfileController::~MixerProfileController() = default;

bool MixerProfileController::init(const QJsonObject &param)
{
    Q_UNUSED(param)
    return true;
}

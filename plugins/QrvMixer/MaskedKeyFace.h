#pragma once

#include "plugins/base/ButtonKeyFace.h"

// A key face that can be shown as unusable: the disabled mask "lblMaskImage" lies over
// everything else while the button cannot act (no console, wrong mixer mode, missing file).
class MaskedKeyFace : public ButtonKeyFace {
    Q_OBJECT
public:
    MaskedKeyFace(const QString &objectName, bool maskShown, QWidget *parent = nullptr);

    bool isMasked() const;

public slots:
    // true hides the mask, false shows it.
    void setValid(bool valid);

protected:
    QLabel *lblMaskImage = nullptr;
};

#pragma once

#include <QString>

class QLabel;
class QPushButton;
class QWidget;

// The child widgets of the console replica, built in code at absolute positions.
class WidgetVirtualPanelForm {
public:
    QLabel *bgPanel = nullptr;
    QLabel *bgPanelWidgets = nullptr;
    QLabel *imgFK[5][4] = {}; // [column][row], objects imgFK_<column><row>
    QPushButton *btnIndicatorPage[5] = {};
    QLabel *bgFunctionkey[4] = {}; // A, B, C, D
    QLabel *imgFunctionkeysShadow[4] = {};
    QLabel *imgFunctionkeyMask[4] = {};
    QLabel *imgFunctionkey[4] = {};
    QLabel *imgFKKey[4] = {}; // imgFK_A .. imgFK_D, anchors of the key faces
    QLabel *imgOrvel = nullptr;
    QLabel *imgQuorvexLogo = nullptr;

    void setupUi(QWidget *panel);
    void retranslateUi(QWidget *panel);

    static QString slotStyle(int percent);
};

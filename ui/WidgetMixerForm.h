/*
 * Holds pointers to the device page's child widgets, grouped into the drawer, the console picture,
 * the profile selector and the information panel. Each pointer and each array slot starts null, so
 * setupUi(page) must run before other code reaches any member. After that, retranslateUi(page)
 * sets the widgets' texts, and knob(index) lets callers reach the six knob widgets by number
 * instead of by name.
 */
#pragma once

class QComboBox;
class QFrame;
class QLabel;
class QListWidget;
class QPushButton;
class QWidget;

// The child widgets of the main device page (1080 x 895), built in code at absolute
// positions in the stacking order the page relies on.
class WidgetMixerForm {
public:
    // Drawer
    QLabel *bgComDrawer = nullptr;
    QListWidget *listWidgetComDrawer = nullptr;
    QWidget *widgetHotkeyTitlebar = nullptr;
    QLabel *bgHotkey = nullptr;
    QPushButton *btnEditHotkeyWidget = nullptr;
    QLabel *lblHotkeyTitle = nullptr;
    QPushButton *btnEditHotkeySearch = nullptr;
    QWidget *widgetMixerTitlebar = nullptr;
    QLabel *bgMixer = nullptr;
    QLabel *lblMixerTitle = nullptr;
    QPushButton *btnChangeMode = nullptr;
    QFrame *line_3 = nullptr;
    QFrame *line_5 = nullptr;
    QFrame *lineAudioMix = nullptr;
    QLabel *imgAudioMixerMark = nullptr;

    // Console picture
    QLabel *bgMixerPanel = nullptr;
    QLabel *bgPanel = nullptr;
    QLabel *bgWidgets = nullptr;
    QLabel *imgFK[5][4] = {}; // [column][row], objects imgFK_<column><row>
    QLabel *imgFK_A = nullptr;
    QLabel *imgFK_B = nullptr;
    QLabel *imgFK_C = nullptr;
    QLabel *imgFK_D = nullptr;
    QPushButton *btnIndicatorPageBackward = nullptr;
    QPushButton *btnIndicatorPageForward = nullptr;
    // One button per touch-screen page, indexed by page number 0 to 4; goToDefaultPage checks slot
    // 2 directly.
    QPushButton *btnIndicatorPage[5] = {};
    QFrame *lineHalf = nullptr;
    // The six knobs: microphone, line in, console, computer channels 1-3.
    QWidget *widgetMicInKnob = nullptr;
    QWidget *widgetLineInKmob = nullptr;
    QWidget *widgetSpdifKnob = nullptr;
    QWidget *widgetPc1Knob = nullptr;
    QWidget *widgetPc2Knob = nullptr;
    QWidget *widgetPc3Knob = nullptr;
    QLabel *lblMixerName = nullptr;
    QPushButton *btnIndicatorMixer1 = nullptr;
    QPushButton *btnIndicatorMixer2 = nullptr;
    // setupMixerDashBoardHover shows and hides this image and the right one as a pair, and looks
    // only at this one to decide whether to change both.
    QLabel *imgKnobHoverL = nullptr;
    QLabel *imgKnobHoverR = nullptr;
    // setupPanelHover reads this label's visibility as the hover state of all seven panel marks.
    QLabel *imgHotkeyHoverL = nullptr;
    QLabel *imgHotkeyHoverR = nullptr;
    QLabel *imgWidgetsHover = nullptr;
    QLabel *imgHoverFunctionkey[4] = {}; // A-D
    QWidget *widgetVirtualContainer = nullptr;
    QLabel *lblUi = nullptr;
    QLabel *lblUiFps = nullptr;

    // Profile selector
    QWidget *widgetProfileGroup = nullptr;
    QLabel *imgProfileIcon = nullptr;
    QComboBox *cbProfileList = nullptr;
    QPushButton *btnAddProfile = nullptr;
    QPushButton *btnCopyProfile = nullptr;
    QPushButton *btnEditProfile = nullptr;
    QPushButton *btnDeleteProfile = nullptr;
    QPushButton *btnRestoreProfile = nullptr;

    // Information panel
    QWidget *widgetPluginInfoTitlebar = nullptr;
    QLabel *lblPluginInfoTitle = nullptr;
    QPushButton *btnDeletePlugin = nullptr;
    QPushButton *btnMicAudioEffect = nullptr;
    QWidget *widgetPluginInfo = nullptr;

    void setupUi(QWidget *page);
    void retranslateUi(QWidget *page);

    // Callers pass 0 to 5 and cast the result to WidgetKnobCell, skipping any widget the cast
    // rejects.
    QWidget *knob(int index) const;
};

/*
 * Declares the device page widget, whose state links two views of each placed plug-in: a small
 * overlay on the half-size picture, which the pointer grabs, and its face on the full-size
 * replica, which is what gets rendered. A selection is held as such a pair, and the dragging,
 * creating and settled flags decide which mouse path handles a move or a release. Grid questions
 * go to a PlacementRules value built on each call from the form's slot labels. Profile lists,
 * mixer nodes and the collected knob and mixer cells hold the dashboard side of the page.
 */
#pragma once

#include "device/AudioMixer.h"
#include "ui/PlacementRules.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QMap>
#include <QPixmap>
#include <QPointer>
#include <QVariant>
#include <QVector>
#include <QWidget>

#include <functional>
#include <memory>

class QButtonGroup;
class QLabel;
class QListWidgetItem;
class QTimer;
class ReplicaWatcher;
class WidgetAudioMixerNodeCell;
class WidgetAudioMixerSubCell;
class WidgetEmptyInfoCell;
class WidgetKnobCell;
class WidgetKnobInfoCell;
class WidgetMixerForm;
class WidgetVirtualPanel;

// The main device page: the drawer on the left, the half-size console picture with the
// touch-screen grid, function keys and knobs on the right, the profile selector above and
// the information panel below. It keeps the full-size replica into which the plug-ins'
// key faces are placed, and every 65 ms sends the touch-screen area (265) upwards through
// eventDidDispatch, drawn again only when something on the replica changed; the function-key
// pictures (266) go the same way on request.
class WidgetMixer : public QWidget {
    Q_OBJECT
public:
    // An unscoped enum, so these values act as plain int constants inside the class; all three are
    // milliseconds.
    enum {
        RenderIntervalMs = 65,
        FirstFunctionKeyRenderMs = 2000,
        FunctionKeyRenderDelayMs = 250,
    };
    // Where the console's touch screen lies in the render picture.
    static constexpr int ScreenX = 126;
    static constexpr int ScreenY = 182;
    static constexpr int ScreenWidth = 800;
    static constexpr int ScreenHeight = 480;
    // The screen therefore spans x 126 to 925 and y 182 to 661 of a 1552 by 764 picture, so it
    // lies wholly inside it.
    static constexpr int RenderWidth = 1552;
    static constexpr int RenderHeight = 764;

    explicit WidgetMixer(QWidget *parent = nullptr);
    ~WidgetMixer() override;

    void initUi();

    // Drawer, dashboard and mixer views.
    void setupPluginCategory(QList<AudioMixer::PluginHotKeyNode> categories);
    void updateHotKeyComDrawer();
    void updateAudioMixerComDrawer();
    void updateAudioMixerDashboard();
    void setAudioMixerModeUi(int mode);
    void switchProfileList();
    void switchMixerModeStyle();
    void setMixerInfoData(int channel);
    void setupMixerDashBoardFocus(int channel);
    void setupMixerDashBoardHover(bool on);
    void setupPanelHover(bool on);
    void gotoMixerMicMode();
    void setupMixerProfileContent(QList<AudioMixer::PluginAudioMixerNode> nodes);
    void updateMixerCurrentModeAndOutput(int mode, int output);
    void restoreUserParams(int page, int mixerMode, bool deleteTip, bool overwriteTip);
    void updateMixerDeck(int mix);
    AudioMixer::PluginAudioMixerNode getCurrentMixerData() const;
    AudioMixer::PluginAudioMixerNode getMixerData(int mix) const;
    int getCurrentMixerDeck() const { return m_currentMixer; }
    int getMixerMode() const { return m_mixerMode; }
    int getComMode() const { return m_comMode; }
    void dispatchMixerModeAndDeck(bool changed);
    void updateKnobAudioLevel(int mix, const QString &input, int level);
    void updateOutputAudioLevel(int mix, int level);
    void setupMixerBarVolume(int mix, int channel, int volume);
    void setupMixerBarMuted(int mix, int channel, bool muted);
    void setupAudioMixerDashboardVolume(int mix, int channel, int volume);
    void setupAudioMixerDashboardMuted(int mix, int channel, bool muted);
    void setupMixerDashboardColor(const QColor &color);
    bool getMicMonitor() const;
    void updateMicMonitor(bool on);
    void showMicMonitor(bool show);
    void setupMicCoreData(AudioMixer::MicCoreData data);
    void setupMicType(AudioMixer::MicType type);
    void setupMicGain(int gain);

    // Profiles.
    void setupWidgetsProfiles(QList<AudioMixer::WidgetsProfiles> profiles, int index);
    void setupMixerProfiles(QList<AudioMixer::MixerProfiles> profiles, int index);
    void updateWidgetProfile(const QString &id);
    void updateMixerProfile(const QString &id);
    void updateProfileCtrlUiState();
    // Whether the hotkey profile file has room for a new profile, and the profiles a copy of
    // which it has no room for: the "+" and copy buttons say so.
    void setWidgetsProfileRoom(bool newProfileFits, const QStringList &tooLargeToCopy);
    void setupWidgetProfileContent(QList<QVector<QVariant>> content);

    // Placed plug-ins.
    void setupPluginPos(QWidget *face, int page, int column, int row);
    void setupPluginInfo(QWidget *settingsPage);
    void setPluginInfoData(bool selected);
    void clearPluginsWidget();
    void drawFocusBorder(bool show);
    // Placement on the half-size picture (the rules read the live slot labels).
    PlacementRules placementRules() const;
    // Both delegate to a fresh PlacementRules. rect2Grid reports a function-key slot as a column
    // and row of 100 or more, which sendUpdate strips before reporting.
    void rect2Grid(const QRect &rect, int &col, int &row) const;
    void rect2Coordinate(const QRect &rect, int &x, int &y) const;
    // Both measure against the live overlays; during a drawer drag the creating flag is passed to
    // the rules as well.
    bool isOverlay(const QRect &rect) const;
    QStringList getOverlayPluginIdList(const QRect &rect) const;
    void drawMovingBorder(const QRect &rect, bool multiCell);
    void drawPluginWidgets(
        const QString &category, const QString &label, const QString &iconPath, int width, int height, int x, int y);
    void execPluginAction(const QRect &rect);
    bool isCreating() const { return m_creating; }
    QWidget *selectedPlugin() const { return m_selectedOverlay; }
    QLabel *movingBorder() const { return m_movingBorderOuter; }
    QLabel *dragFace() const { return m_dragFace; }
    QWidget *pluginCtrlMenu() const { return m_ctrlMenu; }
    void triggerScreenPlugin(int column, int row);
    void triggerFunctionKeyPlugin(int key);
    QString getPluginIdWithPos(int column, int row) const;
    int getFunctionKeyPosWithId(const QString &id) const;
    QWidget *getPluginById(const QString &id) const;
    QWidget *getUiPluginById(const QString &id) const;
    QWidget *isOverlayPlugin(int x, int y);
    void drawEmptyBorder(int x, int y, int w, int h);
    QLabel *hoverBorder() const { return m_hoverBorderOuter; }
    QWidget *emptyInfoPanel() const;
    WidgetKnobInfoCell *knobInfoPanel() const;
    void setWidgetsBg(const QImage &image);
    void setupBorderTransparency(int alpha, bool autoHide);
    void switchWidgetsPage(int gesture);
    void setWidgetsPageIndicatorUi();
    int currentPage() const { return m_currentPage; }

    // Rendering.
    QMap<int, QString> getFunctionKeyPluginsId() const;
    QImage getFunctionKeySnapshot(int key) const;
    void updateFunctionKeyLedSetting(int mode, QColor appColor, QColor settingColor);
    void setupFunctionKeyRender(int key, QImage &image, int mode, QColor appColor, QColor settingColor);
    void showDisconnectMask(bool shown);
    bool isConnected() const { return m_connected; }
    bool isDragging() const { return m_dragging; }

    WidgetVirtualPanel *virtualPanel() const { return m_virtualPanel; }
    WidgetMixerForm *form() const { return ui.get(); }
    const QList<AudioMixer::PluginAudioMixerNode> &mixerNodes() const { return m_mixerNodes; }
    const QList<AudioMixer::PluginHotKeyNode> &pluginCategories() const { return m_pluginCategories; }
    bool deleteConfirmationOff() const { return m_skipDeleteTip; }
    bool overwriteConfirmationOff() const { return m_skipOverwriteTip; }
    int focusedKnob() const { return m_selectedKnob; }

signals:
    // Plug-in changes go up as a list built from MixerPage::parameterList, with the plug-in id at
    // index 0 and the slot kind at index 3.
    void eventDidDispatch(QObject *sender, int code, QVariant value);
    void requestUpdateKnobAudioVolume();

public slots:
    // The control menu's and the confirmation dialog's signals feed this slot, and
    // checkNewPluginPosition calls it directly when overwrite tips are off.
    void eventReceived(QObject *sender, int code, QVariant value);
    void onTouchPanelRender();
    void onFunctionKeyLedRender();
    bool eventFilter(QObject *watched, QEvent *event) override;
    void on_listWidgetComDrawer_itemPressed(QListWidgetItem *item);
    void onProfileChanged(int row);
    void onIndicatorPageClicked(int page);
    void onIndicatorMixerClicked(int mix);
    void onUpdateKnobAudioVolume();
    void onShowDisconnectMask(bool shown);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void passOn(int code, const QVariant &value);
    void clearDrawer();
    QString mixName(int mix) const;
    bool knobInfoShows(int mix, int channel) const;
    WidgetEmptyInfoCell *emptyInfoCell();
    void showEmptyInfo(const QString &message);
    void forEachInputRow(int mix, int channel, const std::function<void(WidgetAudioMixerSubCell *)> &apply);
    QList<PlacementRules::Placed> placedList() const;
    void showPluginInfo();
    void updatePlugin();
    void checkNewPluginPosition();
    void createPlugin();
    void cancelDrawerDrag();
    void deleteSelectedWithConfirmation();
    void sendUpdate(const QString &id, int col, int row);
    bool isMultiCellPlugin(const QWidget *overlay) const;
    void switchHotkeyModeStyle();
    void updatePointerFeedback();
    const QImage &renderReplica(bool showPicture);
    bool pictureSeen() const;
    void scheduleFunctionKeyRender();
    void goToDefaultPage();
    void removeFace(QWidget *face);
    void parkFace(QWidget *face);
    QImage renderKeySlot(int key) const;
    void runProfileDialog(int widgetsKind, int mixerKind);
    void removeOverlay(QWidget *overlay);
    void onAddProfile();
    void onCopyProfile();
    void onRenameProfile();
    void onDeleteProfile();
    void onRestoreProfile();
    void onDeleteSelectedPlugin();
    void onPreviousPage();
    void onNextPage();
    void onChangeMixerMode();
    AudioMixer::PluginAudioMixerSub *mixerInput(int mix, int channel);

    // Owns the form; its slot labels imgFK, imgFK_A to imgFK_D and the hover marker labels are
    // what every hit test reads.
    std::unique_ptr<WidgetMixerForm> ui;
    // Decides which hover lights up: the knob dashboard hover only in plug-in mode, the hotkey
    // panel hover only in audio-mixer mode.
    int m_comMode = AudioMixer::MIX_COM_PLUGINS;
    QList<AudioMixer::PluginHotKeyNode> m_pluginCategories;
    QList<AudioMixer::PluginAudioMixerNode> m_mixerNodes;
    int m_mixerMode = AudioMixer::MIXER_MODE_SINGLE;
    int m_currentMixer = 0;
    // -1 means no knob has focus; a press on the knob area sets it back to -1.
    int m_selectedKnob = -1;
    // Each outer and inner pair forms a two-line frame. The moving outer label's visibility tells
    // mouseReleaseEvent whether the last move found a place.
    QLabel *m_movingBorderOuter = nullptr;
    QLabel *m_movingBorderInner = nullptr;
    // Shown around the selection after a release and hidden by a press on the key area.
    QLabel *m_focusBorderOuter = nullptr;
    QLabel *m_focusBorderInner = nullptr;
    // Faces belong to their plug-ins, which the host may delete at any time (profile switch).
    QList<QPointer<QWidget>> m_keyFaces;
    // Overlays on the half-size picture. Each one's objectName is the plug-in id, and its property
    // named id plus "category" holds the kind. Entries may turn null and are skipped.
    QList<QPointer<QWidget>> m_overlays;
    // The face is moved to twice the overlay's offset from the picture's origin, so the two stay
    // in step.
    QPointer<QWidget> m_selectedFace;
    QPointer<QWidget> m_selectedOverlay;
    // The page number that is sent with every created or moved plug-in; it starts at 2.
    int m_currentPage = 2;
    bool m_firstRestore = true;
    QButtonGroup *m_mixerGroup = nullptr;
    QButtonGroup *m_pageGroup = nullptr;
    QList<AudioMixer::WidgetsProfiles> m_widgetsProfiles;
    AudioMixer::WidgetsProfiles m_currentWidgetsProfile;
    bool m_widgetsNewProfileFits = true;
    QStringList m_widgetsTooLargeToCopy;
    int m_currentWidgetsProfileIndex = -1;
    QList<AudioMixer::MixerProfiles> m_mixerProfiles;
    AudioMixer::MixerProfiles m_currentMixerProfile;
    int m_currentMixerProfileIndex = -1;
    bool m_skipDeleteTip = false;
    bool m_skipOverwriteTip = false;
    // True while a face or overlay follows the pointer. Border transparency on the virtual panel
    // is switched on with it and off when it clears.
    bool m_dragging = false;
    bool m_connected = false;
    QPointer<QWidget> m_dragPreview;
    // Its object name is the dragged category, and a property named after that category holds the
    // label.
    QLabel *m_dragFace = nullptr; // the drawer drag face, reused
    // Set when a drawer drag starts. It sends the release down the drawer path and is passed to
    // every placement query.
    bool m_creating = false;
    // While false, pointer moves drag the selected pair. A press, leaving the picture, or a
    // release that restores the start slot sets it back to true.
    bool m_settled = true;
    bool m_loadingContent = false; // the rows of a page or profile are being placed
    // The selected overlay's geometry before the move. It is restored when the drop fails, and it
    // shows whether the plug-in left a key slot.
    QRect m_startGeometry;
    // The last snapped place the rules offered; a release applies it only when its left edge is
    // above zero.
    QRect m_dropTarget;
    // Filled by drawMovingBorder. When the target is not null and the partner is still alive,
    // updatePlugin exchanges the two plug-ins.
    QRect m_swapTarget;
    QPointer<QWidget> m_swapPartner;
    // Built on the first right-click on a selection and reused afterwards.
    QPointer<QWidget> m_ctrlMenu;
    WidgetVirtualPanel *m_virtualPanel = nullptr;
    QTimer *m_renderTimer = nullptr;
    ReplicaWatcher *m_replicaWatcher = nullptr;
    bool m_pictureCurrent = false; // the half-size picture shows the last draw
    QImage m_frame; // the touch-screen area of the last draw, sent again while nothing changes
    int m_functionKeyLedMode = 0;
    QColor m_functionKeyAppColor;
    QColor m_functionKeySettingColor;
    bool m_engineeringMode = false;
    int m_frameCount = 0;
    qint64 m_lastRateTime = 0;
    QPointer<WidgetEmptyInfoCell> m_emptyInfoCell;
    QPointer<WidgetKnobInfoCell> m_knobInfoCell;
    QLabel *m_hoverBorderOuter = nullptr; // the slot frame under the pointer
    QLabel *m_hoverBorderInner = nullptr;
    QList<QPointer<WidgetAudioMixerNodeCell>> m_mixNodeCells;
    QList<QPointer<WidgetAudioMixerSubCell>> m_mixSubCells;
    QList<WidgetKnobCell *> m_knobCells; // the form's six dials, collected on the first dashboard fill
    QWidget *m_faceHolder = nullptr; // hidden; keeps faces taken off the replica
};

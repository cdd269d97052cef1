#pragma once

#include <QColor>
#include <QPixmap>
#include <QWidget>

#include <memory>

class QButtonGroup;
class QLabel;
class WidgetVirtualPanelForm;

// Full-size replica of the console's front (1552 x 1064). Plug-in key faces are placed
// on it; the main page renders it every tick, and its touch-screen area at (126, 182),
// 800 x 480, is what the console shows.
class WidgetVirtualPanel : public QWidget {
    Q_OBJECT
public:
    explicit WidgetVirtualPanel(QWidget *parent = nullptr);
    ~WidgetVirtualPanel() override;

    void setIndicatorPage(int page);
    // Columns 0-4 and rows 0-3 for the grid; (100|101, 100|101) for the function keys.
    void setupPluginPos(QWidget *face, int column, int row);
    void removePluginPos(QWidget *face);
    void setPanelBg(const QPixmap &pixmap);
    void setHotkeyWidgetsBg(const QPixmap &pixmap);
    void setBorderTransparency(int percent);
    void setBorderAutoHide(bool autoHide);
    void execBorderTransparency(bool show);
    void setFunctionKeyColor(int key, QColor keyColor, int ledMode, QColor settingsColor, QColor ledColor);

    int borderTransparency() const { return m_borderTransparency; }
    bool borderAutoHide() const { return m_borderAutoHide; }
    // The slot label of a grid cell or a function-key anchor (for tests and placement).
    QLabel *slotLabel(int column, int row) const;
    QLabel *functionKeyBackground(int key) const;
    QLabel *functionKeyMask(int key) const;

private:
    std::unique_ptr<WidgetVirtualPanelForm> ui;
    QButtonGroup *m_pageGroup = nullptr;
    int m_borderTransparency = 40;
    bool m_borderAutoHide = false;
};

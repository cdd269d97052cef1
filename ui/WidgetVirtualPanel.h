#pragma once

#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QVector>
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

    // The replica's top-left `size` area, as a full render would draw it. The form's own
    // widgets change seldom: they are drawn once into a kept background, and each call only
    // restores it under the key faces (every other child) and draws those again. Whoever
    // changes a form widget outside this class's setters calls invalidateBackground().
    const QImage &renderReplica(const QSize &size);
    void invalidateBackground() { m_backgroundValid = false; }
    // What the last renderReplica drew.
    const QImage &lastReplica() const { return m_replica; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    bool isFormWidget(const QObject *object) const;
    void renderBackground(const QSize &size);

    std::unique_ptr<WidgetVirtualPanelForm> ui;
    QButtonGroup *m_pageGroup = nullptr;
    int m_borderTransparency = 40;
    bool m_borderAutoHide = false;
    QVector<QObject *> m_formWidgets; // sorted, for lookup
    QImage m_background;
    QImage m_replica;
    bool m_backgroundValid = false;
    QVector<QRect> m_faceRects; // where faces were drawn last time
};

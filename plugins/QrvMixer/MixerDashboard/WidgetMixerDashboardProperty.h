#pragma once

#include "plugins/QrvMixer/MixerDashboard/QrvMixerDashboard.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;

// The mixer dashboard's settings page: its title, the input knobs' indicator type
// and, in dual mix, the mix it shows. User changes leave as signals; the plug-in
// fills the page through the quiet setters, which emit nothing.
class WidgetMixerDashboardProperty : public QWidget {
    Q_OBJECT
public:
    explicit WidgetMixerDashboardProperty(QWidget *parent = nullptr);

    void setPluginTitle(const QString &title);
    void setInputType(QrvMixerDashboard::Type type);
    void setOutputType(QrvMixerDashboard::Type type);
    void setMode(QrvMixerDashboard::Mode mode);
    void lockKnob(QrvMixerDashboard::Knob knob);

signals:
    void pluginTitleChanged(const QString &title);
    void knobLocked(QrvMixerDashboard::Knob knob);
    void inputTypeChanged(QrvMixerDashboard::Type type);
    void outputTypeChanged(QrvMixerDashboard::Type type);

public slots:
    void onTitleChanged(const QString &title);
    void onInputTypeChanged(int index);
    void onOutputTypeChanged(int index);
    void onLockCreator();
    void onLockAudience();

private:
    QLabel *m_background;
    QWidget *m_widgetIcon;
    QLabel *m_lblPluginTitle;
    QLineEdit *m_editPluginTitle;
    QLabel *m_lblLock;
    QWidget *m_layoutWidget;
    QRadioButton *m_radioCreator;
    QRadioButton *m_radioAudience;
    QLabel *m_lblInput;
    QComboBox *m_cbInputType;
    QLabel *m_lblOutput;
    QComboBox *m_cbOutputType;
};

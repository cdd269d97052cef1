#pragma once

#include "ui/MicEffectColumn.h"

#include <QList>
#include <QVariant>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QPushButton;

// What the five microphone effect pages share: the switch, the strip of parameter columns,
// Restore, the enabled state and the three codes each page reports with its whole record.
class WidgetMicEffectPage : public QWidget {
    Q_OBJECT
public:
    struct Codes {
        int switched;
        int restored;
        int changed;
    };

    const QList<MicEffectColumn *> &columns() const { return m_columns; }
    QCheckBox *switchBox() const { return m_switch; }
    QPushButton *restoreButton() const { return m_restore; }

signals:
    void eventDidDispatch(QObject *sender, int code, QVariant value);

protected:
    // effect: the object-name token ("NoiseGate": ckbNoiseGate, btnRestoreNoiseGate, widgetNoiseGate).
    WidgetMicEffectPage(const QString &effect, const QString &switchText, Codes codes, QWidget *parent);

    MicEffectColumn *addColumn(const MicEffectColumn::Spec &spec, const MicEffectColumn::Binding &binding);
    void addGap(int pixels);
    void finishStrip();
    // The preset box and its icon, for the pages that keep presets.
    QComboBox *addPresetBox(const QStringList &texts);

    virtual QVariant recordValue() const = 0;
    virtual bool recordEnable() const = 0;
    virtual void setRecordEnable(bool on) = 0;
    // After a column applied a user value, before the report (derived fields).
    virtual void columnApplied(MicEffectColumn *column) { Q_UNUSED(column) }
    // After Restore wrote the shown parameters' defaults, before the report.
    virtual void restoredHidden() { }

    void send(int code);
    void sendRecord(int code) { send(code); }
    // Setup and preset fills: switch, enabled state and every column, quietly.
    void fill(bool withSwitch);
    void setActive(bool on);
    void mirrorEnable(bool on);
    void onSwitchClicked(bool on);
    void onRestoreClicked();

    QCheckBox *m_switch = nullptr;
    QPushButton *m_restore = nullptr;
    QWidget *m_strip = nullptr;
    QHBoxLayout *m_layout = nullptr;
    QComboBox *m_presets = nullptr;
    QLabel *m_presetIcon = nullptr;
    QList<MicEffectColumn *> m_columns;
    QList<QWidget *> m_alsoSwitched; // further controls that follow the enabled state
    Codes m_codes;
};

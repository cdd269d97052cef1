#pragma once

#include "plugins/System/SystemSettingsPage.h"

class QKeyEvent;
class QKeySequenceEdit;

// The hotkey button's page: the user presses the combination in the key editor. Keypad digits
// are recorded with "NUMPAD" appended, shifted symbols as Shift and the key that bears them on
// the layout in use, dead keys as their accents, and only the first combination of a recording
// is kept.
class WidgetPluginInputHotkey : public SystemSettingsPage {
    Q_OBJECT
public:
    explicit WidgetPluginInputHotkey(QWidget *parent = nullptr);

    QString hotkey() const { return m_hotkey; }
    bool eventFilter(QObject *watched, QEvent *event) override;

signals:
    void hotkeyDidChange(const QString &hotkey);

protected slots:
    void on_txtEditPluginInputHotkey_editingFinished();

protected:
    void readOwn(const QJsonObject &payload) override;
    void fillOwn(const QJsonObject &payload) override;
    void writeOwn(QJsonObject &settings) const override;

private:
    void record(const QString &text, bool keypad);
    QString shiftedText(const QKeyEvent &key) const;
    bool passOn(QObject *watched, QKeyEvent &key);

    QLabel *lblPluginInputHotkey = nullptr;
    QKeySequenceEdit *txtEditPluginInputHotkey = nullptr;
    QString m_hotkey;
    int m_pressedKey = 0; // the last key the editor took, and its X keycode
    quint32 m_pressedScanCode = 0;
};

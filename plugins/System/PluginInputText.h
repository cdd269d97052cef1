#pragma once

#include "plugins/System/SystemButtonPlugin.h"

// Types its stored text into the focused window: the text goes onto the clipboard and is
// pasted with Control+V; Enter (the keypad one) follows when the user asked for it, after a
// pause in which the target fetches the pasted text from us.
class PluginInputText : public SystemButtonPlugin {
    Q_OBJECT
public:
    static const QString kCategory;
    // The least pause between the paste and Enter, and the longest wait for the target to
    // fetch the text (a target that never asks gets Enter then).
    static constexpr int kEnterDelayMs = 100;
    static constexpr int kEnterWaitMs = 1500;

    explicit PluginInputText(QObject *parent = nullptr);

    QString text() const { return m_text; }
    QString enter() const { return m_enter; }

public slots:
    void setText(const QString &text);
    void setEnter(const QString &status);

protected:
    QJsonObject uiPayload(bool initial) const override;
    void applySettings(const QJsonObject &stored) override;
    void trigger(QJsonObject &reply) override;
    void connectValueSignals() override;

private:
    QString m_text;
    QString m_enter = QStringLiteral("true");
    QString m_title;
    QString m_imagePath;
    QString m_storedText;
    QString m_storedEnter;
};

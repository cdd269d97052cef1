#pragma once

#include "plugins/base/ButtonPlugin.h"

#include <QTimer>

class MaskedKeyFace;

// Switches the microphone monitor of the first mix. The face follows the application's
// real state: a press asks for the opposite state, and only the answer to the query that
// follows the application's push redraws it. While no console answers, the button asks
// again once a second.
class PluginMonitor : public ButtonPlugin {
    Q_OBJECT
public:
    static const QString kCategory;
    static constexpr int kRetryIntervalMs = 1000;

    explicit PluginMonitor(QObject *parent = nullptr);
    ~PluginMonitor() override;

    void eventReceived(const QJsonObject &event, QJsonObject &reply) override;

    bool isValid() const { return m_valid; }
    // The one pending retry ("retryTimer"), for tests.
    QTimer *retryTimer() { return &m_retryTimer; }
    // Tests shorten the retry interval for the buttons made after the call.
    static void setRetryIntervalForTests(int ms);

public slots:
    virtual void queryStatus();

protected:
    PluginMonitor(ButtonKeyFace *face, ButtonSettingsPage *page, const ButtonPluginInfo &info, bool valid);

    void triggered() override;
    bool stateFromAnswer(const QJsonObject &answer, bool &state) override;
    void sendQuery() override;
    // Sends the update command with the state asked for.
    virtual void sendUpdate(bool on);
    MaskedKeyFace *maskedFace() const;
    // Asks again later; restarting the one timer keeps at most one retry pending, however
    // many answers without a state arrive.
    void retryLater();

    bool m_valid;

private:
    QTimer m_retryTimer;
};

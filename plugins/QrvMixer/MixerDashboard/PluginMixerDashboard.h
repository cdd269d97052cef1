#pragma once

#include "hub/DelegateMixerDashboard.h"
#include "pluginhost/KDPlugin.h"
#include "plugins/QrvMixer/MixerDashboard/QrvMixerDashboard.h"

#include <QHash>
#include <QList>
#include <QMutex>
#include <QPointer>
#include <QVector>

#include <functional>

class WidgetMixerDashboardIcon;
class WidgetMixerDashboardProperty;

// The mixer dashboard on the touch screen: six ring knobs for the inputs and, in dual mix,
// which mix they show (the locked knob). Plug-in events and hub frames both go through one
// table of named handlers; pressing the widget shows the other mix and saves.
class PluginMixerDashboard : public KDPlugin {
    Q_OBJECT
public:
    static const QString kCategory;

    struct KnobState {
        int volume = 0;
        bool muted = false;
    };

    explicit PluginMixerDashboard(QObject *parent = nullptr);
    ~PluginMixerDashboard() override;

    bool init(const QString &id) override;
    bool init(const QString &id, const QJsonObject &initData) override;
    void eventReceived(const QJsonObject &event, QJsonObject &reply) override;
    void eventReceived(const QJsonObject &event, QJsonObject &reply, int version) override;
    QWidget *pluginWidget() override;
    QWidget *propertyWidget() override;

    // For tests and the views: the part states as the plug-in holds them.
    int mixerMode() const { return m_mixerMode; }
    QrvMixerDashboard::Knob lockedKnob() const { return m_lockedKnob; }
    QString title() const { return m_title; }
    KnobState creatorOutput() const { return m_creatorOutput; }
    KnobState audienceOutput() const { return m_audienceOutput; }
    KnobState creatorInput(int category) const { return m_creatorInputs.value(category); }
    KnobState audienceInput(int category) const { return m_audienceInputs.value(category); }

    void updateLockedKnob(QrvMixerDashboard::Knob knob);
    void setPluginTitle(const QString &title, bool toPage);
    void onSyncPropertyInspectorParam();
    void onSetSettings();
    void onSyncOutputParts();
    void onSyncInputParts();
    void onSyncMasterPart();
    void onSyncCreatorPart();
    void onSyncAudiencePart();
    void params2parts(const QJsonObject &params);
    // One frame from the hub, handed on by the hub client.
    void dispatchHubFrame(const QJsonObject &frame);

private:
    using Handler = std::function<void(const QJsonObject &)>;

    void initEventHandlers();
    void applyPayload(const QJsonObject &payload);
    void handleVolumeOrMute(const QJsonObject &params, bool mute);
    void handlePeak(const QJsonObject &params);
    void showKnob(QrvMixerDashboard::Knob knob, const KnobState &state);

    // Guarded: the host reparents both into windows that may be destroyed first at shutdown.
    QPointer<WidgetMixerDashboardIcon> m_face;
    QPointer<WidgetMixerDashboardProperty> m_page;
    DelegateMixerDashboard m_delegate;
    QMutex m_paramsLock;
    KnobState m_creatorOutput;
    KnobState m_audienceOutput;
    QVector<KnobState> m_creatorInputs;
    QVector<KnobState> m_audienceInputs;
    QString m_title;
    int m_mixerMode = QrvMixerDashboard::SINGLE;
    QrvMixerDashboard::Knob m_lockedKnob = QrvMixerDashboard::CREATOR;
    QrvMixerDashboard::Type m_inputType = QrvMixerDashboard::VOLUME;
    QrvMixerDashboard::Type m_outputType = QrvMixerDashboard::VOLUME;
    QList<QrvMixerDashboard::Knob> m_inputKnobs;
    QHash<QString, Handler> m_handlers;
};

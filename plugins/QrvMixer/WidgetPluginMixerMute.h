#pragma once

#include "plugins/base/ButtonSettingsPage.h"

class QCheckBox;
class QRadioButton;

// The mute button's page: which channels of the two mixes the button mutes, all of them or a
// chosen set. The plug-in reads the choice from here whenever it acts, saves or redraws.
class WidgetPluginMixerMute : public ButtonSettingsPage {
    Q_OBJECT
public:
    static constexpr int kChannelCount = 6;

    explicit WidgetPluginMixerMute(QWidget *parent = nullptr);
    ~WidgetPluginMixerMute() override;

    bool isMuteAll() const;
    // Mix 0 (Creator) or 1 (Audience), channel 0 to 5.
    bool isChecked(int mix, int channel) const;
    void setChecked(int mix, int channel, bool checked);
    void setMuteAllChecked(bool muteAll);
    void setMuteSelectEnabled(bool enabled);

    bool isCheckedCreatorsMic() const { return isChecked(0, 0); }
    bool isCheckedCreatorsLineIn() const { return isChecked(0, 1); }
    bool isCheckedCreatorsConsole() const { return isChecked(0, 2); }
    bool isCheckedCreatorsSystem() const { return isChecked(0, 3); }
    bool isCheckedCreatorsGame() const { return isChecked(0, 4); }
    bool isCheckedCreatorsChat() const { return isChecked(0, 5); }
    bool isCheckedAudienceMic() const { return isChecked(1, 0); }
    bool isCheckedAudienceLineIn() const { return isChecked(1, 1); }
    bool isCheckedAudienceConsole() const { return isChecked(1, 2); }
    bool isCheckedAudienceSystem() const { return isChecked(1, 3); }
    bool isCheckedAudienceGame() const { return isChecked(1, 4); }
    bool isCheckedAudienceChat() const { return isChecked(1, 5); }

private slots:
    void on_rbMuteAll_clicked();
    void on_rbMuteSelect_clicked();
    void on_btnInfo_clicked();

private:
    QRadioButton *rbMuteAll = nullptr;
    QRadioButton *rbMuteSelect = nullptr;
    QWidget *lblCreators = nullptr;
    QWidget *lblAudience = nullptr;
    QWidget *btnInfo = nullptr;
    QCheckBox *m_boxes[2][kChannelCount] = {};
};

#pragma once

#include "plugins/Vidorra/VidorraLiveKind.h"
#include "plugins/Vidorra/VidorraSettingsPage.h"

class QCheckBox;

// The settings page of the record and stream buttons: titles and pictures of both looks and
// the surround-light switch, which the buttons of one kind share.
class VidorraLivePage : public VidorraSettingsPage {
    Q_OBJECT
public:
    explicit VidorraLivePage(const VidorraLiveKind &kind, QWidget *parent = nullptr);
    ~VidorraLivePage() override;

    void showWidgetUi(const QJsonObject &ui) override;
    bool ledSync() const { return m_ledSync; }
    bool switchChecked() const;

signals:
    void switchLedSyncDidChange(bool &on);
    void settingOpenLedSettingPage();

public slots:
    void on_ckbLedSwitch_clicked();
    void on_btnSetLedInfo_clicked();
    void updateSyncLedDidChange(bool on);

protected:
    QString pictureAction(bool on) const override;

    QCheckBox *ckbLedSwitch = nullptr;
    QLabel *lblPluginLedSetting = nullptr;
    QPushButton *btnSetLedInfo = nullptr;

private:
    const VidorraLiveKind &m_kind;
    bool m_ledSync = true;
};

#pragma once

#include "plugins/base/ButtonSettingsPage.h"

#include <QVariant>

class QComboBox;
class QLabel;

// The page of the two profile-switch buttons: the title and picture of the key and the
// profile a press switches to. Items carry the profile id; they are matched by id, so a
// renamed profile keeps its selection.
class WidgetPluginSwitchProfile : public ButtonSettingsPage {
    Q_OBJECT
public:
    void clearProfileItem();
    void addProfileItem(const QString &title, const QVariant &id);
    // Selects the first item whose id is exactly id; none (index -1) when no item has it.
    void setCurrentProfileItem(const QString &id);
    // The id of the selected item; invalid when none is selected.
    QVariant currentProfileData() const;

protected:
    WidgetPluginSwitchProfile(const QString &objectName, const QString &pictureLabel, QWidget *parent);
    // Called last by the twin's constructor.
    void finishProfileForm();

protected slots:
    void on_cbProfile_activated(int index);

private:
    QComboBox *cbProfile = nullptr;
    QLabel *lblProfile = nullptr;
};

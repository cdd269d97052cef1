#pragma once

#include "plugins/QrvMixer/MixerDashboard/QrvMixerDashboard.h"

#include <QString>
#include <QWidget>

class QLabel;
class DashboardImageLabel;

// The status tile of one output on the dashboard's face: its name, and a picture
// telling whether it is the mix the dashboard shows.
class PemmoMixerOutputKnob : public QWidget {
    Q_OBJECT
public:
    // Mask NONE is a programming error: it stops the program in every build.
    explicit PemmoMixerOutputKnob(QrvMixerDashboard::Mask mask, QWidget *parent = nullptr);

    void setKnobLocked(bool locked);
    bool isLocked() const { return m_locked; }
    QrvMixerDashboard::Mask mask() const { return m_mask; }
    QString title() const;
    QString shownImage() const; // the resource path the tile shows

signals:
    void updateKnobLockState();

private:
    void refresh();

    QrvMixerDashboard::Mask m_mask;
    bool m_locked = false;
    QString m_lockedImage;
    QString m_unlockedImage;
    QLabel *m_lblTitle;
    DashboardImageLabel *m_lblStatus;
};

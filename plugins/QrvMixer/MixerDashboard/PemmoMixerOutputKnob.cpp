/*
 * Builds one output tile: a picture area over a white title, both chosen from the mask given at
 * construction. The mask fixes the title text and two picture paths, one for the locked state and
 * one for the unlocked state. setKnobLocked stores the flag and emits a signal that is wired
 * directly to refresh, so the picture is swapped before the setter returns. Until the first
 * setKnobLocked call, the tile shows the locked picture.
 */
#include "plugins/QrvMixer/MixerDashboard/PemmoMixerOutputKnob.h"

#include "plugins/QrvMixer/MixerDashboard/DashboardImageLabel.h"
#include "plugins/QrvMixer/MixerDashboard/MixerDashboardResources.h"

#include <QLabel>
#include <QtDebug>

using QrvMixerDashboard::Mask;

PemmoMixerOutputKnob::PemmoMixerOutputKnob(Mask mask, QWidget *parent)
    : QWidget(parent)
    , m_mask(mask)
{
    // Registers the picture resource before any picture below is loaded; the registration runs
    // once however many tiles call it.
    MixerDashboardResources::init();
    setObjectName(QStringLiteral("PemmoMixerOutputKnob"));
    // The children are placed by absolute geometry inside this size: the picture in rows 0 to 120
    // and the title in rows 120 to 148.
    setFixedSize(120, 148);

    m_lblStatus = new DashboardImageLabel(this);
    m_lblStatus->setObjectName(QStringLiteral("lblStatus"));
    m_lblStatus->setGeometry(0, 0, 120, 120);
    m_lblStatus->setAlignment(Qt::AlignCenter);

    m_lblTitle = new QLabel(this);
    m_lblTitle->setObjectName(QStringLiteral("lblTitle"));
    m_lblTitle->setGeometry(0, 120, 120, 28);
    m_lblTitle->setStyleSheet(QStringLiteral("color: #FFFFFF;\nfont-size: 20px;"));
    m_lblTitle->setAlignment(Qt::AlignCenter);

    switch (mask) {
    case Mask::MASTER:
        qDebug() << "[PemmoMixerOutputKnob][MASK::MASTER]";
        m_lblTitle->setText(QStringLiteral("MASTER"));
        // The master has no other mix to give way to: the same picture in both states.
        m_lockedImage = QStringLiteral(":/images/img_db_creator_on.png");
        m_unlockedImage = QStringLiteral(":/images/img_db_creator_on.png");
        break;
    case Mask::CREATOR:
        qDebug() << "[PemmoMixerOutputKnob][MASK::CREATOR]";
        m_lblTitle->setText(QStringLiteral("CREATOR"));
        m_lockedImage = QStringLiteral(":/images/img_db_creator_on.png");
        m_unlockedImage = QStringLiteral(":/images/img_db_creator_off.png");
        break;
    case Mask::AUDIENCE:
        qDebug() << "[PemmoMixerOutputKnob][MASK::AUDIENCE]";
        m_lblTitle->setText(QStringLiteral("AUDIENCE"));
        m_lockedImage = QStringLiteral(":/images/img_db_audience_on.png");
        m_unlockedImage = QStringLiteral(":/images/img_db_audience_off.png");
        break;
    default:
        qCritical() << "[PemmoMixerOutputKnob][MASK::NONE]";
        // Not Q_ASSERT_X: a tile without a mask must stop release builds too.
        qt_assert_x("PemmoMixerOutputKnob", "No Such Mask: NONE", __FILE__, __LINE__);
    }

    // The connection is direct, so refresh runs inside setKnobLocked and shownImage returns the
    // new path as soon as the setter returns.
    connect(
        this, &PemmoMixerOutputKnob::updateKnobLockState, this, &PemmoMixerOutputKnob::refresh, Qt::DirectConnection);
    m_lblStatus->setImage(m_lockedImage);
}

void PemmoMixerOutputKnob::setKnobLocked(bool locked)
{
    m_locked = locked;
    emit updateKnobLockState();
}

QString PemmoMixerOutputKnob::title() const
{
    return m_lblTitle->text();
}

QString PemmoMixerOutputKnob::shownImage() const
{
    return m_lblStatus->imagePath();
}

void PemmoMixerOutputKnob::refresh()
{
    m_lblStatus->setImage(m_locked ? m_lockedImage : m_unlockedImage);
}

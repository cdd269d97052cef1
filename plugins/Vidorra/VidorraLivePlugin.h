#pragma once

#include "plugins/Vidorra/VidorraLiveKind.h"
#include "plugins/Vidorra/VidorraPluginBase.h"

#include <QJsonObject>
#include <QPointer>

class DelegateGoogleAnalytics;
class VidorraLiveFace;
class VidorraLivePage;

// The plug-in of the record and stream buttons: the key events, the stored settings and the
// light-sync group of its kind. The buttons of one kind share one surround-light option: the
// settings applied last, or the switch clicked last, hold for all of them, and each member
// takes a value once.
class VidorraLivePlugin : public VidorraPluginBase {
    Q_OBJECT
public:
    // Takes ownership of face and page (both without a parent).
    VidorraLivePlugin(const VidorraLiveKind &kind, VidorraLiveFace *face, VidorraLivePage *page);
    ~VidorraLivePlugin() override;

    bool init(const QString &id) override;

    VidorraLiveFace *face() const { return m_face; }
    VidorraLivePage *page() const { return m_page; }
    bool ledSync() const { return m_ledSync; }
    // The members of a kind's light-sync group.
    static QList<VidorraLivePlugin *> syncGroup(const VidorraLiveKind &kind);

signals:
    void updateSetLedSync(bool &on);

public slots:
    void setLedSync(bool &on);
    void allSyncLedStatus(bool &on);

protected:
    void applySettings(const QJsonObject &inner) override;

private:
    QJsonObject uiPayload(const QString &title, const QString &titleOff, const QString &image, const QString &offImage,
        const QString &ledSync) const;
    // A group value from another member: face and switch take it, nothing is passed on.
    void takeGroupValue(bool on);

    const VidorraLiveKind &m_kind;
    QPointer<VidorraLiveFace> m_face;
    QPointer<VidorraLivePage> m_page;
    QJsonObject m_defaultUi;
    bool m_ledSync = true;
};

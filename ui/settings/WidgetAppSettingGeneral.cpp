// The Output tab's feeding and the General tab's language, help and consents.
#include "ui/settings/WidgetAppSetting.h"

#include "platform/DesktopOpener.h"
#include "settings/CommonSettingController.h"
#include "ui/DialogNoticeMessage.h"
#include "ui/DialogRestartMessage.h"
#include "ui/ModalRunner.h"
#include "ui/settings/WidgetSettingLineOut.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcAppSetting)

namespace {
// Only paths are kept here; webPage puts each one onto the configured web site, so the site
// address comes from a single setting.
const QString kFaqPath = QStringLiteral("/tw/support/faq");
const QString kSupportPath = QStringLiteral("/tw/support/technical");
const QString kPrivacyPath = QStringLiteral("/app_privacy/privacy_policy.html");

// The web site's address with that path; invalid when no site is configured.
QUrl webPage(const QString &path)
{
    const QString site = CommonSettingController::getInstance()->getWebSiteUrl();
    // An empty site address gives an invalid QUrl, and openWebPage checks for that before opening
    // anything.
    if (site.isEmpty())
        return QUrl();
    QUrl url(site);
    // setPath replaces any path the configured address already has instead of adding to it, while
    // the scheme, host and port stay.
    url.setPath(path);
    return url;
}
} // namespace

void WidgetAppSetting::setAudioFormatList(const QList<KdSdk::AudioFormat> &formats)
{
    // An empty list is ignored, so the editor keeps the formats it already offers.
    if (!formats.isEmpty())
        m_lineOut->setAudioFormats(formats);
}

void WidgetAppSetting::setCurrentAudioFormat(const KdSdk::AudioFormat &format)
{
    m_lineOut->setCurrentFormat(format);
}

void WidgetAppSetting::setLineOutSources(const QList<KnobButton::MIXER> &sources)
{
    QStringList names;
    // Sources missing from the name table are dropped, so the list of names can be shorter than
    // sources; the order follows sources.
    for (KnobButton::MIXER id : sources)
        if (m_lineOutSourceNames.contains(id))
            names.append(m_lineOutSourceNames.value(id));
    m_lineOut->setMixers(names);
}

void WidgetAppSetting::setCurrentLineOutSource(KnobButton::MIXER source)
{
    // An id missing from the name table gives a default-constructed (empty) name.
    m_lineOut->setCurrentSource(m_lineOutSourceNames.value(source));
}

void WidgetAppSetting::setMicSources(const QList<AudioMixer::MicSource> &sources)
{
    QStringList names;
    for (AudioMixer::MicSource id : sources)
        if (m_micSourceNames.contains(id))
            names.append(m_micSourceNames.value(id));
    m_lineOut->setMicSources(names);
}

void WidgetAppSetting::setCurrentMicSource(AudioMixer::MicSource source)
{
    m_lineOut->setCurrentMicSource(m_micSourceNames.value(source));
}

void WidgetAppSetting::onAudioFormatChanged(const KdSdk::AudioFormat &format)
{
    dispatch(CodeSetSampleRate, QVariant::fromValue(format));
}

void WidgetAppSetting::onAudioSourceChanged(const QString &source)
{
    // This is a reverse lookup from display name to id: a name that is not in the table dispatches
    // 0.
    dispatch(CodeSetLineOutSource, m_lineOutSourceNames.key(source, 0));
}

void WidgetAppSetting::onMicSourceChanged(const QString &source)
{
    dispatch(CodeSetMicSource, m_micSourceNames.key(source, 0));
}

void WidgetAppSetting::initLanguage(int index)
{
    cbLanguages->setCurrentIndex(index);
}

void WidgetAppSetting::initUserGa(bool consent)
{
    cbUserGa->setChecked(consent);
}

void WidgetAppSetting::initUserBetaRelease(bool beta)
{
    cbUserBetaRelease->setChecked(beta);
}

void WidgetAppSetting::on_btnLanguageApply_clicked()
{
    const int index = cbLanguages->currentIndex();
    // The index is both dispatched and stored before the dialog opens, so the choice is kept even
    // if a restart dialog is already showing.
    dispatch(CodeSetLanguage, index);
    CommonSettingController::getInstance()->setLanguage(index);
    // The guarded pointer is set while a restart dialog runs, so a second click during that time
    // only dispatches and stores again and opens no second dialog.
    if (m_restartMessage)
        return;
    auto *notice = new DialogRestartMessage(this, index);
    m_restartMessage = notice;
    notice->raise();
    notice->activateWindow();
    ModalRunner::exec(notice);
    // Deferred deletion lets events still queued for the dialog finish before it goes away.
    notice->deleteLater();
    m_restartMessage.clear();
}

void WidgetAppSetting::openWebPage(const QString &path)
{
    const QUrl url = webPage(path);
    // With no site configured, the member gets a notice instead of a page, and the path is logged.
    if (!url.isValid()) {
        qCInfo(lcAppSetting) << "no web site configured; nothing opened for" << path;
        showNotice(DialogNoticeMessage::NoWebSite);
        return;
    }
    DesktopOpener::instance()->openUrl(url);
}

void WidgetAppSetting::on_btnFaq_clicked()
{
    openWebPage(kFaqPath);
}

void WidgetAppSetting::on_btnSuggest_clicked()
{
    openWebPage(kSupportPath);
}

void WidgetAppSetting::on_cbUserGa_toggled(bool checked)
{
    dispatch(CodeSetUserGa, checked);
}

void WidgetAppSetting::on_cbUserBetaRelease_toggled(bool checked)
{
    dispatch(CodeSetUserBetaRelease, checked);
}

void WidgetAppSetting::composeShareNote()
{
    // The link's href holds only the escaped privacy path; onShareLinkActivated adds the site
    // address when the link is followed.
    lblShare->setText(QStringLiteral("<span>") + tr("LAB_SET_UX_IFO1")
        + QStringLiteral("&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;")
        + QStringLiteral("<a href=\"%1\" style=\"color:#FF9900;\">").arg(kPrivacyPath.toHtmlEscaped())
        + tr("LAB_SET_LEARN_MORE") + QStringLiteral("</a></span>"));
    // With UniqueConnection, calling composeShareNote again adds no second connection, so one
    // click never opens the page more than once.
    connect(lblShare, &QLabel::linkActivated, this, &WidgetAppSetting::onShareLinkActivated, Qt::UniqueConnection);
}

void WidgetAppSetting::onShareLinkActivated(const QString &link)
{
    // The note carries the page's path; the site it lives on is configured.
    openWebPage(QUrl(link).path());
}

/*
 * Runs the record and stream keys from a VidorraLiveKind. showWidgetIconUi loads a saved payload
 * and asks the recorder for its status. recorderText turns event and reply texts into applyLive,
 * which sets the look, the key light and, with surround sync on, the surround lights. exeAction
 * starts or stops according to the look shown, the setters update and save the profile, and start
 * and stop events time the session for usage reports.
 */
#include "plugins/Vidorra/VidorraLiveFace.h"

#include "plugins/Vidorra/VidorraCommon.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonDocument>
#include <QLabel>

namespace {
// Empty unless a test installs one; now() then falls back to the monotonic timer.
std::function<qint64()> g_clock;
const QString kAppName = QStringLiteral("VID4");
const QString kAction = QStringLiteral("PluginVidorra");
} // namespace

VidorraLiveFace::VidorraLiveFace(const VidorraLiveKind &kind, QWidget *parent)
    : VidorraKeyFace(kind.face, QLatin1String(kind.faceName), true, parent)
    , m_kind(kind)
{
}

VidorraLiveFace::~VidorraLiveFace()
{
    // A face that goes while it shows recording must not leave the surround lights on.
    withdrawSurround();
}

void VidorraLiveFace::setClockForTests(const std::function<qint64()> &clock)
{
    g_clock = clock;
}

qint64 VidorraLiveFace::now()
{
    if (g_clock)
        return g_clock();
    // Started on the first call, so values count from then; only differences between two calls are
    // used.
    static QElapsedTimer monotonic;
    if (!monotonic.isValid())
        monotonic.start();
    return monotonic.elapsed();
}

void VidorraLiveFace::showWidgetIconUi(const QJsonObject &ui)
{
    const QJsonObject p = ui.value(QStringLiteral("payload")).toObject();
    setInstanceId(p.value(QStringLiteral("uuid")).toString());
    m_title = p.value(QStringLiteral("Icon_lblPluginImageText")).toString();
    m_titleOff = p.value(QStringLiteral("Icon_lblPluginImageTextOff")).toString();
    lblPluginImageText->setText(m_title);
    lblPluginImageTextOff->setText(m_titleOff);
    m_imagePath = p.value(QStringLiteral("Icon_lblPluginImagePath")).toString();
    m_offImagePath = p.value(QStringLiteral("Icon_lblPluginImagePathOff")).toString();
    Vidorra::showImage(imgPluginImage, m_imagePath);
    Vidorra::showImage(imgPluginImageOff, m_offImagePath);
    // The disabled mask stays until the link signals another overlay through setImageClick.
    setImageClick(QLatin1String(Vidorra::kOverlayMask));
    scheduleColourRefresh();
    // Without a connection the status request is skipped.
    if (isConnected())
        sendRequestToApp(socket(), QStringLiteral("GetRecordStreamStatus"), QStringLiteral("9"));
}

void VidorraLiveFace::saveProfile()
{
    QJsonObject payload { { QStringLiteral("TitleText"), m_title }, { QStringLiteral("TitleTextOff"), m_titleOff },
        { QStringLiteral("ImagePathOn"), m_imagePath }, { QStringLiteral("ImagePathOff"), m_offImagePath },
        { QStringLiteral("LedSyncStatus"), m_ledSyncText } };
    emit callbackToSaveProfile(payload);
}

void VidorraLiveFace::exeAction()
{
    if (!isConnected())
        return;
    // The off look showing means idle, so the key sends the start request; otherwise it sends the
    // stop request, both with the kind's message id.
    sendRequestToApp(socket(), imgPluginImage->isHidden() ? m_kind.startRequest : m_kind.stopRequest, m_kind.messageId);
}

QJsonObject VidorraLiveFace::getJsonFromQString(const QString &text) const
{
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    if (document.isNull()) {
        if (m_kind.logsOddText) {
            QDebug line = qDebug();
            line.noquote() << "Invalid JSON...\n";
            line.quote() << text;
        }
        return QJsonObject();
    }
    if (!document.isObject()) {
        if (m_kind.logsOddText)
            qDebug() << "Document is not an object";
        return QJsonObject();
    }
    return document.object();
}

void VidorraLiveFace::setTitle(const QString &title)
{
    m_title = title;
    lblPluginImageText->setText(title);
    saveProfile();
}

void VidorraLiveFace::setTitleOff(const QString &title)
{
    m_titleOff = title;
    lblPluginImageTextOff->setText(title);
    saveProfile();
}

void VidorraLiveFace::setImage(const QString &path)
{
    m_imagePath = path;
    // The path is kept even when the file is missing, but the profile is saved only when a picture
    // was shown.
    if (Vidorra::showImage(imgPluginImage, path))
        saveProfile();
    scheduleColourRefresh();
}

void VidorraLiveFace::setOffImage(const QString &path)
{
    m_offImagePath = path;
    if (Vidorra::showImage(imgPluginImageOff, path))
        saveProfile();
    scheduleColourRefresh();
}

void VidorraLiveFace::setLedSync(bool on)
{
    m_ledSync = on;
    // Stored as text; VidorraLivePage reads it back by comparing with "true".
    m_ledSyncText = on ? QStringLiteral("true") : QStringLiteral("false");
    saveProfile();
}

void VidorraLiveFace::settingOpenLedSettingPage()
{
    hubClient().updateSettingLoginPage();
}

void VidorraLiveFace::linkStateChanged(bool up)
{
    showLook(up);
    if (!up)
        withdrawSurround();
}

void VidorraLiveFace::recorderText(const QString &text)
{
    const QJsonObject message = getJsonFromQString(text);
    if (message.contains(QStringLiteral("update-type"))) {
        const QString update = message.value(QStringLiteral("update-type")).toString();
        if (update == m_kind.startedEvent) {
            applyLive(true);
            // m_lastReported keeps a repeated started event from restarting the timer or reporting
            // again; the next stopped event clears it.
            if (!m_lastReported) {
                m_lastReported = true;
                m_startSet = true;
                m_startMs = now();
                report(QStringLiteral("ExecuteWidget"), kAction, m_kind.usageLabel, 0);
            }
        } else if (update == m_kind.stoppedEvent) {
            applyLive(false);
            if (m_startSet && m_lastReported) {
                m_lastReported = false;
                // Seconds, rounded down: a start at 5000 ms and a stop at 65500 ms reports 60.
                report(m_kind.durationCategory, kAction, m_kind.durationLabel, uint((now() - m_startMs) / 1000));
            }
        }
        return;
    }
    // A reply needs both a message id and the kind's field, e.g. "recording" for the record key.
    // The value is lowered first, so "True" counts, and any other value leaves the state alone.
    if (!message.contains(QStringLiteral("message-id")) || !message.contains(m_kind.replyField))
        return;
    const QString state = message.value(m_kind.replyField).toString().toLower();
    if (state == QLatin1String("true"))
        applyLive(true);
    else if (state == QLatin1String("false"))
        applyLive(false);
}

void VidorraLiveFace::applyLive(bool on)
{
    showLook(on);
    m_live = on;
    // Level 100 or 0, followed by a colour refresh 200 ms later.
    setLevel(on ? 100 : 0);
    if (m_ledSync) {
        hubClient().updateFunctionKeyLedAppControl(instanceId(), kAppName, m_kind.lightFunction, on);
        // Remembered so that withdrawSurround sends "off" only when this face turned the lights
        // on.
        m_surroundOn = on;
    }
}

void VidorraLiveFace::withdrawSurround()
{
    // Called on link loss and in the destructor; the flag makes a second call do nothing.
    if (!m_surroundOn)
        return;
    m_surroundOn = false;
    hubClient().updateFunctionKeyLedAppControl(instanceId(), kAppName, m_kind.lightFunction, false);
}

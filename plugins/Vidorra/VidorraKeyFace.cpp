/*
 * Builds the shared 150 x 108 key face and wires its recorder link and hub client together. The
 * link reports state, text, overlay and light requests by signal. The face turns state and text
 * into the virtual linkStateChanged and recorderText, passes overlays to the click label and light
 * requests to the hub, and hands hub frames back to the link's response. Subclasses fill the
 * labels through showImage and their own payload code, and drive the key light through setLevel.
 */
#include "plugins/Vidorra/VidorraKeyFace.h"

#include "cloud/DelegateGoogleAnalytics.h"
#include "plugins/Vidorra/VidorraCommon.h"
#include "plugins/Vidorra/VidorraResources.h"

#include <QLabel>
#include <QTimer>

namespace {
QLabel *titleLabel(QWidget *parent, const char *name)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setGeometry(0, 72, 150, 30);
    QFont font(QStringLiteral("Arial"));
    font.setWeight(QFont::Normal);
    label->setFont(font);
    // Whatever program serves the recorder's port, titles are only ever shown as text.
    label->setTextFormat(Qt::PlainText);
    label->setStyleSheet(QStringLiteral("color: rgb(255,255,255); font-size: 26px; background-color:#00000000; "
                                        "border:0px;"));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(false);
    return label;
}

QLabel *pictureLabel(QWidget *parent, const char *name)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setGeometry(0, 0, 150, 108);
    label->setStyleSheet(QStringLiteral("border:0px;background-color:#00000000;"));
    return label;
}
} // namespace

VidorraKeyFace::VidorraKeyFace(RecorderLink::Face kind, const QString &objectName, bool twoLooks, QWidget *parent)
    : QWidget(parent)
{
    initVidorraResources();
    // The link has no Qt parent; the unique_ptr owns it so the destructor can cut and close it at
    // a chosen moment. Endpoint and retry interval come from VidorraCommon, so tests can point it
    // at a fake recorder.
    m_link = std::make_unique<RecorderLink>(kind, nullptr, Vidorra::recorderEndpoint(), Vidorra::recorderRetryMs());
    connect(m_link.get(), &RecorderLink::connectStateChange, this, &VidorraKeyFace::onLinkState);
    connect(m_link.get(), &RecorderLink::messageReceived, this,
        [this](const QJsonObject &, const QString &text) { recorderText(text); });
    connect(m_link.get(), &RecorderLink::overlayChanged, this, &VidorraKeyFace::setImageClick);
    connect(m_link.get(), &RecorderLink::lightLevel, &m_hub, &KdMixerPluginDelegate::updateFunctionKeyLedLevel);
    connect(m_link.get(), &RecorderLink::lightColour, &m_hub, &KdMixerPluginDelegate::updateFunctionKeyImageColor);
    connect(m_link.get(), &RecorderLink::subscribeSubject, &m_hub,
        qOverload<const QString &>(&KdMixerPluginDelegate::subscribeSubject));
    connect(&m_hub, &KdMixerPluginDelegate::response, this, &VidorraKeyFace::response);

    setObjectName(objectName);
    resize(150, 108);
    setMinimumSize(75, 54);
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("VidorraKeyFace { background-color: rgb(30, 30, 30); border-radius: 3px; }"));
    widgetPluginImageBar = new QWidget(this);
    widgetPluginImageBar->setObjectName(QStringLiteral("widgetPluginImageBar"));
    widgetPluginImageBar->setGeometry(0, 0, 150, 108);
    widgetPluginImageBar->setStyleSheet(
        QStringLiteral("QWidget#widgetPluginImageBar { background-color:#00000000; border-radius: 3px; }"));
    // Siblings stack in creation order, so the click overlay made last lies over the pictures and
    // titles, and off labels lie over on labels; showLook hides whichever look is not current.
    imgPluginImage = pictureLabel(widgetPluginImageBar, "imgPluginImage");
    // One-look faces leave the off pointers null, and showLook checks imgPluginImageOff for that.
    if (twoLooks)
        imgPluginImageOff = pictureLabel(widgetPluginImageBar, "imgPluginImageOff");
    lblPluginImageText = titleLabel(widgetPluginImageBar, "lblPluginImageText");
    if (twoLooks)
        lblPluginImageTextOff = titleLabel(widgetPluginImageBar, "lblPluginImageTextOff");
    imgPluginImageClick = pictureLabel(widgetPluginImageBar, "imgPluginImageClick");

    m_hub.connectToServer();
}

VidorraKeyFace::~VidorraKeyFace()
{
    // Cut the link from the face first: its close must not call back into what is going.
    disconnect(m_link.get(), nullptr, this, nullptr);
    disconnect(m_link.get(), nullptr, &m_hub, nullptr);
    // Destroying the link here closes its socket while the face and hub are still whole but no
    // longer listening.
    m_link.reset();
    // The signal takes bool by reference, so it needs a named variable rather than a literal.
    bool connected = false;
    emit connectStateChange(connected);
}

bool VidorraKeyFace::showsOn() const
{
    // One-look faces never hide imgPluginImage, so for them this is always true.
    return !imgPluginImage->isHidden();
}

QString VidorraKeyFace::overlayStyle() const
{
    return imgPluginImageClick->styleSheet();
}

bool VidorraKeyFace::sendRequestToApp(QWebSocket *socket, const QString &requestType, const QString &messageId)
{
    // False without a link, which only happens once the destructor has reset it.
    return m_link && m_link->sendRequestToApp(socket, requestType, messageId);
}

void VidorraKeyFace::setImageClick(const QString &styleSheet)
{
    imgPluginImageClick->setStyleSheet(styleSheet);
}

void VidorraKeyFace::onUpdateFunctionKeyLedLevel()
{
    // Asks the hub to refresh the key colour for this instance; setLevel reaches here through
    // scheduleColourRefresh.
    m_hub.updateFunctionKeyImageColor(m_instanceId);
}

void VidorraKeyFace::reconnectApp()
{
    if (m_link)
        m_link->reconnectApp();
}

void VidorraKeyFace::response(const QJsonObject &frame)
{
    if (m_link)
        m_link->response(frame);
}

void VidorraKeyFace::setInstanceId(const QString &id)
{
    m_instanceId = id;
    if (m_link)
        m_link->setInstanceId(id);
}

void VidorraKeyFace::showLook(bool on)
{
    if (!imgPluginImageOff)
        return;
    imgPluginImage->setVisible(on);
    lblPluginImageText->setVisible(on);
    imgPluginImageOff->setVisible(!on);
    lblPluginImageTextOff->setVisible(!on);
}

void VidorraKeyFace::setLevel(int level)
{
    m_hub.updateFunctionKeyLedLevel(m_instanceId, level);
    scheduleColourRefresh();
}

void VidorraKeyFace::scheduleColourRefresh()
{
    // With this face as context, the timed call is dropped if the face is destroyed within the 200
    // ms.
    QTimer::singleShot(kColourDelayMs, this, &VidorraKeyFace::onUpdateFunctionKeyLedLevel);
}

void VidorraKeyFace::report(const QString &category, const QString &action, const QString &label, uint value)
{
    // Nothing is reported until SetDelegateGAPtr has supplied an analytics object.
    if (m_analytics)
        m_analytics->updateTrackingData(category, action, label, value);
}

void VidorraKeyFace::onLinkState(bool up)
{
    bool connected = up;
    emit connectStateChange(connected);
    // Outside listeners hear of the change before the subclass updates its look.
    linkStateChanged(up);
}

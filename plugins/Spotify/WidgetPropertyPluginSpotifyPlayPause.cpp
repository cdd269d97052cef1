/*
 * Builds the play/pause settings page. On top of the shared page it adds a device label, a device
 * combobox and a refresh button, and it keeps its own Spotify delegate connection. Frames arrive
 * in OnDelegateSpotifyResponse: a successful register subscribes and asks for the authorization
 * state, and a signed-in premium answer starts the stall watch, which queries devices and times
 * pushes. A device list refills the combobox, whose entries pair by index with m_deviceIds, and
 * the saved name and id are reselected after each fill. A user choice that differs from the saved
 * one emits deviceChanged. One timer polls for login after a signed-out or non-premium state, and
 * the other asks for the authorization state again once pushes stop for kStallMs.
 */
#include "plugins/Spotify/WidgetPropertyPluginSpotifyPlayPause.h"

#include "plugins/Spotify/SpotifyKeyFace.h"

#include <QComboBox>
#include <QDebug>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QStyledItemDelegate>

namespace {
SpotifyPropertyPage::Member member()
{
    SpotifyPropertyPage::Member m;
    m.objectName = QStringLiteral("WidgetPropertyPluginSpotifyPlayPause");
    m.defaultImage = QStringLiteral(":/images/mainpage_btn_spotify_play_on.png");
    m.selectDeviceSize = QSize(344, 22);
    m.onPictureAction = QStringLiteral("PluginSpotifyPlay");
    m.offPictureAction = QStringLiteral("PluginSpotifyPause");
    m.showTabs = true;
    m.pageStyle = QStringLiteral("margin:0px; \npadding:0px; \nborder:0px;\nborder:0px;");
    m.warningRect = QRect(286, 110, 316, 22);
    m.gotoPos = QPoint(612, 110);
    m.initialState = -1;
    m.onTipKey = "LAB_TIP_PLAY";
    m.offTipKey = "LAB_TIP_PAUSE";
    return m;
}

// Orange for the selected tab, grey for the other.
QString tabStyle(bool selected)
{
    return QStringLiteral("background-color:%1;\nborder-width: 0px;\nborder-radius: 2px;\nborder-style: outset;")
        .arg(selected ? QStringLiteral("rgb(255,153,0)") : QStringLiteral("rgb(60,60,60)"));
}

// Milliseconds from a monotonic clock that starts on the first call. Only differences between
// readings are used, so the starting point does not matter.
qint64 steadyNow()
{
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    return clock.elapsed();
}
} // namespace

// m_now holds the clock as a callable, and every stall comparison in the page reads time through
// it.
WidgetPropertyPluginSpotifyPlayPause::WidgetPropertyPluginSpotifyPlayPause(const QString &id, QWidget *parent)
    : SpotifyPropertyPage(member(), parent)
    , m_now(steadyNow)
{
    setInstanceId(id);
    // Leaves the off picture with no background image.
    imgPluginImageOff->setStyleSheet(QStringLiteral("border:0px;background-color:#00000000;"));
    // Without this, the two checkable click areas would uncheck each other automatically.
    onTabClickArea->setAutoExclusive(false);
    offTabClickArea->setAutoExclusive(false);

    labelSpotifyPlayDevice = new QLabel(this);
    labelSpotifyPlayDevice->setObjectName(QStringLiteral("labelSpotifyPlayDevice"));
    labelSpotifyPlayDevice->setGeometry(286, 64, 316, 18);
    labelSpotifyPlayDevice->setStyleSheet(
        QStringLiteral("color: rgb(161,161,161); font-size: 12px; font-weight: bold; background: transparent;"));
    labelSpotifyPlayDevice->setText(text("LAB_ASSIGN_DEVICE"));
    combolstSpotifyPlayDeviceList = new QComboBox(this);
    combolstSpotifyPlayDeviceList->setObjectName(QStringLiteral("combolstSpotifyPlayDeviceList"));
    combolstSpotifyPlayDeviceList->setGeometry(286, 84, 316, 22);
    // Its own delegate, so that the entry styles below apply to the list.
    combolstSpotifyPlayDeviceList->setItemDelegate(new QStyledItemDelegate(combolstSpotifyPlayDeviceList));
    combolstSpotifyPlayDeviceList->setStyleSheet(QStringLiteral(
        "QComboBox { background-color: rgb(30,30,30); color: rgb(161,161,161); font-size: 12px; padding-left: 6px;"
        " border: none; border-radius: 3px; }"
        "QComboBox:disabled { color: #5E5E5E; }"
        "QComboBox::drop-down { width: 22px; height: 22px; border: none; }"
        "QComboBox::down-arrow { image: url(:/images/component_btn_dropdown_n.png); width: 22px; height: 22px; }"
        "QComboBox QAbstractItemView { background-color: #1E1E1E; color: #a1a1a1; font-size: 10px; border: none;"
        " outline: none; }"
        "QComboBox QAbstractItemView::item { min-height: 18px; }"
        "QComboBox QAbstractItemView::item:hover { color: #FF9900; border: 1px solid #FF9900; }"
        "QComboBox QAbstractItemView::item:selected { color: #ffaa00; background-color: rgb(41,41,41); }"));
    pushButtonRefresh = new QPushButton(this);
    pushButtonRefresh->setObjectName(QStringLiteral("pushButtonRefresh"));
    pushButtonRefresh->setGeometry(612, 84, 22, 22);
    pushButtonRefresh->setFocusPolicy(Qt::NoFocus);
    pushButtonRefresh->setStyleSheet(
        QStringLiteral("QPushButton { border: none; background: transparent; "
                       "image: url(:/images/component_btn_refresh_block_b_n.png); }"
                       "QPushButton:hover { image: url(:/images/component_btn_refresh_block_b_m.png); }"
                       "QPushButton:pressed { image: url(:/images/component_btn_refresh_block_b_c.png); }"
                       "QPushButton:disabled { image: url(:/images/component_btn_refresh_block_b_d.png); }"
                       "QToolTip { color: white; background-color: #1E1E1E; border: 1px solid black; }"));
    pushButtonRefresh->setToolTip(text("LAB_TIP_RELOAD_DEVICES"));
    // The login button shows only through setWarningZeroDevice.
    pushButtonGotoLogin->hide();
    // currentIndexChanged also fires on programmatic changes; m_filling tells these apart from the
    // user's choices.
    connect(combolstSpotifyPlayDeviceList, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
        &WidgetPropertyPluginSpotifyPlayPause::on_combolstSpotifyPlayDeviceList_currentIndexChanged);
    connect(pushButtonRefresh, &QPushButton::clicked, this,
        &WidgetPropertyPluginSpotifyPlayPause::on_pushButtonRefresh_clicked);

    // Connected before connectToServer, so the answer to the register reaches
    // OnDelegateSpotifyResponse.
    connect(&m_delegate, &DelegateSpotify::response, this,
        &WidgetPropertyPluginSpotifyPlayPause::OnDelegateSpotifyResponse);
    m_delegate.connectToServer();
    // Neither timer starts here. SpotifyStateChanged and startStallWatch start them, and both
    // repeat until stopped.
    m_reconnectTimer.setInterval(kReconnectMs);
    connect(&m_reconnectTimer, &QTimer::timeout, this, &WidgetPropertyPluginSpotifyPlayPause::reconnectSpotify);
    m_stallTimer.setInterval(kStallCheckMs);
    connect(&m_stallTimer, &QTimer::timeout, this, &WidgetPropertyPluginSpotifyPlayPause::reconnectSpotify_OauthPass);
}

// Forwards to the key face's static check. premium, when given, receives the subscription flag.
bool WidgetPropertyPluginSpotifyPlayPause::isSpotifyLogin(bool *premium)
{
    return SpotifyKeyFace::isSpotifyLogin(premium);
}

// Names in combobox order. Index i matches entry i of m_deviceIds.
QStringList WidgetPropertyPluginSpotifyPlayPause::deviceNames() const
{
    QStringList names;
    for (int i = 0; i < combolstSpotifyPlayDeviceList->count(); ++i)
        names << combolstSpotifyPlayDeviceList->itemText(i);
    return names;
}

int WidgetPropertyPluginSpotifyPlayPause::currentDeviceIndex() const
{
    return combolstSpotifyPlayDeviceList->currentIndex();
}

void WidgetPropertyPluginSpotifyPlayPause::setTabColours(Side side)
{
    onTab->setStyleSheet(tabStyle(side == OnSide));
    offTab->setStyleSheet(tabStyle(side == OffSide));
}

// The base applies its settings first, then the saved device pair is read and reselected. The
// reselection acts only in the normal state.
void WidgetPropertyPluginSpotifyPlayPause::showWidgetUi(QJsonObject &settings, bool stored)
{
    Q_UNUSED(stored) // the page behaves the same for defaults and stored settings
    SpotifyPropertyPage::showWidgetUi(settings);
    m_savedName = settings.value(QStringLiteral("DeviceName")).toString();
    m_savedId = settings.value(QStringLiteral("DeviceId")).toString();
    qDebug() << "[MSG][showWidgetUi](Device) m_selectedDevice=" << m_savedName << ",ID=" << m_savedId;
    onUpdateDeviceComboboxSelected(m_savedName, m_savedId);
}

// Marks the hub ready so refresh works, asks for devices, and counts the stall period from now, so
// earlier silence cannot trip the check at once.
void WidgetPropertyPluginSpotifyPlayPause::startStallWatch()
{
    m_hubReady = true;
    m_delegate.queryDevices();
    m_lastPush = m_now();
    m_stallTimer.start();
}

void WidgetPropertyPluginSpotifyPlayPause::OnDelegateSpotifyResponse(const QJsonObject &frame)
{
    qDebug().noquote() << "[MSG][OnDelegateSpotifyResponse](Device)"
                       << QString::fromUtf8(QJsonDocument(frame).toJson(QJsonDocument::Compact));
    // A frame with neither method nor task gives an empty key and matches no branch.
    const QString key = frame.contains(QStringLiteral("method")) ? frame.value(QStringLiteral("method")).toString()
                                                                 : frame.value(QStringLiteral("task")).toString();
    if (key == QLatin1String("remote.command.register.to.server")) {
        // A missing success field counts as failure.
        if (frame.value(QStringLiteral("success")).toBool(false)) {
            m_delegate.subscribeSubjects(QStringList { QStringLiteral("remote.subject.spotify") });
            m_hubReady = true;
            m_delegate.queryAuthorizationState();
        }
    } else if (key == QLatin1String("SpotifyQueryAuthorizationState")) {
        bool premium = false;
        // The comma expression calls isSpotifyLogin only for its premium output and discards its
        // return value. The normal state is excluded because SpotifyStateChanged already started
        // the watch for it.
        if (frame.value(QStringLiteral("params")).toBool(false) && (isSpotifyLogin(&premium), premium)
            && m_shownState != STATE_SPOTIFY_NORMAL)
            startStallWatch();
    } else if (key == QLatin1String("NotificationSpotifyCurrentlyPlaying")) {
        // Any playing notification resets the stall clock.
        m_lastPush = m_now();
    } else if (key == QLatin1String("SpotifyQueryDevices")) {
        const QJsonArray devices = frame.value(QStringLiteral("params")).toArray();
        bool premium = false;
        const bool signedIn = isSpotifyLogin(&premium);
        // The list is replaced only when it is non-empty and the user is signed in with premium.
        // Otherwise setWarningZeroDevice either reselects within the old list or warns and empties
        // it.
        if (!devices.isEmpty() && signedIn && premium) {
            // Keeps clear and addItem from reaching the user-choice handler and emitting
            // deviceChanged.
            m_filling = true;
            combolstSpotifyPlayDeviceList->clear();
            m_deviceIds.clear();
            for (const QJsonValue &value : devices) {
                const QJsonObject device = value.toObject();
                const QString name = device.value(QStringLiteral("name")).toString();
                const QString id = device.value(QStringLiteral("id")).toString();
                combolstSpotifyPlayDeviceList->addItem(name);
                // A device without an id stores an empty string, which keeps the index pairing
                // intact.
                m_deviceIds.append(id);
            }
            m_filling = false;
            onUpdateDeviceComboboxSelected(m_savedName, m_savedId);
        } else {
            qDebug() << "[MSG][SpotifyQueryDevices](Device)list size is zero!";
            setWarningZeroDevice(true);
        }
    }
}

void WidgetPropertyPluginSpotifyPlayPause::onUpdateDeviceComboboxSelected(const QString &name, const QString &id)
{
    qDebug() << "[MSG][onUpdateDeviceComboboxSelected] name=" << name << ", ID=" << id;
    // In any other state, the combobox and the warning stay as they are.
    if (m_shownState != STATE_SPOTIFY_NORMAL)
        return;
    m_filling = true;
    // Nothing chosen yet (a new button) is not a wrong choice: the page asks for one.
    if (combolstSpotifyPlayDeviceList->count() == 0 || (name.isEmpty() && id.isEmpty())) {
        combolstSpotifyPlayDeviceList->setCurrentIndex(-1);
        lblUnconnectWarning->setText(text("LAB_SP_SELECT_DEVICE"));
    } else {
        int found = -1;
        // A match needs both the name and the id at the same index. For example, the same name
        // with a new id gives -1 and the invalid-selection warning.
        for (int i = 0; i < combolstSpotifyPlayDeviceList->count() && found < 0; ++i)
            if (combolstSpotifyPlayDeviceList->itemText(i) == name && m_deviceIds.value(i) == id)
                found = i;
        combolstSpotifyPlayDeviceList->setCurrentIndex(found);
        if (found >= 0)
            lblUnconnectWarning->clear();
        else
            lblUnconnectWarning->setText(text("LAB_INVALID_SELECTION"));
    }
    fitWarning(QSize(344, 22));
    pushButtonGotoLogin->hide();
    m_filling = false;
}

void WidgetPropertyPluginSpotifyPlayPause::on_combolstSpotifyPlayDeviceList_currentIndexChanged(int index)
{
    // Ignores changes made while the page fills or reselects.
    if (m_filling)
        return;
    const QString name = combolstSpotifyPlayDeviceList->currentText();
    // For index -1, value gives an empty id.
    const QString id = m_deviceIds.value(index);
    qDebug() << "[MSG][on_combolstSpotifyPlayDeviceList_currentIndexChanged] name=" << name;
    lblUnconnectWarning->clear();
    pushButtonGotoLogin->hide();
    // Emits only on a real change, so reselecting the saved device emits nothing.
    if (name != m_savedName || id != m_savedId) {
        m_savedName = name;
        m_savedId = id;
        emit deviceChanged(name, id);
    }
}

void WidgetPropertyPluginSpotifyPlayPause::on_pushButtonRefresh_clicked()
{
    qDebug() << "[MSG][on_pushButtonRefresh_clicked]ENTRY";
    // Before a successful register or the stall watch, a click only logs.
    if (m_hubReady)
        m_delegate.queryDevices();
    qDebug() << "[MSG][on_pushButtonRefresh_clicked]Query device.";
}

void WidgetPropertyPluginSpotifyPlayPause::SpotifyStateChanged(int state)
{
    // A repeated state is ignored entirely, so the base is not called again and no timer restarts.
    if (state == m_shownState)
        return;
    SpotifyPropertyPage::SpotifyStateChanged(state);
    if (state == STATE_SPOTIFY_WO_LOGIN || state == STATE_SPOTIFY_NEED_PREMIUM) {
        m_reconnectTimer.start();
    } else if (state == STATE_SPOTIFY_NORMAL) {
        qDebug() << "[MSG][SpotifyStateChanged](Device) State..STATE_SPOTIFY_NORMAL";
        startStallWatch();
    }
}

void WidgetPropertyPluginSpotifyPlayPause::reconnectSpotify()
{
    // Keeps polling until the user is signed in, then asks for the authorization state, whose
    // answer can start the stall watch.
    if (!isSpotifyLogin())
        return;
    m_reconnectTimer.stop();
    m_delegate.queryAuthorizationState();
}

void WidgetPropertyPluginSpotifyPlayPause::reconnectSpotify_OauthPass()
{
    if (!m_stallTimer.isActive())
        return; // stopped by an earlier tick
    // Both a full kStallMs without pushes and a signed-in user are needed. After stopping, only
    // startStallWatch restarts the timer; while signed out, it keeps ticking.
    if (m_now() - m_lastPush >= kStallMs && isSpotifyLogin()) {
        m_stallTimer.stop();
        m_delegate.queryAuthorizationState();
    }
}

void WidgetPropertyPluginSpotifyPlayPause::emptyDevices()
{
    // Does nothing on an empty list, so no index change happens.
    if (combolstSpotifyPlayDeviceList->count() == 0)
        return;
    m_filling = true;
    combolstSpotifyPlayDeviceList->clear();
    m_deviceIds.clear();
    combolstSpotifyPlayDeviceList->setCurrentIndex(-1);
    m_filling = false;
}

// The argument is ignored. A signed-in premium user only gets the saved device reselected; anyone
// else gets the login or premium warning, the login button, and an emptied list.
void WidgetPropertyPluginSpotifyPlayPause::setWarningZeroDevice(bool)
{
    bool premium = false;
    const bool signedIn = isSpotifyLogin(&premium);
    if (signedIn && premium) {
        onUpdateDeviceComboboxSelected(m_savedName, m_savedId);
        return;
    }
    lblUnconnectWarning->setText(text(signedIn ? "LAB_SP_PREMIUM" : "LAB_SP_LOGIN_FIRST"));
    pushButtonGotoLogin->show();
    fitWarning(QSize(316, 22));
    emptyDevices();
}

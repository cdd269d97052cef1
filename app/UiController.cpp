#include "app/UiController.h"

#include "app/EventCode.h"
#include "ui/DialogMultiDevMessage.h"
#include "ui/DialogTutorial.h"
#include "ui/ModalRunner.h"
#include "ui/WidgetMixer.h"
#include "ui/WidgetOrvelInfo.h"
#include "ui/WidgetTitleBar.h"

#include <QCoreApplication>
#include <QDebug>
#include <QMetaMethod>

namespace {

// The main device page is called directly; a page of another class (pages still to come,
// stand-ins) is reached by the operation's name when it offers it and ignores it otherwise.
template <typename... Args> void callPage(QWidget *page, const char *method, Args &&...args)
{
    if (!page)
        return;
    const QMetaObject *meta = page->metaObject();
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
        if (meta->method(i).name() == method) {
            QMetaObject::invokeMethod(page, method, Qt::DirectConnection, std::forward<Args>(args)...);
            return;
        }
    }
}

// The same for an operation with a result; the fallback when the page lacks it.
template <typename R, typename... Args> R askPage(QWidget *page, const char *method, R fallback, Args &&...args)
{
    if (!page)
        return fallback;
    const QMetaObject *meta = page->metaObject();
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
        if (meta->method(i).name() == method) {
            R result = fallback;
            QMetaObject::invokeMethod(page, method, Qt::DirectConnection,
                QReturnArgument<R>(QMetaType::typeName(qMetaTypeId<R>()), result), std::forward<Args>(args)...);
            return result;
        }
    }
    return fallback;
}

} // namespace

WidgetMixer *UiController::mixerPage() const
{
    return qobject_cast<WidgetMixer *>(m_widgetMixer.data());
}

UiController::UiController(QObject *parent)
    : QObject(parent)
{
}

UiController::~UiController() = default;

void UiController::connectView(QWidget *widget)
{
    // Every view declares the same signal; the signature form connects whatever class it is.
    connect(widget, SIGNAL(eventDidDispatch(QObject *, int, QVariant)), this,
        SLOT(eventReceived(QObject *, int, QVariant)));
}

void UiController::setupWidgetTitleBar(QWidget *widget)
{
    m_widgetTitleBar = widget;
    if (!widget)
        return;
    connectView(widget);
    widget->show();
}

void UiController::setupWidgetMixer(QWidget *widget)
{
    m_widgetMixer = widget;
    if (!widget)
        return;
    connectView(widget);
    widget->show();
}

void UiController::setupWidgetLoginAndSignUp(QWidget *widget)
{
    m_widgetLoginAndSignUp = widget;
    if (!widget)
        return;
    connectView(widget);
    widget->show();
}

void UiController::setupWidgetOrvelInfo(QWidget *widget)
{
    m_widgetOrvelInfo = widget;
    if (widget)
        connectView(widget);
}

void UiController::setupWidgetUpgradeFirmwareFail(QWidget *widget)
{
    m_widgetUpgradeFirmwareFail = widget;
    if (widget)
        connectView(widget);
}

void UiController::setupWidgetLoading(QWidget *widget)
{
    m_widgetLoading = widget;
    if (widget)
        widget->show();
}

QList<QWidget *> UiController::pages() const
{
    return { m_widgetTitleBar, m_widgetMixer, m_widgetLoginAndSignUp, m_widgetLoading, m_widgetOrvelInfo,
        m_widgetUpgradeFirmwareFail };
}

void UiController::showWidgetById(int id)
{
    m_currentPageId = id;
    for (QWidget *page : pages()) {
        if (page)
            page->hide();
    }
    auto showLoading = [this](const char *message, const char *subMessage) {
        if (!m_widgetLoading)
            return;
        m_widgetLoading->show();
        callPage(m_widgetLoading, "setMessage", Q_ARG(QString, QCoreApplication::translate("UiController", message)),
            Q_ARG(QString, subMessage[0] ? QCoreApplication::translate("UiController", subMessage) : QString()));
    };
    switch (id) {
    case PAGE_MIXER:
        if (m_widgetTitleBar)
            m_widgetTitleBar->show();
        if (m_widgetMixer)
            m_widgetMixer->show();
        break;
    case PAGE_LOGIN:
        if (m_widgetLoginAndSignUp) {
            m_widgetLoginAndSignUp->show();
        } else {
            // No sign-in page in this build: the device page rather than an empty window.
            qInfo() << "[UiController] no sign-in page: showing the device page";
            if (m_widgetTitleBar)
                m_widgetTitleBar->show();
            if (m_widgetMixer)
                m_widgetMixer->show();
        }
        break;
    case PAGE_LOADING:
        showLoading(QT_TRANSLATE_NOOP("UiController", "LAB_DEVICE_LOADING"), "");
        break;
    case PAGE_DRIVER_INSTALL:
        showLoading(QT_TRANSLATE_NOOP("UiController", "LAB_DRIVER_INSTALL"), "");
        break;
    case PAGE_FW_INSTALLING:
        showLoading(QT_TRANSLATE_NOOP("UiController", "LAB_UPDATING_STEP02"),
            QT_TRANSLATE_NOOP("UiController", "LAB_UPDATING_IFO"));
        break;
    case PAGE_FW_DONE:
        showLoading(QT_TRANSLATE_NOOP("UiController", "LAB_TITLE_UPDATE_FIN"),
            QT_TRANSLATE_NOOP("UiController", "LAB_RESTART"));
        break;
    case PAGE_FW_FAILED:
        if (m_widgetUpgradeFirmwareFail)
            m_widgetUpgradeFirmwareFail->show();
        break;
    case PAGE_ORVEL_INFO:
        if (m_widgetOrvelInfo)
            m_widgetOrvelInfo->show();
        break;
    default:
        break;
    }
}

void UiController::disableWidgetMixer(bool disable)
{
    if (m_widgetMixer)
        m_widgetMixer->setEnabled(!disable);
}

void UiController::updateFwProgress(int percent)
{
    callPage(m_widgetLoading, "updateFwProgress", Q_ARG(int, percent));
}

void UiController::setOrvelInfoStackPage(AudioMixer::OrvelInfoEvent page)
{
    if (auto *info = qobject_cast<WidgetOrvelInfo *>(m_widgetOrvelInfo.data()))
        info->setStackPage(page);
}

void UiController::showLoginErrorMsg()
{
    callPage(m_widgetLoginAndSignUp, "showLoginErrorMsg");
}

void UiController::openAppSetting(int request)
{
    // The settings window joins with its own step.
    Q_UNUSED(request)
}

void UiController::closeAppSetting()
{
}

void UiController::showMultiDevWarningMessage()
{
    DialogMultiDevMessage dialog;
    connect(&dialog, &DialogMultiDevMessage::eventDidDispatch, this, &UiController::eventReceived);
    dialog.raise();
    dialog.activateWindow();
    ModalRunner::exec(&dialog);
}

void UiController::showDialogTutorialHintMessage()
{
    auto *dialog = new DialogTutorial(m_widgetMixer);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &DialogTutorial::eventDidDispatch, this, &UiController::eventReceived);
    dialog->raise();
    dialog->activateWindow();
    dialog->show();
}

void UiController::showDisconnectMask(bool show)
{
    if (WidgetMixer *mixer = mixerPage())
        mixer->showDisconnectMask(show);
    else
        callPage(m_widgetMixer, "showDisconnectMask", Q_ARG(bool, show));
}

void UiController::initLanguage(int index)
{
    Q_UNUSED(index)
}

void UiController::initUserGa(bool userGa)
{
    Q_UNUSED(userGa)
}

void UiController::initUserBetaRelease(bool beta)
{
    Q_UNUSED(beta)
}

void UiController::setupPluginCategory(const QList<AudioMixer::PluginHotKeyNode> &categories)
{
    if (WidgetMixer *mixer = mixerPage())
        mixer->setupPluginCategory(categories);
    else
        callPage(m_widgetMixer, "setupPluginCategory", Q_ARG(QList<AudioMixer::PluginHotKeyNode>, categories));
}

void UiController::setupWidgetsProfiles(const QList<AudioMixer::WidgetsProfiles> &profiles, int selected)
{
    if (WidgetMixer *mixer = mixerPage())
        mixer->setupWidgetsProfiles(profiles, selected);
    else
        callPage(m_widgetMixer, "setupWidgetsProfiles", Q_ARG(QList<AudioMixer::WidgetsProfiles>, profiles),
            Q_ARG(int, selected));
}

void UiController::setupMixerProfiles(const QList<AudioMixer::MixerProfiles> &profiles, int selected)
{
    if (WidgetMixer *mixer = mixerPage())
        mixer->setupMixerProfiles(profiles, selected);
    else
        callPage(m_widgetMixer, "setupMixerProfiles", Q_ARG(QList<AudioMixer::MixerProfiles>, profiles),
            Q_ARG(int, selected));
}

void UiController::setupWidgetsProfileContent(const QList<QVector<QVariant>> &rows)
{
    if (WidgetMixer *mixer = mixerPage())
        mixer->setupWidgetProfileContent(rows);
    else
        callPage(m_widgetMixer, "setupWidgetProfileContent", Q_ARG(QList<QVector<QVariant>>, rows));
}

void UiController::setupMixerProfileContent(const QList<AudioMixer::PluginAudioMixerNode> &nodes)
{
    if (WidgetMixer *mixer = mixerPage())
        mixer->setupMixerProfileContent(nodes);
    else
        callPage(m_widgetMixer, "setupMixerProfileContent", Q_ARG(QList<AudioMixer::PluginAudioMixerNode>, nodes));
}

void UiController::updateMixerCurrentModeAndOutput(int mode, int output)
{
    if (WidgetMixer *mixer = mixerPage())
        mixer->updateMixerCurrentModeAndOutput(mode, output);
    else
        callPage(m_widgetMixer, "updateMixerCurrentModeAndOutput", Q_ARG(int, mode), Q_ARG(int, output));
}

void UiController::gotoMixerMicMode()
{
    if (WidgetMixer *mixer = mixerPage())
        mixer->gotoMixerMicMode();
    else
        callPage(m_widgetMixer, "gotoMixerMicMode");
}

void UiController::onFunctionKeyRender()
{
    if (WidgetMixer *mixer = mixerPage())
        mixer->onFunctionKeyLedRender();
    else
        callPage(m_widgetMixer, "onFunctionKeyLedRender");
}

void UiController::triggerScreenPlugin(int column, int row)
{
    if (WidgetMixer *mixer = mixerPage())
        mixer->triggerScreenPlugin(column, row);
    else
        callPage(m_widgetMixer, "triggerScreenPlugin", Q_ARG(int, column), Q_ARG(int, row));
}

void UiController::triggerFunctionKeyPlugin(int key)
{
    if (WidgetMixer *mixer = mixerPage())
        mixer->triggerFunctionKeyPlugin(key);
    else
        callPage(m_widgetMixer, "triggerFunctionKeyPlugin", Q_ARG(int, key));
}

void UiController::switchWidgetsPage(int gesture)
{
    if (WidgetMixer *mixer = mixerPage())
        mixer->switchWidgetsPage(gesture);
    else
        callPage(m_widgetMixer, "switchWidgetsPage", Q_ARG(int, gesture));
}

QString UiController::getPluginIdWithPos(int column, int row)
{
    if (WidgetMixer *mixer = mixerPage())
        return mixer->getPluginIdWithPos(column, row);
    return askPage(m_widgetMixer, "getPluginIdWithPos", QString(), Q_ARG(int, column), Q_ARG(int, row));
}

QMap<int, QString> UiController::getFunctionKeyPluginsId()
{
    if (WidgetMixer *mixer = mixerPage())
        return mixer->getFunctionKeyPluginsId();
    return askPage(m_widgetMixer, "getFunctionKeyPluginsId", QMap<int, QString>());
}

AudioMixer::PluginAudioMixerNode UiController::getMixerData(int mix)
{
    if (WidgetMixer *mixer = mixerPage())
        return mixer->getMixerData(mix);
    return askPage(m_widgetMixer, "getMixerData", AudioMixer::PluginAudioMixerNode(), Q_ARG(int, mix));
}

void UiController::updateKnobAudioLevel(int mix, const QString &input, int level)
{
    if (WidgetMixer *mixer = mixerPage())
        mixer->updateKnobAudioLevel(mix, input, level);
    else
        callPage(m_widgetMixer, "updateKnobAudioLevel", Q_ARG(int, mix), Q_ARG(QString, input), Q_ARG(int, level));
}

void UiController::setupMixerDashboardVolume(int mix, int input, int value)
{
    if (WidgetMixer *mixer = mixerPage())
        mixer->setupAudioMixerDashboardVolume(mix, input, value);
    else
        callPage(
            m_widgetMixer, "setupAudioMixerDashboardVolume", Q_ARG(int, mix), Q_ARG(int, input), Q_ARG(int, value));
}

void UiController::setupMixerDashboardMuted(int mix, int input, bool muted)
{
    if (WidgetMixer *mixer = mixerPage())
        mixer->setupAudioMixerDashboardMuted(mix, input, muted);
    else
        callPage(
            m_widgetMixer, "setupAudioMixerDashboardMuted", Q_ARG(int, mix), Q_ARG(int, input), Q_ARG(bool, muted));
}

void UiController::setupMixerBarVolume(int mix, int input, int value)
{
    if (WidgetMixer *mixer = mixerPage())
        mixer->setupMixerBarVolume(mix, input, value);
    else
        callPage(m_widgetMixer, "setupMixerBarVolume", Q_ARG(int, mix), Q_ARG(int, input), Q_ARG(int, value));
}

void UiController::setupMixerBarMuted(int mix, int input, bool muted)
{
    if (WidgetMixer *mixer = mixerPage())
        mixer->setupMixerBarMuted(mix, input, muted);
    else
        callPage(m_widgetMixer, "setupMixerBarMuted", Q_ARG(int, mix), Q_ARG(int, input), Q_ARG(bool, muted));
}

void UiController::setupScreenBrightnessRangeSetting(unsigned char minimum, unsigned char maximum)
{
    // The settings window joins with its own step; a range that is no range changes nothing.
    if (minimum >= maximum)
        return;
}

void UiController::setWidgetsBg(const QImage &image)
{
    if (WidgetMixer *mixer = mixerPage())
        mixer->setWidgetsBg(image);
    else
        callPage(m_widgetMixer, "setWidgetsBg", Q_ARG(QImage, image));
}

void UiController::setupMicCoreData(const AudioMixer::MicCoreData &data)
{
    if (WidgetMixer *mixer = mixerPage())
        mixer->setupMicCoreData(data);
    else
        callPage(m_widgetMixer, "setupMicCoreData", Q_ARG(AudioMixer::MicCoreData, data));
}

void UiController::switchMixComMode(int mode)
{
    WidgetMixer *mixer = mixerPage();
    if (!mixer)
        return;
    if (mode == AudioMixer::MIX_COM_AUDIO_MIXER)
        mixer->updateAudioMixerComDrawer();
    else if (mode == AudioMixer::MIX_COM_PLUGINS)
        mixer->updateHotKeyComDrawer();
}

void UiController::eventReceived(QObject *sender, int code, const QVariant &value)
{
    Q_UNUSED(sender)
    switch (code) {
    case EVENT_OPEN_APP_SETTING:
        openAppSetting(0);
        return;
    case EVENT_HIDE_APP_SETTING:
        closeAppSetting();
        return;
    case EVENT_FW_FILE_DOWNLOADED:
        // The firmware dialog opens with the settings window's update dialog.
        emit eventDidDispatch(this, EVENT_START_FW_UPGRADE, value);
        return;
    case EVENT_FW_UPGRADE_DIALOG_CLOSED:
        return;
    case EVENT_UPDATE_DRAWER:
        switchMixComMode(value.toInt());
        return;
    case EVENT_SOFTWARE_INFO:
        if (auto *titleBar = qobject_cast<WidgetTitleBar *>(m_widgetTitleBar.data()))
            titleBar->showUpgradeTip(value.toBool());
        return;
    default:
        emit eventDidDispatch(this, code, value);
        return;
    }
}

#include "ui/MainWindow.h"

#include "ui/MainWindowForm.h"
#include "ui/WidgetMixer.h"
#include "ui/WidgetOrvelInfo.h"
#include "ui/WidgetTitleBar.h"
#include "ui/cloud/WidgetLoading.h"
#include "ui/cloud/WidgetUpgradeFirmwareFail.h"
#include "ui/login/WidgetLoginAndSignUp.h"

#include "ui/UiImages.h"

#include <QCloseEvent>
#include <QSystemTrayIcon>

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent)
    , ui(std::make_unique<MainWindowForm>())
    , m_trayProbe([] { return QSystemTrayIcon::isSystemTrayAvailable(); })
{
    ensureUiImages();
    ui->setupUi(this);
    setMinimumSize(size());
    setMaximumSize(size());
    setWindowTitle(QStringLiteral("ORVEL"));
}

MainWindow::~MainWindow()
{
    // Detach first, so deleting the window's own tree does not take the pages with it.
    auto release = [](auto *&page) {
        if (page) {
            page->setParent(nullptr);
            page->deleteLater();
            page = nullptr;
        }
    };
    release(m_titleBar);
    release(m_mixer);
    release(m_login);
    release(m_loading);
    release(m_orvelInfo);
    release(m_firmwareFail);
    ui.reset();
}

QWidget *MainWindow::getWidgetById(int id)
{
    switch (id) {
    case PageTitleBar:
        if (!m_titleBar) {
            m_titleBar = new WidgetTitleBar(ui->widgetTitleBar);
            m_titleBar->initUi();
        }
        return m_titleBar;
    case PageMixer:
        if (!m_mixer) {
            m_mixer = new WidgetMixer(ui->widgetMixer);
            m_mixer->initUi();
        }
        return m_mixer;
    case PageLogin:
        if (!m_login)
            m_login = new WidgetLoginAndSignUp(ui->widgetMixer);
        return m_login;
    case PageLoading:
        if (!m_loading)
            m_loading = new WidgetLoading(ui->widgetMixer);
        return m_loading;
    case PageFirmwareFail:
        if (!m_firmwareFail)
            m_firmwareFail = new WidgetUpgradeFirmwareFail(ui->widgetMixer);
        return m_firmwareFail;
    case PageOrvelInfo:
        if (!m_orvelInfo)
            m_orvelInfo = new WidgetOrvelInfo(ui->widgetMixer);
        return m_orvelInfo;
    default:
        return nullptr;
    }
}

int MainWindow::getWidgetMixerCurrentMixerNumber() const
{
    return m_mixer ? m_mixer->getCurrentMixerDeck() : 0;
}

QImage MainWindow::getFunctionKeySnapshot(int key) const
{
    return m_mixer ? m_mixer->getFunctionKeySnapshot(key) : QImage();
}

void MainWindow::setTrayProbe(TrayProbe probe)
{
    m_trayProbe = std::move(probe);
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // With a tray icon to bring it back, a close only minimises. Without one nothing else
    // could end the application: the close asks for the normal quit (once; the quit closes
    // the window again on its way out).
    event->ignore();
    if (m_trayProbe && m_trayProbe()) {
        showMinimized();
    } else if (!m_quitRequested) {
        m_quitRequested = true;
        emit quitRequested();
    }
}

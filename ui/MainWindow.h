#pragma once

#include <QImage>
#include <QMainWindow>

#include <functional>
#include <memory>

class MainWindowForm;
class WidgetMixer;
class WidgetTitleBar;
class WidgetOrvelInfo;

// The application's one top-level window, fixed at 1080 x 898. It creates each page on
// its first request by id and owns it; which page is visible is UiController's choice.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    enum PageId {
        PageTitleBar = 200,
        PageMixer = 201,
        PageLogin = 202,
        PageLoading = 204,
        PageFirmwareFail = 208,
        PageOrvelInfo = 209,
    };

    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    QWidget *getWidgetById(int id);
    int getWidgetMixerCurrentMixerNumber() const;
    QImage getFunctionKeySnapshot(int key) const;

    // Whether the desktop offers a system tray; the check is replaceable for tests.
    using TrayProbe = std::function<bool()>;
    void setTrayProbe(TrayProbe probe);

signals:
    // A close without a tray: the application quits the way the tray's quit does.
    void quitRequested();

public slots:
    void closeEvent(QCloseEvent *event) override;

private:
    std::unique_ptr<MainWindowForm> ui;
    WidgetTitleBar *m_titleBar = nullptr;
    WidgetMixer *m_mixer = nullptr;
    QWidget *m_login = nullptr;
    QWidget *m_loading = nullptr;
    WidgetOrvelInfo *m_orvelInfo = nullptr;
    QWidget *m_firmwareFail = nullptr;
    TrayProbe m_trayProbe;
    bool m_quitRequested = false;
};

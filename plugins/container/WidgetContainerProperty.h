#pragma once

#include <QButtonGroup>
#include <QJsonObject>
#include <QMap>
#include <QMetaObject>
#include <QStringList>
#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QMovie;
class QPushButton;
class QWebEngineView;

// The settings page of a web-app button: a preview with the two state selectors, the title of
// the chosen state, the picture through the key-image builder, the surround-light switch, and
// on the right the plug-in's own property page (or "Go to Settings" while it cannot run).
// The page keeps no settings: it reports every edit and the container saves.
class WidgetContainerProperty : public QWidget {
    Q_OBJECT
public:
    explicit WidgetContainerProperty(const QString &pluginId, QWidget *parent = nullptr);
    ~WidgetContainerProperty() override;

    void setPluginId(const QString &id) { pluginId = id; }
    void setPropertyInfo(const QJsonObject &info);
    void setWebAppEnabled(bool enabled);
    void setIconAssets(const QMap<int, QString> &assets);
    void setTitleList(const QStringList &titles);
    void updateCurrentTitle();
    void updateCurrentIcon();
    void setAuraEnable(const bool &enable);
    void setAuraVisible(const bool &visible);

    // For the tests.
    QWebEngineView *view() const { return webView; }
    int selectedState() const { return currentIndex; }
    bool isWebAppEnabled() const { return webAppEnabled; }
    int pageCalls() const { return m_pageCalls; }

signals:
    void titleChanged(int state, const QString &title);
    void iconChanged(int state, const QString &path);
    void onShowSettingPage();
    void auraChanged(const bool &checked);
    void onSetLedInfo();
    void onWebviewReady();

public slots:
    void onSelectIconFile();
    void onCurrentTitleChanged(const QString &text);
    void onCurrentIconChanged(int index);

private:
    void setupForm();
    void runPageCall();
    void showTitle();
    QString tr_(const char *key) const;

    QWidget *background = nullptr;
    QWidget *widgetIcon = nullptr;
    QLabel *lblImageArea = nullptr;
    QLabel *lblIcon = nullptr;
    QLabel *lblIconSize = nullptr;
    QPushButton *btnSelect = nullptr;
    QPushButton *btnOn = nullptr;
    QPushButton *btnOff = nullptr;
    QLabel *lblImageText = nullptr;
    QLabel *lblName = nullptr;
    QLabel *lblPluginTitle = nullptr;
    QLineEdit *editPluginTitle = nullptr;
    QWidget *widgetWebView = nullptr;
    QLabel *lblWarning = nullptr;
    QPushButton *btnSettingPage = nullptr;
    QCheckBox *ckbAuraSwitch = nullptr;
    QWidget *widgetAura = nullptr;
    QLabel *lblPluginLedSetting = nullptr;
    QPushButton *btnSetLedInfo = nullptr;

    QString pluginId;
    QWebEngineView *webView = nullptr;
    QButtonGroup stateButtons;
    QMap<int, QString> iconAssets;
    int currentIndex = 1;
    QStringList titleList;
    QMovie *movie = nullptr;
    bool webAppEnabled = false;

    QMetaObject::Connection m_titleEdits;
    QString m_uuid;
    int m_pageCalls = 0;
};

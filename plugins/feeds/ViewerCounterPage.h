#pragma once

#include <QVariant>
#include <QWidget>

class DelegateGoogleAnalytics;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The settings page of a viewer counter: the preview card, the title field and the chooser
// of the linked account whose viewers are counted, with a "+" that opens the application's
// account page. It never saves: only the user's own edits and choices leave as signals;
// whatever the plug-in selects or fills emits nothing.
class ViewerCounterPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 970;
    static constexpr int kHeight = 228;

    struct Look {
        QString objectName;
        QString picture; // the preview picture, 100 x 72
        QString usageAction; // the usage-report action of a chosen account
        bool logs = false; // only the Twitch page writes its debug lines
    };

    ~ViewerCounterPage() override;

    void lblPluginImageBarKotkey(const QString &text);
    void lblPluginImageBarHotkeySize(const QString &text);
    void lblPluginTitle(const QString &text);
    void lblPluginFollower(const QString &text);
    void setTitle(const QString &title);
    QString title() const;

    void clearAccountItem();
    void noneAccountItem();
    void addAccountItem(const QString &text, const QVariant &data);
    QVariant currentAccountData() const;
    void setCurrentAccountItem(const QString &accountId);
    void SetDelegateGAPtr(DelegateGoogleAnalytics *analytics) { m_analytics = analytics; }

    QComboBox *accountChooser() const { return ui.cbFollowerList; }

signals:
    void titleDidChange(const QString &title);
    void settingDidChange();
    void settingOpenSettingPage();

protected slots:
    void on_txtEditPluginTitle_textEdited(const QString &text);
    void on_cbFollowerList_activated(int index);
    void on_btnPluginOpenSettingPage_clicked();

protected:
    explicit ViewerCounterPage(const Look &look, QWidget *parent = nullptr);

    struct Form {
        QLabel *background = nullptr;
        QWidget *widgetPluginImageBar = nullptr;
        QLabel *lblPluginImageBarKotkey = nullptr;
        QLabel *lblPluginImageBarHotkeySize = nullptr;
        QLabel *imgPluginImage = nullptr;
        QLabel *lblPluginTitle = nullptr;
        QLineEdit *txtEditPluginTitle = nullptr;
        QLabel *lblPluginFollower = nullptr;
        QComboBox *cbFollowerList = nullptr;
        QPushButton *btnPluginOpenSettingPage = nullptr;
    } ui;

private:
    const Look m_look;
    DelegateGoogleAnalytics *m_analytics = nullptr;
};

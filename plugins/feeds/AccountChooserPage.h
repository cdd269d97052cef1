#pragma once

#include "plugins/feeds/QrvChatBox.h"

#include <QMutex>
#include <QWidget>

class DelegateGoogleAnalytics;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The settings page of a linked-account widget: its title, the linked account it follows,
// the sign-in button and (on some members) a refresh button. Passive: the plug-in drives it
// with setData and listens to its signals; a refill from setData never counts as a choice.
class AccountChooserPage : public QWidget {
    Q_OBJECT
public:
    // What defines one member's page.
    struct Look {
        QString objectName;
        const char *context; // translation context of its texts
        QString defaultTitle;
        QString picture;
        bool hasRefresh = false;
        int comboWidth = 288;
        int loginX = 580;
        QString analyticsAction;
        bool arialFonts = false;
    };

    explicit AccountChooserPage(const Look &look, QWidget *parent = nullptr);
    ~AccountChooserPage() override;

    void setData(int state, const QString &accountId, const QList<QrvChatBox::AccountInfo> &accounts);
    void updateAccountList();
    void setIconTitle(const QString &title);
    QString iconTitle() const;
    void SetDelegateGAPtr(DelegateGoogleAnalytics *analytics) { m_analytics = analytics; }

    int pageState() const { return m_state; }
    QString accountId() const { return m_accountId; }
    QList<QrvChatBox::AccountInfo> accountList() const { return m_accounts; }
    QComboBox *accountBox() const { return cbAccount; }
    QLineEdit *titleEdit() const { return editPluginTitle; }
    QLabel *statusLabel() const { return lblTitleStatus; }
    QPushButton *loginButton() const { return btnLogin; }
    QPushButton *refreshButton() const { return btnRefresh; }

signals:
    void currentAccountIdChanged(const QString &id);
    void titleChanged(const QString &text);
    void requestToLogin();

public slots:
    virtual void currentAccountIndex(int index);

protected:
    // The member's choice rules: whether index counts in this state, and the usage label.
    virtual bool choiceCounts(int index) const;
    virtual QString usageLabel(const QrvChatBox::AccountInfo &account) const;
    // The state in which the page is online with a live page (4 on the YouTube chat, 3 on Twitch).
    virtual int highestState() const { return 4; }
    virtual void applyState(int state, const QList<QrvChatBox::AccountInfo> &accounts);
    QString tr2(const char *key) const;

    const Look m_look;
    QLabel *background = nullptr;
    QWidget *widgetIcon = nullptr;
    QLabel *lblIcon = nullptr;
    QLabel *lblIconTitle = nullptr;
    QLabel *lblIconSize = nullptr;
    QLabel *lblPluginTitle = nullptr;
    QLineEdit *editPluginTitle = nullptr;
    QLabel *lblTitleAccount = nullptr;
    QComboBox *cbAccount = nullptr;
    QPushButton *btnLogin = nullptr;
    QPushButton *btnRefresh = nullptr;
    QLabel *lblTitleStatus = nullptr;

    QString m_accountId;
    QList<QrvChatBox::AccountInfo> m_accounts;
    int m_state = 0;
    QMutex m_mutex;
    DelegateGoogleAnalytics *m_analytics = nullptr;
};

// The YouTube chat box's page.
class WidgetChatboxProperty : public AccountChooserPage {
    Q_OBJECT
public:
    enum State { STATE_RESET = 0, STATE_QUERY = 1, STATE_INVALID = 2, STATE_NO_STREAM = 3, STATE_ONLINE = 4 };
    explicit WidgetChatboxProperty(QWidget *parent = nullptr);
    using AccountChooserPage::setData;
    void setData(State state, const QString &accountId, const QList<QrvChatBox::AccountInfo> &accounts)
    {
        AccountChooserPage::setData(int(state), accountId, accounts);
    }

signals:
    void refreshYoutubeConnection();
};

// The Twitch chat box's page: no refresh button, states 0 to 3.
class WidgetTwitchChatboxProperty : public AccountChooserPage {
    Q_OBJECT
public:
    enum State { STATE_RESET = 0, STATE_QUERY = 1, STATE_INVALID = 2, STATE_ONLINE = 3 };
    explicit WidgetTwitchChatboxProperty(QWidget *parent = nullptr);

protected:
    int highestState() const override { return 3; }
    bool choiceCounts(int index) const override;
    QString usageLabel(const QrvChatBox::AccountInfo &account) const override;
    void applyState(int state, const QList<QrvChatBox::AccountInfo> &accounts) override;
};

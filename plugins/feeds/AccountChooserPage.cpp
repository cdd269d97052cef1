/*
 * Provides a shared account-choice page for chat-box widgets, shaped by a Look that supplies its
 * object name, translation context, default title, picture, font flag, combo width, login-button
 * position, analytics action and refresh flag. setData stores the saved account id and a state
 * number; applyState turns the state into combo entries, status text and enabled flags;
 * updateAccountList refills the combo and selects the saved id. currentAccountIndex turns a user
 * choice into currentAccountIdChanged and an analytics event, filtered by choiceCounts. Two
 * subclasses differ only in Look values and in which overrides they supply.
 */
#include "plugins/feeds/AccountChooserPage.h"

#include "cloud/DelegateGoogleAnalytics.h"
#include "plugins/feeds/FeedResources.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QLoggingCategory>
#include <QMutexLocker>
#include <QPushButton>

namespace {
Q_LOGGING_CATEGORY(lcChooser, "orvel.feeds.page")

const char *kGreyLabel = "color: rgb(161,161,161); font-size: 12px;";

QString buttonStyle(const QString &base)
{
    // The base path gets a suffix per state: ":/images/component_btn_addnew_block_b" uses "_n.png"
    // when idle, "_m" on hover, "_c" when pressed or checked and "_d" when disabled; one arg fills
    // every %1.
    return QStringLiteral("QPushButton { background-image: url(%1_n.png); border: none; }"
                          "QPushButton:hover { background-image: url(%1_m.png); }"
                          "QPushButton:pressed, QPushButton:checked { background-image: url(%1_c.png); }"
                          "QPushButton:disabled { background-image: url(%1_d.png); }")
        .arg(base);
}
} // namespace

AccountChooserPage::AccountChooserPage(const Look &look, QWidget *parent)
    : QWidget(parent)
    , m_look(look)
{
    initFeedResources();
    setObjectName(look.objectName);
    setWindowTitle(QStringLiteral("Form"));
    resize(970, 228);

    background = new QLabel(this);
    background->setObjectName(QStringLiteral("background"));
    background->setGeometry(0, 0, 970, 228);
    background->setMinimumSize(970, 228);
    background->setStyleSheet(QStringLiteral("background-color:rgb(40,40,40)"));

    widgetIcon = new QWidget(this);
    widgetIcon->setObjectName(QStringLiteral("widgetIcon"));
    widgetIcon->setGeometry(35, 20, 221, 188);
    widgetIcon->setAttribute(Qt::WA_StyledBackground);
    widgetIcon->setStyleSheet(QStringLiteral("background-color:rgb(30,30,30);\nborder-radius: 3px\n"));
    lblIcon = new QLabel(widgetIcon);
    lblIcon->setObjectName(QStringLiteral("lblIcon"));
    lblIcon->setGeometry(60, 58, 100, 72);
    lblIcon->setMinimumSize(75, 54);
    // The picture is a background image, so it is drawn at its own size and not scaled to the
    // label.
    lblIcon->setStyleSheet(QStringLiteral("background-image: url(%1); border: none;").arg(look.picture));
    lblIconTitle = new QLabel(widgetIcon);
    lblIconTitle->setObjectName(QStringLiteral("lblIconTitle"));
    lblIconTitle->setGeometry(10, 6, 201, 18);
    lblIconTitle->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    lblIconTitle->setWordWrap(true);
    lblIconTitle->setStyleSheet(QLatin1String(kGreyLabel));
    lblIconTitle->setText(tr2("LAB_TITLE_WIDGET"));
    lblIconSize = new QLabel(widgetIcon);
    lblIconSize->setObjectName(QStringLiteral("lblIconSize"));
    lblIconSize->setGeometry(10, 28, 201, 10);
    lblIconSize->setWordWrap(true);
    lblIconSize->setStyleSheet(QStringLiteral("color: rgb(161,161,161); font-size: 8px;"));
    lblIconSize->setText(QStringLiteral("2 x 4"));

    const QString bold = QStringLiteral("color: rgb(161,161,161); font-size: 12px; font-weight: bold;");
    lblPluginTitle = new QLabel(this);
    lblPluginTitle->setObjectName(QStringLiteral("lblPluginTitle"));
    lblPluginTitle->setGeometry(286, 18, 344, 18);
    lblPluginTitle->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    lblPluginTitle->setStyleSheet(bold);
    lblPluginTitle->setText(tr2("LAB_PLUGIN_TITLE"));
    editPluginTitle = new QLineEdit(this);
    editPluginTitle->setObjectName(QStringLiteral("editPluginTitle"));
    editPluginTitle->setGeometry(286, 38, 344, 22);
    editPluginTitle->setFocusPolicy(Qt::ClickFocus);
    editPluginTitle->setStyleSheet(QStringLiteral(
        "background-color: #1E1E1E; color: #fff; font-size: 12px; padding: 0 5px; border-radius: 3px; border: none;"));
    editPluginTitle->setText(look.defaultTitle);
    lblTitleAccount = new QLabel(this);
    lblTitleAccount->setObjectName(QStringLiteral("lblTitleAccount"));
    lblTitleAccount->setGeometry(286, 64, 344, 18);
    lblTitleAccount->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    lblTitleAccount->setStyleSheet(bold);
    lblTitleAccount->setText(tr2("LAB_PLUGIN_ACCOUNT"));
    // Only Looks with the font flag set get explicit Arial fonts for the two headings and the
    // edit.
    if (look.arialFonts) {
        QFont heading(QStringLiteral("Arial"));
        heading.setBold(true);
        heading.setWeight(75);
        lblTitleAccount->setFont(heading);
        lblPluginTitle->setFont(heading);
        QFont normal(QStringLiteral("Arial"));
        normal.setWeight(50);
        editPluginTitle->setFont(normal);
    }

    cbAccount = new QComboBox(this);
    cbAccount->setObjectName(QStringLiteral("cbAccount"));
    cbAccount->setGeometry(286, 84, look.comboWidth, 22);
    // A QListView is set so the item-view rules in the style sheet below apply to the drop-down
    // entries.
    cbAccount->setView(new QListView(cbAccount));
    cbAccount->setStyleSheet(QStringLiteral(
        "QComboBox { background-color: #1E1E1E; color: rgb(161,161,161); font-size: 12px; padding: 0 6px; "
        "border-radius: 3px; border: none; }"
        "QComboBox::drop-down { width: 22px; height: 22px; border: none; }"
        "QComboBox::down-arrow { image: url(:/images/component_btn_dropdown_n.png); width: 22px; height: 22px; }"
        "QComboBox::down-arrow:hover { image: url(:/images/component_btn_dropdown_m.png); }"
        "QComboBox::down-arrow:pressed { image: url(:/images/component_btn_dropdown_c.png); }"
        "QComboBox::down-arrow:disabled { image: url(:/images/component_btn_dropdown_d.png); }"
        "QComboBox QAbstractItemView { background-color: #1E1E1E; color: #A1A1A1; font-size: 10px; "
        "outline: none; border: none; }"
        "QComboBox QAbstractItemView::item { min-height: 18px; }"
        "QComboBox QAbstractItemView::item:hover, QComboBox QAbstractItemView::item:selected { color: #FF9900; "
        "border: 1px solid #FF9900; }"
        "QComboBox QAbstractItemView::item:disabled { color: #5E5E5E; }"));

    btnLogin = new QPushButton(this);
    btnLogin->setObjectName(QStringLiteral("btnLogin"));
    btnLogin->setGeometry(look.loginX, 84, 22, 22);
    btnLogin->setStyleSheet(buttonStyle(QStringLiteral(":/images/component_btn_addnew_block_b")));
    // Clicks are passed on unchanged as requestToLogin.
    connect(btnLogin, &QPushButton::clicked, this, &AccountChooserPage::requestToLogin);
    // The refresh button exists only when the Look asks for it, so every later use checks it for
    // null; it stays disabled until applyState enables it.
    if (look.hasRefresh) {
        btnRefresh = new QPushButton(this);
        btnRefresh->setObjectName(QStringLiteral("btnRefresh"));
        btnRefresh->setGeometry(608, 84, 22, 22);
        btnRefresh->setEnabled(false);
        btnRefresh->setStyleSheet(buttonStyle(QStringLiteral(":/images/component_btn_refresh_block_b")));
    }

    lblTitleStatus = new QLabel(this);
    lblTitleStatus->setObjectName(QStringLiteral("lblTitleStatus"));
    lblTitleStatus->setGeometry(286, 110, 344, 22);
    lblTitleStatus->setMargin(1);
    lblTitleStatus->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblTitleStatus->setWordWrap(true);
    lblTitleStatus->setStyleSheet(QStringLiteral("color: rgb(161,161,161); font-size: 10px;"));
    // Nothing is known yet, so nothing is wrong yet.

    connect(editPluginTitle, &QLineEdit::textEdited, this, &AccountChooserPage::titleChanged);
    // setData drops and restores this exact connection around each refill, so only choices the
    // user makes reach currentAccountIndex.
    connect(
        cbAccount, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &AccountChooserPage::currentAccountIndex);
}

AccountChooserPage::~AccountChooserPage() = default;

QString AccountChooserPage::tr2(const char *key) const
{
    // Keys are looked up in the context from the Look, so each subclass gets its own translations.
    return QCoreApplication::translate(m_look.context, key);
}

void AccountChooserPage::setData(int state, const QString &accountId, const QList<QrvChatBox::AccountInfo> &accounts)
{
    // The refill below is not the user's choice.
    disconnect(
        cbAccount, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &AccountChooserPage::currentAccountIndex);
    // The id and state are stored before applyState, because its placeholder entries copy
    // m_accountId and choiceCounts later reads m_state. The list is cleared because some branches
    // append to it.
    m_accountId = accountId;
    m_accounts.clear();
    m_state = state;
    applyState(state, accounts);
    // A state that matches no branch in applyState leaves the list empty, so the combo is simply
    // cleared.
    updateAccountList();
    connect(
        cbAccount, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &AccountChooserPage::currentAccountIndex);
}

void AccountChooserPage::applyState(int state, const QList<QrvChatBox::AccountInfo> &accounts)
{
    // States 0 and 1 show a single placeholder that carries the saved id, with the combo and
    // refresh button disabled.
    if (state == 0 || state == 1) {
        m_accounts.append({ m_accountId, QString(), tr2("No account."), true });
        lblTitleStatus->clear();
        cbAccount->setEnabled(false);
        if (btnRefresh)
            btnRefresh->setEnabled(false);
    } else if (state == 2) {
        // State 2 puts a placeholder carrying the saved id ahead of the real accounts;
        // choiceCounts ignores index 0 in this state.
        m_accounts.append({ m_accountId, QString(), QString(), true });
        m_accounts.append(accounts);
        // A stored account the list lacks is wrong; none chosen yet (a new button) is not.
        if (m_accountId.isEmpty())
            lblTitleStatus->clear();
        else
            lblTitleStatus->setText(tr2("LAB_INVALID_SELECTION"));
        cbAccount->setEnabled(true);
        if (btnRefresh)
            btnRefresh->setEnabled(false);
    } else if (state == 3 && highestState() == 4) {
        m_accounts = accounts;
        lblTitleStatus->setText(QStringLiteral("Offline"));
        cbAccount->setEnabled(true);
        if (btnRefresh)
            btnRefresh->setEnabled(true);
    } else if (state == highestState()) {
        m_accounts = accounts;
        lblTitleStatus->clear();
        cbAccount->setEnabled(true);
        if (btnRefresh)
            btnRefresh->setEnabled(true);
    }
}

void AccountChooserPage::updateAccountList()
{
    // The combo is cleared and refilled under the mutex. Inserting into the empty combo makes
    // entry 0 current, and each later id match moves the selection, so the last match wins: with
    // saved id "a7" and entries [placeholder a7, a3, a7], index 2 ends up selected.
    QMutexLocker lock(&m_mutex);
    cbAccount->clear();
    for (int i = 0; i < m_accounts.size(); ++i) {
        cbAccount->insertItem(i, m_accounts.at(i).username);
        if (m_accounts.at(i).id == m_accountId)
            cbAccount->setCurrentIndex(i);
    }
}

void AccountChooserPage::setIconTitle(const QString &title)
{
    // setText does not emit textEdited, so setting the title from code sends no titleChanged.
    editPluginTitle->setText(title);
}

QString AccountChooserPage::iconTitle() const
{
    return editPluginTitle->text();
}

// In state 2 every entry except the placeholder counts; states 3 through highestState() count
// every entry; every other state counts none.
bool AccountChooserPage::choiceCounts(int index) const
{
    if (m_state == 2)
        return index != 0;
    return m_state >= 3 && m_state <= highestState();
}

QString AccountChooserPage::usageLabel(const QrvChatBox::AccountInfo &account) const
{
    // For example id "42" and username "u" give "42.u".
    return account.id + QLatin1Char('.') + account.username;
}

void AccountChooserPage::currentAccountIndex(int index)
{
    // Placeholder-only states, an empty list and an out-of-range index are ignored without a log.
    if (m_state == 0 || m_state == 1 || m_accounts.isEmpty() || index < 0 || index >= m_accounts.size())
        return;
    if (m_state < 2 || m_state > highestState()) {
        qCDebug(lcChooser) << "void" << m_look.objectName + "::currentAccountIndex(int)"
                           << "Impossible reach to here" << m_state;
        return;
    }
    // A choice that does not count, such as the state-2 placeholder, changes neither the stored id
    // nor any listener.
    if (!choiceCounts(index))
        return;
    const QrvChatBox::AccountInfo account = m_accounts.at(index);
    // The stored id now follows the user's choice, so a later updateAccountList selects this
    // account again.
    m_accountId = account.id;
    qCDebug(lcChooser) << "Account chaged" << account.username << account.id;
    emit currentAccountIdChanged(account.id);
    // Analytics are sent only when a tracker has been set.
    if (m_analytics)
        m_analytics->updateTrackingData(
            QStringLiteral("ExecuteWebUserInfo"), m_look.analyticsAction, usageLabel(account), 0);
}

WidgetChatboxProperty::WidgetChatboxProperty(QWidget *parent)
    : AccountChooserPage(
        Look { QStringLiteral("WidgetChatboxProperty"), "WidgetChatboxProperty", QStringLiteral("YouTube Chatbox"),
            QStringLiteral(":/images/touchpanel_widget_yt_chatbox.png"), true, 288, 580,
            QStringLiteral("PluginYoutubeChat"), false },
        parent)
{
    // btnRefresh is used without a null check here, so this Look must create the refresh button.
    connect(btnRefresh, &QPushButton::clicked, this, &WidgetChatboxProperty::refreshYoutubeConnection);
}

WidgetTwitchChatboxProperty::WidgetTwitchChatboxProperty(QWidget *parent)
    : AccountChooserPage(
        Look { QStringLiteral("WidgetTwitchChatboxProperty"), "WidgetTwitchChatboxProperty",
            QStringLiteral("Twitch Chatbox"), QStringLiteral(":/images/touchpanel_widget_tw_chatbox.png"), false, 316,
            608, QStringLiteral("PluginTwitchChat"), true },
        parent)
{
}

// Unlike the base class, state 4 never counts here, even when it is the highest state, and state 3
// counts every entry.
bool WidgetTwitchChatboxProperty::choiceCounts(int index) const
{
    // Online, every entry is an account; in state 2 the first is the placeholder.
    return m_state == 3 || (m_state == 2 && index != 0);
}

QString WidgetTwitchChatboxProperty::usageLabel(const QrvChatBox::AccountInfo &account) const
{
    // Online choices report only the username; state 2 uses the base "id.username" label.
    return m_state == 3 ? account.username : AccountChooserPage::usageLabel(account);
}

void WidgetTwitchChatboxProperty::applyState(int state, const QList<QrvChatBox::AccountInfo> &accounts)
{
    // The base class sets the entries and flags; this override only adds a log line for state 3.
    AccountChooserPage::applyState(state, accounts);
    if (state == 3)
        qCDebug(lcChooser) << "void WidgetTwitchChatboxProperty::setData(WidgetTwitchChatboxProperty::State, const "
                              "QString &, const QList<QrvChatBox::AccountInfo> &)"
                           << "Online !!";
}

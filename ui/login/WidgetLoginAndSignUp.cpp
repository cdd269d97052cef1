/*
 * Builds the sign-in page: a 360×520 panel centred in the page holds the email and password fields
 * with inline error rows, a keep-signed-in box, web-site links for sign-up and password reset, the
 * sign-in button and a third-party sign-in button. The text-change handlers validate both fields
 * on every edit and alone decide whether sign-in is enabled. Actions leave as eventDidDispatch
 * codes for keep-login, login with the field values, and third-party login. Slots are wired by
 * object name, so names in setupUi must match the on_ handlers.
 */
#include "ui/login/WidgetLoginAndSignUp.h"

#include "platform/DesktopOpener.h"
#include "settings/CommonSettingController.h"
#include "ui/DialogStyle.h"
#include "ui/settings/SettingsStyle.h"

#include <QCheckBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalBlocker>

Q_LOGGING_CATEGORY(lcLoginPage, "orvel.ui.login")

WidgetLoginAndSignUp::WidgetLoginAndSignUp(QWidget *parent)
    : QWidget(parent)
{
    setupUi();
    // Installed once setupUi has made the buttons; the filter gives the two link buttons a pointer
    // cursor.
    btnForgetPassword->installEventFilter(this);
    btnModeSignUp->installEventFilter(this);
    // Runs after setupUi because it hides the error rows and red lines that setupUi creates
    // visible.
    initUi();
}

void WidgetLoginAndSignUp::setupUi()
{
    SettingsStyle::initResources();
    setObjectName(QStringLiteral("WidgetLoginAndSignUp"));
    setWindowTitle(QStringLiteral("Form"));
    // The main window's page area, like every other page in it; the panel sits in its middle.
    resize(1080, 895);
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral(
        "QWidget#WidgetLoginAndSignUp { background-color: rgb(41,41,41);"
        " background-image: url(:/images/img_window_bg.png); background-position: center; }"
        "QLabel { color: #A1A1A1; font-size: 13px; background: transparent; }"
        "QLineEdit { background-color: rgb(30,30,30); color: #DBDBDB; font-size: 14px; border: none;"
        " border-radius: 3px; padding-left: 8px; }"
        "QPushButton#btnLogin { color: black; font-size: 14px; font-weight: bold; background-color: rgb(255,153,0);"
        " border: none; border-radius: 3px; }"
        "QPushButton#btnLogin:disabled { color: rgb(50,50,50); background-color: rgba(255,153,0,30%); }"
        "QPushButton#btnForgetPassword { color: #A1A1A1; border: none; background: transparent; font-size: 12px; }"
        "QPushButton#btnModeSignUp { color: rgb(255,153,0); border: none; background: transparent; font-size: 12px; }"
        "QPushButton#btnFacebookLogin { border: none; border-radius: 3px; background-color: rgb(24,119,241);"
        " image: url(:/images/img_facebook_login_large.png); }"
        "QLabel#lblEmailErrorMsg, QLabel#lblPasswordErrorMsg, QLabel#lblErrorMsg { color: rgb(255,70,70); font-size: "
        "12px; }"
        "QWidget#lineAccount, QWidget#linePassword { background-color: rgb(255,70,70); }"));

    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("widgetLoginPanel"));
    // (1080 − 360) / 2 = 360 and (895 − 520) / 2 = 187 centre the panel.
    panel->setGeometry((1080 - 360) / 2, (895 - 520) / 2, 360, 520);
    // An empty style leaves the label to the page's QLabel rule.
    auto label
        = [panel](const char *name, const QString &text, const QRect &geometry, const QString &style = QString()) {
              auto *l = new QLabel(text, panel);
              l->setObjectName(QLatin1String(name));
              l->setGeometry(geometry);
              if (!style.isEmpty())
                  l->setStyleSheet(style);
              return l;
          };
    // An error row holds an icon and a text label; rows are created visible, and initUi hides
    // them.
    auto errorRow = [panel](const char *name, const char *labelName, const QString &text, int y) {
        auto *row = new QWidget(panel);
        row->setObjectName(QLatin1String(name));
        row->setGeometry(0, y, 360, 20);
        auto *icon = new QLabel(row);
        icon->setPixmap(QPixmap(QStringLiteral(":/images/component_input_error.png")));
        icon->setGeometry(0, 2, 16, 16);
        auto *l = new QLabel(text, row);
        l->setObjectName(QLatin1String(labelName));
        l->setGeometry(22, 0, 330, 20);
        return row;
    };
    // WA_StyledBackground lets the page's red background rule paint this plain QWidget.
    auto redLine = [panel](const char *name, int y) {
        auto *line = new QWidget(panel);
        line->setObjectName(QLatin1String(name));
        line->setAttribute(Qt::WA_StyledBackground);
        line->setGeometry(0, y, 360, 2);
        return line;
    };

    label("lblMessage_1", tr("LAB_LOGIN_MEMBRRSHIP_IFO1"), QRect(0, 0, 360, 28),
        QStringLiteral("color: white; font-size: 20px; font-weight: bold;"));
    label("lblMessage_2", tr("LAB_LOGIN_MEMBERSHIP_IFO2"), QRect(0, 32, 360, 20));
    label("lblAccount", tr("LAB_SET_ACCOUNT"), QRect(0, 74, 360, 20));
    edAccount = new QLineEdit(panel);
    edAccount->setObjectName(QStringLiteral("edAccount"));
    edAccount->setGeometry(0, 98, 360, 34);
    lineAccount = redLine("lineAccount", 132);
    widgetEmailError = errorRow("widgetEmailError", "lblEmailErrorMsg", tr("LAB_FORMAT_ERROR"), 138);
    label("lblPassword", tr("LAB_PASSWORD"), QRect(0, 166, 360, 20));
    edPassword = new QLineEdit(panel);
    edPassword->setObjectName(QStringLiteral("edPassword"));
    edPassword->setGeometry(0, 190, 360, 34);
    // The echo mode and input hints keep the password masked and out of case fixes and text
    // prediction.
    edPassword->setEchoMode(QLineEdit::Password);
    edPassword->setInputMethodHints(
        Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText);
    linePassword = redLine("linePassword", 224);
    widgetPasswordError = errorRow("widgetPasswordError", "lblPasswordErrorMsg", tr("LAB_NOT_GOOD_ENOUGH"), 230);
    ckbAutoLogin = new QCheckBox(tr("LAB_KEEP_LOGIN"), panel);
    ckbAutoLogin->setObjectName(QStringLiteral("ckbAutoLogin"));
    ckbAutoLogin->setGeometry(0, 260, 200, 24);
    // Checked by default; updateKeepAutoLogin can later change it without emitting anything.
    ckbAutoLogin->setChecked(true);
    ckbAutoLogin->setFocusPolicy(Qt::NoFocus);
    ckbAutoLogin->setStyleSheet(DialogStyle::checkBoxIndicator() + QStringLiteral("QCheckBox { font-size: 12px; }"));
    btnForgetPassword = new QPushButton(tr("LAB_FORGET_PASSWORD"), panel);
    btnForgetPassword->setObjectName(QStringLiteral("btnForgetPassword"));
    btnForgetPassword->setGeometry(220, 260, 140, 24);
    btnForgetPassword->setFlat(true);
    btnForgetPassword->setFocusPolicy(Qt::NoFocus);
    widgetLoginError = errorRow("widgetLoginError", "lblErrorMsg", tr("LAB_ACCOUNT_INVALID"), 292);
    // Kept so showLoginErrorMsg can set the text; it is found by name inside its row.
    lblErrorMsg = widgetLoginError->findChild<QLabel *>(QStringLiteral("lblErrorMsg"));
    btnLogin = new QPushButton(tr("LAB_LOGIN"), panel);
    btnLogin->setObjectName(QStringLiteral("btnLogin"));
    btnLogin->setGeometry(0, 320, 360, 38);
    // Starts disabled; only the two text handlers enable it.
    btnLogin->setEnabled(false);
    label("lblNotMember", tr("LAB_MEMBER_NOT_YET"), QRect(0, 368, 200, 24));
    btnModeSignUp = new QPushButton(tr("LAB_JOIN_MEMBER"), panel);
    btnModeSignUp->setObjectName(QStringLiteral("btnModeSignUp"));
    btnModeSignUp->setGeometry(200, 368, 160, 24);
    btnModeSignUp->setFlat(true);
    btnModeSignUp->setFocusPolicy(Qt::NoFocus);
    label("lblOther", tr("LAB_LOGIN_OTHER_WAY"), QRect(0, 414, 360, 20));
    btnFacebookLogin = new QPushButton(panel);
    btnFacebookLogin->setObjectName(QStringLiteral("btnFacebookLogin"));
    btnFacebookLogin->setGeometry(0, 442, 360, 40);
    // Connects each on_name_signal slot to the descendant of that name, so it must run after every
    // child exists.
    QMetaObject::connectSlotsByName(this);
}

void WidgetLoginAndSignUp::initUi()
{
    widgetEmailError->hide();
    widgetPasswordError->hide();
    widgetLoginError->hide();
    lineAccount->hide();
    linePassword->hide();
    edAccount->setPlaceholderText(tr("LAB_EMAIL"));
    edPassword->setPlaceholderText(tr("LAB_AT_LEAST_8"));
    btnFacebookLogin->setFocus();
}

bool WidgetLoginAndSignUp::isEmailAddrValidate(const QString &address)
{
    static const QRegularExpression rule(
        QStringLiteral(R"(\A\b[A-Z0-9._%+-]+@[A-Z0-9.-]+\.[A-Z]{2,4}\b\z)"), QRegularExpression::CaseInsensitiveOption);
    return rule.match(address).hasMatch();
}

void WidgetLoginAndSignUp::on_edAccount_textChanged(const QString &text)
{
    const bool valid = isEmailAddrValidate(text);
    const int length = edPassword->text().size();
    // A non-empty invalid address shows the error row and red line and disables the button,
    // whatever the password is. An empty address hides the error, but the button stays off because
    // the empty string does not match.
    if (!text.isEmpty() && !valid) {
        widgetEmailError->show();
        lineAccount->show();
        btnLogin->setEnabled(false);
        return;
    }
    widgetEmailError->hide();
    lineAccount->hide();
    // The button needs a valid email and at least kMinPasswordLength password characters; the
    // password handler applies the same rule.
    btnLogin->setEnabled(valid && length >= kMinPasswordLength);
}

void WidgetLoginAndSignUp::on_edPassword_textChanged(const QString &text)
{
    const bool valid = isEmailAddrValidate(edAccount->text());
    const int length = text.size();
    // Mirrors the account check: a non-empty password shorter than the minimum shows its error and
    // disables the button. An empty password shows no error and falls through to the shared rule.
    if (!text.isEmpty() && length < kMinPasswordLength) {
        widgetPasswordError->show();
        linePassword->show();
        btnLogin->setEnabled(false);
        return;
    }
    widgetPasswordError->hide();
    linePassword->hide();
    btnLogin->setEnabled(valid && length >= kMinPasswordLength);
}

void WidgetLoginAndSignUp::on_ckbAutoLogin_clicked(bool checked)
{
    // clicked fires only on user clicks, not on setChecked, so updateKeepAutoLogin never sends
    // this code.
    emit eventDidDispatch(this, CodeKeepLogin, checked);
}

void WidgetLoginAndSignUp::updateKeepAutoLogin(bool keep)
{
    // The blocker stays active until the function returns and mutes every signal of the box,
    // toggled included, while the state is set from outside.
    const QSignalBlocker block(ckbAutoLogin);
    ckbAutoLogin->setChecked(keep);
}

void WidgetLoginAndSignUp::clearPassword()
{
    // Through the text check, which decides the button.
    edPassword->clear();
}

void WidgetLoginAndSignUp::showEmail(const QString &email)
{
    // Through the text check too.
    if (!email.isEmpty())
        edAccount->setText(email);
}

void WidgetLoginAndSignUp::on_btnLogin_clicked()
{
    // Clears any earlier failure before the new attempt.
    widgetLoginError->hide();
    QVariantList entries;
    // kLoginEntries slots, all null except the email and password positions, so the receiver reads
    // each value by its fixed index.
    entries.reserve(kLoginEntries);
    for (int i = 0; i < kLoginEntries; ++i)
        entries.append(QVariant());
    entries[kEmailEntry] = edAccount->text();
    entries[kPasswordEntry] = edPassword->text();
    emit eventDidDispatch(this, CodeLogin, entries);
}

void WidgetLoginAndSignUp::on_btnFacebookLogin_clicked()
{
    // The value 0 carries nothing.
    emit eventDidDispatch(this, CodeFacebookLogin, 0);
}

void WidgetLoginAndSignUp::showLoginErrorMsg()
{
    // The row stays visible until the next sign-in click hides it.
    lblErrorMsg->setText(tr("LAB_ACCOUNT_INVALID"));
    widgetLoginError->show();
}

void WidgetLoginAndSignUp::openSitePage(const QString &path)
{
    // Nothing opens when no site is configured; the path is only logged.
    const QString site = CommonSettingController::getInstance()->getWebSiteUrl();
    if (site.isEmpty()) {
        qCInfo(lcLoginPage) << "no web site configured; nothing opened for" << path;
        return;
    }
    QUrl url(site);
    // setPath replaces any path the configured site had, while its scheme, host and query are
    // kept.
    url.setPath(path);
    DesktopOpener::instance()->openUrl(url);
}

void WidgetLoginAndSignUp::on_btnModeSignUp_clicked()
{
    openSitePage(QStringLiteral("/sign-up"));
}

void WidgetLoginAndSignUp::on_btnForgetPassword_clicked()
{
    openSitePage(QStringLiteral("/forgot-password"));
}

bool WidgetLoginAndSignUp::eventFilter(QObject *watched, QEvent *event)
{
    // The cursor is set on the whole page, not the button, so it changes while the pointer is over
    // either link and returns on leaving. Returning true consumes Enter and Leave, so the buttons
    // never receive them.
    if (watched == btnForgetPassword || watched == btnModeSignUp) {
        if (event->type() == QEvent::Enter) {
            setCursor(Qt::PointingHandCursor);
            return true;
        }
        if (event->type() == QEvent::Leave) {
            setCursor(Qt::ArrowCursor);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

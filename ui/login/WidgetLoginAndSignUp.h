#pragma once

#include <QVariant>
#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The member login page: e-mail and password checked as they are typed, "keep me logged
// in", Facebook sign-in, and the join and forgotten-password links. Every decision leaves as
// a code (1100 keep login, 1101 log in, 1102 Facebook); the requests are made elsewhere.
class WidgetLoginAndSignUp : public QWidget {
    Q_OBJECT
public:
    static constexpr int CodeKeepLogin = 1100;
    static constexpr int CodeLogin = 1101;
    static constexpr int CodeFacebookLogin = 1102;
    static constexpr int kLoginEntries = 50;
    static constexpr int kEmailEntry = 26;
    static constexpr int kPasswordEntry = 27;
    static constexpr int kMinPasswordLength = 6;

    explicit WidgetLoginAndSignUp(QWidget *parent = nullptr);

    void initUi();
    static bool isEmailAddrValidate(const QString &address);

public slots:
    void showLoginErrorMsg();
    void updateKeepAutoLogin(bool keep);
    // The e-mail stays; "Log In" waits for a password again.
    void clearPassword();
    // The address the member signed in with, however they did (typed here, or kept from an
    // earlier run and never typed in this one); an empty one leaves the field as it is.
    void showEmail(const QString &email);

signals:
    void eventDidDispatch(QObject *sender, int code, const QVariant &value);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private slots:
    void on_btnModeSignUp_clicked();
    void on_edAccount_textChanged(const QString &text);
    void on_edPassword_textChanged(const QString &text);
    void on_ckbAutoLogin_clicked(bool checked);
    void on_btnLogin_clicked();
    void on_btnForgetPassword_clicked();
    void on_btnFacebookLogin_clicked();

private:
    void setupUi();
    void openSitePage(const QString &path);

    QLineEdit *edAccount = nullptr;
    QLineEdit *edPassword = nullptr;
    QWidget *lineAccount = nullptr;
    QWidget *linePassword = nullptr;
    QWidget *widgetEmailError = nullptr;
    QWidget *widgetPasswordError = nullptr;
    QWidget *widgetLoginError = nullptr;
    QLabel *lblErrorMsg = nullptr;
    QCheckBox *ckbAutoLogin = nullptr;
    QPushButton *btnForgetPassword = nullptr;
    QPushButton *btnModeSignUp = nullptr;
    QPushButton *btnLogin = nullptr;
    QPushButton *btnFacebookLogin = nullptr;
};

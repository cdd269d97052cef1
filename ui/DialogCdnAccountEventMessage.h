#pragma once

#include <QDialog>

class QLabel;
class QPushButton;
class QStackedWidget;

// The settings window's account notices: a limit reached, a deletion to confirm, the main
// account that cannot go, or no account signed in. Only the deletion page offers Cancel;
// the caller reads comfirm() after the run.
class DialogCdnAccountEventMessage : public QDialog {
    Q_OBJECT
public:
    enum EVENT : int {
        YtAccountFull = 0,
        TwAccountFull = 1,
        SlobsAccountFull = 2,
        DeleteAccount = 3,
        DeleteMainAccount = 4,
        ObsAccountFull = 5,
        NoAccount = 6,
    };

    DialogCdnAccountEventMessage(EVENT event, QWidget *parent = nullptr);
    ~DialogCdnAccountEventMessage() override;

    void changePage(QWidget *page);
    bool comfirm() const { return m_confirmed; }

private slots:
    void on_btnOk_clicked();
    void on_btnCancel_clicked();

private:
    void setupUi();
    void retranslateUi();
    QWidget *pageOf(EVENT event) const;

    bool m_confirmed = false;

    QLabel *lblTitle = nullptr;
    QStackedWidget *stackedWidget = nullptr;
    QWidget *pageYtAccountFull = nullptr;
    QWidget *pageTwAccountFull = nullptr;
    QWidget *pageSlobsAccountFull = nullptr;
    QWidget *pageObsAccountFull = nullptr;
    QWidget *pageDeleteAccount = nullptr;
    QWidget *pageDeleteMainAccount = nullptr;
    QWidget *pageNoAccount = nullptr;
    QLabel *lbYtlInfo = nullptr;
    QLabel *lbTwlInfo = nullptr;
    QLabel *lbTwlInfo_2 = nullptr;
    QLabel *lbObslInfo = nullptr;
    QLabel *lblDeleteInfo1 = nullptr;
    QLabel *lblDeleteInfo = nullptr;
    QLabel *lblDMAInfo = nullptr;
    QLabel *lblEvent_5 = nullptr;
    QLabel *lblLine1 = nullptr;
    QLabel *lblLine2 = nullptr;
    QPushButton *btnOk = nullptr;
    QPushButton *btnCancel = nullptr;
};

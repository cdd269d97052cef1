#pragma once

#include <QDialog>
#include <QStringList>
#include <QVariant>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The main page's one question dialog: a profile name (add, copy, rename) or a
// confirmation (delete or restore a profile, delete a button, overwrite buttons). It acts on
// nothing itself: on OK it reports the change with the kind's code and a parameter list.
class DialogProfileEventMessage : public QDialog {
    Q_OBJECT
public:
    // The kinds the dialog is opened for, which are also the codes it reports.
    enum EVENT : int {
        EVENT_DELETE_PLUGIN = 402,
        EVENT_OVERWRITE_PLUGIN = 408,
        EVENT_CREATE_WIDGETS_PROFILE = 550,
        EVENT_COPY_WIDGETS_PROFILE = 551,
        EVENT_DELETE_WIDGETS_PROFILE = 552,
        EVENT_RENAME_WIDGETS_PROFILE = 553,
        EVENT_RESTORE_WIDGETS_PROFILE = 556,
        EVENT_CREATE_MIXER_PROFILE = 558,
        EVENT_COPY_MIXER_PROFILE = 559,
        EVENT_DELETE_MIXER_PROFILE = 560,
        EVENT_RENAME_MIXER_PROFILE = 561,
        EVENT_RESTORE_MIXER_PROFILE = 564,
        EVENT_SET_PLUGIN_DELETE_TIP = 1000,
        EVENT_SET_PLUGIN_OVERWRITE_TIP = 1001,
    };
    // The modal result after OK on a button kind.
    static constexpr int kPluginResult = 900;
    // Size of the parameter list and the positions this dialog fills.
    static constexpr int kParamCount = 50;
    static constexpr int kParamTitle = 2;
    static constexpr int kParamProfileId = 18;
    static constexpr int kParamInstanceId = 20;
    static constexpr int kParamInstanceIds = 21;

    DialogProfileEventMessage(QWidget *parent, int kind, const QStringList &list, const QString &name);
    ~DialogProfileEventMessage() override;

signals:
    void eventDidDispatch(QObject *sender, int code, QVariant value);

private slots:
    void on_btnOk_clicked();
    void on_btnCancel_clicked();
    void on_ckbAskTip_clicked(bool checked);
    void on_ckbAskTipText_clicked(bool checked);

private:
    void setupUi();
    void retranslateUi();
    void setupKind();
    bool isNameKind() const;
    // The delete question, naming the profile or plug-in when it has a name.
    QString deleteQuestion() const;
    void sendAskTip(bool checked);

    int m_kind;
    QStringList m_list;
    QString m_name;

    QWidget *widgetTitlebar = nullptr;
    QLabel *lblTitle = nullptr;
    QWidget *widgetAddEdit = nullptr;
    QLabel *lblProfileName = nullptr;
    QLineEdit *edProfileName = nullptr;
    QWidget *widgetDeleteRestore = nullptr;
    QLabel *imgEvent = nullptr;
    QLabel *lblInfo1 = nullptr;
    QLabel *lblInfo2 = nullptr;
    QCheckBox *ckbAskTip = nullptr;
    QCheckBox *ckbAskTipText = nullptr;
    QPushButton *btnOk = nullptr;
    QPushButton *btnCancel = nullptr;
};

#pragma once

#include "plugins/base/ButtonSettingsPage.h"

#include <QJsonObject>
#include <QPoint>
#include <QRect>
#include <QSize>

class QCheckBox;

// The settings page of every Spotify button: the pattern's page under the family's names,
// with an off side (tabs shown only by the members that switch sides), the warning line
// that says why the key cannot act, and the go-to-settings button. It never talks to the
// hub: its edits go out as signals, and the plug-in and face tell it the button's state.
class SpotifyPropertyPage : public ButtonSettingsPage {
    Q_OBJECT
public:
    struct Member {
        QString objectName;
        QString defaultImage;
        QSize selectDeviceSize;
        QString onPictureAction;
        QString offPictureAction;
        QString repeatOffPictureAction; // members with a third side only
        bool showTabs = false;
        // The frame's values that differ between the page kinds.
        QString pageStyle;
        const char *kindKey = "LAB_PLUGIN_HOTKEY";
        QString sizeText = QStringLiteral("1 x 1");
        QRect previewRect { 73, 61, 75, 54 };
        QSize gifBox { 75, 54 };
        float gifThreshold = 0; // 0: the box's own ratio
        QRect warningRect { 286, 64, 318, 22 };
        QPoint gotoPos { 610, 64 };
        int initialState = 1;
        bool editing = true; // captions, picture edit and tabs; hidden for good when false
        // The tabs' tool tips, keys of the page's own context.
        const char *onTipKey = "LAB_TIP_ON";
        const char *offTipKey = "LAB_TIP_OFF";
    };
    enum Side { OnSide = 0, OffSide = 1, RepeatOffSide = 2 };

    explicit SpotifyPropertyPage(const Member &member, QWidget *parent = nullptr);
    ~SpotifyPropertyPage() override;

    // The button's instance id, under which the page files its pictures when it goes.
    void setInstanceId(const QString &id) { m_strUuid = id; }
    QString instanceId() const { return m_strUuid; }
    void showWidgetUi(QJsonObject &settings);
    int shownState() const { return m_shownState; }
    virtual void SpotifyStateChanged(int state);
    bool UpdateLabelImage(QLabel *label, const QString &path, QMovie *&current);
    QString warningText() const;
    QSize warningSize() const;
    bool isGotoLoginVisible() const;
    QMovie *onAnimation() const { return m_movies[OnSide]; }
    QMovie *offAnimation() const { return m_movies[OffSide]; }
    QMovie *animation(Side side) const { return m_movies[side]; }

public slots:
    virtual void setWarningZeroDevice(bool zeroDevice);

signals:
    void titleDidChange(const QString &title);
    void titleOffDidChange(const QString &title);
    void imageDidChange(const QString &path);
    void imageOffDidChange(const QString &path);
    void settingOpenLedSettingPage();

protected slots:
    void on_btnPluginImageEdit_clicked();
    void on_txtEditPluginTitle_textEdited(const QString &text);
    void on_txtEditPluginTitleOff_textEdited(const QString &text);
    void on_onTabClickArea_clicked();
    void on_offTabClickArea_clicked();
    void on_pushButtonGotoLogin_clicked();

protected:
    // A translation key in the concrete page's context, which the member names: while this
    // class's constructor runs, the object's class is still this base, which no catalogue holds.
    QString text(const char *key) const;
    // Shows one side of the page (the view only; the button's state does not change).
    virtual void showSide(Side side);
    virtual void setTabColours(Side side);
    // The side the picture edit applies to: the one whose preview shows.
    virtual Side editedSide() const;
    virtual void emitImage(Side side, const QString &path);
    QLabel *preview(Side side) const;
    // Gives the warning line the form's room, taller where its text wraps to more lines than
    // that holds (a translation in its own font may).
    void fitWarning(const QSize &room);

    const Member m_member;
    QLabel *background = nullptr;
    QLabel *imgPluginImageOff = nullptr;
    QLabel *lblPluginImageTextOff = nullptr;
    QLabel *onTab = nullptr;
    QLabel *offTab = nullptr;
    QLineEdit *txtEditPluginTitleOff = nullptr;
    QLabel *lblUnconnectWarning = nullptr;
    QPushButton *pushButtonGotoLogin = nullptr;
    QCheckBox *ckbLedSwitch = nullptr;
    QWidget *ledRow = nullptr;
    // The base pattern's controls under this page's names.
    QPushButton *btnPluginImageEdit = nullptr;
    QPushButton *onTabClickArea = nullptr;
    QPushButton *offTabClickArea = nullptr;
    QLineEdit *txtEditPluginTitle = nullptr;

    QString m_strUuid;
    QString m_produced[3];
    QLabel *m_previews[3] = {};
    // Pictures this page built before the last ones; the store's clean-up decides whether they go.
    QStringList m_replaced;
    QMovie *m_movies[3] = {};
    int m_shownState;
};

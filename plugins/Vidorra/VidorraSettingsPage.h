#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

class DelegateGoogleAnalytics;
class QLabel;
class QLineEdit;
class QPushButton;

// What the recorder buttons' settings pages share: the key card with its preview (one look,
// or on and off looks with their tabs), the title edits, the picture edit through the file
// chooser and the icon builder, and the warning while the recorder cannot be reached.
// Pictures chosen here are filed for the store's clean-up when the page goes, never deleted
// at once: a copied button may still show one.
class VidorraSettingsPage : public QWidget {
    Q_OBJECT
public:
    // context: the translation context of the page's texts (its class name).
    VidorraSettingsPage(const char *context, bool twoLooks, QWidget *parent = nullptr);
    ~VidorraSettingsPage() override;

    void setInstanceId(const QString &id) { m_instanceId = id; }
    QString instanceId() const { return m_instanceId; }
    void SetDelegateGAPtr(DelegateGoogleAnalytics *analytics) { m_analytics = analytics; }
    // Each page's own: the UI payload put on its widgets.
    virtual void showWidgetUi(const QJsonObject &ui) { Q_UNUSED(ui) }
    void setConnectState(bool connected);
    bool onTabShown() const;

signals:
    void titleDidChange(const QString &title);
    void titleOffDidChange(const QString &title);
    void imageDidChange(const QString &path);
    void imageOffDidChange(const QString &path);

public slots:
    void on_btnPluginImageEdit_clicked();
    void on_txtEditPluginTitle_textEdited(const QString &text);
    void on_txtEditPluginTitleOff_textEdited(const QString &text);
    void on_onTabClickArea_clicked();
    void on_offTabClickArea_clicked();

protected:
    QString text(const char *key) const;
    // Puts the common keys of a UI payload on the page's widgets.
    void showCommon(const QJsonObject &payload);
    void showTab(bool on);
    // A title edit and a new picture, after the preview shows them; pages add their own work.
    virtual void titleEdited(bool on, const QString &title);
    virtual void imageChosen(bool on, const QString &path);
    // The usage action of a new picture (empty: none reported).
    virtual QString pictureAction(bool on) const = 0;
    // Connects the slots by name once every child exists.
    void finishForm();

    QLabel *background = nullptr;
    QWidget *widgetPluginImageBar = nullptr;
    QLabel *lblPluginImageBarHotkey = nullptr;
    QLabel *lblPluginImageBarHotkeySize = nullptr;
    QLabel *imgPluginImage = nullptr;
    QLabel *imgPluginImageOff = nullptr;
    QLabel *lblPluginImageText = nullptr;
    QLabel *lblPluginImageTextOff = nullptr;
    QPushButton *btnPluginImageEdit = nullptr;
    QLabel *onTab = nullptr;
    QLabel *offTab = nullptr;
    QPushButton *onTabClickArea = nullptr;
    QPushButton *offTabClickArea = nullptr;
    QLabel *lblPluginTitle = nullptr;
    QLineEdit *txtEditPluginTitle = nullptr;
    QLineEdit *txtEditPluginTitleOff = nullptr;
    QLabel *lblUnconnectWarning = nullptr;
    DelegateGoogleAnalytics *m_analytics = nullptr;
    // The pictures made in this page: the current ones and every earlier one.
    QString m_newOnImage;
    QString m_newOffImage;
    QStringList m_earlierImages;

private:
    const char *m_context;
    QString m_instanceId;
};

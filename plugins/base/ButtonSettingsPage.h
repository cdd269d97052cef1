#pragma once

#include <QMovie>
#include <QWidget>

class DelegateGoogleAnalytics;
class QLabel;
class QLineEdit;
class QPushButton;

// The settings page of a two-state button: the button card with its preview, the state
// buttons that choose which state's title and picture are edited, and the title editor.
// Members add their own controls in the right column and call finishForm() last. The page
// reports only the user's edits; values set through its setters emit nothing.
class ButtonSettingsPage : public QWidget {
    Q_OBJECT
public:
    // offPictureLabel/onPictureLabel: the usage-report labels of a new picture per state.
    ButtonSettingsPage(const QString &objectName, const QString &offPictureLabel, const QString &onPictureLabel,
        QWidget *parent = nullptr);
    ~ButtonSettingsPage() override;

    void setName(const QString &name);
    void setSize(const QString &size);
    void setOffTitle(const QString &title);
    void setOnTitle(const QString &title);
    void setOffImage(const QString &path);
    void setOnImage(const QString &path);
    // The preview: the face's fitting, then scaled to the preview's size.
    void setImage(const QString &path);
    void SetDelegateGAPtr(DelegateGoogleAnalytics *analytics) { m_analytics = analytics; }

    QString offTitle() const { return m_offTitle; }
    QString onTitle() const { return m_onTitle; }
    QString offImage() const { return m_offImage; }
    QString onImage() const { return m_onImage; }

signals:
    void offTitleDidChange(const QString &title);
    void onTitleDidChange(const QString &title);
    void offImageDidChange(const QString &path);
    void onImageDidChange(const QString &path);
    void settingDidChange();

protected slots:
    void on_leTitle_textEdited(const QString &text);
    void on_btnOff_clicked(bool checked);
    void on_btnOn_clicked(bool checked);
    void on_btnImageEdit_clicked();

protected:
    // Connects the slots by name once every child exists.
    void finishForm();
    void setStateToolTips(const QString &off, const QString &on);
    // A translation key in the member page's context.
    QString text(const char *key) const;

    QWidget *widget = nullptr;
    QLabel *lblName = nullptr;
    QLabel *lblSize = nullptr;
    QLabel *imgPluginImage = nullptr;
    QLabel *lblPluginImageText = nullptr;
    QPushButton *btnImageEdit = nullptr;
    QPushButton *btnOff = nullptr;
    QPushButton *btnOn = nullptr;
    QLabel *lblTitle = nullptr;
    QLineEdit *leTitle = nullptr;
    DelegateGoogleAnalytics *m_analytics = nullptr;

private:
    void showState(bool on);

    QString m_offTitle;
    QString m_onTitle;
    QString m_offImage;
    QString m_onImage;
    QString m_offPictureLabel;
    QString m_onPictureLabel;
    QMovie m_movie;
};

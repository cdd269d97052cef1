#pragma once

#include "plugins/base/ButtonSettingsPage.h"

#include <QJsonObject>
#include <QStringList>

// The settings page every system button shares: the picture card with its chooser, the title
// row, and the button's own rows beside them (members add them at 286, 64 and below). The page
// stores nothing: every edit goes out through callbackToSaveProfile with the whole settings
// object ("Title", "ImagePath" and the member's own keys).
class SystemSettingsPage : public ButtonSettingsPage {
    Q_OBJECT
public:
    // headingKey: the UI payload key of the picture bar's heading; pictureLabel: the usage
    // action of a new picture ("" reports nothing); logText: the save's debug line.
    SystemSettingsPage(const QString &objectName, const QString &headingKey, const QString &pictureLabel,
        const QString &logText, QWidget *parent = nullptr);
    ~SystemSettingsPage() override;

    void setInstanceId(const QString &id) { m_instanceId = id; }
    // Fills the page from a UI payload {"payload": {widget name: text}} and, unless the member
    // says otherwise, ends with one save.
    void showWidgetUi(QJsonObject &uiPayload);
    void saveProfile();

    QString title() const { return m_title; }
    QString imagePath() const { return m_imagePath; }
    QString lastBuiltImage() const { return m_lastBuiltImage; }

signals:
    void titleDidChange(const QString &title);
    void imageDidChange(const QString &path);
    void callbackToSaveProfile(QJsonObject &settings);

protected:
    // The member's values from the payload (always) and its own rows (form present).
    virtual void readOwn(const QJsonObject &payload) { Q_UNUSED(payload) }
    virtual void fillOwn(const QJsonObject &payload) { Q_UNUSED(payload) }
    virtual void writeOwn(QJsonObject &settings) const { Q_UNUSED(settings) }
    virtual bool savesOnFill() const { return true; }
    // The picture the page shows for the given payload (the media-key page picks one of seven).
    virtual QString pictureOf(const QJsonObject &payload) const;
    // A new picture from the chooser becomes the member's picture (the media-key page keeps one
    // per action).
    virtual void pictureChosen(const QString &path) { m_imagePath = path; }
    // Label and field of a member row at the right column's next free place.
    QLabel *ownLabel(const QString &objectName, int y = 64);

    QString m_title;
    QString m_imagePath;
    // Whether the settings hold one "ImagePath" (the media-key page saves one per action).
    bool m_singleImage = true;

private slots:
    void titleEdited(const QString &title);
    void pictureBuilt(const QString &path);

private:
    QString m_instanceId;
    QString m_headingKey;
    QString m_logText;
    QString m_lastBuiltImage;
    // Every picture built here; the store's clean-up decides which of them go.
    QStringList m_builtImages;
};

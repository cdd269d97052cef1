#pragma once

#include "plugins/System/SystemSettingsPage.h"

class QLineEdit;

// The open-web-address button's page: the address line saves on every keystroke, taken as
// typed (no trimming, no scheme added).
class WidgetPluginOpenUrl : public SystemSettingsPage {
    Q_OBJECT
public:
    explicit WidgetPluginOpenUrl(QWidget *parent = nullptr);

    QString url() const { return m_url; }

signals:
    void urlDidChange(const QString &url);

protected slots:
    void on_txtEditPluginURL_textEdited(const QString &text);

protected:
    // For the group button's older form of this page.
    WidgetPluginOpenUrl(const QString &objectName, const QString &pictureLabel, const QString &logText,
        QWidget *parent);
    void readOwn(const QJsonObject &payload) override;
    void fillOwn(const QJsonObject &payload) override;
    void writeOwn(QJsonObject &settings) const override;

    QLabel *lblPluginOpenUrl = nullptr;
    QLineEdit *txtEditPluginURL = nullptr;

private:
    QString m_url;
};

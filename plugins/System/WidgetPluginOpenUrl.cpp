/*
 * Builds the open-web-address page: one label and one address line. readOwn keeps the stored
 * address, fillOwn shows it, writeOwn returns it as Url, and each user edit emits, stores and
 * saves the typed text.
 */
#include "plugins/System/WidgetPluginOpenUrl.h"

#include <QLabel>
#include <QLineEdit>

WidgetPluginOpenUrl::WidgetPluginOpenUrl(QWidget *parent)
    : WidgetPluginOpenUrl(QStringLiteral("WidgetPluginOpenUrl"), QStringLiteral("PluginSystemWebsite"),
        QStringLiteral("[Plugin Open URL][property][save profile]"), parent)
{
}

// Subclasses pass their own object name, picture label and log text here; the public constructor
// forwards the fixed values for this page.
WidgetPluginOpenUrl::WidgetPluginOpenUrl(
    const QString &objectName, const QString &pictureLabel, const QString &logText, QWidget *parent)
    : SystemSettingsPage(objectName, QStringLiteral("lblPluginImageBarHotkey"), pictureLabel, logText, parent)
{
    lblPluginOpenUrl = ownLabel(QStringLiteral("lblPluginOpenUrl"));
    lblPluginOpenUrl->setText(QStringLiteral("lblPluginOpenUrl"));
    txtEditPluginURL = new QLineEdit(this);
    txtEditPluginURL->setObjectName(QStringLiteral("txtEditPluginURL"));
    txtEditPluginURL->setGeometry(286, 84, 344, 22);
    txtEditPluginURL->setMinimumSize(344, 22);
    txtEditPluginURL->setAttribute(Qt::WA_MacShowFocusRect, false);
    txtEditPluginURL->setStyleSheet(QStringLiteral(
        "QLineEdit { background-color: #1E1E1E; color: #fff; font-size: 12px; padding: 0px 5px; border: none;"
        " border-radius: 3px; }"
        "QLineEdit:focus { border: 1px solid #FF9900; border-radius: 3px; }"));
    // Label and line show their object names as text until fillOwn replaces them.
    txtEditPluginURL->setText(QStringLiteral("txtEditPluginURL"));
    finishForm();
}

void WidgetPluginOpenUrl::readOwn(const QJsonObject &payload)
{
    m_url = payload.value(QStringLiteral("txtEditPluginURL")).toString();
}

void WidgetPluginOpenUrl::fillOwn(const QJsonObject &payload)
{
    lblPluginOpenUrl->setText(payload.value(QStringLiteral("lblPluginOpenUrl")).toString());
    // setText does not raise textEdited, so filling the page neither emits nor saves.
    txtEditPluginURL->setText(m_url);
}

void WidgetPluginOpenUrl::writeOwn(QJsonObject &settings) const
{
    settings.insert(QStringLiteral("Url"), m_url);
}

void WidgetPluginOpenUrl::on_txtEditPluginURL_textEdited(const QString &text)
{
    emit urlDidChange(text);
    m_url = text;
    saveProfile();
}

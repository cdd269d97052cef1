/*
 * Builds the open-file button's page: a path line and a chooser button. readOwn keeps the stored
 * full path, fillOwn shows only its file name in the line and makes the line read-only, and
 * writeOwn returns the full path as FilePath. A pick from the chooser emits the new path, stores
 * it, saves and updates the shown name.
 */
#include "plugins/System/WidgetPluginOpenFile.h"

#include "ui/ModalRunner.h"

#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>

WidgetPluginOpenFile::WidgetPluginOpenFile(QWidget *parent)
    : SystemSettingsPage(QStringLiteral("WidgetPluginOpenFile"), QStringLiteral("lblPluginImageBarHotkey"),
        QStringLiteral("PluginSystemAppFile"), QStringLiteral("Plugin open app file saveProfile:"), parent)
{
    lblPluginOpenFile = ownLabel(QStringLiteral("lblPluginOpenFile"));
    txtEditPluginFilePath = new QLineEdit(this);
    txtEditPluginFilePath->setObjectName(QStringLiteral("txtEditPluginFilePath"));
    txtEditPluginFilePath->setGeometry(286, 84, 316, 22);
    txtEditPluginFilePath->setMinimumSize(316, 22);
    txtEditPluginFilePath->setStyleSheet(QStringLiteral(
        "QLineEdit { background-color: #1E1E1E; color: rgb(161, 161, 161); font-size: 12px; padding: 0px 5px;"
        " border: none; border-radius: 3px; }"
        "QLineEdit:focus { border: 1px solid #FF9900; border-radius: 3px; }"));
    btnPluginOpenFile = new QPushButton(this);
    btnPluginOpenFile->setObjectName(QStringLiteral("btnPluginOpenFile"));
    btnPluginOpenFile->setGeometry(608, 84, 22, 22);
    btnPluginOpenFile->setStyleSheet(
        QStringLiteral("QPushButton { border: none; background-color: #1E1E1E; border-radius: 3px;"
                       " image: url(:/images/component_btn_point_n.png); }"
                       "QPushButton:hover { image: url(:/images/component_btn_point_m.png); }"
                       "QPushButton:pressed { image: url(:/images/component_btn_point_c.png); }"
                       "QPushButton:disabled { image: url(:/images/component_btn_point_d.png); }"
                       "QToolTip { color: #FFFFFF; background-color: #1E1E1E; border: 1px solid #000000; }"));
    finishForm();
}

void WidgetPluginOpenFile::readOwn(const QJsonObject &payload)
{
    m_filePath = payload.value(QStringLiteral("txtEditPluginFilePath")).toString();
}

void WidgetPluginOpenFile::fillOwn(const QJsonObject &payload)
{
    lblPluginOpenFile->setText(payload.value(QStringLiteral("lblPluginOpenFile")).toString());
    // Only the last path part is shown, e.g. "C:/Tools/app.exe" shows "app.exe"; an empty path
    // shows nothing.
    txtEditPluginFilePath->setText(QFileInfo(m_filePath).fileName());
    txtEditPluginFilePath->setReadOnly(true);
}

void WidgetPluginOpenFile::writeOwn(QJsonObject &settings) const
{
    settings.insert(QStringLiteral("FilePath"), m_filePath);
}

void WidgetPluginOpenFile::on_btnPluginOpenFile_clicked()
{
    // The dialog opens on the user's desktop folder and its filter accepts every file name through
    // the (*) pattern.
    const QString path = ModalRunner::getOpenFileName(this, text("LAB_FILTER_SELECT_FILES"),
        QStandardPaths::writableLocation(QStandardPaths::DesktopLocation),
        text("LAB_FILTER_FILES") + QStringLiteral("(*)"));
    // An empty result, as when the dialog is cancelled, leaves the stored path, the profile and
    // the line unchanged.
    if (path.isEmpty())
        return;
    // Listeners hear the new path before m_filePath holds it, so they must use the argument rather
    // than filePath().
    emit fileDidChange(path);
    m_filePath = path;
    saveProfile();
    txtEditPluginFilePath->setText(QFileInfo(path).fileName());
}

/*
 * Builds the group button's page from the web-address page, with no picture usage label and the
 * open-URL save log text. It then adds a dark backdrop behind the form and grey styles for the
 * fields.
 */
#include "plugins/System/WidgetPluginCreateGroup.h"

#include <QLabel>
#include <QLineEdit>

WidgetPluginCreateGroup::WidgetPluginCreateGroup(QWidget *parent)
    : WidgetPluginOpenUrl(QStringLiteral("WidgetPluginCreateGroup"), QString(),
        QStringLiteral("Plugin open URL saveProfile:"), parent)
{
    imgArea = new QLabel(widget);
    imgArea->setObjectName(QStringLiteral("imgArea"));
    imgArea->setGeometry(0, 0, 221, 188);
    imgArea->setStyleSheet(QStringLiteral("background-color: #1E1E1E; border-radius: 3px;"));
    // Lowered so that the backdrop sits under the form's other children.
    imgArea->lower();
    // The title and address fields share this style; a focused field gets an orange border.
    const QString fieldStyle = QStringLiteral(
        "QLineEdit { background-color: #1E1E1E; color: rgb(161, 161, 161); font-size: 12px; padding: 0px 0px 0px 6px;"
        " border: none; border-radius: 3px; }"
        "QLineEdit:focus { border: 1px solid #FF9900; border-radius: 3px; }");
    leTitle->setStyleSheet(fieldStyle);
    txtEditPluginURL->setStyleSheet(fieldStyle);
}

#pragma once

#include <QString>

// The settings window's look, shared by its pages and editors: grey 12-14 px texts on the
// dark panes, the combo boxes with the drop-down arrow, orange slider handles and scroll bars.
namespace SettingsStyle {

// Registers the settings pictures, the dialogs' pictures and the catalogues.
void initResources();

QString sectionTitle();
QString caption();
QString comboBox();
QString slider();
QString pushButton();
QString checkBox();
QString window();
QString iconButton(const QString &baseName);
// A service's icon and name on the sign-in buttons' dark plate.
QString serviceButton();

} // namespace SettingsStyle

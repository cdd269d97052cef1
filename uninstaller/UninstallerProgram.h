#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QTranslator;

// What the uninstaller decides before it shows a window: its mode, its data folder, its
// language and catalogue; and the one way it ends (a seam, so tests run it in process).
namespace UninstallerProgram {

enum class Mode { Uninstall, Consent };

// No argument at all: uninstall; any argument, whatever its value: consent.
Mode modeFor(const QStringList &arguments);

// Consent mode takes OrvelHub's name (so the data folder is OrvelHub's) and creates the
// folder; uninstall mode keeps its own. Returns the writable data folder.
QString prepareDataFolder(Mode mode);

// "AppLanguage" of group "Global" in <dataFolder>/ga.ini, read as text (never decoded by
// QSettings); "Unknown" becomes "en_US", or "zh_TW" on a zh_TW system. Any other language
// name is kept as it is. A file that is no regular file, is larger than any the programs
// write, or holds an encoded or escaped value or a language that is no language name is left
// aside with a warning, as if no language were stored.
QString chooseLanguage(const QString &dataFolder, const QString &systemLocaleName);

// <appDir>/../Resources/<language with '-' for '_'>.qm
QString catalogPath(const QString &appDir, const QString &language);

// Loads the catalogue (logging what it does) and installs the translator either way.
void installCatalog(QTranslator &translator, const QString &path);

// The folder the program's files are found from: the executable's, unless a test set one.
QString applicationDir();
void setApplicationDir(const QString &dir);

// Ends the program at once with status (std::exit unless a test installed another way).
void exitProgram(int status);
void setExitHandler(std::function<void(int)> handler);

// Registers the compiled-in pictures (they live in a static library); safe to repeat.
void initResources();

// The web host the privacy link points at, read (never written) from OrvelHub's settings.
QString webHost();

} // namespace UninstallerProgram

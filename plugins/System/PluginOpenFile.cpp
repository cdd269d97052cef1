/*
 * Opens a chosen path when triggered: a desktop entry is launched through gio, an executable ELF
 * program is started directly, and anything else goes to the desktop's default handler. The page's
 * fileDidChange signal sets m_filePath. applySettings fills title, image and m_shownPath from
 * stored settings and copies a non-empty stored path into m_filePath. uiPayload shows m_shownPath,
 * not m_filePath, in the page's path field.
 */
#include "plugins/System/PluginOpenFile.h"

#include "platform/AppLauncher.h"
#include "platform/DesktopOpener.h"
#include "plugins/System/WidgetIconPluginOpenFile.h"
#include "plugins/System/WidgetPluginOpenFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QUrl>

namespace {
Q_LOGGING_CATEGORY(lcOpenFile, "orvel.plugins.system.openfile")

const QString kDefaultTitle = QStringLiteral("App/File");
const QString kDefaultImage = QStringLiteral(":/images/mainpage_btn_app.png");

SystemButtonInfo openFileInfo()
{
    SystemButtonInfo info;
    info.defaultTitle = kDefaultTitle;
    info.defaultImage = kDefaultImage;
    info.createLabel = QStringLiteral("AppFile");
    info.executeLabel = QStringLiteral("AppFile");
    info.keyDownKey = QStringLiteral("success");
    info.keyDownText = QStringLiteral("test to show key down success message");
    info.headingKey = QStringLiteral("lblPluginImageBarHotkey");
    return info;
}

// A program of this system: executable, and an ELF image (files from FAT or NTFS media often
// carry the executable bit and must still open as documents).
bool isProgram(const QFileInfo &info)
{
    // Directories and non-executable files return here without the file being opened.
    if (!info.isFile() || !info.isExecutable())
        return false;
    QFile file(info.absoluteFilePath());
    // A file that cannot be read, or that is shorter than four bytes, counts as a document.
    return file.open(QIODevice::ReadOnly) && file.read(4) == QByteArray("\x7f" "ELF", 4);
}
} // namespace

const QString PluginOpenFile::kCategory = QStringLiteral("com.quorvex.system.openapp");

PluginOpenFile::PluginOpenFile(QObject *parent)
    : SystemButtonPlugin(new WidgetIconPluginOpenFile, new WidgetPluginOpenFile, openFileInfo())
    , m_title(kDefaultTitle)
    , m_imagePath(kDefaultImage)
{
    Q_UNUSED(parent)
}

void PluginOpenFile::setFilePath(const QString &path)
{
    m_filePath = path;
}

void PluginOpenFile::connectValueSignals()
{
    connect(static_cast<WidgetPluginOpenFile *>(page()), &WidgetPluginOpenFile::fileDidChange, this,
        &PluginOpenFile::setFilePath);
}

QJsonObject PluginOpenFile::uiPayload(bool initial) const
{
    QJsonObject ui = commonUi(m_title, m_imagePath);
    ui.insert(QStringLiteral("lblPluginOpenFile"), QCoreApplication::translate("PluginOpenFile", "LAB_PLUGIN_APP_FILE"));
    // The first payload leaves the path field empty.
    ui.insert(QStringLiteral("txtEditPluginFilePath"), initial ? QString() : m_shownPath);
    return ui;
}

void PluginOpenFile::applySettings(const QJsonObject &stored)
{
    const QString image = stored.value(QStringLiteral("ImagePath")).toString();
    m_imagePath = image.isEmpty() ? kDefaultImage : image;
    m_title = stored.contains(QStringLiteral("Title")) ? stored.value(QStringLiteral("Title")).toString()
                                                       : kDefaultTitle;
    // An empty stored path empties the page's line but keeps the path the button opens.
    m_shownPath = stored.value(QStringLiteral("FilePath")).toString();
    if (!m_shownPath.isEmpty())
        m_filePath = m_shownPath;
}

void PluginOpenFile::trigger(QJsonObject &reply)
{
    qCDebug(lcOpenFile) << "try to open file" << m_filePath;
    const QFileInfo info(m_filePath);
    // Only an absolute path is acted on: nothing stored can pass for an option.
    if (!m_filePath.isEmpty() && QDir::isAbsolutePath(m_filePath) && info.exists()) {
        // The comparison is case sensitive and looks at the text after the last dot, so
        // "app.DESKTOP" is opened as a document.
        if (info.suffix() == QLatin1String("desktop")) {
            AppLauncher::instance().startDetached(
                QStringLiteral("gio"), QStringList { QStringLiteral("launch"), m_filePath });
            return;
        }
        if (isProgram(info)) {
            // A started program or desktop entry returns without writing the reply and without a
            // usage report; only the document branch reports usage.
            AppLauncher::instance().startDetached(m_filePath, QStringList());
            return;
        }
        // The result of openUrl is not checked, so a document with no handler still reports usage
        // and success.
        DesktopOpener::instance()->openUrl(QUrl::fromLocalFile(m_filePath));
        executionReport(0);
    }
    reply.insert(QStringLiteral("success"), QStringLiteral("test to show key up success message"));
}

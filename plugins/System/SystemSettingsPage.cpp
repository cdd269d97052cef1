/*
 * Builds the settings page shared by the system buttons. showWidgetUi reads the title and picture
 * from a UI payload, lets the member read and fill its own rows through readOwn and fillOwn, and
 * usually ends with saveProfile. saveProfile builds "Title", optionally "ImagePath" and the
 * member's keys, and emits them through callbackToSaveProfile. Title edits and newly built
 * pictures each re-emit their change and save again. The destructor hands the pictures built here
 * to QrvMixerHelper, keyed by instance id.
 */
#include "plugins/System/SystemSettingsPage.h"

#include "profiles/QrvMixerHelper.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPushButton>

namespace {
Q_LOGGING_CATEGORY(lcSystemPage, "orvel.plugins.system.page")
}

SystemSettingsPage::SystemSettingsPage(const QString &objectName, const QString &headingKey,
    const QString &pictureLabel, const QString &logText, QWidget *parent)
    : ButtonSettingsPage(objectName, pictureLabel, pictureLabel, parent)
    , m_headingKey(headingKey)
    , m_logText(logText)
{
    resize(970, 228);
    setMinimumSize(970, 228);
    // One state only: the state switch of two-state buttons is not shown.
    btnOff->hide();
    btnOn->hide();
    leTitle->setAttribute(Qt::WA_MacShowFocusRect, false);
    // Only the off signals are wired, because the page shows one state.
    connect(this, &ButtonSettingsPage::offTitleDidChange, this, &SystemSettingsPage::titleEdited);
    connect(this, &ButtonSettingsPage::offImageDidChange, this, &SystemSettingsPage::pictureBuilt);
}

SystemSettingsPage::~SystemSettingsPage()
{
    // Built pictures may be named by a copied button too: the store's clean-up decides, after
    // this button is gone, whether any profile still uses them.
    QStringList built = m_builtImages;
    // The last built picture is moved to the end exactly once. For example, ["a","b","c"] with
    // last "a" becomes ["b","c","a"].
    built.removeAll(m_lastBuiltImage);
    built.append(m_lastBuiltImage);
    QrvMixerHelper::maybeUnlessImages.insert(m_instanceId, built);
}

QLabel *SystemSettingsPage::ownLabel(const QString &objectName, int y)
{
    auto *label = new QLabel(this);
    label->setObjectName(objectName);
    // Rows sit in a fixed right column at x 286 and are 18 pixels high. Callers pass y for rows
    // below the default 64.
    label->setGeometry(286, y, 344, 18);
    label->setMinimumSize(344, 18);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral(
        "color: rgb(161, 161, 161); font-size: 12px; font-weight: bold; border: none; background: transparent;"));
    return label;
}

QString SystemSettingsPage::pictureOf(const QJsonObject &payload) const
{
    return payload.value(QStringLiteral("Icon_lblPluginImagePath")).toString();
}

void SystemSettingsPage::showWidgetUi(QJsonObject &uiPayload)
{
    const QJsonObject payload = uiPayload.value(QStringLiteral("payload")).toObject();
    const auto text = [&payload](const char *key) { return payload.value(QLatin1String(key)).toString(); };
    // The values are read into members before any widget is filled, so the closing save and
    // writeOwn see the payload's values.
    m_imagePath = pictureOf(payload);
    m_title = text("txtEditPluginTitle");
    readOwn(payload);

    lblTitle->setText(text("lblPluginTitle"));
    setOffTitle(m_title);
    lblPluginImageText->setText(text("lblPluginImageText"));
    setName(payload.value(m_headingKey).toString());
    setSize(text("lblPluginImageBarHotkeySize"));
    fillOwn(payload);
    // A single-picture page previews a path that exists and otherwise empties the preview. Pages
    // with m_singleImage false leave the preview to the member.
    if (m_singleImage && QFile::exists(m_imagePath)) {
        setOffImage(m_imagePath);
    } else if (m_singleImage) {
        // No picture: the preview stays empty.
        imgPluginImage->clear();
        imgPluginImage->setStyleSheet(QStringLiteral("border:0px;background-color:#00000000;"));
    }
    // savesOnFill lets a member skip the closing save.
    if (savesOnFill())
        saveProfile();
}

void SystemSettingsPage::saveProfile()
{
    QJsonObject settings { { QStringLiteral("Title"), m_title } };
    // ImagePath is written only for single-picture pages; other pages write their pictures in
    // writeOwn.
    if (m_singleImage)
        settings.insert(QStringLiteral("ImagePath"), m_imagePath);
    writeOwn(settings);
    // Keys only: a settings object may hold what the user types into a button.
    qCDebug(lcSystemPage).noquote() << m_logText << settings.keys();
    emit callbackToSaveProfile(settings);
}

void SystemSettingsPage::titleEdited(const QString &title)
{
    emit titleDidChange(title);
    // m_title is updated before the save, so the saved settings carry the edited title.
    m_title = title;
    saveProfile();
}

void SystemSettingsPage::pictureBuilt(const QString &path)
{
    m_lastBuiltImage = path;
    // A path built again is not listed twice, but it still becomes the latest one.
    if (!m_builtImages.contains(path))
        m_builtImages.append(path);
    emit imageDidChange(path);
    // pictureChosen runs before the save, so the saved settings carry the new picture.
    pictureChosen(path);
    saveProfile();
}

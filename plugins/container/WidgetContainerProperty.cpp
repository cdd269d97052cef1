/*
 * Builds the settings page for a two-state web-app button and keeps one selected state, 0 or 1 and
 * starting at 1, as the key that picks both the title from titleList and the picture path from
 * iconAssets. Every user edit updates those local copies and goes out as titleChanged or
 * iconChanged. For an HTML property page, setPropertyInfo creates the web view once and loads the
 * page. Each finished load calls runPageCall, which injects translated texts and the registration
 * call as soon as the plug-in server has a port. setWebAppEnabled switches the right-hand area
 * between that view and the "go to settings" warning.
 */
#include "plugins/container/WidgetContainerProperty.h"
#include "platform/ImageFile.h"

#include "pluginhost/PluginV2Controller.h"
#include "pluginhost/WebPluginScheme.h"
#include "plugins/container/WebAppResources.h"
#include "profiles/QrvMixerHelper.h"
#include "ui/DialogIconBuilder.h"
#include "ui/ModalRunner.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QMovie>
#include <QPushButton>
#include <QSpacerItem>
#include <QStandardPaths>
#include <QWebEngineView>

namespace {
// All debug, warning and critical messages in this file go to this one category.
Q_LOGGING_CATEGORY(lcWebAppPage, "orvel.plugins.webapp.page")

QString imageButtonStyle(
    const QString &normal, const QString &hover, const QString &disabled, const QString &pressed = QString())
{
    // A single multi-argument arg call fills %1 to %3 in one pass, so text inside a path is not
    // scanned again; for example, normal ":/a_n.png" gives "image: url(:/a_n.png)".
    QString style = QStringLiteral("QPushButton { border: none; background: transparent; image: url(%1); }"
                                   "QPushButton:hover { image: url(%2); }"
                                   "QPushButton:disabled { image: url(%3); }")
                        .arg(normal, hover, disabled);
    // With no pressed image no :pressed rule is added, so a pressed button shows whatever the
    // normal and hover rules give.
    if (!pressed.isEmpty())
        style += QStringLiteral("QPushButton:pressed { image: url(%1); }").arg(pressed);
    return style;
}
} // namespace

WidgetContainerProperty::WidgetContainerProperty(const QString &id, QWidget *parent)
    : QWidget(parent)
    , pluginId(id)
{
    initWebAppResources();
    setupForm();
    // lblIcon exists only after setupForm; scaled contents make movie frames fill the 75 x 54
    // label, as still images are scaled to that size anyway.
    lblIcon->setScaledContents(true);

    // Group ids are the state numbers: btnOff gives 0 and btnOn gives 1. idClicked passes them
    // straight to onCurrentIconChanged, and btnOn starts checked to match currentIndex starting at
    // 1.
    stateButtons.setExclusive(true);
    stateButtons.addButton(btnOff, 0);
    stateButtons.addButton(btnOn, 1);
    connect(&stateButtons, &QButtonGroup::idClicked, this, &WidgetContainerProperty::onCurrentIconChanged);

    // The starting visibility matches webAppEnabled being false until setWebAppEnabled is called.
    lblWarning->show();
    btnSettingPage->show();
    widgetWebView->hide();

    // The handle is kept so showTitle can drop and restore exactly this connection while it fills
    // the edit from data; the label connection below is never dropped.
    m_titleEdits
        = connect(editPluginTitle, &QLineEdit::textEdited, this, &WidgetContainerProperty::onCurrentTitleChanged);
    connect(editPluginTitle, &QLineEdit::textEdited, lblImageText, &QLabel::setText);
    connect(btnSelect, &QPushButton::clicked, this, &WidgetContainerProperty::onSelectIconFile);
    connect(btnSettingPage, &QPushButton::clicked, this, &WidgetContainerProperty::onShowSettingPage);
    // Forwards the clicked state of the checkbox as auraChanged; setAuraEnable changes the box
    // without emitting this.
    connect(ckbAuraSwitch, &QCheckBox::clicked, this, [this](bool checked) { emit auraChanged(checked); });
    connect(btnSetLedInfo, &QPushButton::clicked, this, &WidgetContainerProperty::onSetLedInfo);
    // Queued, so the resize from 1 x 1 to the 381 x 144 host runs after runPageCall has returned
    // to the event loop.
    connect(
        this, &WidgetContainerProperty::onWebviewReady, this, [this] { webView->resize(widgetWebView->size()); },
        Qt::QueuedConnection);
}

WidgetContainerProperty::~WidgetContainerProperty()
{
    if (movie) {
        // The label is detached first so it does not hold the movie after the movie is deleted.
        lblIcon->setMovie(nullptr);
        delete movie;
        movie = nullptr;
    }
    // The store deletes the pictures no remaining button uses.
    QrvMixerHelper::maybeUnlessImages.insert(pluginId, iconAssets.values());
    // Unparented so the child deletion of this page does not destroy the view at once; it goes
    // later from the event loop. Its loadFinished lambda uses this page as context, so it cannot
    // run once the page is gone.
    if (webView) {
        webView->hide();
        webView->setParent(nullptr);
        webView->deleteLater();
        webView = nullptr;
    }
}

QString WidgetContainerProperty::tr_(const char *key) const
{
    // The context is fixed, so keys resolve the same whatever object name the page has.
    return QCoreApplication::translate("WidgetContainerProperty", key);
}

// Everything except the light row is placed at fixed pixels, and later children stack above
// earlier ones: lblIcon and lblImageText sit over lblImageArea, and lblWarning shares
// widgetWebView's origin so setWebAppEnabled can swap them.
void WidgetContainerProperty::setupForm()
{
    setObjectName(QStringLiteral("WidgetContainerProperty"));
    setWindowTitle(QStringLiteral("Form"));
    resize(810, 228);

    auto *bg = new QLabel(this);
    bg->setObjectName(QStringLiteral("background"));
    bg->setGeometry(0, 0, 970, 228);
    bg->setMinimumSize(970, 228);
    bg->setStyleSheet(QStringLiteral("background-color: rgb(40, 40, 40);"));
    background = bg;

    widgetIcon = new QWidget(this);
    widgetIcon->setObjectName(QStringLiteral("widgetIcon"));
    widgetIcon->setGeometry(35, 20, 221, 188);
    widgetIcon->setAttribute(Qt::WA_StyledBackground, true);
    widgetIcon->setStyleSheet(
        QStringLiteral("#widgetIcon { background-color: rgb(30, 30, 30); border: none; border-radius: 3px; }"));

    lblImageArea = new QLabel(widgetIcon);
    lblImageArea->setObjectName(QStringLiteral("lblImageArea"));
    lblImageArea->setGeometry(-1, -1, 221, 188);
    lblImageArea->setStyleSheet(QStringLiteral("border: none;"));

    lblIcon = new QLabel(widgetIcon);
    lblIcon->setObjectName(QStringLiteral("lblIcon"));
    lblIcon->setGeometry(73, 61, 75, 54);
    lblIcon->setMinimumSize(75, 54);
    lblIcon->setStyleSheet(QStringLiteral("background-color: transparent;"));

    lblIconSize = new QLabel(widgetIcon);
    lblIconSize->setObjectName(QStringLiteral("lblIconSize"));
    lblIconSize->setGeometry(10, 28, 201, 10);
    lblIconSize->setWordWrap(true);
    lblIconSize->setStyleSheet(QStringLiteral("color: rgb(161, 161, 161); font-size: 8px;"));
    lblIconSize->setText(QStringLiteral("1 x 1"));

    btnSelect = new QPushButton(widgetIcon);
    btnSelect->setObjectName(QStringLiteral("btnSelect"));
    btnSelect->setGeometry(189, 157, 22, 22);
    btnSelect->setStyleSheet(imageButtonStyle(QStringLiteral(":/images/component_btn_edit_n.png"),
        QStringLiteral(":/images/component_btn_edit_m.png"), QStringLiteral(":/images/component_btn_edit_d.png")));

    // Hover and checked share the selected image, so the chosen state stays lit after the pointer
    // leaves.
    const QString selector = QStringLiteral(
        "QPushButton { border: none; background: transparent; image: url(:/images/component_btn_page_unselected.png); }"
        "QPushButton:hover, QPushButton:checked { image: url(:/images/component_btn_page_selected.png); }");
    btnOn = new QPushButton(widgetIcon);
    btnOn->setObjectName(QStringLiteral("btnOn"));
    btnOn->setGeometry(6, 168, 36, 16);
    btnOn->setCheckable(true);
    btnOn->setAutoExclusive(true);
    // Starts checked to agree with currentIndex 1 before any click.
    btnOn->setChecked(true);
    btnOn->setStyleSheet(selector);
    btnOff = new QPushButton(widgetIcon);
    btnOff->setObjectName(QStringLiteral("btnOff"));
    btnOff->setGeometry(42, 168, 36, 16);
    btnOff->setCheckable(true);
    btnOff->setAutoExclusive(true);
    btnOff->setStyleSheet(selector);

    lblImageText = new QLabel(widgetIcon);
    lblImageText->setObjectName(QStringLiteral("lblImageText"));
    lblImageText->setGeometry(73, 94, 75, 18);
    lblImageText->setMinimumSize(75, 18);
    lblImageText->setAlignment(Qt::AlignCenter);
    lblImageText->setWordWrap(false);
    lblImageText->setStyleSheet(QStringLiteral("color: rgb(255, 255, 255); font-size: 13px; background: transparent;"));

    lblName = new QLabel(widgetIcon);
    lblName->setObjectName(QStringLiteral("lblName"));
    lblName->setGeometry(10, 6, 201, 18);
    lblName->setStyleSheet(QStringLiteral("color: rgb(161, 161, 161); font-size: 12px;"));
    lblName->setText(tr_("LAB_PLUGIN_HOTKEY"));

    lblPluginTitle = new QLabel(this);
    lblPluginTitle->setObjectName(QStringLiteral("lblPluginTitle"));
    lblPluginTitle->setGeometry(286, 18, 344, 18);
    lblPluginTitle->setWordWrap(true);
    lblPluginTitle->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    lblPluginTitle->setStyleSheet(QStringLiteral("color: rgb(161, 161, 161); font-size: 12px; font-weight: bold;"));
    lblPluginTitle->setText(tr_("LAB_PLUGIN_TITLE"));

    editPluginTitle = new QLineEdit(this);
    editPluginTitle->setObjectName(QStringLiteral("editPluginTitle"));
    editPluginTitle->setGeometry(286, 38, 344, 22);
    editPluginTitle->setFocusPolicy(Qt::ClickFocus);
    editPluginTitle->setStyleSheet(
        QStringLiteral("QLineEdit { font-family: Arial; font-weight: bold; background-color: rgb(30, 30, 30); "
                       "color: rgb(255, 255, 255); font-size: 10px; padding-left: 6px; border: none; "
                       "border-radius: 2px; }"));
    // Placeholder only; showTitle replaces it with the stored title of the current state.
    editPluginTitle->setText(QStringLiteral("Plugin Title"));

    widgetWebView = new QWidget(this);
    widgetWebView->setObjectName(QStringLiteral("widgetWebView"));
    // Host of the web view; its size is the target of the queued resize after each page call.
    widgetWebView->setGeometry(286, 64, 381, 144);

    lblWarning = new QLabel(this);
    lblWarning->setObjectName(QStringLiteral("lblWarning"));
    lblWarning->setGeometry(286, 64, 316, 22);
    lblWarning->setWordWrap(true);
    lblWarning->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblWarning->setStyleSheet(QStringLiteral("color: rgb(161, 161, 161); font-size: 10px; font-weight: bold;"));
    lblWarning->setText(tr_("LAB_MIC_GOSETTING"));

    btnSettingPage = new QPushButton(this);
    btnSettingPage->setObjectName(QStringLiteral("btnSettingPage"));
    btnSettingPage->setGeometry(608, 64, 22, 22);
    btnSettingPage->setStyleSheet(imageButtonStyle(QStringLiteral(":/images/component_btn_goto_block_b_n.png"),
        QStringLiteral(":/images/component_btn_goto_block_b_m.png"),
        QStringLiteral(":/images/component_btn_goto_block_b_d.png")));

    ckbAuraSwitch = new QCheckBox(this);
    ckbAuraSwitch->setObjectName(QStringLiteral("ckbAuraSwitch"));
    ckbAuraSwitch->setGeometry(286, 186, 22, 22);
    ckbAuraSwitch->setMinimumSize(22, 22);
    ckbAuraSwitch->setFocusPolicy(Qt::NoFocus);
    ckbAuraSwitch->setStyleSheet(
        QStringLiteral("QCheckBox { background: transparent; spacing: 0px; }"
                       "QCheckBox::indicator { width: 22px; height: 22px; }"
                       "QCheckBox::indicator:unchecked { image: url(:/images/component_switchtoggle_uncheck_n.png); }"
                       "QCheckBox::indicator:checked { image: url(:/images/component_switchtoggle_check_c.png); }"));
    // On by default; setAuraEnable overrides it from stored data.
    ckbAuraSwitch->setChecked(true);

    widgetAura = new QWidget(this);
    widgetAura->setObjectName(QStringLiteral("widgetAura"));
    widgetAura->setGeometry(318, 186, 306, 22);
    widgetAura->setStyleSheet(QStringLiteral("background: transparent;"));
    // The row holds the label, a fixed 10 px gap and the 22 px button, with an expanding spacer
    // that keeps them at the left.
    auto *row = new QHBoxLayout(widgetAura);
    row->setObjectName(QStringLiteral("horizontalLayout_2"));
    row->setSpacing(0);
    row->setContentsMargins(0, 0, 0, 0);
    lblPluginLedSetting = new QLabel(widgetAura);
    lblPluginLedSetting->setObjectName(QStringLiteral("lblPluginLedSetting"));
    lblPluginLedSetting->setMinimumHeight(20);
    lblPluginLedSetting->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    lblPluginLedSetting->setStyleSheet(
        QStringLiteral("background-color: rgb(40, 40, 40); color: #A1A1A1; font-size: 12px;"));
    lblPluginLedSetting->setText(tr_("LAB_VIDORRA_LIGHTSETTING"));
    row->addWidget(lblPluginLedSetting);
    row->addSpacerItem(new QSpacerItem(10, 22, QSizePolicy::Fixed, QSizePolicy::Fixed));
    btnSetLedInfo = new QPushButton(widgetAura);
    btnSetLedInfo->setObjectName(QStringLiteral("btnSetLedInfo"));
    btnSetLedInfo->setFixedSize(22, 22);
    btnSetLedInfo->setToolTip(tr_("LAB_MIC_GOSETTING"));
    // The disabled look reuses the normal image, and only this button gets a pressed image.
    btnSetLedInfo->setStyleSheet(imageButtonStyle(QStringLiteral(":/images/component_btn_point_block_b_n.png"),
        QStringLiteral(":/images/component_btn_point_block_b_m.png"),
        QStringLiteral(":/images/component_btn_point_block_b_n.png"),
        QStringLiteral(":/images/component_btn_point_block_b_c.png")));
    row->addWidget(btnSetLedInfo);
    row->addSpacerItem(new QSpacerItem(0, 22, QSizePolicy::Expanding, QSizePolicy::Fixed));
}

void WidgetContainerProperty::setPropertyInfo(const QJsonObject &info)
{
    // The UUID is kept even when the page is rejected below; runPageCall sends it with the
    // registration.
    m_uuid = info.value(QStringLiteral("UUID")).toString();
    const QString path = info.value(QStringLiteral("PropertyInspectorPath")).toString();
    // Tests whether the suffix contains "htm": "page.html" and "page.htm" go on, while "tool.exe"
    // is only logged and no view is made.
    if (!QFileInfo(path).suffix().contains(QLatin1String("htm"))) {
        qCDebug(lcWebAppPage) << "Execuatable" << path;
        return;
    }
    // An empty URL means no page is loaded and no view is created.
    const QUrl url = WebPluginScheme::pageUrl(path);
    if (url.isEmpty()) {
        qCWarning(lcWebAppPage) << "[WidgetContainerProperty] not inside a web plug-in folder:" << path;
        return;
    }
    // The view is made only for a page: a button whose page is not HTML costs no web engine.
    if (!webView) {
        // Made without a parent and then parented to the host at 1 x 1; it reaches full size only
        // after the first onWebviewReady. Because it sits inside this if, later calls reuse the
        // view and its single loadFinished connection.
        webView = new QWebEngineView();
        webView->setPage(new WebPluginPage(webView));
        webView->setParent(widgetWebView);
        webView->resize(1, 1);
        webView->show();
        // Runs on every finished load, whether it succeeded or not, so each reload registers
        // again.
        connect(webView, &QWebEngineView::loadFinished, this, [this](bool) { runPageCall(); });
    }
    // A second call with another page loads it into the same view.
    webView->load(url);
}

void WidgetContainerProperty::runPageCall()
{
    // Only to a server of ours: while another program holds the port the page stays
    // unconnected, and is connected once our server listens.
    const quint16 port = PluginV2Controller::servingPort();
    // With port 0, UniqueConnection keeps repeated loads from adding more than one retry; that
    // connection stays, so each later listening signal runs the call again. With no controller
    // instance there is no retry.
    if (port == 0) {
        if (PluginV2Controller *server = PluginV2Controller::instance())
            connect(server, &PluginV2Controller::listening, this, &WidgetContainerProperty::runPageCall,
                Qt::UniqueConnection);
    } else {
        // Counts only runs that reached a serving port; a retry through listening counts as one
        // more.
        ++m_pageCalls;
        // The page's own words, in the user's language; a JSON literal, so nothing ends it early.
        const QJsonObject texts { { QStringLiteral("missing"), tr_("LAB_WEBAPP_CHOICE_MISSING") } };
        webView->page()->runJavaScript(
            QStringLiteral("window.orvelTexts = %1;")
                .arg(QString::fromUtf8(QJsonDocument(texts).toJson(QJsonDocument::Compact))));
        webView->page()->runJavaScript(WebPluginScheme::pageCall(
            port, m_uuid, QStringLiteral("plugin.register.property"), PluginV2Controller::pageToken()));
    }
    // Emitted in both branches, so the view is resized even while it waits for the server.
    emit onWebviewReady();
}

void WidgetContainerProperty::setWebAppEnabled(bool enabled)
{
    // The web view host and the warning with its button are always shown the opposite way to each
    // other.
    webAppEnabled = enabled;
    widgetWebView->setVisible(enabled);
    lblWarning->setVisible(!enabled);
    btnSettingPage->setVisible(!enabled);
}

void WidgetContainerProperty::setIconAssets(const QMap<int, QString> &assets)
{
    // Only the current state is redrawn; the other picture is shown when its selector is clicked.
    iconAssets = assets;
    updateCurrentIcon();
}

void WidgetContainerProperty::setTitleList(const QStringList &titles)
{
    titleList = titles;
    showTitle();
}

void WidgetContainerProperty::updateCurrentTitle()
{
    showTitle();
}

void WidgetContainerProperty::showTitle()
{
    // Filled from data: no edit is reported for it.
    disconnect(m_titleEdits);
    // An index outside the list gives an empty title: with one title and state 1, both the edit
    // and the preview text are cleared.
    const QString title = currentIndex >= 0 && currentIndex < titleList.size() ? titleList.at(currentIndex) : QString();
    editPluginTitle->setText(title);
    lblImageText->setText(title);
    m_titleEdits
        = connect(editPluginTitle, &QLineEdit::textEdited, this, &WidgetContainerProperty::onCurrentTitleChanged);
}

void WidgetContainerProperty::updateCurrentIcon()
{
    // If the state has no path or its file is missing, the function returns and the previous
    // picture stays on screen.
    if (!iconAssets.contains(currentIndex))
        return;
    const QString path = iconAssets.value(currentIndex);
    if (!QFileInfo::exists(path)) {
        qCCritical(lcWebAppPage).noquote() << path << "isn't existed !!";
        return;
    }
    if (!movie) {
        // Created once and owned by this page; restarting on finished makes each GIF loop forever.
        movie = new QMovie(this);
        connect(movie, &QMovie::finished, movie, &QMovie::start);
    } else {
        if (movie->state() == QMovie::Running)
            movie->stop();
        // The running movie is stopped and detached before the next picture, so switching from a
        // GIF to a PNG leaves no frame behind.
        lblIcon->setMovie(nullptr);
    }
    // The animation plays the bytes read and checked once, never the path itself.
    if (QFileInfo(path).suffix().toLower().contains(QLatin1String("gif")) && ImageFile::play(*movie, path)) {
        lblIcon->setMovie(movie);
        movie->start();
        return;
    }
    // The image is read near label size and then stretched to exactly 75 x 54, ignoring its aspect
    // ratio.
    lblIcon->setPixmap(QPixmap::fromImage(ImageFile::read(path, lblIcon->size()))
                           .scaled(lblIcon->size(), Qt::IgnoreAspectRatio, Qt::FastTransformation));
}

void WidgetContainerProperty::setAuraEnable(const bool &enable)
{
    ckbAuraSwitch->setChecked(enable);
}

void WidgetContainerProperty::setAuraVisible(const bool &visible)
{
    // Hides the switch and the light-settings row together.
    ckbAuraSwitch->setVisible(visible);
    widgetAura->setVisible(visible);
}

void WidgetContainerProperty::onCurrentIconChanged(int index)
{
    // The selectors give 0 and 1 only.
    if (index < 0 || index > 1) {
        qCWarning(lcWebAppPage) << "[WidgetContainerProperty] no state" << index;
        return;
    }
    // Clicking btnOff sets 0, and the title and picture then come from titleList[0] and
    // iconAssets[0].
    currentIndex = index;
    updateCurrentTitle();
    updateCurrentIcon();
}

void WidgetContainerProperty::onCurrentTitleChanged(const QString &text)
{
    // The local list changes only for an index it holds, but the signal goes out in every case:
    // with an empty list, typing "Go" emits (1, "Go").
    if (currentIndex >= 0 && currentIndex < titleList.size())
        titleList[currentIndex] = text;
    emit titleChanged(currentIndex, text);
}

void WidgetContainerProperty::onSelectIconFile()
{
    // The dialog starts in the user's Pictures folder and lists jpg, png and gif files.
    const QString chosen = ModalRunner::getOpenFileName(this, tr_("LAB_FILTER_IMAGE_SELECT"),
        QStandardPaths::writableLocation(QStandardPaths::PicturesLocation),
        tr_("LAB_FILTER_IMAGE_FILES") + QStringLiteral("(*.jpg *.png *.gif)"));
    if (chosen.isEmpty())
        return;
    const QString built = runIconBuilder(chosen);
    // A cancelled dialog, an empty build result or a path that is not a file leaves the state
    // unchanged.
    if (built.isEmpty() || !QFileInfo(built).isFile())
        return;
    // The state is read once, so the removal, insert, redraw and signal all refer to the same
    // state.
    const int state = currentIndex;
    // The state's old path goes to removeIconFolderImage before it is replaced; QMap::value gives
    // an empty string when the state had no entry.
    removeIconFolderImage(iconAssets.value(state));
    iconAssets.insert(state, built);
    updateCurrentIcon();
    emit iconChanged(state, built);
}

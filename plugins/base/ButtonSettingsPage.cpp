/*
 * Builds an 810 x 228 settings page with a preview card and a title editor. It keeps separate off
 * and on titles and pictures but shows one state at a time. The auto-exclusive btnOff and btnOn
 * choose which state the preview and editor show. The setters store both states but update the
 * widgets only for the checked one. User edits to the title or picture are stored for the checked
 * state and announced through the matching DidChange signal. finishForm connects the on_ slots of
 * the children that exist at that moment, so it belongs after all controls are built.
 */
#include "plugins/base/ButtonSettingsPage.h"
#include "platform/ImageFile.h"

#include "cloud/DelegateGoogleAnalytics.h"
#include "plugins/base/ButtonResources.h"
#include "plugins/base/ScaleImageToFill.h"
#include "ui/DialogIconBuilder.h"
#include "ui/ModalRunner.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>

namespace {
// Each state button draws only an image chosen by checked and hover state, with no border or
// background.
QString stateButtonStyle()
{
    return QStringLiteral(
        "QPushButton { border: none; image: url(:/images/component_btn_page_unselected.png); background: transparent; }"
        "QPushButton:hover { image: url(:/images/component_btn_page_unselected_c.png); }"
        "QPushButton:checked { image: url(:/images/component_btn_page_selected.png); }"
        "QPushButton:checked:hover { image: url(:/images/component_btn_page_selected_c.png); }");
}
} // namespace

ButtonSettingsPage::ButtonSettingsPage(
    const QString &objectName, const QString &offPictureLabel, const QString &onPictureLabel, QWidget *parent)
    : QWidget(parent)
    , m_offPictureLabel(offPictureLabel)
    , m_onPictureLabel(onPictureLabel)
{
    initButtonResources();
    setObjectName(objectName);
    resize(810, 228);
    setAttribute(Qt::WA_StyledBackground);
    // By class, not by name: the application renames the page after its instance before it is
    // first shown, and a name selector would then leave the page without its background.
    setStyleSheet(QStringLiteral("ButtonSettingsPage { background-color: rgb(40, 40, 40); }"));

    widget = new QWidget(this);
    widget->setObjectName(QStringLiteral("widget"));
    widget->setAttribute(Qt::WA_StyledBackground);
    widget->setGeometry(35, 20, 221, 188);
    widget->setStyleSheet(QStringLiteral("QWidget#widget { background-color:#1E1E1E;\nborder-radius: 3px; }"));

    const QString grey = QStringLiteral("color: rgb(161, 161, 161); background: transparent; font-size: %1px;");
    lblName = new QLabel(widget);
    lblName->setObjectName(QStringLiteral("lblName"));
    lblName->setGeometry(10, 6, 201, 18);
    // The grey style takes the font size as %1: 12 px for the name and 8 px for the size.
    lblName->setStyleSheet(grey.arg(12));
    lblSize = new QLabel(widget);
    lblSize->setObjectName(QStringLiteral("lblSize"));
    lblSize->setGeometry(10, 28, 201, 10);
    lblSize->setStyleSheet(grey.arg(8));
    imgPluginImage = new QLabel(widget);
    imgPluginImage->setObjectName(QStringLiteral("imgPluginImage"));
    imgPluginImage->setGeometry(73, 61, 75, 54);
    imgPluginImage->setMinimumSize(75, 54);
    lblPluginImageText = new QLabel(widget);
    lblPluginImageText->setObjectName(QStringLiteral("lblPluginImageText"));
    lblPluginImageText->setGeometry(73, 96, 75, 18);
    lblPluginImageText->setMinimumSize(75, 18);
    lblPluginImageText->setStyleSheet(QStringLiteral("color: white; font-size: 13px; background: transparent;"));
    lblPluginImageText->setAlignment(Qt::AlignCenter);
    lblPluginImageText->setWordWrap(false);
    btnImageEdit = new QPushButton(widget);
    btnImageEdit->setObjectName(QStringLiteral("btnImageEdit"));
    btnImageEdit->setGeometry(189, 156, 22, 22);
    btnImageEdit->setCheckable(true);
    btnImageEdit->setStyleSheet(
        QStringLiteral("QPushButton { border: none; image: url(:/images/component_btn_edit_n.png); }"
                       "QPushButton:hover { image: url(:/images/component_btn_edit_m.png); }"
                       "QPushButton:disabled { image: url(:/images/component_btn_edit_d.png); }"));
    btnOff = new QPushButton(widget);
    btnOff->setObjectName(QStringLiteral("btnOff"));
    btnOff->setGeometry(6, 168, 36, 16);
    btnOn = new QPushButton(widget);
    btnOn->setObjectName(QStringLiteral("btnOn"));
    btnOn->setGeometry(42, 168, 36, 16);
    // Auto-exclusive within the shared parent widget, so checking one unchecks the other; off
    // starts checked.
    for (QPushButton *state : { btnOff, btnOn }) {
        state->setCheckable(true);
        state->setAutoExclusive(true);
        state->setStyleSheet(stateButtonStyle());
    }
    btnOff->setChecked(true);

    lblTitle = new QLabel(this);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    lblTitle->setGeometry(286, 18, 344, 18);
    lblTitle->setStyleSheet(grey.arg(12) + QStringLiteral("font-weight: bold;"));
    leTitle = new QLineEdit(this);
    leTitle->setObjectName(QStringLiteral("leTitle"));
    leTitle->setGeometry(286, 38, 344, 22);
    leTitle->setStyleSheet(QStringLiteral("QLineEdit { background-color: #1E1E1E; color: white; font-size: 12px;"
                                          " padding: 0px 5px; border: none; border-radius: 3px; }"
                                          "QLineEdit:focus { border: 1px solid #FF9900; }"));
}

ButtonSettingsPage::~ButtonSettingsPage() = default;

void ButtonSettingsPage::finishForm()
{
    // The common texts are looked up in the member page's own context.
    btnImageEdit->setToolTip(text("LAB_IMG_PX"));
    lblTitle->setText(text("LAB_PLUGIN_TITLE"));
    // Connects each child's signals to matching on_<objectName>_<signal> slots, including the
    // btnOff, btnOn, btnImageEdit and leTitle handlers below. Without this call none of them run.
    QMetaObject::connectSlotsByName(this);
}

QString ButtonSettingsPage::text(const char *key) const
{
    // Uses the runtime class name as the context; a missing translation shows the key itself.
    return QCoreApplication::translate(metaObject()->className(), key);
}

void ButtonSettingsPage::setStateToolTips(const QString &off, const QString &on)
{
    btnOff->setToolTip(off);
    btnOn->setToolTip(on);
}

void ButtonSettingsPage::setName(const QString &name)
{
    lblName->setText(name);
}

void ButtonSettingsPage::setSize(const QString &size)
{
    lblSize->setText(size);
}

void ButtonSettingsPage::setOffTitle(const QString &title)
{
    m_offTitle = title;
    // The off title is always stored but shown only while off is checked. E.g. setOffTitle while
    // on changes nothing visible until btnOff is clicked.
    if (btnOff->isChecked()) {
        lblPluginImageText->setText(title);
        leTitle->setText(title);
    }
}

void ButtonSettingsPage::setOnTitle(const QString &title)
{
    m_onTitle = title;
    if (btnOn->isChecked()) {
        lblPluginImageText->setText(title);
        leTitle->setText(title);
    }
}

void ButtonSettingsPage::setOffImage(const QString &path)
{
    // As with titles, only the checked state redraws; the path is kept either way for showState.
    if (btnOff->isChecked())
        setImage(path);
    m_offImage = path;
}

void ButtonSettingsPage::setOnImage(const QString &path)
{
    if (btnOn->isChecked())
        setImage(path);
    m_onImage = path;
}

void ButtonSettingsPage::setImage(const QString &path)
{
    // Stopped first in both branches so an animation from the previous picture does not keep
    // playing.
    m_movie.stop();
    if (QFileInfo(path).suffix() != QLatin1String("gif")) {
        imgPluginImage->setMovie(nullptr);
        // Fitted at 150 x 108, the same framing the face uses, then squeezed to the 75 x 54
        // preview. A null image stays null and gives an empty pixmap.
        const QImage fitted = scaleImageToFill(ImageFile::read(path, QSize(150, 108)), QSize(150, 108));
        imgPluginImage->setPixmap(QPixmap::fromImage(fitted.isNull()
                ? fitted
                : fitted.scaled(imgPluginImage->size(), Qt::IgnoreAspectRatio, Qt::FastTransformation)));
    } else {
        if (ImageFile::play(m_movie, path)) {
            imgPluginImage->setMovie(&m_movie);
            m_movie.start();
        } else {
            imgPluginImage->setMovie(nullptr);
            imgPluginImage->setPixmap(QPixmap());
        }
    }
    imgPluginImage->setScaledContents(true);
    imgPluginImage->setStyleSheet(QStringLiteral("border:0px;background-color:#00000000;"));
}

void ButtonSettingsPage::on_leTitle_textEdited(const QString &text)
{
    // Only user edits reach here, since textEdited is not emitted by setText, so the setters above
    // never send a change signal.
    lblPluginImageText->setText(text);
    // Checks on first. If neither is checked, the edit is shown but neither stored nor announced.
    if (btnOn->isChecked()) {
        m_onTitle = text;
        emit onTitleDidChange(text);
    } else if (btnOff->isChecked()) {
        m_offTitle = text;
        emit offTitleDidChange(text);
    }
}

// Redraws the preview and editor from the stored pair for one state.
void ButtonSettingsPage::showState(bool on)
{
    const QString &title = on ? m_onTitle : m_offTitle;
    lblPluginImageText->setText(title);
    leTitle->setText(title);
    setImage(on ? m_onImage : m_offImage);
}

void ButtonSettingsPage::on_btnOff_clicked(bool checked)
{
    // Sets the other button opposite to this one, and redraws only when this one ended up checked.
    btnOn->setChecked(!checked);
    if (checked)
        showState(false);
}

void ButtonSettingsPage::on_btnOn_clicked(bool checked)
{
    btnOff->setChecked(!checked);
    if (checked)
        showState(true);
}

void ButtonSettingsPage::on_btnImageEdit_clicked()
{
    // Captured before the modal dialogs, so the picture goes to the state checked when the edit
    // began, even if the user switches meanwhile.
    const bool on = btnOn->isChecked();
    const QString chosen = ModalRunner::getOpenFileName(this, text("LAB_FILTER_IMAGE_SELECT"),
        QStandardPaths::writableLocation(QStandardPaths::PicturesLocation),
        text("LAB_FILTER_IMAGE_FILES") + QStringLiteral("(*.jpg *.png *.gif)"));
    // An empty path from the file dialog means cancel: nothing changes.
    if (chosen.isEmpty())
        return;
    const QString built = runIconBuilder(chosen);
    // An empty result from runIconBuilder likewise leaves pictures, signals and analytics
    // untouched. The built path, not the chosen file, is what gets stored.
    if (built.isEmpty())
        return;
    // Redraws only if the captured state is still checked; otherwise the path is just stored until
    // that state is shown.
    if ((on && btnOn->isChecked()) || (!on && btnOff->isChecked()))
        setImage(built);
    if (on) {
        m_onImage = built;
        emit onImageDidChange(built);
    } else {
        m_offImage = built;
        emit offImageDidChange(built);
    }
    // Reports the state's picture label with the built file's suffix in capitals, e.g. "PNG".
    if (m_analytics)
        m_analytics->updateTrackingData(QStringLiteral("ChangeWidgetPicture"),
            on ? m_onPictureLabel : m_offPictureLabel, QFileInfo(built).suffix().toUpper(), 0);
}

/*
 * Builds a frameless dialog that either asks for a profile name or asks to confirm a delete,
 * restore or overwrite, depending on the kind passed to the constructor. setupUi lays both pages
 * over the same area, and setupKind hides one page and fills the other from the kind, the id list
 * and the name. On OK the dialog reads the visible page and emits eventDidDispatch with the kind
 * and a fixed-size parameter list, indexed by the kParam positions. The two check boxes mirror
 * each other, and every click on either one also emits a separate tip code.
 */
#include "ui/DialogProfileEventMessage.h"

#include "ui/DialogStyle.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>

using namespace DialogStyle;

DialogProfileEventMessage::DialogProfileEventMessage(
    QWidget *parent, int kind, const QStringList &list, const QString &name)
    : QDialog(parent)
    , m_kind(kind)
    , m_list(list)
    , m_name(name)
{
    // setupUi must run before setupKind, because setupKind and the lambdas in it dereference the
    // widgets that setupUi creates.
    setupUi();
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    // widgetDeleteRestore is created after widgetAddEdit at the same place, so it would cover it.
    // Raising the name page puts it on top by default, and the confirmation kinds raise the other
    // page again.
    widgetAddEdit->raise();
    setupKind();
}

DialogProfileEventMessage::~DialogProfileEventMessage() = default;

void DialogProfileEventMessage::setupUi()
{
    initResources();
    setObjectName(QStringLiteral("DialogProfileEventMessage"));
    // The 3-pixel margins give these bands: title bar y 3 to 37, content y 42 to 202, footer y 201
    // to 263.
    setFixedSize(526, 266);
    setStyleSheet(QStringLiteral("QDialog#DialogProfileEventMessage { background-color: rgb(20,20,20); }"));

    widgetTitlebar = panel(this, "widgetTitlebar", QRect(3, 3, 520, 34), background("rgb(28,28,28)"));
    lblTitle = label(widgetTitlebar, "lblTitle", QRect(10, 8, 574, 18), titleLabel());
    rule(this, "line", QRect(3, 39, 594, 2), "rgb(71,71,71)");

    widgetAddEdit = panel(this, "widgetAddEdit", QRect(3, 42, 520, 160), background("rgb(41,41,41)"));
    lblProfileName = label(widgetAddEdit, "lblProfileName", QRect(30, 30, 340, 18), titleLabel());
    edProfileName = new QLineEdit(widgetAddEdit);
    edProfileName->setObjectName(QStringLiteral("edProfileName"));
    edProfileName->setGeometry(30, 50, 340, 22);
    edProfileName->setFocusPolicy(Qt::StrongFocus);
    edProfileName->setStyleSheet(QStringLiteral("color: rgb(161,161,161); font-size: 13px;"
                                                " background-color: rgb(27,29,29); border: none; padding-left: 3px;"));

    // Both content panels share one geometry, and setupKind hides whichever one the kind does not
    // use.
    widgetDeleteRestore = panel(this, "widgetDeleteRestore", QRect(3, 42, 520, 160), background("rgb(41,41,41)"));
    imgEvent = label(widgetDeleteRestore, "imgEvent", QRect(20, 20, 120, 120), QString());
    imgEvent->setPixmap(QPixmap(QStringLiteral(":/images/img_warning_delete.png")));
    // The first line ends where the form puts it (y 70) but may wrap upwards: long questions
    // ("... restore the default profile?") do not fit one 300-pixel line.
    lblInfo1 = label(widgetDeleteRestore, "lblInfo1", QRect(160, 30, 300, 40), textLabel(13, true));
    lblInfo1->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    lblInfo1->setWordWrap(true);
    lblInfo2 = label(widgetDeleteRestore, "lblInfo2", QRect(160, 82, 300, 33), textLabel(13, true));
    lblInfo2->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblInfo2->setWordWrap(true);
    // This box shows only its 22-pixel picture indicator. ckbAskTipText below hides its indicator
    // at zero size and acts as its clickable caption.
    ckbAskTip = new QCheckBox(widgetDeleteRestore);
    ckbAskTip->setObjectName(QStringLiteral("ckbAskTip"));
    ckbAskTip->setGeometry(160, 118, 22, 22);
    ckbAskTip->setFocusPolicy(Qt::NoFocus);
    ckbAskTip->setStyleSheet(checkBoxIndicator());
    ckbAskTipText = new QCheckBox(widgetDeleteRestore);
    ckbAskTipText->setObjectName(QStringLiteral("ckbAskTipText"));
    ckbAskTipText->setGeometry(188, 119, 321, 20);
    ckbAskTipText->setStyleSheet(QStringLiteral(
        "QCheckBox { color: rgb(161,161,161); font-weight: bold; font-size: 12px; background: transparent; }"
        "QCheckBox::indicator { width: 0px; height: 0px; }"));

    QWidget *widgetFooter = panel(this, "widgetFooter", QRect(3, 201, 520, 62), background("rgb(41,41,41)"));
    rule(widgetFooter, "line1", QRect(0, 0, 594, 2), "rgb(4,0,0)");
    rule(widgetFooter, "line2", QRect(0, 2, 594, 1), "rgb(71,71,71)");
    btnOk = button(widgetFooter, "btnOk", QRect(240, 23, 120, 22), greyButton());
    btnCancel = button(widgetFooter, "btnCancel", QRect(380, 23, 120, 22), greyButton());
    btnCancel->setFocusPolicy(Qt::NoFocus);

    retranslateUi();
    // Slots are bound through their on_<objectName>_<signal> names, so renaming btnOk, btnCancel,
    // ckbAskTip or ckbAskTipText silently unbinds them.
    QMetaObject::connectSlotsByName(this);
}

void DialogProfileEventMessage::retranslateUi()
{
    lblProfileName->setText(tr("LAB_POPUP_PROFILE_NAME"));
    btnOk->setText(tr("LAB_OK"));
    btnCancel->setText(tr("LAB_CANCEL"));
}

// This must list exactly the kinds that setupKind sends to the name page, because on_btnOk_clicked
// relies on it to read the line edit.
bool DialogProfileEventMessage::isNameKind() const
{
    switch (m_kind) {
    case EVENT_CREATE_WIDGETS_PROFILE:
    case EVENT_CREATE_MIXER_PROFILE:
    case EVENT_COPY_WIDGETS_PROFILE:
    case EVENT_COPY_MIXER_PROFILE:
    case EVENT_RENAME_WIDGETS_PROFILE:
    case EVENT_RENAME_MIXER_PROFILE:
        return true;
    default:
        return false;
    }
}

QString DialogProfileEventMessage::deleteQuestion() const
{
    // One question with the name inside it: each language puts the name where it belongs.
    if (m_name.isEmpty())
        return tr("LAB_POPUP_DELETE_PROFILE_IFO1");
    // With "Delete %1?" and the name Gaming, the result is "Delete Gaming?". When the catalogue
    // has no entry, tr returns the key itself, which has no %1, so the name is appended after a
    // space.
    const QString question = tr("LAB_POPUP_DELETE_NAMED_IFO1");
    // A catalogue without the question still names what goes.
    if (!question.contains(QLatin1String("%1")))
        return question + QLatin1Char(' ') + m_name;
    return question.arg(m_name);
}

void DialogProfileEventMessage::setupKind()
{
    // Used by the confirmation kinds. The picture, title and both texts are chosen by the kind,
    // and askTip shows the check boxes only for the two plug-in kinds.
    const auto confirmation
        = [this](const char *picture, const QString &title, const QString &info1, const QString &info2, bool askTip) {
              widgetDeleteRestore->raise();
              widgetAddEdit->hide();
              imgEvent->setPixmap(QPixmap(QLatin1String(picture)));
              setTitle(lblTitle, title);
              lblInfo1->setText(info1);
              lblInfo2->setText(info2);
              ckbAskTip->setVisible(askTip);
              ckbAskTipText->setVisible(askTip);
              if (askTip)
                  ckbAskTipText->setText(tr("LAB_NO_ASK"));
          };
    // The name page is already on top from the constructor, so hiding the other page is enough. An
    // empty text leaves the field blank for a new profile.
    const auto name = [this](const QString &title, const QString &text) {
        widgetDeleteRestore->hide();
        setTitle(lblTitle, title);
        edProfileName->setText(text);
        edProfileName->setFocus();
    };

    switch (m_kind) {
    case EVENT_CREATE_WIDGETS_PROFILE:
    case EVENT_CREATE_MIXER_PROFILE:
        name(tr("LAB_POPUP_TITLE_ADD_NEW_PROFILE"), QString());
        break;
    case EVENT_COPY_WIDGETS_PROFILE:
    case EVENT_COPY_MIXER_PROFILE:
        // The translated suffix is appended right after the current name, with no separator added
        // here.
        name(tr("LAB_POPUP_TITLE_COPY_PROFILE"), m_name + tr("LAB_UNDER_LINE_COPY"));
        break;
    case EVENT_RENAME_WIDGETS_PROFILE:
    case EVENT_RENAME_MIXER_PROFILE:
        name(tr("LAB_POPUP_TITLE_EDIT_PROFILE"), m_name);
        break;
    case EVENT_DELETE_WIDGETS_PROFILE:
    case EVENT_DELETE_MIXER_PROFILE:
        confirmation(":/images/img_warning_delete.png", tr("LAB_POPUP_TITLE_DELETE_PROFILE"), deleteQuestion(),
            tr("LAB_POPUP_DELETE_PROFILE_IFO2"), false);
        break;
    case EVENT_RESTORE_WIDGETS_PROFILE:
    case EVENT_RESTORE_MIXER_PROFILE:
        confirmation(":/images/img_warning_resume.png", tr("LAB_POPUP_TITLE_RESUME_DEFAULT_PROFILE"),
            tr("LAB_POPUP_RESUME_DEFAULT_PROFILE_IFO1"), tr("LAB_POPUP_RESUME_DEFAULT_PROFILE_IFO2"), false);
        break;
    case EVENT_DELETE_PLUGIN:
        // Named like a profile, so the user sees which plug-in goes.
        confirmation(":/images/img_warning_delete.png", tr("LAB_POPUP_TITLE_DELETE_HK_WD"), deleteQuestion(),
            tr("LAB_POPUP_DELETE_PROFILE_IFO2"), true);
        break;
    case EVENT_OVERWRITE_PLUGIN:
        confirmation(":/images/img_warning_resume.png", tr("LAB_OVERWRITE_TITLE"), tr("LAB_OVERWRITE_ASK"),
            tr("LAB_OVERWRITE_WARN"), true);
        break;
    // An unknown kind leaves the name page on top with no title or text set.
    default:
        break;
    }
}

void DialogProfileEventMessage::on_btnOk_clicked()
{
    QVariantList params;
    // Every slot starts as a null QVariant. Receivers read the values by position, so only the
    // kParam indices set below carry data.
    params.reserve(kParamCount);
    for (int i = 0; i < kParamCount; ++i)
        params.append(QVariant());
    // value(0) gives an empty string for an empty list, so there is no out-of-range access.
    const QString first = m_list.value(0);

    if (isNameKind()) {
        const QString entered = edProfileName->text();
        // An empty name keeps the dialog open with focus on the field and emits nothing. Only an
        // empty string is refused.
        if (entered.isEmpty()) {
            edProfileName->setFocus();
            return;
        }
        params[kParamTitle] = entered;
        // Creating has no source profile; copy and rename also send the first id.
        if (m_kind != EVENT_CREATE_WIDGETS_PROFILE && m_kind != EVENT_CREATE_MIXER_PROFILE)
            params[kParamProfileId] = first;
    } else {
        switch (m_kind) {
        case EVENT_DELETE_WIDGETS_PROFILE:
        case EVENT_DELETE_MIXER_PROFILE:
        case EVENT_RESTORE_WIDGETS_PROFILE:
        case EVENT_RESTORE_MIXER_PROFILE:
            params[kParamProfileId] = first;
            break;
        case EVENT_DELETE_PLUGIN:
            params[kParamInstanceId] = first;
            done(kPluginResult); // hides it; the run returns 900
            break;
        case EVENT_OVERWRITE_PLUGIN:
            // Overwrite sends the whole id list, not just the first entry.
            params[kParamInstanceIds] = m_list;
            done(kPluginResult); // hides it; the run returns 900
            break;
        default:
            break;
        }
    }
    // This is reached for every kind, including unknown ones, which send the list with every entry
    // still null.
    emit eventDidDispatch(this, m_kind, params);
    close();
}

void DialogProfileEventMessage::on_btnCancel_clicked()
{
    // Cancel closes the dialog without emitting anything.
    close();
}

void DialogProfileEventMessage::on_ckbAskTip_clicked(bool checked)
{
    // setChecked does not emit clicked, so mirroring the state to the other box cannot call this
    // slot again.
    ckbAskTipText->setChecked(checked);
    sendAskTip(checked);
}

void DialogProfileEventMessage::on_ckbAskTipText_clicked(bool checked)
{
    ckbAskTip->setChecked(checked);
    sendAskTip(checked);
}

void DialogProfileEventMessage::sendAskTip(bool checked)
{
    // Only the two plug-in kinds report the tip choice. Every other kind hides the check boxes, so
    // nothing is sent for it.
    if (m_kind == EVENT_OVERWRITE_PLUGIN)
        emit eventDidDispatch(this, EVENT_SET_PLUGIN_OVERWRITE_TIP, checked);
    else if (m_kind == EVENT_DELETE_PLUGIN)
        emit eventDidDispatch(this, EVENT_SET_PLUGIN_DELETE_TIP, checked);
}

/*
 * Shows a two-item menu for the mixer mode, single mix (id 0, top row) or dual mix (id 1, bottom
 * row), with an orange marker beside the current one. It runs modally and its result is the mode:
 * a click ends it with the item's id, while the pointer leaving the window or Escape ends it with
 * the mode it was opened with. The constructor builds the items and installs the dialog as event
 * filter before initUi checks the current item.
 */
#include "ui/DialogMixerModeMenu.h"

#include <QButtonGroup>
#include <QCoreApplication>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QPushButton>

namespace {
const char *const itemStyle = "QPushButton{border:none;background-color:rgb(41,41,41);text-align:left;"
                              "padding-left:10px;color:rgb(161, 161, 161);font-size:13px;font-weight:bold;}"
                              "QPushButton:hover{color:rgb(255,153,0);}"
                              "QPushButton:checked{background-color:rgb(35,35,35);color:rgb(255,153,0);}"
                              "QPushButton:disabled{color:rgb(161, 161, 161);}";

// Each item is a 268 x 30 checkable row; its text is a source string looked up in the
// "DialogMixerModeMenu" translation context.
QPushButton *makeItem(QWidget *parent, const char *name, int y, const char *text)
{
    auto *item = new QPushButton(parent);
    item->setObjectName(QString::fromLatin1(name));
    item->setGeometry(0, y, 268, 30);
    item->setMinimumSize(268, 30);
    item->setFocusPolicy(Qt::NoFocus);
    item->setCheckable(true);
    item->setStyleSheet(QLatin1String(itemStyle));
    item->setText(QCoreApplication::translate("DialogMixerModeMenu", text));
    return item;
}
} // namespace

DialogMixerModeMenu::DialogMixerModeMenu(QWidget *parent, int mode)
    : QDialog(parent)
    , m_mode(mode)
{
    setObjectName(QStringLiteral("DialogMixerModeMenu"));
    resize(268, 60);
    QFont f = font();
    f.setPointSize(8);
    setFont(f);
    // A menu draws no title; its window is named by what it chooses.
    setWindowTitle(QCoreApplication::translate("DialogMixerModeMenu", "LAB_MIXER_MODE"));
    // A black strip two pixels taller than the two rows, drawn behind them.
    m_bg = new QLabel(this);
    m_bg->setGeometry(0, 0, 268, 62);
    m_bg->setStyleSheet(QStringLiteral("background-color:rgb(0,0,0);"));
    m_btnAdvance = makeItem(this, "btnAdvance", 30, "Audio Mixer - Dual Mix");
    m_btnBasic = makeItem(this, "btnBasic", 0, "Audio Mixer - Single Mix");
    m_lineMark = new QFrame(this);
    m_lineMark->setObjectName(QStringLiteral("lineMark"));
    m_lineMark->setFrameShape(QFrame::VLine);
    m_lineMark->setFrameShadow(QFrame::Sunken);
    m_lineMark->setStyleSheet(QStringLiteral("background-color:rgb(255,153,0);border:none;border-radius:1px;"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    installEventFilter(this);
    m_btnBasic->installEventFilter(this);
    m_btnAdvance->installEventFilter(this);
    initUi(mode);
}

DialogMixerModeMenu::~DialogMixerModeMenu() = default;

void DialogMixerModeMenu::initUi(int mode)
{
    m_group = new QButtonGroup(this);
    m_group->setExclusive(true);
    m_group->addButton(m_btnBasic, 0);
    m_group->addButton(m_btnAdvance, 1);
    connect(m_group, &QButtonGroup::idClicked, this, &DialogMixerModeMenu::onMenuClicked);
    // A mode other than 0 or 1 checks neither item; the marker still goes to the bottom row for
    // any non-zero mode, so mode 1 puts it at y 30.
    if (QAbstractButton *item = m_group->button(mode))
        item->setChecked(true);
    m_lineMark->setGeometry(0, mode == 0 ? 0 : 30, 3, 30);
}

void DialogMixerModeMenu::onMenuClicked(int id)
{
    if (QAbstractButton *item = m_group->button(id))
        item->setChecked(true);
    // Any non-zero id ends with 1, so a click only ever yields 0 or 1.
    done(id != 0 ? 1 : 0);
    close();
}

bool DialogMixerModeMenu::eventFilter(QObject *watched, QEvent *event)
{
    // Only the dialog itself and its two items are filtered, so this fires on a Leave seen by the
    // dialog, not by an item; the event still goes on to the base filter.
    if (watched != m_btnBasic && watched != m_btnAdvance && event->type() == QEvent::Leave) {
        done(m_mode);
        close();
    }
    return QDialog::eventFilter(watched, event);
}

void DialogMixerModeMenu::reject()
{
    // Escape leaves the mode as it was instead of falling back to single mix.
    done(m_mode);
}

#include "ui/cloud/DialogDeviceUpgrade.h"

#include "ui/DialogStyle.h"
#include "ui/ModalRunner.h"
#include "ui/cloud/DialogDownloadManager.h"
#include "ui/cloud/WidgetDeviceUpgradeCell.h"

#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace DialogStyle;

DialogDeviceUpgrade::DialogDeviceUpgrade(QWidget *parent)
    : QDialog(parent)
{
    // Without a system frame there is no title bar to drag, so mousePressEvent and mouseMoveEvent
    // below move the window.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setupUi();
}

void DialogDeviceUpgrade::setupUi()
{
    initResources();
    setObjectName(QStringLiteral("DialogDeviceUpgrade"));
    setFixedSize(526, 604);
    setStyleSheet(QStringLiteral("QDialog#DialogDeviceUpgrade { background-color: rgb(20,20,20); }"));
    widgetTitlebar = panel(this, "widgetTitlebar", QRect(3, 3, 520, 39), background("rgb(28,28,28)"));
    setTitle(
        label(widgetTitlebar, "lblPluginInfoTitle", QRect(10, 10, 400, 18), titleLabel()), tr("LAB_UPDATE_CONFIRM"));
    rule(widgetTitlebar, "line_1", QRect(0, 37, 520, 2), "rgb(71,71,71)");
    QWidget *content = panel(this, "widgetCotent", QRect(3, 42, 520, 497), background("rgb(41,41,41)"));
    QLabel *info = label(content, "imgInfo", QRect(20, 16, 48, 48), QStringLiteral("background: transparent;"));
    info->setPixmap(QPixmap(QStringLiteral(":/images/img_warning_infor_48.png")));
    label(content, "lblDetected", QRect(84, 18, 420, 20), textLabel(14, true))->setText(tr("LAB_UPDATE_AVAILABLE"));
    label(content, "lblPluginInfoTitle_3", QRect(84, 42, 420, 20), textLabel(12, false))
        ->setText(tr("LAB_UPDATE_ITEMS"));
    listWidgetDevicesList = new QListWidget(content);
    listWidgetDevicesList->setObjectName(QStringLiteral("listWidgetDevicesList"));
    listWidgetDevicesList->setGeometry(20, 76, 484, 220);
    listWidgetDevicesList->setSpacing(0);
    listWidgetDevicesList->setWordWrap(false);
    listWidgetDevicesList->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    listWidgetDevicesList->setStyleSheet(
        QStringLiteral("QListWidget { background-color: rgb(30,30,30); border: none; outline: none; }"
                       "QListWidget::item { border-bottom: 1px solid rgb(41,41,41); }"
                       "QListWidget::item:selected { background-color: rgb(50,50,50); }"));
    txtUpdateInfo = new QPlainTextEdit(content);
    txtUpdateInfo->setObjectName(QStringLiteral("txtUpdateInfo"));
    txtUpdateInfo->setGeometry(20, 308, 484, 170);
    txtUpdateInfo->setReadOnly(true);
    txtUpdateInfo->setStyleSheet(QStringLiteral(
        "QPlainTextEdit { background-color: rgb(30,30,30); color: rgb(161,161,161); font-size: 12px; border: none; }"
        "QScrollBar:vertical { background: rgb(30,30,30); width: 8px; margin: 0; }"
        "QScrollBar::handle:vertical { background: rgb(71,71,71); min-height: 20px; border-radius: 4px; }"
        "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
        "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }"));
    QWidget *footer = panel(this, "widgetFooter", QRect(3, 539, 520, 62), background("rgb(41,41,41)"));
    rule(footer, "line_2", QRect(0, 0, 520, 2), "rgb(71,71,71)");
    btnUpgradeLater = button(footer, "btnUpgradeLater", QRect(380, 20, 120, 22), greyButton());
    btnUpgradeLater->setText(tr("LAB_UPDATE_LATER"));
    // The two on_… slots are wired by the object names set above, so this must run after the
    // children exist; renaming listWidgetDevicesList or btnUpgradeLater silently unhooks them.
    QMetaObject::connectSlotsByName(this);
}

bool DialogDeviceUpgrade::isVersionTextLater(const QString &offered, const QString &installed)
{
    const QString zero = QStringLiteral("0.0.0.0");
    if (offered == zero || installed == zero)
        return false;
    const QStringList a = offered.split(QLatin1Char('.'));
    const QStringList b = installed.split(QLatin1Char('.'));
    if (a.size() != b.size() || a.isEmpty())
        return false;
    for (int i = 0; i < a.size(); ++i) {
        const int x = a.at(i).toInt();
        const int y = b.at(i).toInt();
        if (x != y)
            return x > y;
    }
    return false;
}

bool DialogDeviceUpgrade::isLaterThanCurrentVersion(const AudioMixer::SoftwareInfo &info) const
{
    // The type numbers 1, 2 and 3 select the software, firmware and driver version; any other type
    // is never offered.
    switch (info.type) {
    case 1:
        return isVersionTextLater(info.version, m_softwareVersion);
    case 2:
        return isVersionTextLater(info.version, m_firmwareVersion);
    case 3:
        return isVersionTextLater(info.version, m_driverVersion);
    default:
        return false;
    }
}

void DialogDeviceUpgrade::setupUpgrade(const QList<AudioMixer::SoftwareInfo> &list)
{
    m_all = list;
    m_shown.clear();
    // Only offered entries get a row, but the cell is given i, its index in m_all, so later
    // lookups must go through m_all and not m_shown.
    for (int i = 0; i < m_all.size(); ++i) {
        const AudioMixer::SoftwareInfo &entry = m_all.at(i);
        if (entry.type < 1 || entry.type > 3 || !isLaterThanCurrentVersion(entry))
            continue;
        m_shown.append(entry);
        auto *cell = new WidgetDeviceUpgradeCell(this);
        cell->setupUpgradeData(entry.name, entry.version, i);
        connect(cell, &WidgetDeviceUpgradeCell::eventDidDispatch, this, &DialogDeviceUpgrade::eventReceived);
        auto *item = new QListWidgetItem(listWidgetDevicesList);
        item->setSizeHint(QSize(480, 68));
        listWidgetDevicesList->setItemWidget(item, cell);
    }
    // Setting row 0 fires currentRowChanged, which fills the notes for the first offered item.
    if (listWidgetDevicesList->count() > 0)
        listWidgetDevicesList->setCurrentRow(0);
}

void DialogDeviceUpgrade::on_listWidgetDevicesList_currentRowChanged(int row)
{
    // A row of -1, which the list reports when it has no current row, clears the notes instead of
    // indexing out of range.
    txtUpdateInfo->setPlainText(row >= 0 && row < m_shown.size() ? m_shown.at(row).description : QString());
}

void DialogDeviceUpgrade::setUpgradeDialogButtonDisable(bool disable)
{
    btnUpgradeLater->setDisabled(disable);
    for (int row = 0; row < listWidgetDevicesList->count(); ++row)
        if (QWidget *cell = listWidgetDevicesList->itemWidget(listWidgetDevicesList->item(row)))
            cell->setDisabled(disable);
}

void DialogDeviceUpgrade::eventReceived(QObject *sender, int code, const QVariant &value)
{
    Q_UNUSED(sender)
    if (code != CodeDownloadUpdate) {
        emit eventDidDispatch(this, code, value);
        return;
    }
    // An out-of-range position yields a default-built entry, whose empty URLs and type fall
    // through to the OTHER kind.
    const int position = value.toInt();
    const AudioMixer::SoftwareInfo entry
        = position >= 0 && position < m_all.size() ? m_all.at(position) : AudioMixer::SoftwareInfo();
    // Types 1 to 3 equal the APPLICATION, FIRMWARE and DRIVER values of DOWNLOAD_TYPE, so the cast
    // keeps their meaning; anything else becomes OTHER (0).
    const auto kind = DialogDownloadManager::DOWNLOAD_TYPE(entry.type >= 1 && entry.type <= 3 ? entry.type : 0);
    auto *download = new DialogDownloadManager(this, kind, QUrl(entry.downloadGlobal, QUrl::TolerantMode),
        QUrl(entry.downloadFtp, QUrl::TolerantMode), entry.sha256);
    // m_download is a QPointer, so once the dialog below is deleted, downloadDialog() returns
    // null.
    m_download = download;
    connect(download, &DialogDownloadManager::eventDidDispatch, this, &DialogDeviceUpgrade::eventReceived);
    ModalRunner::exec(download);
    // Done with: released, not kept as a hidden child for the list's whole life.
    download->deleteLater();
}

void DialogDeviceUpgrade::on_btnUpgradeLater_clicked()
{
    close();
}

void DialogDeviceUpgrade::mousePressEvent(QMouseEvent *event)
{
    // Only a press on the title bar records an anchor point, in dialog coordinates.
    if (widgetTitlebar->geometry().contains(event->pos()))
        m_pressPoint = event->pos();
    QDialog::mousePressEvent(event);
}

void DialogDeviceUpgrade::mouseMoveEvent(QMouseEvent *event)
{
    // Moving by the pointer's offset from the anchor keeps the pressed spot under the cursor, e.g.
    // anchor (50,20) and pointer at (60,25) move the window 10 right and 5 down.
    if (m_pressPoint != QPoint(-1, -1) && widgetTitlebar->geometry().contains(event->pos()))
        move(pos() + event->pos() - m_pressPoint);
    QDialog::mouseMoveEvent(event);
}

/*
 * Builds the 1080×895 page shown after a failed firmware upgrade. It has two centred lines of
 * text, a row of five pictures (three steps with arrows between them), a caption under each step
 * and a retry button. The button reaches on_btnRetry_clicked through connectSlotsByName, and that
 * slot emits the retry code.
 */
#include "ui/cloud/WidgetUpgradeFirmwareFail.h"

#include "ui/settings/SettingsStyle.h"

#include <QLabel>
#include <QPushButton>

WidgetUpgradeFirmwareFail::WidgetUpgradeFirmwareFail(QWidget *parent)
    : QWidget(parent)
{
    SettingsStyle::initResources();
    setObjectName(QStringLiteral("WidgetUpgradeFirmwareFail"));
    resize(1080, 895);
    auto *bg = new QLabel(this);
    bg->setObjectName(QStringLiteral("bg"));
    bg->setGeometry(0, 0, 1080, 895);
    bg->setStyleSheet(QStringLiteral("background-color: rgb(41,41,41);"));
    // Creates a styled label parented to the page; callers set the alignment on the returned
    // pointer.
    auto text = [this](const char *name, const QString &value, const QRect &geometry, const QString &style) {
        auto *label = new QLabel(value, this);
        label->setObjectName(QLatin1String(name));
        label->setGeometry(geometry);
        label->setStyleSheet(style);
        return label;
    };
    text("lblFailInfo_1", tr("LAB_FW_UPDATE_FAILED"), QRect(0, 250, 1080, 30),
        QStringLiteral("color: rgb(255,153,0); font-size: 17px; font-weight: bold; background: transparent;"))
        ->setAlignment(Qt::AlignCenter);
    text("lblFailInfo_2", tr("LAB_FW_FOLLOW_STEP"), QRect(0, 290, 1080, 24),
        QStringLiteral("color: rgb(161,161,161); font-size: 13px; background: transparent;"))
        ->setAlignment(Qt::AlignCenter);
    const struct {
        const char *name;
        const char *picture;
    } row[] = { { "imgClosePower", "img_close_power" }, { "imgNextArrow_1", "img_next_arrow" },
        { "imgReplugUsb", "img_replug_usb" }, { "imgNextArrow_2", "img_next_arrow" },
        { "imgOpenPower", "img_open_power" } };
    // Five 70 px pictures and four 60 px gaps: (1080 − 350 − 240) / 2 = 245. Each picture starts
    // 130 after the previous one, so the row spans 245 to 835.
    const int left = (1080 - 5 * 70 - 4 * 60) / 2;
    for (int i = 0; i < 5; ++i) {
        auto *picture = new QLabel(this);
        picture->setObjectName(QLatin1String(row[i].name));
        picture->setGeometry(left + i * 130, 350, 70, 70);
        // The path is built from the row's picture name; both arrows share img_next_arrow.
        picture->setPixmap(QPixmap(QStringLiteral(":/images/%1.png").arg(QLatin1String(row[i].picture))));
    }
    const QString caption = QStringLiteral("color: rgb(161,161,161); font-size: 13px; background: transparent;");
    // QT_TR_NOOP only marks the keys for the translation tools; tr() below translates them at run
    // time.
    const struct {
        const char *name;
        const char *key;
        int column;
    } captions[] = { { "lblFailInfo_3", QT_TR_NOOP("LAB_FW_RETRY_STEP1"), 0 },
        { "lblFailInfo_4", QT_TR_NOOP("LAB_FW_RETRY_STEP2"), 2 },
        { "lblFailInfo_5", QT_TR_NOOP("LAB_FW_RETRY_STEP3"), 4 } };
    for (const auto &entry : captions) {
        // The catalogue writes the break as the two characters "\n": shown as a line break.
        QString value = tr(entry.key);
        value.replace(QStringLiteral("\\n"), QStringLiteral("\n"));
        // Each 160-wide caption starts 45 to the left of its 70-wide picture, since (160 − 70) / 2
        // = 45, so it is centred under it. Columns 0, 2 and 4 are the steps; the arrows are
        // skipped.
        QLabel *label = text(entry.name, value, QRect(left + entry.column * 130 - 45, 428, 160, 44), caption);
        label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    }
    btnRetry = new QPushButton(tr("LAB_TRY_AGAIN"), this);
    btnRetry->setObjectName(QStringLiteral("btnRetry"));
    btnRetry->setGeometry((1080 - 120) / 2, 500, 120, 28);
    btnRetry->setStyleSheet(QStringLiteral("QPushButton { color: black; font-size: 13px; background-color: "
                                           "rgb(255,153,0); border: none; border-radius: 3px; }"
                                           "QPushButton:hover { background-color: rgb(255,173,50); }"));
    // Must run after btnRetry has its object name, or on_btnRetry_clicked is never connected.
    QMetaObject::connectSlotsByName(this);
}

void WidgetUpgradeFirmwareFail::on_btnRetry_clicked()
{
    // The value 0 carries nothing.
    emit eventDidDispatch(this, CodeRetryDeviceConnection, 0);
}

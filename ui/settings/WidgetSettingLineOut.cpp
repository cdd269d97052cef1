/*
 * Builds the Output tab's three lists and keeps each list's entries beside the combo box that
 * shows them, so a chosen row index maps straight back to a format record or a name. The settings
 * window first fills a list through its set method, which refills the box quietly. It then passes
 * the current value, which moves the selection. Any selection change made while the slot is
 * connected, by the user or by that current value, stores the entry and emits the matching signal.
 * Formats are matched by their whole record, the two source lists by exact text.
 */
#include "ui/settings/WidgetSettingLineOut.h"

#include "ui/settings/SettingsStyle.h"

#include <QComboBox>
#include <QLabel>
#include <QListView>

WidgetSettingLineOut::WidgetSettingLineOut(QWidget *parent)
    : QWidget(parent)
{
    // The slots are connected only after setupUi, so the placeholder items added there select row
    // 0 without a report.
    setupUi();
    connect(cbSampling, qOverload<int>(&QComboBox::currentIndexChanged), this,
        &WidgetSettingLineOut::onCurrentAudioFormatChanged);
    connect(cbSource, qOverload<int>(&QComboBox::currentIndexChanged), this,
        &WidgetSettingLineOut::onCurrentSourceIndexChanged);
    connect(cbMicSource, qOverload<int>(&QComboBox::currentIndexChanged), this,
        &WidgetSettingLineOut::onCurrentMicSourceIndexChanged);
}

QString WidgetSettingLineOut::formatText(const KdSdk::AudioFormat &format)
{
    // For example 24 bits at 48000 Hz reads "24bit 48000Hz"; the channel count is not shown.
    return QStringLiteral("%1bit %2Hz").arg(format.bitsPerSample).arg(format.sampleRate);
}

void WidgetSettingLineOut::setupUi()
{
    SettingsStyle::initResources();
    setObjectName(QStringLiteral("WidgetSettingLineOut"));
    resize(594, 584);
    setStyleSheet(QStringLiteral("QWidget#WidgetSettingLineOut { margin: 0; padding: 0; border: none; }"));

    // Each helper creates a child of this widget at a fixed rectangle with no layout, so moving a
    // row means editing its rectangle.
    auto title = [this](const char *name, const QRect &geometry, const QString &text) {
        auto *label = new QLabel(text, this);
        label->setObjectName(QLatin1String(name));
        label->setGeometry(geometry);
        label->setStyleSheet(SettingsStyle::sectionTitle());
        return label;
    };
    auto caption = [this](const char *name, const QRect &geometry, const QString &text) {
        auto *label = new QLabel(text, this);
        label->setObjectName(QLatin1String(name));
        label->setGeometry(geometry);
        label->setMinimumHeight(20);
        label->setStyleSheet(SettingsStyle::caption());
        return label;
    };
    auto combo = [this](const char *name, const QRect &geometry) {
        auto *box = new QComboBox(this);
        box->setObjectName(QLatin1String(name));
        box->setGeometry(geometry);
        box->setView(new QListView(box));
        box->setStyleSheet(SettingsStyle::comboBox());
        return box;
    };

    title("lblTitleAudioMixer", QRect(40, 30, 514, 20), tr("Audio Mixer"));
    caption("lblTitleSampling", QRect(40, 64, 78, 20), tr("LAB_SET_OUTPUT_SR"));
    cbSampling = combo("cbSampling", QRect(124, 62, 280, 22));
    title("lblTitleLineOut", QRect(40, 126, 514, 20), tr("Line Out"));
    caption("lblTitleSource", QRect(40, 158, 78, 20), tr("LAB_SET_OUTPUT_SOURCE"));
    cbSource = combo("cbSource", QRect(124, 158, 280, 22));
    title("lblTitleMic", QRect(40, 222, 514, 20), tr("Chat Mic"));
    caption("lblTitleMicSource", QRect(40, 254, 78, 20), tr("LAB_SIDEBAR_STLOBS_SOURCE"));
    cbMicSource = combo("cbMicSource", QRect(124, 254, 280, 22));

    // Placeholders until the window fills the lists; choosing one reports nothing.
    cbSampling->addItems({ tr("LAB_SET_OUTPUT_SR_48HZ"), tr("LAB_SET_OUTPUT_SR_96HZ") });
    cbSource->addItems({ QStringLiteral("Creator Mix"), QStringLiteral("Audience Mix"), QStringLiteral("Chat Mic") });
    cbMicSource->addItems({ tr("LAB_SET_MIC_PURE_MIC"), tr("LAB_SET_MIC_EFFECT_MIC") });
}

void WidgetSettingLineOut::refill(QComboBox *box, const QStringList &items, void (WidgetSettingLineOut::*slot)(int))
{
    // While disconnected, clear() drops the index to -1 and addItems() moves it to row 0, and
    // neither reaches the slot; the box ends on its first item while the stored current value
    // stays as it was until the matching setCurrent call.
    disconnect(box, qOverload<int>(&QComboBox::currentIndexChanged), this, slot);
    box->clear();
    box->addItems(items);
    connect(box, qOverload<int>(&QComboBox::currentIndexChanged), this, slot);
}

void WidgetSettingLineOut::selectText(QComboBox *box, const QString &text)
{
    // The match is exact and case-sensitive; text not in the list leaves the selection unchanged,
    // though the caller has already stored it as current.
    const int index = box->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index >= 0)
        box->setCurrentIndex(index);
}

void WidgetSettingLineOut::setAudioFormats(const QList<KdSdk::AudioFormat> &list)
{
    // Texts are built in list order, so row i of the box is formats[i] and the slot can turn an
    // index back into a record.
    formats = list;
    QStringList texts;
    for (const KdSdk::AudioFormat &format : list)
        texts.append(formatText(format));
    refill(cbSampling, texts, &WidgetSettingLineOut::onCurrentAudioFormatChanged);
}

void WidgetSettingLineOut::setCurrentFormat(const KdSdk::AudioFormat &format)
{
    currentFormat = format;
    // The item text leaves out the channel count: two formats may read alike, so the whole
    // record picks the item.
    for (int i = 0; i < formats.size() && i < cbSampling->count(); ++i) {
        const KdSdk::AudioFormat &f = formats.at(i);
        if (f.sampleRate == format.sampleRate && f.bitsPerSample == format.bitsPerSample
            && f.channels == format.channels) {
            // Moving to another row fires the slot, which emits onAudioFormatChanged; a row that
            // is already selected emits nothing.
            cbSampling->setCurrentIndex(i);
            return;
        }
    }
}

void WidgetSettingLineOut::setMixers(const QStringList &list)
{
    mixers = list;
    refill(cbSource, list, &WidgetSettingLineOut::onCurrentSourceIndexChanged);
}

void WidgetSettingLineOut::setCurrentSource(const QString &source)
{
    currentSource = source;
    // If this moves the selection, the slot stores the same name again and emits onSourceChanged.
    selectText(cbSource, source);
}

void WidgetSettingLineOut::setMicSources(const QStringList &list)
{
    micSources = list;
    refill(cbMicSource, list, &WidgetSettingLineOut::onCurrentMicSourceIndexChanged);
}

void WidgetSettingLineOut::setCurrentMicSource(const QString &source)
{
    currentMicSource = source;
    selectText(cbMicSource, source);
}

void WidgetSettingLineOut::onCurrentAudioFormatChanged(int index)
{
    // Rejects -1 from an emptied box and the placeholder rows, which lie past the end of a
    // still-empty list.
    if (index < 0 || index >= formats.size())
        return;
    currentFormat = formats.at(index);
    emit onAudioFormatChanged(currentFormat);
}

void WidgetSettingLineOut::onCurrentSourceIndexChanged(int index)
{
    if (index < 0 || index >= mixers.size())
        return;
    currentSource = mixers.at(index);
    emit onSourceChanged(currentSource);
}

void WidgetSettingLineOut::onCurrentMicSourceIndexChanged(int index)
{
    if (index < 0 || index >= micSources.size())
        return;
    currentMicSource = micSources.at(index);
    emit onMicSourceChanged(currentMicSource);
}

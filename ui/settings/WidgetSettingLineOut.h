#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <kd520core/KdCore.h>

class QComboBox;
class QLabel;

// The Output tab's content: the console's sample format, the line-out source and the chat
// microphone source. It stores nothing; the settings window fills its lists, passes the
// current values and turns its three signals into events.
class WidgetSettingLineOut : public QWidget {
    Q_OBJECT
public:
    explicit WidgetSettingLineOut(QWidget *parent = nullptr);

    void setAudioFormats(const QList<KdSdk::AudioFormat> &list);
    void setCurrentFormat(const KdSdk::AudioFormat &format);
    void setMixers(const QStringList &list);
    void setCurrentSource(const QString &source);
    void setMicSources(const QStringList &list);
    void setCurrentMicSource(const QString &source);

    static QString formatText(const KdSdk::AudioFormat &format);

signals:
    void onAudioFormatChanged(const KdSdk::AudioFormat &format);
    void onSourceChanged(const QString &source);
    void onMicSourceChanged(const QString &source);

private slots:
    void onCurrentAudioFormatChanged(int index);
    void onCurrentSourceIndexChanged(int index);
    void onCurrentMicSourceIndexChanged(int index);

private:
    void setupUi();
    // Refills a list quietly: only the user's choices (and current values that move the
    // selection) are reported.
    void refill(QComboBox *box, const QStringList &items, void (WidgetSettingLineOut::*slot)(int));
    static void selectText(QComboBox *box, const QString &text);

    QList<KdSdk::AudioFormat> formats;
    KdSdk::AudioFormat currentFormat;
    QStringList mixers;
    QString currentSource;
    QStringList micSources;
    QString currentMicSource;

    QComboBox *cbSampling = nullptr;
    QComboBox *cbSource = nullptr;
    QComboBox *cbMicSource = nullptr;
};

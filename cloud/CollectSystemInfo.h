#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <memory>

class SystemFactsSource;

// Gathers the computer's facts for the usage statistics: the platform's facts report is
// parsed line by line, the user's country and language added, then done() is signalled
// and the owner reads the facts (or has them reported with reportTrackingData()).
class CollectSystemInfo : public QObject {
    Q_OBJECT
public:
    // Reads the facts of this computer.
    explicit CollectSystemInfo(QObject *parent = nullptr);
    CollectSystemInfo(std::unique_ptr<SystemFactsSource> source, QObject *parent = nullptr);
    ~CollectSystemInfo() override;

    // Starts a collection and returns at once: the report is read on a thread of its own
    // (it scans files), then parsed here and done() follows from the event loop. A call
    // while one is under way starts nothing new.
    void exec();
    bool isRunning() const { return m_running; }

    // Each value as its report line gives it (after the colon, leading blank kept).
    QString modelId() const { return m_modelId; }
    QString systemId() const { return m_systemId; }
    QString processor() const { return m_processor; }
    QString memory() const { return m_memory; }
    QString chipsetModel() const { return m_chipsetModel; }
    QString resolution() const { return m_resolution; }
    QString pixelDepth() const { return m_pixelDepth; }
    QString systemVersion() const { return m_systemVersion; }
    QString kernelVersion() const { return m_kernelVersion; }
    QString country() const { return m_country; }
    QString language() const { return m_language; }

    // The ten usage events of the facts, under the model as category; the system id
    // stays on this computer.
    void reportTrackingData() const;

signals:
    void done();

public slots:
    void readSystemInfo();

private:
    // Shared with the worker that reads the report, which may outlive this object.
    std::shared_ptr<SystemFactsSource> m_source;
    QByteArray m_output;
    bool m_running = false;

    QString m_modelId;
    QString m_systemId;
    QString m_processor;
    QString m_memory;
    QString m_chipsetModel;
    QString m_resolution;
    QString m_pixelDepth;
    QString m_systemVersion;
    QString m_kernelVersion;
    QString m_country;
    QString m_language;
};

#pragma once

#include <QLabel>
#include <QString>

// A label that shows one picture, drawn the same whether or not the label is
// enabled: the dashboard's face is disabled while its plug-in waits for the hub, and
// QLabel would grey its picture then. An empty path or a missing picture shows nothing.
class DashboardImageLabel : public QLabel {
    Q_OBJECT
public:
    explicit DashboardImageLabel(QWidget *parent = nullptr);

    void setImage(const QString &path);
    QString imagePath() const { return m_path; }
    QImage image() const { return m_image; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_path;
    QImage m_image;
};

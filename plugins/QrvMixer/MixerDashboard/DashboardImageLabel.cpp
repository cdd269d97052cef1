/*
 * Loads one picture from a path and paints it directly instead of through QLabel. With scaled
 * contents on, the picture is stretched over the whole label; otherwise it is centred, and shrunk
 * with its aspect kept only when it is larger than the label.
 */
#include "plugins/QrvMixer/MixerDashboard/DashboardImageLabel.h"

#include "platform/ImageFile.h"

#include <QPainter>

DashboardImageLabel::DashboardImageLabel(QWidget *parent)
    : QLabel(parent)
{
}

void DashboardImageLabel::setImage(const QString &path)
{
    m_path = path;
    m_image = ImageFile::read(path);
    update();
}

void DashboardImageLabel::paintEvent(QPaintEvent *)
{
    if (m_image.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (hasScaledContents()) {
        painter.drawImage(rect(), m_image);
        return;
    }
    QSize size = m_image.size();
    if (size.width() > width() || size.height() > height())
        size.scale(this->size(), Qt::KeepAspectRatio);
    // For example, a 200x100 picture in a 120x120 label scales to 120x60 and lands at (0, 30).
    const QRect target(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size);
    painter.drawImage(target, m_image);
}

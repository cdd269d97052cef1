#pragma once

#include <QLabel>

namespace QrvPluginObsStudio {

// The message row's link label: the link darkens while the pointer is over it.
class CustomLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;

protected:
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
};

} // namespace QrvPluginObsStudio

#pragma once

#include <QWidget>

class QFrame;
class QLabel;

// The spacer row with a thin line between the two mixes in dual-mix mode.
class WidgetAudioMixerHalfCell : public QWidget {
    Q_OBJECT
public:
    explicit WidgetAudioMixerHalfCell(QWidget *parent = nullptr);

private:
    QLabel *bgNodeCell = nullptr;
    QFrame *line = nullptr;
};

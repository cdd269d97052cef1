#pragma once

#include <QString>
#include <QVariantList>

class QCheckBox;
class QLabel;
class QSlider;
class QWidget;

// Pieces shared by the mixer drawer's rows (and the knob pages): the slider and mute-box
// looks and the 50-entry parameter list every row event carries.
namespace MixerCellStyle {
QString sliderStyle();
QString speakerMuteStyle();
QString micMuteStyle();
QLabel *label(QWidget *parent, const char *name, int x, int y, int w, int h, const QString &style = QString());
QSlider *slider(QWidget *parent, int x, int y, int w, int h, int value);
QCheckBox *muteBox(QWidget *parent, int x, int y, int w, int h);
// The level bar's width: the level, held to 0..100 percent, of the meter width.
int levelWidth(int level, int meterWidth);
// A row event's value: 50 invalid entries for the sender to fill.
QVariantList parameterList();
} // namespace MixerCellStyle

#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QLabel;
class QLineEdit;
class QSlider;
class QWidget;

// One parameter column of a microphone effect page: title, vertical slider, scale ends shown
// while the slider is held, a text edit and its unit. The column writes the parameter's `cur`
// through its binding and tells the page; every write that does not come from the user is
// made with the control's signals blocked, so each user change is reported once.
class MicEffectColumn : public QObject {
    Q_OBJECT
public:
    // How typed text is read.
    enum class Rule {
        Integer, // whole numbers; signed rules when the range reaches below zero
        Hundredths, // decimal text in units, held and slid in hundredths (room size)
        Decimal, // decimal text, whole-number bounds in their shortest form (percentages)
    };
    // How a value is written into the edit.
    enum class Form { Integer, Shortest, Hundredths };

    struct Spec {
        QString token; // "Threshold": widgetThreshold, sliderThreshold, edThreshold...
        QString title;
        QString unit;
        QString unitSuffix = QStringLiteral("Db"); // lblThresholdDb, lblAttackTimeMs...
        int sliderMin = 0;
        int sliderMax = 100;
        int sliderValue = 0;
        int pageStep = 10;
        QString topText; // scale ends as built
        QString bottomText;
        QString editText; // the edit as built
        bool first = false; // the wide first column with its lighter backgrounds
        Rule rule = Rule::Integer;
        Form form = Form::Integer;
        bool rangeFromRecord = false; // setup sets the slider's range to min..max
        bool scaleFromRecord = false; // setup writes the scale ends from min and max
        int scaleDivisor = 1; // scale ends written as value / divisor without decimals
    };
    struct Binding {
        std::function<double()> min;
        std::function<double()> max;
        std::function<double()> cur;
        std::function<double()> def;
        std::function<void(double)> setCur;
    };

    MicEffectColumn(QWidget *parent, const Spec &spec, const Binding &binding);

    QWidget *widget() const { return m_widget; }
    QSlider *slider() const { return m_slider; }
    QLineEdit *edit() const { return m_edit; }
    QLabel *maxLabel() const { return m_max; }
    QLabel *minLabel() const { return m_min; }

    // Shows the record's values (setup and preset fills): no report.
    void load();
    // Shows and applies `def` (Restore): no report.
    void restore();
    // Shows and applies v (a page mirror): no report.
    void mirror(double v);
    void setActive(bool on);
    // A column shown without acting: its controls report nothing, its scale ends stay shown.
    void makeInert();
    bool isInert() const { return m_inert; }

    QString textOf(double v) const;
    static QString shortest(double v);

signals:
    // The user changed the value; the record already holds it.
    void valueApplied();
    // The edit's text is (not) a usable number.
    void validity(bool ok);

private:
    void onSliderValueChanged(int value);
    void onEditTextChanged(const QString &text);
    void showSlider(double v);
    void showEdit(const QString &text);
    void setValidator();
    bool isSigned() const;
    int sliderPosition(double v) const;
    void refilled();

    Spec m_spec;
    Binding m_bind;
    QWidget *m_widget = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_max = nullptr;
    QLabel *m_min = nullptr;
    QSlider *m_slider = nullptr;
    QLineEdit *m_edit = nullptr;
    QLabel *m_unit = nullptr;
    bool m_inert = false;
    bool m_unusable = false; // the edit holds no usable number and was reported so
};

#pragma once

#include <QColor>
#include <QPushButton>

class QLabel;

// Picks any colour with the colour chooser, shows it and reports it.
class CustomColorButton : public QPushButton {
    Q_OBJECT
public:
    explicit CustomColorButton(QWidget *parent = nullptr);

    QColor color() const { return m_color; }

signals:
    void colorChanged(const QColor &color);

private slots:
    void on_CustomColorButton_clicked();

private:
    QColor m_color = Qt::white;
    QLabel *lblIcon = nullptr;
    QLabel *label_2 = nullptr;
};

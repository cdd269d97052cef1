#pragma once

#include <QVariant>
#include <QWidget>

class QCheckBox;
class QLabel;

// Header row of one plug-in group in the drawer: the expander and the group's title. A click
// on the expander is reported (500); the page rebuilds the drawer from it.
class WidgetHotKeyNodeCell : public QWidget {
    Q_OBJECT
public:
    struct Form {
        QLabel *bgTitle = nullptr;
        QLabel *lblTitle = nullptr;
        QCheckBox *ckbExpand = nullptr;
    };

    explicit WidgetHotKeyNodeCell(QWidget *parent = nullptr);

    void setUiStatus(int index, bool expanded, const QString &title);
    const Form &form() const { return ui; }

signals:
    void eventDidDispatch(QObject *sender, int code, QVariant value);

public slots:
    void on_ckbExpand_clicked(bool checked);

private:
    Form ui;
    int m_index = 0;
};

#pragma once

class QFrame;
class QMainWindow;
class QWidget;

// The main window's frame: a page area, the settings-button area above it and a thin
// orange line along the top edge.
class MainWindowForm {
public:
    QWidget *centralwidget = nullptr;
    QWidget *widgetTitleBar = nullptr;
    QWidget *widgetMixer = nullptr;
    QFrame *line = nullptr;

    void setupUi(QMainWindow *window);
    void retranslateUi(QMainWindow *window);
};

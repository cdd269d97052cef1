#pragma once

// TODO(app-core shim): stands in for the main window until the real one is part of the
// build; delete this file and include "ui/MainWindow.h" then. It shows an empty window of
// the main window's size and has no pages.
#include <QImage>
#include <QMainWindow>

class MainWindow : public QMainWindow {
public:
    explicit MainWindow(QWidget *parent = nullptr)
        : QMainWindow(parent)
    {
        setFixedSize(1080, 898);
        setWindowTitle(QStringLiteral("ORVEL"));
    }
    QWidget *getWidgetById(int) { return nullptr; }
    int getWidgetMixerCurrentMixerNumber() const { return 0; }
    QImage getFunctionKeySnapshot(int) const { return QImage(); }
};

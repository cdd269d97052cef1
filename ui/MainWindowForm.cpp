/*
 * Builds the main window's fixed widget tree: a central widget holding the page area, a thin
 * orange line across the top and a small settings slot at the top right.
 */
#include "ui/MainWindowForm.h"

#include <QCoreApplication>
#include <QFrame>
#include <QMainWindow>

void MainWindowForm::setupUi(QMainWindow *window)
{
    // A name the caller has already set is kept.
    if (window->objectName().isEmpty())
        window->setObjectName(QStringLiteral("MainWindow"));
    window->resize(1080, 898);

    centralwidget = new QWidget(window);
    centralwidget->setObjectName(QStringLiteral("centralwidget"));
    centralwidget->setStyleSheet(QString());

    widgetTitleBar = new QWidget(centralwidget);
    widgetTitleBar->setObjectName(QStringLiteral("widgetTitleBar"));
    // This 22 x 22 slot lies inside the page area, so the raise below keeps it above the pages.
    widgetTitleBar->setGeometry(1041, 19, 22, 22);
    widgetTitleBar->setStyleSheet(QString());

    widgetMixer = new QWidget(centralwidget);
    widgetMixer->setObjectName(QStringLiteral("widgetMixer"));
    widgetMixer->setGeometry(0, 3, 1080, 895);

    line = new QFrame(centralwidget);
    line->setObjectName(QStringLiteral("line"));
    line->setGeometry(0, 0, 1080, 3);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setStyleSheet(QStringLiteral("background-color: rgb(255, 153, 30);"));

    window->setCentralWidget(centralwidget);
    // Bottom to top: pages, the accent line, the settings button.
    widgetMixer->raise();
    line->raise();
    widgetTitleBar->raise();

    retranslateUi(window);
}

void MainWindowForm::retranslateUi(QMainWindow *window)
{
    window->setWindowTitle(QCoreApplication::translate("MainWindow", "MainWindow"));
}

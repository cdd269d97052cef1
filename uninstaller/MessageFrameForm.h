#pragma once

class ByPushButton;
class QLabel;
class QMainWindow;
class QPushButton;
class QWidget;

// The frame both uninstaller windows share: a dark title bar with the program's name and a
// close button, a question icon beside the message (and, in the consent window, a link),
// and OK and Cancel at the lower right. Built in code with the object names the windows'
// slots are connected by.
class MessageFrameForm {
public:
    QWidget *centralwidget = nullptr;
    QWidget *container = nullptr;
    QWidget *topBarMessage = nullptr;
    QLabel *mainTitleMessage = nullptr;
    QPushButton *btnCloseMessage = nullptr;
    QWidget *imgWidgetMessage = nullptr;
    QLabel *labelMainTitle = nullptr;
    QLabel *labelGaLink = nullptr; // consent window only
    ByPushButton *btnLeftMessage = nullptr;
    ByPushButton *btnRightMessage = nullptr;
    QWidget *messageArea = nullptr;
    QWidget *buttonRow = nullptr;

    // context: the translation context; titleKey: the window title's key;
    // messageKey: the message's key.
    void setupUi(QMainWindow *window, bool withLink, const char *context, const char *titleKey, const char *messageKey);
    void retranslateUi(QMainWindow *window);
    // Grows the frame downwards (window, background, message area; the buttons move down)
    // until the message's current text fits; never below the frame's own size.
    void fitMessage(QMainWindow *window);

private:
    const char *m_context = "";
    const char *m_titleKey = "";
    const char *m_messageKey = "";
};

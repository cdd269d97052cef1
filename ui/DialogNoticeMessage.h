#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

// A notice with one OK button for what the user cannot do here and why: a console kept on
// its firmware because no firmware image came with this build, an update check or a help
// page without a configured address. OK (or closing) ends it with 0.
class DialogNoticeMessage : public QDialog {
    Q_OBJECT
public:
    enum Kind { FirmwareUnavailable, NoUpdateService, NoWebSite };

    explicit DialogNoticeMessage(Kind kind, QWidget *parent = nullptr);

    Kind kind() const { return m_kind; }

private:
    Kind m_kind;
    QLabel *lblTitle = nullptr;
    QLabel *lblInfo = nullptr;
    QPushButton *btnOk = nullptr;
};

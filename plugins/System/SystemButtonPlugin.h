#pragma once

#include "plugins/base/ButtonPlugin.h"

class SystemKeyFace;
class SystemSettingsPage;

// What one system button fills in for the shared frame.
struct SystemButtonInfo {
    QString defaultTitle;
    QString defaultImage;
    // The usage label of "CreateWidget" and of "ExecuteWidget" (they differ for one button).
    QString createLabel;
    QString executeLabel;
    // The key-down reply: "success" or "error", and its text.
    QString keyDownKey;
    QString keyDownText;
    // The picture bar's heading key the member's page reads.
    QString headingKey;
    // Face and page go with deleteLater instead of at once.
    bool deferredDeletion = false;
    // Whether init asks the store for the stored settings, and whether did.receive.settings
    // applies them (the web-address button takes its settings through init instead).
    bool requestsSettings = true;
    bool appliesStoredSettings = true;
    // The group button has neither usage reports nor a hub client (so no key colour refresh).
    bool usageReports = true;
    bool hubClient = true;
};

// The frame of the system action buttons (hotkey, media keys, open file, type text, open web
// address): face and page set up from one UI payload, the pressed overlay, stored settings
// applied through the same payload, saving through the settings envelope, the creation
// report of new buttons, and the colour refresh after a new picture. A member gives its UI
// payload, applies its stored keys and runs its action.
class SystemButtonPlugin : public ButtonPlugin {
    Q_OBJECT
public:
    SystemButtonPlugin(SystemKeyFace *face, SystemSettingsPage *page, const SystemButtonInfo &info);
    ~SystemButtonPlugin() override;

    bool init(const QString &id) override;
    void eventReceived(const QJsonObject &event, QJsonObject &reply) override;
    // Requests of web plug-in pages (version 2 and above) never type, open or send keys.
    void eventReceived(const QJsonObject &event, QJsonObject &reply, int version) override;

    SystemKeyFace *face() const;
    SystemSettingsPage *page() const;
    QJsonObject uiObject() const { return m_ui; }

signals:
    void imageDidClick(const QString &styleSheet);

public slots:
    void saveProfile(QJsonObject &settings);
    void imageDidChange(const QString &path);

protected:
    // The UI payload's "payload" object for the current values; initial: the one init shows.
    virtual QJsonObject uiPayload(bool initial) const = 0;
    // The stored settings of a did.receive.settings event (an empty object when it had none).
    virtual void applySettings(const QJsonObject &stored) = 0;
    // The action of app.triggered, with its execution report and its reply.
    virtual void trigger(QJsonObject &reply) = 0;
    // The member's value signals, connected after the frame's.
    virtual void connectValueSignals() { }
    // The UI object handed to face and page (the hotkey button adds "uuid").
    virtual QJsonObject makeUiObject(bool initial) const;

    // Shows the UI payload on face and page, then wires them to the button; false without both.
    bool setUp(bool initial);
    // The common keys of every UI payload.
    QJsonObject commonUi(const QString &title, const QString &imagePath) const;
    void executionReport(uint value);
    const SystemButtonInfo m_systemInfo;
    QJsonObject m_ui;

private:
    void showUi(bool initial);
    // ButtonPlugin's hub cycle is not used by these buttons.
    void triggered() override { }
    bool stateFromAnswer(const QJsonObject &, bool &) override { return false; }
    void sendQuery() override { }
};

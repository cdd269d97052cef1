#pragma once

#include "plugins/System/SystemSettingsPage.h"

class QCheckBox;
class QPlainTextEdit;

// The type-text button's page: the text (at most maxLength UTF-16 units, never cut inside a
// surrogate pair) with its counter, and whether Enter follows the text.
class WidgetPluginInputText : public SystemSettingsPage {
    Q_OBJECT
public:
    static int maxLength;

    explicit WidgetPluginInputText(QWidget *parent = nullptr);

    QString sendText() const { return m_text; }
    QString pressEnterStatus() const { return m_enter; }

signals:
    void textDidChange(const QString &text);
    void enterDidChange(const QString &status);

protected slots:
    void on_plainTextEditPluginInputText_textChanged();
    void on_ckbPressEnter_stateChanged(int state);

protected:
    void readOwn(const QJsonObject &payload) override;
    void fillOwn(const QJsonObject &payload) override;
    void writeOwn(QJsonObject &settings) const override;

private:
    QLabel *lblPluginInputText = nullptr;
    QPlainTextEdit *plainTextEditPluginInputText = nullptr;
    QLabel *lblPluginTextCount = nullptr;
    QCheckBox *ckbPressEnter = nullptr;
    QLabel *lblPluginPressEnter = nullptr;
    QString m_text;
    QString m_enter;
};

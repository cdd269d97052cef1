/*
 * Declares the three-sided repeat page. It overrides the base's side hooks to add a repeat-off
 * side, and that side's title and image edits leave through their own two signals. Use
 * showWidgetUiRepeat, not the base fill alone, so that the third side is loaded too.
 */
#pragma once

#include "plugins/Spotify/SpotifyPropertyPage.h"

// The settings page of the repeat button: three sides (repeat all, repeat track, repeat off).
class WidgetPropertyPluginSpotifyRepeat : public SpotifyPropertyPage {
    Q_OBJECT
public:
    explicit WidgetPropertyPluginSpotifyRepeat(const QString &id = QString(), QWidget *parent = nullptr);
    void showWidgetUiRepeat(QJsonObject &settings);

signals:
    void titleRepeatOffDidChange(const QString &title);
    void imageRepeatOffDidChange(const QString &path);

protected slots:
    void on_repeatOffTabClickArea_clicked();
    void on_txtEditPluginTitleRepeatOff_textEdited(const QString &text);

protected:
    void showSide(Side side) override;
    void setTabColours(Side side) override;
    Side editedSide() const override;
    void emitImage(Side side, const QString &path) override;

private:
    QPushButton *repeatOffTabClickArea = nullptr;
    QLabel *repeatOffTab = nullptr;
    QLabel *imgPluginImageRepeatOff = nullptr;
    QLabel *lblPluginImageTextRepeatOff = nullptr;
    QLineEdit *txtEditPluginTitleRepeatOff = nullptr;
};

#pragma once

#include "plugins/System/SystemSettingsPage.h"

#include <QMovie>

class QComboBox;

// The media-key button's page: the action list, and one picture per action in seven stacked
// previews of which the selected action's is shown. Filling the page does not save.
class WidgetPluginSystemMultimedia : public SystemSettingsPage {
    Q_OBJECT
public:
    static constexpr int kActions = 7;

    explicit WidgetPluginSystemMultimedia(QWidget *parent = nullptr);

    int index() const { return m_index; }
    QString imagePath(int action) const { return m_paths[action]; }
    void setDefualImage(int index);

signals:
    void multimediaDidChange(int &index);

protected slots:
    void on_cbMultimediaList_currentIndexChanged(int index);

protected:
    void readOwn(const QJsonObject &payload) override;
    void fillOwn(const QJsonObject &payload) override;
    void writeOwn(QJsonObject &settings) const override;
    bool savesOnFill() const override { return false; }
    void pictureChosen(const QString &path) override;

private:
    void showPreview(int action);

    QLabel *lblPluginSystemMultimedia = nullptr;
    QComboBox *cbMultimediaList = nullptr;
    QLabel *imgPluginImages[kActions] = {};
    QMovie m_movies[kActions];
    QString m_paths[kActions];
    int m_index = 0;
};

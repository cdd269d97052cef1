/*
 * Holds the shared overlay style sheets and plug-in event names, the picture loader every face and
 * page uses, and a test override for where new faces find the recorder. The override lives in two
 * file-scope values that recorderEndpoint and recorderRetryMs read each time a face builds its
 * link, so a test must set it before constructing faces.
 */
#include "plugins/Vidorra/VidorraCommon.h"
#include "platform/ImageFile.h"

#include "plugins/Vidorra/RecorderLink.h"
#include "plugins/base/ScaleImageToFill.h"

#include <QFileInfo>
#include <QLabel>
#include <QMovie>
#include <QPixmap>

namespace Vidorra {

const char *const kOverlayClear = "background-color:#00000000";
const char *const kOverlayPressed
    = "background-color:#00000000;background-image: url(:/images/mainpage_btn_click.png);";
const char *const kOverlayMask = "background-color:#00000000;background-image: url(:/images/mainpage_btn_disable.png);";

const char *const kKeyDown = "qrv.kd.plugin.event.key.down";
const char *const kKeyUp = "qrv.kd.plugin.event.key.up";
const char *const kTriggered = "qrv.kd.plugin.event.app.triggered";
const char *const kDidReceiveSettings = "qrv.kd.plugin.event.did.receive.settings";
const char *const kKeyDownSuccess = "test to show key down success message";
const char *const kKeyUpSuccess = "test to show key up success message";

namespace {
// Empty means no override, and recorderEndpoint then returns RecorderLink::defaultEndpoint().
QUrl g_endpoint;
int g_retryMs = RecorderLink::kRetryMs;
} // namespace

bool showImage(QLabel *label, const QString &path)
{
    // Bad input returns before the label is touched, so its current picture or movie stays.
    if (!label || path.isEmpty() || !QFileInfo::exists(path))
        return false;
    QMovie *previous = label->movie();
    if (QFileInfo(path).suffix() == QLatin1String("gif")) {
        auto *movie = new QMovie(label);
        ImageFile::play(*movie, path);
        label->setMovie(movie);
        movie->start();
    } else {
        label->setMovie(nullptr);
        label->setPixmap(QPixmap::fromImage(scaleImageToFill(ImageFile::read(path, QSize(150, 108)), QSize(150, 108))));
    }
    // Only a movie the label owns is deleted, and only after the new look is in place; deleteLater
    // defers that to the event loop.
    if (previous && previous->parent() == label)
        previous->deleteLater();
    label->setScaledContents(true);
    label->setStyleSheet(QStringLiteral("border:0px;background-color:#00000000;"));
    return true;
}

QUrl recorderEndpoint()
{
    return g_endpoint.isEmpty() ? RecorderLink::defaultEndpoint() : g_endpoint;
}

int recorderRetryMs()
{
    return g_retryMs;
}

void setRecorderEndpointForTests(const QUrl &endpoint, int retryMs)
{
    g_endpoint = endpoint;
    // An empty URL resets the interval too and ignores retryMs: (QUrl(), 50) restores the default
    // endpoint and 3000 ms.
    g_retryMs = endpoint.isEmpty() ? RecorderLink::kRetryMs : retryMs;
}

} // namespace Vidorra

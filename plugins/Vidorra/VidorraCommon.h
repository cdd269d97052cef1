#pragma once

#include <QString>
#include <QUrl>

class QLabel;

// What the recorder buttons' faces and pages share: the click overlay's looks, the picture
// rule, the place of the recorder's interface (tests move it) and the plug-in event names.
namespace Vidorra {

// Overlay looks: from the plug-in, and (without or with the last ";") from the link.
extern const char *const kOverlayClear;
extern const char *const kOverlayPressed;
extern const char *const kOverlayMask;

extern const char *const kKeyDown;
extern const char *const kKeyUp;
extern const char *const kTriggered;
extern const char *const kDidReceiveSettings;
extern const char *const kKeyDownSuccess;
extern const char *const kKeyUpSuccess;

// The picture rule of every face and page: a missing file leaves the label as it was; a
// "gif" plays, anything else is fitted to 150 x 108. False when there was no file.
bool showImage(QLabel *label, const QString &path);

// The recorder's interface and the retry interval every new face uses.
QUrl recorderEndpoint();
int recorderRetryMs();
// Tests point new faces at a fake recorder; an empty URL puts the real place back.
void setRecorderEndpointForTests(const QUrl &endpoint, int retryMs);

} // namespace Vidorra

#pragma once

#include "plugins/Vidorra/RecorderLink.h"

#include <QString>

// What tells the record button from the stream button: they are one trio otherwise.
struct VidorraLiveKind {
    RecorderLink::Face face;
    // Translation contexts: the plug-in's captions and the page's texts.
    const char *pluginContext;
    const char *pageContext;
    const char *faceName;
    const char *pageName;
    QString defaultTitle;
    QString onImage;
    QString offImage;
    QString startRequest;
    QString stopRequest;
    QString messageId;
    QString startedEvent;
    QString stoppedEvent;
    QString replyField;
    // The surround lights' function name ("RECORD", "STREAM").
    QString lightFunction;
    // Usage labels: of the creation, execution and switch reports; of the duration report.
    QString usageLabel;
    QString durationCategory;
    QString durationLabel;
    QString pictureOnAction;
    QString pictureOffAction;
    // Whether recorder text that is not a JSON object is logged.
    bool logsOddText;

    static const VidorraLiveKind &record();
    static const VidorraLiveKind &stream();
};

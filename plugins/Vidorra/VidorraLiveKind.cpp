/*
 * Defines the two fixed kinds as function-local statics built on first call. Faces and pages hold
 * references to them, and these stay valid for the rest of the program's run.
 */
#include "plugins/Vidorra/VidorraLiveKind.h"

const VidorraLiveKind &VidorraLiveKind::record()
{
    // Fields follow the struct's order; the record kind uses message id "5" and does not log
    // recorder text that is not a JSON object.
    static const VidorraLiveKind kind { RecorderLink::Face::Record, "PluginVidorraRecord", "WidgetPluginVidorra_Record",
        "WidgetIconPluginVidorra_Record", "WidgetPluginVidorra_Record", QStringLiteral("Record"),
        QStringLiteral(":/images/mainpage_btn_vd4_record_on.gif"),
        QStringLiteral(":/images/mainpage_btn_vd4_record_off.png"), QStringLiteral("StartRecording"),
        QStringLiteral("StopRecording"), QStringLiteral("5"), QStringLiteral("RecordingStarted"),
        QStringLiteral("RecordingStopped"), QStringLiteral("recording"), QStringLiteral("RECORD"),
        QStringLiteral("Record"), QStringLiteral("RecordTime"), QStringLiteral("RecordDuration"),
        QStringLiteral("PluginVidorraRecordOn"), QStringLiteral("PluginVidorraRecordOff"), false };
    return kind;
}

const VidorraLiveKind &VidorraLiveKind::stream()
{
    // Same layout as record; unlike it, this kind logs recorder text that is not a JSON object.
    static const VidorraLiveKind kind { RecorderLink::Face::Stream, "PluginVidorraStream", "WidgetPluginVidorra_Stream",
        "WidgetIconPluginVidorra_Stream", "WidgetPluginVidorra_Stream", QStringLiteral("Stream"),
        QStringLiteral(":/images/mainpage_btn_vd4_stream_on.gif"),
        QStringLiteral(":/images/mainpage_btn_vd4_stream_off.png"), QStringLiteral("StartStreaming"),
        QStringLiteral("StopStreaming"), QStringLiteral("7"), QStringLiteral("StreamingStarted"),
        QStringLiteral("StreamingStopped"), QStringLiteral("streaming"), QStringLiteral("STREAM"),
        QStringLiteral("Stream"), QStringLiteral("StreamTime"), QStringLiteral("StreamDuration"),
        QStringLiteral("PluginVidorraStreamOn"), QStringLiteral("PluginVidorraStreamOff"), true };
    return kind;
}

/*
 * Turns each KdEffect settings struct into compact JSON text and back, and supplies factory values
 * for them. The writers build one QJsonObject per struct. The readers accept text only when it
 * parses to an object holding every required key, then read each field leniently, so a field of
 * the wrong type becomes zero rather than failing. Factory reverb and equalizer settings come out
 * as text, indexed by preset and band, alongside the key names that presets and bands are stored
 * under.
 */
#include "profiles/MicEffectJson.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <initializer_list>
#include <limits>

namespace {

// The compact form puts no spaces or newlines in the text; QJsonObject keeps its keys sorted, so
// the output's key order never follows the order of the initializer lists below.
QString compact(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// Kept as literal texts: they hold numbers like 1.0 that a JSON writer would shorten.
const char *const kFactoryReverb[MicEffectJson::kReverbPresetCount] = {
    R"({"damp":1.0,"density":1.0,"diffusion":1.0,"gain":-10,"mode":0,"roomSize":12.15,"time":1.0,"wetGain":-2})",
    R"({"damp":1.0,"density":1.0,"diffusion":0.4,"gain":-10,"mode":0,"roomSize":18.0,"time":1.0,"wetGain":-2})",
    R"({"damp":0.85,"density":1.0,"diffusion":0.5,"gain":-8,"mode":0,"roomSize":20.0,"time":1.0,"wetGain":-2})",
    R"({"damp":0.6,"density":1.0,"diffusion":0.6,"gain":-6,"mode":0,"roomSize":23.0,"time":2.0,"wetGain":-2})",
};

// Band b of any preset uses kEqFrequency[b] and kEqType[b]; only the gain depends on the preset,
// through kEqGain[preset][b]. For example, preset 1, band 7 gives frequency 16000, type 1, gain 7.
constexpr int kEqFrequency[MicEffectJson::kEqBandCount] = { 50, 100, 250, 500, 1000, 4000, 8000, 16000 };
constexpr int kEqType[MicEffectJson::kEqBandCount] = { 2, 6, 6, 6, 6, 6, 6, 1 };
// Row 0 is all zero, so factoryEqGain answers 0 for preset 0 and for an index out of range alike.
constexpr int kEqGain[MicEffectJson::kEqPresetCount][MicEffectJson::kEqBandCount] = {
    { 0, 0, 0, 0, 0, 0, 0, 0 }, // custom
    { 5, 2, 1, 0, 0, 3, 5, 7 }, // brighter and bassy
    { 0, 0, 0, 0, 0, 2, 5, 3 }, // presence
    { 0, 0, 1, 2, 2, 0, 0, 0 }, // mids boost
    { 6, 2, 1, 0, 0, 0, 0, 0 }, // ultra bass boost
};

// The object when the text is one holding every required key; an empty object otherwise.
QJsonObject formObject(const QString &text, std::initializer_list<const char *> required)
{
    // Text that is not valid JSON, or that parses to an array, gives a document that is not an
    // object and so the empty object.
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    if (!document.isObject())
        return QJsonObject();
    const QJsonObject object = document.object();
    // Only presence is checked here; a key holding a string or null still passes and is read as
    // zero by the field readers.
    for (const char *key : required) {
        if (!object.contains(QLatin1String(key)))
            return QJsonObject();
    }
    return object;
}

double doubleField(const QJsonObject &object, const char *key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    // Anything but a JSON number (a string, a bool, null or a missing key) reads as 0.0.
    return value.isDouble() ? value.toDouble() : 0.0;
}

qint32 intField(const QJsonObject &object, const char *key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (!value.isDouble())
        return 0;
    const double number = value.toDouble();
    // JSON numbers arrive as doubles, so the int is accepted only when it is finite, whole and
    // inside qint32: 150 gives 150, while 150.5, 3e10 or -3e10 give 0 instead of a truncated or
    // overflowing cast.
    const bool whole = std::isfinite(number) && std::trunc(number) == number;
    if (!whole || number < std::numeric_limits<qint32>::min() || number > std::numeric_limits<qint32>::max())
        return 0;
    return static_cast<qint32>(number);
}

bool validBand(int preset, int band)
{
    return preset >= 0 && preset < MicEffectJson::kEqPresetCount && band >= 0 && band < MicEffectJson::kEqBandCount;
}

} // namespace

QString MicEffectJson::echoToJson(const KdEffect::Echo &echo)
{
    return compact({ { "time", echo.time }, { "delay", echo.delay }, { "gain", echo.gain } });
}

QString MicEffectJson::noiseGateToJson(const KdEffect::NoiseGate &gate)
{
    return compact({ { "openThreshold", gate.openThreshold }, { "closeThreshold", gate.closeThreshold },
        { "attackTime", gate.attackTime }, { "attackDebonce", gate.attackDebonce }, { "holdTime", gate.holdTime },
        { "releaseTime", gate.releaseTime }, { "wetRatio", gate.wetRatio } });
}

QString MicEffectJson::drcToJson(const KdEffect::DynamicRangeCompression &drc)
{
    return compact({ { "threshold", drc.threshold }, { "ratio", drc.ratio }, { "attackTime", drc.attackTime },
        { "releaseTime", drc.releaseTime } });
}

QString MicEffectJson::reverbToJson(const KdEffect::Reverb &reverb)
{
    return compact({ { "time", reverb.time }, { "roomSize", reverb.roomSize }, { "damp", reverb.damp },
        { "mode", reverb.mode }, { "diffusion", reverb.diffusion }, { "density", reverb.density },
        { "gain", reverb.gain }, { "wetGain", reverb.wetGain } });
}

QString MicEffectJson::equalizerToJson(const KdEffect::Equalizer &band)
{
    return compact({ { "type", band.type }, { "frequency", band.frequency }, { "gain", band.gain }, { "q", band.q } });
}

bool MicEffectJson::echoFromJson(const QString &text, KdEffect::Echo &echo)
{
    // When any of the three keys is missing, echo is left untouched and false is returned;
    // otherwise every field is overwritten.
    const QJsonObject o = formObject(text, { "time", "delay", "gain" });
    if (o.isEmpty())
        return false;
    echo.time = doubleField(o, "time");
    echo.delay = intField(o, "delay");
    echo.gain = intField(o, "gain");
    return true;
}

bool MicEffectJson::noiseGateFromJson(const QString &text, KdEffect::NoiseGate &gate)
{
    const QJsonObject o = formObject(text,
        { "openThreshold", "closeThreshold", "attackTime", "attackDebonce", "holdTime", "releaseTime", "wetRatio" });
    if (o.isEmpty())
        return false;
    gate.openThreshold = intField(o, "openThreshold");
    gate.closeThreshold = intField(o, "closeThreshold");
    gate.attackTime = intField(o, "attackTime");
    gate.attackDebonce = intField(o, "attackDebonce");
    gate.holdTime = intField(o, "holdTime");
    gate.releaseTime = intField(o, "releaseTime");
    gate.wetRatio = doubleField(o, "wetRatio");
    return true;
}

bool MicEffectJson::drcFromJson(const QString &text, KdEffect::DynamicRangeCompression &drc)
{
    const QJsonObject o = formObject(text, { "threshold", "ratio", "attackTime", "releaseTime" });
    if (o.isEmpty())
        return false;
    drc.threshold = doubleField(o, "threshold");
    drc.ratio = doubleField(o, "ratio");
    drc.attackTime = intField(o, "attackTime");
    drc.releaseTime = intField(o, "releaseTime");
    return true;
}

bool MicEffectJson::reverbFromJson(const QString &text, KdEffect::Reverb &reverb)
{
    // The factory reverb texts carry these seven keys, so each of them reads back through here.
    const QJsonObject o = formObject(text, { "damp", "gain", "mode", "time", "density", "roomSize", "diffusion" });
    if (o.isEmpty())
        return false;
    reverb.time = doubleField(o, "time");
    reverb.roomSize = doubleField(o, "roomSize");
    reverb.damp = doubleField(o, "damp");
    reverb.mode = doubleField(o, "mode");
    reverb.diffusion = doubleField(o, "diffusion");
    reverb.density = doubleField(o, "density");
    reverb.gain = intField(o, "gain");
    return true;
}

bool MicEffectJson::equalizerFromJson(const QString &text, KdEffect::Equalizer &band)
{
    const QJsonObject o = formObject(text, { "type", "frequency", "gain", "q" });
    if (o.isEmpty())
        return false;
    band.type = intField(o, "type");
    band.frequency = intField(o, "frequency");
    band.gain = intField(o, "gain");
    band.q = doubleField(o, "q");
    return true;
}

// Each factory function starts from a default-constructed struct and sets every field that the
// struct's JSON form carries, so its toJson text holds all keys.
KdEffect::Echo MicEffectJson::factoryEcho()
{
    KdEffect::Echo echo;
    echo.time = 5.0;
    echo.delay = 150;
    echo.gain = -12;
    return echo;
}

KdEffect::NoiseGate MicEffectJson::factoryNoiseGate()
{
    KdEffect::NoiseGate gate;
    gate.openThreshold = -26;
    gate.closeThreshold = -32;
    gate.attackTime = 20;
    gate.attackDebonce = 0;
    gate.holdTime = 200;
    gate.releaseTime = 150;
    gate.wetRatio = 1.0;
    return gate;
}

KdEffect::DynamicRangeCompression MicEffectJson::factoryDrc1()
{
    KdEffect::DynamicRangeCompression drc;
    drc.threshold = -96.0;
    drc.ratio = 1.0;
    drc.attackTime = 1;
    drc.releaseTime = 1;
    return drc;
}

KdEffect::DynamicRangeCompression MicEffectJson::factoryDrc2()
{
    KdEffect::DynamicRangeCompression drc;
    drc.threshold = -18.0;
    drc.ratio = 0.3;
    drc.attackTime = 6;
    drc.releaseTime = 60;
    return drc;
}

QString MicEffectJson::factoryReverbText(int preset)
{
    // An out-of-range preset gives an empty string, which reverbFromJson rejects because it does
    // not parse to an object.
    if (preset < 0 || preset >= kReverbPresetCount)
        return QString();
    return QString::fromLatin1(kFactoryReverb[preset]);
}

QString MicEffectJson::factoryEqText(int preset, int band)
{
    if (!validBand(preset, band))
        return QString();
    // The keys are in alphabetical order, as the compact writer puts them, and q is 0.7 for every
    // band and preset; for example, preset 2, band 5 gives
    // {"frequency":4000,"gain":2,"q":0.7,"type":6}.
    return QStringLiteral("{\"frequency\":%1,\"gain\":%2,\"q\":0.7,\"type\":%3}")
        .arg(kEqFrequency[band])
        .arg(kEqGain[preset][band])
        .arg(kEqType[band]);
}

int MicEffectJson::factoryEqGain(int preset, int band)
{
    return validBand(preset, band) ? kEqGain[preset][band] : 0;
}

QString MicEffectJson::reverbKey(int preset)
{
    // reverbKey(2) is "reverb2"; there is no range check, so any int makes a key.
    return QStringLiteral("reverb%1").arg(preset);
}

QString MicEffectJson::eqKey(int preset, int band)
{
    // eqKey(1, 7) is "eq1_b7", also without a range check.
    return QStringLiteral("eq%1_b%2").arg(preset).arg(band);
}

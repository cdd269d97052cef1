#pragma once

#include <QtCore/QBuffer>
#include <QtCore/QByteArray>
#include <QtCore/QVariant>
#include <QtCore/QXmlStreamReader>

class PlistReading;

// An XML property list read in one pass by QXmlStreamReader: its elements become QSettings
// values as they come, counted in the read's budget; comments, processing instructions and
// CDATA are never structure. What libplist's writer and Apple's write: a root dictionary of
// key, string, integer, real, true, false, date, data, array and dict. A DOCTYPE with an
// internal subset (entity declarations) is refused before any element is read. Control
// characters as earlier versions wrote them into texts and keys are read as those characters.
class PlistXmlReader {
public:
    PlistXmlReader(const QByteArray &bytes, PlistReading &reading);

    // The root dictionary, its keys as the file has them; false when the reading refused.
    bool read(QVariantMap &root);

private:
    bool nextElement();
    bool value(int depth, QVariant &value);
    bool dict(int depth, QVariantMap &map);
    bool array(int depth, QVariant &out);
    bool elementText(QString &text);
    bool scalar(const QStringRef &name, int depth, QVariant &value);
    bool malformed(const QString &why);
    // Earlier versions wrote control characters as they are, which XML cannot hold: such bytes
    // are handed to the XML reader as private-use characters, turned back in the texts read.
    static QByteArray withControlsStandIn(const QByteArray &bytes, bool &standIns, bool &tooMany);
    QString controlsBack(const QString &text) const;

    bool m_standIns = false;
    bool m_tooManyStandIns = false;
    QByteArray m_bytes;
    QBuffer m_device;
    QXmlStreamReader m_xml;
    PlistReading &m_reading;
};

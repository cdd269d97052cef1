#include "DeepPlist.h"
#include "FullProfiles.h"
#include "HostilePlist.h"
#include "settings/PlistReading.h"
#include "settings/PlistSettingsFormat.h"
#include "settings/PlistXmlReader.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsFileNotifier.h"

#include <QtCore/QBuffer>
#include <QtCore/QCryptographicHash>
#include <QtCore/QDateTime>
#include <QtCore/QProcess>
#include <QtCore/QRandomGenerator>
#include <QtCore/QRect>
#include <QtCore/QSaveFile>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtCore/QUuid>
#include <QtGui/QColor>
#include <QtTest/QtTest>

class TestPlistFormat : public QObject {
    Q_OBJECT
private slots:
    void roundTrip_data();
    void roundTrip();
    void readsBackAs_data();
    void readsBackAs();
    void settingsArrays();
    void keyMapping();
    void pythonReadsWhatWeWrite();
    void weReadPythonXmlAndBinary();
    void binaryStringWithNul();
    void controlCharactersAsEarlierVersionsWroteThem_data();
    void controlCharactersAsEarlierVersionsWroteThem();
    void hostileBinaryOffsetsDoNotCrash();
    void damagedInput_data();
    void damagedInput();
    void markupIsReadInBoundedWork_data();
    void markupIsReadInBoundedWork();
    void xmlFormsStillRead_data();
    void xmlFormsStillRead();
    void nestingIsLimited_data();
    void nestingIsLimited();
    void variantEscapeIsBounded_data();
    void variantEscapeIsBounded();
    void hostileShapes_data();
    void hostileShapes();
    void sharedEscapesAreMadeOnce_data();
    void sharedEscapesAreMadeOnce();
    void sizeIsCapped_data();
    void sizeIsCapped();
    void sizeCapIsExact_data();
    void sizeCapIsExact();
    void densestValuesByStore_data();
    void densestValuesByStore();
    void sparseFileIsRefusedUnread();
    void extremesSurviveASave_data();
    void extremesSurviveASave();
    void xmlIntegersOutside64Bits_data();
    void xmlIntegersOutside64Bits();
    void randomListsSurviveASave();
    void plistlibListsSurviveASave_data();
    void plistlibListsSurviveASave();
    void largestHotkeyStoreReadsBack();
    void largestMixerStoreReadsBack();
    void writeTheReaderWouldRefuseIsRefused_data();
    void writeTheReaderWouldRefuseIsRefused();
    void fullStoreKeepsItsFile();
};

void TestPlistFormat::roundTrip_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::newRow("true") << QVariant(true);
    QTest::newRow("false") << QVariant(false);
    QTest::newRow("-1") << QVariant(-1);
    QTest::newRow("0") << QVariant(0);
    QTest::newRow("1200") << QVariant(1200);
    QTest::newRow("large") << QVariant(qint64(1) << 40);
    QTest::newRow("real") << QVariant(0.7);
    QTest::newRow("negative real") << QVariant(-20.5);
    QTest::newRow("empty text") << QVariant(QString(""));
    QTest::newRow("text 0") << QVariant(QString("0"));
    QTest::newRow("text @x") << QVariant(QString("@x"));
    QTest::newRow("text @@y") << QVariant(QString("@@y"));
    QTest::newRow("compact json") << QVariant(QString(R"({"section":1,"mode":2,"color":"#0000ff"})"));
    QTest::newRow("indented json") << QVariant(QString("[\n    {\n        \"a\": \"<b>&amp;\"\n    }\n]\n"));
    QTest::newRow("non-ascii") << QVariant(QString::fromUtf8("預設 プロファイル ·é"));
    QTest::newRow("bytes") << QVariant(QByteArray("\x00\x01\xff@", 4));
    QTest::newRow("string list") << QVariant(QStringList { "a", "@b" });
    QTest::newRow("date") << QVariant(QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7), Qt::UTC));
    QTest::newRow("size via variant") << QVariant(QSize(3, 4));
    QTest::newRow("int max") << QVariant(std::numeric_limits<int>::max());
    QTest::newRow("int min") << QVariant(std::numeric_limits<int>::min());
    QTest::newRow("int max + 1") << QVariant(qint64(std::numeric_limits<int>::max()) + 1);
    QTest::newRow("qint64 max") << QVariant(std::numeric_limits<qint64>::max());
    QTest::newRow("qint64 min") << QVariant(std::numeric_limits<qint64>::min());
    QTest::newRow("text with CR LF") << QVariant(QString("a\r\nb\rc"));
    QTest::newRow("text with tab") << QVariant(QString("a\tb"));
    QTest::newRow("text ]]>") << QVariant(QString("]]><!-- -->"));
    QTest::newRow("date before 2001") << QVariant(QDateTime(QDate(1999, 12, 31), QTime(23, 59, 59), Qt::UTC));
    QTest::newRow("nested lists") << QVariant(QVariantList { 1, "a", QVariantList { true, 2.5, QVariantList {} } });
    QTest::newRow("nested maps") << QVariant(
        QVariantMap { { "a", 1 }, { "b.c/d", QVariantMap { { "e", QStringList { "x", "y" } } } } });
    QTest::newRow("empty list") << QVariant(QVariantList {});
    QTest::newRow("empty map") << QVariant(QVariantMap {});
    // Values with no property-list type, through QSettings' "@Variant(" escape.
    QTest::newRow("rect") << QVariant(QRect(1, -2, 30, 40));
    QTest::newRow("rectf") << QVariant(QRectF(0.5, 1, 2, 3));
    QTest::newRow("sizef") << QVariant(QSizeF(0.25, 8));
    QTest::newRow("point") << QVariant(QPoint(-3, 9));
    QTest::newRow("pointf") << QVariant(QPointF(-0.5, 1e10));
    QTest::newRow("line") << QVariant(QLine(1, 2, 3, 4));
    QTest::newRow("linef") << QVariant(QLineF(1.5, 2, 3, 4));
    QTest::newRow("color") << QVariant(QColor(16, 32, 48, 200));
    QTest::newRow("qdate") << QVariant(QDate(2026, 3, 4));
    QTest::newRow("qtime") << QVariant(QTime(5, 6, 7, 8));
    QTest::newRow("char") << QVariant(QChar(0x9810));
    QTest::newRow("url") << QVariant(QUrl("https://example.org/a?b=c#d"));
    QTest::newRow("locale") << QVariant(QLocale(QLocale::Japanese, QLocale::Japan));
    QTest::newRow("bit array") << QVariant(QBitArray(11, true));
    QTest::newRow("float") << QVariant(1.5f);
    QTest::newRow("short") << QVariant::fromValue(short(-7));
    QTest::newRow("unsigned short") << QVariant::fromValue(ushort(65000));
    QTest::newRow("signed char") << QVariant::fromValue(static_cast<signed char>(-5));
    QTest::newRow("unsigned char") << QVariant::fromValue(uchar(250));
    QTest::newRow("long") << QVariant::fromValue(long(-1234567));
    QTest::newRow("unsigned long") << QVariant::fromValue(ulong(1234567));
    QTest::newRow("hash") << QVariant(QVariantHash { { "a", QSize(1, 2) }, { "b", QVariantList { 1, "t" } } });
    QTest::newRow("map with escapes") << QVariant(
        QVariantMap { { "size", QSize(1, 2) }, { "bytes", QByteArray("\0@Variant(", 10) } });
    QTest::newRow("map with a control character in a key") << QVariant(QVariantMap { { "a\x01", 1 }, { "b", 2 } });
    QTest::newRow("map with NUL in a key") << QVariant(QVariantMap { { QString::fromUtf8("a\0b", 3), 1 } });
    QTest::newRow("list with escapes") << QVariant(QVariantList { QRect(0, 0, 1, 1), QVariant(), QString("@x") });
}

void TestPlistFormat::roundTrip()
{
    QFETCH(QVariant, value);
    QSettings::SettingsMap in { { "GROUP/key.with.dots", value } };
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QVERIFY(PlistSettingsFormat::write(buffer, in));
    buffer.close();
    buffer.open(QIODevice::ReadOnly);
    QSettings::SettingsMap out;
    QVERIFY(PlistSettingsFormat::read(buffer, out));
    QCOMPARE(out.keys(), in.keys());
    const QVariant got = out.value("GROUP/key.with.dots");
    if (value.type() == QVariant::DateTime)
        QCOMPARE(got.toDateTime().toUTC(), value.toDateTime());
    else
        QCOMPARE(got, value);
    QCOMPARE(got.userType(), value.userType());
}

// What reads back in another form than it was written: an unsigned number above the signed
// range as its 64 bits, a text with characters no XML list holds as data with its UTF-8 bytes.
void TestPlistFormat::readsBackAs_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QVariant>("back");
    QTest::newRow("quint64 max") << QVariant(std::numeric_limits<quint64>::max()) << QVariant(-1);
    QTest::newRow("unsigned int") << QVariant(7u) << QVariant(7);
    QTest::newRow("text with NUL") << QVariant(QString::fromUtf8("\xc3\xa9\0z", 4))
                                   << QVariant(QByteArray("\xc3\xa9\0z", 4));
    QTest::newRow("text with a control character")
        << QVariant(QString("a\x01b\x1b")) << QVariant(QByteArray("a\x01b\x1b"));
    QTest::newRow("text with U+FFFE") << QVariant(QString(QChar(0xfffe))) << QVariant(QByteArray("\xef\xbf\xbe"));
    QTest::newRow("string list with NUL") << QVariant(QStringList { "a", QString::fromUtf8("b\0", 2) })
                                          << QVariant(QVariantList { "a", QByteArray("b\0", 2) });
}

void TestPlistFormat::readsBackAs()
{
    QFETCH(QVariant, value);
    QFETCH(QVariant, back);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QVERIFY(PlistSettingsFormat::write(buffer, { { "k", value } }));
    buffer.close();
    buffer.open(QIODevice::ReadOnly);
    QSettings::SettingsMap out;
    QVERIFY(PlistSettingsFormat::read(buffer, out));
    QCOMPARE(out.value("k"), back);
    QCOMPARE(out.value("k").userType(), back.userType());
}

void TestPlistFormat::settingsArrays()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("CommonSetting.plist");
    {
        QSettings settings(path, PlistSettingsFormat::format());
        settings.beginGroup("PROFILES");
        settings.beginWriteArray("list");
        for (int i = 0; i < 2; ++i) {
            settings.setArrayIndex(i);
            settings.setValue("id", QString("p%1").arg(i));
            settings.beginWriteArray("knobs");
            settings.setArrayIndex(0);
            settings.setValue("volume", -1);
            settings.endArray();
        }
        settings.endArray();
        settings.endGroup();
    }
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray xml = file.readAll();
    QVERIFY(xml.contains("<key>PROFILES.list.size</key>"));
    QVERIFY(xml.contains("<key>PROFILES.list.2.knobs.1.volume</key>"));

    QSettings settings(path, PlistSettingsFormat::format());
    QCOMPARE(settings.status(), QSettings::NoError);
    settings.beginGroup("PROFILES");
    QCOMPARE(settings.beginReadArray("list"), 2);
    settings.setArrayIndex(1);
    QCOMPARE(settings.value("id").toString(), QString("p1"));
    QCOMPARE(settings.beginReadArray("knobs"), 1);
    settings.setArrayIndex(0);
    QCOMPARE(settings.value("volume").toInt(), -1);
}

void TestPlistFormat::keyMapping()
{
    QCOMPARE(PlistSettingsFormat::toPlistKey("A/b.c/d"), QString::fromUtf8("A.b·c.d"));
    QCOMPARE(PlistSettingsFormat::fromPlistKey(QString::fromUtf8("A.b·c.d")), QString("A/b.c/d"));
}

static QString python()
{
    return QStandardPaths::findExecutable("python3");
}

void TestPlistFormat::pythonReadsWhatWeWrite()
{
    if (python().isEmpty())
        QSKIP("python3 is not installed");
    QSettings::SettingsMap in { { "G/flag", true }, { "G/n", -7 }, { "G/text", QString("@x") },
        { "G/data", QByteArray("\x01\x02", 2) }, { "G/real", 1.5 } };
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QVERIFY(PlistSettingsFormat::write(buffer, in));
    QProcess process;
    process.start(python(),
        { "-c",
            "import plistlib,sys; d=plistlib.loads(sys.stdin.buffer.read()); "
            "print(sorted((k, repr(v)) for k, v in d.items()))" });
    QVERIFY(process.waitForStarted());
    process.write(buffer.data());
    process.closeWriteChannel();
    QVERIFY(process.waitForFinished());
    QCOMPARE(process.exitCode(), 0);
    QCOMPARE(process.readAllStandardOutput().trimmed(),
        QByteArray("[('G.data', \"b'\\\\x01\\\\x02'\"), ('G.flag', 'True'), ('G.n', '-7'), ('G.real', '1.5'), "
                   "('G.text', \"'@@x'\")]"));
}

void TestPlistFormat::weReadPythonXmlAndBinary()
{
    if (python().isEmpty())
        QSKIP("python3 is not installed");
    for (const char *fmt : { "FMT_XML", "FMT_BINARY" }) {
        QProcess process;
        process.start(python(),
            { "-c",
                QString("import plistlib,sys,datetime; sys.stdout.buffer.write(plistlib.dumps("
                        "{'TOKEN.email':'a@b', 'X.n':-3, 'X.big':1200, 'X.r':0.25, "
                        "'X.b':True, 'X.d':b'\\x00z', 'X.esc':'@@at'}, fmt=plistlib.%1))")
                    .arg(fmt) });
        QVERIFY(process.waitForFinished());
        QCOMPARE(process.exitCode(), 0);
        QBuffer buffer;
        buffer.setData(process.readAllStandardOutput());
        buffer.open(QIODevice::ReadOnly);
        QSettings::SettingsMap map;
        QVERIFY2(PlistSettingsFormat::read(buffer, map), fmt);
        QCOMPARE(map.value("TOKEN/email"), QVariant(QString("a@b")));
        QCOMPARE(map.value("X/n"), QVariant(-3));
        QCOMPARE(map.value("X/big"), QVariant(1200));
        QCOMPARE(map.value("X/r"), QVariant(0.25));
        QCOMPARE(map.value("X/b"), QVariant(true));
        QCOMPARE(map.value("X/d"), QVariant(QByteArray("\0z", 2)));
        QCOMPARE(map.value("X/esc"), QVariant(QString("@at")));
    }
}

// A binary list's UTF-16 string may hold U+0000; reading it must keep the text, not abort.
void TestPlistFormat::binaryStringWithNul()
{
    // {"k": "\u00e9\u0000z"} as Python's plistlib writes it in binary form.
    QByteArray bytes = QByteArray::fromHex("62706c6973743030d10102516b6300e90000007a080b0d00"
                                           "00000000000101000000000000000300000000000000000000000000000014");
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QSettings::SettingsMap map;
    QVERIFY(PlistSettingsFormat::read(buffer, map));
    QCOMPARE(map.value("k"), QVariant(QString::fromUtf8("\xc3\xa9\0z", 4)));

    // {"\u00e9\u0000z": 1}: a key holding U+0000 could never be written back (no XML list can
    // hold it, and libplist aborted on it): the file cannot be read.
    QByteArray keyBytes = QByteArray::fromHex("62706c6973743030d101026300e90000007a1001080b1200000000000001010000000000"
                                              "00000300000000000000000000000000000014");
    QBuffer keyBuffer(&keyBytes);
    keyBuffer.open(QIODevice::ReadOnly);
    map.clear();
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("a dictionary key holds NUL"));
    QVERIFY(!PlistSettingsFormat::read(keyBuffer, map));
    QVERIFY(map.isEmpty());
}

// Earlier versions wrote texts and keys with control characters as they are, which no XML
// reader takes; their files are the user's settings all the same. A key is still written so.
void TestPlistFormat::controlCharactersAsEarlierVersionsWroteThem_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("value");
    const auto xml = [](const QByteArray &key, const QByteArray &value) {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n\t<key>" + key
            + "</key>\n\t<string>" + value + "</string>\n\t<key>b</key>\n\t<true/>\n</dict>\n</plist>\n";
    };
    QTest::newRow("in a text") << xml("a", "x\x01y\x1fz") << "a" << QVariant(QString("x\x01y\x1fz"));
    QTest::newRow("in a key") << xml("G.a\x1b", "v") << "G/a\x1b" << QVariant(QString("v"));
    QTest::newRow("beside the private-use characters read in their place")
        << xml("a", "x\x01y\xee\x80\x81\xee\x80\x80\x02") << "a"
        << QVariant(QString("x\x01y") + QChar(0xe001) + QChar(0xe000) + QChar(0x02));
    QTest::newRow("a file of control characters") << xml("a", QByteArray(300000, '\x01')) << QString() << QVariant();
    QByteArray written;
    {
        QBuffer buffer(&written);
        buffer.open(QIODevice::WriteOnly);
        PlistSettingsFormat::write(buffer, { { "G/a\x02", 5 }, { "b", true } });
    }
    QTest::newRow("a key written now") << written << "G/a\x02" << QVariant(5);
}

void TestPlistFormat::controlCharactersAsEarlierVersionsWroteThem()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, key);
    QFETCH(QVariant, value);
    QBuffer buffer(&file);
    buffer.open(QIODevice::ReadOnly);
    QSettings::SettingsMap out;
    const bool read = PlistSettingsFormat::read(buffer, out);
    if (key.isEmpty()) {
        QVERIFY(!read);
        return;
    }
    QVERIFY2(read, qPrintable(PlistSettingsFormat::takeReadRecord().refusal));
    QCOMPARE(out.value(key), value);
    QCOMPARE(out.value(key).userType(), value.userType());
    QCOMPARE(out.value("b"), QVariant(true));
}

void TestPlistFormat::hostileBinaryOffsetsDoNotCrash()
{
    // A binary list whose trailer puts the offset table near the top of the address
    // range: walking its dictionaries must not read outside the file.
    QByteArray bytes = QByteArray::fromHex(
        "62706c6973743030cf6c69738b8bd787d6000010e000003641c1deca9280743430d901020304f4f9f8f7eef3f2f60a0b"
        "171118191a5f10104734343434343434e5000000c234343434336c2873743030d101026373747200007a1001080b7851"
        "791001a2420102082e383d441b41324a4f61cc6c6d6f737579858a8c8e909395969fa800008c1416517a09233fe00000"
        "000000410033c14040625b4056dede287829d2121362706c6973743031a21418517a09233fe0000000000000337b0000"
        "00927d00000000000000000019420102081b2e6f6e32383d41444a4f61646d92800000420102082e383d441b41324a4f"
        "61cc6c6d6f737579858a8c8e909395969fa800008c8e909395969fa80000000000000103000000000000010600000000"
        "0000011b00000000000000fbffffffffffffffab");
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QSettings::SettingsMap map;
    PlistSettingsFormat::read(buffer, map);
}

void TestPlistFormat::damagedInput_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("truncated xml") << QByteArray("<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>a</key>");
    QTest::newRow("not a plist") << QByteArray("[General]\nkey=value\n");
    QTest::newRow("array root") << QByteArray("<plist version=\"1.0\"><array><string>x</string></array></plist>");
    QTest::newRow("truncated binary") << QByteArray("bplist00\xd1\x01\x02", 11);
    // An entity no one declared is refused whatever the DOCTYPE says; the DTD is never opened.
    QTest::newRow("undeclared entity, external DTD")
        << QByteArray("<?xml version=\"1.0\"?>\n<!DOCTYPE plist SYSTEM \"file:///nowhere/plist.dtd\">\n"
                      "<plist version=\"1.0\"><dict><key>a</key><string>&ghost;</string></dict></plist>");
    QTest::newRow("undeclared entity, public DTD")
        << QByteArray("<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                      "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">"
                      "<plist><dict><key>a&ghost;</key><true/></dict></plist>");
    QTest::newRow("undeclared entity, no DTD")
        << QByteArray("<plist><dict><key>a</key><string>&ghost;</string></dict></plist>");
    QTest::newRow("date, then text") << QByteArray(
        "<plist><dict><key>a</key><date>2026-03-04T05:06:07Z and more</date></dict></plist>");
    QTest::newRow("date, then letters") << QByteArray(
        "<plist><dict><key>a</key><date>2026-03-04T05:06:07Zjunk</date></dict></plist>");
}

void TestPlistFormat::damagedInput()
{
    QFETCH(QByteArray, bytes);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QSettings::SettingsMap map;
    QVERIFY(!PlistSettingsFormat::read(buffer, map));
}

namespace {
QByteArray attributes(int count, const char *form)
{
    QByteArray out;
    out.reserve(count * 16);
    for (int i = 0; i < count; ++i)
        out += ' ' + QByteArray(form).replace("%", QByteArray::number(i));
    return out;
}
} // namespace

// Whatever a start tag holds, the read looks at each character a bounded number of times (a
// general XML reader compares every attribute of a tag with all earlier ones: 100,000 took two
// minutes): the shapes a property list never has are refused at once.
void TestPlistFormat::markupIsReadInBoundedWork_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("refusal"); // empty: read
    const QByteArray head("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
    const QByteArray many = attributes(20000, "a%=\"1\"");
    QTest::newRow("20,000 attributes on <plist>") << head + "<plist" + many + "><dict/></plist>"
                                                  << "attributes";
    QTest::newRow("20,000 attributes on <dict>") << head + "<plist><dict" + many + "/></plist>"
                                                 << "attributes";
    QTest::newRow("20,000 attributes on <key>") << head + "<plist><dict><key" + many + ">a</key><true/></dict></plist>"
                                                << "attributes";
    QTest::newRow("20,000 namespace declarations")
        << head + "<plist" + attributes(20000, "xmlns:n%=\"urn:%\"") + "><dict/></plist>"
        << "attributes";
    QTest::newRow("the same attribute twice") << head + "<plist a=\"1\" a=\"2\"><dict/></plist>"
                                              << "twice";
    QTest::newRow("an element name of 1 MB")
        << head + "<plist><dict><key>a</key><" + QByteArray(1 << 20, 'n') + "/></dict></plist>"
        << "name longer";
    QTest::newRow("an attribute name of 1 MB") << head + "<plist " + QByteArray(1 << 20, 'n') + "=\"1\"><dict/></plist>"
                                               << "name longer";
    QTest::newRow("an attribute value of 1 MB")
        << head + "<plist version=\"" + QByteArray(1 << 20, 'v') + "\"><dict/></plist>"
        << "value longer";
    QTest::newRow("a key of 1 MB") << head + "<plist><dict><key>" + QByteArray(1 << 20, 'k')
            + "</key><true/></dict></plist>"
                                   << "";
    QTest::newRow("8 attributes") << head + "<plist" + attributes(8, "a%=\"1\"") + "><dict/></plist>"
                                  << "";
    QTest::newRow("9 attributes") << head + "<plist" + attributes(9, "a%=\"1\"") + "><dict/></plist>"
                                  << "attributes";
    // An encoding no codec knows is refused whatever its name's length, never read as UTF-8.
    const QByteArray body("<plist><dict><key>a</key><true/></dict></plist>");
    QTest::newRow("an unknown encoding") << "<?xml version=\"1.0\" encoding=\"x-nowhere\"?>" + body << "encoding";
    QTest::newRow("an unknown encoding of 2 KiB")
        << "<?xml version=\"1.0\" encoding=\"x" + QByteArray(2048, 'y') + "\"?>" + body << "encoding";
    QTest::newRow("an encoding name XML does not have")
        << "<?xml version=\"1.0\" encoding=\"-utf-8\"?>" + body << "encoding";
    QTest::newRow("an encoding without its closing quote")
        << "<?xml version=\"1.0\" encoding=\"utf-8 ?>" + body << "encoding";
    QTest::newRow("UTF-8 declared") << "<?xml version='1.0' encoding='utf-8'?>" + body << "";
}

void TestPlistFormat::markupIsReadInBoundedWork()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, refusal);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QSettings::SettingsMap map;
    const bool read = PlistSettingsFormat::read(buffer, map);
    const QString why = PlistSettingsFormat::takeReadRecord().refusal;
    QCOMPARE(read, refusal.isEmpty());
    QVERIFY2(why.contains(refusal), qPrintable(why));

    // The work, counted where the reader does it: a small multiple of the file's size.
    PlistReading reading(bytes.size());
    PlistXmlReader reader(bytes, reading);
    QVariantMap root;
    QCOMPARE(reader.read(root), refusal.isEmpty());
    QVERIFY2(reader.work() <= 4 * qint64(bytes.size()), qPrintable(QString::number(reader.work())));
}

// What the reader read before, it reads: the forms other writers use.
void TestPlistFormat::xmlFormsStillRead_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QVariant>("value"); // of key "a"
    const QByteArray doctype("<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                             "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n");
    const auto list = [](const QByteArray &value) {
        return "<plist version=\"1.0\">\n<dict>\n\t<key>a</key>\n\t" + value + "\n</dict>\n</plist>\n";
    };
    QTest::newRow("declaration, DOCTYPE, comments, PIs") << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- a -->\n"
            + doctype + "<?pi x?>" + list("<!-- b --><string>x<!-- c -->y<?pi?></string>")
            + "<!-- end -->\n" << QVariant("xy");
    QTest::newRow("CDATA") << list("<string><![CDATA[<a>&amp;]]></string>") << QVariant("<a>&amp;");
    QTest::newRow("references") << list("<string>&lt;&gt;&amp;&quot;&apos;&#13;&#x41;&#128512;</string>")
                                << QVariant(QString("<>&\"'\rA") + QString::fromUcs4(U"\U0001F600"));
    QTest::newRow("line ends normalised") << list("<string>a\r\nb\rc</string>") << QVariant("a\nb\nc");
    QTest::newRow("empty elements") << list("<string/>") << QVariant(QString(""));
    QTest::newRow("single quotes, spaces in tags")
        << QByteArray("<plist version='1.0' ><dict ><key >a</key ><integer >7</integer\n></dict></plist>")
        << QVariant(7);
    QTest::newRow("UTF-8 BOM") << "\xef\xbb\xbf" + list("<string>\xc3\xa9</string>")
                               << QVariant(QString::fromUtf8("\xc3\xa9"));
    QTest::newRow("ISO-8859-1 declared") << "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>"
            + list("<string>\xe9</string>")
                                         << QVariant(QString::fromUtf8("\xc3\xa9"));
    const QString utf16Text
        = "<?xml version=\"1.0\" encoding=\"UTF-16\"?>" + QString::fromUtf8(list("<string>\xc3\xa9</string>"));
    QByteArray utf16("\xff\xfe", 2);
    utf16.append(reinterpret_cast<const char *>(utf16Text.utf16()), utf16Text.size() * 2);
    QTest::newRow("UTF-16 with BOM") << utf16 << QVariant(QString::fromUtf8("\xc3\xa9"));
    QTest::newRow("date with zone") << list("<date>2026-03-04T05:06:07Z</date>")
                                    << QVariant(QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7), Qt::UTC).toLocalTime());
}

void TestPlistFormat::xmlFormsStillRead()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QVariant, value);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QSettings::SettingsMap map;
    QVERIFY2(PlistSettingsFormat::read(buffer, map), qPrintable(PlistSettingsFormat::takeReadRecord().refusal));
    QCOMPARE(map.value("a"), value);
}

void TestPlistFormat::nestingIsLimited_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("readable");
    QTest::newRow("binary, 100 deep") << DeepPlist::binary(100) << true;
    QTest::newRow("xml, 100 deep") << DeepPlist::xml(100) << true;
    // Each would overflow the stack in the reader's recursion.
    QTest::newRow("binary, 100000 deep") << DeepPlist::binary(100000) << false;
    QTest::newRow("xml, 100000 deep") << DeepPlist::xml(100000) << false;
    QTest::newRow("binary, holds itself") << DeepPlist::binary(3, true) << false;
    // libplist reads a count 16 bytes wide; the depth check must too.
    QTest::newRow("binary, 100 deep, wide counts") << DeepPlist::binary(100, false, true) << true;
    QTest::newRow("binary, 100000 deep, wide counts") << DeepPlist::binary(100000, false, true) << false;
}

void TestPlistFormat::nestingIsLimited()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, readable);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QSettings::SettingsMap map;
    if (!readable)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("nested deeper than"));
    QCOMPARE(PlistSettingsFormat::read(buffer, map), readable);
    if (!readable)
        return;
    QCOMPARE(map.keys(), QStringList { "k" });
    QVariant level = map.value("k");
    int depth = 0;
    while (level.type() == QVariant::List) {
        ++depth;
        const QVariantList items = level.toList();
        level = items.isEmpty() ? QVariant() : items.first();
    }
    QCOMPARE(depth, 100);
}

namespace {

QByteArray bigEndian32(quint32 value)
{
    QByteArray bytes;
    DeepPlist::appendBigEndian(bytes, value, 4);
    return bytes;
}

// QSettings' escape of a value with no property-list type: "@Variant(" + its QDataStream bytes
// (version 4.0: a 32-bit type id, then the value) + ")".
QByteArray escaped(const QByteArray &streamed)
{
    return "@Variant(" + streamed + ")";
}

// A container of the given type id whose count says more items than follow.
QByteArray hugeCount(quint32 type)
{
    return escaped(bigEndian32(type) + bigEndian32(0x7fffffff));
}

// Lists (type 9) or maps (type 8, each under the key "k") `levels` deep around an int.
QByteArray nested(quint32 type, int levels)
{
    const QByteArray level
        = bigEndian32(type) + bigEndian32(1) + (type == 8 ? bigEndian32(2) + QByteArray("\0k", 2) : "");
    return escaped(level.repeated(levels) + bigEndian32(2) + bigEndian32(7));
}

QByteArray xmlWith(const QByteArray &valueElement, int arrays = 0)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict><key>k</key>"
        + QByteArray("<array>").repeated(arrays) + valueElement + QByteArray("</array>").repeated(arrays)
        + "</dict>\n</plist>\n";
}

// As the writer stores an escape holding NUL: data, the UTF-8 bytes of its Latin-1 text.
QByteArray xmlData(const QByteArray &escape, int arrays = 0)
{
    return xmlWith(
        "<data>" + QString::fromLatin1(escape.constData(), escape.size()).toUtf8().toBase64() + "</data>", arrays);
}

// A binary list {"k": text}, the text an ASCII (one byte a character) or a UTF-16 string
// object, so that it may hold NUL bytes as no XML text can (libplist ends an ASCII string at
// its first NUL, so an escape reaches the reader whole only as UTF-16).
QByteArray binaryText(const QByteArray &latin1, bool utf16)
{
    QByteArray bytes("bplist00");
    QList<quint64> offsets { quint64(bytes.size()) };
    bytes.append("\xD1\x01\x02", 3);
    offsets << quint64(bytes.size());
    bytes.append("\x51k", 2);
    offsets << quint64(bytes.size());
    const char marker = utf16 ? 0x60 : 0x50;
    if (latin1.size() < 15) {
        bytes.append(char(marker | latin1.size()));
    } else {
        bytes.append(char(marker | 0x0f));
        bytes.append(char(0x12));
        DeepPlist::appendBigEndian(bytes, quint64(latin1.size()), 4);
    }
    for (const char c : latin1) {
        if (utf16)
            bytes.append('\0');
        bytes.append(c);
    }
    const quint64 tableAt = quint64(bytes.size());
    for (const quint64 offset : offsets)
        DeepPlist::appendBigEndian(bytes, offset, 4);
    bytes.append(QByteArray(6, '\0'));
    bytes.append(char(4));
    bytes.append(char(1));
    DeepPlist::appendBigEndian(bytes, quint64(offsets.size()), 8);
    DeepPlist::appendBigEndian(bytes, 0, 8);
    DeepPlist::appendBigEndian(bytes, tableAt, 8);
    return bytes;
}

} // namespace

// QDataStream trusts the counts and nesting in QSettings' "@Variant(" escape: a count of 2^31
// made it reserve that many slots (std::bad_alloc), a map nested 100,000 deep overflowed the
// stack. Such a value makes the file one that cannot be read; what reads writes back in a
// form that reads again.
void TestPlistFormat::variantEscapeIsBounded_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("readable");
    QTest::newRow("data: list counting 2^31-1") << xmlData(hugeCount(9)) << false;
    QTest::newRow("data: string list counting 2^31-1") << xmlData(hugeCount(11)) << false;
    QTest::newRow("data: map counting 2^31-1") << xmlData(hugeCount(8)) << false;
    QTest::newRow("data: hash counting 2^31-1") << xmlData(hugeCount(28)) << false;
    QTest::newRow("binary UTF-16 text: list counting 2^31-1") << binaryText(hugeCount(9), true) << false;
    QTest::newRow("binary UTF-16 text: string list counting 2^31-1") << binaryText(hugeCount(11), true) << false;
    QTest::newRow("data: text longer than what follows")
        << xmlData(escaped(bigEndian32(10) + bigEndian32(0x7ffffffe) + "ab")) << false;
    QTest::newRow("data: list nested 511") << xmlData(nested(9, 511)) << true;
    QTest::newRow("data: map nested 511") << xmlData(nested(8, 511)) << true;
    QTest::newRow("binary UTF-16 text: list nested 511") << binaryText(nested(9, 511), true) << true;
    QTest::newRow("data: list nested 512") << xmlData(nested(9, 512)) << false;
    QTest::newRow("data: map nested 513") << xmlData(nested(8, 513)) << false;
    QTest::newRow("data: map nested 100000") << xmlData(nested(8, 100000)) << false;
    QTest::newRow("data: list nested 100000") << xmlData(nested(9, 100000)) << false;
    QTest::newRow("data: 300 lists in 212 arrays") << xmlData(nested(9, 300), 212) << false;
    QTest::newRow("data: 300 lists in 211 arrays") << xmlData(nested(9, 300), 211) << true;
    QTest::newRow("data: a type of no known layout")
        << xmlData(escaped(bigEndian32(127) + bigEndian32(6) + QByteArray("QUuid\0", 6) + QByteArray(16, 'u')))
        << false;
    QTest::newRow("data: list of a rect, a map and texts")
        << xmlData(escaped(bigEndian32(9) + bigEndian32(3) + bigEndian32(19) + QByteArray(16, '\1') + bigEndian32(8)
               + bigEndian32(1) + bigEndian32(2) + QByteArray("\0a", 2) + bigEndian32(10) + bigEndian32(4)
               + QByteArray("\0@\0x", 4) + bigEndian32(11) + bigEndian32(1) + bigEndian32(0xffffffff)))
        << true;
}

void TestPlistFormat::variantEscapeIsBounded()
{
    QFETCH(QByteArray, file);
    QFETCH(bool, readable);
    QBuffer in(&file);
    in.open(QIODevice::ReadOnly);
    QSettings::SettingsMap map;
    QCOMPARE(PlistSettingsFormat::read(in, map), readable);
    if (!readable)
        return;
    QCOMPARE(map.keys(), QStringList { "k" });
    QVERIFY(map.value("k").isValid());
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    QVERIFY(PlistSettingsFormat::write(out, map));
    out.close();
    out.open(QIODevice::ReadOnly);
    QSettings::SettingsMap again;
    QVERIFY(PlistSettingsFormat::read(out, again));
    QCOMPARE(again, map);
}

// Shapes that crashed or stalled a reader that checked a file with walks of its own and then
// handed it to another parser: each is read or refused in one pass, within the values it
// makes (`values`: at most; a shared element counts each time it is used).
void TestPlistFormat::hostileShapes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("readable");
    QTest::addColumn<int>("values");
    QTest::addColumn<QString>("why");
    // Widths outside 1-8 bytes: a key holding NUL behind them aborted the reader.
    QTest::newRow("NUL key, references 9 bytes wide")
        << HostilePlist::nulKey(9, 1) << false << 0 << QString("references 9 bytes wide");
    QTest::newRow("NUL key, references 16 bytes wide")
        << HostilePlist::nulKey(16, 1) << false << 0 << QString("references 16 bytes wide");
    QTest::newRow("NUL key, offsets 9 bytes wide")
        << HostilePlist::nulKey(1, 9) << false << 0 << QString("offsets 9 bytes wide");
    QTest::newRow("NUL key, offsets 16 bytes wide")
        << HostilePlist::nulKey(1, 16) << false << 0 << QString("offsets 16 bytes wide");
    QTest::newRow("NUL key, widths 1") << HostilePlist::nulKey(1, 1) << false << 2 << QString("key holds NUL");
    QTest::newRow("chain 100000 deep, references 9 bytes wide")
        << HostilePlist::chain(100000, 9) << false << 0 << QString("references 9 bytes wide");
    QTest::newRow("chain 100 deep, references 9 bytes wide")
        << HostilePlist::chain(100, 9) << false << 0 << QString("references 9 bytes wide");
    QTest::newRow("chain 100 deep, references 8 bytes wide") << HostilePlist::chain(100, 8) << true << 102 << QString();
    QTest::newRow("chain 100000 deep, references 4 bytes wide")
        << HostilePlist::chain(100000, 4) << false << 513 << QString("nested deeper than 512");
    // Elements named many times over: 2^40 values out of a few hundred bytes. No writer shares
    // a container: the second naming of one is refused.
    const QString shared("a container named twice");
    QTest::newRow("shared, 40 levels of 2") << HostilePlist::shared(40, 2) << false << 42 << shared;
    QTest::newRow("shared, 12 levels of 8") << HostilePlist::shared(12, 8) << false << 14 << shared;
    QTest::newRow("shared, 20 levels of 4") << HostilePlist::shared(20, 4) << false << 22 << shared;
    QTest::newRow("shared, 10 levels of 2") << HostilePlist::shared(10, 2) << false << 12 << shared;
    QTest::newRow("shared text, 31 levels of 2") << HostilePlist::shared(31, 2, 4096) << false << 34 << shared;
    // A text named again is a value again, its bytes made once: 100,000 namings of a 4 KB
    // text read (400 MB had each been made); values beyond one for every 8 bytes of a binary
    // file (and the few of any file) are refused.
    QTest::newRow("a 4 KB text named 100000 times")
        << HostilePlist::sharedLeaf(100000, 4096) << true << 3 + 100000 << QString();
    const QByteArray dense = HostilePlist::sharedLeaf(400000, 16);
    QTest::newRow("a text named 400000 times")
        << dense << false << int(PlistReading::maxValues(dense.size(), PlistReading::kBinaryBytesPerValue))
        << QString("values, more than a file of its size holds");
    // The dictionary is read once, whatever the table says.
    QTest::newRow("one dictionary behind 100000 table entries")
        << HostilePlist::bigOffsetTable(100000, 16000) << true << 1 + 2 * 16000 << QString();
    // Closing tags in comments, processing instructions and CDATA are no structure.
    for (const int depth : { 100, 600, 100000 }) {
        const bool readable = depth < PlistReading::kMaxNesting;
        const int arrays = qMin(depth, PlistReading::kMaxNesting - 1);
        const QString why = readable ? QString() : QString("nested deeper than 512");
        QTest::addRow("XML, %d deep, closers in comments", depth)
            << HostilePlist::hiddenClosers(depth, "<!--</array>-->") << readable << 2 + arrays << why;
        QTest::addRow("XML, %d deep, closers in processing instructions", depth)
            << HostilePlist::hiddenClosers(depth, "<?c </array>?>") << readable << 2 + arrays << why;
        QTest::addRow("XML, %d deep, closers in CDATA", depth)
            << HostilePlist::hiddenClosers(depth, "<string><![CDATA[</array>]]></string>") << readable << 2 + 2 * arrays
            << why;
    }
}

void TestPlistFormat::hostileShapes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, readable);
    QFETCH(int, values);
    QFETCH(QString, why);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QSettings::SettingsMap map;
    if (!readable)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("cannot be read .*" + why));
    QCOMPARE(PlistSettingsFormat::read(buffer, map), readable);
    const PlistSettingsFormat::ReadRecord record = PlistSettingsFormat::takeReadRecord();
    QCOMPARE(record.refusal.isEmpty(), readable);
    QVERIFY2(record.refusal.contains(why), qPrintable(record.refusal));
    QCOMPARE(record.bytesTaken, qint64(bytes.size()));
    QVERIFY2(record.values <= values, qPrintable(QString::number(record.values)));
    QVERIFY(record.valueBytes <= PlistReading::maxValueBytes(bytes.size()));
    QVERIFY(record.values <= PlistReading::maxValues(bytes.size()));
    if (bytes.startsWith("bplist00"))
        QVERIFY(record.values <= PlistReading::maxValues(bytes.size(), PlistReading::kBinaryBytesPerValue));
    QVERIFY(record.deepest <= PlistReading::kMaxNesting);
    if (!readable)
        return;
    QCOMPARE(map.keys(), QStringList { "k" });
    QCOMPARE(record.values, values);
}

namespace {

qint64 statusKb(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field))).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

// The process's peak memory back to what it holds now (Linux: "5" to clear_refs); what it
// holds, in bytes, or -1 where the peak cannot be measured so.
qint64 resetPeak()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (!refs.open(QIODevice::WriteOnly) || refs.write("5") != 1)
        return -1;
    refs.close();
    const qint64 resident = statusKb("VmRSS:");
    return resident < 0 || statusKb("VmHWM:") < 0 ? -1 : resident * 1024;
}

// The bytes of texts and data a value holds, each shared buffer once.
qint64 madeBytes(const QVariant &value, QSet<const void *> &seen)
{
    switch (int(value.type())) {
    case QVariant::String: {
        const QString text = value.toString();
        return seen.contains(text.constData()) ? 0 : (seen.insert(text.constData()), 2 * qint64(text.size()));
    }
    case QVariant::ByteArray: {
        const QByteArray bytes = value.toByteArray();
        return seen.contains(bytes.constData()) ? 0 : (seen.insert(bytes.constData()), qint64(bytes.size()));
    }
    case QVariant::StringList:
    case QVariant::List: {
        qint64 total = 0;
        for (const QVariant &item : value.toList())
            total += madeBytes(item, seen);
        return total;
    }
    default:
        return 0;
    }
}

} // namespace

// A binary list names a text or data many times and each naming reads as its value: what its
// "@@" or "@Variant(" escape becomes is made once and shared (a 64 KB text named 2,000 times
// made 256 MB, and 20,000 times 4 GB out of 85 KB), and an escape's levels still count where
// each naming puts them. What the read makes, and its peak, follow the file's size.
void TestPlistFormat::sharedEscapesAreMadeOnce_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("count"); // values of "k"; 0: refused
    QTest::addColumn<QString>("why");
    QTest::addColumn<bool>("fits"); // its XML form in the 32 MB of CommonSetting.plist
    using HostilePlist::BinaryList;
    const int kTimes = 2000;
    const QByteArray text64k = "@@" + QByteArray(65534, 'a');
    QTest::newRow("a \"@@\" text of 64 KB")
        << HostilePlist::sharedObject(kTimes, BinaryList::ascii(text64k)) << kTimes << QString() << false;
    QByteArray utf16;
    for (const char c : text64k)
        utf16.append('\0').append(c);
    QTest::newRow("a \"@@\" UTF-16 text of 64 KB")
        << HostilePlist::sharedObject(kTimes, BinaryList::utf16(utf16)) << kTimes << QString() << false;
    QTest::newRow("\"@@\" data of 64 KB")
        << HostilePlist::sharedObject(kTimes, BinaryList::data(text64k)) << kTimes << QString() << false;
    const QByteArray bytes64k = HostilePlist::escaped(HostilePlist::streamedBytes(65536));
    QTest::newRow("a \"@Variant(\" text of 64 KB of bytes")
        << HostilePlist::sharedObject(kTimes, BinaryList::ascii(bytes64k)) << kTimes << QString() << false;
    QTest::newRow("\"@Variant(\" data of 64 KB of bytes")
        << HostilePlist::sharedObject(kTimes, BinaryList::data(bytes64k)) << kTimes << QString() << false;
    const QByteArray padded = HostilePlist::escaped(HostilePlist::streamedInt(7) + QByteArray(65536, 'p'));
    QTest::newRow("a \"@Variant(\" text of an int and 64 KB after it")
        << HostilePlist::sharedObject(kTimes, BinaryList::ascii(padded)) << kTimes << QString() << true;
    // Five levels of lists in the escape: named again 505 arrays down they reach level 512,
    // 506 down past it.
    const QByteArray lists = BinaryList::ascii(HostilePlist::escaped(HostilePlist::streamedLists(5)));
    QTest::newRow("an escape of 5 levels named again at level 507")
        << HostilePlist::sharedAtDepths(lists, 505) << 2 << QString() << true;
    QTest::newRow("an escape of 5 levels named again at level 508")
        << HostilePlist::sharedAtDepths(lists, 506) << 0 << QString("nested deeper than 512") << false;
    QTest::newRow("escape data of 5 levels named again at level 508")
        << HostilePlist::sharedAtDepths(BinaryList::data(HostilePlist::escaped(HostilePlist::streamedLists(5))), 506)
        << 0 << QString("nested deeper than 512") << false;
}

void TestPlistFormat::sharedEscapesAreMadeOnce()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, count);
    QFETCH(QString, why);
    QFETCH(bool, fits);
    const qint64 maxBytes = PlistReading::maxValueBytes(bytes.size());
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QSettings::SettingsMap map;
    if (count == 0)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("cannot be read .*" + why));
    const qint64 resident = resetPeak();
    QCOMPARE(PlistSettingsFormat::read(buffer, map, QStringLiteral("CommonSetting.plist")), count > 0);
    const PlistSettingsFormat::ReadRecord record = PlistSettingsFormat::takeReadRecord();
    QVERIFY2(record.refusal.contains(why), qPrintable(record.refusal));
    QVERIFY(record.valueBytes <= maxBytes);
    QVERIFY(record.values <= PlistReading::maxValues(bytes.size(), PlistReading::kBinaryBytesPerValue));
    QVERIFY(record.deepest <= PlistReading::kMaxNesting);
    if (count > 0) {
        const QVariant value = map.value("k");
        QCOMPARE(value.toList().size(), count);
        QSet<const void *> seen;
        const qint64 made = madeBytes(value, seen);
        QVERIFY2(made <= maxBytes, qPrintable(QStringLiteral("%1 bytes made of %2").arg(made).arg(bytes.size())));
        // Written back, the XML form repeats the shared text: one past the file's cap is refused
        // before it is made.
        QTemporaryDir dir;
        QFile file(dir.filePath("CommonSetting.plist"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        if (!fits)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("is not written, as it could not be read back"));
        QCOMPARE(PlistSettingsFormat::write(file, map), fits);
        QCOMPARE(PlistSettingsFormat::takeWriteRecord().full, !fits);
    }
    // Beside the file and what it became: a few copies of the shared element, not one a naming.
    const qint64 peakGrowth = resident < 0 ? -1 : statusKb("VmHWM:") * 1024 - resident;
    if (peakGrowth >= 0)
        QVERIFY2(peakGrowth <= 16 * maxBytes, qPrintable(QStringLiteral("peak %1 bytes").arg(peakGrowth)));
}

namespace {

// A device that says it holds `size` bytes and hands out as many as it is asked for,
// counting them.
class HugeDevice : public QIODevice {
public:
    HugeDevice(qint64 size, bool sequential)
        : m_size(size)
        , m_sequential(sequential)
    {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    qint64 size() const override { return m_sequential ? 0 : m_size; }
    bool isSequential() const override { return m_sequential; }
    qint64 handedOut() const { return m_handedOut; }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        const qint64 n = qMin(maxSize, m_size - m_handedOut);
        memset(data, ' ', size_t(n));
        m_handedOut += n;
        return n;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    qint64 m_size;
    bool m_sequential;
    qint64 m_handedOut = 0;
};

} // namespace

// Settings and profile files larger than any the stores write are damaged files, and are never
// read into memory whole.
void TestPlistFormat::sizeIsCapped_data()
{
    // A device that is no file: the largest cap.
    const qint64 kCap = PlistSettingsFormat::maxFileBytes(QString());
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("sequential");
    QTest::addColumn<qint64>("taken");
    QTest::newRow("a file of 1 TB") << (qint64(1) << 40) << false << qint64(0);
    QTest::newRow("a stream of 1 TB") << (qint64(1) << 40) << true << kCap + 1;
    QTest::newRow("a file one byte over the cap") << kCap + 1 << false << qint64(0);
}

void TestPlistFormat::sizeIsCapped()
{
    QFETCH(qint64, size);
    QFETCH(bool, sequential);
    QFETCH(qint64, taken);
    HugeDevice device(size, sequential);
    QSettings::SettingsMap map;
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("cannot be read .*: larger than"));
    QVERIFY(!PlistSettingsFormat::read(device, map));
    QCOMPARE(device.handedOut(), taken);
    QCOMPARE(PlistSettingsFormat::takeReadRecord().bytesTaken, taken);
}

// A list as large as its store's cap reads; one byte more is refused.
void TestPlistFormat::sizeCapIsExact_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("settings") << "CommonSetting.plist";
    QTest::newRow("mixer profiles") << "KdMixerProfiles.plist";
    QTest::newRow("hotkey profiles") << "KdHotkeyProfiles.plist";
}

void TestPlistFormat::sizeCapIsExact()
{
    QFETCH(QString, file);
    const qint64 cap = PlistSettingsFormat::maxFileBytes("/some/folder/" + file);
    QCOMPARE(PlistSettingsFormat::maxFileBytes(file), cap);
    QVERIFY(cap <= PlistSettingsFormat::kLargestFileBytes);
    QByteArray bytes = HostilePlist::padded(cap);
    QCOMPARE(qint64(bytes.size()), cap);
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        QSettings::SettingsMap map;
        QVERIFY(PlistSettingsFormat::read(buffer, map, file));
        QCOMPARE(map.value("k"), QVariant(1));
    }
    bytes = HostilePlist::padded(cap + 1);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QSettings::SettingsMap map;
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("larger than"));
    QVERIFY(!PlistSettingsFormat::read(buffer, map, file));
    QCOMPARE(PlistSettingsFormat::takeReadRecord().bytesTaken, qint64(0));
}

// Values as dense as a list can hold them: the settings store takes them (its entries may be
// short), the hotkey store, whose every entry is long, refuses them well before its cap, so a
// hostile file there costs what its honest contents would.
void TestPlistFormat::densestValuesByStore_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("readable");
    QTest::newRow("settings") << "CommonSetting.plist" << true;
    QTest::newRow("hotkey profiles") << "KdHotkeyProfiles.plist" << false;
}

void TestPlistFormat::densestValuesByStore()
{
    QFETCH(QString, file);
    QFETCH(bool, readable);
    constexpr int kValues = 200000;
    QByteArray bytes = "<plist version=\"1.0\"><dict><key>k</key><array>" + QByteArray("<true/>").repeated(kValues)
        + "</array></dict></plist>";
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QSettings::SettingsMap map;
    if (!readable)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("cannot be read .*more than a file of its size holds"));
    QCOMPARE(PlistSettingsFormat::read(buffer, map, file), readable);
    const PlistSettingsFormat::ReadRecord record = PlistSettingsFormat::takeReadRecord();
    QVERIFY(record.values <= PlistReading::maxValues(bytes.size(), PlistSettingsFormat::bytesPerValue(file, false)));
    if (readable)
        QCOMPARE(map.value("k").toList().size(), kValues);
}

// A settings file of 1 GB (sparse: no disk taken) opened through QSettings, as the stores do:
// refused by its size, named, and never read.
void TestPlistFormat::sparseFileIsRefusedUnread()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("CommonSetting.plist");
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.resize(qint64(1) << 30));
    }
    PlistSettingsFormat::takeReadRecord();
    QTest::ignoreMessage(QtWarningMsg,
        QRegularExpression(QRegularExpression::escape(path) + " cannot be read \\(1073741824 bytes\\): larger than"));
    QSettings settings(path, PlistSettingsFormat::format());
    QCOMPARE(settings.status(), QSettings::FormatError);
    QVERIFY(settings.allKeys().isEmpty());
    QCOMPARE(PlistSettingsFormat::takeReadRecord().bytesTaken, qint64(0));
}

namespace {

// Through a real save: QSettings writes the file, the format reads it back.
QSettings::SettingsMap savedAndRead(const QString &path, const QSettings::SettingsMap &values)
{
    {
        QSettings settings(path, PlistSettingsFormat::format());
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            settings.setValue(it.key(), it.value());
        settings.sync();
        if (settings.status() != QSettings::NoError)
            return {};
    }
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    QSettings::SettingsMap back;
    PlistSettingsFormat::read(file, back);
    return back;
}

QSettings::SettingsMap writtenAndRead(const QSettings::SettingsMap &values, QByteArray *written = nullptr)
{
    QByteArray bytes;
    QBuffer out(&bytes);
    out.open(QIODevice::WriteOnly);
    if (!PlistSettingsFormat::write(out, values))
        return {};
    out.close();
    QBuffer in(&bytes);
    in.open(QIODevice::ReadOnly);
    QSettings::SettingsMap back;
    PlistSettingsFormat::read(in, back);
    if (written)
        *written = bytes;
    return back;
}

// Values and types alike, down through lists and maps; dates as instants, -0.0 apart from 0.0.
bool same(const QVariant &a, const QVariant &b, QString &why)
{
    if (a.userType() != b.userType()) {
        why = QStringLiteral("%1 became %2").arg(a.typeName(), b.typeName());
        return false;
    }
    switch (int(a.type())) {
    case QVariant::List: {
        const QVariantList x = a.toList(), y = b.toList();
        if (x.size() != y.size())
            return why = "list size", false;
        for (int i = 0; i < x.size(); ++i)
            if (!same(x.at(i), y.at(i), why))
                return false;
        return true;
    }
    case QVariant::Map: {
        const QVariantMap x = a.toMap(), y = b.toMap();
        if (x.keys() != y.keys())
            return why = "map keys", false;
        for (auto it = x.cbegin(); it != x.cend(); ++it)
            if (!same(it.value(), y.value(it.key()), why))
                return false;
        return true;
    }
    case QVariant::DateTime:
        if (a.toDateTime().toMSecsSinceEpoch() != b.toDateTime().toMSecsSinceEpoch())
            return why = a.toDateTime().toUTC().toString(Qt::ISODateWithMs) + " became "
                       + b.toDateTime().toUTC().toString(Qt::ISODateWithMs),
                   false;
        return true;
    case QVariant::Double: {
        const double x = a.toDouble(), y = b.toDouble();
        if ((std::isnan(x) && std::isnan(y)) || (x == y && std::signbit(x) == std::signbit(y)))
            return true;
        why = QStringLiteral("%1 became %2").arg(x, 0, 'g', 17).arg(y, 0, 'g', 17);
        return false;
    }
    default:
        if (a == b)
            return true;
        why = a.toString() + " became " + b.toString();
        return false;
    }
}

bool sameMaps(const QSettings::SettingsMap &a, const QSettings::SettingsMap &b, QString &why)
{
    if (a.keys() != b.keys()) {
        why = QStringLiteral("keys differ: %1 and %2").arg(a.size()).arg(b.size());
        return false;
    }
    for (auto it = a.cbegin(); it != a.cend(); ++it)
        if (!same(it.value(), b.value(it.key()), why)) {
            why = it.key() + ": " + why;
            return false;
        }
    return true;
}

QDateTime utc(int year, int month, int day, int h = 0, int m = 0, int s = 0)
{
    return QDateTime(QDate(year, month, day), QTime(h, m, s), Qt::UTC);
}

} // namespace

// Every value the reader takes survives a save unchanged: the dates of the years 1 to 9999
// (their seconds were once cut to 32 bits: 2100-01-01 came back as 1963-11-25, and a date past
// the year 5138 made the whole file unreadable), the 64-bit integers as they were always
// written (an unsigned number above the signed range as its 64 bits), -0.0 with its sign.
void TestPlistFormat::extremesSurviveASave_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QVariant>("back");
    QTest::newRow("year 1") << QVariant(utc(1, 1, 1)) << QVariant(utc(1, 1, 1));
    QTest::newRow("year 9999") << QVariant(utc(9999, 12, 31, 23, 59, 59)) << QVariant(utc(9999, 12, 31, 23, 59, 59));
    QTest::newRow("1900-01-01") << QVariant(utc(1900, 1, 1)) << QVariant(utc(1900, 1, 1));
    QTest::newRow("2100-01-01") << QVariant(utc(2100, 1, 1)) << QVariant(utc(2100, 1, 1));
    QTest::newRow("1932-12-13, the old writer's first") << QVariant(utc(1932, 12, 13)) << QVariant(utc(1932, 12, 13));
    QTest::newRow("year 10000, kept through the escape") << QVariant(utc(10000, 1, 1)) << QVariant(utc(10000, 1, 1));
    QTest::newRow("INT64_MIN") << QVariant(std::numeric_limits<qint64>::min())
                               << QVariant(std::numeric_limits<qint64>::min());
    QTest::newRow("INT64_MAX") << QVariant(std::numeric_limits<qint64>::max())
                               << QVariant(std::numeric_limits<qint64>::max());
    QTest::newRow("UINT64_MAX, as its 64 bits") << QVariant(std::numeric_limits<quint64>::max()) << QVariant(-1);
    QTest::newRow("2^63 unsigned, as its 64 bits")
        << QVariant(quint64(1) << 63) << QVariant(std::numeric_limits<qint64>::min());
    QTest::newRow("-0.0") << QVariant(-0.0) << QVariant(-0.0);
    QTest::newRow("0.1") << QVariant(0.1) << QVariant(0.1);
    QTest::newRow("smallest double") << QVariant(std::numeric_limits<double>::denorm_min())
                                     << QVariant(std::numeric_limits<double>::denorm_min());
    QTest::newRow("largest double") << QVariant(std::numeric_limits<double>::max())
                                    << QVariant(std::numeric_limits<double>::max());
    QTest::newRow("-infinity") << QVariant(-std::numeric_limits<double>::infinity())
                               << QVariant(-std::numeric_limits<double>::infinity());
    QTest::newRow("NaN") << QVariant(std::numeric_limits<double>::quiet_NaN())
                         << QVariant(std::numeric_limits<double>::quiet_NaN());
}

void TestPlistFormat::extremesSurviveASave()
{
    QFETCH(QVariant, value);
    QFETCH(QVariant, back);
    QTemporaryDir dir;
    const QSettings::SettingsMap read = savedAndRead(dir.filePath("CommonSetting.plist"), { { "G/v", value } });
    QCOMPARE(read.keys(), QStringList { "G/v" });
    QString why;
    QVERIFY2(same(back, read.value("G/v"), why), qPrintable(why));
    // Saved again, as the next start's save does: the same again.
    QVERIFY2(same(back, writtenAndRead(read).value("G/v"), why), qPrintable(why));
}

// Beyond 64 bits an XML integer is refused, never wrapped to another number; the 64 bits of an
// unsigned number above the signed range are read as libplist always wrote and read them.
void TestPlistFormat::xmlIntegersOutside64Bits_data()
{
    QTest::addColumn<QByteArray>("integer");
    QTest::addColumn<QVariant>("value");
    QTest::newRow("-2^63") << QByteArray("-9223372036854775808") << QVariant(std::numeric_limits<qint64>::min());
    QTest::newRow("-2^63 - 1") << QByteArray("-9223372036854775809") << QVariant();
    QTest::newRow("-2^64 + 1") << QByteArray("-18446744073709551615") << QVariant();
    QTest::newRow("-2^64") << QByteArray("-18446744073709551616") << QVariant();
    QTest::newRow("2^64 - 1") << QByteArray("18446744073709551615") << QVariant(-1);
    QTest::newRow("2^64") << QByteArray("18446744073709551616") << QVariant();
}

void TestPlistFormat::xmlIntegersOutside64Bits()
{
    QFETCH(QByteArray, integer);
    QFETCH(QVariant, value);
    QByteArray bytes = xmlWith("<integer>" + integer + "</integer>");
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QSettings::SettingsMap map;
    if (!value.isValid())
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("cannot be read .*integer"));
    QCOMPARE(PlistSettingsFormat::read(buffer, map), value.isValid());
    if (value.isValid())
        QCOMPARE(map.value("k"), value);
}

namespace {

// A random value of the kinds a save keeps as they are, `depth` levels down.
QVariant randomValue(QRandomGenerator &random, int depth)
{
    const auto text = [&random](int most) {
        // Characters XML gives a meaning to, a carriage return, a pair of surrogates among them.
        static const QStringList letters
            = QString::fromUtf8("a|b|X|0|9| |_|&|<|>|\"|'|\t|\n|\r|\xc3\xa9|\xe9\xa0\x90|]]>|"
                                "\xf0\x9f\x98\x80")
                  .split('|');
        QString out;
        const int size = random.bounded(most + 1);
        for (int i = 0; i < size; ++i)
            out += letters.at(random.bounded(letters.size()));
        return out;
    };
    switch (random.bounded(depth < 4 ? 13 : 10)) {
    case 0:
        return random.bounded(2) == 1;
    case 1:
        return int(random.generate());
    case 2: {
        const qint64 wide = qint64(random.generate64());
        return wide >= std::numeric_limits<int>::min() && wide <= std::numeric_limits<int>::max() ? QVariant(int(wide))
                                                                                                  : QVariant(wide);
    }
    case 3: {
        const double picks[] = { 0.0, -0.0, 0.1, -20.25, 1e300, -1e-300, 5e-324,
            std::numeric_limits<double>::infinity(), random.generateDouble() * 1e9 };
        return picks[random.bounded(int(sizeof picks / sizeof *picks))];
    }
    case 4:
    case 5:
        return text(30);
    case 6:
        return QByteArray::number(random.generate64()).repeated(random.bounded(4));
    case 7:
        return QDateTime::fromSecsSinceEpoch(PlistReading::kFirstMsecs / 1000
                + qint64(random.bounded((PlistReading::kLastMsecs - PlistReading::kFirstMsecs) / 1000.0)),
            Qt::UTC);
    case 8:
        return QVariant(QRect(random.bounded(100), -random.bounded(100), random.bounded(100), random.bounded(100)));
    case 9:
        return QStringList { text(5), text(5) };
    case 10:
    case 11: {
        QVariantList items;
        for (int i = random.bounded(1, 6); i > 0; --i)
            items << randomValue(random, depth + 1);
        // A list of texts only is read as a string list, as QSettings on macOS gives it.
        if (std::all_of(
                items.cbegin(), items.cend(), [](const QVariant &item) { return item.type() == QVariant::String; }))
            items << 0;
        return items;
    }
    default: {
        QVariantMap map;
        for (int i = random.bounded(6); i > 0; --i)
            map.insert(text(8), randomValue(random, depth + 1));
        return map;
    }
    }
}

} // namespace

// Random lists (seeded, so that a failure repeats) through a write and a read: every value
// back as it was, of the same type.
void TestPlistFormat::randomListsSurviveASave()
{
    QRandomGenerator random(166);
    for (int round = 0; round < 200; ++round) {
        QSettings::SettingsMap values;
        for (int i = random.bounded(1, 40); i > 0; --i)
            values.insert(
                QStringLiteral("G%1/k.%2").arg(random.bounded(3)).arg(random.generate()), randomValue(random, 1));
        QByteArray written;
        const QSettings::SettingsMap back = writtenAndRead(values, &written);
        QString why;
        QVERIFY2(sameMaps(values, back, why),
            qPrintable(
                QStringLiteral("round %1: %2\n%3").arg(round).arg(why).arg(QString::fromUtf8(written.left(3000)))));
    }
}

// Lists made by Python's plistlib (tests/data/plist, made by its script), in XML and binary
// form: read, saved and read again, the same values; and plistlib reads our save as it read
// its own list.
void TestPlistFormat::plistlibListsSurviveASave_data()
{
    QTest::addColumn<QString>("path");
    const QDir folder(QStringLiteral(ORVEL_TEST_DATA_DIR "/plist"));
    const QStringList files = folder.entryList({ "plistlib-*.plist" }, QDir::Files, QDir::Name);
    QVERIFY(files.size() >= 10);
    for (const QString &file : files)
        QTest::newRow(qPrintable(file)) << folder.filePath(file);
}

void TestPlistFormat::plistlibListsSurviveASave()
{
    QFETCH(QString, path);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QSettings::SettingsMap read;
    QVERIFY2(PlistSettingsFormat::read(file, read), qPrintable(PlistSettingsFormat::takeReadRecord().refusal));
    QVERIFY(!read.isEmpty());
    QByteArray written;
    const QSettings::SettingsMap back = writtenAndRead(read, &written);
    QString why;
    QVERIFY2(sameMaps(read, back, why), qPrintable(why));
    if (path.contains("extremes")) {
        QCOMPARE(back.value("X/year1").toDateTime(), utc(1, 1, 1));
        QCOMPARE(back.value("X/year9999").toDateTime(), utc(9999, 12, 31, 23, 59, 59));
        QCOMPARE(back.value("X/int64min"), QVariant(std::numeric_limits<qint64>::min()));
        QVERIFY(std::signbit(back.value("X/negativeZero").toDouble()));
    }
    if (python().isEmpty())
        QSKIP("python3 is not installed");
    QTemporaryDir dir;
    QFile ours(dir.filePath("ours.plist"));
    QVERIFY(ours.open(QIODevice::WriteOnly));
    ours.write(written);
    ours.close();
    QProcess process;
    process.start(python(),
        { "-c",
            "import plistlib,sys; a=plistlib.load(open(sys.argv[1],'rb')); b=plistlib.load(open(sys.argv[2],'rb'));"
            "sys.exit(0 if a==b else 1)",
            path, ours.fileName() });
    QVERIFY(process.waitForFinished());
    QVERIFY2(process.exitCode() == 0, process.readAllStandardError().constData());
}

// The largest hotkey store the product lets a user make, 1,024 full profiles, written and read
// back whole (the old reader refused more than 139 of them).
void TestPlistFormat::largestHotkeyStoreReadsBack()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("KdHotkeyProfiles.plist");
    qint64 size = 0;
    {
        const QSettings::SettingsMap map = FullProfiles::map(FullProfiles::kMostProfiles);
        QSaveFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly));
        QVERIFY2(PlistSettingsFormat::write(out, map),
            qPrintable(QString::number(PlistSettingsFormat::takeWriteRecord().error)));
        QVERIFY(out.commit());
        size = QFileInfo(path).size();
        // Room to spare under the cap.
        QVERIFY2(size < PlistSettingsFormat::maxFileBytes(path) * 4 / 5, qPrintable(QString::number(size)));
        QFile in(path);
        QVERIFY(in.open(QIODevice::ReadOnly));
        QSettings::SettingsMap back;
        QVERIFY2(PlistSettingsFormat::read(in, back), qPrintable(PlistSettingsFormat::takeReadRecord().refusal));
        QCOMPARE(back.size(), map.size());
        QVERIFY(back == map);
    }
    // One more key than the cap holds is refused, and the file is left as it was.
    QSettings::SettingsMap more = FullProfiles::map(1);
    more.insert("k", QByteArray(int(PlistSettingsFormat::maxFileBytes(path)), 'x'));
    QSaveFile out(path);
    QVERIFY(out.open(QIODevice::WriteOnly));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("is not written, as it could not be read back"));
    QVERIFY(!PlistSettingsFormat::write(out, more));
    out.cancelWriting();
    const PlistSettingsFormat::WriteRecord record = PlistSettingsFormat::takeWriteRecord();
    QVERIFY(record.full);
    QCOMPARE(record.error, EFBIG);
    QCOMPARE(QFileInfo(path).size(), size);
}

// 1,024 mixer profiles of two decks of six knobs, every title at its longest, in the mixer
// store's shape, well within its file's cap.
void TestPlistFormat::largestMixerStoreReadsBack()
{
    QSettings::SettingsMap map;
    map.insert("AppInfo/RecentUsedMixerProfileId", FullProfiles::uuid(4, 0, 0));
    map.insert("ProfileInfo/ArrayProfile/size", FullProfiles::kMostProfiles);
    const QString title(32, QLatin1Char('m'));
    for (int p = 0; p < FullProfiles::kMostProfiles; ++p) {
        const QString profile = QStringLiteral("ProfileInfo/ArrayProfile/%1/").arg(p + 1);
        map.insert(profile + "profile.id", FullProfiles::uuid(4, p, 0));
        map.insert(profile + "profile.title", title);
        map.insert(profile + "profile.type", QStringLiteral("mixer_profile"));
        for (const char *key : { "profile.on48V", "profile.micgain", "profile.mixer_mode", "profile.mixer_output" })
            map.insert(profile + key, 1);
        map.insert(profile + "ArrayDeck/size", 2);
        for (int d = 1; d <= 2; ++d) {
            const QString deck = profile + QStringLiteral("ArrayDeck/%1/").arg(d);
            map.insert(deck + "deck.index", d - 1);
            map.insert(deck + "deck.title", title);
            map.insert(deck + "deck.level", 100);
            map.insert(deck + "deck.muted", false);
            map.insert(deck + "ArrayKnob/size", 6);
            for (int k = 1; k <= 6; ++k) {
                const QString knob = deck + QStringLiteral("ArrayKnob/%1/").arg(k);
                map.insert(knob + "knob.title", title);
                map.insert(knob + "knob.type", 1);
                map.insert(knob + "knob.category", 7);
                map.insert(knob + "knob.level", 50);
                map.insert(knob + "knob.muted", false);
                map.insert(knob + "knob.monitor", true);
            }
        }
    }
    QTemporaryDir dir;
    const QString path = dir.filePath("KdMixerProfiles.plist");
    QSaveFile out(path);
    QVERIFY(out.open(QIODevice::WriteOnly));
    QVERIFY(PlistSettingsFormat::write(out, map));
    QVERIFY(out.commit());
    QVERIFY2(QFileInfo(path).size() < PlistSettingsFormat::maxFileBytes(path) / 2,
        qPrintable(QString::number(QFileInfo(path).size())));
    QFile in(path);
    QVERIFY(in.open(QIODevice::ReadOnly));
    QSettings::SettingsMap back;
    QVERIFY(PlistSettingsFormat::read(in, back));
    QVERIFY(back == map);
}

// What the reader would refuse is never written: past a store's size cap or the nesting a
// read takes (full), or a value it would not give back; nothing reaches the file.
void TestPlistFormat::writeTheReaderWouldRefuseIsRefused_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("full");
    QVariant deep = 1;
    for (int i = 0; i < PlistReading::kMaxNesting; ++i)
        deep = QVariantList { deep };
    QVariant deepEscape = 1;
    for (int i = 0; i < PlistReading::kMaxNesting; ++i)
        deepEscape = QVariantMap { { QString("\x01"), deepEscape } };
    QTest::newRow("settings past 32 MB") << "CommonSetting.plist"
                                         << QVariant(QByteArray(int(PlistSettingsFormat::kMaxFileBytes), 'x')) << true;
    QTest::newRow("lists nested past the limit") << "KdMixerProfiles.plist" << deep << true;
    QTest::newRow("escaped maps nested past the limit") << "CommonSetting.plist" << deepEscape << true;
    QTest::newRow("a type of no known layout")
        << "CommonSetting.plist" << QVariant::fromValue(QUuid::createUuid()) << false;
}

void TestPlistFormat::writeTheReaderWouldRefuseIsRefused()
{
    QFETCH(QString, file);
    QFETCH(QVariant, value);
    QFETCH(bool, full);
    QTemporaryDir dir;
    const QString path = dir.filePath(file);
    QSaveFile out(path);
    QVERIFY(out.open(QIODevice::WriteOnly));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("is not written, as it could not be read back"));
    QVERIFY(!PlistSettingsFormat::write(out, { { "G/ok", 1 }, { "G/v", value } }));
    QCOMPARE(out.size(), qint64(0));
    const PlistSettingsFormat::WriteRecord record = PlistSettingsFormat::takeWriteRecord();
    QVERIFY(record.refused);
    QCOMPARE(record.full, full);
    QCOMPARE(record.error, full ? EFBIG : EINVAL);
    // One level less is written and reads back.
    if (value.type() == QVariant::List) {
        const QSettings::SettingsMap back = writtenAndRead({ { "G/v", value.toList().first() } });
        QCOMPARE(back.keys(), QStringList { "G/v" });
    }
}

// A settings file near its cap: a change that would take it past is refused and told, the file
// and the settings as they were, nothing set aside, nothing kept to write again; the next change
// that fits is saved. (The old writer wrote it, the next read refused it, and the start set it
// aside and made it anew, again and again.)
void TestPlistFormat::fullStoreKeepsItsFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("CommonSetting.plist");
    // Base64 makes 4 bytes of 3: about 30 MB of the 32 MB cap.
    const QByteArray big(22 << 20, 'b');
    {
        SettingsFile file(path, SettingsFile::ReadWrite);
        file.settings().setValue("GENERAL/big", big);
        file.settings().setValue("GENERAL/n", 1);
        QVERIFY(file.sync());
        QVERIFY(!file.full());
    }
    const auto digest = [&path] {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1);
    };
    const QByteArray before = digest();
    QSignalSpy refused(SettingsFile::notifier(), &SettingsFileNotifier::writeRefused);
    QSignalSpy keptAside(SettingsFile::notifier(), &SettingsFileNotifier::damagedFileKeptAside);
    QSignalSpy failed(SettingsFile::notifier(), &SettingsFileNotifier::writeFailed);
    {
        SettingsFile file(path, SettingsFile::ReadWrite);
        file.settings().beginGroup("PLUGINS");
        file.settings().setValue("added", QByteArray(3 << 20, 'a'));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("is not written, as it could not be read back"));
        QTest::ignoreMessage(QtWarningMsg,
            QRegularExpression(QRegularExpression::escape(path) + ".* is full: the change would take it past"));
        QVERIFY(!file.sync());
        QVERIFY(file.full());
        QCOMPARE(file.settings().group(), QString("PLUGINS"));
        QVERIFY(!file.settings().contains("added"));
    }
    QCOMPARE(digest(), before);
    QCOMPARE(refused.size(), 1);
    QCOMPARE(refused.first().at(0).toString(), path);
    QCOMPARE(refused.first().at(1).toBool(), true);
    QCOMPARE(refused.first().at(2).toInt(), EFBIG);
    QVERIFY(SettingsFile::unsavedFiles().isEmpty());
    QVERIFY(failed.isEmpty());
    QVERIFY(!SettingsFile::isDamaged(path));
    {
        // The file reads as it did, and a change that fits is saved.
        SettingsFile file(path, SettingsFile::ReadWrite);
        QCOMPARE(file.settings().value("GENERAL/big").toByteArray().size(), big.size());
        QVERIFY(!file.settings().contains("PLUGINS/added"));
        file.settings().setValue("GENERAL/n", 2);
        QVERIFY(file.sync());
        QVERIFY(!file.full());
    }
    QSettings::SettingsMap map;
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(PlistSettingsFormat::read(file, map));
    QCOMPARE(map.value("GENERAL/n"), QVariant(2));
    QVERIFY(keptAside.isEmpty());
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList { "CommonSetting.plist" });
}

QTEST_GUILESS_MAIN(TestPlistFormat)
#include "tst_plistformat.moc"

#pragma once

// What the OBS Studio and Streamlabs OBS view tests share, for a family described by Family<>.

#include "obs/FakeStreamController.h"
#include "platform/ProcessProbe.h"
#include "plugins/streaming/StreamFamilyPolicy.h"

#include "../../scripts/GifWriter.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QMovie>
#include <QPointer>
#include <QSignalSpy>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

#include <memory>

namespace StreamViewTest {

// A button-info object: type, uuid, widget uuid, names, title and off title.
using ButtonInfoMaker
    = QJsonObject (*)(int, const QString &, const QString &, const QJsonObject &, const QString &, const QString &);

// One family: its view class, policy and state, and how its tests write button infos and names.
template <class V, StreamFamilyPolicy &(*Policy)(), StreamFamilyState &(*State)(), ButtonInfoMaker Info,
    QJsonObject (*Names)(int)>
struct Family {
    using View = V;
    static StreamFamilyPolicy &policy() { return Policy(); }
    static StreamFamilyState &state() { return State(); }
    static QJsonObject buttonInfo(int type, const QString &uuid, const QString &widgetUuid, const QJsonObject &names)
    {
        return Info(type, uuid, widgetUuid, names, "On", "Off");
    }
    static QJsonObject kindNames(int kind) { return Names(kind); }
};

// A process probe that finds only the names listed, and counts its scans.
class CountingProbe : public ProcessProbe {
public:
    bool isRunning(const QString &name) override
    {
        ++scans;
        return running.contains(name);
    }
    QStringList running;
    int scans = 0;
};

// The fake controller in place of the real one, fresh family state, no real process scans.
template <class Family> struct FakeFamily {
    FakeFamily()
    {
        saved = Family::policy().makeController;
        Family::policy().makeController
            = [](QObject *parent, const QJsonObject *info) { return new FakeStreamController(parent, info); };
        Family::state().reset();
        Family::View::resetRunningCheckForTests();
        ProcessProbe::setInstance(probe);
    }
    ~FakeFamily()
    {
        Family::policy().makeController = saved;
        ProcessProbe::setInstance(nullptr);
        Family::View::s_clock = nullptr;
    }
    StreamFamilyPolicy::ControllerFactory saved;
    std::shared_ptr<CountingProbe> probe = std::make_shared<CountingProbe>();
};

// A face and its page, made and initialised the way the plug-ins do.
template <class Family> struct ViewPair {
    using View = typename Family::View;
    std::unique_ptr<View> face;
    std::unique_ptr<View> page;
    QString id;

    ViewPair(int kind, const QString &instance = QUuid::createUuid().toString(QUuid::WithoutBraces),
        const QJsonObject &names = QJsonObject(), bool withPage = true)
        : id(instance)
    {
        const QJsonObject n = names.isEmpty() ? Family::kindNames(kind) : names;
        face.reset(new View);
        face->init(Family::buttonInfo(kind, id, "", n));
        if (withPage)
            makePage(kind, n);
    }
    void makePage(int kind, const QJsonObject &names)
    {
        page.reset(new View);
        page->setController(face->controller());
        page->init(Family::buttonInfo(kind + 5, QUuid::createUuid().toString(QUuid::WithoutBraces), id, names));
    }
    FakeStreamController *controller() const { return qobject_cast<FakeStreamController *>(face->controller()); }
    ~ViewPair()
    {
        face.reset();
        page.reset();
    }
};

// Every call the plug-ins make on their views, in order ("face:buttonUpdate").
inline QStringList &recordedCalls()
{
    static QStringList calls;
    return calls;
}

// A view that records the calls its plug-in makes and the last update it was given (and,
// with keepRename, the last rename too) before doing what the view does.
template <class View, bool keepRename> class RecordingViewOf : public View {
public:
    QString who() const { return View::isPageType(View::type()) ? "page" : "face"; }
    void buttonRun(QJsonObject &info) override
    {
        recordedCalls() << who() + ":buttonRun";
        View::buttonRun(info);
    }
    void buttonNormal(QJsonObject *info) override
    {
        recordedCalls() << who() + ":buttonNormal";
        View::buttonNormal(info);
    }
    void buttonClicked(QJsonObject &info) override
    {
        recordedCalls() << who() + ":buttonClicked";
        View::buttonClicked(info);
    }
    void buttonUpdate(QJsonObject &info) override
    {
        recordedCalls() << who() + ":buttonUpdate";
        lastUpdate = info;
        View::buttonUpdate(info);
    }
    void buttonUpdate_Rename(QJsonObject &info) override
    {
        recordedCalls() << who() + ":buttonUpdate_Rename";
        if (keepRename)
            lastUpdate = info;
        View::buttonUpdate_Rename(info);
    }
    QJsonObject lastUpdate;
};

// A settings page made again with its stored names (a restart) while the peer has listed
// nothing yet: each selector shows its stored name, chosen. When the peer lists its choices
// later ("later"), the lists take the selectors' place with the stored names chosen and
// nothing reported as changed; when it never does ("never"), the stored names stay shown;
// lists without the stored names ("without") leave nothing chosen and the names stored.
// shown: how the family shows a stored name.
template <class Family>
void checkStoredNamesBeforeTheList(int kind, const QString &list, QString (*shown)(const QString &))
{
    using View = typename Family::View;
    FakeFamily<Family> family;
    const QJsonObject names = Family::kindNames(kind);
    ViewPair<Family> pair(kind, QStringLiteral("stored"), names, false);
    FakeStreamController *c = pair.controller();
    QVERIFY(c);
    c->announceOnFirstReconnect = false; // the peer is not running
    // As the plug-in does it: the page made with what a new button has, then given the
    // stored settings.
    pair.makePage(kind, QJsonObject { { QStringLiteral("Unrelated"), QString() } });
    View &page = *pair.page;
    QJsonObject update = Family::buttonInfo(kind + 5, page.uuid(), pair.id, names);
    page.buttonUpdate(update);
    QSignalSpy changed(&page, &View::eventSent);
    struct Row {
        const char *combo, *name, *replyKind, *listKey, *entryKey;
    };
    QList<Row> rows { { "ComboCollection", "CollectionName", "GetSceneCollectionList", "CollectionList", "sc-name" } };
    if (kind == 1 || kind == 4)
        rows.append({ "ComboScene", "SceneName", "GetSceneList", "SceneList", "name" });
    if (kind == 4)
        rows.append({ "ComboSource", "SourceName", "GetSourceList", "SourceList", "name" });
    if (kind == 5)
        rows.append({ "ComboSource", "AudioName", "GetAudioList", "AudioList", "name" });
    const auto combo = [&page](const char *name) {
        return page.propertyInspectorWidget()->template findChild<QComboBox *>(QLatin1String(name));
    };
    for (const Row &row : rows) {
        QComboBox *selector = combo(row.combo);
        QVERIFY2(selector, row.combo);
        QCOMPARE(selector->currentText(), shown(names.value(QLatin1String(row.name)).toString()));
        QCOMPARE(selector->count(), 1);
    }
    if (list == QLatin1String("later") || list == QLatin1String("without")) {
        const bool without = list == QLatin1String("without");
        for (const Row &row : rows) {
            const QString stored = names.value(QLatin1String(row.name)).toString();
            QJsonArray entries { QJsonObject { { QLatin1String(row.entryKey), QStringLiteral("Other") } } };
            if (!without)
                entries.append(QJsonObject { { QLatin1String(row.entryKey), stored } });
            c->replySetup({ { "reply", QLatin1String(row.replyKind) }, { QLatin1String(row.listKey), entries } });
        }
        for (const Row &row : rows) {
            QComboBox *selector = combo(row.combo);
            if (without) {
                // The list lacks the stored name: nothing chosen in its place.
                QCOMPARE(selector->currentIndex(), -1);
                continue;
            }
            QCOMPARE(selector->count(), 2);
            QCOMPARE(selector->currentIndex(), 1);
            QCOMPARE(selector->currentText(), shown(names.value(QLatin1String(row.name)).toString()));
        }
    }
    // Nothing reported as changed: the stored names stay the key's.
    QCOMPARE(changed.size(), 0);
    const typename View::SettingsSet &set = page.settings(kind + 5);
    QCOMPARE(set.collection, names.value(QStringLiteral("CollectionName")).toString());
    QCOMPARE(set.scene, names.value(QStringLiteral("SceneName")).toString());
    QCOMPARE(set.source, names.value(QStringLiteral("SourceName")).toString());
    QCOMPARE(set.audio, names.value(QStringLiteral("AudioName")).toString());
}

// Saves what a test grabbed when the environment variable names a folder, for a person to look at.
inline void keepGrab(const char *variable, const QImage &image, const QString &name)
{
    const QString dir = qEnvironmentVariable(variable);
    if (!dir.isEmpty())
        image.save(QDir(dir).filePath(name + ".png"));
}

// A still picture of that size and format, filled red, in dir; its path.
inline QString writeImage(const QTemporaryDir &dir, const QString &name, int w, int h, const char *format)
{
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(QColor(200, 40, 40));
    const QString path = dir.filePath(name);
    image.save(path, format);
    return path;
}

// A two-frame animation of that size shown on a Record face and on its page: each scaled to
// fit its box (150 x 108 and 75 x 54), the face's label running the face's animation.
template <class Family> void checkGifFitsTheBox(QSize gif, QColor colour, QSize onFace, QSize onPage)
{
    using View = typename Family::View;
    FakeFamily<Family> family;
    QTemporaryDir dir;
    QImage frame(gif, QImage::Format_ARGB32);
    frame.fill(colour);
    const QString path = dir.filePath("a.gif");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(GifWriter::encode({ frame, frame }, 100));
    file.close();
    View face;
    face.init(Family::buttonInfo(2, "f", "", QJsonObject()));
    QLabel label;
    face.updateLabelImage(&label, path);
    QVERIFY(face.faceAnimation());
    QCOMPARE(face.faceAnimation()->scaledSize(), onFace);
    QCOMPARE(label.movie(), face.faceAnimation());
    View page;
    page.init(Family::buttonInfo(7, "p", "f", QJsonObject()));
    page.updateLabelImage(&label, path);
    QCOMPARE(page.faceAnimation()->scaledSize(), onPage);
}

// An animation shown by a face or a page goes with its view: one left behind would go on
// decoding its frames for as long as the application runs, one more at every profile load.
template <class Family> void checkAnimationGoesWithTheView(int type)
{
    using View = typename Family::View;
    FakeFamily<Family> family;
    QTemporaryDir dir;
    QImage frame(QSize(40, 30), QImage::Format_ARGB32);
    frame.fill(Qt::red);
    const QString path = dir.filePath("a.gif");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(GifWriter::encode({ frame, frame }, 100));
    file.close();
    QLabel label;
    QPointer<QMovie> movie;
    {
        View view;
        view.init(Family::buttonInfo(type, "v", View::isPageType(type) ? "f" : "", QJsonObject()));
        view.updateLabelImage(&label, path);
        movie = view.faceAnimation();
        QVERIFY(movie);
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!movie);
}

} // namespace StreamViewTest

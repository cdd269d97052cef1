#pragma once

// What the tests that load pages in a feed view share: a start check of the web engine
// (a test exits 77, skipped, where its process cannot start), page calls, and a receiver
// standing for a feed plug-in.

#include "plugins/feeds/FeedWebView.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonValue>
#include <QSignalSpy>
#include <QTest>
#include <QVariant>
#include <QWebEnginePage>
#include <QWebEngineScript>

namespace FeedWebTest {

inline bool webEngineStarts()
{
    FeedWebView view;
    view.resize(1, 1);
    view.setAllowedOrigins({ QStringLiteral("data://") }); // setHtml loads a data: address
    view.show();
    QSignalSpy loaded(&view, &QWebEngineView::loadFinished);
    view.setHtml(QStringLiteral("<p>probe</p>"));
    return loaded.wait(20000) && loaded.first().first().toBool();
}

// The value of a script run in the page's main world, within the time given.
inline QVariant evaluate(QWebEnginePage *page, const QString &script, int timeoutMs = 5000)
{
    QVariant result;
    bool done = false;
    page->runJavaScript(script, QWebEngineScript::MainWorld, [&](const QVariant &value) {
        result = value;
        done = true;
    });
    if (!QTest::qWaitFor([&] { return done; }, timeoutMs))
        qWarning("a page script gave no answer in time");
    return result;
}

class Receiver : public QObject {
    Q_OBJECT
public:
    QList<QJsonValue> received;
public slots:
    void updateChatboxContent(const QJsonValue &payload) { received << payload; }
};

} // namespace FeedWebTest

// Runs the test class only where the web engine starts; otherwise reports it skipped.
#define FEED_WEB_TEST_MAIN(TestClass)                                                                                  \
    int main(int argc, char *argv[])                                                                                   \
    {                                                                                                                  \
        QApplication app(argc, argv);                                                                                  \
        if (!FeedWebTest::webEngineStarts()) {                                                                         \
            qWarning("the web engine does not start here: skipped");                                                   \
            return 77;                                                                                                 \
        }                                                                                                              \
        TestClass test;                                                                                                \
        return QTest::qExec(&test, argc, argv);                                                                        \
    }

#pragma once

// What the tests that load pages in a feed view share: a start check of the web engine
// (a test exits 77, skipped, where its process cannot start), page calls, and a receiver
// standing for a feed plug-in.

#include "../../PageScript.h"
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
inline QVariant evaluate(QWebEnginePage *page, const QString &script, int timeoutMs = 30000)
{
    const std::optional<QVariant> answer = pageScriptAnswer(page, script, timeoutMs);
    if (!answer)
        qWarning("a page script gave no answer in time");
    return answer.value_or(QVariant());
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

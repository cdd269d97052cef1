#pragma once

#include <QTest>
#include <QVariant>
#include <QWebEnginePage>
#include <QWebEngineScript>

#include <memory>
#include <optional>

// The answer of a script run in a page, waited for up to `timeoutMs` (nothing when none came).
// The answer lands in state the callback owns: the engine calls every callback once, also late
// (a loaded machine) and with an empty value when the page goes, long after this frame is gone.
inline std::optional<QVariant> pageScriptAnswer(
    QWebEnginePage *page, const QString &script, int timeoutMs, quint32 world = QWebEngineScript::MainWorld)
{
    auto answer = std::make_shared<std::optional<QVariant>>();
    page->runJavaScript(script, world, [answer](const QVariant &value) { *answer = value; });
    if (!QTest::qWaitFor([&] { return answer->has_value(); }, timeoutMs))
        return std::nullopt;
    return *answer;
}

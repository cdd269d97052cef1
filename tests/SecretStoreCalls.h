#pragma once

#include "settings/SecretStore.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <memory>

// A store's asynchronous calls, waited for: what a test or a fixture needs to seed a store or
// read it back. A call still unanswered after waitMs gives Failed.
namespace SecretStoreCalls {

inline SecretStore::Result await(
    const std::function<void(SecretStore::Reply)> &ask, QString *value = nullptr, int waitMs = 30000)
{
    auto answer = std::make_shared<std::pair<bool, SecretStore::Result>>(false, SecretStore::Failed);
    auto text = std::make_shared<QString>();
    QEventLoop loop;
    ask([answer, text, &loop](SecretStore::Result result, const QString &read) {
        *answer = { true, result };
        *text = read;
        loop.quit();
    });
    if (!answer->first) {
        QTimer::singleShot(waitMs, &loop, &QEventLoop::quit);
        loop.exec();
    }
    if (value)
        *value = *text;
    return answer->first ? answer->second : SecretStore::Failed;
}

inline SecretStore::Result read(SecretStore &store, const QString &key, QString &value, bool mayPrompt = false)
{
    return await([&](SecretStore::Reply reply) { store.read(key, mayPrompt, std::move(reply)); }, &value);
}

inline SecretStore::Result write(SecretStore &store, const QString &key, const QString &value, bool mayPrompt = false)
{
    return await([&](SecretStore::Reply reply) { store.write(key, value, mayPrompt, std::move(reply)); });
}

inline SecretStore::Result remove(SecretStore &store, const QString &key, bool mayPrompt = false)
{
    return await([&](SecretStore::Reply reply) { store.remove(key, mayPrompt, std::move(reply)); });
}

} // namespace SecretStoreCalls

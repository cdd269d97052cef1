/*
 * Gives each widget test a throwaway settings home and a way to record what a page dispatches.
 * UiTestHome points the settings paths into its own temporary folder and swaps in an in-memory
 * secret store, so it is created before the widget under test. EventRecorder connects to a page's
 * eventDidDispatch and keeps every call in arrival order as a DispatchedEvent, which codes and
 * ofCode read back. parameters builds a fixed-length positional list.
 */
#pragma once

#include "settings/InMemorySecretStore.h"
#include "settings/SettingsPathProvider.h"
#include "settings/SettingsSecrets.h"

#include <QCoreApplication>
#include <QList>
#include <QObject>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QVariant>

#include <memory>

// Keeps the settings store of a widget test inside a temporary folder.
class UiTestHome {
public:
    UiTestHome()
    {
        // Test mode makes QStandardPaths answer with test locations rather than the user's real
        // ones.
        QStandardPaths::setTestModeEnabled(true);
        QCoreApplication::setApplicationName(QStringLiteral("OrvelHub"));
        SettingsPathProvider::setCurrent(
            SettingsPathProvider(m_dir.filePath("config/Quorvex Orvel"), m_dir.filePath("data/OrvelHub")));
        SettingsSecrets::setStore(std::make_shared<InMemorySecretStore>());
    }

private:
    // QTemporaryDir removes the folder when the home is destroyed.
    QTemporaryDir m_dir;
};

// Records what a page sends through eventDidDispatch.
struct DispatchedEvent {
    QObject *sender = nullptr;
    int code = 0;
    QVariant value;
};

template <class Page> class EventRecorder : public QObject {
public:
    explicit EventRecorder(Page *page)
    {
        QObject::connect(page, &Page::eventDidDispatch, this, [this](QObject *sender, int code, QVariant value) {
            events.append({ sender, code, value });
        });
    }
    QList<int> codes() const
    {
        QList<int> out;
        for (const DispatchedEvent &e : events)
            out.append(e.code);
        return out;
    }
    QList<DispatchedEvent> ofCode(int code) const
    {
        QList<DispatchedEvent> out;
        for (const DispatchedEvent &e : events)
            if (e.code == code)
                out.append(e);
        return out;
    }
    QList<DispatchedEvent> events;
};

inline QVariantList parameters(std::initializer_list<std::pair<int, QVariant>> values)
{
    QVariantList list;
    // Indices must lie in 0..49. For example, {{3, 7}} gives fifty entries where only entry 3 is
    // valid and holds 7.
    for (int i = 0; i < 50; ++i)
        list.append(QVariant());
    for (const auto &v : values)
        list[v.first] = v.second;
    return list;
}

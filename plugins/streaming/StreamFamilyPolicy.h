#pragma once

#include <QCoreApplication>
#include <QJsonObject>
#include <QMap>
#include <QString>
#include <QVector>

#include <functional>

class QObject;
class StreamButtonController;
class StreamButtonView;

// Process-wide state of one streaming button family: the live Record and Stream settings
// pages (only to connect them to each other) and the two surround-light switches. Main
// thread only; tests reset it between cases.
struct StreamFamilyState {
    QMap<StreamButtonView *, QString> listRecord;
    QMap<StreamButtonView *, QString> listStream;
    bool switchRecord = true;
    bool switchStream = true;

    void reset()
    {
        listRecord.clear();
        listStream.clear();
        switchRecord = true;
        switchStream = true;
    }
};

// One kind of the settings-change message between a view and its plug-in: its code, its
// "event" text and the members it carries, at the top level or inside "payload".
struct StreamChangeKind {
    int code = 0;
    const char *event = "";
    bool topLevel = false;
    QVector<const char *> members;
};

// What tells one streaming button family from the other on the shared view base: its
// names, its controller, its light rules and the context its texts are translated in.
struct StreamFamilyPolicy {
    using ControllerFactory = std::function<StreamButtonController *(QObject *parent, const QJsonObject *buttonInfo)>;

    // Texts go through QCoreApplication::translate in this context, never the base's tr().
    const char *translationContext = "";
    // Usage-report action of the family's events ("CreateWidget", "ExecuteWidget", ...).
    QString analyticsAction;
    // Application name of the surround-light requests.
    QString lightAppName;
    // Delay of the key colour request after each light level; below 0: sent at once.
    int colourDelayMs = 200;
    StreamFamilyState *state = nullptr;
    // Makes a key face's controller; tests put a fake in place.
    ControllerFactory makeController;
    // Makes a view of the family (face or page); tests put a recording one in place.
    std::function<StreamButtonView *()> makeView;
    // The settings-change kinds of the family.
    QVector<StreamChangeKind> changeKinds;
    // Whether a settings-change message names the sender's type ("Type") in its header.
    bool changeCarriesType = true;
    // A key face's back while pressed and while unusable, as style sheets.
    const char *facePressedLook = "";
    const char *faceDisabledLook = "";

    const StreamChangeKind *changeKind(int code) const
    {
        for (const StreamChangeKind &kind : changeKinds)
            if (kind.code == code)
                return &kind;
        return nullptr;
    }

    QString text(const char *key) const { return QCoreApplication::translate(translationContext, key); }
};

#pragma once

// What the profile controller tests share: JSON in and out of the task calls, a file's bytes
// and permissions, and a language catalogue that knows one text.

#include "profiles/KdProfileController.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QString>
#include <QTranslator>

#include <sys/stat.h>

namespace ProfileTestSupport {

inline QString compact(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

inline QJsonObject json(const char *text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

inline QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Whether the file now holds exactly these bytes.
inline bool writeFileBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// The file's permission bits, or -1 when it cannot be examined.
inline int modeOf(const QString &path)
{
    struct stat st { };
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
}

// A new id as the controllers make them: a lowercase UUID without braces.
inline bool isNewId(const QString &id)
{
    static const QRegularExpression uuid("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$");
    return uuid.match(id).hasMatch();
}

// The whole reply of one task.
inline QJsonObject runTask(KdProfileController &controller, const QJsonObject &request)
{
    QJsonObject reply;
    controller.executeTask(request, reply);
    return reply;
}

// The reply's "success" object; a reply without one is logged, to show in the failing test.
inline QJsonObject successOf(KdProfileController &controller, const QJsonObject &request)
{
    const QJsonObject reply = runTask(controller, request);
    if (!reply.contains("success"))
        qWarning() << "no success:" << compact(reply);
    return reply.value("success").toObject();
}

// Translates the one source text of the one context; every other text stays untranslated.
class OneTextCatalogue : public QTranslator {
public:
    OneTextCatalogue(const char *context, const char *sourceText, const QString &translation)
        : m_context(context)
        , m_sourceText(sourceText)
        , m_translation(translation)
    {
    }
    QString translate(const char *context, const char *sourceText, const char *, int) const override
    {
        if (qstrcmp(context, m_context) == 0 && qstrcmp(sourceText, m_sourceText) == 0)
            return m_translation;
        return QString();
    }
    bool isEmpty() const override { return false; }

private:
    const char *m_context;
    const char *m_sourceText;
    QString m_translation;
};

// Starts the fixture's controller while the catalogue is installed, as a first start in that language.
template <typename Fixture> bool startWith(Fixture &fixture, QTranslator &catalogue)
{
    QCoreApplication::installTranslator(&catalogue);
    const bool started = fixture.start();
    QCoreApplication::removeTranslator(&catalogue);
    return started;
}

} // namespace ProfileTestSupport

#pragma once

// The application font of a language, as the application sets it at start, for a test's time.

#include "app/MainController.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QStringList>

class ScopedLanguageFont {
public:
    explicit ScopedLanguageFont(int language)
        : m_before(QApplication::font())
    {
        QApplication::setFont(MainController::languageFont(language, m_before));
    }
    ~ScopedLanguageFont() { QApplication::setFont(m_before); }
    ScopedLanguageFont(const ScopedLanguageFont &) = delete;
    ScopedLanguageFont &operator=(const ScopedLanguageFont &) = delete;

    // The families of the language this machine lacks: texts are measured in the fonts the
    // scripts install (packages.txt), never in whatever the desktop substitutes.
    QStringList missingFamilies() const
    {
        const QStringList installed = QFontDatabase().families();
        QStringList missing;
        for (const QString &family : QApplication::font().families())
            if (!installed.contains(family, Qt::CaseInsensitive))
                missing << family;
        return missing;
    }

private:
    QFont m_before;
};

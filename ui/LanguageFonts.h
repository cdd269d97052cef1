#pragma once

#include <QFont>
#include <QStringList>

// The faces each interface language is drawn in, as the scripts install them (fonts-liberation,
// fonts-noto-cjk): Liberation Sans has Arial's metrics, and the CJK face of the language draws
// what the Latin face lacks, its Han characters in that language's own forms.
class LanguageFonts {
public:
    // Language index 0 Traditional Chinese, 1 English, 2 Japanese; English for any other.
    static QStringList families(int language);
    // font with the language's faces in place of its own.
    static QFont font(int language, QFont font);
};

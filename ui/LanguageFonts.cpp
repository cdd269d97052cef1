/*
 * Maps a language index to its ordered font families; font sets the first as the family and the
 * whole list as fallbacks.
 */
#include "ui/LanguageFonts.h"

QStringList LanguageFonts::families(int language)
{
    switch (language) {
    case 0:
        return { QStringLiteral("Noto Sans CJK TC") };
    case 2:
        return { QStringLiteral("Liberation Sans"), QStringLiteral("Noto Sans CJK JP") };
    default:
        return { QStringLiteral("Liberation Sans") };
    }
}

QFont LanguageFonts::font(int language, QFont font)
{
    const QStringList faces = families(language);
    font.setFamily(faces.first());
    font.setFamilies(faces);
    return font;
}

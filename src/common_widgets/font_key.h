// A font told by what it asks for, field by field, to know texts measured
// or drawn in it again: QFont::key() makes a string of the same fields at
// every call, and a font kept in a cache would outlive the application.
#pragma once

#include <QFont>
#include <QHashFunctions>
#include <QStringList>

namespace kalvo {

struct FontKey {
    QString family;
    QStringList families;
    QString styleName;
    qreal pointSize;
    int pixelSize;
    int weight;
    int style;
    int stretch;
    qreal letterSpacing;
    int letterSpacingType;
    qreal wordSpacing;
    int capitalization;
    int hinting;
    int strategy;
    int styleHint;
    int marks;
    bool operator==(const FontKey&) const = default;

    static FontKey of(const QFont& f) {
        const int marks = (f.underline() ? 1 : 0) | (f.overline() ? 2 : 0) | (f.strikeOut() ? 4 : 0) |
                          (f.kerning() ? 8 : 0) | (f.fixedPitch() ? 16 : 0);
        return {f.family(),
                f.families(),
                f.styleName(),
                f.pointSizeF(),
                f.pixelSize(),
                int(f.weight()),
                int(f.style()),
                f.stretch(),
                f.letterSpacing(),
                int(f.letterSpacingType()),
                f.wordSpacing(),
                int(f.capitalization()),
                int(f.hintingPreference()),
                int(f.styleStrategy()),
                int(f.styleHint()),
                marks};
    }
};

inline size_t qHash(const FontKey& key, size_t seed = 0) {
    return qHashMulti(seed, key.family, key.pointSize, key.pixelSize, key.weight, key.style, key.marks);
}

}  // namespace kalvo

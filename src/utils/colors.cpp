/*
 * Holds the accent palettes, measures the contrast between colours and picks colours from text
 * keys or payment amounts. The palettes are built on first call and then shared by reference.
 * accentColors() copies its entries from accentYellow() and from fixed positions of
 * colorsWithoutYellow(), so the order of that list carries the named accessors too. readableOn()
 * builds on contrastRatio(), which compares relative luminances.
 */
#include "utils/colors.h"

#include <algorithm>
#include <cmath>

namespace kalvo {

namespace {

AccentColor entry(const char* name, QRgb darkest, QRgb darker, QRgb dark, QRgb normal, QRgb light, QRgb lighter,
                  QRgb lightest) {
    return AccentColor{QString::fromLatin1(name), QColor::fromRgba(darkest), QColor::fromRgba(darker),
                       QColor::fromRgba(dark),    QColor::fromRgba(normal),  QColor::fromRgba(light),
                       QColor::fromRgba(lighter), QColor::fromRgba(lightest)};
}

// Undoes the sRGB gamma of each channel and weighs the results by how bright the eye sees them.
// The weights add up to 1, so black gives 0 and white 1. Alpha plays no part.
double relativeLuminance(const QColor& colour) {
    auto linear = [](double channel) {
        return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) + 0.0722 * linear(colour.blueF());
}

}  // namespace

double contrastRatio(const QColor& a, const QColor& b) {
    const double la = relativeLuminance(a);
    const double lb = relativeLuminance(b);
    // Taking the larger value first makes the order of the arguments irrelevant. White and black
    // give 1.05 / 0.05 = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor readableOn(const QColor& colour, const QColor& background, double minimum) {
    if (contrastRatio(colour, background) >= minimum) return colour;
    // White and black contrast about equally at luminance 0.18: 1.05 / 0.23 is 4.57 and 0.23 /
    // 0.05 is 4.6. The better target therefore always reaches the default minimum of 4.5.
    const bool darkBackground = relativeLuminance(background) < 0.18;
    const QColor target = darkBackground ? QColor(Qt::white) : QColor(Qt::black);
    // Small steps keep as much of the hue as the contrast allows.
    for (int step = 1; step <= 20; ++step) {
        // Each step goes 5% further: a channel of 0.4 mixed towards white becomes 0.43 at step 1
        // and 1.0 at step 20.
        const double t = step / 20.0;
        const QColor mixed = QColor::fromRgbF(float(colour.redF() + (target.redF() - colour.redF()) * t),
                                              float(colour.greenF() + (target.greenF() - colour.greenF()) * t),
                                              float(colour.blueF() + (target.blueF() - colour.blueF()) * t));
        if (contrastRatio(mixed, background) >= minimum) return mixed;
    }
    // Reached when even the full target misses `minimum`, as a minimum of 7 does on a mid-tone
    // background.
    return target;
}

const QList<AccentColor>& colorsWithoutYellow() {
    // The accessors below index this list by position, and a key's pick depends on its order and
    // length, so moving or adding an entry changes both.
    static const QList<AccentColor> palette{
        entry("green", 0xFF094C09, 0xFF0C5D0C, 0xFF0E6F0E, 0xFF107C10, 0xFF278927, 0xFF4B9C4B, 0xFF6AAD6A),
        entry("teal", 0xFF006E5B, 0xFF007C67, 0xFF00977D, 0xFF00B294, 0xFF26BDA4, 0xFF4CC9B4, 0xFF60CFBC),
        entry("blue", 0xFF004A83, 0xFF005494, 0xFF0066B4, 0xFF0078D4, 0xFF268CDA, 0xFF4CA0E0, 0xFF60ABE4),
        entry("purple", 0xFF472F68, 0xFF513576, 0xFF644293, 0xFF744DA9, 0xFF8664B4, 0xFF9D82C2, 0xFFA890C9),
        entry("magenta", 0xFF6F0061, 0xFF7E006E, 0xFF90007E, 0xFFB4009E, 0xFFC333B1, 0xFFCA4CBB, 0xFFD060C2),
        entry("red", 0xFF8F0A15, 0xFFA20B18, 0xFFB90D1C, 0xFFE81123, 0xFFEC404F, 0xFFEE5865, 0xFFF06B76),
        entry("orange", 0xFF993D07, 0xFFAC4508, 0xFFD1540A, 0xFFF7630C, 0xFFF87A30, 0xFFF99154, 0xFFFA9E68),
    };
    return palette;
}

const QList<AccentColor>& accentColors() {
    static const QList<AccentColor> palette{accentYellow(),  accentOrange(), accentRed(),  accentMagenta(),
                                            accentPurple(), accentBlue(),   accentTeal(), accentGreen()};
    return palette;
}

const AccentColor& accentYellow() {
    static const AccentColor yellow =
        entry("yellow", 0xFF9E7300, 0xFFBF8B00, 0xFFE5A700, 0xFFFFB900, 0xFFFFC01A, 0xFFFFCA40, 0xFFFFD360);
    return yellow;
}

const AccentColor& accentGreen() { return colorsWithoutYellow()[0]; }
const AccentColor& accentTeal() { return colorsWithoutYellow()[1]; }
const AccentColor& accentBlue() { return colorsWithoutYellow()[2]; }
const AccentColor& accentPurple() { return colorsWithoutYellow()[3]; }
const AccentColor& accentMagenta() { return colorsWithoutYellow()[4]; }
const AccentColor& accentRed() { return colorsWithoutYellow()[5]; }
const AccentColor& accentOrange() { return colorsWithoutYellow()[6]; }

int deterministicIndex(const QString& key, qsizetype length) {
    if (length <= 0) return -1;
    qint64 sum = 0;
    // The cast keeps bytes above 127 positive where char is signed, so the sum is the same on
    // every platform and never negative. "ab" gives 97 + 98 = 195, and 195 % 7 = 6; "ba" gives the
    // same index, and an empty key gives 0.
    for (const char byte : key.toUtf8()) sum += static_cast<unsigned char>(byte);
    return static_cast<int>(sum % length);
}

std::optional<QColor> colorBasedOnPayments(double paid, double price) {
    if (paid > price) return accentBlue().normal;
    if (paid < price) return QColor::fromRgba(kUnderpaidColor);
    // A NaN ends up here as well, because both comparisons are false for it.
    return std::nullopt;
}

}  // namespace kalvo

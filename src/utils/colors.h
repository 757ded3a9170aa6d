// Colour rules shared by lists, avatars and cards: the seven-colour palette,
// the stable pick of a list item from a text key and the payment colour.
#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <optional>

namespace kalvo {

// One accent colour with its seven shades, darkest to lightest. Used as a
// plain colour it is its normal shade.
struct AccentColor {
    QString name;
    QColor darkest, darker, dark, normal, light, lighter, lightest;

    operator QColor() const { return normal; }
    bool operator==(const AccentColor& other) const { return name == other.name && normal == other.normal; }
};

// Green, teal, blue, purple, magenta, red, orange: the accent colours without
// yellow, in this order. The same list for every caller, for the whole run.
const QList<AccentColor>& colorsWithoutYellow();

// The eight accent colours: yellow, orange, red, magenta, purple, blue,
// teal, green, in this order.
const QList<AccentColor>& accentColors();

// Named entries of the palette.
const AccentColor& accentYellow();
const AccentColor& accentGreen();
const AccentColor& accentTeal();
const AccentColor& accentBlue();
const AccentColor& accentPurple();
const AccentColor& accentMagenta();
const AccentColor& accentRed();
const AccentColor& accentOrange();

// Colour of an underpaid amount, of a warning action and of noted teeth.
inline constexpr QRgb kUnderpaidColor = 0xFFD83B01;

// The index of the list item that a key picks: the sum of the key's UTF-8
// bytes modulo the list's length; -1 for an empty list.
int deterministicIndex(const QString& key, qsizetype length);

// The item a key picks; the same key picks the same item on every computer.
// An empty list gives `fallback` instead of dividing by zero.
template <class List>
typename List::value_type getDeterministicItem(const List& list, const QString& key,
                                               typename List::value_type fallback = {}) {
    const int index = deterministicIndex(key, static_cast<qsizetype>(list.size()));
    if (index < 0) return fallback;
    return list[index];
}

// The contrast ratio of two opaque colours as screen-reading guidelines
// define it: 1 (the same) to 21 (black on white).
double contrastRatio(const QColor& a, const QColor& b);

// `colour` itself when text in it reads on `background` at `minimum`
// contrast; else `colour` mixed towards white (on a dark background) or
// black (on a light one) just enough that it does.
QColor readableOn(const QColor& colour, const QColor& background, double minimum = 4.5);

// Blue when more was paid than the price, the underpaid colour when less;
// nothing for equal amounts or when either is not a number.
std::optional<QColor> colorBasedOnPayments(double paid, double price);

}  // namespace kalvo

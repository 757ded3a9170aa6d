/*
 * Splits a tooth id into its first digit, which gives dentition, jaw and side, and the rest, which
 * gives the kind of tooth. The tables hold lookup keys, not display text; each key goes through
 * txt() and the words are joined. An id outside the tables raises nothing, its parts just become
 * empty keys.
 */
#include "teeth_selector/iso_to_textual_notation.h"

#include <QRegularExpression>

#include "services/localization/localization.h"

namespace kalvo {

namespace {

struct Quadrant {
    const char* dentition;
    const char* jaw;
    const char* side;
};

// By quadrant digit 1 to 8.
constexpr Quadrant quadrants[] = {
    {"permanent", "upper", "right"}, {"permanent", "upper", "left"}, {"permanent", "lower", "left"},
    {"permanent", "lower", "right"}, {"primary", "upper", "right"},   {"primary", "upper", "left"},
    {"primary", "lower", "left"},    {"primary", "lower", "right"},
};

// By position digit 1 to 8.
constexpr const char* permanentTeeth[] = {"centralIncisor", "lateralIncisor", "canine",     "firstPremolar",
                                          "secondPremolar", "firstMolar",     "secondMolar", "thirdMolar"};
constexpr const char* primaryTeeth[] = {"centralIncisor", "lateralIncisor", "canine", "firstMolar", "secondMolar"};

// Numbers count from 1 and N comes from the table itself: 6 is beyond the five primary teeth but
// gives firstMolar among the permanent ones.
template <size_t N>
QString keyAt(const char* const (&table)[N], int number) {
    return number >= 1 && number <= static_cast<int>(N) ? QLatin1String(table[number - 1]) : QString();
}

}  // namespace

QString isoToTextualNotation(const QString& id) {
    const int quadrant = id.left(1).toInt();
    const int position = id.mid(1).toInt();
    QString dentition, jaw, side;
    if (quadrant >= 1 && quadrant <= 8) {
        const Quadrant& q = quadrants[quadrant - 1];
        dentition = QLatin1String(q.dentition);
        jaw = QLatin1String(q.jaw);
        side = QLatin1String(q.side);
    }
    // The same position means different teeth: "54" is a firstMolar, "14" a firstPremolar.
    const QString tooth = quadrant > 4 ? keyAt(primaryTeeth, position) : keyAt(permanentTeeth, position);
    // A missing entry is the empty key, whose lookup is looked up like any other.
    const QString words = txt(dentition) + u' ' + txt(jaw) + u' ' + txt(side) + u' ' + txt(tooth);
    // Empty words leave runs of spaces, which are collapsed here and trimmed at the ends.
    static const QRegularExpression whitespace(QStringLiteral("\\s+"));
    return QString(words).replace(whitespace, QStringLiteral(" ")).trimmed();
}

}  // namespace kalvo

/*
 * Checks, reads and writes amounts as text, keeping no state between calls. read repeats the
 * mayHold check, so it also accepts text that no box has filtered.
 */
#include "core/typed_amount.h"

#include <QLocale>
#include <cmath>

namespace kalvo::typed_amount {

namespace {

bool isSeparator(QChar c) { return c == QLatin1Char('.') || c == QLatin1Char(','); }
// Western digits only: they are what the number is read with.
bool isFigure(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

// The text after the sign a box may take.
QStringView withoutSign(QStringView text, Sign sign) {
    // Only one leading minus is removed; a second one then fails as a character that is neither
    // digit nor separator.
    if (sign == Sign::allowed && text.startsWith(QLatin1Char('-'))) return text.mid(1);
    return text;
}

}  // namespace

bool mayHold(const QString& text, Sign sign) {
    for (QChar c : withoutSign(text, sign))
        if (!isFigure(c) && !isSeparator(c)) return false;
    return true;
}

std::optional<double> read(const QString& text, Sign sign) {
    if (!mayHold(text, sign)) return std::nullopt;
    const QStringView digits = withoutSign(text, sign);
    qsizetype separators = 0;
    qsizetype figures = 0;
    for (QChar c : digits) {
        if (isSeparator(c))
            ++separators;
        else
            ++figures;
    }
    // "1.234,5" has five figures but two separators, so it gives no number.
    if (figures == 0 || separators > 1) return std::nullopt;
    // Works on the full text, so the minus stays: "-1,5" becomes "-1.5".
    QString plain = text;
    plain.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double number = QLocale::c().toDouble(plain, &ok);
    if (!ok || !std::isfinite(number)) return std::nullopt;
    return number;
}

QString written(double amount) {
    // Also "-0" is written "0".
    if (amount == 0) return QStringLiteral("0");
    // The 'f' format avoids exponents, whose letter mayHold would refuse.
    return QString::number(amount, 'f', QLocale::FloatingPointShortest);
}

}  // namespace kalvo::typed_amount

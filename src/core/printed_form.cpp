#include "core/printed_form.h"

#include <charconv>
#include <cmath>
#include <string>

namespace kalvo {

QString printNumber(double value) {
    if (std::isnan(value)) return QStringLiteral("NaN");
    if (std::isinf(value)) return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    if (value == 0) return std::signbit(value) ? QStringLiteral("-0.0") : QStringLiteral("0.0");

    // Shortest digits that read back to the same value, then placed as a
    // plain decimal for exponents from -7 to 20 and in e-notation beyond.
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    const std::string scientific(buffer, result.ptr);
    const auto e = scientific.find('e');
    std::string mantissa = scientific.substr(0, e);
    const int exponent = std::stoi(scientific.substr(e + 1));
    const bool negative = mantissa.front() == '-';
    if (negative) mantissa.erase(0, 1);
    std::string digits;
    for (char c : mantissa) {
        if (c != '.') digits += c;
    }

    std::string out;
    if (exponent >= 21 || exponent < -6) {
        out = digits.substr(0, 1);
        // Appended piece by piece, and the sign put on as a QString: g++ 12
        // at -O3 wrongly warns about the string temporaries otherwise
        // (stringop-overflow), which fails the Release build.
        if (digits.size() > 1) {
            out += '.';
            out.append(digits, 1);
        }
        out += exponent > 0 ? "e+" : "e-";
        out += std::to_string(std::abs(exponent));
    } else if (exponent >= 0) {
        const size_t whole = size_t(exponent) + 1;
        if (digits.size() <= whole) {
            out = digits + std::string(whole - digits.size(), '0') + ".0";
        } else {
            out = digits.substr(0, whole) + "." + digits.substr(whole);
        }
    } else {
        out = "0." + std::string(size_t(-exponent - 1), '0') + digits;
    }
    QString text = QString::fromStdString(out);
    if (negative) text.prepend(QLatin1Char('-'));
    return text;
}

QString printedList(const QStringList& list) { return QLatin1Char('[') + list.join(QStringLiteral(", ")) + QLatin1Char(']'); }

}  // namespace kalvo

/*
 * Reads a text once into up to two numbers, one from the whole text and one from its first digit
 * to its last, so comparing never parses. Two keys compare by whole numbers if both have one, else
 * by inner numbers, else by text.
 */
#include "common_widgets/data_table/data_table_sort_key.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace kalvo {

namespace {

// ASCII only: digits of other scripts would not survive the casts to char below.
bool isDigit(char16_t c) { return c >= '0' && c <= '9'; }

}  // namespace

DataTableSortKey::DataTableSortKey(QString text)
    : _text(std::move(text)), _number(parseNumber(_text)), _innerNumber(parseNumber(removeNonNumbers(_text))) {}

int DataTableSortKey::compare(const DataTableSortKey& other) const {
    if (_number && other._number) return compareNumbers(*_number, *other._number);
    // Choosing per pair can run in a circle: "-5" goes before "3" by whole number, "3" equals "3
    // days" by inner number, yet "3 days" goes before "-5", whose inner number is 5.
    if (_innerNumber && other._innerNumber) return compareNumbers(*_innerNumber, *other._innerNumber);
    const int c = QString::compare(_text, other._text, Qt::CaseSensitive);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

DataTableSortKey::Kind DataTableSortKey::kind() const {
    if (_text.isEmpty()) return Kind::empty;
    if (!_number && !_innerNumber) return Kind::text;
    // "1e5" gives 100000 both ways, so it is a number; "-5" gives -5 and 5, so it is mixed.
    if (_innerNumber && (!_number || compareNumbers(*_number, *_innerNumber) == 0)) return Kind::number;
    return Kind::mixed;
}

std::optional<double> DataTableSortKey::parseNumber(const QString& text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin).isSpace()) ++begin;
    while (end > begin && text.at(end - 1).isSpace()) --end;

    // Check the grammar by hand; from_chars then reads the validated ASCII.
    std::string ascii;
    ascii.reserve(static_cast<size_t>(end - begin));
    qsizetype i = begin;
    bool negative = false;
    // The sign stays out of the ASCII, as from_chars refuses a leading plus; negating at the end
    // also keeps "-0" a negative zero.
    if (i < end && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-'))) {
        negative = text.at(i) == QLatin1Char('-');
        ++i;
    }
    int mantissaDigits = 0;
    while (i < end && isDigit(text.at(i).unicode())) {
        ascii += static_cast<char>(text.at(i++).unicode());
        ++mantissaDigits;
    }
    if (i < end && text.at(i) == QLatin1Char('.')) {
        ascii += '.';
        ++i;
        while (i < end && isDigit(text.at(i).unicode())) {
            ascii += static_cast<char>(text.at(i++).unicode());
            ++mantissaDigits;
        }
    }
    if (mantissaDigits == 0) return std::nullopt;
    bool negativeExponent = false;
    if (i < end && (text.at(i) == QLatin1Char('e') || text.at(i) == QLatin1Char('E'))) {
        ascii += 'e';
        ++i;
        if (i < end && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-'))) {
            negativeExponent = text.at(i) == QLatin1Char('-');
            ascii += static_cast<char>(text.at(i++).unicode());
        }
        int exponentDigits = 0;
        while (i < end && isDigit(text.at(i).unicode())) {
            ascii += static_cast<char>(text.at(i++).unicode());
            ++exponentDigits;
        }
        if (exponentDigits == 0) return std::nullopt;
    }
    // Anything left over rejects the whole text: "12 kg" stops at the space and keeps only its
    // inner number.
    if (i != end) return std::nullopt;

    double value = 0;
    const auto result = std::from_chars(ascii.data(), ascii.data() + ascii.size(), value);
    if (result.ec == std::errc::result_out_of_range) {
        // Too large reads as infinity, too small as zero.
        value = negativeExponent ? 0.0 : std::numeric_limits<double>::infinity();
    } else if (result.ec != std::errc() || result.ptr != ascii.data() + ascii.size()) {
        return std::nullopt;
    }
    return negative ? -value : value;
}

QString DataTableSortKey::removeNonNumbers(const QString& text) {
    qsizetype first = -1;
    qsizetype last = -1;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (isDigit(text.at(i).unicode())) {
            if (first < 0) first = i;
            last = i;
        }
    }
    // Without a digit the text comes back whole and fails to parse. What lies between digits
    // stays, so "Mar 5, 2024" becomes "5, 2024", which is no number either.
    if (first < 0) return text;
    return text.mid(first, last - first + 1);
}

int DataTableSortKey::compareNumbers(double a, double b) {
    if (a < b) return -1;
    if (a > b) return 1;
    if (a == b) {
        if (a == 0) {
            // The two zeros are equal under ==, so only the sign bit tells them apart.
            const bool aNegative = std::signbit(a);
            const bool bNegative = std::signbit(b);
            if (aNegative != bNegative) return aNegative ? -1 : 1;
        }
        return 0;
    }
    // Not reached: the parser never yields NaN.
    return 0;
}

}  // namespace kalvo

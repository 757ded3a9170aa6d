// A label value prepared for the data table's sort: numeric values compare
// as numbers ("9" before "10"), values with a number inside compare by that
// number ("3 days ago" before "12 days ago", "Mar 2024" as 2024), the rest
// as texts by UTF-16 code unit. The comparison is not a consistent order for
// every mix of keys, so sort with mergeSort, never std::sort.
#pragma once

#include <QString>
#include <optional>

namespace kalvo {

class DataTableSortKey {
public:
    DataTableSortKey() = default;
    explicit DataTableSortKey(QString text);

    const QString& text() const { return _text; }

    // < 0 when this goes before other in ascending order, > 0 after, 0 equal.
    int compare(const DataTableSortKey& other) const;

    // The whole text as a number: optional sign, digits with an optional
    // decimal point and exponent, surrounding white space allowed.
    static std::optional<double> parseNumber(const QString& text);
    // With at least one digit (0-9): the text without its leading and trailing
    // runs of non-digits; otherwise the text unchanged.
    static QString removeNonNumbers(const QString& text);
    // Numbers in ascending order, -0 before 0.
    static int compareNumbers(double a, double b);

    // Whether compare orders these keys consistently (a strict weak order),
    // so that every stable sort of them gives the same order: all compare
    // as texts, or all by one number each, empty texts going first.
    template <class Keys>
    static bool consistent(const Keys& keys) {
        bool texts = false;
        bool numbers = false;
        for (const DataTableSortKey& key : keys) {
            switch (key.kind()) {
                case Kind::empty: break;
                case Kind::text: texts = true; break;
                case Kind::number: numbers = true; break;
                case Kind::mixed: return false;
            }
            if (texts && numbers) return false;
        }
        return true;
    }

private:
    // How the key compares: an empty text before every other key; a text
    // with no number in it by text against every key; a number key by its
    // one number (the whole text's, which is also the inner one, or the
    // inner one alone) against another; a mixed key (the whole text's number
    // not the inner one, or no inner number) by either.
    enum class Kind { empty, text, number, mixed };
    Kind kind() const;

    QString _text;
    std::optional<double> _number;
    std::optional<double> _innerNumber;
};

}  // namespace kalvo

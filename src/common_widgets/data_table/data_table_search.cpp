/*
 * Turns a record and a search term into texts folded the same way and tests one against the other.
 * searchableText joins the title and the label values and folds them, words folds the term and
 * splits it, and matches looks for each word as a plain substring. matches folds nothing itself,
 * so both its arguments have to be folded beforehand.
 */
#include "common_widgets/data_table/data_table_search.h"

namespace kalvo::dataTableSearch {

namespace {

constexpr char16_t kAlefHamzaAbove = 0x0623;
constexpr char16_t kAlefHamzaBelow = 0x0625;
constexpr char16_t kBareAlef = 0x0627;

void appendHex4(QString& out, char16_t unit) {
    static const char digits[] = "0123456789abcdef";
    out += QLatin1String("\\u");
    // Takes four bits at a time from the top, so there are always four digits: 0x1F is written as
    // 001f after the prefix.
    for (int shift = 12; shift >= 0; shift -= 4) out += QLatin1Char(digits[(unit >> shift) & 0xF]);
}

// JSON string escaping: quotes, backslashes, control characters and lone
// surrogates are escaped; everything else is written as it is.
void appendJsonString(QString& out, const QString& text) {
    out += QLatin1Char('"');
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text.at(i).unicode();
        if (c == '"' || c == '\\') {
            out += QLatin1Char('\\');
            out += QChar(c);
        } else if (c < 0x20) {
            switch (c) {
                case '\b': out += QLatin1String("\\b"); break;
                case '\t': out += QLatin1String("\\t"); break;
                case '\n': out += QLatin1String("\\n"); break;
                case '\f': out += QLatin1String("\\f"); break;
                case '\r': out += QLatin1String("\\r"); break;
                default: appendHex4(out, c);
            }
        } else if (QChar::isHighSurrogate(c)) {
            if (i + 1 < n && QChar::isLowSurrogate(text.at(i + 1).unicode())) {
                out += QChar(c);
                // Takes the low half along with the high one, so a low surrogate met by the loop
                // itself has no partner.
                out += text.at(++i);
            } else {
                appendHex4(out, c);
            }
        } else if (QChar::isLowSurrogate(c)) {
            appendHex4(out, c);
        } else {
            out += QChar(c);
        }
    }
    out += QLatin1Char('"');
}

}  // namespace

QString fold(const QString& text) {
    QString folded = text.toLower();
    QChar* data = folded.data();
    // Runs over the folded text's own length, since lower-casing can change it. Each alef is
    // replaced one for one, so the data pointer stays good.
    for (qsizetype i = 0; i < folded.size(); ++i) {
        const char16_t c = data[i].unicode();
        if (c == kAlefHamzaAbove || c == kAlefHamzaBelow) data[i] = QChar(kBareAlef);
    }
    return folded;
}

// Two spaces in a row give an empty word between them, and an empty term gives one empty word,
// which lets every record through.
QStringList words(const QString& searchTerm) { return fold(searchTerm).split(QLatin1Char(' '), Qt::KeepEmptyParts); }

QString labelValuesJson(const DataTableLabels& labels) {
    QString out;
    out.reserve(2 + labels.size() * 16);
    out += QLatin1Char('[');
    bool first = true;
    for (const auto& label : labels) {
        if (!first) out += QLatin1Char(',');
        first = false;
        // A label without a value still takes its place as null, unlike an empty value, which is
        // written as a pair of quotes.
        if (label.value)
            appendJsonString(out, *label.value);
        else
            out += QLatin1String("null");
    }
    out += QLatin1Char(']');
    return out;
}

// The title Box with the values Red and none becomes box["red",null]. The quotes are part of the
// text, so a word typed with them can pick out a whole value.
QString searchableText(const DataTableItem& item) { return fold(item.title + labelValuesJson(item.labels)); }

bool matches(const QString& searchableText, const QStringList& words) {
    for (const auto& word : words) {
        // Words may occur in any order and inside longer ones; the first one not found ends the
        // search.
        if (!word.isEmpty() && !searchableText.contains(word)) return false;
    }
    return true;
}

}  // namespace kalvo::dataTableSearch

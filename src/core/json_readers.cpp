/*
 * Turns JSON values into Qt texts, whole numbers, flags, lists and dates. A caller picks a value
 * with firstValue and hands it to a reader, which gives a fallback or none, or throws a record
 * error that names the key. A list stored as text goes through a small scanner first and then
 * through parsePeerJson, which has jsonNesting count the brackets before the parser builds
 * anything. The only state kept between calls is the per-thread caches of the two readRepeated
 * functions.
 */
#include "core/json_readers.h"

#include <cmath>
#include <limits>
#include <unordered_map>

#include "core/record_error.h"

namespace kalvo {

namespace {

// The widest span of dates the records accept, in milliseconds either side
// of the epoch (100,000,000 days).
constexpr qint64 kMaxDateMs = 8'640'000'000'000'000LL;

QString quoted(const char* key) { return QLatin1Char('"') + QLatin1String(key) + QLatin1Char('"'); }

QString kindOf(const Json& value) {
    switch (value.type()) {
    case Json::value_t::null: return QStringLiteral("null");
    case Json::value_t::boolean: return QStringLiteral("a flag");
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float: return QStringLiteral("a number");
    case Json::value_t::string: return QStringLiteral("a text");
    case Json::value_t::array: return QStringLiteral("a list");
    case Json::value_t::object: return QStringLiteral("a map");
    default: return QStringLiteral("binary data");
    }
}

// Since it never returns, it can stand as the last statement of a reader that must give a value,
// as in readWholeNumber.
[[noreturn]] void wrongType(const Json& value, const char* key, const char* wanted) {
    throw RecordTypeError(quoted(key) + " must be " + QLatin1String(wanted) + ", not " + kindOf(value));
}

std::optional<bool> flagOrNumber(const Json& value) {
    if (value.is_boolean()) return value.get<bool>();
    // is_number holds for floats too, so they are tested first: read as an integer, 0.5 would
    // become 0 and the flag false.
    if (value.is_number_float()) return value.get<double>() != 0.0;
    if (value.is_number()) return value.get<std::int64_t>() != 0;
    return std::nullopt;
}

}  // namespace

// The value must already be known to be a string; for another kind get_ref throws the JSON
// library's own error, which names no key.
QString qtext(const Json& value) { return QString::fromStdString(value.get_ref<const std::string&>()); }

Json jtext(const QString& text) { return Json(text.toStdString()); }

Json jlist(const QStringList& list) {
    Json out = Json::array();
    for (const QString& s : list) out.push_back(s.toStdString());
    return out;
}

std::string jlistText(const QStringList& list) { return jlist(list).dump(); }

const Json* firstValue(const Json& map, std::initializer_list<const char*> keys) {
    if (!map.is_object()) return nullptr;
    for (const char* key : keys) {
        auto it = map.find(key);
        // A null counts as missing, so {"a":null,"b":1} asked for "a" then "b" gives the 1. The
        // pointer leads into `map` and is good only while the map lives unchanged.
        if (it != map.end() && !it->is_null()) return &*it;
    }
    return nullptr;
}

QString readText(const Json& value, const char* key) {
    if (!value.is_string()) wrongType(value, key, "a text");
    return qtext(value);
}

QString readRepeatedText(const Json& value, const char* key) {
    // Checked before the cache is asked, since the lookup needs a string and the error must name
    // the key of this call.
    if (!value.is_string()) wrongType(value, key, "a text");
    thread_local RepeatedValues<QString> texts;
    return texts.get(value.get_ref<const std::string&>(), [&value] { return qtext(value); });
}

qint64 readWholeNumber(const Json& value, const char* key) {
    if (value.is_number_integer()) return value.get<std::int64_t>();
    if (value.is_number_unsigned()) {
        const auto u = value.get<std::uint64_t>();
        if (u <= static_cast<std::uint64_t>(std::numeric_limits<qint64>::max())) return static_cast<qint64>(u);
    } else if (value.is_number_float()) {
        const double d = value.get<double>();
        // The bound lies below the largest qint64 (about 9.22e18), so the cast cannot overflow.
        // 3.0 gives 3, while 3.5, infinity and NaN fall through to the type error.
        if (std::isfinite(d) && std::trunc(d) == d && std::fabs(d) < 9.0e18) return static_cast<qint64>(d);
    }
    wrongType(value, key, "a whole number");
}

bool readFlag(const Json* value, bool fallback) {
    if (!value) return fallback;
    if (auto flag = flagOrNumber(*value)) return *flag;
    if (value->is_string()) {
        // Case is ignored but spaces are not: "TRUE" is true, while " true" gives the fallback.
        const QString text = qtext(*value).toLower();
        if (text == QLatin1String("true") || text == QLatin1String("1")) return true;
        if (text == QLatin1String("false") || text == QLatin1String("0")) return false;
    }
    return fallback;
}

std::optional<bool> readStrictFlag(const Json* value) { return value ? flagOrNumber(*value) : std::nullopt; }

namespace {

bool isJsonSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The list in a stored text such as ["a","b"] when the text is that
// simple: plain ASCII texts without escapes, JSON spaces between. Lists
// are read for every row of a table, and most are like that; anything
// else (an escape, another character, a number, an error) is left to the
// full parser, so what is read does not change.
std::optional<QStringList> simpleTextList(const std::string& text) {
    const size_t n = text.size();
    size_t i = 0;
    auto skipSpaces = [&] {
        while (i < n && isJsonSpace(text[i])) ++i;
    };
    skipSpaces();
    if (i == n || text[i] != '[') return std::nullopt;
    ++i;
    skipSpaces();
    QStringList out;
    // The empty list is settled here because the loop below demands a quote at the start of each
    // round.
    if (i < n && text[i] == ']') {
        ++i;
        skipSpaces();
        // Only spaces may follow the closing bracket; with anything more the scanner declines and
        // the full parser decides.
        return i == n ? std::optional<QStringList>(out) : std::nullopt;
    }
    for (;;) {
        if (i == n || text[i] != '"') return std::nullopt;
        const size_t start = ++i;
        while (i < n && text[i] != '"') {
            const auto c = static_cast<unsigned char>(text[i]);
            // With these bytes turned away, what remains is plain ASCII, so the Latin-1 conversion
            // below gives the same text as UTF-8 would.
            if (c == '\\' || c < 0x20 || c >= 0x80) return std::nullopt;
            ++i;
        }
        if (i == n) return std::nullopt;
        out << QString::fromLatin1(text.data() + start, qsizetype(i - start));
        ++i;
        skipSpaces();
        if (i < n && text[i] == ',') {
            ++i;
            skipSpaces();
            // The next round must begin with a quote, so ["a",] is declined here instead of being
            // read as one text.
            continue;
        }
        if (i == n || text[i] != ']') return std::nullopt;
        ++i;
        skipSpaces();
        return i == n ? std::optional<QStringList>(out) : std::nullopt;
    }
}

}  // namespace

std::optional<QStringList> readTextList(const Json& value, const char* key) {
    if (value.is_string()) {
        if (auto simple = simpleTextList(value.get_ref<const std::string&>())) return simple;
        // The text may come from another program: a list of texts nests one
        // level, and nothing deeper is built.
        const Json decoded = parsePeerJson(value.get_ref<const std::string&>(), 1).value;
        // A text that is no JSON or nests too deep leaves a discarded value, which is no array and
        // so gives none as well. ["a"] nests 1 and passes; [["a"]] nests 2 and is refused
        // unparsed.
        if (!decoded.is_array()) return std::nullopt;
        QStringList out;
        out.reserve(qsizetype(decoded.size()));
        for (const auto& element : decoded) {
            // A wrong element inside a stored text gives none, whereas in a real list, below,
            // readText throws for it.
            if (!element.is_string()) return std::nullopt;
            out << qtext(element);
        }
        return out;
    }
    if (value.is_array()) {
        QStringList out;
        out.reserve(qsizetype(value.size()));
        for (const auto& element : value) out << readText(element, key);
        return out;
    }
    return std::nullopt;
}

std::optional<QStringList> readRepeatedTextList(const Json& value, const char* key) {
    if (!value.is_string()) return readTextList(value, key);
    // For a string value readTextList does not use the key, so a result cached under one key holds
    // for another. A none is cached too, which spares parsing the same bad text again.
    thread_local RepeatedValues<std::optional<QStringList>> lists;
    return lists.get(value.get_ref<const std::string&>(), [&value, key] { return readTextList(value, key); });
}

double readNumericText(const Json& value, const char* key) {
    if (value.is_number()) return value.get<double>();
    if (value.is_string()) {
        bool ok = false;
        const double parsed = qtext(value).trimmed().toDouble(&ok);
        if (ok && std::isfinite(parsed)) return parsed;
        throw RecordFormatError(quoted(key) + " is not a number: " + qtext(value));
    }
    throw RecordFormatError(quoted(key) + " is not a number: " + kindOf(value));
}

QDateTime readDate(const Json& value, const char* key, qint64 millisecondsFrom, qint64 unitMs) {
    if (!value.is_number()) wrongType(value, key, "a number");
    qint64 n = 0;
    if (value.is_number_float()) {
        const double d = std::trunc(value.get<double>());
        // Tested before the cast, which is undefined for a double that qint64 cannot hold. The
        // limit is below 2^53, so its double is exact.
        if (!std::isfinite(d) || std::fabs(d) > double(kMaxDateMs))
            throw RecordFormatError(quoted(key) + " is outside the range of dates");
        n = static_cast<qint64>(d);
    } else if (value.is_number_unsigned() &&
               value.get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<qint64>::max())) {
        throw RecordFormatError(quoted(key) + " is outside the range of dates");
    } else {
        n = value.get<std::int64_t>();
    }
    qint64 ms = n;
    if (n < millisecondsFrom) {
        // Dividing the limit keeps n * unitMs from overflowing; unitMs must not be 0. With unitMs
        // 1000 the limit is 8,640,000,000,000, so n = 1,700,000,000 passes and becomes
        // 1,700,000,000,000 ms. With kAllDatesInMilliseconds no n is smaller, and this branch is
        // never entered.
        if (n > kMaxDateMs / unitMs || n < -kMaxDateMs / unitMs)
            throw RecordFormatError(quoted(key) + " is outside the range of dates");
        ms = n * unitMs;
    }
    // Whole numbers taken directly as milliseconds have met no range check until here.
    if (ms > kMaxDateMs || ms < -kMaxDateMs) throw RecordFormatError(quoted(key) + " is outside the range of dates");
    return QDateTime::fromMSecsSinceEpoch(ms);
}

int jsonNesting(std::string_view text, int stopAfter) {
    int depth = 0;
    int deepest = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            // Skips the escaped character, so the quote in \" does not end the string.
            if (c == '\\') ++i;
            else if (c == '"') inString = false;
            continue;
        }
        switch (c) {
        case '"': inString = true; break;
        case '[':
        case '{':
            if (++depth > deepest) {
                deepest = depth;
                // Ends the scan at the first bracket past the bound: with stopAfter 1, [["a"]]
                // returns 2 at its second bracket.
                if (deepest > stopAfter) return deepest;
            }
            break;
        case ']':
        case '}':
            // A stray closing bracket must not take the depth below 0, or later opening ones would
            // be undercounted.
            if (depth > 0) --depth;
            break;
        default: break;
        }
    }
    return deepest;
}

PeerJson parsePeerJson(std::string_view text, int maxDepth) {
    PeerJson read;
    if (jsonNesting(text, maxDepth) > maxDepth) {
        read.value = Json(Json::value_t::discarded);
        read.fault = PeerJson::Fault::tooDeep;
        return read;
    }
    // The last argument turns exceptions off, so bad text comes back as a discarded value.
    read.value = Json::parse(text, nullptr, false);
    if (read.value.is_discarded()) read.fault = PeerJson::Fault::notJson;
    return read;
}

}  // namespace kalvo

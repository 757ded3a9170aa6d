// The readers every record kind shares when it builds itself from a map of
// JSON values (a JSON form, a table row or a LAN body): key fallback, texts,
// whole numbers, flags, lists given as lists or as their JSON text, numbers
// given as numbers or as numeric text, and dates in their stored units.
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <initializer_list>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace kalvo {

using Json = nlohmann::ordered_json;

// The text of a JSON string value.
QString qtext(const Json& value);
// The JSON string of a text.
Json jtext(const QString& text);
// A list of texts as a JSON list, and as its compact JSON text.
Json jlist(const QStringList& list);
std::string jlistText(const QStringList& list);

// The first of `keys` whose value is present and not null; nullptr when none.
const Json* firstValue(const Json& map, std::initializer_list<const char*> keys);

// The values made from short texts lately met on this thread (each thread
// keeps its own, `thread_local`). A table read makes its records on a few
// threads, so no lock is taken; a full one starts again, so ids and other
// one-off texts that come by cost no more than a little work.
template <class V>
class RepeatedValues {
public:
    template <class Make>
    V get(const std::string& text, Make make) {
        if (text.size() > kLongest) return make();
        const auto found = _values.find(text);
        if (found != _values.end()) return found->second;
        if (_values.size() >= kKept) _values.clear();
        V value = make();
        _values.emplace(text, value);
        return value;
    }

private:
    static constexpr size_t kLongest = 200;
    static constexpr size_t kKept = 2048;
    std::unordered_map<std::string, V> _values;
};

// A text, or a type error naming the key.
QString readText(const Json& value, const char* key);
// readText for a value that many records repeat (a status, a tooth, a
// standing note): records read on one thread share one copy of each
// short text instead of one each.
QString readRepeatedText(const Json& value, const char* key);
// A whole number (a number without a fractional part), or a type error.
qint64 readWholeNumber(const Json& value, const char* key);

// The lenient flag: a flag as it is, a number true when not 0, the texts
// "true"/"1" and "false"/"0" in any case; anything else gives `fallback`.
bool readFlag(const Json* value, bool fallback);
// The strict flag: a flag as it is, a number true when not 0; anything
// else gives none.
std::optional<bool> readStrictFlag(const Json* value);

// A list of texts from a list, or from the JSON text of one. None for any
// other value and for a text that does not decode to a list of texts. A
// list holding something other than texts is a type error.
std::optional<QStringList> readTextList(const Json& value, const char* key);
// readTextList for lists that many records repeat (the doctors of an
// appointment, tags), shared the same way.
std::optional<QStringList> readRepeatedTextList(const Json& value, const char* key);

// A number given as a number or as its text (" 12.5 "); anything whose
// text form is no finite number (a flag, a list, "abc") is a format error.
double readNumericText(const Json& value, const char* key);

// The date of a stored number: truncated to a whole number n, then read as
// milliseconds since the epoch when n >= `millisecondsFrom`, otherwise as
// n units of `unitMs` milliseconds. Not a number: type error; outside the
// representable range: format error.
QDateTime readDate(const Json& value, const char* key, qint64 millisecondsFrom, qint64 unitMs);
// The `millisecondsFrom` that reads every number as milliseconds: table rows
// are written by this program, always in milliseconds, early dates too.
inline constexpr qint64 kAllDatesInMilliseconds = std::numeric_limits<qint64>::min();

// JSON that another program sent (a request or reply body, a beacon, a
// WebSocket message) is read with a bound on its nesting: copying, printing
// or walking a value recurses, so a peer's thousands of nested brackets
// would otherwise end the program. The deepest body this program sends
// nests 5 levels.
inline constexpr int kPeerJsonDepth = 64;

struct PeerJson {
    enum class Fault { none, notJson, tooDeep };
    Json value;  // discarded unless `fault` is none
    Fault fault = Fault::none;
    bool ok() const { return fault == Fault::none; }
};

// Parses `text` when it nests at most `maxDepth` arrays and objects; the
// depth is counted before anything is built, so a text past the bound costs
// one pass over its bytes.
PeerJson parsePeerJson(std::string_view text, int maxDepth = kPeerJsonDepth);
// The depth of the deepest array or object in `text`, counted up to
// `stopAfter` (a text past it gives stopAfter + 1). Brackets inside strings
// do not count. Exact for every text the JSON parser accepts.
int jsonNesting(std::string_view text, int stopAfter);

}  // namespace kalvo

#include "services/lan/lan_list_elements.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "core/json_readers.h"
#include "core/record_fields.h"
#include "services/accounts/user_fields.h"
#include "utils/path_component.h"

namespace kalvo::lan {

namespace {

// What a key's value must be, as the reader of the stored row takes it.
enum class Takes {
    id,           // required: a plain name of at most kMaxIdLength characters
    text,         // a text
    optionalId,   // a text: "" or an id as above
    year,         // required: a whole number within the reader's range
    zeroOrOne,    // required: the integer 0 or 1
    flag,         // a flag or a number
    textList,     // a list of texts, or the JSON text of one
    idList,       // a list of ids, or the JSON text of one
    number,       // a number, or its text
    stamp,        // an integer
    date,         // a number within the range of dates
    entries,      // a list of tooth-entry objects, or the JSON text of one
    permissions,  // a map or its JSON text
};

struct Key {
    const char* name;
    Takes takes;
};

// What a list element's value must be, by what the wire carries; none for
// a value the reader takes whatever it is.
std::optional<Takes> takesOf(fields::Wire value) {
    using W = fields::Wire;
    switch (value) {
    case W::id: return Takes::id;
    case W::title:
    case W::text:
    case W::plainName:
    case W::time:
    case W::preOpNotes: return Takes::text;
    case W::textList:
    case W::nameList: return Takes::textList;
    case W::idList: return Takes::idList;
    case W::year: return Takes::year;
    case W::zeroOrOne: return Takes::zeroOrOne;
    case W::flag: return Takes::flag;
    case W::patient:
    case W::linkedId: return Takes::optionalId;
    case W::permissions: return Takes::permissions;
    case W::date: return Takes::date;
    case W::number: return Takes::number;
    case W::toothEntries: return Takes::entries;
    case W::updatedAt:
    case W::createdAt: return Takes::stamp;
    case W::none:
    case W::doneFlag:
    case W::null:
    case W::fixed:
    case W::archived: return std::nullopt;
    }
    return std::nullopt;
}

// The keys of a kind's wire object, from its field table.
std::vector<Key> keysOfRecords(const fields::TableSpec& spec) {
    std::vector<const fields::ColumnSpec*> carried;
    for (const auto& c : spec.columns) {
        if (takesOf(c.wire.value)) carried.push_back(&c);
    }
    std::stable_sort(carried.begin(), carried.end(),
                     [](const fields::ColumnSpec* a, const fields::ColumnSpec* b) { return a->wire.at < b->wire.at; });
    std::vector<Key> keys;
    for (const fields::ColumnSpec* c : carried) keys.push_back({c->wire.key, *takesOf(c->wire.value)});
    return keys;
}

const std::vector<Key>& keysOf(const QString& table) {
    // The record kinds' keys, made once per table.
    static const std::vector<Key> patients = keysOfRecords(*fields::table(QStringLiteral("patients")));
    static const std::vector<Key> doctors = keysOfRecords(*fields::table(QStringLiteral("doctors")));
    if (table == QLatin1String("patients")) return patients;
    static const std::vector<Key> appointments = keysOfRecords(*fields::table(QStringLiteral("appointments")));
    if (table == QLatin1String("doctors")) return doctors;
    if (table == QLatin1String("appointments")) return appointments;
    static const std::vector<Key> users = keysOfRecords(user_fields::table());
    static const std::vector<Key> none;
    if (table == QLatin1String("users")) return users;
    return none;
}

bool isId(const Json& value) {
    if (!value.is_string()) return false;
    const QString id = qtext(value);
    return id.size() <= kMaxIdLength && isPlainPathComponent(id);
}

// A list given as a list, or as its JSON text (which the reader decodes,
// and of which it skips what does not decode).
bool isListOf(const Json& value, bool (*element)(const Json&)) {
    if (value.is_string()) return true;
    if (!value.is_array()) return false;
    for (const auto& item : value) {
        if (!element(item)) return false;
    }
    return true;
}

bool isText(const Json& value) { return value.is_string(); }
bool isObject(const Json& value) { return value.is_object(); }

bool reads(const Json& value, Takes takes) {
    try {
        switch (takes) {
        case Takes::id: return isId(value);
        case Takes::text: return value.is_string();
        case Takes::optionalId:
            return value.is_string() && (value.get_ref<const std::string&>().empty() || isId(value));
        case Takes::year: {
            const qint64 year = readWholeNumber(value, "year");
            return year >= std::numeric_limits<int>::min() && year <= std::numeric_limits<int>::max();
        }
        case Takes::zeroOrOne: return value.is_number_integer() && (value == Json(0) || value == Json(1));
        case Takes::flag: return value.is_boolean() || value.is_number_integer() || value.is_number_unsigned();
        case Takes::textList: return isListOf(value, &isText);
        case Takes::idList: return isListOf(value, &isId);
        case Takes::number: return std::isfinite(readNumericText(value, "number"));
        case Takes::stamp:
            return value.is_number_integer() ||
                   (value.is_number_unsigned() &&
                    value.get<std::uint64_t>() <= std::uint64_t(std::numeric_limits<qint64>::max()));
        case Takes::date: readDate(value, "date", kAllDatesInMilliseconds, 1); return true;
        case Takes::entries: return isListOf(value, &isObject);
        case Takes::permissions: return value.is_object() || value.is_string();
        }
    } catch (const std::exception&) {
    }
    return false;
}

bool required(Takes takes) { return takes == Takes::id || takes == Takes::year || takes == Takes::zeroOrOne; }

QString whatItTakes(Takes takes) {
    switch (takes) {
    case Takes::id: return QStringLiteral("a plain name of at most %1 characters").arg(kMaxIdLength);
    case Takes::text: return QStringLiteral("a text");
    case Takes::optionalId: return QStringLiteral("an id");
    case Takes::year: return QStringLiteral("a year");
    case Takes::zeroOrOne: return QStringLiteral("0 or 1");
    case Takes::flag: return QStringLiteral("a flag");
    case Takes::textList: return QStringLiteral("a list of texts");
    case Takes::idList: return QStringLiteral("a list of ids");
    case Takes::number: return QStringLiteral("a number");
    case Takes::stamp: return QStringLiteral("a whole number");
    case Takes::date: return QStringLiteral("a date");
    case Takes::entries: return QStringLiteral("a list of tooth entries");
    case Takes::permissions: return QStringLiteral("a map of permissions");
    }
    return QString();
}

}  // namespace

QString listElementFault(const QString& table, const Json& element) {
    if (!element.is_object()) return QStringLiteral("the element is not an object");
    for (const Key& key : keysOf(table)) {
        const auto found = element.find(key.name);
        const bool absent = found == element.end() || found->is_null();
        if (absent) {
            if (required(key.takes))
                return QLatin1Char('"') + QLatin1String(key.name) + QStringLiteral("\" is missing");
            continue;
        }
        if (!reads(*found, key.takes))
            return QLatin1Char('"') + QLatin1String(key.name) + QStringLiteral("\" must be ") + whatItTakes(key.takes);
    }
    return QString();
}

}  // namespace kalvo::lan

// The field tables of the stored record kinds. Each kind declares every
// field once: its member, its JSON key and the keys also accepted on
// reading, its column and the column's SQL declaration, how it reads and
// writes (its codec, which also says what its default is), and whether the
// LAN carries it, under which key and as what. The kind's JSON forms, its
// row, the schema's columns and the LAN's wire forms are all made from the
// table; nothing else spells a column.
//
// Two halves: ColumnSpec/TableSpec hold what the schema and the LAN need
// and no member, so the layers below the records read them by table name
// (`fields::table`); Field<R> adds the member and its codec for the kind's
// own reading and writing.
#pragma once

#include <QString>
#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>
#include <type_traits>
#include <vector>

#include "core/json_readers.h"
#include "core/label_map.h"

namespace kalvo::fields {

// What the LAN carries of a column, by what the value is on the wire; the
// LAN's wire code reads, writes and checks each kind of value its one way.
enum class Wire : std::uint8_t {
    none,       // not carried
    id,         // the record's id: a plain name
    updatedAt,  // the stamps, whole numbers
    createdAt,
    title,         // a text; a list reply's value taken in its text form
    text,          // a text, "" when absent
    plainName,     // a text that is "" or a plain name (a photo's file)
    textList,      // a list of texts, kept as its JSON text
    nameList,      // a list of plain names
    idList,        // a list of record ids
    year,          // a whole number within an int; none when absent
    zeroOrOne,     // 0 or 1; "" when absent, which the reader refuses
    flag,          // 0 or 1, 0 when absent; posted as 1 or 0
    patient,       // the record's patient: an id a POST must give
    date,          // milliseconds; the time of the request when absent
    time,          // "HH:mm", "09:00" when absent; posted from the date
    number,        // a finite number, 0 when absent
    doneFlag,      // 1 for true or 1, anything else 0
    toothEntries,  // a list of tooth-entry objects, kept as its JSON text
    preOpNotes,    // a text; a POST without it gives its "notes" instead
    permissions,   // a map of permissions or its JSON text, kept as JSON text; "{}" when absent
    linkedId,      // the id of the record it belongs to, "" when none
    null,          // always null on the wire, and no column
    // Not carried: a row made from what a peer sent holds `peerValue`.
    fixed,
    // Not carried: the archive flag, 0 in a row made from what a peer sent;
    // lists carry only the records it is 0 for.
    archived,
};

struct WireSpec {
    const char* key = nullptr;
    Wire value = Wire::none;
    // The key's place in the wire object (list replies and their checks);
    // `postedAt` its place in a POST body where that differs.
    int at = -1;
    int postedAt = -1;
    // The JSON text of what a row made from a list reply holds when the key
    // is absent (for a fixed column, always); none: what its kind of value
    // gives.
    const char* peerValue = nullptr;
    // Also in the kind's brief form (a user in the log-in reply).
    bool brief = false;
    constexpr int postedPlace() const { return postedAt >= 0 ? postedAt : at; }
    // Whether a POST without it is refused.
    constexpr bool requiredInPost() const { return value == Wire::year; }
    // Whether the wire object has the key.
    constexpr bool carried() const { return value != Wire::none && value != Wire::fixed && value != Wire::archived; }
};

constexpr WireSpec wire(const char* key, Wire value, int at, int postedAt = -1) {
    return WireSpec{key, value, at, postedAt};
}
// Carried under the column's own name.
constexpr WireSpec wire(Wire value, int at, int postedAt = -1) { return WireSpec{nullptr, value, at, postedAt}; }
// Carried under the column's own name, `peerValue` when a list reply has none.
constexpr WireSpec wireOr(Wire value, int at, const char* peerValue) {
    return WireSpec{nullptr, value, at, -1, peerValue};
}
// Carried under the column's own name, in the brief form too.
constexpr WireSpec briefWire(Wire value, int at) { return WireSpec{nullptr, value, at, -1, nullptr, true}; }
// Not carried; a row made from what a peer sent holds `peerValue`.
constexpr WireSpec fixedOnWire(const char* peerValue) { return WireSpec{nullptr, Wire::fixed, -1, -1, peerValue}; }

// One column of a table, in the table's order.
struct ColumnSpec {
    const char* name = nullptr;      // none: carried on the wire only
    const char* declared = nullptr;  // the rest of its CREATE TABLE entry
    // Not in CREATE TABLE: added to the table at every open when missing,
    // after the version's own upgrade steps.
    bool addedAtOpen = false;
    WireSpec wire;
    // Whether the kind's row holds it; set by its field table.
    bool written = true;
};

constexpr ColumnSpec column(const char* name, const char* declared, WireSpec wire = {}) {
    return ColumnSpec{name, declared, false, wire, true};
}
constexpr ColumnSpec addedColumn(const char* name, const char* declared, WireSpec wire = {}) {
    return ColumnSpec{name, declared, true, wire, true};
}
// A key of the wire object that is no column.
constexpr ColumnSpec wireOnly(WireSpec wire) { return ColumnSpec{nullptr, nullptr, false, wire, false}; }

struct TableSpec {
    QString name;
    std::vector<ColumnSpec> columns;
    // Table constraints after the columns ("FOREIGN KEY ..."); none: "".
    QString constraints;

    // The first column the wire treats as `value`; nullptr when none.
    const ColumnSpec* columnOf(Wire value) const {
        for (const ColumnSpec& c : columns)
            if (c.wire.value == value) return &c;
        return nullptr;
    }
    // The column named `name`; nullptr when none.
    const ColumnSpec* columnNamed(std::string_view name) const {
        for (const ColumnSpec& c : columns)
            if (c.name && name == c.name) return &c;
        return nullptr;
    }
};

// The table a record kind registered under `name`; nullptr when none did.
const TableSpec* table(const QString& name);
// Keeps `spec` for `table`; a record kind's table registers itself as the
// library loads (RegisteredTable), before anything reads the schema.
void registerTable(const TableSpec* spec);

// How a record is being read: from its JSON form or a LAN body, or from
// its table row, whose dates are always milliseconds.
struct ReadOptions {
    qint64 millisecondDatesFrom = kAllDatesInMilliseconds;
};

// What a row function gives for a column it leaves out of the row.
inline Json leftOut() { return Json(Json::value_t::discarded); }

template <class R>
struct Field {
    enum class Role : std::uint8_t {
        member,      // a field of the record
        base,        // a column of the base record (id, title, stamps, archived)
        derived,     // a column written from other fields, never read back
        columnOnly,  // a column the record neither reads nor writes
    };
    Role role = Role::member;
    // The JSON key, then the keys also read; none for a column only.
    std::array<const char*, 3> keys{};
    ColumnSpec column;
    // The field's place in the JSON form where that differs from the
    // table's order (then every field of the kind gives one).
    int jsonAt = -1;
    // Reads the field from a map; the codec decides what an absent key does.
    void (*read)(R& record, const Json& map, const Field& field, const ReadOptions& options) = nullptr;
    // The sparse JSON form's value; leftOut() at the default.
    Json (*json)(const R& record) = nullptr;
    // The JSON value even at the default, for a number or flag (whose
    // default is a value); others as `json`.
    Json (*fullJson)(const R& record) = nullptr;
    // The column's value in the row; leftOut() keeps it out of the row.
    Json (*row)(const R& record) = nullptr;
    // The list label the field gives, and its place among the kind's
    // labels; none when it gives none.
    const char* label = nullptr;
    int labelAt = -1;
    void (*labels)(const R& record, const char* label, LabelMap& out) = nullptr;

    const char* key() const { return keys[0]; }
};

// A field's list label: its key and its place among the kind's labels.
struct LabelAt {
    const char* key = nullptr;
    int at = -1;
};

// How a field is shown among a record's list labels (`write(value, key,
// out)`); NoLabel: it gives none.
struct NoLabel {};

// The value under the first of `keys` that is present and not null.
inline const Json* firstOf(const Json& map, const std::array<const char*, 3>& keys) {
    if (!map.is_object()) return nullptr;
    for (const char* key : keys) {
        if (!key) break;
        const auto it = map.find(key);
        if (it != map.end() && !it->is_null()) return &*it;
    }
    return nullptr;
}

template <class M>
struct MemberOf;
template <class R, class V>
struct MemberOf<V R::*> {
    using Record = R;
    using Value = V;
};

// A codec reads a present value (`read(field, value, key, options)`), may
// say what an absent key leaves (`absent(field, options)`, or
// `absentFrom(field, map, options)` from other keys; without either the
// field keeps its default), may read the whole map instead
// (`readMap(field, map, options)`), tells the default (`isDefault`) and
// writes the JSON form's value (`json`) and the column's (`row`).
// A wire key left out is the column's name.
constexpr ColumnSpec withWireKey(ColumnSpec column) {
    if (column.wire.carried() && !column.wire.key) column.wire.key = column.name;
    return column;
}

template <auto member, class Codec, class Shown = NoLabel>
Field<typename MemberOf<decltype(member)>::Record> field(std::array<const char*, 3> keys, ColumnSpec column,
                                                         int jsonAt = -1, LabelAt label = {}) {
    using R = typename MemberOf<decltype(member)>::Record;
    Field<R> f;
    f.keys = keys;
    f.column = withWireKey(column);
    f.jsonAt = jsonAt;
    if constexpr (!std::is_same_v<Shown, NoLabel>) {
        f.label = label.key;
        f.labelAt = label.at;
        f.labels = [](const R& record, const char* key, LabelMap& out) { Shown::write(record.*member, key, out); };
    }
    f.read = [](R& record, const Json& map, const Field<R>& self, const ReadOptions& options) {
        if constexpr (requires { Codec::readMap(record.*member, map, options); }) {
            Codec::readMap(record.*member, map, options);
        } else if (const Json* v = firstOf(map, self.keys)) {
            Codec::read(record.*member, *v, self.key(), options);
        } else if constexpr (requires { Codec::absent(record.*member, options); }) {
            Codec::absent(record.*member, options);
        } else if constexpr (requires { Codec::absentFrom(record.*member, map, options); }) {
            Codec::absentFrom(record.*member, map, options);
        }
    };
    f.json = [](const R& record) {
        const auto& value = record.*member;
        return Codec::isDefault(value) ? leftOut() : Codec::json(value);
    };
    f.fullJson = [](const R& record) {
        const auto& value = record.*member;
        if constexpr (std::is_arithmetic_v<std::remove_cvref_t<decltype(value)>>) return Codec::json(value);
        else return Codec::isDefault(value) ? leftOut() : Codec::json(value);
    };
    f.row = [](const R& record) { return Codec::row(record.*member); };
    return f;
}

// A field whose column is named by its JSON key.
template <auto member, class Codec, class Shown = NoLabel>
Field<typename MemberOf<decltype(member)>::Record> field(std::array<const char*, 3> keys, const char* declared,
                                                         WireSpec wire = {}, int jsonAt = -1, LabelAt label = {}) {
    return field<member, Codec, Shown>(keys, ColumnSpec{keys[0], declared, false, wire, true}, jsonAt, label);
}

// A column no codec reads: written by `row` (none: never written).
template <class R>
Field<R> columnField(typename Field<R>::Role role, ColumnSpec column, Json (*row)(const R&) = nullptr) {
    Field<R> f;
    f.role = role;
    f.column = withWireKey(column);
    f.row = row;
    return f;
}

// A column of the base record; its value comes from `row`.
template <class R>
Field<R> base(ColumnSpec column, Json (*row)(const R&)) {
    return columnField<R>(Field<R>::Role::base, column, row);
}

template <class R>
Field<R> derived(ColumnSpec column, Json (*row)(const R&)) {
    return columnField<R>(Field<R>::Role::derived, column, row);
}

template <class R>
Field<R> columnOnly(ColumnSpec column) {
    return columnField<R>(Field<R>::Role::columnOnly, column);
}

// The base columns every kind shares, each written the one way.
template <class R>
Field<R> idColumn(const char* declared, WireSpec wire = {}) {
    return base<R>(column("id", declared, wire), [](const R& r) { return Json(r.id.toStdString()); });
}
template <class R>
Field<R> titleColumn(const char* declared, WireSpec wire = {}) {
    return base<R>(column("title", declared, wire), [](const R& r) { return Json(r.title().toStdString()); });
}
// Present only once the record was read with the flag, archived or restored;
// a row without it leaves the column at its default.
template <class R>
Field<R> archivedColumn(const char* declared) {
    return base<R>(column("archived", declared, WireSpec{nullptr, Wire::archived}),
                   [](const R& r) { return r.archived ? Json(*r.archived) : leftOut(); });
}
template <class R>
Field<R> createdAtColumn(const char* declared, WireSpec wire = {}) {
    return base<R>(column("created_at", declared, wire),
                   [](const R& r) { return r.createdAt ? Json(*r.createdAt) : leftOut(); });
}
template <class R>
Field<R> updatedAtColumn(const char* declared, WireSpec wire = {}) {
    return base<R>(column("updated_at", declared, wire),
                   [](const R& r) { return r.updatedAt ? Json(*r.updatedAt) : leftOut(); });
}

// A kind's table: its fields in the table's column order (the columns
// added at open last), registered under the table's name.
template <class R>
class RecordFields {
public:
    RecordFields(const QString& table, std::vector<Field<R>> fields, const QString& constraints = QString())
        : _fields(std::move(fields)) {
        _spec.name = table;
        _spec.constraints = constraints;
        for (const Field<R>& f : _fields) {
            if (f.column.name || f.column.wire.value != Wire::none) {
                _spec.columns.push_back(f.column);
                _spec.columns.back().written = f.row && f.column.name;
            }
            if (f.role == Field<R>::Role::member) _jsonOrder.push_back(&f);
            if (f.labels) _labelOrder.push_back(&f);
        }
        std::stable_sort(_jsonOrder.begin(), _jsonOrder.end(),
                         [](const Field<R>* a, const Field<R>* b) { return a->jsonAt < b->jsonAt; });
        std::stable_sort(_labelOrder.begin(), _labelOrder.end(),
                         [](const Field<R>* a, const Field<R>* b) { return a->labelAt < b->labelAt; });
        registerTable(&_spec);
    }
    RecordFields(const RecordFields&) = delete;
    RecordFields& operator=(const RecordFields&) = delete;

    const TableSpec& spec() const { return _spec; }
    const std::vector<Field<R>>& all() const { return _fields; }

    // The record read from the map: its base by `readBase`, then every
    // field in the JSON form's order.
    template <class ReadBase>
    R read(R record, const Json& map, const ReadOptions& options, ReadBase readBase) const {
        readBase(record);
        for (const Field<R>* f : _jsonOrder) f->read(record, map, *f, options);
        return record;
    }
    // `base` (the base record's JSON form) with the fields that differ from
    // their defaults.
    Json withFields(const R& record, Json base) const {
        writeJson(record, base);
        return base;
    }
    // The fields that differ from their defaults, after what `out` holds.
    void writeJson(const R& record, Json& out) const {
        for (const Field<R>* f : _jsonOrder) {
            Json value = f->json(record);
            if (!value.is_discarded()) out[f->key()] = std::move(value);
        }
    }
    // `form` (the JSON form) with the fields a POST cannot do without even
    // where they hold their defaults.
    Json withRequiredInPost(const R& record, Json form) const {
        for (const Field<R>* f : _jsonOrder) {
            if (!f->column.wire.requiredInPost() || !f->fullJson) continue;
            Json value = f->fullJson(record);
            if (!value.is_discarded()) form[f->key()] = std::move(value);
        }
        return form;
    }
    // The labels the fields give, in their order.
    LabelMap labels(const R& record) const {
        LabelMap out;
        for (const Field<R>* f : _labelOrder) f->labels(record, f->label, out);
        return out;
    }
    // The row: every column the record writes, in the table's order.
    Json row(const R& record) const {
        Json out = Json::object();
        for (const Field<R>& f : _fields) {
            if (!f.row || !f.column.name) continue;
            Json value = f.row(record);
            if (!value.is_discarded()) out[f.column.name] = std::move(value);
        }
        return out;
    }
    // The columns a row of this kind may hold.
    std::vector<const char*> rowColumns() const {
        std::vector<const char*> out;
        for (const Field<R>& f : _fields)
            if (f.row && f.column.name) out.push_back(f.column.name);
        return out;
    }

private:
    std::vector<Field<R>> _fields;
    std::vector<const Field<R>*> _jsonOrder;
    std::vector<const Field<R>*> _labelOrder;
    TableSpec _spec;
};

// The codecs several kinds share.
namespace codec {

struct Text {
    static void read(QString& f, const Json& v, const char* key, const ReadOptions&) { f = readText(v, key); }
    static bool isDefault(const QString& f) { return f.isEmpty(); }
    static Json json(const QString& f) { return f.toStdString(); }
    static Json row(const QString& f) { return f.toStdString(); }
};

// A text many records repeat, shared between the records read on a thread.
struct RepeatedText : Text {
    static void read(QString& f, const Json& v, const char* key, const ReadOptions&) { f = readRepeatedText(v, key); }
};

// A text that may be absent.
struct OptionalText {
    static void read(std::optional<QString>& f, const Json& v, const char* key, const ReadOptions&) {
        f = readText(v, key);
    }
    static bool isDefault(const std::optional<QString>& f) { return !f; }
    static Json json(const std::optional<QString>& f) { return f->toStdString(); }
    static Json row(const std::optional<QString>& f) { return f.value_or(QString()).toStdString(); }
};

// The lenient flag; a value that is no flag keeps what the field holds.
struct Flag {
    static void read(bool& f, const Json& v, const char*, const ReadOptions&) { f = readFlag(&v, f); }
    static bool isDefault(bool f) { return !f; }
    static Json json(bool) { return true; }
    static Json row(bool f) { return f; }
};

// The strict flag: a flag or a number, anything else false.
struct StrictFlag : Flag {
    static void read(bool& f, const Json& v, const char*, const ReadOptions&) {
        f = readStrictFlag(&v).value_or(false);
    }
    static void absent(bool& f, const ReadOptions&) { f = false; }
};

// A number, or its text.
struct Number {
    static void read(double& f, const Json& v, const char* key, const ReadOptions&) { f = readNumericText(v, key); }
    static bool isDefault(double f) { return f == 0; }
    static Json json(double f) { return f; }
    static Json row(double f) { return f; }
};

// A list of texts, or its JSON text; anything else keeps the field.
struct TextList {
    static void read(QStringList& f, const Json& v, const char* key, const ReadOptions&) {
        f = readTextList(v, key).value_or(f);
    }
    static bool isDefault(const QStringList& f) { return f.isEmpty(); }
    static Json json(const QStringList& f) { return jlist(f); }
    static Json row(const QStringList& f) { return jlistText(f); }
};

// A list many records repeat, shared like RepeatedText.
struct RepeatedTextList : TextList {
    static void read(QStringList& f, const Json& v, const char* key, const ReadOptions&) {
        f = readRepeatedTextList(v, key).value_or(f);
    }
};

}  // namespace codec

// How the kinds show their fields among their labels.
namespace shown {

// The text as it is.
struct AsIs {
    static void write(const QString& f, const char* key, LabelMap& out) { out.insert(QLatin1String(key), f); }
};

// Each tag under its own key (tagLabelKey), in order.
struct Tags {
    static void write(const QStringList& f, const char*, LabelMap& out) {
        for (qsizetype i = 0; i < f.size(); ++i) out.insert(tagLabelKey(i), f.at(i));
    }
};

// A number as printed forms write it.
struct Printed {
    static void write(double f, const char* key, LabelMap& out);
};

}  // namespace shown

}  // namespace kalvo::fields

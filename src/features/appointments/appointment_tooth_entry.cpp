/*
 * Reads and writes tooth entries as JSON and lets lists share equal entries. Plain construction
 * gives every element its own node, while appendShared looks in a per-thread table first and
 * reuses the node found there. Comparison profits from this, since two handles to one node need no
 * look at the fields.
 */
#include "features/appointments/appointment_tooth_entry.h"

#include <QHashFunctions>
#include <unordered_map>

#include "core/record_error.h"

namespace kalvo {

// An absent key leaves the field's default, so an empty object gives an empty entry. A media list
// of "a.jpg" and 5 keeps just "a.jpg", while a media value that is no list throws.
AppointmentToothEntry AppointmentToothEntry::fromJson(const Json& map) {
    AppointmentToothEntry e;
    if (const Json* v = firstValue(map, {"toothId", "tooth_id"})) e.toothId = readRepeatedText(*v, "tooth_id");
    if (const Json* v = firstValue(map, {"status"})) e.status = readRepeatedText(*v, "status");
    if (const Json* v = firstValue(map, {"notes"})) e.notes = readRepeatedText(*v, "notes");
    if (const Json* v = firstValue(map, {"mediaPaths", "media_paths"})) {
        if (!v->is_array()) throw RecordTypeError(QStringLiteral("\"media_paths\" must be a list"));
        for (const auto& element : *v) {
            if (element.is_string()) e.mediaPaths << qtext(element);
        }
    }
    e.followUpNeeded = readFlag(firstValue(map, {"followUpNeeded", "follow_up_needed"}), false);
    return e;
}

Json AppointmentToothEntry::toJson() const {
    Json out = Json::object();
    out["tooth_id"] = toothId.toStdString();
    out["status"] = status.toStdString();
    out["notes"] = notes.toStdString();
    out["media_paths"] = jlist(mediaPaths);
    out["follow_up_needed"] = followUpNeeded;
    return out;
}

namespace {

// Covers the same fields as the entry's defaulted ==, so equal entries hash alike, as the table
// requires.
struct EntryHash {
    size_t operator()(const AppointmentToothEntry& e) const {
        return qHashMulti(0, e.toothId, e.status, e.notes, e.mediaPaths, e.followUpNeeded);
    }
};

}  // namespace

ToothEntryList::ToothEntryList(std::initializer_list<AppointmentToothEntry> entries) {
    _entries.reserve(qsizetype(entries.size()));
    for (const AppointmentToothEntry& e : entries) append(e);
}

ToothEntryList::ToothEntryList(const QList<AppointmentToothEntry>& entries) {
    _entries.reserve(entries.size());
    for (const AppointmentToothEntry& e : entries) append(e);
}

void ToothEntryList::appendShared(AppointmentToothEntry entry) {
    // Bounded as RepeatedValues is: a full table starts again, so one-off
    // entries (long notes, photos) cost no more than a little work.
    static constexpr size_t kKept = 2048;
    thread_local std::unordered_map<AppointmentToothEntry, Handle, EntryHash> met;
    const auto found = met.find(entry);
    if (found != met.end()) {
        _entries.append(found->second);
        return;
    }
    // Clearing drops only the table's own handles; lists keep their nodes alive. With 2048 entries
    // kept, the next different one empties the table and becomes its first.
    if (met.size() >= kKept) met.clear();
    // The node copies the entry before the entry is moved in as the key. While the table holds its
    // handle too, a list changing the entry in place gets its own copy, so node and key stay
    // equal.
    Handle made(new Node(entry));
    met.emplace(std::move(entry), made);
    _entries.append(std::move(made));
}

bool operator==(const ToothEntryList& a, const ToothEntryList& b) {
    if (a.size() != b.size()) return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        // Compares position by position, so the same entries in another order are unequal.
        // Different handles alone decide nothing: equal entries may sit in separate nodes, so
        // their fields are compared then.
        if (a._entries.at(i) != b._entries.at(i) && !(a.at(i) == b.at(i))) return false;
    }
    return true;
}

}  // namespace kalvo

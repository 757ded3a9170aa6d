// AppointmentToothEntry: one treated tooth of an appointment: the tooth
// number, the procedure recorded for it, notes, photo names and whether a
// follow-up is needed. ToothEntryList: an appointment's entries.
#pragma once

#include <QList>
#include <QSharedData>
#include <QSharedDataPointer>
#include <QString>
#include <QStringList>
#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <type_traits>

#include "core/json_readers.h"

namespace kalvo {

class AppointmentToothEntry {
public:
    AppointmentToothEntry() = default;
    explicit AppointmentToothEntry(QString toothId, QString status = QString(), QString notes = QString(),
                                   QStringList mediaPaths = {}, bool followUpNeeded = false)
        : toothId(std::move(toothId)), status(std::move(status)), notes(std::move(notes)),
          mediaPaths(std::move(mediaPaths)), followUpNeeded(followUpNeeded) {}

    // Camel-case keys first, then snake case. Texts must be texts, the
    // media a list (its texts kept); the flag reads leniently.
    static AppointmentToothEntry fromJson(const Json& map);
    // "tooth_id", "status", "notes", "media_paths", "follow_up_needed",
    // every key always.
    Json toJson() const;

    QString toothId;
    QString status;
    QString notes;
    QStringList mediaPaths;
    bool followUpNeeded = false;

    bool operator==(const AppointmentToothEntry&) const = default;
};

// A list of tooth entries that holds each entry by a shared handle: the
// appointments of a clinic repeat the same few entries (a tooth, a common
// procedure, a standing note) in ever new combinations, so entries read
// from stored forms share one copy of each equal entry. It reads and
// changes like a list of entries; changing an entry in place (through a
// reference, a mutable iteration or `first`/`last`/`[]`) parts it from
// every other list first.
class ToothEntryList {
    struct Node : QSharedData {
        explicit Node(AppointmentToothEntry e) : entry(std::move(e)) {}
        AppointmentToothEntry entry;
    };
    using Handle = QSharedDataPointer<Node>;
    using Handles = QList<Handle>;

    template <bool Const>
    class Iterator {
        using Base = std::conditional_t<Const, Handles::const_iterator, Handles::iterator>;

    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = AppointmentToothEntry;
        using difference_type = std::ptrdiff_t;
        using reference = std::conditional_t<Const, const AppointmentToothEntry&, AppointmentToothEntry&>;
        using pointer = std::conditional_t<Const, const AppointmentToothEntry*, AppointmentToothEntry*>;

        Iterator() = default;
        explicit Iterator(Base at) : _at(at) {}
        // A mutable handle's data() copies a shared entry before it is changed.
        reference operator*() const {
            if constexpr (Const)
                return (*_at)->entry;
            else
                return _at->data()->entry;
        }
        pointer operator->() const { return &**this; }
        Iterator& operator++() {
            ++_at;
            return *this;
        }
        Iterator operator++(int) {
            Iterator was = *this;
            ++_at;
            return was;
        }
        bool operator==(const Iterator&) const = default;

    private:
        Base _at{};
    };

public:
    using value_type = AppointmentToothEntry;
    using iterator = Iterator<false>;
    using const_iterator = Iterator<true>;

    ToothEntryList() = default;
    ToothEntryList(std::initializer_list<AppointmentToothEntry> entries);
    // Not explicit: a list of entries is taken wherever this one is.
    ToothEntryList(const QList<AppointmentToothEntry>& entries);

    // Appends the entry, sharing it with the equal entries lately read on
    // this thread (each thread keeps its own, as RepeatedValues does).
    void appendShared(AppointmentToothEntry entry);

    void append(AppointmentToothEntry entry) { _entries.append(Handle(new Node(std::move(entry)))); }
    void push_back(AppointmentToothEntry entry) { append(std::move(entry)); }
    ToothEntryList& operator<<(AppointmentToothEntry entry) {
        append(std::move(entry));
        return *this;
    }
    void reserve(qsizetype size) { _entries.reserve(size); }
    void clear() { _entries.clear(); }
    template <class Predicate>
    qsizetype removeIf(Predicate pred) {
        return _entries.removeIf([&pred](const Handle& h) { return pred(std::as_const(h->entry)); });
    }

    qsizetype size() const { return _entries.size(); }
    qsizetype count() const { return _entries.size(); }
    bool isEmpty() const { return _entries.isEmpty(); }
    bool empty() const { return _entries.isEmpty(); }

    const AppointmentToothEntry& at(qsizetype i) const { return _entries.at(i)->entry; }
    const AppointmentToothEntry& operator[](qsizetype i) const { return at(i); }
    AppointmentToothEntry& operator[](qsizetype i) { return _entries[i]->entry; }
    const AppointmentToothEntry& first() const { return at(0); }
    AppointmentToothEntry& first() { return (*this)[0]; }
    const AppointmentToothEntry& last() const { return at(size() - 1); }
    AppointmentToothEntry& last() { return (*this)[size() - 1]; }

    const_iterator begin() const { return const_iterator(_entries.cbegin()); }
    const_iterator end() const { return const_iterator(_entries.cend()); }
    const_iterator cbegin() const { return begin(); }
    const_iterator cend() const { return end(); }
    iterator begin() { return iterator(_entries.begin()); }
    iterator end() { return iterator(_entries.end()); }

    friend bool operator==(const ToothEntryList& a, const ToothEntryList& b);

private:
    Handles _entries;
};

}  // namespace kalvo

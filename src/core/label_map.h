// LabelMap: a record's labels, label key to display text, in the order the
// record adds them. Shown as pills; named keys also sort.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace kalvo {

struct LabelEntry {
    QString key;
    QString value;
    bool operator==(const LabelEntry&) const = default;
};

class LabelMap {
public:
    LabelMap() = default;
    LabelMap(std::initializer_list<LabelEntry> entries) {
        for (const auto& e : entries) insert(e.key, e.value);
    }

    // A key given again takes the new text and keeps its place.
    void insert(const QString& key, const QString& value) {
        for (auto& e : _entries) {
            if (e.key == key) {
                e.value = value;
                return;
            }
        }
        _entries.push_back({key, value});
    }
    // Room for `count` labels, for a record that knows how many it gives.
    void reserve(qsizetype count) { _entries.reserve(count); }
    bool contains(const QString& key) const { return indexOf(key) >= 0; }
    QString value(const QString& key, const QString& fallback = QString()) const {
        const qsizetype at = indexOf(key);
        return at < 0 ? fallback : _entries.at(at).value;
    }
    QStringList keys() const {
        QStringList out;
        for (const auto& e : _entries) out << e.key;
        return out;
    }
    const QList<LabelEntry>& entries() const { return _entries; }
    qsizetype size() const { return _entries.size(); }
    bool isEmpty() const { return _entries.isEmpty(); }
    QList<LabelEntry>::const_iterator begin() const { return _entries.begin(); }
    QList<LabelEntry>::const_iterator end() const { return _entries.end(); }

    bool operator==(const LabelMap&) const = default;

private:
    qsizetype indexOf(const QString& key) const {
        for (qsizetype i = 0; i < _entries.size(); ++i) {
            if (_entries.at(i).key == key) return i;
        }
        return -1;
    }

    QList<LabelEntry> _entries;
};

// The key of the tag at `position` (from 0): position + 1 zero-width
// spaces, so tag keys never meet the named keys or each other.
QString tagLabelKey(qsizetype position);

// `text` as a label text that many records share, such as "No visits":
// kept until the program ends and handed out without a reference count.
// Copies of one shared string made on several threads at once all change
// its single counter and wait on each other; copies of this change
// nothing. Only for the few texts a language gives, since each distinct
// text stays.
QString lastingLabelText(const QString& text);

}  // namespace kalvo

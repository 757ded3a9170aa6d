// Insertion-ordered sets of texts for the suggestion lists of the stores.
#pragma once

#include <QSet>
#include <QStringList>

namespace kalvo {

class DistinctValues {
public:
    void add(const QString& value) {
        if (_seen.contains(value)) return;
        _seen.insert(value);
        _values.push_back(value);
    }
    void addAll(const QStringList& values) {
        for (const auto& v : values) add(v);
    }
    const QStringList& values() const { return _values; }

private:
    QSet<QString> _seen;
    QStringList _values;
};

}  // namespace kalvo

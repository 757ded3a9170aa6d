// En: one interface language: its writing direction, its display name, its
// language code and its texts by key. The English table and every other
// table share this one type; they differ only in their values, which are
// fixed when the table is built.
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

#include "services/localization/direction.h"

namespace kalvo {

class En {
public:
    using Pair = std::pair<QString, QString>;

    // Fills the map from the pairs in list order; a key listed again takes
    // the later text and keeps one entry.
    En(Direction direction, QString name, QString code, const std::vector<Pair>& pairs);

    // Reads the pairs from a JSON file: an array of [key, text] arrays.
    // A file that cannot be read gives an empty table and a log line.
    static En fromFile(Direction direction, QString name, QString code, const QString& path);

    Direction direction() const { return _direction; }
    const QString& name() const { return _name; }
    const QString& code() const { return _code; }
    const QHash<QString, QString>& texts() const { return _texts; }

    // Keys in the order of their first pair.
    const QStringList& keys() const { return _keys; }
    // How many pairs the list had, repeated keys included.
    int pairCount() const { return _pairCount; }

private:
    Direction _direction;
    QString _name;
    QString _code;
    QHash<QString, QString> _texts;
    QStringList _keys;
    int _pairCount = 0;
};

}  // namespace kalvo

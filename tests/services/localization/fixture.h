// The key lists of the translation tables, read from tests/data.
#pragma once

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include "support/test_data.h"

namespace kalvo::test {

inline QJsonObject tableKeysFixture() {
    return QJsonDocument::fromJson(readTestData(QStringLiteral("localization/table_keys.json"))).object();
}

inline QStringList stringList(const QJsonValue& value) {
    QStringList out;
    for (const auto& v : value.toArray()) out << v.toString();
    return out;
}

// Every key of the English table, in its order.
inline QStringList allKeys(const QJsonObject& fixture) {
    QStringList keys;
    for (const auto& group : fixture["groups"].toArray()) keys << stringList(group.toObject()["keys"]);
    return keys;
}

// The keys the table of `index` (0 English … 4 German) holds, in order:
// every table holds every English key.
inline QStringList expectedKeys(const QJsonObject& fixture, int /*index*/) { return allKeys(fixture); }

// The keys the French, Arabic and Spanish tables once lacked (the Spanish
// four more), which now have their own texts there.
inline QStringList formerlyLackingKeys(const QJsonObject& fixture, int index) {
    QStringList keys;
    if (index == 1 || index == 2 || index == 3) keys << stringList(fixture["lackingInFrenchArabicSpanish"]);
    if (index == 3) keys << stringList(fixture["lackingInSpanishAlso"]);
    return keys;
}

}  // namespace kalvo::test

/*
 * Builds a language's lookup table from a list of pairs, usually read from a JSON file. File and
 * parse failures are logged and still yield a usable table without texts, so the caller has no
 * error to handle.
 */
#include "services/localization/en.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

#include "utils/logger.h"

namespace kalvo {

En::En(Direction direction, QString name, QString code, const std::vector<Pair>& pairs)
    : _direction(direction), _name(std::move(name)), _code(std::move(code)), _pairCount(static_cast<int>(pairs.size())) {
    _texts.reserve(static_cast<qsizetype>(pairs.size()));
    for (const auto& [key, text] : pairs) {
        // Must come before the insert, which would make every key look known; a repeated key keeps
        // its first place in the order.
        if (!_texts.contains(key)) _keys << key;
        _texts.insert(key, text);
    }
}

En En::fromFile(Direction direction, QString name, QString code, const QString& path) {
    std::vector<Pair> pairs;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        logger("Could not read the translation table " + path + ": " + file.errorString());
        return En(direction, std::move(name), std::move(code), pairs);
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    // A failed parse gives a null document, which is no array either, so this one check covers
    // both cases.
    if (!document.isArray()) {
        logger("The translation table " + path + " is not a list of pairs: " + error.errorString());
        return En(direction, std::move(name), std::move(code), pairs);
    }
    const QJsonArray list = document.array();
    pairs.reserve(static_cast<size_t>(list.size()));
    for (const QJsonValue& entry : list) {
        const QJsonArray pair = entry.toArray();
        // An entry that is not an array becomes an empty one and fails the size test before any
        // element is read.
        if (pair.size() != 2 || !pair[0].isString() || !pair[1].isString()) {
            logger("Skipping a malformed entry of the translation table " + path);
            continue;
        }
        pairs.emplace_back(pair[0].toString(), pair[1].toString());
    }
    return En(direction, std::move(name), std::move(code), pairs);
}

}  // namespace kalvo

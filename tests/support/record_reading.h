// Helpers shared by the record tests: a record's JSON as compact text, and
// which kind of reading error a read raised.
#pragma once

#include <QString>

#include "core/json_readers.h"
#include "core/record_error.h"

namespace kalvo::test {

inline QString dumped(const Json& json) { return QString::fromStdString(json.dump()); }

// "" when reading works, else "type" or "format".
template <class Read>
QString failureOf(Read read) {
    try {
        read();
    } catch (const RecordTypeError&) {
        return QStringLiteral("type");
    } catch (const RecordFormatError&) {
        return QStringLiteral("format");
    }
    return QString();
}

}  // namespace kalvo::test

// What expenses and lab orders share: their date, kept in milliseconds in
// the table and in whole hours (rounded down) in the JSON form; a number
// below 10,000,000,001 in the JSON form is read as hours, a table row's
// always as milliseconds. Their title is the date as
// "yyyy-MM-dd", their "locked" follows their doctors.
#pragma once

#include <QDateTime>
#include <QList>
#include <QStringList>

#include "core/model.h"
#include "core/record_fields.h"
#include "utils/clock.h"
#include "features/doctors/doctor.h"

namespace kalvo {

namespace dated_record {

// JSON numbers from here on are milliseconds; below it, hours.
inline constexpr qint64 kMillisecondDatesFrom = 10'000'000'001LL;

// "date" of the map; numbers from `millisecondDatesFrom` on are read as
// milliseconds, smaller ones as hours. Invalid when there is none.
QDateTime readDate(const Json& map, qint64 millisecondDatesFrom);
// Whole hours since the epoch, rounded down.
qint64 jsonHours(const QDateTime& date);
QString title(const QDateTime& date);
// "MMM yyyy" in the interface language.
QString month(const QDateTime& date);
// The doctors of `ids` that exist, in the ids' order.
QList<Doctor> operators(const QStringList& ids);

// The date of a dated record in its field table: whole hours in the JSON
// form, milliseconds in the row; now when a map has none.
struct DatedDate {
    static void readMap(QDateTime& f, const Json& map, const fields::ReadOptions& options) {
        const QDateTime date = readDate(map, options.millisecondDatesFrom);
        f = date.isValid() ? date : clock::now();
    }
    static bool isDefault(const QDateTime&) { return false; }
    static Json json(const QDateTime& f) { return jsonHours(f); }
    static Json row(const QDateTime& f) { return f.toMSecsSinceEpoch(); }
};

}  // namespace dated_record

}  // namespace kalvo

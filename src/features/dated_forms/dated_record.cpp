/*
 * Converts the dates of dated records between their stored forms and the texts shown, and looks up
 * the doctors behind a list of ids.
 */
#include "features/dated_forms/dated_record.h"

#include "features/wiring/record_context.h"
#include "services/localization/date_patterns.h"

namespace kalvo::dated_record {

namespace {
constexpr qint64 kHourMs = 3'600'000;
}  // namespace

QDateTime readDate(const Json& map, qint64 millisecondDatesFrom) {
    const Json* v = firstValue(map, {"date"});
    return v ? kalvo::readDate(*v, "date", millisecondDatesFrom, kHourMs) : QDateTime();
}

qint64 jsonHours(const QDateTime& date) {
    // Integer division rounds towards zero, so times before the epoch are rounded on their size
    // and negated: -1 ms gives -1 hour, not 0, and -3,600,000 ms gives exactly -1.
    const qint64 ms = date.toMSecsSinceEpoch();
    // Down, also before the epoch, so a working copy never moves to a later hour.
    return ms >= 0 ? ms / kHourMs : -((-ms + kHourMs - 1) / kHourMs);
}

QString title(const QDateTime& date) {
    // The fixed language keeps titles the same in every interface language.
    return formatDatePattern(date, QStringLiteral("yyyy-MM-dd"), QStringLiteral("en"));
}

QString month(const QDateTime& date) { return formatDatePattern(date, QStringLiteral("MMM yyyy")); }

QList<Doctor> operators(const QStringList& ids) {
    QList<Doctor> out;
    for (const QString& doctorId : ids) {
        // Ids without a doctor are skipped, so the result can be shorter than the list; a repeated
        // id gives its doctor twice.
        if (const Doctor* d = RecordContext::findDoctor(doctorId)) out.push_back(*d);
    }
    return out;
}

}  // namespace kalvo::dated_record

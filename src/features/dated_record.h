// What expenses and lab orders share: their date, kept in milliseconds in
// the table and in whole hours (rounded down) in the JSON form; a stored
// number below 10,000,000,001 is read as hours. Their title is the date as
// "yyyy-MM-dd", their "locked" follows their doctors.
#pragma once

#include <QDateTime>
#include <QList>
#include <QStringList>

#include "core/model.h"
#include "features/doctors/doctor.h"

namespace kalvo {

namespace dated_record {

QDateTime readDate(const Json& map);
// Whole hours since the epoch, rounded down.
qint64 jsonHours(const QDateTime& date);
QString title(const QDateTime& date);
// "MMM yyyy" in the interface language.
QString month(const QDateTime& date);
// The doctors of `ids` that exist, in the ids' order.
QList<Doctor> operators(const QStringList& ids);
// Not for administrators; otherwise locked when every doctor is (and
// there is at least one).
bool locked(const QList<Doctor>& operators);

}  // namespace dated_record

}  // namespace kalvo

#include "features/expenses/expense.h"

#include "core/printed_form.h"
#include "features/dated_forms/dated_labels.h"
#include "features/dated_forms/dated_record.h"
#include "utils/clock.h"

namespace kalvo {

namespace {

using namespace fields;
using namespace fields::codec;
using dated_record::shown::Month;
using dated_record::shown::PaidOrDue;

// The expenses table: the note is kept as "description", whether it is
// paid as "locked"; the issuer, phone number, tags and doctors have
// columns added at open. The JSON form has an order of its own; the LAN
// carries no receipts. The list labels: the issuer, whether paid, the
// month, the amount and the tags.
const RecordFields<Expense> kFields(
    QStringLiteral("expenses"),
    {
        idColumn<Expense>("TEXT PRIMARY KEY"),
        field<&Expense::date, dated_record::DatedDate, Month>({"date"}, "INTEGER NOT NULL", {}, 3,
                                                              {"month", 2}),
        field<&Expense::amount, Number, shown::Printed>({"amount"}, "REAL NOT NULL", {}, 1,
                                                         {"amount", 3}),
        field<&Expense::note, Text>({"note", "description"}, column("description", "TEXT"), 0),
        field<&Expense::items, TextList>({"items"}, "TEXT", {}, 6),
        field<&Expense::paid, Flag, PaidOrDue>({"paid", "locked"}, column("locked", "INTEGER DEFAULT 0"), 2,
                                               {"status", 1}),
        archivedColumn<Expense>("INTEGER DEFAULT 0"),
        createdAtColumn<Expense>("INTEGER NOT NULL"),
        updatedAtColumn<Expense>("INTEGER NOT NULL"),
        field<&Expense::issuer, Text, shown::AsIs>({"issuer"}, addedColumn("issuer", "TEXT"), 4, {"issuer", 0}),
        field<&Expense::phoneNumber, Text>({"phoneNumber", "phone_number"}, addedColumn("phone_number", "TEXT"), 5),
        field<&Expense::tags, TextList, shown::Tags>({"tags"}, addedColumn("tags", "TEXT"), 7, {"tags", 4}),
        field<&Expense::operatorsIDs, TextList>({"operatorsIDs", "operators_ids"}, addedColumn("operators_ids", "TEXT"),
                                                8),
    });

}  // namespace

Expense::Expense() : date(clock::now()) {}

Expense Expense::fromJson(const Json& map) { return read(map, dated_record::kMillisecondDatesFrom); }

Expense Expense::fromRow(const Json& map) { return read(map, kAllDatesInMilliseconds); }

Expense Expense::read(const Json& map, qint64 millisecondDatesFrom) {
    return kFields.read(Expense{Reading{}}, map, {millisecondDatesFrom}, [&map](Expense& e) {
        e.readBase(map);
        e.setTitle(QString());  // the title is the date; a stored one plays no part
    });
}

Model::Json Expense::toJson() const { return kFields.withFields(*this, Model::toJson()); }

Model::Json Expense::toDatabaseJson() {
    stamp();
    return kFields.row(*this);
}

QString Expense::title() const { return dated_record::title(date); }

LabelMap Expense::labels() const { return kFields.labels(*this); }

bool Expense::locked() const { return lockedByDoctors(operatorsIDs); }

QList<Doctor> Expense::operators() const { return dated_record::operators(operatorsIDs); }

}  // namespace kalvo

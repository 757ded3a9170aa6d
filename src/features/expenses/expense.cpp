#include "features/expenses/expense.h"

#include "core/printed_form.h"
#include "features/dated_forms/dated_record.h"
#include "services/localization/localization.h"
#include "utils/clock.h"

namespace kalvo {

namespace {

void readList(const Json& map, std::initializer_list<const char*> keys, QStringList& field) {
    if (const Json* v = firstValue(map, keys)) field = readTextList(*v, *keys.begin()).value_or(field);
}

void readTextField(const Json& map, std::initializer_list<const char*> keys, QString& field) {
    if (const Json* v = firstValue(map, keys)) field = readText(*v, *keys.begin());
}

}  // namespace

Expense::Expense() : date(clock::now()) {}

Expense Expense::fromJson(const Json& map) { return read(map, dated_record::kMillisecondDatesFrom); }

Expense Expense::fromRow(const Json& map) { return read(map, kAllDatesInMilliseconds); }

Expense Expense::read(const Json& map, qint64 millisecondDatesFrom) {
    Expense e{Reading{}};
    e.readBase(map);
    e.setTitle(QString());  // the title is the date; a stored one plays no part
    readTextField(map, {"note", "description"}, e.note);
    if (const Json* v = firstValue(map, {"amount"})) e.amount = readNumericText(*v, "amount");
    e.paid = readFlag(firstValue(map, {"paid", "locked"}), false);
    if (const QDateTime date = dated_record::readDate(map, millisecondDatesFrom); date.isValid())
        e.date = date;
    else
        e.date = clock::now();
    readTextField(map, {"issuer"}, e.issuer);
    readTextField(map, {"phoneNumber", "phone_number"}, e.phoneNumber);
    readList(map, {"items"}, e.items);
    readList(map, {"tags"}, e.tags);
    readList(map, {"operatorsIDs", "operators_ids"}, e.operatorsIDs);
    return e;
}

Model::Json Expense::toJson() const {
    Json out = Model::toJson();
    if (!note.isEmpty()) out["note"] = note.toStdString();
    if (amount != 0) out["amount"] = amount;
    if (paid) out["paid"] = true;
    out["date"] = dated_record::jsonHours(date);
    if (!issuer.isEmpty()) out["issuer"] = issuer.toStdString();
    if (!phoneNumber.isEmpty()) out["phoneNumber"] = phoneNumber.toStdString();
    if (!items.isEmpty()) out["items"] = jlist(items);
    if (!tags.isEmpty()) out["tags"] = jlist(tags);
    if (!operatorsIDs.isEmpty()) out["operatorsIDs"] = jlist(operatorsIDs);
    return out;
}

Model::Json Expense::toDatabaseJson() {
    Json row = baseRow();
    row["date"] = date.toMSecsSinceEpoch();
    row["amount"] = amount;
    row["description"] = note.toStdString();
    row["items"] = jlistText(items);
    row["locked"] = paid;
    for (const char* key : {"note", "paid", "issuer", "phoneNumber", "tags", "operatorsIDs", "title"}) row.erase(key);
    // Kept in columns of their own, so a reloaded receipt keeps them.
    row["issuer"] = issuer.toStdString();
    row["phone_number"] = phoneNumber.toStdString();
    row["tags"] = jlistText(tags);
    row["operators_ids"] = jlistText(operatorsIDs);
    return row;
}

QString Expense::title() const { return dated_record::title(date); }

LabelMap Expense::labels() const {
    LabelMap out;
    out.insert(QStringLiteral("issuer"), issuer);
    out.insert(QStringLiteral("status"), txt(paid ? QStringLiteral("paid") : QStringLiteral("due")));
    out.insert(QStringLiteral("month"), dated_record::month(date));
    out.insert(QStringLiteral("amount"), printNumber(amount));
    for (qsizetype i = 0; i < tags.size(); ++i) out.insert(tagLabelKey(i), tags.at(i));
    return out;
}

bool Expense::locked() const { return dated_record::locked(operators()); }

QList<Doctor> Expense::operators() const { return dated_record::operators(operatorsIDs); }

}  // namespace kalvo

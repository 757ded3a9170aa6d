/*
 * Records each statement as a closure and plays the closures back later in the order they were
 * added. The closures hold copies of their arguments, so the caller's strings and rows may change
 * or go away before the batch runs.
 */
#include "core/database/db_batch.h"

namespace kalvo::db {

void DbBatch::execute(const QString& sql, const Params& params) {
    _steps.push_back([sql, params](DbTransaction& t) { t.execute(sql, params); });
}

void DbBatch::insert(const QString& table, const Row& row, Conflict conflict) {
    _steps.push_back([table, row, conflict](DbTransaction& t) { t.insert(table, row, conflict); });
}

void DbBatch::update(const QString& table, const Row& row, const QString& where, const Params& whereParams) {
    _steps.push_back([=](DbTransaction& t) { t.update(table, row, where, whereParams); });
}

void DbBatch::deleteWhere(const QString& table, const QString& where, const Params& whereParams) {
    _steps.push_back([=](DbTransaction& t) { t.deleteWhere(table, where, whereParams); });
}

void DbBatch::deleteById(const QString& table, const QString& id) {
    _steps.push_back([=](DbTransaction& t) { t.deleteById(table, id); });
}

void DbBatch::runIn(DbTransaction& transaction) const {
    // An exception from a step ends the loop and reaches the caller, so the steps after it do not
    // run.
    for (const auto& step : _steps) step(transaction);
}

}  // namespace kalvo::db

// A batch: statements collected on the user-interface thread and committed
// at once, in one transaction, by Database::commit.
#pragma once

#include <functional>
#include <vector>

#include "core/database/db_transaction.h"

namespace kalvo::db {

class DbBatch {
public:
    void execute(const QString& sql, const Params& params = {});
    void insert(const QString& table, const Row& row, Conflict conflict = Conflict::fail);
    void insertOrReplace(const QString& table, const Row& row) { insert(table, row, Conflict::replace); }
    void update(const QString& table, const Row& row, const QString& where, const Params& whereParams);
    void deleteWhere(const QString& table, const QString& where, const Params& whereParams);
    void deleteById(const QString& table, const QString& id);

    std::size_t size() const { return _steps.size(); }
    bool isEmpty() const { return _steps.empty(); }

    // Runs every step in order; called on the worker inside the transaction.
    void runIn(DbTransaction& transaction) const;

private:
    std::vector<std::function<void(DbTransaction&)>> _steps;
};

}  // namespace kalvo::db

// SeenRows: what a reader last read of a table, in a few bytes a row and
// nothing of the rows' contents: each row's id digest, the digest of its
// stored values and its rowid. A later read of the table tells by them
// which rows changed since, which are new and which are gone.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>


namespace kalvo::db {

struct SeenRow {
    std::uint64_t id = 0;
    std::uint64_t values = 0;
    std::int64_t rowid = 0;
    bool operator==(const SeenRow&) const = default;
};

class SeenRows {
public:
    // None when two rows' ids share a digest: those rows could not be told
    // apart, so nothing can be said of the table by them.
    static std::shared_ptr<const SeenRows> of(std::vector<SeenRow>&& rows) {
        std::sort(rows.begin(), rows.end(), [](const SeenRow& a, const SeenRow& b) { return a.id < b.id; });
        for (size_t i = 1; i < rows.size(); ++i) {
            if (rows[i].id == rows[i - 1].id) return nullptr;
        }
        auto seen = std::make_shared<SeenRows>();
        seen->_rows = std::move(rows);
        for (const SeenRow& row : seen->_rows) seen->maxRowid = std::max(seen->maxRowid, row.rowid);
        return seen;
    }

    const SeenRow* find(std::uint64_t id) const {
        auto at = std::lower_bound(_rows.begin(), _rows.end(), id,
                                   [](const SeenRow& row, std::uint64_t key) { return row.id < key; });
        return at != _rows.end() && at->id == id ? &*at : nullptr;
    }
    // In the order of their id digests.
    const std::vector<SeenRow>& rows() const { return _rows; }
    size_t size() const { return _rows.size(); }

    // The highest rowid read (0 for none).
    std::int64_t maxRowid = 0;

private:
    std::vector<SeenRow> _rows;
};

}  // namespace kalvo::db

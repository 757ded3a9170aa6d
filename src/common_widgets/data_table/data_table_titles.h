// The titles of a list lowered for the data table's title sort, in compact
// runs: each stretch of positions keeps its lowered texts one after the
// other and its positions sorted by them, sorted on the pool's threads as
// the stretch is read. The order of the whole list is then the merge of the
// stretches, and no title is read where it lies again.
#pragma once

#include <QString>
#include <array>
#include <string_view>
#include <vector>

#include "common_widgets/data_table/data_table_item.h"

namespace kalvo {

class DataTableTitles {
public:
    // Positions read together, on one thread.
    static constexpr size_t kStretch = 2048;

    // The titles of `items`, read on several threads for a long list.
    static DataTableTitles of(const std::vector<DataTableItem>& items);

    // How many positions it holds.
    size_t size() const { return _size; }
    // The lowered title at `position`.
    std::u16string_view lowered(size_t position) const;
    // Every position sorted by lowered title, then by place; descending
    // titles for a negative sign, equal ones still by place.
    std::vector<int> order(int sign) const;

    // `title` lowered as the sort compares it: ASCII unit by unit, any
    // other title by QString::toLower.
    static void lower(const QString& title, std::vector<char16_t>& into);
    static int compare(std::u16string_view a, std::u16string_view b);

    class Stretch;
    // The stretches of `count` positions, each with its room made here, on
    // the calling thread, before the pool's threads fill them: the first
    // large block a pool thread asks for makes its allocator sort every
    // block freed on that thread since (records read and dropped), which
    // cost more than the titles themselves.
    static std::vector<Stretch> stretchesOf(size_t count);

    // Reading a stretch: the titles of positions from, from + 1, ... in
    // turn, then done(), which sorts the stretch.
    class Stretch {
    public:
        explicit Stretch(size_t from) : _from(from) {}
        size_t from() const { return _from; }
        void reserve(size_t positions);
        void add(const QString& title);
        void done();

    private:
        friend class DataTableTitles;
        // A title's first code units, the first in the highest bits of the
        // first word, a missing one as zero: two titles whose prefixes
        // differ compare as their prefixes do.
        struct Entry {
            static constexpr size_t kUnits = 12;
            std::array<quint64, kUnits / 4> prefix{};
            int position = 0;
        };
        std::u16string_view lowered(size_t position) const {
            const size_t at = position - _from;
            return {_lowered.data() + _starts[at], size_t(_starts[at + 1] - _starts[at])};
        }
        // Whether `a` sorts before `b`: by prefix, then by the lowered
        // titles `lowered` gives by position, then by place.
        template <class Lowered>
        static bool before(const Entry& a, const Entry& b, const Lowered& lowered) {
            if (a.prefix != b.prefix) return a.prefix < b.prefix;
            const int c = compare(lowered(size_t(a.position)), lowered(size_t(b.position)));
            return c != 0 ? c < 0 : a.position < b.position;
        }

        size_t _from;
        std::vector<char16_t> _lowered;
        // Per position where its lowered text starts, and one past the last.
        std::vector<quint32> _starts{0};
        std::vector<Entry> _sorted;
    };
    // The stretches in their order, each kStretch positions but the last.
    explicit DataTableTitles(std::vector<Stretch> stretches);

private:
    std::vector<Stretch> _stretches;
    size_t _size = 0;
};

}  // namespace kalvo

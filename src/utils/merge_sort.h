// A stable bottom-up merge sort for comparisons that need not be a strict
// weak order (the data table's mixed numeric and text keys). Every index is
// bounded by the sizes of the runs, never by what the comparison answers, so
// an inconsistent comparison yields some order but never reads out of range.
#pragma once

#include <algorithm>
#include <utility>

namespace kalvo {

// compare(a, b) < 0 when a goes first, > 0 when b goes first, 0 when equal;
// equal values keep their order. Values already sorted in runs of
// `sortedRuns` from the start, each sorted as this would (a power of two),
// begin at the merges of those runs.
// Works on std::vector and QList.
template <class Container, class Compare>
void mergeSort(Container& values, Compare compare, decltype(values.size()) sortedRuns = 1) {
    using Index = decltype(values.size());
    const Index count = values.size();
    if (count < 2) return;
    Container buffer(count);
    Container* from = &values;
    Container* to = &buffer;
    for (Index width = std::max<Index>(sortedRuns, 1); width < count; width *= 2) {
        for (Index start = 0; start < count; start += 2 * width) {
            const Index middle = std::min<Index>(start + width, count);
            const Index end = std::min<Index>(start + 2 * width, count);
            Index left = start;
            Index right = middle;
            Index out = start;
            while (left < middle && right < end) {
                if (compare((*from)[right], (*from)[left]) < 0)
                    (*to)[out++] = std::move((*from)[right++]);
                else
                    (*to)[out++] = std::move((*from)[left++]);
            }
            while (left < middle) (*to)[out++] = std::move((*from)[left++]);
            while (right < end) (*to)[out++] = std::move((*from)[right++]);
        }
        std::swap(from, to);
    }
    if (from != &values) values = std::move(*from);
}

}  // namespace kalvo

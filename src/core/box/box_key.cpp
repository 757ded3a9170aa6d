#include "core/box/box_key.h"

#include <algorithm>

namespace kalvo {

std::strong_ordering BoxKey::operator<=>(const BoxKey& other) const {
    if (isText() != other.isText()) return isText() ? std::strong_ordering::greater : std::strong_ordering::less;
    if (!isText()) return number() <=> other.number();
    // Code units, not code points: a character outside the first plane sorts
    // by its leading surrogate.
    const QString& a = std::get<QString>(_key);
    const QString& b = std::get<QString>(other._key);
    const auto* pa = a.utf16();
    const auto* pb = b.utf16();
    return std::lexicographical_compare_three_way(pa, pa + a.size(), pb, pb + b.size());
}

}  // namespace kalvo

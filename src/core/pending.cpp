#include "core/pending.h"

namespace kalvo {

Pending<void> whenAll(const std::vector<Pending<void>>& all) {
    Promise<void> out;
    if (all.empty()) {
        out.resolve();
        return out.pending();
    }
    auto remaining = std::make_shared<size_t>(all.size());
    for (const auto& p : all) {
        p.subscribe(
            [out, remaining] {
                if (--*remaining == 0) out.resolve();
            },
            [out](std::exception_ptr e) { out.reject(e); });
    }
    return out.pending();
}

}  // namespace kalvo

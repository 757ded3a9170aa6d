/*
 * Joins results by hanging one continuation on each input, all sharing a countdown and one
 * promise.
 */
#include "core/pending.h"

namespace kalvo {

Pending<void> whenAll(const std::vector<Pending<void>>& all) {
    Promise<void> out;
    // With an empty list no continuation would ever run to settle `out`.
    if (all.empty()) {
        out.resolve();
        return out.pending();
    }
    // An input that fails or is dropped never counts down, so this then stays above zero.
    auto remaining = std::make_shared<size_t>(all.size());
    for (const auto& p : all) {
        auto state = p._state;
        state->handled = true;
        state->whenSettled([state, out, remaining] {
            if (state->dropped)
                out.drop();
            else if (state->error)
                out.reject(state->error);
            else if (--*remaining == 0)
                out.resolve();
        });
    }
    return out.pending();
}

}  // namespace kalvo

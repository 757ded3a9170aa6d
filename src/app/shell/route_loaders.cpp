#include "app/shell/route_loaders.h"

namespace kalvo {

Pending<void> RouteLoaders::run(const Load& load) {
    if (!load) return Pending<void>::resolved();
    try {
        return load();
    } catch (...) {
        return Pending<void>::failed(std::current_exception());
    }
}

RouteLoaders& routeLoaders() {
    static RouteLoaders loaders;
    return loaders;
}

}  // namespace kalvo

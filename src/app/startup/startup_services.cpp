#include "app/startup/startup_services.h"

namespace kalvo {

Pending<void> StartupServices::run(const Step& step) {
    if (!step) return Pending<void>::resolved();
    try {
        return step();
    } catch (...) {
        return Pending<void>::failed(std::current_exception());
    }
}

StartupServices& startupServices() {
    static StartupServices services;
    return services;
}

}  // namespace kalvo

#include "services/accounts/session_hooks.h"

namespace kalvo {

SessionHooks& sessionHooks() {
    static SessionHooks hooks;
    return hooks;
}

}  // namespace kalvo

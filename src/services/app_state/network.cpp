/*
 * Makes the network flag and the holder of the app bar's actions, each once, on first use.
 */
#include "services/app_state/network.h"
#include "services/app_state/network_actions_controller.h"

namespace kalvo {

Network& network() {
    static Network instance;
    return instance;
}

NetworkActionsController& networkActions() {
    static NetworkActionsController instance;
    return instance;
}

}  // namespace kalvo

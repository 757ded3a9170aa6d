/*
 * Holds the one slot for the session hooks, given a default maker whose hooks do nothing.
 */
#include "services/accounts/session_hooks.h"

namespace kalvo {

namespace {
Seam<SessionHooks> slot(QStringLiteral("session hooks"),
                        [] { return std::shared_ptr<SessionHooks>(std::make_shared<NoStoresOrPanels>()); });
}  // namespace

Seam<SessionHooks>& sessionHooksSeam() { return slot; }

SessionHooks& sessionHooks() { return slot(); }

}  // namespace kalvo

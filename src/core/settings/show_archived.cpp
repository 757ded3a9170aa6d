/*
 * Holds one process-wide switch, created on the first call.
 */
#include "core/settings/show_archived.h"

namespace kalvo {

ObservableState<bool>& showArchived() {
    static ObservableState<bool>* state = new ObservableState<bool>(false);
    return *state;
}

}  // namespace kalvo

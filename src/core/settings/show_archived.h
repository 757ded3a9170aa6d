// The process-wide switch that decides whether archived records are listed.
#pragma once

#include "core/observable.h"

namespace kalvo {

// false at start, not persisted.
ObservableState<bool>& showArchived();

}  // namespace kalvo

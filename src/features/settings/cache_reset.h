// The cache reset of the settings screen: empties, one after the other, the
// local boxes of the record stores and the clinic-wide settings. Only stores
// that keep such boxes are touched; the database and photos never are.
#pragma once

#include <memory>
#include <vector>

#include "core/pending.h"

namespace kalvo {

class SaveLocal;

// The boxes of doctors, patients, appointments, lab work, expenses and the
// clinic-wide settings, in this order; a store without boxes is left out.
std::vector<std::shared_ptr<SaveLocal>> storesLocalBoxes();

// Clears each box after the one before it has finished. A failure ends the
// sequence and is logged; the result then completes all the same, since the
// user is told nothing.
Pending<void> resetLocalData(const std::vector<std::shared_ptr<SaveLocal>>& boxes);

}  // namespace kalvo

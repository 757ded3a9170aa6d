// The editing panel of a lab order: one tab, the order's details, over a
// working copy saved through the lab orders store. Opening an order whose
// panel is already open (or a new order while a new order's panel is
// open) brings that panel to the front instead.
#pragma once

#include <memory>
#include <optional>

#include "features/labwork/labwork.h"

namespace kalvo {

class Labworks;
class Panel;

// The panel over a working copy of `labwork` (a new order when none),
// titled "newLabwork" while `labworks` does not hold the copy's id and with
// the order's date otherwise; not opened yet. The store outlives it.
std::shared_ptr<Panel> makeLabworkPanel(const std::optional<Labwork>& labwork, Labworks& labworks);

// Opens that panel over the program's store.
void openLabworkPanel(const std::optional<Labwork>& labwork);

}  // namespace kalvo

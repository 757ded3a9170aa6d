// Connects the program's services to the places that call them: every seam
// gets its real implementation (among them the start-up services, the
// route loaders, what records read of the stores, the record openers and
// the hooks of the log-in flow), and the screens that stand in the root
// view while nobody is logged in are registered. Called once, before
// start-up; it logs any seam it left empty.
#pragma once

namespace kalvo {

void installKalvoServices();

}  // namespace kalvo

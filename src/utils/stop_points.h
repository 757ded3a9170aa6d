// Named points inside long file operations (a restore's swap, the writing of
// a backup archive) where a test can end the process abruptly, to see what a
// crash at that moment leaves behind. Nothing happens unless a hook is set;
// the program never sets one.
#pragma once

namespace kalvo::stop_points {

using Hook = void (*)(const char* pointName);

// Set once, before the work starts; called on whatever thread reaches a point.
void setHook(Hook hook);
void reach(const char* pointName);

}  // namespace kalvo::stop_points

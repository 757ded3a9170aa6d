/*
 * Builds the one shared registry on the first call and returns that same object afterwards.
 */
#include "app/shell/screen_registry.h"

namespace kalvo {

ScreenRegistry& screenRegistry() {
    static ScreenRegistry registry;
    return registry;
}

}  // namespace kalvo

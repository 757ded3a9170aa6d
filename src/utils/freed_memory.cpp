#include "utils/freed_memory.h"

#include <cstddef>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace kalvo {

namespace {
// Below this much free memory in the allocator a trim returns little, yet
// it still walks every free block of every thread's heap, and each page it
// gives back costs a system call: tens of milliseconds after a screen
// switch whose loads found their tables unchanged and freed nothing.
constexpr std::size_t kWorthReturning = std::size_t(16) << 20;
}  // namespace

void returnFreedMemory() {
#if defined(__GLIBC__)
    if (mallinfo2().fordblks < kWorthReturning) return;
    malloc_trim(0);
#endif
}

}  // namespace kalvo

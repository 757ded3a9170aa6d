// Hands back to the system the memory that the allocator keeps of what was
// freed. glibc keeps freed blocks for reuse, in an arena per thread that
// allocated them, and gives back only what lies at the top of the main
// heap: records read on pool threads and freed by the next read of their
// table stay held by those arenas. Giving it back walks the free blocks
// (milliseconds over a large clinic) and the pages fault in again when
// they are used anew, so it runs at quiet points only.
#pragma once

namespace kalvo {

void returnFreedMemory();

}  // namespace kalvo

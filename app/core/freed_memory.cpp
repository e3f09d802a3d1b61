/*
 * Asks glibc to release free heap pages; elsewhere it does nothing.
 */
#include "app/core/freed_memory.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace tessaly {

void returnFreedMemory() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

} // namespace tessaly

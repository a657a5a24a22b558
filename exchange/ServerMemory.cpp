/*
 * Tunes glibc's allocator; with another C library both calls do nothing.
 */
#include "ServerMemory.h"

#include <malloc.h>

namespace ServerMemory {

void LimitArenas()
{
#ifdef __GLIBC__
    mallopt(M_ARENA_MAX, MaxArenas);
#endif
}

void GiveBack()
{
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

} // namespace ServerMemory

#include "server/app/base/server_heap.h"

#include <malloc.h>

namespace {

// Blocks below this come from the heap: the C library's own ceiling for it.
constexpr int kHeapBlockBytes = 32 << 20;
// Freed memory at the top of a heap is given back beyond this.
constexpr int kKeptFreeBytes = 128 << 20;

}  // namespace

bool NBKeepServerHeapWarm() {
    const bool mapped = mallopt(M_MMAP_THRESHOLD, kHeapBlockBytes) == 1;
    const bool trimmed = mallopt(M_TRIM_THRESHOLD, kKeptFreeBytes) == 1;
    return mapped && trimmed;
}

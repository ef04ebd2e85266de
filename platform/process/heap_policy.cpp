#include "platform/process/heap_policy.h"

#include <malloc.h>

namespace {

// Blocks below this come from the heap: the C library's own ceiling for it.
constexpr int kHeapBlockBytes = 32 << 20;

}  // namespace

bool NBKeepHeapWarm(int32_t keptFreeBytes) {
    const bool mapped = mallopt(M_MMAP_THRESHOLD, kHeapBlockBytes) == 1;
    const bool trimmed = mallopt(M_TRIM_THRESHOLD, keptFreeBytes) == 1;
    return mapped && trimmed;
}

bool NBKeepServerHeapWarm() {
    return NBKeepHeapWarm(128 << 20);
}

bool NBKeepClientHeapWarm() {
    return NBKeepHeapWarm(32 << 20);
}

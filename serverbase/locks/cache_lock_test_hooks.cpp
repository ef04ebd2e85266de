/*
 * Keeps the step hook and the misuse switch in process-wide atomics, whose setters return the
 * previous value so that a test can restore it.
 */
#include "serverbase/locks/cache_lock_test_hooks.h"

#include <atomic>

namespace {
std::atomic<NBCacheStepHook> g_stepHook{nullptr};
std::atomic<bool> g_misuseAsserts{true};
}  // namespace

NBCacheStepHook SetCacheStepHook(NBCacheStepHook hook) {
    return g_stepHook.exchange(hook);
}

void NBCacheStepPoint(const char* point) {
    // Loaded once, so an uninstall between test and call cannot make it null.
    if (NBCacheStepHook hook = g_stepHook.load(std::memory_order_acquire)) {
        hook(point);
    }
}

bool SetCacheLockMisuseAsserts(bool enabled) {
    return g_misuseAsserts.exchange(enabled);
}

bool CacheLockMisuseAssertsEnabled() {
    return g_misuseAsserts.load();
}

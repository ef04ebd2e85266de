#pragma once
// Test hooks of the cache lock and its neighbours. Both are off in
// production: a step hook is null, and debug builds assert on misuse.
//
// Named points let a test hold a thread where an interleaving matters (see
// lock_step_harness.h); code calls NBCacheStepPoint("writer draining") at
// the point, which costs one atomic load when no hook is installed.

// Called with the point's name on the thread that reached it.
using NBCacheStepHook = void (*)(const char* point);
// Null uninstalls. Returns the previous hook.
NBCacheStepHook SetCacheStepHook(NBCacheStepHook hook);
void NBCacheStepPoint(const char* point);

// The cache lock's points.
// A reader waits for the write mutex to register (a writer holds it, and
// this is not a nested read).
inline constexpr char kStepReaderWaiting[] = "reader waiting";
// A reader's entry is in the list and the write mutex released.
inline constexpr char kStepReaderRegistered[] = "reader registered";
// A writer has just taken the write mutex (intention-to-write).
inline constexpr char kStepWriterIntention[] = "writer holding intention";
// A writer holding the write mutex is about to wait for the readers.
inline constexpr char kStepWriterDraining[] = "writer draining";
// A conversion has registered its reader entry and still holds the write mutex.
inline constexpr char kStepConversionRegistered[] = "conversion registered";

// Debug builds assert when a thread asks for a lock it would wait for
// itself. A test that provokes it on purpose turns the assert off to see
// the answer. Returns the previous setting.
bool SetCacheLockMisuseAsserts(bool enabled);
bool CacheLockMisuseAssertsEnabled();

// The record-lock sweep has asked the session manager and not yet taken the
// write lock to remove the locks of the sessions that are gone.
inline constexpr char kStepSweepAsked[] = "sweep asked";

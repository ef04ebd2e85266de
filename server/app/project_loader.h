#pragma once
// CProjectLoaderThread: loads the projects of the project list into their
// caches one after the other, so the server accepts connections before every
// project is ready. Each wake-up runs one loading pass; a wake-up during a
// pass runs another pass right after.
#include <atomic>
#include <cstdint>
#include <functional>
#include <thread>

#include "serverbase/app/maint_thread_base.h"

class CProjectLoaderThread : public CMaintThreadInterfaceBase {
public:
    // Loads the next waiting project; false when none was loaded.
    using LoadNext = std::function<bool()>;
    // Runs after the first pass (the server's status becomes running).
    using FirstPassDone = std::function<void()>;

    CProjectLoaderThread(LoadNext loadNext, FirstPassDone firstPassDone);
    ~CProjectLoaderThread() override;

    int32_t GetDatabaseID() const override { return 0; }
    bool SpawnMaintThread() override;
    // Stops the loader once the project being loaded is in.
    void StopAndWait();
    void Wake() { WakeWithReason(&m_loadReason); }
    bool IsFirstPass() const { return m_bFirstPass.load(); }
    bool IsLoading() const { return m_bLoading.load(); }

    bool m_loadReason = false;

private:
    void ThreadProc();

    LoadNext m_loadNext;
    FirstPassDone m_firstPassDone;
    std::atomic<bool> m_bLoading{false};
    std::atomic<bool> m_bFirstPass{true};
    std::atomic<bool> m_bStopLoading{false};
    std::thread m_thread;
};

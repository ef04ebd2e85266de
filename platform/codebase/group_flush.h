#pragma once
// The log's durable point, shared by the context that appends to the log and
// the threads that wait for their units to reach the disk. Private to the
// engine.
//
// Group commit: a waiter whose unit is not durable yet and finds no flush
// under way leads one; it syncs everything appended before it started, so
// the units of every session that committed meanwhile share that one
// fdatasync. A waiter that finds a flush under way waits for it and, when
// its unit came too late for it, joins the next. Flushes only ever cover a
// prefix of the log, so a unit is durable only after every unit before it:
// durability order is commit order, whichever thread waits first.
//
// The flush goes through a file object of its own on the log, so the
// context's object stays one thread's; fdatasync covers the file whichever
// descriptor asks.

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>

#include "platform/codebase/file_system.h"

namespace nbcb::internal {

class CNBGroupFlush {
public:
    // `file`: an open of the log for syncing only.
    explicit CNBGroupFlush(std::unique_ptr<CNBFile> file);

    // The context wrote the frames up to `lsn` (not synced yet).
    void Appended(uint64_t lsn);
    // Answers once the log is durable up to `lsn`: kOk, or kErrSync when a
    // flush failed, the log was closed first or the wait passed its bound
    // (the unit may still reach the disk, but was never acknowledged).
    // kErrParam for a unit never appended.
    int32_t WaitDurable(uint64_t lsn);
    uint64_t Durable();
    bool Failed();
    // The log closes: waits for a flush under way, then refuses to flush
    // again and lets the file go. What is durable stays so.
    void Close();

    // How long a waiter waits for others' flushes before it gives up.
    static constexpr int kWaitBoundSeconds = 120;

private:
    std::mutex m_mutex;
    std::condition_variable m_flushed;
    std::unique_ptr<CNBFile> m_file;
    uint64_t m_nAppended = 0;
    uint64_t m_nDurable = 0;
    bool m_bFlushing = false;
    bool m_bFailed = false;  // the kernel may have dropped unsynced pages: nothing later counts
};

}  // namespace nbcb::internal

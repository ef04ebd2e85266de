#pragma once
// CFileAttachmentConverterThread: the background thread of one project cache
// that moves queued attachments' archives into an RDBMS project's database,
// one at a time. The project database's attachment operations queue and
// unqueue through CFileAttachmentConverter; the cache starts the thread
// after a save and stops it before its tables close.
//
//     converter.QueueAttachment(attachment);   // a copy is queued
//     converter.SpawnThread();                 // no-op while it runs
//     ...
//     if (!converter.StopAndWait()) {
//         ...  // still busy after the bound: keep what it uses open
//     }
//
// The per-attachment work is a step the cache binds (SetConvertStep); the
// thread only orders the queue around it. An attachment the thread never
// reached keeps its archive file, where a download still finds it.
//
// The check of the queue and the clearing of the running flag are one step
// under the running mutex, so an attachment queued while the thread finishes
// is either taken by it or makes SpawnThread start a new one.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "serverbase/database/file_attachment_converter.h"

class CFileAttachment;
class CNimbraDbCache;

// Step points of the converter thread (cache_lock_test_hooks.h).
// The thread took nothing from the queue and is about to end.
inline constexpr char kStepConverterQueueEmpty[] = "converter queue empty";
// The thread holds the running mutex, has found the queue still empty and is
// about to clear its running flag.
inline constexpr char kStepConverterEnding[] = "converter ending";

class CFileAttachmentConverterThread : public CFileAttachmentConverter {
public:
    // Moves one attachment; true when its archive is now in the database.
    // Runs on the converter thread without any cache lock held.
    using ConvertStep = std::function<bool(CFileAttachment& attachment)>;

    static constexpr int32_t kMutexTimeoutMs = 15000;
    static constexpr int32_t kDefaultStopWaitMs = 60000;

    // A null cache is logged: nothing is queued or started then.
    explicit CFileAttachmentConverterThread(CNimbraDbCache* cache);
    // Asks a running thread to stop and waits for it (the stop bound); one
    // that still runs is abandoned with a log line.
    ~CFileAttachmentConverterThread() override;
    CFileAttachmentConverterThread(const CFileAttachmentConverterThread&) = delete;
    CFileAttachmentConverterThread& operator=(const CFileAttachmentConverterThread&) = delete;

    // Set before the first SpawnThread. Without a step a queued attachment
    // is dropped unconverted.
    void SetConvertStep(ConvertStep step);

    // Queues a copy; nothing without a cache or when the queue mutex cannot
    // be had (the archive then stays a file).
    void QueueAttachment(const CFileAttachment& attachment) override;
    // Removes and deletes the first queued attachment with the record id.
    void RemoveQueuedAttachment(int32_t recordId) override;

    // Starts the thread unless it runs; true when it runs afterwards. False
    // without a cache, while a stop is asked, or when the start fails
    // (logged).
    bool SpawnThread();

    // Waits until the thread is not running; false when it still runs after
    // timeoutMs.
    bool WaitWhileRunning(int32_t timeoutMs);
    // Asks the thread to end after the attachment in hand and waits for it
    // up to the stop bound. True once it has ended: the queue is then
    // emptied and the converter can be started again. False when it still
    // runs; it stops as soon as its step returns.
    bool StopAndWait();

    // Waits for the step in hand, however long it takes, and lets no step
    // run again: for the cache's destructor when the thread would not stop,
    // before what the step uses is freed.
    void CutOffStep();

    bool IsRunning() const;
    // -1 when the queue mutex cannot be had.
    int32_t GetQueuedCount() const;
    int32_t GetStopWaitTimeout() const;
    // Tests shorten it.
    void SetStopWaitTimeout(int32_t timeoutMs);

private:
    struct Shared;

    static void ThreadProc(std::shared_ptr<Shared> shared, ConvertStep step, std::string directory);

    // Held by the thread too, so that an abandoned thread never touches freed
    // memory of its own.
    std::shared_ptr<Shared> m_pShared;
};

#pragma once
// The context's transaction log and the file view behind it. Private to the
// engine.
//
// With a log, every table file of the context is opened through the log's
// file system, which hands out views (CNBFileState) of the file: the bytes
// on disk, the committed changes not written there yet, and the open
// transaction's changes over both. Nothing uncommitted ever reaches a table
// file (no-steal); a commit writes the transaction's changed byte ranges to
// the log as frames, then COMMIT, then syncs the log once; the committed
// changes are written to the table files later (flush, close, checkpoint, or
// when they pass the memory bound), each time after the log is durable up to
// them. A rollback drops the open changes.
//
// A transaction whose changes outgrow the pending bound spills them: they go
// to the log as WRITE frames of its transaction id, without COMMIT, and are
// read back from there. Recovery takes only committed transactions, so a
// spilled transaction that never commits is as if it never ran; at its
// commit the spilled bytes go from the log to the table files.
//
// Files being created or rewritten whole (create, index rebuild, pack) are
// written directly and synced by their own code; EndDirect puts them under
// the log once they are complete. A bulk load's files (d4bulkLoad) stay
// direct until the load ends.

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/codebase/file_system.h"
#include "platform/codebase/group_flush.h"
#include "platform/codebase/log_format.h"
#include "platform/codebase/nbcb.h"

namespace nbcb::internal {

class CNBLog;

// One file a pack replaces: its new contents under a temporary name, and
// what the new file is when whole.
struct CNBPackFile {
    std::string m_strTemp;
    std::string m_strTarget;
    uint64_t m_nSize = 0;
    uint64_t m_nId = 0;  // bytes kFileIdAt..+8 of the new file
};

inline constexpr size_t kViewPage = 4096;
inline constexpr size_t kDirtyChunk = kViewPage / 64;
inline constexpr uint64_t kLogLimit = 64ull << 20;
inline constexpr uint64_t kLogKeepBytes = 4ull << 20;
inline constexpr size_t kFrameBufferKeep = 8u << 20;
inline constexpr size_t kSparePagesKept = 256;

class CNBFileState : public std::enable_shared_from_this<CNBFileState> {
public:
    CNBFileState(CNBLog& log, std::string path, std::unique_ptr<CNBFile> file, bool direct);
    ~CNBFileState();

    int64_t ReadAt(uint64_t offset, void* data, size_t size);
    int32_t WriteAt(uint64_t offset, const void* data, size_t size);
    int64_t Size();
    int32_t Truncate(uint64_t size);
    int32_t Sync();

    bool HasPending() const { return m_pending.m_bChanged || m_spilled.m_bChanged; }
    bool HasSpilled() const { return m_spilled.m_bChanged; }
    size_t PendingBytes() const { return m_pending.m_pages.size() * kViewPage; }
    bool HasCommitted() const { return m_committed.m_bChanged; }
    size_t CommittedBytes() const { return m_committed.m_pages.size() * kViewPage; }
    // Committed bytes not known to be on disk: the log must keep them.
    bool NeedsWriting() const {
        return !m_bOrphan && (m_committed.m_bChanged || m_bUnsynced || m_bMarked);
    }
    bool Marked() const { return m_bMarked; }

    // The frames of the pending changes (FILE first when the log has not
    // named this file since it restarted). A commit logs only the chunks of
    // a page that changed; a spill logs each page's changed range whole, as
    // MergeSpill expects.
    void AppendFrames(uint64_t tran, std::vector<CNBFrame>& frames, bool bSpill = false);
    void MergePending();  // the pending changes become committed
    void DropPending();   // the spilled ones too
    // Before the frames of a spill: the spilled ranges the pending pages
    // cover join theirs, so each spilled page is one range in the log.
    void PrepareSpill();
    // The pending changes now live in the log: `frames` are the ones
    // AppendFrames gave, their bytes at `dataAt` in the log.
    void MergeSpill(const CNBFrame* frames, const uint64_t* dataAt, size_t count);
    // The committed, then the spilled changes written to the file (the log
    // holds the transaction's COMMIT, durable).
    int32_t WriteSpilled();
    // Renamed over or removed: forgets every change, later writes go nowhere.
    void Orphan();
    // Writes the committed changes to the file (the log must be durable up to
    // them); bSync adds fdatasync. A sync that fails marks the file: the
    // kernel may have dropped what it was given, so the next synced write
    // first writes this round's frames of the file again from the log.
    int32_t WriteThrough(bool bSync);
    // The log's number of the last unit whose changes the committed layer holds.
    uint64_t m_nCommittedLsn = 0;

    struct CPage {
        std::vector<char> m_bytes = std::vector<char>(kViewPage);
        uint32_t m_nFrom = kViewPage;  // changed range [from, to)
        uint32_t m_nTo = 0;
        uint64_t m_nAt = 0;  // spilled: where the changed range lies in the log
        // Pending: the kDirtyChunk-byte chunks of the range that changed, so
        // that a page changed at both ends (an index page's count and its
        // new entry) does not log the bytes between.
        uint64_t m_nDirty = 0;
    };
    struct CLayer {
        std::map<uint64_t, CPage> m_pages;
        uint64_t m_nSize = 0;
        uint64_t m_nBaseSize = 0;      // the size below when the layer started
        uint64_t m_nCut = UINT64_MAX;  // lowest size it was truncated to
        bool m_bChanged = false;
        void Clear() { *this = CLayer{}; }
    };

    CNBLog& m_log;
    std::string m_strPath;
    std::unique_ptr<CNBFile> m_file;
    bool m_bDirect;
    bool m_bBulk = false;    // direct for d4bulkLoad until it ends, whatever EndDirect says
    bool m_bOrphan = false;  // renamed over or removed: writes go nowhere
    uint32_t m_nFileNo = 0;  // number in the log since it restarted; 0: not named yet
    const void* m_pLockOwner = nullptr;

private:
    // Layers: 0 the disk, 1 committed, 2 spilled, 3 pending.
    CLayer& Layer(int level) {
        return level == 1 ? m_committed : level == 2 ? m_spilled : m_pending;
    }
    uint64_t SizeAt(int level);
    int32_t Compose(int level, uint64_t page, char* out);
    void CutLayer(CLayer& layer, uint64_t size);
    // Writes a layer to the file; `bytes` gives a page's changed range.
    int32_t WriteLayer(CLayer& layer,
                       const std::function<int32_t(uint64_t, const CPage&, const char*&)>& bytes);
    uint64_t FileId();

    CLayer m_committed;
    CLayer m_spilled;  // pages without bytes: their changed range is in the log
    CLayer m_pending;
    int64_t m_nDiskSize = -1;
    bool m_bUnsynced = false;  // written through since the last sync
    bool m_bMarked = false;    // a sync failed since the log's last restart
};

class CNBLog {
public:
    // Opens or creates the log at `path` (see code4logCreate).
    static int32_t Create(CNBFileSystem& fs, const std::string& path, bool safety,
                          std::unique_ptr<CNBLog>& out);
    ~CNBLog();

    CNBFileSystem& Fs();
    CNBFileSystem& Base() { return m_base; }
    const std::string& Path() const { return m_strPath; }
    // The end of the live frames; the file runs on past it.
    uint64_t End() const { return m_nEnd; }

    // Writes the pending changes of these files as one committed unit; bSync
    // makes it durable before answering.
    int32_t Commit(const std::vector<CNBFileState*>& states, bool bSync);
    // The log durable up to its last frame (joining a flush under way).
    int32_t SyncLog();
    // The number of the last frame appended; durable once Flush() says so.
    uint64_t LastLsn() const { return m_nLsn; }
    // Shared with the threads that wait for their units.
    const std::shared_ptr<CNBGroupFlush>& Flush() const { return m_pFlush; }
    // A sync failed here or in a waiter's flush: writes are refused.
    bool Broken() const { return m_bBroken || m_pFlush->Failed(); }
    void Rollback();
    // The open transaction's pending changes of these files to the log
    // (without COMMIT) when they pass m_nPendingBound.
    int32_t SpillIfLarge(const std::vector<CNBFileState*>& states);
    // Bytes of a spilled range.
    int32_t ReadSpilled(uint64_t at, char* out, size_t size);
    // The committed changes of these files written to them (synced when bSync).
    int32_t WriteThrough(const std::vector<CNBFileState*>& states, bool bSync);
    // Only those of files whose committed changes the log already holds on
    // disk, without waiting for it; the others wait for a later flush.
    int32_t WriteDurable(const std::vector<CNBFileState*>& states);
    // Committed changes written and synced everywhere, then the log restarted;
    // only between transactions.
    int32_t Checkpoint();
    // Past the size or the age a commit checkpoints at.
    bool CheckpointDue() const;
    // Checkpoint and state clean; the log is released.
    int32_t Close();
    void EndDirect();
    // A pack record, durable before answering.
    int32_t AppendPack(const std::vector<CNBPackFile>& files);
    // The states of a table's files (data, memo, indexes) by path.
    CNBFileState* Find(const std::string& path);
    std::vector<CNBFileState*> Changed(bool committed);
    // The pending bytes of all the log's files.
    size_t PendingBytes() const;
    std::vector<CNBFileState*> All();

    void Register(CNBFileState* state);
    void Unregister(CNBFileState* state);
    // The last view of a state went: its committed bytes are written now, or
    // the log keeps the state (and a later open of the file finds it) until
    // a checkpoint has written them.
    void Release(std::shared_ptr<CNBFileState> state);
    // Writes this round's committed frames of the file again onto it.
    int32_t ReplayFrames(const std::string& path, CNBFile& file);
    void Orphan(const std::string& path);
    void Rekey(const std::string& from, const std::string& to);
    uint32_t NextFileNo() { return ++m_nLastFileNo; }
    // Page buffers of kViewPage bytes, kept for reuse: a commit's pages are
    // neither allocated nor zeroed afresh each time. Give back clears the
    // layer.
    std::vector<char> TakePage();
    void GiveBack(CNBFileState::CLayer& layer);
    std::string LoggedPath(const std::string& path) const;

    bool m_bTranActive = false;
    int32_t m_nTranError = kOk;  // a change the open transaction lost: its commit fails
    bool m_bBroken = false;      // a log sync failed: writes refused until started again
    bool m_bNeedsRecovery = false;
    uint64_t m_nLimit = kLogLimit;  // checkpoint past this size at a commit boundary
    uint64_t m_nMaxAgeMicros = 0;   // or once the round is this old (0: never)
    CNBLogCounts m_counts;
    // The file grows by zeros written ahead of the tail, so that a commit's
    // sync rewrites blocks the file holds and has no size to record (space
    // reserved with fallocate would not do: the first write into it changes
    // the extent map, which that sync would record).
    uint64_t m_nGrowBytes = 1ull << 20;
    uint64_t m_nKeepBytes = kLogKeepBytes;  // kept at a restart (at most m_nLimit)
    size_t m_nCommittedBound = 8u << 20;
    size_t m_nPendingBound = 4u << 20;  // a transaction's changes kept in memory

private:
    CNBLog(CNBFileSystem& fs, std::string path, std::unique_ptr<CNBFile> file,
           std::unique_ptr<CNBFile> syncFile);
    // dataAt: where each frame's bytes land in the log.
    int32_t Append(const std::vector<CNBFrame>& frames, std::vector<uint64_t>* dataAt = nullptr);
    int32_t Restart();
    int32_t Grow(uint64_t end);

    CNBFileSystem& m_base;
    std::string m_strPath;
    std::unique_ptr<CNBFile> m_file;
    std::unique_ptr<CNBFileSystem> m_fs;
    std::unordered_map<std::string, CNBFileState*> m_states;
    std::vector<std::shared_ptr<CNBFileState>> m_kept;  // closed, with bytes still to write
    uint64_t m_nEnd = kLogHeaderSize;
    uint64_t m_nLsn = 0;
    std::shared_ptr<CNBGroupFlush> m_pFlush;
    uint64_t m_nTran = 0;
    uint64_t m_nSpillTran = 0;  // the open transaction's id once it has spilled
    uint32_t m_nLastFileNo = 0;
    uint64_t m_nSalt = 0;
    uint32_t m_nSeed = 0;        // FrameSeed(m_nSalt)
    uint64_t m_nAllocated = 0;   // the file's size: zeros or old rounds past m_nEnd
    uint64_t m_nRoundStart = 0;  // when this round's first frame came, in microseconds
    uint64_t m_nRetryEnd = 0;    // a checkpoint that could not restart: the next past here
    uint64_t m_nRetryAt = 0;     // or after this moment, by age
    std::string m_strFrames;     // Append's buffer, kept up to kFrameBufferKeep
    std::vector<std::vector<char>> m_sparePages;  // up to kSparePagesKept
};

std::string EncodePackRecord(const std::vector<CNBPackFile>& files);
bool DecodePackRecord(const std::string& bytes, std::vector<CNBPackFile>& files);
// The size and id of a file as a pack record names them.
int32_t PackFileOf(CNBFileSystem& fs, const std::string& path, uint64_t& size, uint64_t& id);
// Finishes the packs of these records, in order: a record whose present new
// files are all whole has them renamed over the old ones (a missing one was
// renamed already); then every new file still there is removed, since its
// pack never reached its record.
int32_t FinishPacks(CNBFileSystem& fs, const std::vector<std::vector<CNBPackFile>>& records);
// The intent file beside a table packed without a log.
std::string PackIntentPath(const std::string& dataPath);
// Finishes a pack without a log whose intent file is there; kOk when none is.
int32_t FinishPackIntent(CNBFileSystem& fs, const std::string& dataPath);

// Replays one log (opened and locked by the caller) onto its files and marks
// it recovered. kErrData: foreign or damaged header; I/O codes otherwise.
int32_t ReplayLog(CNBFileSystem& fs, const std::string& path, CNBFile& log);
// Replays the committed frames of one file (as the log names it, and with
// this file id when both are known) from a live log onto `target`.
int32_t ReplayFileFrames(CNBFile& log, uint64_t salt, const std::string& loggedPath,
                         uint64_t fileId, CNBFile& target);

// True when a log of the folder other than `except` is open and not held by
// a live context.
bool FolderNeedsRecovery(CNBFileSystem& fs, const std::string& folder, const std::string& except);

}  // namespace nbcb::internal

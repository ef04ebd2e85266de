// Recovery: the committed frames of unfinished logs replayed onto their
// files. Replaying writes after-images only, so a recovery that stops half
// way and runs again ends the same.

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/codebase/nbcb.h"
#include "platform/codebase/tran_log.h"

namespace nbcb {

namespace internal {

namespace {

// A name that starts with a slash is used as logged; the rest are taken relative to the log's own
// folder, so T.NBT logged beside /db/NBACTIVE.LOG is looked for in /db.
std::string Resolve(const std::string& logPath, const std::string& logged) {
    if (!logged.empty() && logged[0] == '/') {
        return logged;
    }
    return DirectoryOf(logPath) + "/" + logged;
}

struct CTarget {
    std::unique_ptr<CNBFile> m_file;  // null: missing or another file now
};

// A FILE frame's id against the file's: frames of a file recreated or packed
// since are not its own.
bool SameFile(uint64_t logged, uint64_t onDisk) {
    // Zero on either side means no id is known and matches: 7 against 0 passes, 7 against 9 does
    // not.
    return logged == 0 || onDisk == 0 || logged == onDisk;
}

// Opens every file the log names, before anything is written, so that a
// file that cannot be opened leaves all of them as they were.
int32_t OpenTargets(CNBFileSystem& fs, const std::string& logPath,
                    const std::map<uint32_t, CNBFrame>& files,
                    std::map<uint32_t, CTarget>& targets) {
    for (const auto& [no, frame] : files) {
        // The entry is made before the open, so a missing or replaced file still has one, with a
        // null m_file that tells the replay to pass its frames by.
        CTarget& target = targets[no];
        int32_t rc =
            fs.Open(Resolve(logPath, frame.m_strBytes), NBOpenMode::kReadWrite, target.m_file);
        if (rc == kErrFileNotFound) {
            continue;
        }
        if (rc != kOk) {
            return rc;
        }
        char id[8] = {};
        int64_t got = target.m_file->ReadAt(kFileIdAt, id, sizeof id);
        if (got < 0) {
            return static_cast<int32_t>(got);
        }
        // A file too short to hold an id counts as id 0, which SameFile accepts, so an empty file
        // still gets its frames.
        const uint64_t onDisk = got == static_cast<int64_t>(sizeof id) ? GetLe(id, 8) : 0;
        if (!SameFile(frame.m_nValue, onDisk)) {
            target.m_file.reset();  // recreated or packed since: not these frames' file
        }
    }
    return kOk;
}

}  // namespace

// Each file is laid down as a 4-byte length and the temp name, the same for the target, then 8
// bytes each of size and id. There is no count: the end of the bytes ends the list. Names of 1 and
// 2 characters give 4+1+4+2+16 = 27 bytes.
std::string EncodePackRecord(const std::vector<CNBPackFile>& files) {
    std::string out;
    for (const CNBPackFile& file : files) {
        PutLe(out, file.m_strTemp.size(), 4);
        out += file.m_strTemp;
        PutLe(out, file.m_strTarget.size(), 4);
        out += file.m_strTarget;
        PutLe(out, file.m_nSize, 8);
        PutLe(out, file.m_nId, 8);
    }
    return out;
}

// The bytes must end exactly where an entry ends. Empty input is a valid list of no files; on
// false, `files` may still hold the entries decoded before the bad one.
bool DecodePackRecord(const std::string& bytes, std::vector<CNBPackFile>& files) {
    files.clear();
    size_t pos = 0;
    auto text = [&](std::string& out) {
        if (bytes.size() - pos < 4) {
            return false;
        }
        const uint64_t n = GetLe(bytes.data() + pos, 4);
        pos += 4;
        // Compared with what is left rather than as pos + n, so a huge length cannot wrap around.
        // pos never passes the size, so the subtraction cannot either.
        if (bytes.size() - pos < n) {
            return false;
        }
        out.assign(bytes, pos, n);
        pos += n;
        return true;
    };
    while (pos < bytes.size()) {
        CNBPackFile file;
        if (!text(file.m_strTemp) || !text(file.m_strTarget) || bytes.size() - pos < 16) {
            return false;
        }
        file.m_nSize = GetLe(bytes.data() + pos, 8);
        file.m_nId = GetLe(bytes.data() + pos + 8, 8);
        pos += 16;
        files.push_back(std::move(file));
    }
    return true;
}

// `size` and `id` are set only when kOk is returned. The id is 0 when the file is too short to
// hold one.
int32_t PackFileOf(CNBFileSystem& fs, const std::string& path, uint64_t& size, uint64_t& id) {
    std::unique_ptr<CNBFile> file;
    int32_t rc = fs.Open(path, NBOpenMode::kRead, file);
    if (rc != kOk) {
        return rc;
    }
    const int64_t bytes = file->Size();
    char raw[8] = {};
    const int64_t got = bytes < 0 ? bytes : file->ReadAt(kFileIdAt, raw, sizeof raw);
    if (got < 0) {
        return static_cast<int32_t>(got);
    }
    size = static_cast<uint64_t>(bytes);
    id = got == static_cast<int64_t>(sizeof raw) ? GetLe(raw, 8) : 0;
    return kOk;
}

// Can be run again after stopping at any step: a temp file already renamed or removed no longer
// exists and is passed by. Renames, removals and folder syncs go in three separate passes, in that
// order.
int32_t FinishPacks(CNBFileSystem& fs, const std::vector<std::vector<CNBPackFile>>& records) {
    std::set<std::string> folders;
    for (const std::vector<CNBPackFile>& record : records) {
        bool whole = true;
        for (const CNBPackFile& file : record) {
            folders.insert(DirectoryOf(file.m_strTarget));
            uint64_t size = 0;
            uint64_t id = 0;
            // A missing temp file does not spoil the record, since an earlier run may have renamed
            // it already. With two files and a stop after the first rename, the next run finds
            // only the second temp, checks it and renames it too.
            if (fs.Exists(file.m_strTemp) && (PackFileOf(fs, file.m_strTemp, size, id) != kOk ||
                                              size != file.m_nSize || id != file.m_nId)) {
                whole = false;  // a later pack's file, or this one's never finished
            }
        }
        for (const CNBPackFile& file : record) {
            // `whole` covers the record: one temp file that differs in size or id holds back every
            // rename in it.
            if (whole && fs.Exists(file.m_strTemp)) {
                int32_t rc = fs.Rename(file.m_strTemp, file.m_strTarget);
                if (rc != kOk) {
                    return rc;
                }
            }
        }
    }
    // Leftovers go only after every record has had its renames, because a temp file that fails one
    // record's check may be the one a later record needs.
    for (const std::vector<CNBPackFile>& record : records) {
        for (const CNBPackFile& file : record) {
            if (fs.Exists(file.m_strTemp)) {
                int32_t rc = fs.Remove(file.m_strTemp);
                if (rc != kOk) {
                    return rc;
                }
            }
        }
    }
    // The renames must be durable before the caller marks the log recovered or removes the intent,
    // as nothing would repeat them afterwards.
    for (const std::string& folder : folders) {
        int32_t rc = fs.SyncDirectory(folder);
        if (rc != kOk) {
            return rc;
        }
    }
    return kOk;
}

std::string PackIntentPath(const std::string& dataPath) {
    return dataPath + ".packing";
}

// The intent holds a 4-byte length of the record, a 4-byte CRC of it, then the record as
// EncodePackRecord writes it. No intent means nothing to do.
int32_t FinishPackIntent(CNBFileSystem& fs, const std::string& dataPath) {
    const std::string path = PackIntentPath(dataPath);
    if (!fs.Exists(path)) {
        return kOk;
    }
    std::unique_ptr<CNBFile> file;
    int32_t rc = fs.Open(path, NBOpenMode::kRead, file);
    // An open error travels in `size`, so the one check below covers both calls.
    const int64_t size = rc == kOk ? file->Size() : rc;
    if (size < 0) {
        return static_cast<int32_t>(size);
    }
    std::string bytes(static_cast<size_t>(size), '\0');
    if (file->ReadAt(0, bytes.data(), bytes.size()) != size) {
        return kErrRead;
    }
    file.reset();
    // A torn intent was never synced: no rename had started.
    std::vector<CNBPackFile> record;
    // The size test comes first because the reads of both fields and the subtractions of 8 rely on
    // it. An intent of 35 bytes must state a length of 27.
    if (bytes.size() < 8 || GetLe(bytes.data(), 4) != bytes.size() - 8 ||
        GetLe(bytes.data() + 4, 4) != Crc32(bytes.data() + 8, bytes.size() - 8) ||
        !DecodePackRecord(bytes.substr(8), record)) {
        // A failed decode can leave entries behind. Cleared, the record makes FinishPacks do
        // nothing, and the intent is then removed like a finished one.
        record.clear();
    }
    rc = FinishPacks(fs, {record});
    if (rc == kOk) {
        // Removed only once the renames are synced; after a stop before this the next call finds
        // the intent and carries on.
        rc = fs.Remove(path);
    }
    return rc == kOk ? fs.SyncDirectory(DirectoryOf(path)) : rc;
}

namespace {

// The first pass over a log: the committed transactions, each frame shown to
// `visit` (which may stop the pass with a code).
int32_t ReadCommitted(CNBFile& log, uint64_t salt, std::set<uint64_t>& committed,
                      const std::function<int32_t(const CNBFrame&)>& visit) {
    CNBLogReader reader(log, salt);
    CNBFrame frame;
    int32_t rc = kOk;
    while ((rc = reader.Next(frame)) == 1) {
        if (frame.m_type == NBFrameType::kCommit) {
            // The set is complete only when the pass ends, so `visit` also sees frames of
            // transactions that never commit and cannot tell them apart yet.
            committed.insert(frame.m_nTran);
        }
        const int32_t visited = visit(frame);
        if (visited != kOk) {
            return visited;
        }
    }
    // Next gives 1 for each frame and a negative code for an error; anything else is the end of
    // the log.
    return rc < 0 ? rc : kOk;
}

// The second: every committed write and truncate onto the file `target`
// gives for its number (none: passed by); `touched` gets each file written.
int32_t ApplyCommitted(CNBFile& log, uint64_t salt, const std::set<uint64_t>& committed,
                       const std::function<CNBFile*(uint32_t)>& target,
                       std::set<CNBFile*>& touched) {
    CNBLogReader reader(log, salt);
    CNBFrame frame;
    int32_t rc = kOk;
    while ((rc = reader.Next(frame)) == 1) {
        // Frames are applied in log order, so where two committed writes overlap the later one
        // stands.
        if ((frame.m_type != NBFrameType::kWrite && frame.m_type != NBFrameType::kTruncate) ||
            committed.count(frame.m_nTran) == 0) {
            continue;
        }
        CNBFile* file = target(frame.m_nFileNo);
        if (file == nullptr) {
            continue;
        }
        touched.insert(file);
        const int32_t applied =
            frame.m_type == NBFrameType::kWrite
                ? file->WriteAt(frame.m_nValue, frame.m_strBytes.data(), frame.m_strBytes.size())
                : file->Truncate(frame.m_nValue);
        if (applied != kOk) {
            return applied;
        }
    }
    return rc < 0 ? rc : kOk;
}

}  // namespace

// The log is marked recovered last, after every written file is synced. A failure before that
// returns early and leaves the mark unwritten, so the whole replay can be repeated.
int32_t ReplayLog(CNBFileSystem& fs, const std::string& path, CNBFile& log) {
    CNBLogHeader header;
    int32_t rc = ReadLogHeader(log, header);
    if (rc != kOk) {
        return rc;
    }
    std::map<uint32_t, CNBFrame> files;
    std::set<uint64_t> committed;
    std::vector<std::vector<CNBPackFile>> packs;
    rc = ReadCommitted(log, header.m_nSalt, committed, [&](const CNBFrame& frame) {
        if (frame.m_type == NBFrameType::kFile) {
            // A number named more than once keeps its last FILE frame.
            files[frame.m_nFileNo] = frame;
        } else if (frame.m_type == NBFrameType::kPack) {
            // Pack frames are taken without looking at the committed set. One that does not decode
            // ends the replay before any file has been changed.
            packs.emplace_back();
            if (!DecodePackRecord(frame.m_strBytes, packs.back())) {
                return kErrData;
            }
            for (CNBPackFile& file : packs.back()) {
                file.m_strTemp = Resolve(path, file.m_strTemp);
                file.m_strTarget = Resolve(path, file.m_strTarget);
            }
        }
        return kOk;
    });
    if (rc != kOk) {
        return rc;
    }
    // The packed files first: frames written before a pack name the old
    // files by id and so pass the new ones by.
    rc = FinishPacks(fs, packs);
    if (rc != kOk) {
        return rc;
    }
    std::map<uint32_t, CTarget> targets;
    rc = OpenTargets(fs, path, files, targets);
    if (rc != kOk) {
        return rc;
    }
    std::set<CNBFile*> touched;
    rc = ApplyCommitted(
        log, header.m_nSalt, committed,
        [&](uint32_t no) {
            auto it = targets.find(no);
            // Null both for a number no FILE frame named and for a file missing or replaced.
            return it == targets.end() ? nullptr : it->second.m_file.get();
        },
        touched);
    for (CNBFile* file : touched) {
        rc = rc == kOk ? file->Sync() : rc;
    }
    return rc == kOk ? WriteLogState(log, NBLogState::kRecovered) : rc;
}

int32_t ReplayFileFrames(CNBFile& log, uint64_t salt, const std::string& loggedPath,
                         uint64_t fileId, CNBFile& target) {
    // Names are compared as logged, without Resolve, so `loggedPath` must have the form the log
    // uses.
    std::set<uint64_t> committed;
    std::set<uint32_t> numbers;  // a file named again after a rename gets another
    int32_t rc = ReadCommitted(log, salt, committed, [&](const CNBFrame& frame) {
        if (frame.m_type == NBFrameType::kFile && frame.m_strBytes == loggedPath) {
            if (SameFile(frame.m_nValue, fileId)) {
                numbers.insert(frame.m_nFileNo);
            } else {
                // The same number can be named again for a file with another id; its frames then
                // no longer count for the target.
                numbers.erase(frame.m_nFileNo);
            }
        }
        return kOk;
    });
    if (rc != kOk) {
        return rc;
    }
    // Only filled to satisfy ApplyCommitted: the target is not synced here, nor the log's state
    // changed, so both are left to the caller.
    std::set<CNBFile*> touched;
    return ApplyCommitted(
        log, salt, committed,
        [&](uint32_t no) { return numbers.count(no) != 0 ? &target : nullptr; }, touched);
}

namespace {

struct CUnfinished {
    std::string m_strPath;
    uint64_t m_nCreated = 0;
};

// The open logs of a folder that no live context holds, oldest first.
std::vector<CUnfinished> UnfinishedLogs(CNBFileSystem& fs, const std::string& folder) {
    std::vector<CUnfinished> out;
    std::vector<std::string> names;
    // A folder that cannot be listed gives the same answer as one without unfinished logs.
    if (fs.ListDirectory(folder, names) != kOk) {
        return out;
    }
    for (const std::string& name : names) {
        const std::string path = folder + "/" + name;
        std::unique_ptr<CNBFile> file;
        CNBLogHeader header;
        // The lock is tried last, only on files that read as open logs; failing to get it means a
        // context still holds the log. The file object ends with this iteration, so a caller that
        // replays must open and lock the log again.
        if (fs.Open(path, NBOpenMode::kRead, file) != kOk || ReadLogHeader(*file, header) != kOk ||
            header.m_state != NBLogState::kOpen || file->TryLock(NBLockKind::kExclusive) != kOk) {
            continue;
        }
        out.push_back({path, header.m_nCreated});
    }
    std::sort(out.begin(), out.end(), [](const CUnfinished& a, const CUnfinished& b) {
        // Older logs replay first so that newer writes land on top; the path settles equal
        // creation values.
        return a.m_nCreated != b.m_nCreated ? a.m_nCreated < b.m_nCreated
                                            : a.m_strPath < b.m_strPath;
    });
    return out;
}

std::string BaseName(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

bool FolderNeedsRecovery(CNBFileSystem& fs, const std::string& folder, const std::string& except) {
    for (const CUnfinished& log : UnfinishedLogs(fs, folder)) {
        // Only the last path parts are compared, so `except` may spell the folder differently.
        if (BaseName(log.m_strPath) != BaseName(except)) {
            return true;
        }
    }
    return false;
}

}  // namespace internal

// Expects the arguments -log and a path. Returns 0 when done, 1 for bad arguments, 2 when the
// named log cannot be opened or read, 3 when its header is refused and 4 when a recovery fails.
int32_t _mainLog4Fix(int32_t argc, const char* const* argv, int32_t, CNBFileSystem* fs) {
    if (argc != 3 || argv == nullptr || argv[1] == nullptr || argv[2] == nullptr ||
        std::strcmp(argv[1], "-log") != 0 || argv[2][0] == '\0') {
        return 1;
    }
    CNBFileSystem& files = fs != nullptr ? *fs : DefaultFileSystem();
    const std::string path = argv[2];
    {
        std::unique_ptr<CNBFile> named;
        if (files.Open(path, NBOpenMode::kRead, named) != kOk) {
            return 2;
        }
        internal::CNBLogHeader header;
        int32_t rc = internal::ReadLogHeader(*named, header);
        if (rc == kErrRead) {
            return 2;
        }
        if (rc != kOk) {
            return 3;
        }
    }
    // The named log is only checked above; what gets replayed is every unfinished log in its
    // folder. A log already recovered therefore gives 0 without being replayed again.
    for (const auto& log : internal::UnfinishedLogs(files, DirectoryOf(path))) {
        std::unique_ptr<CNBFile> file;
        int32_t rc = files.Open(log.m_strPath, NBOpenMode::kReadWrite, file);
        if (rc == kOk) {
            rc = file->TryLock(NBLockKind::kExclusive);
        }
        if (rc == kErrInUse) {
            continue;  // taken up by a live context meanwhile
        }
        if (rc == kOk) {
            rc = internal::ReplayLog(files, log.m_strPath, *file);
        }
        // Stops at the first failure, so no newer log is replayed ahead of an older one that
        // failed.
        if (rc != kOk) {
            return 4;
        }
    }
    return 0;
}

}  // namespace nbcb

#pragma once
// Test support: a file system that passes every call to a real folder and
// records every change to it, so that a test can build the disk a power loss
// would leave after any write point, or fail any one of them.
//
//     CNBRecordingFileSystem fs(dir);          // dir already holds the setup's files
//     Code4 c4;
//     c4.m_pFileSystem = &fs;
//     code4initLow(&c4, kInterfaceVersion);
//     ... engine calls ...
//     for (uint64_t n = 0; n <= fs.Points(); ++n) {
//         fs.BuildImage(n, image);             // what survives a power loss after point n
//         for (size_t torn : fs.TornLengths(n, seed)) fs.BuildImage(n, image, torn);
//     }
//
// Write points are numbered from 1 in call order: every create, write,
// truncate, file sync, rename, remove and directory sync. The durability
// model is the strict one: a file's bytes (and size) last as of its last
// Sync, a directory's names as of its last SyncDirectory; everything later is
// dropped. Files are followed by identity, not by name, so a rename keeps a
// file's durable bytes and a name removed without a directory sync comes back
// with them. Files present before recording starts, or first met through a
// call, count as durable as they are. Directories are taken as durable; the
// seam has no call that makes one. One thread at a time.

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "platform/codebase/file_system.h"
#include "tests/support/temp_folder.h"

namespace nbcb::crash {

enum class NBCrashOp { kCreate, kWrite, kTruncate, kSync, kRename, kRemove, kSyncDirectory };

// One write point. Paths are relative to the recorded folder.
struct CNBCrashEvent {
    NBCrashOp m_op = NBCrashOp::kWrite;
    uint64_t m_nFile = 0;    // create, write, truncate, sync: the file's identity
    std::string m_strPath;   // create, rename (from), remove; directory of a directory sync
    std::string m_strTo;     // rename
    uint64_t m_nOffset = 0;  // write: offset; truncate: new size
    std::string m_bytes;     // write
    bool m_bFailed = false;  // failed on purpose: the call answered an error and changed nothing
    bool m_bLost = false;    // a sync that answered kOk and made nothing durable
};

inline CNBCrashEvent MakeCrashEvent(NBCrashOp op, uint64_t file, std::string path,
                                    std::string to = {}, uint64_t offset = 0) {
    CNBCrashEvent e;
    e.m_op = op;
    e.m_nFile = file;
    e.m_strPath = std::move(path);
    e.m_strTo = std::move(to);
    e.m_nOffset = offset;
    return e;
}

inline const char* CrashOpName(NBCrashOp op) {
    static const char* const kNames[] = {"create", "write",  "truncate",      "sync",
                                         "rename", "remove", "sync directory"};
    return kNames[static_cast<int>(op)];
}

namespace detail {

inline std::string ParentOf(const std::string& rel) {
    const size_t slash = rel.find_last_of('/');
    return slash == std::string::npos ? std::string() : rel.substr(0, slash);
}

inline void Overwrite(std::string& bytes, uint64_t offset, const char* data, size_t size) {
    if (bytes.size() < offset + size) {
        bytes.resize(offset + size, '\0');
    }
    std::copy(data, data + size, bytes.begin() + static_cast<std::ptrdiff_t>(offset));
}

// Names and bytes of the folder, as the process sees them and as they last.
struct CModel {
    std::map<uint64_t, std::string> m_volatileBytes;
    std::map<uint64_t, std::string> m_durableBytes;
    std::map<std::string, uint64_t> m_volatileNames;
    std::map<std::string, uint64_t> m_durableNames;
    std::set<std::string> m_directories;  // relative; "" is the folder itself

    void Adopt(uint64_t file, const std::string& rel, const std::string& bytes) {
        m_volatileBytes[file] = m_durableBytes[file] = bytes;
        m_volatileNames[rel] = m_durableNames[rel] = file;
    }

    void Apply(const CNBCrashEvent& e) {
        if (e.m_bFailed) {
            return;
        }
        switch (e.m_op) {
            case NBCrashOp::kCreate:
                m_volatileNames[e.m_strPath] = e.m_nFile;
                m_volatileBytes[e.m_nFile].clear();
                m_durableBytes[e.m_nFile].clear();
                break;
            case NBCrashOp::kWrite:
                Overwrite(m_volatileBytes[e.m_nFile], e.m_nOffset, e.m_bytes.data(),
                          e.m_bytes.size());
                break;
            case NBCrashOp::kTruncate:
                m_volatileBytes[e.m_nFile].resize(e.m_nOffset, '\0');
                break;
            case NBCrashOp::kSync:
                if (!e.m_bLost) {
                    m_durableBytes[e.m_nFile] = m_volatileBytes[e.m_nFile];
                }
                break;
            case NBCrashOp::kRename: {
                auto from = m_volatileNames.find(e.m_strPath);
                if (from != m_volatileNames.end()) {
                    const uint64_t file = from->second;
                    m_volatileNames.erase(from);
                    m_volatileNames[e.m_strTo] = file;
                }
                break;
            }
            case NBCrashOp::kRemove:
                m_volatileNames.erase(e.m_strPath);
                break;
            case NBCrashOp::kSyncDirectory:
                if (!e.m_bLost) {
                    SyncNames(e.m_strPath);
                }
                break;
        }
    }

    void SyncNames(const std::string& dir) {
        std::erase_if(m_durableNames,
                      [&](const auto& entry) { return ParentOf(entry.first) == dir; });
        for (const auto& [name, file] : m_volatileNames) {
            if (ParentOf(name) == dir) {
                m_durableNames[name] = file;
            }
        }
    }
};

}  // namespace detail

class CNBRecordingFileSystem final : public CNBFileSystem {
public:
    // Records changes below `root` (an absolute folder); calls on paths
    // outside it pass through unrecorded.
    explicit CNBRecordingFileSystem(std::string root, CNBFileSystem& base = DefaultFileSystem())
        : m_strRoot(std::move(root)), m_base(base) {
        while (m_strRoot.size() > 1 && m_strRoot.back() == '/') {
            m_strRoot.pop_back();
        }
        m_baseline.m_directories.insert("");
        std::error_code ignored;
        for (const auto& entry :
             std::filesystem::recursive_directory_iterator(m_strRoot, ignored)) {
            const std::string rel = std::filesystem::relative(entry.path(), m_strRoot).string();
            if (entry.is_directory()) {
                m_baseline.m_directories.insert(rel);
            } else if (entry.is_regular_file()) {
                Adopt(rel);
            }
        }
    }

    // Failing mode: write point `point` answers its failure code (kErrOpen,
    // kErrWrite, kErrTruncate, kErrSync, kErrRename, kErrRemove) and changes
    // nothing; recording goes on.
    void FailAt(uint64_t point) {
        m_nFailAt = point;
        m_nFailCount = 1;
        m_bFull = false;
    }
    // A disk that is full from point `from` for `count` points: of those,
    // the creates and the writes that extend a file fail as FailAt's do;
    // writes over bytes a file has, truncations, syncs, renames and removes
    // work.
    void FillDisk(uint64_t from, uint64_t count) {
        m_nFailAt = from;
        m_nFailCount = count;
        m_bFull = true;
    }
    // A disk that lies: syncs of files whose path ends with `suffix` (every
    // file and directory when empty) answer kOk and make nothing durable.
    void LoseSyncs(std::string suffix) { m_optLostSuffix = std::move(suffix); }

    uint64_t Points() const { return m_events.size(); }
    const std::vector<CNBCrashEvent>& Events() const { return m_events; }
    const CNBCrashEvent& Event(uint64_t point) const { return m_events.at(point - 1); }
    const std::string& Root() const { return m_strRoot; }

    // Builds in `folder` (emptied first) the disk that a power loss right
    // after write point `point` leaves (0: before the first). With `torn`,
    // that point must be a write, and its first `torn` bytes reach the disk
    // too. False when the point or the tear does not exist.
    bool BuildImage(uint64_t point, const std::string& folder,
                    std::optional<size_t> torn = std::nullopt) const {
        if (point > m_events.size()) {
            return false;
        }
        detail::CModel model = m_baseline;
        for (uint64_t i = 0; i < point; ++i) {
            model.Apply(m_events[i]);
        }
        if (torn) {
            if (point == 0) {
                return false;
            }
            const CNBCrashEvent& e = m_events[point - 1];
            if (e.m_op != NBCrashOp::kWrite || e.m_bFailed || *torn >= e.m_bytes.size()) {
                return false;
            }
            detail::Overwrite(model.m_durableBytes[e.m_nFile], e.m_nOffset, e.m_bytes.data(),
                              *torn);
        }
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
        for (const std::string& dir : model.m_directories) {
            std::filesystem::create_directories(folder + "/" + dir, ignored);
        }
        for (const auto& [name, file] : model.m_durableNames) {
            std::filesystem::create_directories(folder + "/" + detail::ParentOf(name), ignored);
            std::ofstream out(folder + "/" + name, std::ios::binary | std::ios::trunc);
            const std::string& bytes = model.m_durableBytes[file];
            out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
            if (!out) {
                return false;
            }
        }
        return true;
    }

    // The prefix lengths a tear of write point `point` is tried at: the first
    // sector and page, the last sector boundary inside the write, and one
    // byte chosen by `seed`. Empty when the point is not a write.
    std::vector<size_t> TornLengths(uint64_t point, uint32_t seed) const {
        std::vector<size_t> lengths;
        if (point == 0 || point > m_events.size()) {
            return lengths;
        }
        const CNBCrashEvent& e = m_events[point - 1];
        const size_t size = e.m_bytes.size();
        if (e.m_op != NBCrashOp::kWrite || e.m_bFailed || size < 2) {
            return lengths;
        }
        std::mt19937 random(seed ^ static_cast<uint32_t>(point * 2654435761u));
        const size_t candidates[] = {512, 4096, (size - 1) / 512 * 512,
                                     std::uniform_int_distribution<size_t>(1, size - 1)(random)};
        for (size_t length : candidates) {
            if (length > 0 && length < size &&
                std::find(lengths.begin(), lengths.end(), length) == lengths.end()) {
                lengths.push_back(length);
            }
        }
        return lengths;
    }

    // --- CNBFileSystem ---

    int32_t Open(const std::string& path, NBOpenMode mode, std::unique_ptr<CNBFile>& file) override;

    int32_t Rename(const std::string& from, const std::string& to) override {
        const std::optional<std::string> relFrom = RelativeFile(from);
        const std::optional<std::string> relTo = RelativeFile(to);
        if (!relFrom || !relTo) {
            return m_base.Rename(from, to);
        }
        Known(*relFrom);
        Known(*relTo);
        CNBCrashEvent e = MakeCrashEvent(NBCrashOp::kRename, 0, *relFrom, *relTo);
        if (Failing(e)) {
            return kErrRename;
        }
        const int32_t rc = m_base.Rename(from, to);
        return rc == kOk ? Record(std::move(e)) : rc;
    }

    int32_t Remove(const std::string& path) override {
        const std::optional<std::string> rel = RelativeFile(path);
        if (!rel) {
            return m_base.Remove(path);
        }
        Known(*rel);
        CNBCrashEvent e = MakeCrashEvent(NBCrashOp::kRemove, 0, *rel);
        if (Failing(e)) {
            return kErrRemove;
        }
        const int32_t rc = m_base.Remove(path);
        return rc == kOk ? Record(std::move(e)) : rc;
    }

    bool Exists(const std::string& path) override { return m_base.Exists(path); }

    int32_t SyncDirectory(const std::string& directory) override {
        const std::optional<std::string> rel = Relative(directory);
        if (!rel) {
            return m_base.SyncDirectory(directory);
        }
        CNBCrashEvent e = MakeCrashEvent(NBCrashOp::kSyncDirectory, 0, *rel);
        e.m_bLost = m_optLostSuffix && m_optLostSuffix->empty();
        if (Failing(e)) {
            return kErrSync;
        }
        const int32_t rc = e.m_bLost ? kOk : m_base.SyncDirectory(directory);
        return rc == kOk ? Record(std::move(e)) : rc;
    }

    int32_t ListDirectory(const std::string& directory, std::vector<std::string>& names) override {
        return m_base.ListDirectory(directory, names);
    }

private:
    friend class CNBRecordingFile;

    // The path below the root ("" for the root itself), or nothing when it
    // lies outside.
    std::optional<std::string> Relative(const std::string& path) const {
        if (path == m_strRoot) {
            return std::string();
        }
        if (path.size() > m_strRoot.size() + 1 && path.starts_with(m_strRoot) &&
            path[m_strRoot.size()] == '/') {
            return path.substr(m_strRoot.size() + 1);
        }
        return std::nullopt;
    }

    std::optional<std::string> RelativeFile(const std::string& path) const {
        std::optional<std::string> rel = Relative(path);
        return rel && !rel->empty() ? rel : std::nullopt;
    }

    uint64_t Adopt(const std::string& rel) {
        const uint64_t file = ++m_nLastFile;
        const std::string bytes = ReadWholeFile(m_strRoot + "/" + rel);
        m_baseline.Adopt(file, rel, bytes);
        m_live.Adopt(file, rel, bytes);
        return file;
    }

    // The identity behind a name, adopting a file made outside the seam.
    uint64_t Known(const std::string& rel) {
        auto found = m_live.m_volatileNames.find(rel);
        if (found != m_live.m_volatileNames.end()) {
            return found->second;
        }
        return m_base.Exists(m_strRoot + "/" + rel) ? Adopt(rel) : 0;
    }

    // needsSpace: a create, or a write past the file's end.
    bool Failing(CNBCrashEvent& e, bool needsSpace = false) {
        const uint64_t point = m_events.size() + 1;
        if (m_nFailAt == 0 || point < m_nFailAt || point >= m_nFailAt + m_nFailCount ||
            (m_bFull && !needsSpace)) {
            return false;
        }
        e.m_bFailed = true;
        m_events.push_back(std::move(e));
        return true;
    }

    int32_t Record(CNBCrashEvent&& e) {
        m_live.Apply(e);
        m_events.push_back(std::move(e));
        return kOk;
    }

    bool Loses(const std::string& rel) const {
        return m_optLostSuffix && rel.ends_with(*m_optLostSuffix);
    }

    std::string m_strRoot;
    CNBFileSystem& m_base;
    detail::CModel m_baseline;  // what was there before the first point
    detail::CModel m_live;      // after the last point: names resolve through it
    std::vector<CNBCrashEvent> m_events;
    uint64_t m_nLastFile = 0;
    uint64_t m_nFailAt = 0;
    uint64_t m_nFailCount = 0;
    bool m_bFull = false;
    std::optional<std::string> m_optLostSuffix;
};

// A file opened through the recorder; reads and locks go straight to the
// real file.
class CNBRecordingFile final : public CNBFile {
public:
    CNBRecordingFile(CNBRecordingFileSystem& fs, std::unique_ptr<CNBFile> real, uint64_t file,
                     std::string rel)
        : m_fs(fs), m_real(std::move(real)), m_nFile(file), m_strRel(std::move(rel)) {}

    int64_t ReadAt(uint64_t offset, void* data, size_t size) override {
        return m_real->ReadAt(offset, data, size);
    }

    int32_t WriteAt(uint64_t offset, const void* data, size_t size) override {
        CNBCrashEvent e = MakeCrashEvent(NBCrashOp::kWrite, m_nFile, m_strRel, "", offset);
        e.m_bytes.assign(static_cast<const char*>(data), size);
        const int64_t had = m_real->Size();
        if (m_fs.Failing(e, had < 0 || offset + size > static_cast<uint64_t>(had))) {
            return kErrWrite;
        }
        const int32_t rc = m_real->WriteAt(offset, data, size);
        return rc == kOk ? m_fs.Record(std::move(e)) : rc;
    }

    int64_t Size() override { return m_real->Size(); }

    int32_t Truncate(uint64_t size) override {
        CNBCrashEvent e = MakeCrashEvent(NBCrashOp::kTruncate, m_nFile, m_strRel, "", size);
        if (m_fs.Failing(e)) {
            return kErrTruncate;
        }
        const int32_t rc = m_real->Truncate(size);
        return rc == kOk ? m_fs.Record(std::move(e)) : rc;
    }

    int32_t Sync() override {
        CNBCrashEvent e = MakeCrashEvent(NBCrashOp::kSync, m_nFile, m_strRel);
        e.m_bLost = m_fs.Loses(m_strRel);
        if (m_fs.Failing(e)) {
            return kErrSync;
        }
        const int32_t rc = e.m_bLost ? kOk : m_real->Sync();
        return rc == kOk ? m_fs.Record(std::move(e)) : rc;
    }

    int32_t TryLock(NBLockKind kind) override { return m_real->TryLock(kind); }
    int32_t Unlock() override { return m_real->Unlock(); }
    const std::string& Path() const override { return m_real->Path(); }

private:
    CNBRecordingFileSystem& m_fs;
    std::unique_ptr<CNBFile> m_real;
    uint64_t m_nFile;
    std::string m_strRel;
};

inline int32_t CNBRecordingFileSystem::Open(const std::string& path, NBOpenMode mode,
                                            std::unique_ptr<CNBFile>& file) {
    file.reset();
    const std::optional<std::string> rel = RelativeFile(path);
    if (!rel) {
        return m_base.Open(path, mode, file);
    }
    const bool creates = mode == NBOpenMode::kCreateNew || mode == NBOpenMode::kCreateTruncate;
    uint64_t known = Known(*rel);
    if (!creates || (known != 0 && mode == NBOpenMode::kCreateNew)) {
        // No change to the folder: the real call answers.
        std::unique_ptr<CNBFile> real;
        const int32_t rc = m_base.Open(path, mode, real);
        if (rc == kOk) {
            file = std::make_unique<CNBRecordingFile>(*this, std::move(real), known, *rel);
        }
        return rc;
    }
    CNBCrashEvent e = known == 0 ? MakeCrashEvent(NBCrashOp::kCreate, m_nLastFile + 1, *rel)
                                 : MakeCrashEvent(NBCrashOp::kTruncate, known, *rel);
    if (Failing(e, true)) {
        return kErrOpen;
    }
    std::unique_ptr<CNBFile> real;
    const int32_t rc = m_base.Open(path, mode, real);
    if (rc != kOk) {
        return rc;
    }
    if (known == 0) {
        known = ++m_nLastFile;
    }
    Record(std::move(e));
    file = std::make_unique<CNBRecordingFile>(*this, std::move(real), known, *rel);
    return kOk;
}

}  // namespace nbcb::crash

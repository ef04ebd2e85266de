#pragma once
// Test support: a file system over the real folder whose log syncs
// (NBACTIVE.LOG) wait at a gate while it is shut, or fail when told to, so
// that a test can hold a flush of the log under way.
//
//     nbcb::CGatedLogFileSystem files;
//     c4.m_pFileSystem = &files;         // or a database's SetNativeFileSystem
//     files.Shut();
//     ... a thread's wait for its unit reaches the gate ...
//     ASSERT_TRUE(files.WaitForSyncs(1));
//     files.Release();                   // the flush goes on

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/codebase/file_system.h"

namespace nbcb {

// The real folder, except that syncs of the log wait at a gate while it is
// shut, or fail when told to.
class CGatedLogFileSystem : public CNBFileSystem {
public:
    int32_t Open(const std::string& path, NBOpenMode mode,
                 std::unique_ptr<CNBFile>& file) override {
        const int32_t rc = Real().Open(path, mode, file);
        if (rc == kOk && path.ends_with("NBACTIVE.LOG")) {
            file = std::make_unique<CGatedFile>(*this, std::move(file));
        }
        return rc;
    }
    int32_t Rename(const std::string& from, const std::string& to) override {
        return Real().Rename(from, to);
    }
    int32_t Remove(const std::string& path) override { return Real().Remove(path); }
    bool Exists(const std::string& path) override { return Real().Exists(path); }
    int32_t SyncDirectory(const std::string& directory) override {
        return Real().SyncDirectory(directory);
    }
    int32_t ListDirectory(const std::string& directory, std::vector<std::string>& names) override {
        return Real().ListDirectory(directory, names);
    }

    void Shut() {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bShut = true;
    }
    void Release() {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bShut = false;
        m_changed.notify_all();
    }
    void FailSyncs() {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bFail = true;
    }
    // True once `count` syncs have reached the gate.
    bool WaitForSyncs(int count) {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(30),
                                  [&] { return m_nEntered >= count; });
    }
    int Syncs() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_nEntered;
    }

private:
    class CGatedFile : public CNBFile {
    public:
        CGatedFile(CGatedLogFileSystem& fs, std::unique_ptr<CNBFile> file)
            : m_fs(fs), m_file(std::move(file)) {}
        int64_t ReadAt(uint64_t offset, void* data, size_t size) override {
            return m_file->ReadAt(offset, data, size);
        }
        int32_t WriteAt(uint64_t offset, const void* data, size_t size) override {
            return m_file->WriteAt(offset, data, size);
        }
        int64_t Size() override { return m_file->Size(); }
        int32_t Truncate(uint64_t size) override { return m_file->Truncate(size); }
        int32_t Sync() override {
            {
                std::unique_lock<std::mutex> lock(m_fs.m_mutex);
                ++m_fs.m_nEntered;
                m_fs.m_changed.notify_all();
                m_fs.m_changed.wait_for(lock, std::chrono::seconds(30),
                                        [&] { return !m_fs.m_bShut; });
                if (m_fs.m_bFail) {
                    return kErrSync;
                }
            }
            return m_file->Sync();
        }
        int32_t TryLock(NBLockKind kind) override { return m_file->TryLock(kind); }
        int32_t Unlock() override { return m_file->Unlock(); }
        const std::string& Path() const override { return m_file->Path(); }

    private:
        CGatedLogFileSystem& m_fs;
        std::unique_ptr<CNBFile> m_file;
    };

    static CNBFileSystem& Real() { return DefaultFileSystem(); }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_bShut = false;
    bool m_bFail = false;
    int m_nEntered = 0;
};

}  // namespace nbcb

#pragma once
// The counts bench/io_count.h keeps: in the process's own memory, or, where
// NIMBRA_IO_COUNT_FILE names a file, in that file mapped shared, so that a
// benchmark reads what the servers it started (with the counting library
// preloaded) counted.

#include <fcntl.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>

struct SNBIoCounts {
    std::atomic<int64_t> m_nSyncs{0};         // fsync and fdatasync calls
    std::atomic<int64_t> m_nWrittenBytes{0};  // bytes written with pwrite
    std::atomic<int64_t> m_nSends{0};         // socket sends
};

// The counts in the file at path (made large enough), or null.
inline SNBIoCounts* NBMapIoCounts(const char* path) {
    const int fd = ::open(path, O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        return nullptr;
    }
    void* map = MAP_FAILED;
    if (::ftruncate(fd, sizeof(SNBIoCounts)) == 0) {
        map = ::mmap(nullptr, sizeof(SNBIoCounts), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    }
    ::close(fd);
    return map == MAP_FAILED ? nullptr : static_cast<SNBIoCounts*>(map);
}

inline SNBIoCounts& NBIoCounts() {
    static SNBIoCounts* const counts = [] {
        if (const char* path = std::getenv("NIMBRA_IO_COUNT_FILE")) {
            if (SNBIoCounts* shared = NBMapIoCounts(path)) {
                return shared;
            }
        }
        static SNBIoCounts own;
        return &own;
    }();
    return *counts;
}

#pragma once
// The syncs (fsync, fdatasync), the bytes written with pwrite and the
// socket sends of the whole process, the engine's, SQLite's and the
// PostgreSQL client library's alike, counted by interposing the C library's
// calls. A send is a message to a peer: to PostgreSQL, each round trip
// starts with one. Include it in one source of a program: it defines them.
// Another process's calls it does not see, unless that process has it too:
// built alone as a library (io_count_preload.cpp) it is preloaded into the
// servers a benchmark starts, which count into the file NIMBRA_IO_COUNT_FILE
// names (bench/io_counts.h).

#include <dlfcn.h>
#include <stdlib.h>
#include <sys/types.h>

#include <cstdint>
#include <cstring>

#include "bench/io_counts.h"

namespace nb_io_count {

template <class Fn>
Fn RealCall(const char* name) {
    static_assert(sizeof(Fn) == sizeof(void*));
    void* symbol = dlsym(RTLD_NEXT, name);
    if (symbol == nullptr) {
        abort();
    }
    Fn fn;
    std::memcpy(&fn, &symbol, sizeof fn);
    return fn;
}

}  // namespace nb_io_count

inline int64_t NBSyncCount() {
    return NBIoCounts().m_nSyncs.load(std::memory_order_relaxed);
}
inline int64_t NBWrittenBytes() {
    return NBIoCounts().m_nWrittenBytes.load(std::memory_order_relaxed);
}
inline int64_t NBSendCount() {
    return NBIoCounts().m_nSends.load(std::memory_order_relaxed);
}

extern "C" ssize_t send(int fd, const void* buffer, size_t count, int flags) {
    static const auto real =
        nb_io_count::RealCall<ssize_t (*)(int, const void*, size_t, int)>("send");
    NBIoCounts().m_nSends.fetch_add(1, std::memory_order_relaxed);
    return real(fd, buffer, count, flags);
}

extern "C" int fdatasync(int fd) {
    static const auto real = nb_io_count::RealCall<int (*)(int)>("fdatasync");
    NBIoCounts().m_nSyncs.fetch_add(1, std::memory_order_relaxed);
    return real(fd);
}

extern "C" int fsync(int fd) {
    static const auto real = nb_io_count::RealCall<int (*)(int)>("fsync");
    NBIoCounts().m_nSyncs.fetch_add(1, std::memory_order_relaxed);
    return real(fd);
}

extern "C" ssize_t pwrite(int fd, const void* buffer, size_t count, off_t offset) {
    static const auto real =
        nb_io_count::RealCall<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite");
    const ssize_t put = real(fd, buffer, count, offset);
    if (put > 0) {
        NBIoCounts().m_nWrittenBytes.fetch_add(put, std::memory_order_relaxed);
    }
    return put;
}

extern "C" ssize_t pwrite64(int fd, const void* buffer, size_t count, off64_t offset) {
    static const auto real =
        nb_io_count::RealCall<ssize_t (*)(int, const void*, size_t, off64_t)>("pwrite64");
    const ssize_t put = real(fd, buffer, count, offset);
    if (put > 0) {
        NBIoCounts().m_nWrittenBytes.fetch_add(put, std::memory_order_relaxed);
    }
    return put;
}

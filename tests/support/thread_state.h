#pragma once
// The scheduler state of one of this process's threads, read from /proc:
// 'S' while it sleeps in a wait, '?' once it has ended. Tests use it to let a
// thread reach its wait before they go on.
//
//     while (NBThreadState(tid) != 'S') std::this_thread::yield();

#include <sys/types.h>

#include <fstream>
#include <iterator>
#include <string>
#include <thread>

inline char NBThreadState(pid_t tid) {
    std::ifstream in("/proc/self/task/" + std::to_string(tid) + "/stat");
    const std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t close = stat.rfind(')');
    return close != std::string::npos && close + 2 < stat.size() ? stat[close + 2] : '?';
}

// Until the thread sleeps in a wait or has ended.
inline void NBWaitUntilAsleep(pid_t tid) {
    while (NBThreadState(tid) != 'S' && NBThreadState(tid) != '?') {
        std::this_thread::yield();
    }
}

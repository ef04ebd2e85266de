// The log's shared flush (see group_flush.h).

#include "platform/codebase/group_flush.h"

#include <algorithm>
#include <chrono>

namespace nbcb::internal {

CNBGroupFlush::CNBGroupFlush(std::unique_ptr<CNBFile> file) : m_file(std::move(file)) {}

void CNBGroupFlush::Appended(uint64_t lsn) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_nAppended = std::max(m_nAppended, lsn);
}

int32_t CNBGroupFlush::WaitDurable(uint64_t lsn) {
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::seconds(kWaitBoundSeconds);
    std::unique_lock<std::mutex> lock(m_mutex);
    if (lsn > m_nAppended) {
        return kErrParam;
    }
    while (m_nDurable < lsn) {
        if (m_bFailed || !m_file) {
            return kErrSync;
        }
        if (m_bFlushing) {
            if (m_flushed.wait_until(lock, deadline) == std::cv_status::timeout &&
                m_nDurable < lsn) {
                return kErrSync;
            }
            continue;
        }
        // Everything appended before the sync starts is in the kernel's
        // hands already: this sync makes all of it durable.
        const uint64_t target = m_nAppended;
        m_bFlushing = true;
        lock.unlock();
        const int32_t rc = m_file->Sync();
        lock.lock();
        m_bFlushing = false;
        if (rc == kOk) {
            m_nDurable = std::max(m_nDurable, target);
        } else {
            m_bFailed = true;
        }
        m_flushed.notify_all();
    }
    return kOk;
}

uint64_t CNBGroupFlush::Durable() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_nDurable;
}

bool CNBGroupFlush::Failed() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_bFailed;
}

void CNBGroupFlush::Close() {
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::seconds(kWaitBoundSeconds);
    std::unique_lock<std::mutex> lock(m_mutex);
    // A sync under way keeps the file until it answers.
    while (m_bFlushing && m_flushed.wait_until(lock, deadline) != std::cv_status::timeout) {
    }
    if (m_bFlushing) {
        // A sync that hangs past the bound: leave it the file rather than
        // pull it away under it.
        m_bFailed = true;
        m_flushed.notify_all();
        return;
    }
    m_file.reset();
    m_flushed.notify_all();
}

}  // namespace nbcb::internal

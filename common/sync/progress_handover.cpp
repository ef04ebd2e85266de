/*
 * Texts cross between the threads under a mutex, while the result and the done flag are atomics,
 * so polling for the end does not wait on an append.
 */
#include "common/sync/progress_handover.h"

#include <utility>

void CNBProgressHandover::Append(std::string text) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_texts.push_back(std::move(text));
}

void CNBProgressHandover::Finish(int32_t result) {
    m_nResult.store(result, std::memory_order_release);
    // Stored after the result: a reader that sees done then also sees this run's result.
    m_bDone.store(true, std::memory_order_release);
}

std::vector<std::string> CNBProgressHandover::TakeTexts() {
    std::vector<std::string> taken;
    std::lock_guard<std::mutex> lock(m_mutex);
    taken.swap(m_texts);
    return taken;
}

void CNBProgressHandover::Reset() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_texts.clear();
    m_nResult.store(0, std::memory_order_release);
    m_bDone.store(false, std::memory_order_release);
}

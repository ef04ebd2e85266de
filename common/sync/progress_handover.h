#pragma once
// CNBProgressHandover: how a worker thread hands its progress texts and its
// result to the user-interface thread without touching a widget. The worker
// appends texts and finishes once; the user-interface thread drains the
// texts from a timer and reads the result after IsDone.
//
//     // worker                          // user-interface thread, on a timer
//     handover.Append("Connecting...");  for (auto& text : handover.TakeTexts()) { Show(text); }
//     handover.Finish(0);                if (handover.IsDone()) { worker.join(); ... }

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

class CNBProgressHandover {
public:
    CNBProgressHandover() = default;
    CNBProgressHandover(const CNBProgressHandover&) = delete;
    CNBProgressHandover& operator=(const CNBProgressHandover&) = delete;

    // Worker side. Texts appended after Finish are still handed over.
    void Append(std::string text);
    // Stores the result, then marks the hand-over done.
    void Finish(int32_t result);

    // User-interface side: every text appended since the last call, oldest
    // first.
    std::vector<std::string> TakeTexts();
    bool IsDone() const { return m_bDone.load(std::memory_order_acquire); }
    // Meaningful once IsDone.
    int32_t GetResult() const { return m_nResult.load(std::memory_order_acquire); }
    // Empties the texts and clears done, for another run.
    void Reset();

private:
    std::mutex m_mutex;
    std::vector<std::string> m_texts;
    std::atomic<int32_t> m_nResult{0};
    std::atomic<bool> m_bDone{false};
};

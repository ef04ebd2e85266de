#pragma once
// CNBReportWorkerThread: runs one report transformation (CPlotwright) on a
// thread of its own, so that the connection thread can keep the client
// informed meanwhile. One worker per user session:
//
//     CPlotwright plotwright;
//     if (worker.Start(&plotwright, xmlPath, xslPath, outputName, hasCharts)) {
//         while (!worker.IsFinished()) { ...send progress... }
//     }
//     worker.WaitForFinish();
//     if (worker.GetResult() != 0) { ...plotwright.GetErrorText()... }
//
// The module belongs to the caller and must outlive the run. Between Start
// and the finished flag the caller touches none of the run's texts.
//
// A Start that cannot create its thread sets the finished flag and the result
// 255 itself, so a caller waiting for the flag never waits for nothing; an
// idle worker counts as finished for the same reason.

#include <atomic>
#include <cstdint>
#include <functional>
#include <thread>
#include <utility>

#include "common/nb_string.h"
#include "common/sync/mutex_mgr.h"

class CPlotwright;

class CNBReportWorkerThread {
public:
    // The result of a run that threw, and of a Start that failed.
    static constexpr uint8_t kResultFailed = 255;
    // How long WaitForFinish looks for the finished flag by default. The
    // module's helper process is killed at its own wall-clock limit well before.
    static constexpr int32_t kDefaultFinishWaitMs = 15 * 60 * 1000;

    CNBReportWorkerThread() = default;
    // Waits for a running thread to end (the module's run is itself bounded).
    ~CNBReportWorkerThread();
    CNBReportWorkerThread(const CNBReportWorkerThread&) = delete;
    CNBReportWorkerThread& operator=(const CNBReportWorkerThread&) = delete;

    // True when the thread was created. False (logged with the system's error
    // number) when it could not be: then the finished flag is set and the
    // result is 255. Also false, and logged with EBUSY, while the previous
    // run of this worker has not finished; that run is left alone.
    bool Start(CPlotwright* module, const CNBString& xmlPath, const CNBString& styleSheetPath,
               const CNBString& outputName, bool hasCharts);
    // The thread's work: one GenerateReport when a module is set; the
    // finished flag is set last in every case.
    void Run();

    // Sets the stop request and waits until the finished flag is set, at most
    // the finish-wait bound; false (logged) when the bound passed first. A
    // finished run's thread is joined here.
    bool WaitForFinish();

    bool IsFinished() const { return m_bFinished.load(std::memory_order_acquire); }
    // Meaningful once IsFinished.
    uint8_t GetResult() const { return m_nResult.load(std::memory_order_acquire); }
    bool IsStopRequested();
    void SetFinishWaitMs(int32_t ms) { m_nFinishWaitMs = ms; }

    // Seams for tests, set before Start. CPlotwright::GenerateReport is not
    // virtual, so the module's call is replaceable here; it may throw (Run
    // catches everything). Function objects rather than virtual operations,
    // so that the destructor's join never races a derived class's teardown.
    using GenerateFunction = std::function<uint8_t(CPlotwright& module, const CNBString& xmlPath,
                                                   const CNBString& styleSheetPath,
                                                   const CNBString& outputName, bool hasCharts)>;
    void SetGenerateFunction(GenerateFunction generate) { m_generate = std::move(generate); }
    // Answers 0 to let the thread be created, or the error number of a
    // creation that failed.
    using ThreadCreationCheck = std::function<int32_t()>;
    void SetThreadCreationCheck(ThreadCreationCheck check) { m_checkCreation = std::move(check); }

private:
    uint8_t GenerateReport();
    // Starts m_thread on ReportWorkerThreadProc; 0 or the system error number.
    int32_t CreateThread();

    bool m_bStopRequest = false;  // guarded by m_mutexNBWorkerThread
    // An idle worker has nothing to wait for.
    std::atomic<bool> m_bFinished{true};
    CPlotwright* m_pModule = nullptr;
    CNBString m_strXmlPath;
    CNBString m_strStyleSheetPath;
    CNBString m_strOutputName;
    bool m_bHasCharts = false;
    std::atomic<uint8_t> m_nResult{0};
    CNBConditionMutex m_mutexNBWorkerThread;
    int32_t m_nFinishWaitMs = kDefaultFinishWaitMs;
    GenerateFunction m_generate;
    ThreadCreationCheck m_checkCreation;
    std::thread m_thread;
};

// The thread procedure: runs the given worker (nothing for null); returns 0.
uint32_t ReportWorkerThreadProc(void* worker);

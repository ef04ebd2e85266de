/*
 * Runs one report transformation at a time on a std::thread while the starting thread polls for
 * its end. Start stores the run's arguments in members, lowers the finished flag and creates the
 * thread; Run makes the module call, stores the result and raises the flag last. WaitForFinish
 * polls that flag and then joins. Two atomics, written with release and read with acquire, carry
 * the outcome between the threads, while the stop request is guarded by the mutex.
 */
#include "model/reports/report_worker.h"

#include <cerrno>
#include <chrono>
#include <string>
#include <system_error>

#include "common/log_hook.h"
#include "platform/plotwright/plotwright.h"

namespace {

constexpr int32_t kStopLockTimeoutMs = 10000;
constexpr int32_t kFinishPollMs = 10;

void LogThreadCreationError(int32_t errorNumber) {
    CNBString text;
    text.Format(128, "An error [%d] occurred creating a worker thread for the Nimbra server.",
                errorNumber);
    LogServerMessage(kLogSevereError, text.GetText(), errorNumber);
}

}  // namespace

uint32_t ReportWorkerThreadProc(void* worker) {
    if (worker != nullptr) {
        static_cast<CNBReportWorkerThread*>(worker)->Run();
    }
    return 0;
}

CNBReportWorkerThread::~CNBReportWorkerThread() {
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

bool CNBReportWorkerThread::Start(CPlotwright* module, const CNBString& xmlPath,
                                  const CNBString& styleSheetPath, const CNBString& outputName,
                                  bool hasCharts) {
    // A thread stays joinable after its procedure has returned. Assigning a new std::thread over a
    // joinable one calls std::terminate, so a finished run is joined here before CreateThread.
    if (m_thread.joinable()) {
        if (!IsFinished()) {
            // The running thread still reads this run's texts.
            LogThreadCreationError(EBUSY);
            return false;
        }
        m_thread.join();
    }
    {
        CNBMutexMgr guard(&m_mutexNBWorkerThread);
        if (guard.GetLock(kStopLockTimeoutMs)) {
            m_bStopRequest = false;
        }
    }
    // Lowered before the thread exists: done afterwards, it could overwrite the true set by a
    // quick run and leave a waiter polling until its bound.
    m_bFinished.store(false, std::memory_order_release);
    m_pModule = module;
    m_strXmlPath = xmlPath;
    m_strStyleSheetPath = styleSheetPath;
    m_strOutputName = outputName;
    m_bHasCharts = hasCharts;

    const int32_t error = CreateThread();
    if (error == 0) {
        return true;
    }
    LogThreadCreationError(error);
    // The result goes in before the flag, so a reader that sees the flag also sees 255.
    m_nResult.store(kResultFailed, std::memory_order_release);
    m_bFinished.store(true, std::memory_order_release);
    return false;
}

int32_t CNBReportWorkerThread::CreateThread() {
    if (m_checkCreation) {
        if (const int32_t error = m_checkCreation(); error != 0) {
            return error;
        }
    }
    try {
        m_thread = std::thread(ReportWorkerThreadProc, this);
        return 0;
    } catch (const std::system_error& e) {
        // Start takes 0 for success, so an exception that carries code 0 is reported as EAGAIN
        // instead.
        return e.code().value() != 0 ? e.code().value() : EAGAIN;
    } catch (...) {
        return ENOMEM;
    }
}

uint8_t CNBReportWorkerThread::GenerateReport() {
    if (m_generate) {
        return m_generate(*m_pModule, m_strXmlPath, m_strStyleSheetPath, m_strOutputName,
                          m_bHasCharts);
    }
    return m_pModule->GenerateReport(m_strXmlPath.GetText(), m_strStyleSheetPath.GetText(),
                                     m_strOutputName.GetText(), m_bHasCharts);
}

void CNBReportWorkerThread::Run() {
    // Without a module the result keeps its earlier value: 3 after a run that gave 3, or 0 on a
    // fresh worker.
    if (m_pModule != nullptr) {
        try {
            m_nResult.store(GenerateReport(), std::memory_order_release);
        } catch (...) {
            m_nResult.store(kResultFailed, std::memory_order_release);
            LogServerMessage(kLogError,
                             "An exception occurred while transforming report XML.  This may be "
                             "caused by invalid syntax in the report stylesheet.");
        }
    }
    m_bFinished.store(true, std::memory_order_release);
}

bool CNBReportWorkerThread::IsStopRequested() {
    CNBMutexMgr guard(&m_mutexNBWorkerThread);
    return guard.GetLock(kStopLockTimeoutMs) && m_bStopRequest;
}

bool CNBReportWorkerThread::WaitForFinish() {
    {
        CNBMutexMgr guard(&m_mutexNBWorkerThread);
        if (guard.GetLock(kStopLockTimeoutMs)) {
            m_bStopRequest = true;
        } else {
            LogServerMessage(kLogError, "An error occurred locking m_mutexNBWorkerThread.");
        }
    }
    m_mutexNBWorkerThread.Signal();

    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(m_nFinishWaitMs);
    // The flag is tested before the deadline, so a finished or idle worker succeeds even with a
    // bound of 0. After a timeout the thread stays joinable, for a later call or the destructor to
    // join.
    while (!IsFinished()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            CNBString text;
            text.Format(128, "The report worker did not finish within %d ms.", m_nFinishWaitMs);
            LogServerMessage(kLogError, text.GetText());
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(kFinishPollMs));
    }
    if (m_thread.joinable()) {
        m_thread.join();  // the thread returns right after setting the flag
    }
    return true;
}

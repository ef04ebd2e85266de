/*
 * Runs timed maintenance rounds against a CKHMaintContext and answers discovery probes, each on a
 * thread of its own. The maintenance loop wakes, fetches the posted reasons and hands them with
 * the current time to RunRound, which compares that time with its stored due times. The probe loop
 * looks at a stop flag between short waits. Both owners join their thread in the destructor,
 * because the loops use the owner's members.
 */
#include "accountserver/app/kh_background_threads.h"

#include "accountserver/protocol/keyholm_server_probe.h"
#include "common/log_hook.h"
#include "serverbase/app/peer_log_limiter.h"

int32_t CKHMaintContext::LocalSecondsOfDay(const CHVDateTime& time) {
    CHVDateTime local;
    time.ToLocal(local);
    return local.GetSecondsOfDay();
}

bool CMaintThreadKHServerProcessing::IsDue(const CHVDateTime& when, const CHVDateTime& now) {
    return !when.IsSet() || when.Compare(now, true) <= 0;
}

// Pool validation first falls due one whole period after the start: with 2 minutes, a start at
// 01:59 gives 02:01. Clean-up and expiry are due at once even when the options cannot be read,
// because IsDue takes an unset time as due.
void CMaintThreadKHServerProcessing::Begin(const CHVDateTime& now) {
    m_nPoolMinutes = m_context.ReadPoolValidationMinutes();
    m_nextPoolValidation = now;
    m_nextPoolValidation.AddSeconds(m_nPoolMinutes, 60);
    if (ReloadOptions()) {
        m_nextCleanup = now;
        m_nextExpiryCheck = now;
    }
}

bool CMaintThreadKHServerProcessing::ReloadOptions() {
    try {
        return m_context.ReadKHDbOptions(m_options);
    } catch (...) {
        return false;
    }
}

// Each task has its own try block, and its timer moves on after a throw too, so a failing task
// does not keep the later ones from running.
void CMaintThreadKHServerProcessing::RunRound(const CHVDateTime& now, bool reloadOptions,
                                              bool validateNow) {
    if (reloadOptions) {
        ReloadOptions();
    }
    if (IsDue(m_nextExpiryCheck, now)) {
        try {
            m_context.CheckUserPasswordsForExpiration();
        } catch (...) {
        }
        // An hour after the due time, or after now when there was none.
        if (!m_nextExpiryCheck.IsSet()) {
            m_nextExpiryCheck = now;
        }
        // Counted from the due time, so a late round does not shift the hour: due at 01:59 and run
        // at 02:00, it is next due at 02:59.
        m_nextExpiryCheck.AddSeconds(kExpirySeconds, 1);
    }
    if (IsDue(m_nextCleanup, now)) {
        try {
            m_context.KillInactiveThreads();
        } catch (...) {
        }
        m_nextCleanup = now;
        m_nextCleanup.AddSeconds(kCleanupSeconds, 1);
    }
    if (IsDue(m_nextLDAPSyncCheck, now) && m_options.GetLDAPSyncTime().IsSet()) {
        const int32_t nowSeconds = m_context.LocalSecondsOfDay(now);
        const int32_t syncSeconds = m_context.LocalSecondsOfDay(m_options.GetLDAPSyncTime());
        const int32_t late = nowSeconds - syncSeconds;
        // With a sync time of 02:00 (7200), a round at 02:10 (7800) is 600 s late and resyncs; one
        // at 03:05 is 3900 s late and leaves the check due.
        if (late > 0 && late < kSyncWindowSeconds) {
            try {
                m_context.ResyncLDAPUsers();
            } catch (...) {
            }
            CHVDateTime next = now;
            // Goes back to 00:00 UTC and then on by whole days, so a run on the 10th at 02:10 with
            // a frequency of 1 gives the 11th at 00:00.
            next.AddSeconds(-now.GetSecondsOfDay(), 1);
            next.AddDays(m_options.GetLDAPSyncFrequency());
            m_nextLDAPSyncCheck = next;
        }
    }
    if (validateNow || IsDue(m_nextPoolValidation, now)) {
        try {
            m_context.ValidateConnections(m_nPoolMinutes);
        } catch (...) {
        }
        m_nextPoolValidation = now;
        m_nextPoolValidation.AddSeconds(m_nPoolMinutes, 60);
    }
}

CMaintThreadKHServerInterface::~CMaintThreadKHServerInterface() {
    ShutdownAndJoin();
}

bool CMaintThreadKHServerInterface::SpawnMaintThread() {
    try {
        m_thread = std::thread([this] { MaintenanceThreadLoop(); });
        return true;
    } catch (...) {
        LogServerMessage(kLogSevereError,
                         "An error occurred creating a maintenance thread for the Keyholm.");
        return false;
    }
}

void CMaintThreadKHServerInterface::ShutdownAndJoin() {
    // A second call finds nothing to join and returns, so the destructor may follow an explicit
    // call. Shutdown has to come first, or the join would wait for a loop that nobody told to end.
    if (m_thread.joinable()) {
        Shutdown();
        m_thread.join();
    }
}

void CMaintThreadKHServerInterface::FetchAndClearReasons(bool& reload, bool& validate) {
    TakeReasons({{&m_bReloadOptionsReason, &reload}, {&m_bValidatePoolReason, &validate}});
}

void CMaintThreadKHServerInterface::MaintenanceThreadLoop() {
    // The due times and options live on this thread's stack and need no lock; other threads
    // influence them only through the posted reasons.
    CMaintThreadKHServerProcessing processing(m_context);
    processing.Begin(CHVDateTime(CHVBaseDateTime::kKindNow));
    while (WaitForRequest(kWaitMs) != 0) {
        SetRunning(true);
        bool reload = false;
        bool validate = false;
        FetchAndClearReasons(reload, validate);
        NBPeerLogLimiter().WriteHeldCounts();
        processing.RunRound(CHVDateTime(CHVBaseDateTime::kKindNow), reload, validate);
        SetRunning(false);
    }
}

CKHBroadcastThreadState::~CKHBroadcastThreadState() {
    Stop();
}

bool CKHBroadcastThreadState::Start(int32_t port, const char* address, PortText portText) {
    // Both flags are reset before the thread exists. Done afterwards, this could wipe out the new
    // loop's own finished mark, and a stop left from an earlier run could end the loop at once.
    m_bStopRequest.store(false);
    m_bFinished.store(false);
    try {
        m_thread = std::thread(&CKHBroadcastThreadState::BroadcastThreadLoop, this, port,
                               std::string(address != nullptr ? address : ""), std::move(portText));
        return true;
    } catch (...) {
        m_bFinished.store(true);
        LogServerMessage(kLogSevereError,
                         "An error occurred creating a broadcast thread for the keyholm.");
        return false;
    }
}

void CKHBroadcastThreadState::Stop() {
    m_bStopRequest.store(true);
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

void CKHBroadcastThreadState::BroadcastThreadLoop(int32_t port, std::string address,
                                                  PortText portText) {
    // One socket for the thread's life, waited on in short rounds, so that a
    // stop is seen within a round.
    CKeyholmServerProbe probe;
    if (!probe.Open(port, address.empty() ? nullptr : address.c_str())) {
        CNBString text;
        text.Format(160, "Keyholm could not open the discovery port %d; probes are not answered.",
                    port);
        LogServerMessage(kLogWarning, text.GetText());
    }
    while (!m_bStopRequest.load()) {
        // A port that failed to open is not tried again; the thread sleeps in rounds until Stop,
        // and IsFinished stays false until then.
        if (!probe.IsOpen()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(kRoundMs));
            continue;
        }
        probe.AnswerProbe(portText().c_str(), kRoundMs);
    }
    m_bFinished.store(true);
}

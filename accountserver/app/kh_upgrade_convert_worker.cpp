#include "accountserver/app/kh_upgrade_convert_worker.h"

#include <chrono>
#include <climits>
#include <cstdlib>
#include <string>
#include <thread>

#include "accountserver/database/keyholm_db.h"
#include "accountserver/database/keyholm_db_converter.h"
#include "common/log_hook.h"
#include "model/serverdb/server_db_location.h"
#include "serverbase/tables/connection_types.h"

namespace nb_kh_upgrade_convert_worker {
namespace {

constexpr char kAnotherConversion[] =
    "Another conversion in process has been detected. Try again later.";
constexpr char kConversionNotStarted[] = "The conversion process could not be started.";

// The same folder when both resolve to it.
bool SameFolder(const char* left, const char* right) {
    char a[PATH_MAX];
    char b[PATH_MAX];
    if (left == nullptr || right == nullptr || *left == '\0' || *right == '\0') {
        return false;
    }
    return ::realpath(left, a) != nullptr && ::realpath(right, b) != nullptr &&
           std::string(a) == std::string(b);
}

}  // namespace
}  // namespace nb_kh_upgrade_convert_worker

using namespace nb_kh_upgrade_convert_worker;

CKHUpgradeConvertWorkerThread::CKHUpgradeConvertWorkerThread(CKHConversionHost& host)
    : m_host(host) {}

CKHUpgradeConvertWorkerThread::~CKHUpgradeConvertWorkerThread() {
    // The job reaches this object's members: it ends before they go.
    WaitForWorkerToFinish();
}

// ---- Automatic upgrade ---------------------------------------------------------

bool CKHUpgradeConvertWorkerThread::StartAutoUpgrade(const char* directory) {
    std::lock_guard<std::mutex> guard(m_startMutex);
    if (!IsFinished()) {
        LogServerMessage(kLogError,
                         "Another upgrade in process has been detected. Try again later.");
        m_nResult.store(1);
        return false;
    }
    auto source = std::make_shared<CServerDbLocation>();
    source->m_nType = CServerDbLocation::kNative;
    source->m_strDirectory.Assign(directory != nullptr ? directory : "");
    m_nResult.store(1);
    if (!StartWorkerThread(
            [this, source](CHVUpgradeConvertWorkerThread&) { PerformAutoUpgrade(source.get()); })) {
        LogServerMessage(kLogError, "The upgrade process could not be started.");
        return false;
    }
    return true;
}

void CKHUpgradeConvertWorkerThread::PerformAutoUpgrade(const CServerDbLocation* source) {
    m_nResult.store(1);
    if (source == nullptr) {
        LogServerMessage(kLogSevereError,
                         "Keyholm database automatic upgrade failed because: an invalid server "
                         "location object was encountered.");
    } else if (!IsNativeConnectionType(source->m_nType)) {
        LogServerMessage(kLogSevereError,
                         "Keyholm database automatic upgrade failed because: the type was not "
                         "CodeBase format.");
    } else if (source->m_strDirectory.IsEmpty()) {
        LogServerMessage(kLogSevereError,
                         "Keyholm database automatic upgrade failed because: the location was "
                         "not CodeBase format.");
    } else {
        CKeyholmDbConverter converter(m_host.GetConversionDbHost());
        m_nResult.store(converter.PerformUpgrade(source->m_strDirectory));
    }
}

// ---- Conversion ----------------------------------------------------------------

bool CKHUpgradeConvertWorkerThread::StartServerDbConversion(const CServerDbLocation& source,
                                                            const CServerDbLocation& destination,
                                                            bool useConverted,
                                                            const char* adminName,
                                                            CNBString& text) {
    std::lock_guard<std::mutex> guard(m_startMutex);
    if (!IsFinished()) {
        text.Assign(kAnotherConversion);
        return false;
    }
    auto from = std::make_shared<CServerDbLocation>();
    auto to = std::make_shared<CServerDbLocation>();
    source.CopyTo(*from);
    destination.CopyTo(*to);
    if (IsNativeConnectionType(to->m_nType)) {
        // Only a native database in use has a directory to keep clear of.
        CKeyholmDB& live = m_host.GetConversionServerDb();
        CNBString normalized;
        if (!CKeyholmDbConverter::CheckNativeDestination(
                to->m_strDirectory,
                IsNativeConnectionType(live.GetConnectionType()) ? live.GetLocationText()
                                                                 : CNBString(),
                normalized, text)) {
            return false;
        }
        to->m_strDirectory.AssignString(normalized);
    }
    m_bUseConverted = useConverted;
    m_strAdminName.Assign(adminName != nullptr ? adminName : "");
    if (!m_host.WaitForActiveSessions(text)) {
        return false;
    }
    bool started = TouchStatusTime();
    if (started) {
        SetStatusCode(kStatusInProgress);
        started = StartWorkerThread([this, from, to](CHVUpgradeConvertWorkerThread&) {
            PerformServerDbConversion(from.get(), to.get());
        });
    }
    if (!started) {
        // WaitForActiveSessions marked the database: users may log on again.
        m_host.GetConversionServerDb().ClearStatusFlags(
            CConfigurableBackendServerDb::kStatusConverting);
        text.Assign(kConversionNotStarted);
        return false;
    }
    return true;
}

bool CKHUpgradeConvertWorkerThread::BeginConversion() {
    if (!TouchStatusTime()) {
        return false;
    }
    SetStatusCode(kStatusInProgress);
    // The database is about to move: the log writes to the start-up log.
    m_host.SetStartupLogOnly(true);
    CKeyholmDB& database = m_host.GetConversionServerDb();
    database.SetPrivilegedAdminName(m_strAdminName.GetText());
    database.OrStatusFlags(CConfigurableBackendServerDb::kStatusConverting);
    m_bConverting.store(true);
    return true;
}

int32_t CKHUpgradeConvertWorkerThread::RunConverter(const CServerDbLocation& source,
                                                    const CServerDbLocation& destination) {
    CKeyholmDbConverter converter(m_host.GetConversionDbHost());
    CKeyholmDB& live = m_host.GetConversionServerDb();
    // The running native database allows no second context: it is read
    // through the live object.
    if (IsNativeConnectionType(source.m_nType) &&
        IsNativeConnectionType(live.GetConnectionType()) &&
        SameFolder(source.m_strDirectory.GetText(), live.GetLocationText().GetText())) {
        converter.SetLiveSource(&live, m_host.GetConversionLockState());
    }
    return converter.ConvertServerDb(source, destination, this);
}

void CKHUpgradeConvertWorkerThread::PerformServerDbConversion(
    const CServerDbLocation* source, const CServerDbLocation* destination) {
    CNBString text(
        "The keyholm database conversion failed.  Check the KHStartup.log in the keyholm "
        "application directory for more detailed information.");
    int32_t code = kStatusFailed;
    try {
        if (source == nullptr || destination == nullptr) {
            LogServerMessage(kLogError,
                             "Manual keyholm database conversion failed because the from and/or "
                             "to location was not set.");
        } else if (BeginConversion() && RunConverter(*source, *destination) == 0) {
            code = kStatusSucceeded;
            text.Assign("The keyholm database was converted successfully.");
        }
    } catch (...) {
        LogUnexpectedError(kLogError, "CKHUpgradeConvertWorkerThread::PerformServerDbConversion", 0,
                           nullptr);
        code = kStatusFailed;
    }
    m_nResult.store(code == kStatusSucceeded ? 0 : 1);
    SetStatusText(text.GetText(), code);
    try {
        FinishServerDbConversion(destination);
    } catch (...) {
        // Whatever went wrong, the users get their database back.
        CleanUpAfterConversion();
    }
    m_bConverting.store(false);
}

void CKHUpgradeConvertWorkerThread::CleanUpAfterConversion() {
    CKeyholmDB& database = m_host.GetConversionServerDb();
    database.ClearStatusFlags(CConfigurableBackendServerDb::kStatusConverting);
    database.SetPrivilegedAdminName("");
    m_host.SetStartupLogOnly(false);
}

void CKHUpgradeConvertWorkerThread::FinishServerDbConversion(const CServerDbLocation* destination) {
    int32_t code = 0;
    CNBString lines;
    // The lines stay for the administration program's next poll.
    if (!GetStatus(code, lines, false)) {
        LogServerMessage(kLogError, "Unable to retreive the post conversion status.");
        code = kStatusFailed;
    }
    if (code != kStatusSucceeded || !m_bUseConverted) {
        CleanUpAfterConversion();
        return;
    }
    if (destination == nullptr) {
        LogServerMessage(kLogError,
                         "An invalid destination location was encountered when trying to save "
                         "the keyholm database location object.");
        CleanUpAfterConversion();
        return;
    }
    // The privileged name stays and the log keeps to the start-up log: the
    // old database is closed for users until the restart.
    CNBString reason;
    if (m_host.SaveConvertedServerDbLocation(*destination, reason)) {
        m_host.SetLocationChangedFlag();
        m_host.GetConversionServerDb().ClearStatusFlags(
            CConfigurableBackendServerDb::kStatusConverting);
    } else {
        CNBString line("Unable to change the keyholm database location.  ");
        line.AppendString(reason);
        LogServerMessage(kLogError, line.GetText());
    }
}

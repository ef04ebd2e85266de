/*
 * Lends database connections to holders, with one manager per RDBMS definition and one lock around
 * them all. The pool finds the manager by definition id; the manager keeps lent and idle
 * connections in two lists and opens new ones on demand up to the definition's maximum. A lent
 * connection stays owned by the in-use list while the borrower has a plain pointer, so it has to
 * come back through ReturnDBConnection. Validation takes idle connections out under the lock,
 * tests them without it and puts them back under it. Manager and list code does not guard its own
 * state and relies on the pool's lock.
 */
#include "serverbase/database/connection_pool.h"

#include <algorithm>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

#include "common/log_hook.h"
#include "common/registry/nb_registry.h"
#include "model/serverdb/rdbms_connection.h"
#include "serverbase/rdbms/qt_db_connection.h"
#include "serverbase/tables/connection_types.h"
#include "serverbase/tables/db_connection.h"

namespace {

// The pool's formatted sentences are cut to their buffer (with terminator).
constexpr size_t kLogRoom = 256;
constexpr size_t kReinitLogRoom = 100;

// Formats into a fixed buffer and logs the result. The smaller of room and the buffer size limits
// the write, and vsnprintf counts the terminator in it, so a room of 100 keeps at most 99
// characters; longer text is cut, not refused.
__attribute__((format(printf, 3, 4))) void LogFormatted(int32_t kind, size_t room,
                                                        const char* format, ...) {
    char text[kLogRoom];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, room < sizeof text ? room : sizeof text, format, args);
    va_end(args);
    LogServerMessage(kind, text);
}

// At 12:00, 5 minutes give 11:55; a stamp earlier than the result is older than the interval.
CHVDateTime MinutesAgo(int32_t minutes) {
    CHVDateTime cutOff;
    cutOff.SetNow();
    cutOff.AddMinutes(-static_cast<double>(minutes));
    return cutOff;
}

// Takes the connection by value, so the caller gives it up and it is deleted on return, after
// Uninitialize has run. Null is accepted and does nothing.
void CloseAndDelete(std::unique_ptr<CDbConnection> connection) {
    if (connection) {
        connection->Uninitialize();
    }
}

// Loads the settings afresh on every call. A missing, zero or negative value comes back as 0, so
// callers can treat 0 as not set.
int32_t ReadPositiveServerSetting(const char* name) {
    CNBRegistry settings(NBProgram::kIssueServer);
    settings.Load();
    CNBString value;
    if (!settings.GetValue(name, value, 0)) {
        return 0;
    }
    const int32_t number = value.ParseLong();
    return number > 0 ? number : 0;
}

}  // namespace

// ---- CDBConnectionList ----------------------------------------------------

bool CDBConnectionList::Append(std::unique_ptr<CDbConnection> connection) {
    // The base list stores bare pointer values, so ownership is let go only after the item is in.
    // If adding fails, the parameter still owns the connection and deletes it on return; the
    // caller has given it up in either case.
    if (!connection || !AppendItem(reinterpret_cast<ListValue>(connection.get()))) {
        return false;
    }
    connection.release();
    return true;
}

std::unique_ptr<CDbConnection> CDBConnectionList::TakeFirst() {
    if (GetCount() == 0) {
        return nullptr;
    }
    std::unique_ptr<CDbConnection> first(GetAt(1));
    RemoveItems(1, 1);
    return first;
}

// Searches by address and never looks into the given pointer, so one that is not in this list just
// gives null. The pool relies on that when it tries the orphans first.
std::unique_ptr<CDbConnection> CDBConnectionList::Take(CDbConnection* connection) {
    for (ArrayIndexT i = 1; i <= GetCount(); ++i) {
        if (GetAt(i) == connection) {
            RemoveItems(1, i);
            return std::unique_ptr<CDbConnection>(connection);
        }
    }
    return nullptr;
}

bool CDBConnectionList::InsertAt(ArrayIndexT index, std::unique_ptr<CDbConnection> connection) {
    ListValue slot = reinterpret_cast<ListValue>(connection.get());
    if (!connection || InsertItems(1, index, &slot, sizeof slot) == 0) {
        return false;
    }
    connection.release();
    return true;
}

void CDBConnectionList::DeleteAt(ArrayIndexT index) {
    std::unique_ptr<CDbConnection> connection(GetAt(index));
    if (connection) {
        RemoveItems(1, index);
    }
}

void CDBConnectionList::DeleteAll() {
    for (ArrayIndexT i = GetCount(); i >= 1; --i) {
        delete GetAt(i);
    }
    RemoveAllItems();
}

// ---- CDBConnectionListComparator -------------------------------------------

int32_t CDBConnectionListComparator::CompareConnections(const CDbConnection* a,
                                                        const CDbConnection* b) {
    // A missing connection and one without a stamp count alike and sort ahead of stamped ones, so
    // the order is unset, 12:05, 12:00. Validation depends on the oldest ending up last.
    const CHVDateTime* stampA =
        a != nullptr && a->GetTimeStamp().IsSet() ? &a->GetTimeStamp() : nullptr;
    const CHVDateTime* stampB =
        b != nullptr && b->GetTimeStamp().IsSet() ? &b->GetTimeStamp() : nullptr;
    if (stampA == nullptr || stampB == nullptr) {
        return stampA == stampB ? 0 : (stampA == nullptr ? -1 : 1);
    }
    // The later first.
    return -CompareDateTimes(stampA, stampB, true);
}

int32_t CDBConnectionListComparator::Compare(const void* a, const void* b, uint32_t,
                                             uint32_t) const {
    return CompareConnections(*static_cast<CDbConnection* const*>(a),
                              *static_cast<CDbConnection* const*>(b));
}

// ---- CDBConnectionManager --------------------------------------------------

CDBConnectionManager::CDBConnectionManager(CDBConnectionPool* pool,
                                           const CNBDbRDBMSConnection* definition)
    : m_pPool(pool) {
    // Without a definition the id reads -1 and both limits 0, so the manager lends nothing and
    // GetDBConnection ends with kDbStatusNoConnection.
    if (definition != nullptr) {
        SetDefinition(*definition);
    }
}

CDBConnectionManager::~CDBConnectionManager() = default;

int32_t CDBConnectionManager::GetDefinitionID() const {
    return m_pDefinition ? m_pDefinition->GetRecordID() : -1;
}

int32_t CDBConnectionManager::GetTotalCount() const {
    // Includes connections that are out for validation, because they come back: with 2 lent, 1
    // idle and 2 being checked the total is 5, and a maximum of 5 allows no new one meanwhile.
    return static_cast<int32_t>(m_inUse.GetCount() + m_available.GetCount()) + m_nValidating;
}

int32_t CDBConnectionManager::GetMinimum() const {
    return m_pDefinition ? m_pDefinition->m_nMinConnections : 0;
}

int32_t CDBConnectionManager::GetMaximum() const {
    return m_pDefinition ? m_pDefinition->m_nMaxConnections : 0;
}

std::string CDBConnectionManager::DisplayedDataSource() const {
    return RDBMSDataSourceDisplayName(m_pDefinition ? m_pDefinition->m_strDataSource.GetText()
                                                    : "");
}

bool CDBConnectionManager::DefinitionDiffers(const CNBDbRDBMSConnection& definition) const {
    if (!m_pDefinition) {
        return true;
    }
    const CNBDbRDBMSConnection& held = *m_pDefinition;
    // The limits are left out of the comparison, so a new minimum or maximum alone does not make
    // UpdateManager close the open connections.
    return held.GetConnectionKind() != definition.GetConnectionKind() ||
           held.m_strDataSource.CompareString(definition.m_strDataSource, true) != 0 ||
           held.m_strHostName.CompareString(definition.m_strHostName, true) != 0 ||
           held.m_strPort.CompareString(definition.m_strPort, true) != 0 ||
           held.m_strUserName.CompareString(definition.m_strUserName, true) != 0 ||
           held.m_strPassword.CompareString(definition.m_strPassword, true) != 0 ||
           held.m_strOptions.CompareString(definition.m_strOptions, true) != 0;
}

bool CDBConnectionManager::SetDefinition(const CNBDbRDBMSConnection& definition) {
    // Open connections were made with the old settings, so they go first; while one is lent, the
    // new definition is refused and the old one stays. The definition is cloned below, so the
    // caller's object may change or go afterwards.
    if (!FreeResources()) {
        return false;
    }
    std::unique_ptr<CNBDbRDBMSConnection> copy = definition.Clone();
    if (!copy) {
        return false;
    }
    m_pDefinition = std::move(copy);
    m_bLogFailures = true;
    return true;
}

bool CDBConnectionManager::FreeResources() {
    // Holders have plain pointers to lent connections, so nothing is freed while one is out.
    if (m_inUse.GetCount() > 0) {
        return false;
    }
    m_available.DeleteAll();
    m_strConnUUID.Empty();
    m_nNameCounter = 0;
    // Forgetting the batch id disowns connections still out for validation: the pool then finds no
    // manager waiting for that batch, and they are closed with it.
    m_nValidationBatch = 0;
    m_nValidating = 0;
    return true;
}

void CDBConnectionManager::TrimToMaximum() {
    // Closes idle connections only. With a maximum of 2, 3 lent and 1 idle, the idle one goes and
    // the total stays at 3, since lent ones cannot be taken from their holders.
    while (GetTotalCount() > GetMaximum() && m_available.GetCount() > 0) {
        CloseAndDelete(m_available.TakeFirst());
    }
}

// Tries idle connections first and opens another only when none is usable and the maximum allows
// it. With limits 1 and 5, the first call finds a total of 0, opens one and lends it; a second
// call while that is out finds none idle and 1 < 5, so it opens another. The status starts as
// kDbStatusNoConnection, which stands when the maximum is lent out.
CDbConnection* CDBConnectionManager::GetDBConnection(uint8_t& status) {
    status = kDbStatusNoConnection;
    if (GetTotalCount() < GetMinimum()) {
        // The shortfall is worked out once, as each connection created raises the total. The first
        // failure ends the loop, so an unreachable server is not tried again for every missing
        // connection.
        for (int32_t n = GetMinimum() - GetTotalCount(); n > 0; --n) {
            if (CreateNewAvailDBConnection() == nullptr) {
                break;
            }
        }
    } else if (GetTotalCount() > GetMaximum()) {
        TrimToMaximum();
    }

    while (m_available.GetCount() > 0) {
        std::unique_ptr<CDbConnection> connection = m_available.TakeFirst();
        // A closed or invalid connection is re-opened before it is lent. If that fails, continue
        // destroys it through the unique_ptr, which lowers the total and leaves room for a new one
        // below.
        if (!connection->IsOpen() || connection->IsInvalid()) {
            if (!connection->Initialize()) {
                LogFormatted(kLogError, kReinitLogRoom,
                             "Unable to reinitialize invalid DB connection for RDBMS definition "
                             "ID %d.",
                             static_cast<int>(connection->GetDefinitionID()));
                status = kDbStatusUnreachable;
                continue;
            }
            connection->SetInvalid(false);
            connection->SetTimeStampNow();
        }
        CDbConnection* lent = connection.get();
        if (!m_inUse.Append(std::move(connection))) {
            continue;
        }
        status = kDbStatusSuccess;
        return lent;
    }

    if (GetTotalCount() < GetMaximum()) {
        if (CreateNewAvailDBConnection() == nullptr) {
            status = kDbStatusUnreachable;
            return nullptr;
        }
        // The loop above emptied the idle list, so its first item is the connection just created.
        std::unique_ptr<CDbConnection> connection = m_available.TakeFirst();
        CDbConnection* lent = connection.get();
        if (lent != nullptr && m_inUse.Append(std::move(connection))) {
            status = kDbStatusSuccess;
            return lent;
        }
    }
    return nullptr;
}

bool CDBConnectionManager::ReturnDBConnection(CDbConnection* connection) {
    // Only a connection on the in-use list is accepted, so a pointer that is already back cannot
    // enter the idle list twice. Returned ones join the end while lending takes from the front, so
    // idle connections are used in turn.
    std::unique_ptr<CDbConnection> returned = m_inUse.Take(connection);
    if (!returned) {
        return false;
    }
    if (GetTotalCount() > GetMaximum()) {
        CloseAndDelete(std::move(returned));
        return true;
    }
    return m_available.Append(std::move(returned));
}

CDbConnection* CDBConnectionManager::CreateNewAvailDBConnection() {
    CDbConnection* result = nullptr;
    try {
        if (!m_pDefinition) {
            return nullptr;
        }
        const CNBDbRDBMSConnection& definition = *m_pDefinition;
        auto connection = std::make_unique<CQtDbConnection>();
        connection->SetDefinitionID(definition.GetRecordID());
        connection->SetUserName(definition.m_strUserName);
        connection->SetPassword(definition.m_strPassword);
        connection->SetDataSource(definition.m_strDataSource);
        connection->SetHostName(definition.m_strHostName);
        connection->SetPort(definition.m_strPort);
        connection->SetDriverName(GetQtDriverNameForConnectionType(definition.GetConnectionKind()));
        connection->SetExpectedConnUUID(m_strConnUUID);
        CNBString name(definition.m_strDataSource);
        name.AppendInt(definition.GetRecordID());
        connection->SetConnectionName(name, m_nNameCounter++);
        if (m_pPool != nullptr) {
            m_pPool->NoteNetworkWork();
        }

        bool usable = connection->Initialize(true, m_bLogFailures) && connection->TestConnection();
        // The first usable connection sets the manager's UUID, provided no other definition's
        // manager has the same one; otherwise two definitions would work on one backend database.
        // Later connections are given it as the expected UUID and skip this check.
        if (usable && m_strConnUUID.IsEmpty()) {
            if (m_pPool->IsConnUUIDUnique(connection->GetConnUUID(), definition.GetRecordID())) {
                m_strConnUUID.AssignString(connection->GetConnUUID());
            } else {
                if (m_bLogFailures) {
                    LogFormatted(kLogError, kLogRoom,
                                 "The backend database for datasource %s is currently in use by "
                                 "another RDBMS connection.",
                                 DisplayedDataSource().c_str());
                }
                usable = false;
            }
        }
        if (usable) {
            CDbConnection* opened = connection.get();
            if (m_available.Append(std::move(connection))) {
                result = opened;
            } else {
                LogFormatted(kLogError, kLogRoom,
                             "Unable to add a database connection to the pool for datasource: %s.",
                             DisplayedDataSource().c_str());
            }
        }
        // A failed attempt turns the flagged messages off for the attempts after it and a success
        // turns them on again, so a server that stays away is not reported by them each time.
        m_bLogFailures = result != nullptr;
        return result;
    } catch (...) {
        LogUnexpectedError(kLogError, "CDBConnectionManager::CreateNewAvailDBConnection");
        return nullptr;
    }
}

// Moves the idle connections out so that they can be tested without the pool lock. One batch at a
// time: 0 means none is out, so it is refused as an id, and a second call fails until the first
// batch is put back or disowned. Borrowers meanwhile may get newly opened connections.
bool CDBConnectionManager::TakeForValidation(uint64_t batchId, CDBConnectionBatch& batch) {
    if (m_nValidationBatch != 0 || batchId == 0) {
        return false;
    }
    batch.clear();
    batch.reserve(m_available.GetCount());
    while (m_available.GetCount() > 0) {
        batch.push_back(m_available.TakeFirst());
    }
    m_nValidationBatch = batchId;
    m_nValidating = static_cast<int32_t>(batch.size());
    return true;
}

// Works on the batch alone and touches no manager, which lets the slow tests run without the lock.
// At 12:00 with an interval of 5 and stamps 11:58, 11:50 and 11:40, the first is passed over and
// the second tested; if that fails, stop is 1, and 11:40 and then 11:50 are re-opened, or closed
// if that fails too. If no connection fails, stop equals the size and nothing is re-opened.
void CDBConnectionManager::CheckConnections(CDBConnectionBatch& batch, int32_t intervalMinutes) {
    try {
        const CHVDateTime cutOff = MinutesAgo(intervalMinutes);
        std::stable_sort(batch.begin(), batch.end(), [](const auto& a, const auto& b) {
            return CDBConnectionListComparator::CompareConnections(a.get(), b.get()) < 0;
        });

        // Untested ones newer than the cut-off are passed over; the walk stops
        // at the first invalid or failing connection.
        size_t stop = batch.size();
        for (size_t i = 0; i < batch.size(); ++i) {
            CDbConnection* connection = batch[i].get();
            if (connection->IsInvalid()) {
                stop = i;
                break;
            }
            if (connection->GetTimeStamp().IsLater(cutOff)) {
                continue;
            }
            if (!connection->TestConnection()) {
                stop = i;
                break;
            }
        }
        // Everything from the stop on is as old or older: re-open it, the
        // oldest first.
        for (size_t i = batch.size(); i-- > stop;) {
            CDbConnection* connection = batch[i].get();
            if (connection->Initialize() && connection->TestConnection()) {
                continue;
            }
            CloseAndDelete(std::move(batch[i]));
            // The walk goes backwards, so erasing shifts only entries already dealt with.
            batch.erase(batch.begin() + static_cast<std::ptrdiff_t>(i));
        }
    } catch (...) {
        LogUnexpectedError(kLogError, "CDBConnectionManager::ValidateConnections");
    }
}

void CDBConnectionManager::PutBackValidated(CDBConnectionBatch& batch) {
    try {
        // Reset before the connections rejoin the idle list; otherwise they would be counted twice
        // and CloseTimedOutConnections would see too high a total.
        m_nValidationBatch = 0;
        m_nValidating = 0;
        ArrayIndexT at = 1;
        for (std::unique_ptr<CDbConnection>& connection : batch) {
            // They go to the front in batch order, ahead of connections returned meanwhile. A null
            // entry, possible when an exception cut the check short, is skipped.
            if (connection && m_available.InsertAt(at, std::move(connection))) {
                ++at;
            }
        }
        batch.clear();
        CloseTimedOutConnections();
    } catch (...) {
        LogUnexpectedError(kLogError, "CDBConnectionManager::ValidateConnections");
    }
}

void CDBConnectionManager::CloseTimedOutConnections() {
    // Lent connections count towards the minimum: with a minimum of 2, one lent and two idle past
    // the time-out, the total of 3 lets one idle connection go.
    if (GetTotalCount() <= GetMinimum()) {
        return;
    }
    const int32_t timeOutMinutes = ReadTimeOutPooledConnectionMinutes();
    if (timeOutMinutes <= 0) {
        return;
    }
    const CHVDateTime idleCutOff = MinutesAgo(timeOutMinutes);
    // From the back, so that removing item i leaves the lower positions as they are; the total is
    // read again each round to stop at the minimum.
    for (ArrayIndexT i = m_available.GetCount(); i >= 1 && GetTotalCount() > GetMinimum(); --i) {
        CDbConnection* connection = m_available.GetAt(i);
        if (connection->GetTimeStamp().IsEarlier(idleCutOff)) {
            CloseAndDelete(m_available.Take(connection));
        }
    }
}

void CDBConnectionManager::HandOverLentConnections(CDBConnectionList& target) {
    // The holders' pointers stay valid, since only the owning list changes.
    while (m_inUse.GetCount() > 0) {
        target.Append(m_inUse.TakeFirst());
    }
}

// ---- CDBConnectionManagerList ----------------------------------------------

bool CDBConnectionManagerList::Append(std::unique_ptr<CDBConnectionManager> manager) {
    if (!manager || !AppendItem(reinterpret_cast<ListValue>(manager.get()))) {
        return false;
    }
    manager.release();
    return true;
}

CDBConnectionManager* CDBConnectionManagerList::FindManager(int32_t definitionId) const {
    for (ArrayIndexT i = 1; i <= GetCount(); ++i) {
        CDBConnectionManager* manager = GetAt(i);
        if (manager->GetDefinitionID() == definitionId) {
            return manager;
        }
    }
    return nullptr;
}

bool CDBConnectionManagerList::RemoveManager(int32_t definitionId) {
    for (ArrayIndexT i = 1; i <= GetCount(); ++i) {
        // Each manager looked at is held by a unique_ptr for the moment, so one that does not
        // match has to be released again or it would be deleted while still in the list.
        std::unique_ptr<CDBConnectionManager> manager(GetAt(i));
        if (manager->GetDefinitionID() == definitionId) {
            RemoveItems(1, i);
            return true;
        }
        manager.release();
    }
    return false;
}

// Gives -1 when no manager has this id, 1 when the manager is up to date and 0 when it refused new
// connection settings, for instance because a connection is lent. The limits are taken over first,
// in either case.
int32_t CDBConnectionManagerList::UpdateManager(const CNBDbRDBMSConnection& definition) {
    CDBConnectionManager* manager = FindManager(definition.GetRecordID());
    if (manager == nullptr) {
        return -1;
    }
    CNBDbRDBMSConnection* held = manager->GetDefinition();
    held->m_nMaxConnections = definition.m_nMaxConnections;
    held->m_nMinConnections = definition.m_nMinConnections;
    if (manager->DefinitionDiffers(definition)) {
        return manager->SetDefinition(definition) ? 1 : 0;
    }
    return 1;
}

void CDBConnectionManagerList::DeleteAll() {
    for (ArrayIndexT i = 1; i <= GetCount(); ++i) {
        delete GetAt(i);
    }
    RemoveAllItems();
}

// ---- CDBConnectionPool -----------------------------------------------------

CDBConnectionPool::CDBConnectionPool(int32_t lockWaitMs) : m_nLockWaitMs(lockWaitMs) {}

CDBConnectionPool::~CDBConnectionPool() = default;

bool CDBConnectionPool::AddRDBMSConnection(const CNBDbRDBMSConnection& definition) {
    // What the pool logs goes out once its lock is let go, here and in every
    // method that takes it: the pool lock comes after the server-database
    // lock, which writing the log takes.
    NBDeferredLogScope deferLog;
    CNBMutexMgr guard(&m_lock, true);
    if (!guard.GetLock(m_nLockWaitMs)) {
        LogServerMessage(kLogError,
                         "Unable to obtain RDBMS Connection pool lock in AddRDBMSConnection.");
        return false;
    }
    // A known id updates its manager instead of adding a second one, which FindManager would never
    // reach. No connection is opened here; that waits for the first borrower.
    const int32_t updated = m_managers.UpdateManager(definition);
    if (updated >= 0) {
        return updated == 1;
    }
    return m_managers.Append(std::make_unique<CDBConnectionManager>(this, &definition));
}

bool CDBConnectionPool::RemoveRDBMSConnection(int32_t definitionId) {
    // Has to be declared before the guard: locals are destroyed in reverse order, so the lock is
    // let go first and the held-back messages are written after it.
    NBDeferredLogScope deferLog;
    CNBMutexMgr guard(&m_lock, true);
    if (!guard.GetLock(-1)) {
        LogServerMessage(kLogError,
                         "Unable to obtain RDBMS Connection pool lock in RemoveRDBMSConnection.");
        return false;
    }
    CDBConnectionManager* manager = m_managers.FindManager(definitionId);
    if (manager == nullptr) {
        return false;
    }
    // Their holders still give them back; deleting them here would leave the
    // holders with freed connections.
    manager->HandOverLentConnections(m_orphans);
    return m_managers.RemoveManager(definitionId);
}

bool CDBConnectionPool::FreeResourcesForConnection(int32_t definitionId) {
    NBDeferredLogScope deferLog;
    CNBMutexMgr guard(&m_lock, true);
    if (!guard.GetLock(m_nLockWaitMs)) {
        LogServerMessage(
            kLogUnusualActivity,
            "Unable to obtain RDBMS Connection pool lock in FreeResourcesForConnection.");
        return false;
    }
    CDBConnectionManager* manager = m_managers.FindManager(definitionId);
    return manager != nullptr && manager->FreeResources();
}

bool CDBConnectionPool::IsConnUUIDUnique(const char* connUUID, int32_t definitionId) {
    if (connUUID == nullptr) {
        return false;
    }
    // Managers that have not connected yet hold an empty UUID too, and without this exit they
    // would match.
    if (*connUUID == '\0') {
        return true;
    }
    NBDeferredLogScope deferLog;
    // GetDBConnection already holds this lock on the same thread when it gets here through
    // CreateNewAvailDBConnection, so the lock must let its owner in again.
    CNBMutexMgr guard(&m_lock, true);
    if (!guard.GetLock(m_nLockWaitMs)) {
        LogServerMessage(kLogUnusualActivity,
                         "Unable to obtain RDBMS Connection pool lock in IsConnUUIDUnique.");
        return true;
    }
    for (ArrayIndexT i = 1; i <= m_managers.GetCount(); ++i) {
        const CDBConnectionManager* manager = m_managers.GetAt(i);
        if (manager->GetDefinitionID() != definitionId &&
            std::strcmp(manager->GetConnUUID().GetText(), connUUID) == 0) {
            return false;
        }
    }
    return true;
}

CDbConnection* CDBConnectionPool::GetDBConnection(int32_t definitionId, uint8_t& status) {
    NBDeferredLogScope deferLog;
    CNBMutexMgr guard(&m_lock, true);
    if (!guard.GetLock(m_nLockWaitMs)) {
        LogServerMessage(kLogError,
                         "Unable to obtain RDBMS Connection pool lock in GetDBConnection.");
        status = kDbStatusPoolBusy;
        return nullptr;
    }
    CDBConnectionManager* manager = m_managers.FindManager(definitionId);
    // The status is left alone here; CDBConnectionSmartPtr turns an unchanged success into a
    // failure.
    if (manager == nullptr) {
        return nullptr;
    }
    // Runs with the pool lock held, so a slow connect keeps other callers waiting, and a borrower
    // whose timed wait runs out gets kDbStatusPoolBusy.
    CDbConnection* connection = manager->GetDBConnection(status);
    if (connection == nullptr) {
        LogFormatted(kLogError, kLogRoom,
                     "Unable to retrieve a database connection from the pool for datasource: %s.",
                     manager->DisplayedDataSource().c_str());
    }
    return connection;
}

bool CDBConnectionPool::ReturnDBConnection(CDbConnection* connection) {
    if (connection == nullptr) {
        return false;
    }
    // A timed wait here would leave the connection counted as lent for good;
    // the pool lock is innermost, so waiting cannot deadlock.
    const auto start = std::chrono::steady_clock::now();
    NBDeferredLogScope deferLog;
    CNBMutexMgr guard(&m_lock, true);
    if (!guard.GetLock(-1)) {
        LogServerMessage(kLogError,
                         "Unable to obtain RDBMS Connection pool lock in ReturnDBConnection.");
        return false;
    }
    const auto waitedMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                              std::chrono::steady_clock::now() - start)
                              .count();
    if (waitedMs > kReturnWaitWarnMs) {
        // Whole seconds only: a wait of 2500 ms is logged as 2.
        LogFormatted(kLogWarning, kLogRoom,
                     "Returning a database connection waited %lld seconds for the RDBMS "
                     "Connection pool lock.",
                     static_cast<long long>(waitedMs / 1000));
    }
    // Comes before the manager lookup, because the definition may have been removed and added
    // again under the same id, and the new manager does not know this connection. An orphan has no
    // idle list to go back to, so it is closed.
    if (std::unique_ptr<CDbConnection> orphan = m_orphans.Take(connection)) {
        CloseAndDelete(std::move(orphan));
        return true;
    }
    CDBConnectionManager* manager = m_managers.FindManager(connection->GetDefinitionID());
    return manager != nullptr && manager->ReturnDBConnection(connection);
}

void CDBConnectionPool::ValidateConnections(int32_t intervalMinutes) {
    struct Batch {
        uint64_t id;
        CDBConnectionBatch connections;
    };
    // Declared before the guards: connections whose manager went meanwhile
    // are closed after the lock is let go.
    std::vector<Batch> batches;
    {
        NBDeferredLogScope deferLog;
        CNBMutexMgr guard(&m_lock, true);
        if (!guard.GetLock(m_nLockWaitMs)) {
            LogServerMessage(kLogUnusualActivity,
                             "Unable to validate the connection pool because the connection pool "
                             "was busy.");
            return;
        }
        for (ArrayIndexT i = 1; i <= m_managers.GetCount(); ++i) {
            // Each batch gets a new number, so one taken before its manager was reset cannot be
            // mistaken for a later batch of the same definition.
            Batch batch{++m_nLastValidationBatch, {}};
            if (m_managers.GetAt(i)->TakeForValidation(batch.id, batch.connections)) {
                batches.push_back(std::move(batch));
            }
        }
    }
    NoteNetworkWork();
    for (Batch& batch : batches) {
        CDBConnectionManager::CheckConnections(batch.connections, intervalMinutes);
    }
    // Like returning: the connections must not stay out of their manager.
    NBDeferredLogScope deferLog;
    CNBMutexMgr guard(&m_lock, true);
    if (!guard.GetLock(-1)) {
        LogServerMessage(kLogError,
                         "Unable to obtain RDBMS Connection pool lock in ValidateConnections.");
        return;
    }
    for (Batch& batch : batches) {
        for (ArrayIndexT i = 1; i <= m_managers.GetCount(); ++i) {
            CDBConnectionManager* manager = m_managers.GetAt(i);
            // No match means the manager was removed or reset while the tests ran; the batch then
            // keeps its connections until it is destroyed.
            if (manager->IsValidating(batch.id)) {
                manager->PutBackValidated(batch.connections);
                break;
            }
        }
    }
}

void CDBConnectionPool::RemoveAllConnections() {
    NBDeferredLogScope deferLog;
    CNBMutexMgr guard(&m_lock, true);
    if (!guard.GetLock(-1)) {
        return;
    }
    // Needs all holders to have released first: nothing is handed over as in
    // RemoveRDBMSConnection, and the orphans deleted next are by definition still lent.
    m_managers.DeleteAll();
    m_orphans.DeleteAll();
}

CDBConnectionPool& GetDBConnectionPool() {
    // Built on the first call; C++ runs the initialization once even when several threads arrive
    // together.
    static CDBConnectionPool pool;
    return pool;
}

int32_t ReadValidatePooledConnectionMinutes() {
    const int32_t minutes = ReadPositiveServerSetting("ValidatePooledConnectionMinutes");
    // A missing, zero or negative setting gives 5, so the validation interval is never 0. The
    // time-out below keeps its 0, because there it switches the closing of idle connections off.
    return minutes > 0 ? minutes : 5;
}

int32_t ReadTimeOutPooledConnectionMinutes() {
    return ReadPositiveServerSetting("TimeOutPooledConnectionMinutes");
}

#pragma once
// The RDBMS connection pool: for every stored connection definition a
// manager keeps open connections between the definition's minimum and
// maximum, lends them for one database operation, takes them back, re-opens
// broken ones and closes idle ones on the maintenance thread's timer.
//
//     uint8_t status = kDbStatusSuccess;
//     CDbConnection* connection = GetDBConnectionPool().GetDBConnection(id, status);
//     if (connection == nullptr) { ... status is 215, 216 or 217 ... }
//     ...
//     GetDBConnectionPool().ReturnDBConnection(connection);
//
// Callers normally go through CDBConnectionSmartPtr (connection_holder.h).
// Every operation on managers and lists runs under the one pool lock. It is
// the innermost lock of the database layer: while it is held the pool takes
// no other lock but itself again (opening a connection asks whether its UUID
// is unique under the lock it already holds). Opening a connection happens
// under the lock, bounded by the login time-out; validation tests and
// re-opens its connections outside it, since a query on an open connection
// to a server that stopped answering has no bound.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/l_array.h"
#include "common/nb_string.h"
#include "common/sync/mutex_mgr.h"

class CDbConnection;
class CDBConnectionPool;
class CNBDbRDBMSConnection;

// Owned connections: appended at the end, taken from the front; emptying or
// destroying the list deletes them, the last first.
class CDBConnectionList : public LList {
public:
    CDBConnectionList() = default;
    ~CDBConnectionList() override { DeleteAll(); }
    CDBConnectionList(const CDBConnectionList&) = delete;
    CDBConnectionList& operator=(const CDBConnectionList&) = delete;

    CDbConnection* GetAt(ArrayIndexT index) const { return PtrAt<CDbConnection>(index); }
    // False (and the connection deleted) when it could not be added.
    bool Append(std::unique_ptr<CDbConnection> connection);
    std::unique_ptr<CDbConnection> TakeFirst();
    // The connection leaves the list undeleted; null when it is not there.
    std::unique_ptr<CDbConnection> Take(CDbConnection* connection);
    // False (and the connection deleted) when it could not be inserted.
    bool InsertAt(ArrayIndexT index, std::unique_ptr<CDbConnection> connection);
    void DeleteAt(ArrayIndexT index);
    void DeleteAll();
};

// The later time stamp first, time included; a missing connection or time
// stamp sorts before a present one.
class CDBConnectionListComparator : public LComparator {
public:
    int32_t Compare(const void* a, const void* b, uint32_t sizeA, uint32_t sizeB) const override;
    bool IsEqualTo(const void* a, const void* b, uint32_t sizeA, uint32_t sizeB) const override {
        return Compare(a, b, sizeA, sizeB) == 0;
    }
    static int32_t CompareConnections(const CDbConnection* a, const CDbConnection* b);
};

// Connections a validation holds outside the pool lock.
using CDBConnectionBatch = std::vector<std::unique_ptr<CDbConnection>>;

// The connections of one definition. Used only under the pool lock, except
// CheckConnections, which works on a batch taken out of a manager.
class CDBConnectionManager {
public:
    explicit CDBConnectionManager(CDBConnectionPool* pool,
                                  const CNBDbRDBMSConnection* definition = nullptr);
    virtual ~CDBConnectionManager();
    CDBConnectionManager(const CDBConnectionManager&) = delete;
    CDBConnectionManager& operator=(const CDBConnectionManager&) = delete;

    // Refused (false) while connections are lent out; otherwise the idle
    // connections are closed and the copy of the definition is held.
    bool SetDefinition(const CNBDbRDBMSConnection& definition);
    // Whether the definition reaches another database or login than the held
    // one (texts compared ignoring case); the sizes do not count.
    bool DefinitionDiffers(const CNBDbRDBMSConnection& definition) const;
    // False while connections are lent out; otherwise back to the state after
    // creation, the definition kept. A batch out for validation is forgotten
    // and closed when it comes back.
    bool FreeResources();
    // A connection moved to the in-use list, or null with status 215 or 216.
    CDbConnection* GetDBConnection(uint8_t& status);
    // False when the connection is not lent from this manager.
    bool ReturnDBConnection(CDbConnection* connection);
    // A new open connection at the end of the available list, or null.
    CDbConnection* CreateNewAvailDBConnection();

    // Validation in three steps, so that the network work runs without the
    // pool lock. The available connections move into the batch and still
    // count in the total, so nobody lends them and the sizes hold; false
    // when this manager is being validated already.
    bool TakeForValidation(uint64_t batchId, CDBConnectionBatch& batch);
    // Tests the batch's connections older than the interval, re-opens from
    // the first failure on, drops what fails and leaves the rest sorted,
    // the latest first.
    static void CheckConnections(CDBConnectionBatch& batch, int32_t intervalMinutes);
    // The survivors go to the front of the available list in their order,
    // ahead of connections returned meanwhile; then idle connections time out.
    void PutBackValidated(CDBConnectionBatch& batch);
    bool IsValidating(uint64_t batchId) const {
        return batchId != 0 && m_nValidationBatch == batchId;
    }
    // The lent connections leave the manager undeleted.
    void HandOverLentConnections(CDBConnectionList& target);

    int32_t GetDefinitionID() const;
    const CNBDbRDBMSConnection* GetDefinition() const { return m_pDefinition.get(); }
    CNBDbRDBMSConnection* GetDefinition() { return m_pDefinition.get(); }
    const CNBString& GetConnUUID() const { return m_strConnUUID; }
    int32_t GetTotalCount() const;
    int32_t GetMinimum() const;
    int32_t GetMaximum() const;
    const CDBConnectionList& GetAvailable() const { return m_available; }
    const CDBConnectionList& GetInUse() const { return m_inUse; }

private:
    friend class CDBConnectionPool;
    // The data source as the log may show it.
    std::string DisplayedDataSource() const;
    // Closes and deletes available connections from the front while the
    // total exceeds the maximum.
    void TrimToMaximum();
    void CloseTimedOutConnections();

    CDBConnectionPool* m_pPool;
    CDBConnectionList m_available;
    CDBConnectionList m_inUse;
    std::unique_ptr<CNBDbRDBMSConnection> m_pDefinition;
    int32_t m_nNameCounter = 0;
    // Of a run of failures to open only the first is logged.
    bool m_bLogFailures = true;
    CNBString m_strConnUUID;
    // The batch out for validation (0: none) and its size.
    uint64_t m_nValidationBatch = 0;
    int32_t m_nValidating = 0;
};

// Owned managers in the order they were added.
class CDBConnectionManagerList : public LList {
public:
    CDBConnectionManagerList() = default;
    ~CDBConnectionManagerList() override { DeleteAll(); }
    CDBConnectionManagerList(const CDBConnectionManagerList&) = delete;
    CDBConnectionManagerList& operator=(const CDBConnectionManagerList&) = delete;

    CDBConnectionManager* GetAt(ArrayIndexT index) const {
        return PtrAt<CDBConnectionManager>(index);
    }
    bool Append(std::unique_ptr<CDBConnectionManager> manager);
    // The first manager of the definition id, or null.
    CDBConnectionManager* FindManager(int32_t definitionId) const;
    // Deletes the manager with its connections; false when there is none.
    bool RemoveManager(int32_t definitionId);
    // Takes the sizes of the definition into its manager, and the rest when
    // it differs. -1 when there is no manager, else 1 or 0 as the update
    // succeeded.
    int32_t UpdateManager(const CNBDbRDBMSConnection& definition);
    void DeleteAll();
};

class CDBConnectionPool {
public:
    static constexpr int32_t kDefaultLockWaitMs = 30000;
    // Returning a connection waits without limit; longer than this is logged.
    static constexpr int32_t kReturnWaitWarnMs = 30000;

    // Tests shorten the lock wait of the timed operations.
    explicit CDBConnectionPool(int32_t lockWaitMs = kDefaultLockWaitMs);
    virtual ~CDBConnectionPool();
    CDBConnectionPool(const CDBConnectionPool&) = delete;
    CDBConnectionPool& operator=(const CDBConnectionPool&) = delete;

    // True when a manager holds the definition afterwards.
    bool AddRDBMSConnection(const CNBDbRDBMSConnection& definition);
    bool RemoveRDBMSConnection(int32_t definitionId);
    bool FreeResourcesForConnection(int32_t definitionId);
    // Whether no other definition's manager reaches the database of the UUID.
    bool IsConnUUIDUnique(const char* connUUID, int32_t definitionId);
    // A lent connection, or null with the status set (217 busy; untouched
    // when the definition has no manager).
    CDbConnection* GetDBConnection(int32_t definitionId, uint8_t& status);
    // Never leaves the connection counted as lent while its manager exists.
    bool ReturnDBConnection(CDbConnection* connection);
    void ValidateConnections(int32_t intervalMinutes);
    void RemoveAllConnections();

private:
    friend class CDBConnectionManager;
    friend struct CDBConnectionPoolTestPeer;

    void NoteNetworkWork() const {
        if (m_fnNetworkWorkHook) {
            m_fnNetworkWorkHook();
        }
    }

    CDBConnectionManagerList m_managers;
    // Connections lent when their definition was removed; deleted as they
    // come back.
    CDBConnectionList m_orphans;
    CNBMutex m_lock;
    const int32_t m_nLockWaitMs;
    uint64_t m_nLastValidationBatch = 0;
    // Tests order their threads on it: called as opening a connection or
    // validating starts its network work.
    std::function<void()> m_fnNetworkWorkHook;
};

// The process's pool; emptied with RemoveAllConnections at program exit.
CDBConnectionPool& GetDBConnectionPool();

// The issue server's "ValidatePooledConnectionMinutes", 5 when missing or not
// positive: how often the maintenance thread validates the pool.
int32_t ReadValidatePooledConnectionMinutes();
// The issue server's "TimeOutPooledConnectionMinutes"; 0 when missing or not
// positive (idle connections then never time out).
int32_t ReadTimeOutPooledConnectionMinutes();

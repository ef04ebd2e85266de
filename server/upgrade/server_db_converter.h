#pragma once
// CServerDbConverter: the two jobs on the server database itself, run on the
// upgrade worker's thread. ConvertServerDb copies the current server
// database into another location, native or relational, in one transaction
// on the destination, posting a status line for every step through the
// worker; PerformUpgrade upgrades an old native server database in place.
//
//     CServerDbConverter converter;
//     converter.SetLiveSource(&runningServerDb);   // the source is the running one
//     int32_t code = converter.ConvertServerDb(source, destination, &worker);
//
// A converter serves one job. Codes: 0 success, 1 failure, 3 the native
// destination folder could not be made, 4 a database could not be opened,
// 10 a file move failed (the upgrade's codes 0 to 11 are its own).
#include <chrono>
#include <cstdint>
#include <memory>

#include "common/nb_string.h"
#include "serverbase/serverdb/db_converter.h"

class CDBConnectionSmartPtr;
class CNBUpgradeConvertWorkerThread;
class CNimbraServerDB;
class CServerDbLocation;
class CVerIndependentServerDB;

class CServerDbConverter : public CDbConverter {
public:
    // The server-database files the moves handle, in their order.
    static constexpr int32_t kServerDbFileCount = 20;
    static const char* const kServerDbFiles[kServerDbFileCount];

    CServerDbConverter();
    ~CServerDbConverter() override;

    // The conversion. The source is the live database when one was set.
    int32_t ConvertServerDb(const CServerDbLocation& source, const CServerDbLocation& destination,
                            CNBUpgradeConvertWorkerThread* worker);
    // The running server database, read under its own lock in place of a
    // second context on its tables. Not owned; it must outlive the job.
    void SetLiveSource(CNimbraServerDB* live) { m_pLiveSource = live; }

    // The copy steps (0 success, 1 failure); a stop request between two
    // steps ends the copy with 1.
    int32_t TransferData();
    bool TransferNBDatabase();
    bool TransferServerUsers();
    bool TransferServerOptions();
    bool TransferMessageLog();
    bool TransferMailMessages();
    bool TransferRDBMSConnections();

    int32_t CreateNativeDestination(CServerDbLocation& destination);
    int32_t MoveNativeFiles(const CServerDbLocation& destination, const char* finalDirectory);
    int32_t MoveFilesIntoPlace(const char* currentDirectory, const char* tempFolder);
    bool MoveServerDbFiles(const char* from, const char* to);
    void RemoveTempDirectories(const char* tempFolder);

    // The worker's status line with code 12; nothing without a worker.
    virtual void PostStatus(const char* text);
    // Within a long step: the worker's status time is stamped, at most every
    // 250 ms (the stamp takes the status lock), so the stalled-job check
    // does not end a conversion that is still copying.
    void KeepAlive();
    static constexpr int32_t kKeepAliveMs = 250;

    // ---- In-place upgrade of an old native server database ----
    // (server_db_upgrade.cpp)
    int32_t PerformUpgrade(const char* directory);
    int32_t FindAndLockServerDb(const char* directory);
    // Deletes the old-format reader (defined with the upgrade).
    struct SReaderDelete {
        void operator()(CVerIndependentServerDB* reader) const;
    };
    // ---- end of the in-place upgrade ----

private:
    // The database the copy reads: the live one, or the opened input.
    CNimbraServerDB* Source();

    std::unique_ptr<CVerIndependentServerDB, SReaderDelete> m_pReader;
    std::unique_ptr<CNimbraServerDB> m_pInput;
    std::unique_ptr<CNimbraServerDB> m_pOutput;
    std::unique_ptr<CServerDbLocation> m_pNewLocation;
    CNBUpgradeConvertWorkerThread* m_pWorker = nullptr;
    CNimbraServerDB* m_pLiveSource = nullptr;
    std::chrono::steady_clock::time_point m_lastKeepAlive;
};

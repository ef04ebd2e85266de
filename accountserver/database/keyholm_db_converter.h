#pragma once
// CKeyholmDbConverter: moves the whole account database from one location
// to another (native or relational, in one transaction on the destination)
// and upgrades an old native account database in place. It runs on the
// upgrade worker's thread and serves one job.
//
//     CKeyholmDbConverter converter;
//     converter.SetLiveSource(&cache.GetDatabase(), &cache.GetLockState());
//     int32_t code = converter.ConvertServerDb(source, destination, &worker);
//
// Codes: 0 success, 1 failure, 3 no ownership lock table or no native
// destination folder, 4 a database could not be initialised, 5 the old
// tables could not be opened, 6 the database is held by another program,
// 8 already current, 9 the table upgrade failed, 11 unknown version or an
// unexpected error.
#include <cstdint>
#include <memory>

#include "common/nb_string.h"
#include "serverbase/serverdb/db_converter.h"

class CHVUpgradeConvertWorkerThread;
class CKeyholmDB;
class CKHDbHost;
class CNBStringList;
class CServerDbLocation;
class CVerIndependentKeyholmDB;
struct CKHDbCacheLockState;

class CKeyholmDbConverter : public CDbConverter {
public:
    static constexpr int32_t kStatusProgress = 12;
    static constexpr int32_t kStatusFailureLine = 1;
    // The files of a native account database, moved as a unit in this order.
    static constexpr int32_t kDatabaseFileCount = 23;
    static const char* const kDatabaseFiles[kDatabaseFileCount];
    static constexpr char kCurrentVersion[] = "2.0a";
    static constexpr char kUpgradableVersion[] = "1.0b";

    // The host gives the databases the converter opens their identity; it
    // is not owned and must outlive the converter.
    explicit CKeyholmDbConverter(CKHDbHost& host);
    ~CKeyholmDbConverter() override;

    // The running account database: a source on its location is read
    // through it under the cache's read lock, never opened a second time.
    // Neither is owned.
    void SetLiveSource(CKeyholmDB* live, CKHDbCacheLockState* lockState) {
        m_pLiveSource = live;
        m_pLiveLockState = lockState;
    }

    // ---- conversion
    int32_t ConvertServerDb(const CServerDbLocation& source, const CServerDbLocation& destination,
                            CHVUpgradeConvertWorkerThread* statusSink);

    // ---- in-place upgrade of an old native database
    int32_t PerformUpgrade(const CNBString& directory);
    // On 0 the upgrade source is set and initialised.
    int32_t FindAndLockServerDb(const CNBString& directory);
    CVerIndependentKeyholmDB* GetUpgradeSource() { return m_pUpgradeSource.get(); }

    // Deletes the build's log files, its "Log" folder and the directory.
    static void RemoveTempDirectories(const CNBString& directory);

    // ---- the steps, public for tests
    int32_t CreateNativeDestination(const CServerDbLocation& destination);
    int32_t InitializeConversionDatabases(const CServerDbLocation& source,
                                          const CServerDbLocation& destination);
    int32_t TransferData();
    bool TransferServerUsers();
    bool TransferServerOptions();
    bool TransferMessageLog();
    bool TransferLDAPServers();
    void CloseConversionDatabases();
    int32_t MoveNativeFilesIntoPlace(const CServerDbLocation& destination,
                                     const CNBString& destinationDirectory);
    // A move that fails half-way moves back what it moved and answers 1.
    int32_t SwapInNewFiles(const CNBString& currentDirectory, const CNBString& newFilesDirectory);
    // Every listed file that exists is moved; the names moved are appended
    // to moved (when given) so a failure can be undone.
    bool MoveDatabaseFiles(const CNBString& from, const CNBString& to,
                           CNBStringList* moved = nullptr);
    int32_t InitializeUpgradeOutputDb();
    void CloseUpgradeSourceDb();

    void ReportTransferStart(const char* what);
    void ReportTransferEnd(const char* what, bool succeeded);
    void ReportTransferError(const char* what);

    // A native destination must be absolute; it is normalised (realpath of
    // the folder, or of its parent when it does not exist yet) and may be
    // neither the live directory nor inside it. False with the reason.
    static bool CheckNativeDestination(const CNBString& directory, const CNBString& liveDirectory,
                                       CNBString& normalized, CNBString& message);

protected:
    // The status sink's line; nothing without a sink.
    virtual void PostStatus(const char* text, int32_t code);
    // One file of the list from one folder to the other.
    virtual bool MoveOneDatabaseFile(const char* name, const CNBString& from, const CNBString& to);

private:
    // The database the transfer reads: the live one, or the input.
    CKeyholmDB* Source();
    bool IsStopRequested();
    // Builds an empty native database in a new "temp" folder of directory.
    int32_t BuildNativeDatabaseIn(const CNBString& directory, CNBString& buildFolder);

    CKHDbHost& m_host;
    CHVUpgradeConvertWorkerThread* m_pStatusSink = nullptr;
    std::unique_ptr<CVerIndependentKeyholmDB> m_pUpgradeSource;
    std::unique_ptr<CKeyholmDB> m_pOutput;
    std::unique_ptr<CKeyholmDB> m_pInput;
    std::unique_ptr<CServerDbLocation> m_pUpgradeOutputLocation;
    // The output's location: the caller's destination, on the build folder
    // for a native one.
    std::unique_ptr<CServerDbLocation> m_pOutputLocation;
    CKeyholmDB* m_pLiveSource = nullptr;
    CKHDbCacheLockState* m_pLiveLockState = nullptr;
    bool m_bReadsLive = false;
};

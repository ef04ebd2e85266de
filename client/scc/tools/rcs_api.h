#pragma once
// ComponentSoftware RCS is reached only through a Windows automation server,
// which this platform does not have: the connection never comes up (one log
// line says so), so the lock status is 0 and the list and revision queries
// answer false. The server's tab-separated entry records (name, extension,
// folder, ..., head revision in field 6) are read by the pure functions
// below, which the queries would use.

#include <cstdint>

#include "client/scc/tools/scc_provider_api.h"
#include "common/nb_string.h"

class CNBStringList;
class CSCCIResult;
class CSCCSourceFileList;

class CNBRcsComApiWrapper {
public:
    explicit CNBRcsComApiWrapper(const CNBString& userName);
    virtual ~CNBRcsComApiWrapper();
    CNBRcsComApiWrapper(const CNBRcsComApiWrapper&) = delete;
    CNBRcsComApiWrapper& operator=(const CNBRcsComApiWrapper&) = delete;

    bool Connect();
    bool IsConnected() const { return m_bConnected; }
    // Bit 0x8: checked out by the current user; 0 without a connection.
    int32_t GetLockStatus(const CNBString& path);
    bool FindFileRecord(const CNBString& path, CNBString* record);
    // The file-list calls; each answers its failure value without a connection.
    bool PrepareList();
    bool ListFolder(const CNBString& folder);
    bool CompleteList();
    int32_t GetListCount();
    bool GetNextListEntry(int16_t* kind, CNBString* record);

    const CNBString& GetUserName() const { return m_strUserName; }

private:
    CNBString m_strUserName;
    bool m_bConnected = false;
};

class CNBRCSApi : public CNBSCCProviderApi {
public:
    explicit CNBRCSApi(const CNBString& userName);
    ~CNBRCSApi() override;
    CNBRCSApi(const CNBRCSApi&) = delete;
    CNBRCSApi& operator=(const CNBRCSApi&) = delete;

    bool GetProjectTree(const CNBString* rootPath, CNBStringList* projects,
                        CSCCIResult* result) override;
    bool GetFileList(const CNBString* projectPath, CSCCSourceFileList* files,
                     CSCCIResult* result) override;
    bool GetSubProjects(const CNBString* projectPath, CNBStringList* projects,
                        CSCCIResult* result) override;
    bool GetFileRevision(const CNBString* file, CNBString* revision) override;
    int32_t GetLockStatus(const CNBString* file);

    CNBRcsComApiWrapper& GetConnection() { return m_connection; }

    // Entry kinds 1 to 7 are files.
    static bool IsFileEntryKind(int16_t kind) { return kind >= 1 && kind <= 7; }
    // Adds the folder joined with "name[.extension]"; an empty record, or one
    // without its folder field, adds nothing.
    static bool AddFileFromRecord(const CNBString& record, CSCCSourceFileList* files);
    // The text between the fifth and the sixth tab (to the end without a
    // sixth); empty when the record has fewer fields.
    static CNBString GetRevisionFromRecord(const CNBString& record);

private:
    CNBRcsComApiWrapper m_connection;
};

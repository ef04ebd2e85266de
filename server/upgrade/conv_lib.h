#pragma once
// CConvLib: the toolbox of the worker's project runs. It converts a current
// project between native and relational storage by building a fresh
// destination and copying every record kind through the database layer
// (each record under its own id), then the project's files, then switching
// the two definitions; it drives the upgrade of an old native project
// through CProDbConverter; and it finds and resolves the user conflicts of
// an upgrade, writing the notes file of an automatic resolution.
//
//     CConvLib lib(&serverDb);
//     if (!lib.ConvertProject(&source, &destination, "P", "P_rel", false, 0)) { ... }
//
// Each step shows its text as the status project's load status text. One
// object serves a whole run; the steps keep no other state in it.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "common/nb_string.h"

class CFieldItemNameList;
class CHVUser;
class CHVUserList;
class CHalvornServerDB;
class CNBDbProject;
class CNBFile;
class CNBUserConflict;
class CNBUserConflictList;
class CNimbraDatabase;
class CUserList;
class CWorkflow;

// The notes file of an automatic conflict resolution, under $NIMBRA_HOME.
inline constexpr char kUserConflictNotesFileName[] = "userconflictupgradenotes.txt";

class CConvLib {
public:
    // serverDb: the server database whose project list the steps update;
    // not owned.
    explicit CConvLib(CHalvornServerDB* serverDb);
    virtual ~CConvLib();
    CConvLib(const CConvLib&) = delete;
    CConvLib& operator=(const CConvLib&) = delete;

    // ---- Projects (conv_lib.cpp) ----
    // Converts one "7.0" project into the destination definition; the
    // definitions' directories are already absolute.
    bool ConvertProject(CNBDbProject* source, CNBDbProject* destination,
                        const char* sourceStoredDirectory, const char* destinationStoredDirectory,
                        bool attachmentsInDatabase, int32_t attachmentSizeLimit);
    // Upgrades one old native project and stores the destination under the
    // source's record id. resolvedUsers: the run's resolved project users of
    // this project (not owned), or none.
    bool UpgradeProject(CNBDbProject* source, CNBDbProject* destination,
                        const char* destinationStoredDirectory, CHVUserList* resolvedUsers,
                        bool attachmentsInDatabase, int32_t attachmentSizeLimit);
    // The users of the old project in the directory, appended.
    bool GetUserList(const char* directory, CUserList* users);

    bool CreateProjectDatabase(CNBDbProject* destination, const char* destinationStoredDirectory);
    // destination: opened in conversion mode (every record under its own
    // id), without flushing each write.
    bool OpenDatabase(CNBDbProject* definition, CNimbraDatabase* database,
                      bool destination = false);
    bool CloseDatabase(CNimbraDatabase* database);
    bool TransferData(CNimbraDatabase* source, CNimbraDatabase* destination,
                      bool attachmentsInDatabase, int32_t attachmentSizeLimit);
    bool TransferFiles(CNimbraDatabase* source, CNimbraDatabase* destination);
    // Regular files only, never over an existing file.
    bool TransferAllFilesFromDirToDir(const char* fromFolder, const char* toFolder);
    bool RenameConvertedProject(CNBDbProject* source, CNBDbProject* destination,
                                const char* sourceStoredDirectory,
                                const char* destinationStoredDirectory);
    // The directory plus the suffix, then suffix1 to suffix99, the first that
    // does not exist, made.
    bool MakeUniqueProjectDirectory(const char* directory, const char* suffix, CNBString& result);
    // 0 when shown on the status project, -1 without one.
    int32_t SetStatusText(const char* text);
    void SetStatusProject(int32_t projectId) { m_nStatusProject = projectId; }
    int32_t GetStatusProject() const { return m_nStatusProject; }

    // The copy steps, in the order TransferData runs them (conv_lib_transfer.cpp).
    // The issue step reads and writes this many issues at a time.
    static constexpr size_t kDefectBatchSize = 1000;
    bool TransferWorkflowDefinition(CNimbraDatabase* source, CNimbraDatabase* destination);
    bool TransferNBDbOptions(CNimbraDatabase* source, CNimbraDatabase* destination,
                             bool attachmentsInDatabase, int32_t attachmentSizeLimit);
    bool TransferAllDefects(CNimbraDatabase* source, CNimbraDatabase* destination);
    bool TransferAllUserGroups(CNimbraDatabase* source, CNimbraDatabase* destination);
    bool TransferAllUsers(CNimbraDatabase* source, CNimbraDatabase* destination);
    bool TransferAllTasks(CNimbraDatabase* source, CNimbraDatabase* destination);
    bool TransferAllSystems(CNimbraDatabase* source, CNimbraDatabase* destination);
    bool TransferAllDetailReports(CNimbraDatabase* source, CNimbraDatabase* destination);
    bool TransferAllDistribReports(CNimbraDatabase* source, CNimbraDatabase* destination);
    bool TransferAllListReports(CNimbraDatabase* source, CNimbraDatabase* destination);
    bool TransferAllTrendReports(CNimbraDatabase* source, CNimbraDatabase* destination);
    bool TransferTypeFieldItems(CNimbraDatabase* source, CNimbraDatabase* destination);
    bool TransferPriorityFieldItems(CNimbraDatabase* source, CNimbraDatabase* destination);
    bool TransferSeverityFieldItems(CNimbraDatabase* source, CNimbraDatabase* destination);
    bool TransferProductFieldItems(CNimbraDatabase* source, CNimbraDatabase* destination);
    bool TransferDispositionFieldItems(CNimbraDatabase* source, CNimbraDatabase* destination);
    bool TransferReproducedFieldItems(CNimbraDatabase* source, CNimbraDatabase* destination);
    bool TransferComponentFieldItems(CNimbraDatabase* source, CNimbraDatabase* destination);
    bool TransferVersionFieldItems(CNimbraDatabase* source, CNimbraDatabase* destination);
    bool TransferAllFieldDisplayNames(CNimbraDatabase* source, CNimbraDatabase* destination);
    bool TransferAllFilters(CNimbraDatabase* source, CNimbraDatabase* destination);
    bool TransferEmailTemplates(CNimbraDatabase* source, CNimbraDatabase* destination);
    bool TransferSCCIProjectPaths(CNimbraDatabase* source, CNimbraDatabase* destination);
    bool TransferFieldRelationships(CNimbraDatabase* source, CNimbraDatabase* destination);
    bool TransferFieldDefintionList(CNimbraDatabase* source, CNimbraDatabase* destination);
    bool TransferNotifyRulesManagerFor(CNimbraDatabase* source, CNimbraDatabase* destination);
    bool TransferAutoAssignRulesManager(CNimbraDatabase* source, CNimbraDatabase* destination);
    bool TransferDefectHyperlinks(CNimbraDatabase* source, CNimbraDatabase* destination);
    // Every audit-log entry under its own id.
    bool TransferAuditLog(CNimbraDatabase* source, CNimbraDatabase* destination);
    bool TransferAllLinkDefinitions(CNimbraDatabase* source, CNimbraDatabase* destination);
    bool TransferLinkManager(CNimbraDatabase* source, CNimbraDatabase* destination);
    bool TransferAllFileAttachmentArchives(CNimbraDatabase* source, CNimbraDatabase* destination);
    // RPIDS rows no report stands behind, under their ids.
    bool TransferReportIdRows(CNimbraDatabase* source, CNimbraDatabase* destination);

    // ---- User conflicts (conv_lib_users.cpp) ----
    // Appends the conflicts of one project; on failure the whole list is
    // emptied.
    bool FindUserConflicts(CUserList* projectUsers, CHVUserList* globalUsers,
                           const char* projectDescription, CNBUserConflictList* conflicts);
    bool ApplyUserConflictResolution(CNBUserConflict* conflict, int32_t mergeMode);
    bool ConvertUser(CNBUserConflict* conflict);
    bool MergeUserRecords(int32_t mergeMode, CHVUser* projectUser, CHVUser* globalUser,
                          CNBString& notes);
    bool MergeKHRecordIntoNBRecord(CHVUser* projectUser, CHVUser* globalUser, CNBString& notes);
    bool MergeFillBlankKHFieldsFromNBRecord(CHVUser* projectUser, CHVUser* globalUser,
                                            CNBString& notes);
    bool MergeNBRecordIntoKHRecord(CHVUser* projectUser, CHVUser* globalUser, CNBString& notes);
    // The notes file under $NIMBRA_HOME (mode 0600), appended to.
    bool OpenNotesFile();
    void WriteNotesHeader();
    void CloseNotesFile();
    bool IsNotesFileOpen() const;
    // Where OpenNotesFile puts the file.
    static CNBString GetNotesFilePath();

private:
    bool TransferFieldItems(CNimbraDatabase* source, CNimbraDatabase* destination,
                            int32_t fieldCode, const char* readFailed, const char* place);
    bool TransferReports(CNimbraDatabase* source, CNimbraDatabase* destination, int32_t reportKind,
                         const char* stepText, const char* readFailed, const char* place);
    void LogConversionMessage(const char* text) const;

    CHalvornServerDB* m_pServerDb;
    std::unique_ptr<CNBFile> m_pNotesFile;
    int32_t m_nStatusProject = -1;
    // The workflow read by the workflow step, which the issue step uses.
    std::unique_ptr<CWorkflow> m_pWorkflow;
};

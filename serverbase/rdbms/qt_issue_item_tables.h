#pragma once
// The relational issue item tables (serverbase/tables/issue_item_tables.h) over
// the member lists they share with the native tables
// (serverbase/tables/issue_item_columns.h), and ATTARCHIVE, where a relational
// project keeps attachment data (one row an archive, found by its bound name).
// The child tables' bulk reads fetch a project's rows with one query each and
// hand every row to its owner by record id.

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QVariant>
#include <cstdint>
#include <vector>

#include "serverbase/rdbms/qt_db_tbl_generic.h"
#include "serverbase/rdbms/qt_row_archive.h"
#include "serverbase/tables/issue_item_columns.h"
#include "serverbase/tables/issue_item_tables.h"

class QSqlQuery;

class CQtDbTblAuditLog : public CQtDbTblRows<CAuditLogDesc, CAuditEvent, CQtDbTblAuditLog>,
                         public CAuditLogColumns<true> {
public:
    static constexpr char kClassName[] = "CQtDbTblAuditLog";
};

class CQtDbTblHyperlink : public CQtDbTblRows<CHyperlinkDesc, CDefectHyperlink, CQtDbTblHyperlink>,
                          public CHyperlinkTblGeneric,
                          public CHyperlinkColumns {
public:
    static constexpr char kClassName[] = "CQtDbTblHyperlink";

    // A new link row is made only by AddHyperlinkRecord, which makes its key.
    bool InsertRecordInDatabase(CItemWithDBRecordId*, int32_t, int32_t) override { return false; }
    bool InsertRecordInDatabase(CItemWithDBRecordId*, int32_t, int32_t, int32_t) override {
        return false;
    }
    // The row keeps only the key's tail; the whole key goes to the caller.
    bool AddHyperlinkRecord(CDefectHyperlink& link, int32_t projectId, CNBString& key) override;
};

class CQtDbTblReportedBy
    : public CQtDbTblParentRows<
          CReportedByDesc, CReportedByRecord, CQtDbTblReportedBy, CReportedByDesc::idDefRec,
          CQtDbTblOwnedRows<CReportedByDesc, CReportedByRecord, CQtDbTblReportedBy>>,
      public CReportedByTblGeneric,
      public CReportedByColumns {
public:
    static constexpr char kClassName[] = "CQtDbTblReportedBy";

    const char* GetStrVersionFound(CNBString& target) override;
    int32_t GetFoundByID() override;
    int32_t GetReproducedID() override;
    bool SetDefectRecID(int32_t recordId) override;
    bool SetShowOrder(int16_t order) override;
    // The setters' texts are written as given: not cut, an empty one empty.
    bool SetStrDescription(const char* text) override;
    bool SetStrVersionFound(const char* text) override;
    bool SetFoundByID(int32_t userId) override;
    bool SetReproducedID(int32_t itemId) override;
    // An entry whose issue is not in the list is dropped.
    bool ReadAllReportedByIntoDefects(CDefectList& issues, CReportedByRecordList& reports,
                                      const CIssueIdRange& range = {}) override;

private:
    bool SetColumn(const char* operation, int32_t column, const QVariant& value);
};

class CQtDbTblSCCFile
    : public CQtDbTblParentRows<CSCCFileDesc, SCCFileRecord, CQtDbTblSCCFile,
                                CSCCFileDesc::idDefRec,
                                CQtDbTblOwnedRows<CSCCFileDesc, SCCFileRecord, CQtDbTblSCCFile>>,
      public CSCCFileTblGeneric,
      public CSCCFileColumns {
public:
    static constexpr char kClassName[] = "CQtDbTblSCCFile";

    bool SetDefectRecID(int32_t recordId) override;
    // A file whose issue is not in the list is dropped.
    bool ReadAllSCCFilesIntoDefects(CDefectList& issues, const CIssueIdRange& range = {}) override;
};

// Result codes of the archive moves.
enum : int32_t {
    kArchiveMoveDone = 0,
    kArchiveMoveCannotOpen = 1,
    kArchiveMoveFailed = 2,
    kArchiveMoveNoRecord = 3,
    kArchiveMoveCannotRead = 4,
};

// ATTARCHIVE, reached only through its attachment table, whose connection
// and project it shares. Every operation covers the project's rows.
class CQtDbTblFileAttachmentArchive : public CQtDbTblGeneric {
public:
    using D = CFileAttachmentArchiveDesc;
    static constexpr char kClassName[] = "CQtDbTblFileAttachmentArchive";

    CQtDbTblFileAttachmentArchive() : CQtDbTblGeneric(D::kTableName, kTableKindProject) {}

    bool DoesArchiveDataExist(const char* archiveName);
    // An archive already stored is not stored twice.
    int32_t AddArchiveDataToArchiveTable(const char* archiveName, const uint8_t* bytes,
                                         int32_t length);
    int32_t AddArchiveFileToArchiveTable(const char* archiveName, const char* path, int32_t length);
    // An existing target file is kept as it is.
    int32_t CreateArchiveFileFromDatabase(const char* targetPath, const char* archiveName);
    // False for a missing or empty archive.
    bool GetArchiveDataAsByteArray(const char* archiveName, QByteArray& bytes);
    bool DeleteArchiveRecord(const char* archiveName);
    // The archive in a new temporary file (mode 0600), which the caller owns.
    bool GetFileAttachmentTempFileFromDatabase(const char* archiveName, CNBString& path);

private:
    // The archive's data; false (and the broken-connection handling when the
    // query could not run) without it.
    bool LookUpArchive(const char* archiveName, bool& found, QByteArray* data, bool quiet);
    int32_t InsertArchive(const char* archiveName, const QByteArray& data);
};

class CQtDbTblFileAttachment
    : public CQtDbTblParentRows<CFileAttachmentDesc, CFileAttachment, CQtDbTblFileAttachment,
                                CFileAttachmentDesc::EntityRID>,
      public CFileAttachmentTblGeneric,
      public CFileAttachmentColumns<true> {
public:
    static constexpr char kClassName[] = "CQtDbTblFileAttachment";

    // The archive table follows the attachment table in each of these.
    bool Initialize(CCurrentDBConnectionMgr* manager) override;
    void Uninitialize() override;
    void CloseTable() override;
    bool OpenTable(bool exclusive) override;
    bool DeleteAllRecords() override;
    void SetProjectID(int32_t projectId) override;
    // Also the archive's data when no other row uses it.
    bool DeleteCurrentRecordFromDatabase(int32_t recordId) override;
    // A row goes only as the current row, and only with its owner's kind.
    bool DeleteRecordFromDatabase(int32_t) override { return false; }
    bool DeleteAllRecordsForParentID(const char*, int32_t) override { return false; }
    bool InsertRecordInDatabase(CItemWithDBRecordId*, int32_t, int32_t) override { return false; }
    bool WriteEachField(CItemWithDBRecordId*, int32_t) override { return false; }
    // Rows are written once, with their owner's id and kind; only a copy in
    // conversion mode writes over a row.
    bool InsertRecordInDatabase(CItemWithDBRecordId* record, int32_t newId, int32_t owner,
                                int32_t ownerKind) override;
    bool WriteEachField(CItemWithDBRecordId* record, int32_t owner, int32_t ownerKind) override;
    bool WriteEachField(CItemWithDBRecordId* record, int32_t owner, int32_t ownerKind,
                        int32_t newId) override;
    // A list keeps one parent value, not the owner's kind.
    bool WriteAllRecordsFromList(CItemWithDBRecordIdAndParentIdList&) override { return false; }
    bool ReadAllRecordsIntoList(CItemWithDBRecordIdAndParentIdList&) override { return false; }

    const char* GetStrArchivedFileName(CNBString& target) override;
    int32_t GetEntityType() override;
    bool GetFileAttachmentInDB() override;
    int32_t ConvertArchiveFileToDatabase(int32_t recordId, const char* projectDirectory) override;
    int32_t ConvertArchiveFileToDatabase(int32_t recordId, const char* projectDirectory,
                                         const uint8_t* bytes, int32_t length,
                                         bool storeInDatabase) override;
    bool SetFileAttachmentSettingToNotInDB(int32_t recordId) override;
    bool GetFileAttachmentTempFileFromDatabase(const char* archiveName, CNBString& path) override;
    bool ReadAllFileAttachmentsIntoLists(CReportedByRecordList& reports,
                                         CDefectEventLoadList& events,
                                         const CIssueIdRange& range = {}) override;
    int32_t GetHighestArchiveFileNumber() override {
        return static_cast<int32_t>(m_nHighestArchiveNumber);
    }
    bool ConvertAllFileAttachments(bool toDatabase, int32_t sizeLimitMegabytes,
                                   const char* projectDirectory) override;
    bool GetArchiveDataAsByteArray(int32_t recordId, std::vector<uint8_t>& bytes) override;
    // 1 when a row of the project names the archive file, else 0.
    int32_t CountOfAttachmentsUsingArchiveFile(const char* archiveName) override;

    bool SeekToAttachmentRecord(int32_t recordId, bool& found);
    // Rows other than the record's that name the archive, with their data
    // in the database or in a file; -1 when the query failed.
    int32_t CountOfOtherAttachmentsUsingArchiveData(const char* archiveName, int32_t recordId);
    int32_t CountOfOtherAttachmentsUsingArchiveFile(const char* archiveName, int32_t recordId);
    // The same for the record's own archive, whose name it gives.
    int32_t CountOfOtherAttachmentsUsingArchiveFile(int32_t recordId, CNBString& archiveName);
    bool GetArchiveFileFromDatabase(const char* folder, int32_t recordId, CNBString& archiveName);
    int32_t ConvertArchiveFileFromDatabase(int32_t recordId, const char* projectDirectory);

    CQtDbTblFileAttachmentArchive& Archive() { return m_archive; }
    // A row read counts towards the highest archive number, as in the bulk
    // read.
    bool ReadEachField(CItemWithDBRecordId* record) override;

private:
    void NoteArchiveNumber(const char* archiveName);
    bool RefusesUpdate(CItemWithDBRecordId* record);
    // The row's archive name and whether it was found; false when the lookup
    // could not run.
    bool LookUpAttachment(int32_t recordId, bool& found, CNBString& archiveName);
    // inDatabase null: rows of either kind.
    int32_t CountRows(const char* archiveName, const bool* inDatabase, const int32_t* otherThan);
    bool RunUpdateOrDelete(const QString& statement, int32_t recordId);
    // The archive's path under the project's attachment folder; false for a
    // name with a folder part.
    static bool ArchivePath(const char* projectDirectory, const CNBString& archiveName,
                            CNBString& path);
    int32_t SetCurrentInDatabase(bool inDatabase);

    CQtDbTblFileAttachmentArchive m_archive;
    uint32_t m_nHighestArchiveNumber = 0;
};

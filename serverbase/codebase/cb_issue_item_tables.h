#pragma once
// The native tables of an issue's attachments, reported-by entries, source
// files and access links, and the project's audit trail
// (serverbase/tables/issue_item_tables.h), each a member list over its
// description. The child tables find an owner's rows through their parent
// tag, passing over rows marked deleted.

#include <cstdint>
#include <vector>

#include "model/items/audit_event.h"
#include "model/items/defect_hyperlink.h"
#include "model/items/file_attachment.h"
#include "model/items/reported_by.h"
#include "model/items/scc_file_record.h"
#include "serverbase/codebase/cb_row_archive.h"
#include "serverbase/tables/issue_item_columns.h"
#include "serverbase/tables/issue_item_tables.h"

class CCbDbTblFileAttachment
    : public CCbDbTblParentRows<CFileAttachmentDesc, CFileAttachment, CCbDbTblFileAttachment>,
      public CFileAttachmentTblGeneric,
      public CFileAttachmentColumns<false> {
public:
    using D = CFileAttachmentDesc;

    // Only the form with the owner's id and kind writes a row.
    bool WriteEachField(CItemWithDBRecordId*, int32_t) override { return false; }
    using CCbDbTblParentRows::WriteEachField;
    // Also raises the highest archive number to the row's.
    bool ReadEachField(CItemWithDBRecordId* record) override;

    const char* GetStrArchivedFileName(CNBString& target) override;
    int32_t GetEntityType() override;
    bool GetFileAttachmentInDB() override;
    int32_t ConvertArchiveFileToDatabase(int32_t, const char*) override { return 0; }
    int32_t ConvertArchiveFileToDatabase(int32_t, const char*, const uint8_t*, int32_t,
                                         bool) override {
        return 0;
    }
    bool SetFileAttachmentSettingToNotInDB(int32_t) override { return true; }
    bool GetFileAttachmentTempFileFromDatabase(const char*, CNBString&) override { return false; }
    // Native projects are read record by record.
    bool ReadAllFileAttachmentsIntoLists(CReportedByRecordList&, CDefectEventLoadList&,
                                         const CIssueIdRange&) override {
        return false;
    }
    int32_t GetHighestArchiveFileNumber() override { return m_nHighestArchiveNumber; }
    bool ConvertAllFileAttachments(bool, int32_t, const char*) override { return true; }
    bool GetArchiveDataAsByteArray(int32_t, std::vector<uint8_t>&) override { return false; }
    // Scans from the top; the table stays where the scan stopped.
    int32_t CountOfAttachmentsUsingArchiveFile(const char* archiveName) override;

    // The leading decimal digits of an archive file name; 0 without any,
    // the largest int32 for more than it holds.
    static int32_t ArchiveNumberOf(const char* archiveName);

private:
    int32_t m_nHighestArchiveNumber = 0;
};

class CCbDbTblReportedBy
    : public CCbDbTblParentRows<CReportedByDesc, CReportedByRecord, CCbDbTblReportedBy,
                                CReportedByDesc::kParentTag, true>,
      public CReportedByTblGeneric,
      public CReportedByColumns {
public:
    using D = CReportedByDesc;

    const char* GetStrVersionFound(CNBString& target) override;
    int32_t GetFoundByID() override;
    int32_t GetReproducedID() override;
    bool SetDefectRecID(int32_t recordId) override;
    bool SetShowOrder(int16_t order) override;
    bool SetStrDescription(const char* text) override;
    bool SetStrVersionFound(const char* text) override;
    bool SetFoundByID(int32_t userId) override;
    bool SetReproducedID(int32_t itemId) override;
    bool ReadAllReportedByIntoDefects(CDefectList&, CReportedByRecordList&,
                                      const CIssueIdRange&) override {
        return false;
    }
};

class CCbDbTblSCCFile : public CCbDbTblParentRows<CSCCFileDesc, SCCFileRecord, CCbDbTblSCCFile,
                                                  CSCCFileDesc::kParentTag, true>,
                        public CSCCFileTblGeneric,
                        public CSCCFileColumns {
public:
    using D = CSCCFileDesc;

    bool SetDefectRecID(int32_t recordId) override;
    bool ReadAllSCCFilesIntoDefects(CDefectList&, const CIssueIdRange&) override { return false; }
};

class CCbDbTblHyperlink : public CCbDbTblRows<CHyperlinkDesc, CDefectHyperlink, CCbDbTblHyperlink>,
                          public CHyperlinkTblGeneric,
                          public CHyperlinkColumns {
public:
    using D = CHyperlinkDesc;

    // A new row under the next free id, through the base's write: a recalled
    // id (a deleted row's) is written over that row, and a failed write
    // leaves it deleted.
    bool AddHyperlinkRecord(CDefectHyperlink& link, int32_t projectId, CNBString& key) override;
    // While a link is added, its key is made from the id the write took.
    bool WriteEachField(CItemWithDBRecordId* record, int32_t context1, int32_t context2) override;
    using CCbDbTblRows::WriteEachField;

private:
    CNBString* m_pAddedKey = nullptr;
    int32_t m_nAddedProjectId = 0;
};

class CCbDbTblAuditLog : public CCbDbTblRows<CAuditLogDesc, CAuditEvent, CCbDbTblAuditLog>,
                         public CAuditLogColumns<false> {
public:
    using D = CAuditLogDesc;
};

/*
 * Describes each table once, as compile-time data, and reaches its rows through two layers: an
 * abstract interface that a back end implements, and a manager that forwards calls to the
 * implementation it holds. The enumerators of a description are the column numbers used by the
 * column walks, so enum and column array have to stay in step. Single-row getters and setters work
 * on the current row, so the caller positions the table first. In a bulk load
 * ReadAllReportedByIntoDefects comes before ReadAllFileAttachmentsIntoLists, because it fills the
 * list of entries that the attachments are then handed to. Each forward carries its own fallback
 * answer, and these differ: setters fall back to false, bulk reads to true.
 */
#pragma once
// The tables of what hangs off an issue besides its events and history, as
// both back ends store them: ATTACHMT (file attachments of reported-by
// entries and events), REPORTBY (reported-by entries), SCCFILE (source
// files that fixed an issue), HYPRLNK (issue access links) and AUDITLOG (the
// project's audit trail), with their interfaces and managers. AUDITLOG has
// no interface: its rows go through the plain CTblMgr.
//
//     CHyperlinkTblMgr links;               // given its table by the database
//     CNBString key;
//     if (links.AddHyperlinkRecord(link, projectId, key)) {
//         // key goes into the mail's URL; the table keeps only its tail
//     }

#include <cstdint>
#include <vector>

#include "common/nb_string.h"
#include "serverbase/tables/issue_id_range.h"
#include "serverbase/tables/table_desc.h"
#include "serverbase/tables/tbl_mgr.h"

// These types appear below only as references, so declarations are enough. Code that passes one
// has to include the header that defines it.
class CDefectEventLoadList;
class CDefectHyperlink;
class CDefectList;
class CReportedByRecordList;

// Owner kinds of an attachment row, four characters read first-highest.
inline constexpr int32_t kAttachmentOwnerReportedBy = 1684431732;  // 'dfct'
// The bytes are 0x64, 0x65, 0x76 and 0x74, which makes 0x64657674, or 1684371060. Stored rows
// carry these numbers in EntityType, so a changed value would no longer match the rows already
// written.
inline constexpr int32_t kAttachmentOwnerEvent = 1684371060;       // 'devt'

// An attachment belongs to either a reported-by entry or an event. EntityRID holds the owner's
// record id and EntityType its kind; neither is enough alone, since the two kinds of owner live in
// different tables and can have equal ids.
struct CFileAttachmentDesc {
    static constexpr char kTableName[] = "ATTACHMT";
    // Each enumerator equals the position of its entry in kColumns: ProjectID is 0, AttachInDB is
    // 13 and kColumnCount is 14. A new column goes to the same place in both lists and before
    // kColumnCount, or the later numbers point at the wrong entries.
    enum Column {
        ProjectID,
        idRecord,
        EntityRID,
        EntityType,
        Type,
        FileName,
        MacType,
        MacCreator,
        dateCreate,
        dateModify,
        FileSize,
        ArchvFile,
        Compressed,
        AttachInDB,
        kColumnCount
    };
    // Tag numbers follow the order of kTags. kParentTag is a second name for tEntIDRec, so both
    // are 1; it gives shared code one name for the tag that leads from an owner to its rows.
    enum Tag { tRecordId, tEntIDRec, kParentTag = tEntIDRec };
    // FileSize has ten digits, enough for 4294967295, the largest unsigned 32-bit size. The same
    // bits read as signed could give -2147483648, which needs eleven places.
    static constexpr CTableColumnDesc kColumns[] = {
        {"ProjectID", 'N', 10, 0},  {"idRecord", 'N', 10, 0},   {"EntityRID", 'N', 10, 0},
        {"EntityType", 'N', 10, 0}, {"Type", 'N', 1, 0},        {"FileName", 'C', 200, 0},
        {"MacType", 'N', 10, 0},    {"MacCreator", 'N', 10, 0}, {"dateCreate", 'T', 8, 0},
        {"dateModify", 'T', 8, 0},  {"FileSize", 'N', 10, 0},   {"ArchvFile", 'C', 24, 0},
        {"Compressed", 'L', 1, 0},  {"AttachInDB", 'L', 1, 0}};
    // The parent tag covers EntityRID alone. Rows found under one id can therefore belong to an
    // entry or to an event, and EntityType has to be compared as well.
    static constexpr CTableTagDesc kTags[] = {{"tRecordId", "idRecord", true},
                                              {"tEntIDRec", "EntityRID", false}};
    // Only the relational table calls this column AttType. Code keeps using the enumerator Type
    // for both back ends, and the native name in kColumns stays as it is.
    static constexpr CTableColumnRename kRdbmsNames[] = {{Type, "AttType"}};
};

// Attachment data kept in a relational project database, one row an archive
// (under its "%08lu.dat" name); a native project keeps archive files only.
// FileData holds the archive's bytes as they are.
struct CFileAttachmentArchiveDesc {
    static constexpr char kTableName[] = "ATTARCHIVE";
    enum Column { ProjectID, idRecord, ArchvFile, FileData, kColumnCount };
    // ArchvFile is as wide here as in ATTACHMT, so a name held by an attachment row fits whole and
    // can be matched between the two tables. Archive number 42 gives "00000042.dat", 12 of the 24
    // characters.
    static constexpr CTableColumnDesc kColumns[] = {{"ProjectID", 'N', 10, 0},
                                                    {"idRecord", 'N', 10, 0},
                                                    {"ArchvFile", 'C', 24, 0},
                                                    {"FileData", 'M', 10, 0}};
};

struct CReportedByDesc {
    static constexpr char kTableName[] = "REPORTBY";
    // The order is that of kColumns, from ProjectID at 0 to Contact at 13. The column walk may
    // visit columns in another order, because it names each one by its enumerator.
    enum Column {
        ProjectID,
        idRecord,
        idDefRec,
        idFoundBy,
        dateFound,
        OrderNum,
        VersnFound,
        Descrptn,
        idReprod,
        ReproSteps,
        TstConType,
        idConfig,
        OtherHwSw,
        Contact,
        kColumnCount
    };
    // idDefRec is the parent here: kParentTag equals tDefRecId, 1, and leads from an issue to its
    // entries.
    enum Tag { tRecordId, tDefRecId, kParentTag = tDefRecId };
    // OrderNum and TstConType are moved as int16_t values, and the largest, 32767, takes all five
    // digits. dateFound is declared 'T' like the date and time columns, but the column walk moves
    // it as a date without a time.
    static constexpr CTableColumnDesc kColumns[] = {
        {"ProjectID", 'N', 10, 0},  {"idRecord", 'N', 10, 0},  {"idDefRec", 'N', 10, 0},
        {"idFoundBy", 'N', 10, 0},  {"dateFound", 'T', 8, 0},  {"OrderNum", 'N', 5, 0},
        {"VersnFound", 'C', 32, 0}, {"Descrptn", 'M', 10, 0},  {"idReprod", 'N', 10, 0},
        {"ReproSteps", 'M', 10, 0}, {"TstConType", 'N', 5, 0}, {"idConfig", 'N', 10, 0},
        {"OtherHwSw", 'M', 10, 0},  {"Contact", 'C', 63, 0}};
    static constexpr CTableTagDesc kTags[] = {{"tRecordId", "idRecord", true},
                                              {"tDefRecId", "idDefRec", false}};
};

// Rows hang directly off an issue through idDefRec, so kParentTag has the same meaning as in
// REPORTBY and the two tables can be walked from an issue in the same way.
struct CSCCFileDesc {
    static constexpr char kTableName[] = "SCCFILE";
    enum Column { ProjectID, idRecord, idDefRec, FileName, FixedRev, dateFixed, kColumnCount };
    enum Tag { tRecordId, tDefRecId, kParentTag = tDefRecId };
    static constexpr CTableColumnDesc kColumns[] = {
        {"ProjectID", 'N', 10, 0}, {"idRecord", 'N', 10, 0},  {"idDefRec", 'N', 10, 0},
        {"FileName", 'C', 255, 0}, {"FixedRev", 'C', 255, 0}, {"dateFixed", 'T', 8, 0}};
    static constexpr CTableTagDesc kTags[] = {{"tRecordId", "idRecord", true},
                                              {"tDefRecId", "idDefRec", false}};
};

struct CHyperlinkDesc {
    static constexpr char kTableName[] = "HYPRLNK";
    enum Column {
        ProjectID,
        idRecord,
        DTCreated,
        UserID,
        DefectID,
        NmTimesUsd,
        DTLastLogn,
        Other,
        kColumnCount
    };
    // Other holds the tail of the access key, and its width of ten characters bounds how much of
    // the key a row can keep.
    static constexpr CTableColumnDesc kColumns[] = {
        {"ProjectID", 'N', 10, 0}, {"idRecord", 'N', 10, 0}, {"DTCreated", 'T', 8, 0},
        {"UserID", 'N', 10, 0},    {"DefectID", 'N', 10, 0}, {"NmTimesUsd", 'N', 10, 0},
        {"DTLastLogn", 'T', 8, 0}, {"Other", 'C', 10, 0}};
    // The record id has the only tag. There is no kParentTag although the rows carry DefectID, so
    // the links of an issue cannot be looked up through a tag of this table.
    static constexpr CTableTagDesc kTags[] = {{"tRecordId", "idRecord", true}};
};

struct CAuditLogDesc {
    static constexpr char kTableName[] = "AUDITLOG";
    enum Column {
        ProjectID,
        idRecord,
        datetime,
        loginname,
        fullname,
        entitytype,
        entityid,
        entityiden,
        autoreason,
        manreason,
        modsource,
        modtype,
        changes,
        hash,
        kColumnCount
    };
    // The texts have fixed widths except changes, which is an 'M' column like the long texts of
    // REPORTBY. entitytype and entityid together name the audited record, and no tag covers them.
    static constexpr CTableColumnDesc kColumns[] = {
        {"ProjectID", 'N', 10, 0},  {"idRecord", 'N', 10, 0},    {"datetime", 'T', 8, 0},
        {"loginname", 'C', 89, 0},  {"fullname", 'C', 65, 0},    {"entitytype", 'N', 10, 0},
        {"entityid", 'N', 10, 0},   {"entityiden", 'C', 255, 0}, {"autoreason", 'C', 255, 0},
        {"manreason", 'C', 255, 0}, {"modsource", 'C', 255, 0},  {"modtype", 'C', 255, 0},
        {"changes", 'M', 10, 0},    {"hash", 'C', 255, 0}};
    static constexpr CTableTagDesc kTags[] = {{"tRecordId", "idRecord", true}};
};

// The getters read the current row; the native table keeps attachment data
// only in archive files, so the in-database operations answer "nothing to
// do" there.
class CFileAttachmentTblGeneric {
public:
    virtual ~CFileAttachmentTblGeneric() = default;
    virtual const char* GetStrArchivedFileName(CNBString& target) = 0;
    virtual int32_t GetEntityType() = 0;
    virtual bool GetFileAttachmentInDB() = 0;
    // Result codes 0, 1, 3 and 4 are success, 2 failure.
    virtual int32_t ConvertArchiveFileToDatabase(int32_t recordId,
                                                 const char* projectDirectory) = 0;
    // Takes the data from memory. The length is a signed 32-bit count, so one call can pass at
    // most 2147483647 bytes, about half of what FileSize can record.
    virtual int32_t ConvertArchiveFileToDatabase(int32_t recordId, const char* projectDirectory,
                                                 const uint8_t* bytes, int32_t length,
                                                 bool storeInDatabase) = 0;
    virtual bool SetFileAttachmentSettingToNotInDB(int32_t recordId) = 0;
    virtual bool GetFileAttachmentTempFileFromDatabase(const char* archiveName,
                                                       CNBString& path) = 0;
    // The attachments of the entries and events of the issues in the range.
    virtual bool ReadAllFileAttachmentsIntoLists(CReportedByRecordList& reports,
                                                 CDefectEventLoadList& events,
                                                 const CIssueIdRange& range = {}) = 0;
    // The highest archive number among the rows this object has read.
    virtual int32_t GetHighestArchiveFileNumber() = 0;
    virtual bool ConvertAllFileAttachments(bool toDatabase, int32_t sizeLimitMegabytes,
                                           const char* projectDirectory) = 0;
    virtual bool GetArchiveDataAsByteArray(int32_t recordId, std::vector<uint8_t>& bytes) = 0;
    // 1 when a live row names the archive file (exact bytes), 0 when none
    // does, -1 when the table could not be read.
    virtual int32_t CountOfAttachmentsUsingArchiveFile(const char* archiveName) = 0;
};

// On the current REPORTBY row.
class CReportedByTblGeneric {
public:
    virtual ~CReportedByTblGeneric() = default;
    virtual const char* GetStrVersionFound(CNBString& target) = 0;
    virtual int32_t GetFoundByID() = 0;
    virtual int32_t GetReproducedID() = 0;
    virtual bool SetDefectRecID(int32_t recordId) = 0;
    virtual bool SetShowOrder(int16_t order) = 0;
    virtual bool SetStrDescription(const char* text) = 0;
    virtual bool SetStrVersionFound(const char* text) = 0;
    virtual bool SetFoundByID(int32_t userId) = 0;
    virtual bool SetReproducedID(int32_t itemId) = 0;
    // Attaches each entry to its issue and collects it into the second list.
    virtual bool ReadAllReportedByIntoDefects(CDefectList& issues, CReportedByRecordList& reports,
                                              const CIssueIdRange& range = {}) = 0;
};

class CSCCFileTblGeneric {
public:
    virtual ~CSCCFileTblGeneric() = default;
    virtual bool SetDefectRecID(int32_t recordId) = 0;
    virtual bool ReadAllSCCFilesIntoDefects(CDefectList& issues,
                                            const CIssueIdRange& range = {}) = 0;
};

class CHyperlinkTblGeneric {
public:
    virtual ~CHyperlinkTblGeneric() = default;
    // The only way a hyperlink row is made: stores the link under a new id
    // and gives its full access key, of which the row keeps the tail.
    virtual bool AddHyperlinkRecord(CDefectHyperlink& link, int32_t projectId, CNBString& key) = 0;
};

// Each method passes ForwardTyped its own name, a fallback answer, and the interface member with
// its arguments. The fallback also sets the type of the answer, which is why literals are written
// as int32_t{0} and not as plain numbers.
class CFileAttachmentTblMgr : public CTypedTblMgr<CFileAttachmentTblGeneric> {
public:
    using T = CFileAttachmentTblGeneric;
    // Equals the failure code of the conversion results. Since 0 is a success and 2 the failure, a
    // caller compares with this constant; a plain test for zero or nonzero would misjudge codes 0,
    // 1, 3 and 4.
    static constexpr int32_t kConvertFailed = 2;

    const char* GetStrArchivedFileName(CNBString& target) {
        // Emptied before the forward, so that a fallback answer of "" agrees with the target and
        // no text from an earlier row is left in it.
        target.Empty();
        return ForwardTyped("CFileAttachmentTblMgr::GetStrArchivedFileName",
                            static_cast<const char*>(""), &T::GetStrArchivedFileName, target);
    }
    // The fallback 0 equals neither owner kind, so it cannot be mistaken for an entry or an event.
    int32_t GetEntityType() {
        return ForwardTyped("CFileAttachmentTblMgr::GetEntityType", int32_t{0}, &T::GetEntityType);
    }
    // Virtual in the manager too, so a derived manager can replace it even for calls through a
    // base reference. The forwards without virtual can only be hidden, not overridden.
    virtual bool GetFileAttachmentInDB() {
        return ForwardTyped("CFileAttachmentTblMgr::GetFileAttachmentInDB", false,
                            &T::GetFileAttachmentInDB);
    }
    int32_t ConvertArchiveFileToDatabase(int32_t recordId, const char* projectDirectory) {
        // A lambda is needed because the interface has two overloads of this name: a bare
        // &T::ConvertArchiveFileToDatabase would not tell the template which one is meant. Inside
        // the lambda the argument list picks the overload.
        return ForwardTyped(
            "CFileAttachmentTblMgr::ConvertArchiveFileToDatabase", kConvertFailed, [&](T& table) {
                return table.ConvertArchiveFileToDatabase(recordId, projectDirectory);
            });
    }
    int32_t ConvertArchiveFileToDatabase(int32_t recordId, const char* projectDirectory,
                                         const uint8_t* bytes, int32_t length,
                                         bool storeInDatabase) {
        return ForwardTyped("CFileAttachmentTblMgr::ConvertArchiveFileToDatabase", kConvertFailed,
                            [&](T& table) {
                                return table.ConvertArchiveFileToDatabase(
                                    recordId, projectDirectory, bytes, length, storeInDatabase);
                            });
    }
    bool SetFileAttachmentSettingToNotInDB(int32_t recordId) {
        return ForwardTyped("CFileAttachmentTblMgr::SetFileAttachmentSettingToNotInDB", false,
                            &T::SetFileAttachmentSettingToNotInDB, recordId);
    }
    // The manager does not clear path first, unlike the target of GetStrArchivedFileName, so its
    // content counts only after true.
    bool GetFileAttachmentTempFileFromDatabase(const char* archiveName, CNBString& path) {
        return ForwardTyped("CFileAttachmentTblMgr::GetFileAttachmentTempFileFromDatabase", false,
                            &T::GetFileAttachmentTempFileFromDatabase, archiveName, path);
    }
    bool ReadAllFileAttachmentsIntoLists(CReportedByRecordList& reports,
                                         CDefectEventLoadList& events,
                                         const CIssueIdRange& range = {}) {
        // The fallback is true: having nothing to forward to counts as a read that found no
        // attachments, and the lists stay as they were. True alone thus does not prove that rows
        // were read. A defaulted range is a temporary that ends with the caller's expression, so
        // an implementation must not keep a reference to it.
        return ForwardTyped("CFileAttachmentTblMgr::ReadAllFileAttachmentsIntoLists", true,
                            &T::ReadAllFileAttachmentsIntoLists, reports, events, range);
    }
    // Ask only after a read through the same object. After a batch of issues 1001 to 2000 the
    // answer covers the rows seen so far and not the whole table, so it is no basis for a new
    // archive number until all rows have been read. The fallback 0 looks the same as no number
    // seen.
    int32_t GetHighestArchiveFileNumber() {
        return ForwardTyped("CFileAttachmentTblMgr::GetHighestArchiveFileNumber", int32_t{0},
                            &T::GetHighestArchiveFileNumber);
    }
    virtual bool ConvertAllFileAttachments(bool toDatabase, int32_t sizeLimitMegabytes,
                                           const char* projectDirectory) {
        return ForwardTyped("CFileAttachmentTblMgr::ConvertAllFileAttachments", false,
                            &T::ConvertAllFileAttachments, toDatabase, sizeLimitMegabytes,
                            projectDirectory);
    }
    virtual bool GetArchiveDataAsByteArray(int32_t recordId, std::vector<uint8_t>& bytes) {
        return ForwardTyped("CFileAttachmentTblMgr::GetArchiveDataAsByteArray", false,
                            &T::GetArchiveDataAsByteArray, recordId, bytes);
    }
    // The fallback is -1 and not 0, because 0 states that no row names the file and a caller could
    // then treat the file as unused. Callers have to keep the two answers apart.
    virtual int32_t CountOfAttachmentsUsingArchiveFile(const char* archiveName) {
        return ForwardTyped("CFileAttachmentTblMgr::CountOfAttachmentsUsingArchiveFile",
                            int32_t{-1}, &T::CountOfAttachmentsUsingArchiveFile, archiveName);
    }
};

class CReportedByTblMgr : public CTypedTblMgr<CReportedByTblGeneric> {
public:
    using T = CReportedByTblGeneric;
    const char* GetStrVersionFound(CNBString& target) {
        target.Empty();
        return ForwardTyped("CReportedByTblMgr::GetStrVersionFound", static_cast<const char*>(""),
                            &T::GetStrVersionFound, target);
    }
    // Falls back to -1, whereas GetReproducedID falls back to 0, so one shared test for a missing
    // id does not serve both.
    int32_t GetFoundByID() {
        return ForwardTyped("CReportedByTblMgr::GetFoundByID", int32_t{-1}, &T::GetFoundByID);
    }
    int32_t GetReproducedID() {
        return ForwardTyped("CReportedByTblMgr::GetReproducedID", int32_t{0}, &T::GetReproducedID);
    }
    bool SetDefectRecID(int32_t recordId) {
        return ForwardTyped("CReportedByTblMgr::SetDefectRecID", false, &T::SetDefectRecID,
                            recordId);
    }
    bool SetShowOrder(int16_t order) {
        return ForwardTyped("CReportedByTblMgr::SetShowOrder", false, &T::SetShowOrder, order);
    }
    bool SetStrDescription(const char* text) {
        return ForwardTyped("CReportedByTblMgr::SetStrDescription", false, &T::SetStrDescription,
                            text);
    }
    bool SetStrVersionFound(const char* text) {
        return ForwardTyped("CReportedByTblMgr::SetStrVersionFound", false, &T::SetStrVersionFound,
                            text);
    }
    bool SetFoundByID(int32_t userId) {
        return ForwardTyped("CReportedByTblMgr::SetFoundByID", false, &T::SetFoundByID, userId);
    }
    bool SetReproducedID(int32_t itemId) {
        return ForwardTyped("CReportedByTblMgr::SetReproducedID", false, &T::SetReproducedID,
                            itemId);
    }
    bool ReadAllReportedByIntoDefects(CDefectList& issues, CReportedByRecordList& reports,
                                      const CIssueIdRange& range = {}) {
        // Falls back to true with both lists untouched, as the attachment read does. Use the same
        // range for both reads, so that the entries whose attachments are read are already in the
        // list.
        return ForwardTyped("CReportedByTblMgr::ReadAllReportedByIntoDefects", true,
                            &T::ReadAllReportedByIntoDefects, issues, reports, range);
    }
};

class CSCCFileTblMgr : public CTypedTblMgr<CSCCFileTblGeneric> {
public:
    bool SetDefectRecID(int32_t recordId) {
        return ForwardTyped("CSCCFileTblMgr::SetDefectRecID", false,
                            &CSCCFileTblGeneric::SetDefectRecID, recordId);
    }
    // Needs the issues of the range in the list beforehand, since the rows are attached to them.
    // As with the other bulk reads, the fallback is true.
    bool ReadAllSCCFilesIntoDefects(CDefectList& issues, const CIssueIdRange& range = {}) {
        return ForwardTyped("CSCCFileTblMgr::ReadAllSCCFilesIntoDefects", true,
                            &CSCCFileTblGeneric::ReadAllSCCFilesIntoDefects, issues, range);
    }
};

class CHyperlinkTblMgr : public CTypedTblMgr<CHyperlinkTblGeneric> {
public:
    // The key is an output and counts only after true. It has to be used or passed on at once: the
    // row keeps just the tail, from which the full key cannot be rebuilt.
    bool AddHyperlinkRecord(CDefectHyperlink& link, int32_t projectId, CNBString& key) {
        return ForwardTyped("CHyperlinkTblMgr::AddHyperlinkRecord", false,
                            &CHyperlinkTblGeneric::AddHyperlinkRecord, link, projectId, key);
    }
};

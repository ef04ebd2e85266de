#pragma once
// The native tables of an issue's attachments, reported-by entries, source
// files and access links, and the project's audit trail
// (server/tables/issue_item_tables.h), each a member list over its
// description. The child tables find an owner's rows through their parent
// tag, passing over rows marked deleted.

#include <cstdint>
#include <vector>

#include "model/items/audit_event.h"
#include "model/items/defect_hyperlink.h"
#include "model/items/file_attachment.h"
#include "model/items/reported_by.h"
#include "model/items/scc_file_record.h"
#include "server/codebase/cb_row_archive.h"
#include "server/tables/issue_item_tables.h"

class CCbDbTblFileAttachment
    : public CCbDbTblParentRows<CFileAttachmentDesc, CFileAttachment, CCbDbTblFileAttachment>,
      public CFileAttachmentTblGeneric {
public:
    using D = CFileAttachmentDesc;

    // Written with the owner's record id and kind as the two context values;
    // the owner is not read back. The record keeps its members private, so
    // the walk goes through copies.
    template <class Ar>
    static void Columns(Ar& ar, CFileAttachment& r) {
        int32_t owner = 0;
        int32_t ownerKind = 0;
        int16_t type = r.GetType();
        int32_t macType = r.GetMacType();
        int32_t macCreator = r.GetMacCreator();
        // Sizes from 2 GiB up fit the column's ten digits only as unsigned.
        double size = r.GetFileSize();
        bool compressed = r.IsCompressed();
        CNBString fileName(r.GetFileName());
        CNBString archive(r.GetArchiveFile());
        CHVDateTime created(CbWalkStart<Ar>(r.GetDateCreated()));
        CHVDateTime modified(CbWalkStart<Ar>(r.GetDateModified()));
        // A native project keeps attachment data in archive files only.
        bool inDatabase = false;
        ar.Long(D::EntityType, ar.Context2(ownerKind));
        ar.Long(D::EntityRID, ar.Context1(owner));
        ar.Short(D::Type, type);
        ar.Long(D::MacType, macType);
        ar.Long(D::MacCreator, macCreator);
        ar.Double(D::FileSize, size);
        ar.Byte(D::Compressed, compressed);
        ar.Text(D::FileName, fileName);
        ar.Text(D::ArchvFile, archive);
        ar.DateTime(D::dateCreate, created);
        ar.DateTime(D::dateModify, modified);
        ar.Byte(D::AttachInDB, inDatabase);
        if constexpr (Ar::kReading) {
            r.SetType(type);
            r.SetMacType(macType);
            r.SetMacCreator(macCreator);
            r.SetFileSize(size >= 0 && size <= 4294967295.0 ? static_cast<uint32_t>(size) : 0);
            r.SetCompressed(compressed);
            r.SetLocalPath(fileName.GetText());
            r.SetArchiveFile(archive.GetText());
            r.SetDateCreated(created);
            r.SetDateModified(modified);
            r.SetInDatabase(inDatabase);
        }
    }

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
    bool ReadAllFileAttachmentsIntoLists(CReportedByRecordList&, CDefectEventLoadList&) override {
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
      public CReportedByTblGeneric {
public:
    using D = CReportedByDesc;

    // The owning issue's id comes from the write's context and is not read
    // back. A stored row of the user's own configuration reads as that
    // configuration's id, whatever id it holds. A date column the row
    // leaves empty reads as unset: a date read keeps the target's time.
    template <class Ar>
    static void Columns(Ar& ar, CReportedByRecord& r) {
        int32_t issue = 0;
        int32_t foundBy = r.GetFoundByID();
        CHVDate found(CbWalkStart<Ar>(r.GetDateFound()));
        int16_t order = r.GetOrderNumber();
        CNBString version(r.GetVersionFound());
        CNBString description(r.GetDescription());
        int32_t reproduced = r.GetReproducedID();
        CNBString steps(r.GetStepsToReproduce());
        int16_t configKind = r.GetConfigType();
        int32_t configId = r.GetConfigID();
        CNBString other(r.GetOtherHwSw());
        CNBString contact(r.GetContact());
        ar.Long(D::idDefRec, ar.Context1(issue));
        ar.Long(D::idFoundBy, foundBy);
        ar.Date(D::dateFound, found);
        ar.Short(D::OrderNum, order);
        ar.Text(D::VersnFound, version);
        ar.Text(D::Descrptn, description);
        ar.Long(D::idReprod, reproduced);
        ar.Text(D::ReproSteps, steps);
        ar.Short(D::TstConType, configKind);
        ar.Long(D::idConfig, configId);
        ar.Text(D::OtherHwSw, other);
        ar.Text(D::Contact, contact);
        if constexpr (Ar::kReading) {
            r.SetFoundByID(foundBy);
            r.SetDateFound(found);
            r.SetOrderNumber(order);
            r.SetVersionFound(version.GetText());
            r.SetDescription(description.GetText());
            r.SetReproducedID(reproduced);
            r.SetStepsToReproduce(steps.GetText());
            r.SetConfigType(configKind);
            r.SetConfigID(CReportedByRecord::ConfigIDOfStoredRow(configKind, configId));
            r.SetOtherHwSw(other.GetText());
            r.SetContact(contact.GetText());
        }
    }

    const char* GetStrVersionFound(CNBString& target) override;
    int32_t GetFoundByID() override;
    int32_t GetReproducedID() override;
    bool SetDefectRecID(int32_t recordId) override;
    bool SetShowOrder(int16_t order) override;
    bool SetStrDescription(const char* text) override;
    bool SetStrVersionFound(const char* text) override;
    bool SetFoundByID(int32_t userId) override;
    bool SetReproducedID(int32_t itemId) override;
    bool ReadAllReportedByIntoDefects(CDefectList&, CReportedByRecordList&) override {
        return false;
    }
};

class CCbDbTblSCCFile : public CCbDbTblParentRows<CSCCFileDesc, SCCFileRecord, CCbDbTblSCCFile,
                                                  CSCCFileDesc::kParentTag, true>,
                        public CSCCFileTblGeneric {
public:
    using D = CSCCFileDesc;

    template <class Ar>
    static void Columns(Ar& ar, SCCFileRecord& r) {
        int32_t issue = 0;
        CNBString fileName(r.GetFileName());
        CNBString revision(r.GetRevisionFixed());
        CHVDateTime fixed(CbWalkStart<Ar>(r.GetDateFixed()));
        ar.Long(D::idDefRec, ar.Context1(issue));
        ar.Text(D::FileName, fileName);
        ar.Text(D::FixedRev, revision);
        ar.DateTime(D::dateFixed, fixed);
        if constexpr (Ar::kReading) {
            r.SetFileName(fileName.GetText());
            r.SetRevisionFixed(revision.GetText());
            r.SetDateFixed(fixed);
        }
    }

    bool SetDefectRecID(int32_t recordId) override;
    bool ReadAllSCCFilesIntoDefects(CDefectList&) override { return false; }
};

class CCbDbTblHyperlink : public CCbDbTblRows<CHyperlinkDesc, CDefectHyperlink, CCbDbTblHyperlink>,
                          public CHyperlinkTblGeneric {
public:
    using D = CHyperlinkDesc;

    template <class Ar>
    static void Columns(Ar& ar, CDefectHyperlink& r) {
        int32_t user = r.GetUserId();
        int32_t issue = r.GetDefectId();
        CHVDateTime created(CbWalkStart<Ar>(r.GetCreated()));
        CHVDateTime lastLogon(CbWalkStart<Ar>(r.GetLastLogon()));
        int32_t timesUsed = r.GetTimesUsed();
        CNBString tail(r.GetKeyTail());
        ar.Long(D::UserID, user);
        ar.Long(D::DefectID, issue);
        ar.DateTime(D::DTCreated, created);
        ar.DateTime(D::DTLastLogn, lastLogon);
        ar.Long(D::NmTimesUsd, timesUsed);
        ar.Text(D::Other, tail);
        if constexpr (Ar::kReading) {
            r.SetUserId(user);
            r.SetDefectId(issue);
            r.SetCreated(created);
            r.SetLastLogon(lastLogon);
            r.SetTimesUsed(timesUsed);
            r.SetKeyTail(tail.GetText());
        }
    }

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

class CCbDbTblAuditLog : public CCbDbTblRows<CAuditLogDesc, CAuditEvent, CCbDbTblAuditLog> {
public:
    using D = CAuditLogDesc;

    template <class Ar>
    static void Columns(Ar& ar, CAuditEvent& r) {
        CHVDateTime when(CbWalkStart<Ar>(r.GetDateTime()));
        CNBString login(r.GetLoginName());
        CNBString fullName(r.GetFullName());
        int32_t entityType = r.GetEntityType();
        int32_t entityId = r.GetEntityId();
        CNBString identification(r.GetEntityIdentification());
        CNBString autoReason(r.GetAutoReason());
        CNBString manualReason(r.GetManualReason());
        CNBString source(r.GetModSource());
        CNBString modType(r.GetModType());
        CNBString changes(r.GetChanges());
        CNBString hash(r.GetHash());
        ar.DateTime(D::datetime, when);
        ar.Text(D::loginname, login);
        ar.Text(D::fullname, fullName);
        ar.Long(D::entitytype, entityType);
        ar.Long(D::entityid, entityId);
        ar.Text(D::entityiden, identification);
        ar.Text(D::autoreason, autoReason);
        ar.Text(D::manreason, manualReason);
        ar.Text(D::modsource, source);
        ar.Text(D::modtype, modType);
        ar.Text(D::changes, changes);
        ar.Text(D::hash, hash);
        if constexpr (Ar::kReading) {
            r.SetDateTime(when);
            r.SetLoginName(login.GetText());
            r.SetFullName(fullName.GetText());
            r.SetEntityType(entityType);
            r.SetEntityId(entityId);
            r.SetEntityIdentification(identification.GetText());
            r.SetAutoReason(autoReason.GetText());
            r.SetManualReason(manualReason.GetText());
            r.SetModSource(source.GetText());
            r.SetModType(modType.GetText());
            r.SetChanges(changes.GetText());
            r.SetHash(hash.GetText());
        }
    }
};

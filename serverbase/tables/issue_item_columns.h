#pragma once
// The member lists of the issue item tables (serverbase/tables/issue_item_tables.h),
// one for both back ends: the native tables and their relational twins walk
// the same list over the same description.

#include <cstdint>

#include "common/nb_string.h"
#include "model/items/audit_event.h"
#include "model/items/defect_hyperlink.h"
#include "model/items/file_attachment.h"
#include "model/items/reported_by.h"
#include "model/items/scc_file_record.h"
#include "serverbase/tables/issue_item_tables.h"

// A read starts each member from a blank value, a write from the record's.

// kDataInDatabase: whether the back end can keep an attachment's data in the
// database; a native project keeps it in archive files only, so its rows
// never claim otherwise.
template <bool kDataInDatabase>
struct CFileAttachmentColumns {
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
        CHVDateTime created;
        if constexpr (!Ar::kReading) {
            created.Assign(r.GetDateCreated());
        }
        CHVDateTime modified;
        if constexpr (!Ar::kReading) {
            modified.Assign(r.GetDateModified());
        }
        bool inDatabase = kDataInDatabase && r.IsInDatabase();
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
};

struct CReportedByColumns {
    using D = CReportedByDesc;

    // The owning issue's id comes from the write's context and is not read
    // back. A stored row of the user's own configuration reads as that
    // configuration's id, whatever id it holds. A date column the row
    // leaves empty reads as unset: a date read keeps the target's time.
    template <class Ar>
    static void Columns(Ar& ar, CReportedByRecord& r) {
        int32_t issue = 0;
        int32_t foundBy = r.GetFoundByID();
        CHVDate found;
        if constexpr (!Ar::kReading) {
            found.Assign(r.GetDateFound());
        }
        int16_t order = r.GetOrderNumber();
        CNBString version(WalkStart<Ar>(r.GetVersionFound()));
        CNBString description(WalkStart<Ar>(r.GetDescription()));
        int32_t reproduced = r.GetReproducedID();
        CNBString steps(WalkStart<Ar>(r.GetStepsToReproduce()));
        int16_t configKind = r.GetConfigType();
        int32_t configId = r.GetConfigID();
        CNBString other(WalkStart<Ar>(r.GetOtherHwSw()));
        CNBString contact(WalkStart<Ar>(r.GetContact()));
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
            r.TakeVersionFound(TakenText(version));
            r.TakeDescription(TakenText(description));
            r.SetReproducedID(reproduced);
            r.TakeStepsToReproduce(TakenText(steps));
            r.SetConfigType(configKind);
            r.SetConfigID(CReportedByRecord::ConfigIDOfStoredRow(configKind, configId));
            r.TakeOtherHwSw(TakenText(other));
            r.TakeContact(TakenText(contact));
        }
    }
};

struct CSCCFileColumns {
    using D = CSCCFileDesc;

    template <class Ar>
    static void Columns(Ar& ar, SCCFileRecord& r) {
        int32_t issue = 0;
        CNBString fileName(r.GetFileName());
        CNBString revision(r.GetRevisionFixed());
        CHVDateTime fixed;
        if constexpr (!Ar::kReading) {
            fixed.Assign(r.GetDateFixed());
        }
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
};

struct CHyperlinkColumns {
    using D = CHyperlinkDesc;

    template <class Ar>
    static void Columns(Ar& ar, CDefectHyperlink& r) {
        int32_t user = r.GetUserId();
        int32_t issue = r.GetDefectId();
        CHVDateTime created;
        if constexpr (!Ar::kReading) {
            created.Assign(r.GetCreated());
        }
        CHVDateTime lastLogon;
        if constexpr (!Ar::kReading) {
            lastLogon.Assign(r.GetLastLogon());
        }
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
};

// kUnknownForBlankLogin: the relational rows name a blank login "Unknown".
template <bool kUnknownForBlankLogin>
struct CAuditLogColumns {
    using D = CAuditLogDesc;

    template <class Ar>
    static void Columns(Ar& ar, CAuditEvent& r) {
        CHVDateTime when;
        if constexpr (!Ar::kReading) {
            when.Assign(r.GetDateTime());
        }
        CNBString login(r.GetLoginName());
        if (kUnknownForBlankLogin && !Ar::kReading && login.GetLength() == 0) {
            login.Assign("Unknown");
        }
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

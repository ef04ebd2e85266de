#pragma once
// The member lists of the user tables (serverbase/tables/user_tables.h), one per
// table and shared by both back ends: each walks its record over the
// description's columns with the archive kinds of the row walkers
// (serverbase/codebase/cb_row_archive.h, serverbase/rdbms/qt_row_archive.h). The
// login name and the source-control password are sealed, never cut.

#include <cstdint>
#include <memory>

#include "common/adv_dynamic_array.h"
#include "common/req_buffer.h"
#include "model/items/scc_file_record.h"
#include "model/spelling/lexicon.h"
#include "model/tasks/task.h"
#include "model/users/display_settings.h"
#include "model/users/system.h"
#include "model/users/user.h"
#include "model/users/user_group.h"
#include "serverbase/tables/tbl_generic.h"
#include "serverbase/tables/user_tables.h"


// The walkers that fill a row, as against those that read one or list the
// columns walked.
template <class Ar>
inline constexpr bool kUserTablesRowWriter = !Ar::kReading && !requires(const Ar& ar) {
    ar.Entries();
};

struct CUserColumns {
    using D = CUserDesc;

    // The record keeps most members behind accessors: the walk goes through
    // copies.
    template <class Ar>
    static void Columns(Ar& ar, CUser& r) {
        bool active = r.IsActive();
        bool betaSite = r.IsBetaSite();
        bool customer = r.IsCustomer();
        bool global = r.IsGlobal();
        int32_t group = r.GetGroupId();
        int32_t phoneType1 = r.GetPhoneType(0);
        int32_t phoneType2 = r.GetPhoneType(1);
        CNBString phone1(r.GetPhoneNumberText(0));
        CNBString phone2(r.GetPhoneNumberText(1));
        CNBString first(r.GetFirstName());
        CNBString last(r.GetLastName());
        CNBString company(r.GetCompany());
        CNBString address(r.GetAddress());
        CNBString login(r.GetLoginName());
        CNBString notes(r.GetNotes());
        notes.Truncate(D::kMaxNotesLength);
        int32_t testConfig = r.GetSystem() != nullptr ? r.GetSystem()->GetRecordID() : 0;
        int16_t emailType = 0;
        CNBString emailAddress;
        if constexpr (!Ar::kReading) {
            // A user without an e-mail entry is given one.
            emailAddress.AssignString(r.GetEmailAddressString());
            emailType = static_cast<int16_t>(r.GetEmailType());
        }
        ar.Byte(D::Active, active);
        ar.Byte(D::BetaSite, betaSite);
        ar.Byte(D::IsCustomer, customer);
        ar.Byte(D::IsGlobal, global);
        ar.Long(D::idUsrGroup, group);
        ar.Long(D::PhoneType1, phoneType1);
        ar.Text(D::PhoneNum1, phone1);
        ar.Long(D::PhoneType2, phoneType2);
        ar.Text(D::PhoneNum2, phone2);
        ar.Short(D::EMailType, emailType);
        ar.Text(D::EMailAddr, emailAddress);
        ar.Text(D::FirstName, first);
        ar.Text(D::LastName, last);
        ar.Text(D::Company, company);
        ar.Text(D::Address, address);
        ar.Scrambled(D::LoginName, login, D::kLoginNameMinimumLength, D::kLoginNameStrength);
        ar.Long(D::idTestConf, testConfig);
        ar.Text(D::Notes, notes);
        // A row write leaves the logout to the table: only a conversion
        // stores the record's.
        CHVDateTime logout;
        if constexpr (!kUserTablesRowWriter<Ar>) {
            ar.DateTime(D::dateLogout, logout);
        }
        if constexpr (Ar::kReading) {
            r.SetActive(active);
            r.SetBetaSite(betaSite);
            r.SetCustomer(customer);
            r.SetGlobal(global);
            r.SetGroupId(group);
            r.SetPhoneType(0, phoneType1);
            r.SetPhoneNumber(0, phone1.GetText());
            r.SetPhoneType(1, phoneType2);
            r.SetPhoneNumber(1, phone2.GetText());
            r.SetEmailType(emailType);
            r.SetEmailAddress(emailAddress.GetText());
            r.SetFirstName(first.GetText());
            r.SetLastName(last.GetText());
            r.SetCompany(company.GetText());
            r.SetAddress(address.GetText());
            r.SetLoginName(login.GetText());
            if (r.GetSystem() != nullptr) {
                r.GetSystem()->SetRecordID(testConfig);
            }
            r.SetNotes(notes.GetText());
            r.SetLastLogout(logout);
        }
    }
};

struct CUserSettingsColumns {
    using D = CUserSettingsDesc;

    template <class Ar>
    static void Columns(Ar& ar, CUserDisplaySettings& r) {
        bool sound = r.GetPlaySound();
        bool dialog = r.GetShowDialog();
        bool doubleClick = r.GetDoubleClickEdits();
        bool assignment = r.GetAssignmentInStatus();
        bool grey = r.GetGreyClosed();
        bool warn = r.GetWarnFieldRelation();
        int16_t nameOrder = r.GetNameOrder();
        int16_t perPage = r.GetRecordsPerPage();
        int16_t afterAdd = r.GetAfterAdd();
        // The option is unsigned, the offset a 16-bit number.
        int32_t tzOption = static_cast<uint16_t>(r.GetWebTimeZoneOption());
        int16_t tzOffset = static_cast<int16_t>(r.GetWebTimeZoneOffset());
        CNBString sccUser(r.GetSccUserName());
        CNBString sccPassword(r.GetSccPassword());
        CNBString project(r.GetSccProjectName());
        CNBString path(r.GetSccDatabasePath());
        ar.Byte(D::NotfSound, sound);
        ar.Byte(D::NotfDialog, dialog);
        ar.Byte(D::DblClkEdit, doubleClick);
        ar.Short(D::NameOrder, nameOrder);
        ar.Short(D::RecPerPage, perPage);
        ar.Byte(D::AsgnInStat, assignment);
        ar.Byte(D::GrayClosed, grey);
        ar.Byte(D::WarnFldRel, warn);
        ar.Short(D::AftDefAdd, afterAdd);
        ar.Text(D::SCCIUname, sccUser);
        ar.Scrambled(D::SCCIPwd, sccPassword, D::kPasswordMinimumLength, D::kPasswordStrength);
        ar.Text(D::ProjName, project);
        ar.Text(D::DBPath, path);
        ar.Long(D::WebTzOpt, tzOption);
        ar.Short(D::WebTzOff, tzOffset);
        if constexpr (Ar::kReading) {
            r.SetPlaySound(sound);
            r.SetShowDialog(dialog);
            r.SetDoubleClickEdits(doubleClick);
            r.SetNameOrder(nameOrder);
            r.SetRecordsPerPage(perPage);
            r.SetAssignmentInStatus(assignment);
            r.SetGreyClosed(grey);
            r.SetWarnFieldRelation(warn);
            r.SetAfterAdd(afterAdd);
            r.SetSccUserName(sccUser.GetText());
            r.SetSccPassword(sccPassword.GetText());
            r.SetSccProjectName(project.GetText());
            r.SetSccDatabasePath(path.GetText());
            r.SetWebTimeZoneOption(static_cast<int16_t>(tzOption));
            r.SetWebTimeZoneOffset(tzOffset);
        }
    }
};

// dmtlex holds the word list's request-buffer body (no header), written
// with its exact length: the bytes need not be text.
struct CSpellChkColumns {
    using D = CSpellChkDesc;

    template <class Ar>
    static void Columns(Ar& ar, CUserLexiconInfo& r) {
        int32_t options = r.GetOptionBits();
        int32_t language = r.GetLanguageId();
        int32_t search = r.GetLexiconSearch();
        // The reader takes the memo in ReadEachField, where a damaged one
        // can fail the read.
        if constexpr (!Ar::kReading) {
            CNBString bytes;
            WordListToBytes(r.GetWords(), bytes);
            ar.MemoBytes(D::dmtlex, bytes);
        }
        ar.Long(D::spellopt, options);
        ar.Long(D::language, language);
        ar.Long(D::lexsrch, search);
        if constexpr (Ar::kReading) {
            r.SetOptionBits(options);
            r.SetLanguageId(static_cast<int16_t>(language));
            r.SetLexiconSearch(search);
        }
    }

    // The body of a request buffer the list wrote itself into.
    static void WordListToBytes(const CLexiconWordList& words, CNBString& bytes) {
        CNBReqBuffer buffer;
        words.WriteToReqBuffer(buffer);
        const int32_t length = buffer.GetLength() - CNBReqBuffer::kHeaderSize;
        buffer.SetPosition(CNBReqBuffer::kHeaderSize);
        bytes.Empty();
        if (length > 0) {
            const uint8_t* body = buffer.ReadSpan(length);
            bytes.AssignBytes(reinterpret_cast<const char*>(body), length);
        }
    }
    // The list read from such a body; false when it does not read.
    static bool WordListFromBytes(const CNBString& bytes, CLexiconWordList& words) {
        CNBReqBuffer buffer;
        if (bytes.GetLength() > 0) {
            buffer.AppendBytes(bytes.GetText(), bytes.GetLength());
        }
        buffer.RewindToBody();
        // The list checks its count against the bytes before it allocates.
        return words.ReadFromReqBuffer(buffer);
    }
};

// ConfType is the write's context value, not part of the record: the
// reader leaves it, GetConfigType reads it.
struct CSystemConfigurationColumns {
    using D = CSystemConfigurationDesc;

    template <class Ar>
    static void Columns(Ar& ar, CSystem& r) {
        if constexpr (!Ar::kReading) {
            int32_t given = 0;
            const int32_t kind = ar.Context1(given);
            int32_t stored =
                kind >= kConfigTypeUser && kind <= kConfigTypeAccepted ? kind : kConfigTypeNone;
            ar.Long(D::ConfType, stored);
        }
        // The record's texts by field number, in column order.
        static constexpr struct {
            int32_t column;
            int32_t field;
        } kTexts[] = {{D::SysName, 1},  {D::CompBrand, 2},  {D::CompModel, 3},  {D::CPUType, 4},
                      {D::CPUSpeed, 5}, {D::OSName, 6},     {D::OSVersion, 7},  {D::RAMSize, 8},
                      {D::ROMSize, 9},  {D::HDiskTypt, 10}, {D::HDiskSize, 11}, {D::VideoName, 12}};
        for (const auto& text : kTexts) {
            ar.Text(text.column, *r.GetFieldText(text.field));
        }
        static constexpr struct {
            int32_t has;
            int32_t model;
            CSystem::Device device;
        } kDevices[] = {{D::HasCDROM, D::CDROMModel, CSystem::kCdRom},
                        {D::HasScanr, D::ScanrModel, CSystem::kScanner},
                        {D::HasModem, D::ModemModel, CSystem::kModem},
                        {D::HasPrint, D::PrintModel, CSystem::kPrinter}};
        for (const auto& device : kDevices) {
            bool has = r.HasDevice(device.device);
            CNBString model(r.GetDeviceModel(device.device));
            ar.Byte(device.has, has);
            ar.Text(device.model, model);
            if constexpr (Ar::kReading) {
                r.SetHasDevice(device.device, has);
                r.SetDeviceModel(device.device, model.GetText());
            }
        }
        bool monitors = r.HasMultipleMonitors();
        CNBString location(r.GetLocation());
        CNBString other(r.GetOtherHardware());
        ar.Byte(D::HasMultMon, monitors);
        ar.Text(D::Location, location);
        ar.Text(D::OtherHW, other);
        if constexpr (Ar::kReading) {
            r.SetMultipleMonitors(monitors);
            r.SetLocation(location.GetText());
            r.SetOtherHardware(other.GetText());
        }
    }
};

// A row keeps one assigned user, the first of the task's list.
struct CTaskColumns {
    using D = CTaskDesc;

    template <class Ar>
    static void Columns(Ar& ar, CTask& r) {
        int16_t type = r.GetType();
        int16_t status = r.GetStatus();
        int32_t priority = r.GetPriorityID();
        int32_t assignedTo = r.GetAssignedToUserID();
        int32_t assignedBy = r.GetAssignedByID();
        CNBString summary(r.GetSummary());
        CNBString version(r.GetVersionDue());
        CNBString description(r.GetDescription());
        CHVDateTime due(r.GetDueDate());
        CHVDateTime assigned(r.GetAssignedDate());
        ar.Short(D::TaskType, type);
        ar.Short(D::TaskStatus, status);
        ar.Long(D::idPriority, priority);
        ar.Long(D::idAsgToUsr, assignedTo);
        ar.Long(D::idAsgByUsr, assignedBy);
        ar.Text(D::Summary, summary);
        ar.Text(D::VersionDue, version);
        ar.Text(D::Desc, description);
        if constexpr (Ar::kReading) {
            // Only the stored dates count, not the record's times.
            due = CHVDateTime();
            assigned = CHVDateTime();
        }
        ar.Date(D::dateDue, due);
        ar.Date(D::dateAssign, assigned);
        if constexpr (Ar::kReading) {
            r.SetType(type);
            r.SetStatus(status);
            r.SetPriorityID(priority);
            r.SetAssignedToUserID(assignedTo);
            r.SetAssignedByID(assignedBy);
            r.SetSummary(summary.GetText());
            r.SetVersionDue(version.GetText());
            r.SetDescription(description.GetText());
            r.SetDueDate(due);
            r.SetAssignedDate(assigned);
        }
    }
};

struct CUserGroupColumns {
    using D = CUserGroupDesc;

    template <class Ar>
    static void Columns(Ar& ar, CUserGroup& r) {
        CNBString name(r.GetName());
        CNBString description(r.GetDescription());
        CNBString notes(r.GetNotes());
        bool inUsers = r.IsInUserPopups();
        bool inCustomers = r.IsInCustomerPopups();
        bool onlyMine = r.IsOnlyMyAdded();
        int32_t filter = r.GetDefaultFilterId();
        auto commands = std::make_unique<CAdvDynamicArray>(4);
        auto events = std::make_unique<CAdvDynamicArray>(4);
        CNBString security;
        if constexpr (!Ar::kReading) {
            commands->CopyFrom(r.GetDeniedCommands());
            events->CopyFrom(r.GetDeniedEvents());
            CTblGeneric::FieldSecurityListToText(&r.GetFieldSecurityList(), security);
        }
        ar.Long(D::idDefFilt, filter);
        ar.Byte(D::InUsrPopup, inUsers);
        ar.Byte(D::InCstPopup, inCustomers);
        ar.Byte(D::OnlyMyAdd, onlyMine);
        ar.Text(D::Name, name);
        ar.Text(D::Desc, description);
        ar.Text(D::Notes, notes);
        ar.IdList(D::CommDenied, *commands, CIdListForm::kBlank, D::kMaxDeniedIdsLength);
        ar.Text(D::FieldSec, security);
        ar.IdList(D::EvtDenied, *events, CIdListForm::kBlank, D::kMaxDeniedIdsLength);
        if constexpr (Ar::kReading) {
            r.SetDefaultFilterId(filter);
            r.SetInUserPopups(inUsers);
            r.SetInCustomerPopups(inCustomers);
            r.SetOnlyMyAdded(onlyMine);
            r.SetName(name.GetText());
            r.SetDescription(description.GetText());
            r.SetNotes(notes.GetText());
            r.SetDeniedCommands(std::move(commands));
            r.SetFieldSecurityList(CTblGeneric::TextToFieldSecurityList(security.GetText()));
            r.SetDeniedEvents(std::move(events));
        }
    }
};

struct CSCCIProjectsColumns {
    using D = CSCCIProjectsDesc;

    template <class Ar>
    static void Columns(Ar& ar, SCCIProjectPathRecord& r) {
        CNBString path(r.GetProjectPath());
        path.Truncate(D::kMaxPathLength);
        ar.Text(D::ProjPath, path);
        if constexpr (Ar::kReading) {
            r.SetProjectPath(path.GetText());
        }
    }
};

#pragma once
// A project's people and their settings, as both back ends store them: USERS
// (users and customers), USERSET (their display settings), SPELLCHK
// (spell-check options and word lists), SYSCONF (test configurations), TASK,
// USERGRP (security groups) and SCCPROJ (source-control project paths), with
// their interfaces and managers. USERSET and SPELLCHK have no interface and
// are reached through CTblMgr.
//
//     CUserTblMgr users;                    // given its table by the database
//     bool found = false;
//     users.SeekByRecordID(userId, found);
//     if (found) users.SetLastLogoutDateTime(now);   // that column alone

#include <cstdint>

#include "common/nb_string.h"
#include "serverbase/tables/table_desc.h"
#include "serverbase/tables/tbl_mgr.h"

class CHVBaseDateTime;

struct CUserDesc {
    static constexpr char kTableName[] = "USERS";
    static constexpr int32_t kLoginNameMinimumLength = 32;
    static constexpr int32_t kLoginNameStrength = 5;
    static constexpr int32_t kMaxNotesLength = 4000;
    enum Column {
        ProjectID,
        idRecord,
        Active,
        idUsrGroup,
        FirstName,
        LastName,
        LoginName,
        dateLogout,
        Notes,
        PhoneType1,
        PhoneNum1,
        PhoneType2,
        PhoneNum2,
        BetaSite,
        Company,
        Address,
        EMailType,
        EMailAddr,
        idTestConf,
        IsCustomer,
        IsGlobal,
        kColumnCount
    };
    static constexpr CTableColumnDesc kColumns[] = {
        {"ProjectID", 'N', 10, 0},  {"idRecord", 'N', 10, 0},  {"Active", 'L', 1, 0},
        {"idUsrGroup", 'N', 10, 0}, {"FirstName", 'C', 32, 0}, {"LastName", 'C', 32, 0},
        {"LoginName", 'C', 89, 0},  {"dateLogout", 'T', 8, 0}, {"Notes", 'M', 10, 0},
        {"PhoneType1", 'N', 2, 0},  {"PhoneNum1", 'C', 32, 0}, {"PhoneType2", 'N', 2, 0},
        {"PhoneNum2", 'C', 32, 0},  {"BetaSite", 'L', 1, 0},   {"Company", 'C', 63, 0},
        {"Address", 'C', 255, 0},   {"EMailType", 'N', 2, 0},  {"EMailAddr", 'C', 63, 0},
        {"idTestConf", 'N', 10, 0}, {"IsCustomer", 'L', 1, 0}, {"IsGlobal", 'L', 1, 0}};
    static constexpr CTableTagDesc kTags[] = {{"tRecordId", "idRecord", true}};
};

// One row per user, under the user's record id.
struct CUserSettingsDesc {
    static constexpr char kTableName[] = "USERSET";
    static constexpr int32_t kPasswordMinimumLength = 64;
    static constexpr int32_t kPasswordStrength = 17;
    enum Column {
        ProjectID,
        idRecord,
        NotfSound,
        NotfDialog,
        DblClkEdit,
        NameOrder,
        RecPerPage,
        AsgnInStat,
        GrayClosed,
        WarnFldRel,
        AftDefAdd,
        SCCIUname,
        SCCIPwd,
        ProjName,
        DBPath,
        WebTzOpt,
        WebTzOff,
        kColumnCount
    };
    static constexpr CTableColumnDesc kColumns[] = {
        {"ProjectID", 'N', 10, 0}, {"idRecord", 'N', 10, 0},  {"NotfSound", 'L', 1, 0},
        {"NotfDialog", 'L', 1, 0}, {"DblClkEdit", 'L', 1, 0}, {"NameOrder", 'N', 1, 0},
        {"RecPerPage", 'N', 5, 0}, {"AsgnInStat", 'L', 1, 0}, {"GrayClosed", 'L', 1, 0},
        {"WarnFldRel", 'L', 1, 0}, {"AftDefAdd", 'N', 2, 0},  {"SCCIUname", 'C', 64, 0},
        {"SCCIPwd", 'C', 177, 0},  {"ProjName", 'C', 255, 0}, {"DBPath", 'C', 255, 0},
        {"WebTzOpt", 'N', 1, 0},   {"WebTzOff", 'N', 6, 0}};
    static constexpr CTableTagDesc kTags[] = {{"tRecordId", "idRecord", true}};
};

// A user's options under the user's record id; the project's own under
// kProjectRecordId.
struct CSpellChkDesc {
    static constexpr char kTableName[] = "SPELLCHK";
    static constexpr int32_t kProjectRecordId = 2147483647;
    enum Column { ProjectID, idRecord, dmtlex, spellopt, language, lexsrch, kColumnCount };
    static constexpr CTableColumnDesc kColumns[] = {
        {"ProjectID", 'N', 10, 0}, {"idRecord", 'N', 10, 0}, {"dmtlex", 'M', 10, 0},
        {"spellopt", 'N', 10, 0},  {"language", 'N', 10, 0}, {"lexsrch", 'N', 10, 0}};
    static constexpr CTableColumnRename kRdbmsNames[] = {{language, "langcode"}};
    static constexpr CTableTagDesc kTags[] = {{"tRecordId", "idRecord", true}};
};

// Configuration kinds of ConfType; the write's context gives it.
inline constexpr int32_t kConfigTypeNone = 0;
inline constexpr int32_t kConfigTypeUser = 1;
inline constexpr int32_t kConfigTypeTest = 2;
inline constexpr int32_t kConfigTypeAccepted = 3;

struct CSystemConfigurationDesc {
    static constexpr char kTableName[] = "SYSCONF";
    enum Column {
        ProjectID,
        idRecord,
        ConfType,
        SysName,
        Location,
        CompModel,
        CompBrand,
        CPUType,
        CPUSpeed,
        HDiskTypt,
        HDiskSize,
        RAMSize,
        ROMSize,
        OSName,
        OSVersion,
        VideoName,
        HasMultMon,
        HasCDROM,
        CDROMModel,
        HasScanr,
        ScanrModel,
        HasModem,
        ModemModel,
        HasPrint,
        PrintModel,
        OtherHW,
        kColumnCount
    };
    static constexpr CTableColumnDesc kColumns[] = {
        {"ProjectID", 'N', 10, 0},  {"idRecord", 'N', 10, 0},   {"ConfType", 'N', 1, 0},
        {"SysName", 'C', 32, 0},    {"Location", 'C', 255, 0},  {"CompModel", 'C', 255, 0},
        {"CompBrand", 'C', 255, 0}, {"CPUType", 'C', 32, 0},    {"CPUSpeed", 'C', 32, 0},
        {"HDiskTypt", 'C', 255, 0}, {"HDiskSize", 'C', 255, 0}, {"RAMSize", 'C', 32, 0},
        {"ROMSize", 'C', 32, 0},    {"OSName", 'C', 63, 0},     {"OSVersion", 'C', 32, 0},
        {"VideoName", 'C', 63, 0},  {"HasMultMon", 'L', 1, 0},  {"HasCDROM", 'L', 1, 0},
        {"CDROMModel", 'C', 63, 0}, {"HasScanr", 'L', 1, 0},    {"ScanrModel", 'C', 63, 0},
        {"HasModem", 'L', 1, 0},    {"ModemModel", 'C', 63, 0}, {"HasPrint", 'L', 1, 0},
        {"PrintModel", 'C', 63, 0}, {"OtherHW", 'C', 255, 0}};
    static constexpr CTableTagDesc kTags[] = {{"tRecordId", "idRecord", true}};
};

struct CTaskDesc {
    static constexpr char kTableName[] = "TASK";
    enum Column {
        ProjectID,
        idRecord,
        TaskType,
        TaskStatus,
        idPriority,
        Summary,
        VersionDue,
        dateDue,
        dateAssign,
        idAsgToUsr,
        idAsgByUsr,
        Desc,
        kColumnCount
    };
    static constexpr CTableColumnDesc kColumns[] = {
        {"ProjectID", 'N', 10, 0},  {"idRecord", 'N', 10, 0},   {"TaskType", 'N', 2, 0},
        {"TaskStatus", 'N', 2, 0},  {"idPriority", 'N', 10, 0}, {"Summary", 'C', 255, 0},
        {"VersionDue", 'C', 32, 0}, {"dateDue", 'T', 8, 0},     {"dateAssign", 'T', 8, 0},
        {"idAsgToUsr", 'N', 10, 0}, {"idAsgByUsr", 'N', 10, 0}, {"Desc", 'M', 10, 0}};
    static constexpr CTableColumnRename kRdbmsNames[] = {{Desc, "TaskDesc"}};
    static constexpr CTableTagDesc kTags[] = {{"tRecordId", "idRecord", true}};
};

struct CUserGroupDesc {
    static constexpr char kTableName[] = "USERGRP";
    // The denied-id lists are cut after the last whole id within this.
    static constexpr int32_t kMaxDeniedIdsLength = 3500;
    enum Column {
        ProjectID,
        idRecord,
        Name,
        Desc,
        Notes,
        InUsrPopup,
        InCstPopup,
        idDefFilt,
        OnlyMyAdd,
        CommDenied,
        FieldSec,
        EvtDenied,
        kColumnCount
    };
    static constexpr CTableColumnDesc kColumns[] = {
        {"ProjectID", 'N', 10, 0},  {"idRecord", 'N', 10, 0},  {"Name", 'C', 32, 0},
        {"Desc", 'C', 255, 0},      {"Notes", 'C', 255, 0},    {"InUsrPopup", 'L', 1, 0},
        {"InCstPopup", 'L', 1, 0},  {"idDefFilt", 'N', 10, 0}, {"OnlyMyAdd", 'L', 1, 0},
        {"CommDenied", 'M', 10, 0}, {"FieldSec", 'M', 10, 0},  {"EvtDenied", 'M', 10, 0}};
    static constexpr CTableColumnRename kRdbmsNames[] = {{Desc, "GroupDesc"},
                                                         {InUsrPopup, "InUserPopup"}};
    static constexpr CTableTagDesc kTags[] = {{"tRecordId", "idRecord", true}};
};

struct CSCCIProjectsDesc {
    static constexpr char kTableName[] = "SCCPROJ";
    static constexpr int32_t kMaxPathLength = 4000;
    enum Column { ProjectID, idRecord, ProjPath, kColumnCount };
    static constexpr CTableColumnDesc kColumns[] = {
        {"ProjectID", 'N', 10, 0}, {"idRecord", 'N', 10, 0}, {"ProjPath", 'M', 10, 0}};
    static constexpr CTableTagDesc kTags[] = {{"tRecordId", "idRecord", true}};
};

// On the current USERS row.
class CUserTblGeneric {
public:
    virtual ~CUserTblGeneric() = default;
    virtual int32_t GetUserGroupRecordID() = 0;
    virtual int32_t GetTestConfigID() = 0;
    virtual bool SetUserGroupRecordID(int32_t id) = 0;
    // The one column a logout changes.
    virtual bool SetLastLogoutDateTime(const CHVBaseDateTime& when) = 0;
};

// On the current SYSCONF row.
class CTestConfigTblGeneric {
public:
    virtual ~CTestConfigTblGeneric() = default;
    // One of kConfigType*; not part of the record.
    virtual int32_t GetConfigType() = 0;
};

// On the current TASK row.
class CTaskTblGeneric {
public:
    virtual ~CTaskTblGeneric() = default;
    virtual int32_t GetPriorityID() = 0;
    // The one assigned user a row keeps; 0 for none.
    virtual int32_t GetAssignedToUserID() = 0;
    virtual bool SetPriorityID(int32_t id) = 0;
};

// On the current USERGRP row.
class CUserGroupTblGeneric {
public:
    virtual ~CUserGroupTblGeneric() = default;
    // The denied event ids as stored (blank form, trimmed).
    virtual const char* GetStrEventSecurityDenied(CNBString& target) = 0;
    virtual bool SetStrEventSecurityDenied(const char* text) = 0;
};

class CSCCIProjectsTblGeneric {
public:
    virtual ~CSCCIProjectsTblGeneric() = default;
    // Walks the table in its current order and brings back (undeletes) the
    // first row whose id, compared unsigned, is at least recordId; false
    // when there is none.
    virtual bool RecallRecordAtOrAboveID(int32_t recordId) = 0;
};

class CUserTblMgr : public CTypedTblMgr<CUserTblGeneric> {
public:
    using T = CUserTblGeneric;
    int32_t GetUserGroupRecordID() {
        return ForwardTyped("CUserTblMgr::GetUserGroupRecordID", int32_t{0},
                            &T::GetUserGroupRecordID);
    }
    int32_t GetTestConfigID() {
        return ForwardTyped("CUserTblMgr::GetTestConfigID", int32_t{-1}, &T::GetTestConfigID);
    }
    bool SetUserGroupRecordID(int32_t id) {
        return ForwardTyped("CUserTblMgr::SetUserGroupRecordID", false, &T::SetUserGroupRecordID,
                            id);
    }
    bool SetLastLogoutDateTime(const CHVBaseDateTime& when) {
        return ForwardTyped("CUserTblMgr::SetLastLogoutDateTime", false, &T::SetLastLogoutDateTime,
                            when);
    }
};

class CTestConfigTblMgr : public CTypedTblMgr<CTestConfigTblGeneric> {
public:
    int32_t GetConfigType() {
        return ForwardTyped("CTestConfigTblMgr::GetConfigType", int32_t{kConfigTypeNone},
                            &CTestConfigTblGeneric::GetConfigType);
    }
};

class CTaskTblMgr : public CTypedTblMgr<CTaskTblGeneric> {
public:
    using T = CTaskTblGeneric;
    int32_t GetPriorityID() {
        return ForwardTyped("CTaskTblMgr::GetPriorityID", int32_t{0}, &T::GetPriorityID);
    }
    int32_t GetAssignedToUserID() {
        return ForwardTyped("CTaskTblMgr::GetAssignedToUserID", int32_t{0},
                            &T::GetAssignedToUserID);
    }
    bool SetPriorityID(int32_t id) {
        return ForwardTyped("CTaskTblMgr::SetPriorityID", false, &T::SetPriorityID, id);
    }
};

class CUserGroupTblMgr : public CTypedTblMgr<CUserGroupTblGeneric> {
public:
    using T = CUserGroupTblGeneric;
    const char* GetStrEventSecurityDenied(CNBString& target) {
        target.Empty();
        return ForwardTyped("CUserGroupTblMgr::GetStrEventSecurityDenied",
                            static_cast<const char*>(""), &T::GetStrEventSecurityDenied, target);
    }
    bool SetStrEventSecurityDenied(const char* text) {
        return ForwardTyped("CUserGroupTblMgr::SetStrEventSecurityDenied", false,
                            &T::SetStrEventSecurityDenied, text);
    }
};

class CSCCIProjectsTblMgr : public CTypedTblMgr<CSCCIProjectsTblGeneric> {
public:
    bool RecallRecordAtOrAboveID(int32_t recordId) {
        return ForwardTyped("CSCCIProjectsTblMgr::RecallRecordAtOrAboveID", false,
                            &CSCCIProjectsTblGeneric::RecallRecordAtOrAboveID, recordId);
    }
};

#pragma once
// The relational tables of a project's people and settings
// (serverbase/tables/user_tables.h): USERS, USERSET, SPELLCHK, SYSCONF, TASK,
// USERGRP and SCCPROJ, each over the member list it shares with its native
// twin (serverbase/tables/user_columns.h). The login name and the source-control
// password are sealed as on the native side; no column holds a login
// password.

#include <cstdint>

#include "serverbase/rdbms/qt_db_tbl_generic.h"
#include "serverbase/rdbms/qt_row_archive.h"
#include "serverbase/tables/user_columns.h"
#include "serverbase/tables/user_tables.h"

// The last logout changes only through SetLastLogoutDateTime, except that a
// conversion copies an existing user's.
class CQtDbTblUser : public CQtDbTblRows<CUserDesc, CUser, CQtDbTblUser>,
                     public CUserTblGeneric,
                     public CUserColumns {
public:
    using D = CUserDesc;
    static constexpr char kClassName[] = "CQtDbTblUser";

    using CQtDbTblRows::InsertRecordInDatabase;
    using CQtDbTblRows::WriteEachField;
    bool InsertRecordInDatabase(CItemWithDBRecordId* record, int32_t newId,
                                int32_t context) override;
    bool WriteEachField(CItemWithDBRecordId* record, int32_t context) override;
    // Parents are ignored; stops at the first failure.
    bool WriteAllRecordsFromList(CItemWithDBRecordIdAndParentIdList& list) override;

    int32_t GetUserGroupRecordID() override;
    int32_t GetTestConfigID() override;
    bool SetUserGroupRecordID(int32_t id) override;
    bool SetLastLogoutDateTime(const CHVBaseDateTime& when) override;

private:
    bool CopyLogoutInConversion(CItemWithDBRecordId* record, bool written);
};

// One row per user, under the user's record id.
class CQtDbTblUserSettings
    : public CQtDbTblRows<CUserSettingsDesc, CUserDisplaySettings, CQtDbTblUserSettings>,
      public CUserSettingsColumns {
public:
    using D = CUserSettingsDesc;
    static constexpr char kClassName[] = "CQtDbTblUserSettings";
};

class CQtDbTblSpellChk : public CQtDbTblRows<CSpellChkDesc, CUserLexiconInfo, CQtDbTblSpellChk>,
                         public CSpellChkColumns {
public:
    using D = CSpellChkDesc;
    static constexpr char kClassName[] = "CQtDbTblSpellChk";

    // False when dmtlex does not hold a whole word list.
    bool ReadEachField(CItemWithDBRecordId* record) override;
};

// ConfType comes from the write's context; a copy carries it as each
// record's parent value.
class CQtDbTblSystemConfiguration
    : public CQtDbTblRows<CSystemConfigurationDesc, CSystem, CQtDbTblSystemConfiguration>,
      public CTestConfigTblGeneric,
      public CSystemConfigurationColumns {
public:
    using D = CSystemConfigurationDesc;
    static constexpr char kClassName[] = "CQtDbTblSystemConfiguration";

    using CQtDbTblRows::ReadEachField;
    // The row and its ConfType.
    bool ReadEachField(CItemWithDBRecordId* record, int32_t& configType);
    bool ReadAllRecordsIntoList(CItemWithDBRecordIdAndParentIdList& list) override;

    // kConfigTypeNone off a row.
    int32_t GetConfigType() override;
};

class CQtDbTblTask : public CQtDbTblRows<CTaskDesc, CTask, CQtDbTblTask>,
                     public CTaskTblGeneric,
                     public CTaskColumns {
public:
    using D = CTaskDesc;
    static constexpr char kClassName[] = "CQtDbTblTask";

    // -1 off a row.
    int32_t GetPriorityID() override;
    int32_t GetAssignedToUserID() override;
    bool SetPriorityID(int32_t id) override;
};

class CQtDbTblUserGroup : public CQtDbTblRows<CUserGroupDesc, CUserGroup, CQtDbTblUserGroup>,
                          public CUserGroupTblGeneric,
                          public CUserGroupColumns {
public:
    using D = CUserGroupDesc;
    static constexpr char kClassName[] = "CQtDbTblUserGroup";

    // Off a row the target keeps its text.
    const char* GetStrEventSecurityDenied(CNBString& target) override;
    // The text as given, not cut.
    bool SetStrEventSecurityDenied(const char* text) override;
};

// A deleted relational row cannot be brought back: the database layer then
// stores every path anew.
class CQtDbTblSCCIProjects
    : public CQtDbTblRows<CSCCIProjectsDesc, SCCIProjectPathRecord, CQtDbTblSCCIProjects>,
      public CSCCIProjectsTblGeneric,
      public CSCCIProjectsColumns {
public:
    using D = CSCCIProjectsDesc;
    static constexpr char kClassName[] = "CQtDbTblSCCIProjects";

    bool RecallRecordAtOrAboveID(int32_t) override { return false; }
};

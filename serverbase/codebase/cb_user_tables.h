#pragma once
// The native tables of a project's people and settings
// (serverbase/tables/user_tables.h), each a member list over its description
// (serverbase/tables/user_columns.h). The login name and the source-control
// password are sealed, never cut: a text whose sealed form is wider than its
// column fails the write.

#include <cstdint>

#include "serverbase/codebase/cb_row_archive.h"
#include "serverbase/tables/user_columns.h"
#include "serverbase/tables/user_tables.h"

class CCbDbTblUser : public CCbDbTblRows<CUserDesc, CUser, CCbDbTblUser>,
                     public CUserTblGeneric,
                     public CUserColumns {
public:
    using D = CUserDesc;

    bool WriteEachField(CItemWithDBRecordId* record, int32_t context1, int32_t context2) override;
    using CCbDbTblRows::WriteEachField;

    int32_t GetUserGroupRecordID() override;
    int32_t GetTestConfigID() override;
    bool SetUserGroupRecordID(int32_t id) override;
    bool SetLastLogoutDateTime(const CHVBaseDateTime& when) override;
};

class CCbDbTblUserSettings
    : public CCbDbTblRows<CUserSettingsDesc, CUserDisplaySettings, CCbDbTblUserSettings>,
      public CUserSettingsColumns {
public:
    using D = CUserSettingsDesc;
};

class CCbDbTblSpellChk : public CCbDbTblRows<CSpellChkDesc, CUserLexiconInfo, CCbDbTblSpellChk>,
                         public CSpellChkColumns {
public:
    using D = CSpellChkDesc;

    // False when the memo does not hold a whole word list.
    bool ReadEachField(CItemWithDBRecordId* record) override;
};

class CCbDbTblSystemConfiguration
    : public CCbDbTblRows<CSystemConfigurationDesc, CSystem, CCbDbTblSystemConfiguration>,
      public CTestConfigTblGeneric,
      public CSystemConfigurationColumns {
public:
    using D = CSystemConfigurationDesc;

    int32_t GetConfigType() override;
};

class CCbDbTblTask : public CCbDbTblRows<CTaskDesc, CTask, CCbDbTblTask>,
                     public CTaskTblGeneric,
                     public CTaskColumns {
public:
    using D = CTaskDesc;

    int32_t GetPriorityID() override;
    int32_t GetAssignedToUserID() override;
    bool SetPriorityID(int32_t id) override;
};

class CCbDbTblUserGroup : public CCbDbTblRows<CUserGroupDesc, CUserGroup, CCbDbTblUserGroup>,
                          public CUserGroupTblGeneric,
                          public CUserGroupColumns {
public:
    using D = CUserGroupDesc;

    const char* GetStrEventSecurityDenied(CNBString& target) override;
    bool SetStrEventSecurityDenied(const char* text) override;
};

class CCbDbTblSCCIProjects
    : public CCbDbTblRows<CSCCIProjectsDesc, SCCIProjectPathRecord, CCbDbTblSCCIProjects>,
      public CSCCIProjectsTblGeneric,
      public CSCCIProjectsColumns {
public:
    using D = CSCCIProjectsDesc;

    bool RecallRecordAtOrAboveID(int32_t recordId) override;
};

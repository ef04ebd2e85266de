#pragma once
// CVer20NimbraProDB: the reader of a 2.0 ("2.0u") project for the project
// upgrade. It owns one table object per 2.0 table, hands them to the
// driver's roles and turns their rows into current records; it never
// writes into the old directory.
//
//     auto reader = std::make_unique<CVer20NimbraProDB>();   // the factory's "2.0u"
//     reader->Initialize("/srv/NBDbs/Old/");
//     reader->OpenDatabaseTables();
//     reader->ConvertAll(&target, nullptr, false, 0);

#include <cstdint>
#include <span>

#include "server/legacy/pro_db_reader.h"
#include "server/legacy/ver20_tables.h"

class CReportedByRecord;

// The assignment kinds of the old options' auto-assignment defaults, shared
// with the later readers: the rule for new issues (1 -> 2, 2 -> 6) and the
// event rules (1, 2 kept, 3 -> 6); anything else 0.
int32_t MapOldNewIssueAssignKind(int32_t oldKind);
int32_t MapOldEventAssignKind(int32_t oldKind);

// ---- The 2.0 reading that later readers share, over their own tables ----

// The events of the event tables in the order given, then the issue's
// replay under the target's workflow.
bool ReadVer20DefectEvents(CVerIndependentNimbraProDB& driver, CDefect& issue,
                           std::span<CCbDb2TblDefectEvent* const> tables, CNimbraDatabase* target);
// The issue's CUSTMVAL rows (date fields' values in the storage form), each
// keyed by its converted field. definitionFailure: the Error when the
// CUSTMDEF row cannot be read.
bool ReadVer20DefectCustomValues(CVerIndependentNimbraProDB& driver, CDefect& issue,
                                 CCbDb2TblCustomFieldValue& values,
                                 CCbDb2TblCustomFieldDefinition& definitions,
                                 const char* definitionFailure);
// The last step of an issue: its summary fields from the first report and
// the initial state Open.
void FinishVer20DefectRecord(CVerIndependentNimbraProDB& driver, CDefect& issue);
// The issue's REPORTBY rows with their attachments.
bool ReadVer20ReportedByRecords(CVerIndependentNimbraProDB& driver, CDefect& issue,
                                CCbDb2TblReportedBy& reports, CCbDb2TblFileAttachment& attachments);
bool ReadVer20ReportedByAttachments(CVerIndependentNimbraProDB& driver, CReportedByRecord& record,
                                    CCbDb2TblFileAttachment& attachments);
// The current USERS row, with the SYSCONF row of the user's own computer.
bool ReadVer20UserRecord(CVerIndependentNimbraProDB& driver, CUser& user, CCbDb2TblUser& users,
                         CCbDb2TblSystemConfiguration& configurations);
// CUSTMDEF with the FLDCUSTM values of list fields; readerName names the
// reader in the failure texts ("CVer20NimbraProDB").
bool ReadVer20CustomFieldDefinitions(CVerIndependentNimbraProDB& driver,
                                     CPre7CustomFieldDefinitionEditObjList& list,
                                     CCbDb2TblCustomFieldDefinition& definitions,
                                     CCbDb2TblCustomFieldItem& items, const char* readerName);
// The hours field lists and the spell-check language a pre-3.0 project lacks.
bool SetVer20NewProjectOptionValues(CVerIndependentNimbraProDB& driver,
                                    CConversionNBDbOptions& options);

// The old options one automatic assignment rule of the frame is read from.
struct CVer20ActionRuleOptions {
    int32_t nKindOption;  // 16-bit
    int32_t nUserOption;  // 32-bit
    int32_t nUserDefault;
};
// The 2.0 pairs: 6 and 7 for new issues, 8 and 9 (default -1) for the
// seven event rules.
extern const CVer20ActionRuleOptions kVer20ActionRuleOptions[8];
// The eight "Default" rules of the frame, rule 0 for new issues (its kind
// mapped by MapOldNewIssueAssignKind), rules 1 to 7 for the event positions
// (MapOldEventAssignKind). False when a rule cannot be made.
bool BuildOldDefectActionRules(CConversionDefectActionRules& rules,
                               CCbDbPre7TblNimbraDbOptions& oldOptions,
                               std::span<const CVer20ActionRuleOptions, 8> options);

class CVer20NimbraProDB : public CVerIndependentNimbraProDB {
public:
    CVer20NimbraProDB();
    ~CVer20NimbraProDB() override;

    bool ConvertOldFieldCode(int32_t oldCode, int32_t* newId) override;
    bool ReadDefectRecord(CDefect& issue, CVerIndependentNimbraProDB* driver,
                          CNimbraDatabase* target) override;
    bool ReadTaskRecord(CTask& task) override;
    bool ReadUserRecord(CUser& user) override;
    bool ReadSystemConfigurationRecord(CSystem& configuration, int32_t* skip) override;
    bool ReadFilterRecord(CDefectFilter& filter) override;
    bool ReadUserSettingsRecord(CConversionUserDisplaySettings& settings) override;
    bool ReadEmailTemplateRecord(CEmailTemplate& emailTemplate) override;
    bool ReadUserGroupRecord(CConversionUserGroup& group) override;
    bool ReadFieldItemRecord(CTblGeneric* popupTable, CFieldItemName& item) override;
    bool ReadCustomFieldDefinitionsIntoList(CPre7CustomFieldDefinitionEditObjList& list) override;
    bool ReadDetailReportRecord(CDetailReport& report) override;
    bool ReadDistribReportRecord(CDistribReport& report) override;
    bool ReadListReportRecord(CListReport& report) override;
    bool ReadTrendReportRecord(CTrendReport& report) override;
    bool ReadListWindowSettings(int32_t userId, CConversionUserDisplaySettings& settings) override;
    bool SetNewProjectOptionValues(CVerIndependentNimbraProDB* driver,
                                   CConversionNBDbOptions& options,
                                   CCbDbPre7TblNimbraDbOptions* oldOptions) override;
    bool GetAttachmentArchiveFileName(CNBString& name) override;
    bool ReadDefectActionRules(CConversionDefectActionRules& rules,
                               CCbDbPre7TblNimbraDbOptions* oldOptions) override;
    const char* GetVersionString() override { return "2.0u"; }

protected:
    // For a later reader that keeps most of 2.0: every operation reaches its
    // tables through the driver's roles (a later twin derives from the 2.0
    // class), and names itself and its rule options through these.
    virtual const char* GetReaderClassName() const { return "CVer20NimbraProDB"; }
    // The Error when an issue's CUSTMDEF row cannot be read.
    virtual const char* GetCustomDefinitionReadFailureText() const {
        return "creating a custom field item object failed.";
    }
    // The old options automatic assignment rule 0 to 7 is read from.
    virtual void GetEventRuleOptions(int32_t rule, int32_t& kindOption, int32_t& userOption,
                                     int32_t& userDefault) const;

    // The steps of ReadDefectRecord after the issue's own row.
    bool ReadDefectEvents(CDefect& issue, CNimbraDatabase* target);
    bool ReadDefectCustomValues(CDefect& issue);
    bool ReadReportedByRecords(CDefect& issue);
    bool ReadReportedByAttachments(CReportedByRecord& record);

    // The role's table as the class it must be; none when it is not.
    template <class T>
    static T* RoleAs(CTblGeneric* table) {
        return dynamic_cast<T*>(table);
    }

    // Built in this order, destroyed in the reverse one.
    CCbDb2TblEmailTemplate m_tblEmailTemplates;
    CCbDb2TblDefect m_tblDefects;
    CCbDb2TblAssignmentEvent m_tblAssignEvents;
    CCbDb2TblReopenEvent m_tblReopenEvents;
    CCbDb2TblCommentEvent m_tblCommentEvents;
    CCbDb2TblReleaseNoteEvent m_tblReleaseNoteEvents;
    CCbDb2TblReleaseToTestEvent m_tblReleaseTestEvents;
    CCbDb2TblEstimatedEvent m_tblEstimatedEvents;
    CCbDb2TblFixedEvent m_tblFixedEvents;
    CCbDb2TblVerifyEvent m_tblVerifyEvents;
    CCbDb2TblClosedEvent m_tblClosedEvents;
    CCbDb2TblReportedBy m_tblReportedBy;
    CCbDb2TblCustomFieldValue m_tblCustomValues;
    CCbDb2TblCustomFieldDefinition m_tblCustomFieldDefs;
    CCbDb2TblCustomFieldItem m_tblCustomFieldItems;
    CCbDb2TblFieldDefectType m_tblType;
    CCbDb2TblFieldResolution m_tblResolution;
    CCbDb2TblFieldPriority m_tblPriority;
    CCbDb2TblFieldSeverity m_tblSeverity;
    CCbDb2TblFieldProduct m_tblProduct;
    CCbDb2TblFieldDisposition m_tblDisposition;
    CCbDb2TblFieldReproduced m_tblReproduced;
    CCbDb2TblFieldComponent m_tblComponent;
    CCbDb2TblFileAttachment m_tblAttachments;
    CCbDb2TblFilter m_tblFilters;
    CCbDb2TblListWinAttribute m_tblListWinAttributes;
    CCbDb2TblListWinColAttribute m_tblListWinColAttributes;
    CCbDb2TblReportIdTbl m_tblReportIds;
    CCbDb2TblDetailReport m_tblDetailReports;
    CCbDb2TblDistributionReport m_tblDistribReports;
    CCbDb2TblListReport m_tblListReports;
    CCbDb2TblTrendReport m_tblTrendReports;
    CCbDb2TblSystemConfiguration m_tblTestConfigs;
    CCbDb2TblTask m_tblTasks;
    CCbDb2TblUser m_tblUsers;
    CCbDb2TblUserSettings m_tblUserSettings;
    CCbDb2TblUserGroup m_tblUserGroups;
};

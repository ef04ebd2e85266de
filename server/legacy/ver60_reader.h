/*
 * Declares the reader that turns the rows of a 6.0 project into model objects, with one override
 * for each kind of record the upgrade asks for. A single-record method fills its object from the
 * row on which the table stands, so the caller places the table first. The child readers find
 * their rows themselves through the owner's record id, which is why an owner is read before its
 * children: ReadFilterRecord comes before ReadFilterDisplayLines. A false result does not mean
 * that the object or list was left untouched.
 */
#pragma once
// CVer60NimbraProDB: the reader of a 6.0 (and 6.1) native project for the
// project upgrade. It owns one table object per 6.0 table, hands them to the
// driver's table slots, joins child rows to their parents and adds the four
// link fields 6.0 lacked. FLDFXRES is built but left out of the slots.
//
//     auto reader = std::make_unique<CVer60NimbraProDB>();   // through the factory
//     reader->Initialize(dir) && reader->OpenDatabaseTables() && reader->ConvertAll(...);
//
// Nothing is written into the old directory. No operation throws.

#include <cstdint>
#include <memory>

#include "server/legacy/pro_db_reader.h"
#include "server/legacy/ver60_tables.h"

class CFilterRulesManager;
class CFilterRule;
class CUserLexiconInfo;

class CVer60NimbraProDB : public CVerIndependentNimbraProDB {
public:
    CVer60NimbraProDB();
    ~CVer60NimbraProDB() override;

    bool ReadDefectRecord(CDefect& issue, CVerIndependentNimbraProDB* driver,
                          CNimbraDatabase* target) override;
    bool ReadTaskRecord(CTask& task) override;
    // Joins the test configuration named by idTestConf only if that row's ConfType is 1. A user
    // pointing at configuration 9 of kind 1 receives it; one pointing at 11 of kind 0 keeps a
    // system with record id -1 and an empty name.
    bool ReadUserRecord(CUser& user) override;
    bool ReadSystemConfigurationRecord(CSystem& configuration, int32_t* skip) override;
    bool ReadFilterRecord(CDefectFilter& filter) override;
    bool ReadFilterDisplayLines(CDefectFilter& filter) override;
    bool ReadUserSettingsRecord(CConversionUserDisplaySettings& settings) override;
    bool ReadEmailTemplateRecord(CEmailTemplate& emailTemplate) override;
    bool ReadUserGroupRecord(CConversionUserGroup& group) override;
    bool ReadFieldItemRecord(CTblGeneric* popupTable, CFieldItemName& item) override;
    bool ReadDetailReportRecord(CDetailReport& report) override;
    bool ReadDistribReportRecord(CDistribReport& report) override;
    bool ReadListReportRecord(CListReport& report) override;
    bool ReadTrendReportRecord(CTrendReport& report) override;
    // The report must hold no charts yet: a second call on the same report returns false and adds
    // nothing.
    bool ReadReportCharts(CGraphingReport& report) override;
    bool ReadReportColumnFormats(CListReport& report) override;
    bool ReadFieldDefaultsIntoList(CPre7NBFieldDefaultList& list) override;
    bool ReadFieldRelationshipRecord(CRelationalFieldRecord& record) override;
    bool ReadSCCIProjectRecord(SCCIProjectPathRecord& record) override;
    bool ReadFieldDisplayNameRecord(CFieldDisplayName& name) override;
    // A row whose rule text can't be parsed is dropped and the walk goes on, but the result is
    // then false. The list still holds the good rows, so false here does not mean an empty list.
    bool ReadFieldRelationshipsIntoList(CRelationalFieldRecordList& list) override;
    bool ReadSCCIProjectsIntoList(SCCIProjectPathRecordList& list) override;
    // Rows marked deleted count here, unlike in the chart and format readers. Columns are put in
    // ColOrder order: item 70 with order 2 and a deleted item 71 with order 1 come out as 71, 70.
    bool ReadListWindowSettings(int32_t userId, CConversionUserDisplaySettings& settings) override;
    // The project-wide spell-check settings.
    bool SetNewProjectOptionValues(CVerIndependentNimbraProDB* driver,
                                   CConversionNBDbOptions& options,
                                   CCbDbPre7TblNimbraDbOptions* oldOptions) override;
    bool GetAttachmentArchiveFileName(CNBString& name) override;
    bool ReadFieldDisplayNamesIntoList(CFieldDisplayNameList& names) override;
    const char* GetVersionString() override { return "6.0"; }
    // A rule whose Order is 0 becomes the default rule of its list and is not counted among the
    // list's rules.
    bool ReadAutoAssignRulesManager(CAutoAssignRulesManager& manager) override;
    bool ReadNotifyRulesManagerFor(CNotifyRulesManager& manager, int32_t ownerUserId) override;
    bool ReadAuditLogRecord(CAuditEvent& event) override;
    bool ReadHyperlinkRecord(CDefectHyperlink& link) override;
    // The workflow's lists must be empty on entry; otherwise a message is logged and the result is
    // false.
    bool ReadWorkflowDefinition(CDefectWorkflowEditObj& workflow) override;
    bool ReadFieldDefintionList(CNBFieldDefinitionListEditObj& definitions) override;
    // With a null target the call returns false, logs a message and leaves the list as it was.
    bool AddNewFieldDefintionsToList(CNBFieldDefinitionListEditObj& definitions,
                                     CNimbraDatabase* target) override;

    // The children of one issue and one event.
    bool ReadDefectEvents(CDefect& issue);
    bool ReadEventCustomValues(CDefectEvent& event);
    bool ReadDefectCustomValues(CDefect& issue);
    bool ReadReportedByRecords(CDefect& issue);
    bool ReadDefectHistory(CDefect& issue);
    bool ReadDefectSCCFiles(CDefect& issue);
    // Owner: the event or the reported-by record.
    template <class Owner>
    bool ReadFileAttachmentsFor(Owner& owner, int32_t ownerId, int32_t ownerKind);
    // Needs both the owner's table and the rule id, since notify and auto-assign rules number
    // their rows separately: a notify rule 8 and an auto-assign rule 8 can exist together, each
    // with its own actions.
    bool ReadRuleActionsFor(CFilterRule& rule, int32_t ownerTable, int32_t ruleId);
    void ReadUserSpellCheckOptions(CUser& user);

private:
    // Seeks table's rows whose tag key is key and hands each live one to row;
    // a failing seek logs seekText or nextText.
    template <class Row>
    bool ForEachChild(CCbDb6TblBase& table, int32_t key, const char* seekText, const char* nextText,
                      Row&& row);

    // The tables are held by value, so they live exactly as long as the reader. As derived members
    // they are destroyed before the base destructor runs, which therefore can't use a slot that
    // still points at one of them.
    CCbDb6TblEmailTemplate m_tblEmailTemplates;
    CCbDb6TblDefect m_tblDefects;
    CCbDb6TblDefectLog m_tblDefectLog;
    CCbDb6TblReportedBy m_tblReportedBy;
    CCbDb6TblCustomFieldValue m_tblCustomValues;
    CCbDb6TblCustomFieldItem m_tblCustomFieldItems;
    CCbDb6TblFieldDefectType m_tblType;
    CCbDb6TblFieldResolution m_tblResolution;
    CCbDb6TblFieldFixedResolution m_tblFixedResolution;
    CCbDb6TblFieldPriority m_tblPriority;
    CCbDb6TblFieldSeverity m_tblSeverity;
    CCbDb6TblFieldProduct m_tblProduct;
    CCbDb6TblFieldDisposition m_tblDisposition;
    CCbDb6TblFieldReproduced m_tblReproduced;
    CCbDb6TblFieldComponent m_tblComponent;
    CCbDb6TblFieldVersion m_tblVersion;
    CCbDb6TblFileAttachment m_tblAttachments;
    CCbDb6TblFilter m_tblFilters;
    CCbDb6TblFilterDisplayLine m_tblFilterLines;
    CCbDb6TblListWinAttribute m_tblListWindows;
    CCbDb6TblListWinColAttribute m_tblListColumns;
    CCbDb6TblReportIdTbl m_tblReportIds;
    CCbDb6TblDetailReport m_tblDetailReports;
    CCbDb6TblDistributionReport m_tblDistribReports;
    CCbDb6TblListReport m_tblListReports;
    CCbDb6TblTrendReport m_tblTrendReports;
    CCbDb6TblReportChart m_tblReportCharts;
    CCbDb6TblReportFormat m_tblReportFormats;
    CCbDb6TblSystemConfiguration m_tblTestConfigs;
    CCbDb6TblTask m_tblTasks;
    CCbDb6TblUser m_tblUsers;
    CCbDb6TblUserSettings m_tblUserSettings;
    CCbDb6TblUserGroup m_tblUserGroups;
    CCbDb6TblFieldRelationship m_tblFieldRelationships;
    CCbDb6TblSCCFile m_tblSCCFiles;
    CCbDb6TblSCCIProjects m_tblSCCProjects;
    CCbDb6TblFieldDisplayName m_tblDisplayNames;
    CCbDb6TblAutoAssignRules m_tblAutoAssignRules;
    CCbDb6TblAuditLog m_tblAuditLog;
    CbDb6TblCustomDefectEventFields m_tblEventValues;
    CCbDb6TblDefectEvent m_tblDefectEvents;
    CbDb6TblEventDefinitions m_tblEventDefinitions;
    CCbDb6TblFieldDefinitions m_tblFieldDefinitions;
    CCbDb6TblHyperlink m_tblHyperlinks;
    CCbDb6TblNotifyRules m_tblNotifyRules;
    CCbDb6TblRuleActions m_tblRuleActions;
    CCbDb6TblSpellChk m_tblSpellCheck;
    CbDb6TblStateDefinitions m_tblStates;
    CbDb6TblTransitions m_tblTransitions;
};

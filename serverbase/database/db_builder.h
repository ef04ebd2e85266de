#pragma once
// The project database builders. A builder lives for one build: it makes the
// project's folders, creates every table of the project in its storage (a
// native directory, or a project inside a relational database that already
// holds the tables), writes the project's identification and ownership-lock
// rows and fills the tables with the default content, copies a template
// project's configuration, or leaves the tables empty for a conversion.
// Each step goes to the asking client as a progress text; the answer is a
// status byte of the protocol (0, 12, 16, 27, 28, 111, 219, 223, 255).
//
//     CNBProjCreateParam destination(kConnectionTypeNative, "/srv/NBDbs/P/", nullptr, nullptr);
//     CNBDbBuilder builder;
//     builder.SetProgressSink(&sink);        // optional
//     uint8_t status = builder.CreateDatabaseWithDefaults(&destination, "admin");
//     builder.SetProgressSink(nullptr);
//
// A native build writes without a transaction; an RDBMS build is one
// transaction that CNBDbBuilder's build operation commits (status 0) or
// rolls back (FinishBuild). Every walk over the all-tables list runs from its
// last entry to its first, so a native project's tables are created from
// USERGRP to FLDCUSTM, then OWNERLCK.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/nb_string.h"
#include "model/serverdb/project_info.h"
#include "model/serverdb/rdbms_connection.h"
#include "serverbase/tables/current_db_connection_mgr.h"
#include "serverbase/tables/db_options_tables.h"
#include "serverbase/tables/field_tables.h"
#include "serverbase/tables/filter_tables.h"
#include "serverbase/tables/identity_tables.h"
#include "serverbase/tables/issue_item_tables.h"
#include "serverbase/tables/issue_tables.h"
#include "serverbase/tables/report_tables.h"
#include "serverbase/tables/rule_tables.h"
#include "serverbase/tables/tbl_mgr.h"
#include "serverbase/tables/user_tables.h"
#include "serverbase/tables/workflow_tables.h"

class CDbConnection;
class CEventDefinition;
class CNBDbOptions;
class CNBFieldDefinition;
class CNBFieldDefinitionList;
class CNBRequestStatusResponse;
class CQtDbTblGeneric;
class CStateDefinition;
class CTblGeneric;
class CTransition;
class CUserDisplaySettings;

// One database to build, or one template to copy from. Not owning.
class CNBProjCreateParam {
public:
    CNBProjCreateParam() = default;
    // A null directory gives "".
    CNBProjCreateParam(int16_t connectionType, const char* directory,
                       CNBDbRDBMSConnection* rdbmsConnection, CNBProjectInfo* projectInfo);
    virtual ~CNBProjCreateParam() = default;

    // The directory's text; null for a null record.
    static const char* GetDirectory(const CNBProjCreateParam* param);

    // 1 native, 2 ODBC, 3 Oracle; 0 is not set and refuses every build.
    int16_t m_nConnectionType = 0;
    CNBString m_strDirectory;
    CNBDbRDBMSConnection* m_pRDBMSConnection = nullptr;
    CNBProjectInfo* m_pProjectInfo = nullptr;
};

// Where a build's progress texts go: the connection of the client that
// asked for the build. False when the text could not be sent.
class CHVBuildProgressSink {
public:
    virtual ~CHVBuildProgressSink() = default;
    virtual bool SendProgressResponse(CNBRequestStatusResponse& response) = 0;
};

// Whether a project of the server already uses a directory. The server's
// project list answers it; without one no directory counts as used.
using NBDirInUseCheck = std::function<bool(const char* directory)>;

// Status bytes of a build.
enum : uint8_t {
    kBuildOK = 0,
    kBuildDatabaseError = 12,
    kBuildNoProjectRecord = 16,
    kBuildDirectoryError = 27,
    kBuildProjectExists = 28,
    kBuildOlderVersion = 111,
    kBuildNameExists = 219,
    kBuildDataSourceInUse = 223,
    kBuildUnknownError = 255,
};

// Copies a file's whole contents to a new file beside which nothing exists
// yet; false when any part of the copy failed.
bool CopyFileContents(const char* sourcePath, const char* destinationPath);

// The generic builder: the tables every project has and the sequence of a
// build. Three default-content steps are the product's.
class CHVDbBuilder {
public:
    static constexpr const char* kDatabaseVersion = "7.0";

    CHVDbBuilder();
    CHVDbBuilder(const CHVDbBuilder&) = delete;
    CHVDbBuilder& operator=(const CHVDbBuilder&) = delete;

    // Virtual operations in their slot order.
    virtual ~CHVDbBuilder();
    virtual uint8_t CreateDatabaseWithDefaults(CNBProjCreateParam* destination,
                                               const char* adminLoginName);
    virtual uint8_t CreateDatabaseFromTemplate(CNBProjCreateParam* destination,
                                               CNBProjCreateParam* source);
    // Leaves a transaction open on the destination for the caller.
    virtual uint8_t CreateDatabaseForConversion(CNBProjCreateParam* destination,
                                                int32_t sourceVersion);
    virtual uint8_t CreateDirectoriesForProject(const char* directory);
    virtual uint8_t InitializeTables();
    virtual void CreateTableObjects();
    virtual uint8_t CopyTemplateData();
    // The caller sets initialized true and exists false first.
    virtual void InitializeTable(CTblMgr& manager, bool& initialized, bool& exists);
    virtual uint8_t InsertDefaultFieldDefinitions() = 0;
    virtual uint8_t InsertDefaultSystemSpellCheckUserLexicon() = 0;
    virtual bool InsertDefaultUsersIntoNewDatabase(const char* adminLoginName) = 0;
    // False when a label could not be written.
    virtual bool InsertDefaultFieldDisplayNames();
    // False when an item could not be written.
    virtual bool InsertDefaultFieldItems();
    virtual uint8_t PrepareNativeLocation();
    virtual void CreateNativeTableObjects();
    virtual uint8_t CopyNativeTableFiles();
    virtual bool CreateAllTables();
    virtual uint8_t PrepareRDBMSLocation();
    virtual void CreateRDBMSTableObjects();
    virtual bool OpenTemplateRDBMSTables();
    virtual uint8_t CopyRDBMSTableData();

    uint8_t InsertProjectRecord(CNBProjectInfo* projectInfo);
    bool CreateTable(CTblMgr& manager);
    bool CopyTableFiles(CTblMgr& manager, const char* sourceDirectory,
                        const char* destinationDirectory);
    bool InsertFieldItem(CFieldItemTblMgr& manager, int16_t order, const char* text);
    // False without a sink.
    bool SendProgress(const char* text);
    void AddSourceTable(std::unique_ptr<CQtDbTblGeneric> table);
    // The text followed directly by the extra text.
    void LogMessageWithText(int32_t kind, const char* text, const char* extraText,
                            int32_t errorNumber = 0);
    void ReleaseTables();
    void CloseConnections();

    // Set by the caller around the build; none sends nothing.
    void SetProgressSink(CHVBuildProgressSink* sink) { m_pProgressSink = sink; }
    void SetDirInUseCheck(NBDirInUseCheck check) { m_dirInUse = std::move(check); }

    const std::vector<CTblMgr*>& GetTemplateTables() const { return m_templateTables; }
    const std::vector<CTblMgr*>& GetDataTables() const { return m_dataTables; }
    const std::vector<CTblMgr*>& GetAllTables() const { return m_allTables; }

protected:
    bool IsNativeDestination() const;
    bool IsRDBMSDestination() const;
    // The end of a build: with a non-zero status the RDBMS transaction is
    // rolled back and a native build's own table files are removed; with 0
    // the RDBMS transaction is committed (a failed commit gives 12). The
    // status reached is returned.
    uint8_t FinishBuild(uint8_t status);
    // Opens the table when it is not open (OpenTable with 0).
    static bool EnsureOpen(CTblMgr& manager);
    // A new RDBMS table object of the table the manager holds; null for an
    // unknown table.
    std::unique_ptr<CQtDbTblGeneric> NewRDBMSTableLike(CTblMgr& manager);
    // Set, and for an RDBMS location with its connection record and project
    // info.
    static bool IsUsableParam(const CNBProjCreateParam* param);
    // Keeps the parameters, makes the table objects and initializes them.
    uint8_t BeginBuild(CNBProjCreateParam* destination, CNBProjCreateParam* source);
    uint8_t CheckOwnerLockAndStartTransaction();
    bool InsertDefaultEmailTemplates();
    // The table files a native build created, removed again by FinishBuild.
    void RemoveCreatedTableFiles();
    // The table object the builder gave the manager; null before.
    CTblGeneric* GetTableObjectOf(const CTblMgr& manager) const;
    // A table of the template project like the manager's, opened on the
    // source connection with the template's project id; null with ok false
    // when it did not open, null with ok true when there is none to make.
    std::unique_ptr<CQtDbTblGeneric> OpenSourceTable(CTblMgr& manager, bool& ok);
    // One label; false when the table left an error text.
    static bool WriteDisplayName(CFieldNameTblMgr& manager, int32_t labelId, const char* text);

    // Table objects for the managers: native ones with project id 1, RDBMS
    // ones with 0 (InsertProjectRecord gives the project's).
    template <class Table>
    void GiveNativeTable(CTblMgr& manager) {
        auto table = std::make_unique<Table>();
        m_tableObjects[&manager] = {table.get(), nullptr};
        manager.SetTableObject(std::move(table), 1, false);
    }
    template <class Table>
    void GiveRDBMSTable(CTblMgr& manager) {
        auto table = std::make_unique<Table>();
        m_tableObjects[&manager] = {table.get(),
                                    [] { return std::unique_ptr<CQtDbTblGeneric>(new Table()); }};
        manager.SetTableObject(std::move(table), 0, false);
    }

    CNBProjCreateParam* m_pDestination = nullptr;
    CNBProjCreateParam* m_pSource = nullptr;
    std::unique_ptr<CDbConnection> m_pDestConnection;
    CCurrentDBConnectionMgr m_destConnectionMgr;
    std::unique_ptr<CDbConnection> m_pSourceConnection;
    CCurrentDBConnectionMgr m_sourceConnectionMgr;

    CCustomFieldItemTblMgr m_CustomFieldItemTblMgr;
    CCustomFieldValueTblMgr m_CustomFieldValueTblMgr;
    CReportTblMgr m_DetailReportTblMgr;
    CReportTblMgr m_DistributionReportTblMgr;
    CEmailTemplateTblMgr m_EmailTemplateTblMgr;
    CFieldItemTblMgr m_FieldComponentTblMgr;
    CFieldItemTblMgr m_FieldDefectTypeTblMgr;
    CFieldItemTblMgr m_FieldDispositionTblMgr;
    CFieldNameTblMgr m_FieldNameTblMgr;
    CFieldItemTblMgr m_FieldPriorityTblMgr;
    CFieldItemTblMgr m_FieldProductTblMgr;
    CFieldRelationshipTblMgr m_FieldRelationshipTblMgr;
    CFieldItemTblMgr m_FieldReproducedTblMgr;
    CFieldItemTblMgr m_FieldSeverityTblMgr;
    CFieldItemTblMgr m_FieldVersionTblMgr;
    CFileAttachmentTblMgr m_FileAttachmentTblMgr;
    CFilterTblMgr m_FilterTblMgr;
    CFilterDisplayLineTblMgr m_FilterDisplayLineTblMgr;
    CListReportTblMgr m_ListReportTblMgr;
    CListWinAttributeTblMgr m_ListWinAttributeTblMgr;
    CListWinColAttributeTblMgr m_ListWinColAttributeTblMgr;
    CTblMgr m_ReportIdTblMgr;
    CReportTblMgr m_TrendReportTblMgr;
    CReportChartTblMgr m_ReportChartTblMgr;
    CReportFormatTblMgr m_ReportFormatTblMgr;
    COwnershipLockTblMgr m_OwnershipLockTblMgr;
    CNBProjectInfoTblMgr m_NBProjectsTblMgr;

    // Not owning; index 0 is the first entry.
    std::vector<CTblMgr*> m_templateTables;
    std::vector<CTblMgr*> m_dataTables;
    std::vector<CTblMgr*> m_allTables;
    // Opened on the template project, one to one with the template tables.
    std::vector<std::unique_ptr<CQtDbTblGeneric>> m_sourceTables;

    CHVBuildProgressSink* m_pProgressSink = nullptr;
    NBDirInUseCheck m_dirInUse;
    // Files this build created (never those it found).
    std::vector<std::string> m_createdFiles;

private:
    struct STableObject {
        CTblGeneric* table = nullptr;
        std::function<std::unique_ptr<CQtDbTblGeneric>()> makeRDBMS;
    };
    std::map<const CTblMgr*, STableObject> m_tableObjects;
    // This class's own template tables, whatever a product adds to the list.
    std::vector<CTblMgr*> m_genericTemplateTables;
};

// The issue tracker's builder: its own 28 tables and its default content.
class CNBDbBuilder : public CHVDbBuilder {
public:
    // Inline, and a content step declared first, so that the class's table
    // of virtual steps goes with its content and only a program that makes
    // this builder needs all of its steps.
    CNBDbBuilder() { BuildTableLists(); }
    ~CNBDbBuilder() override { ReleaseTables(); }

    // Default project content
    uint8_t CreateDatabaseWithDefaults(CNBProjCreateParam* destination,
                                       const char* adminLoginName) override;
    uint8_t CreateDirectoriesForProject(const char* directory) override;
    uint8_t InsertDefaultSystemSpellCheckUserLexicon() override;
    bool InsertDefaultUsersIntoNewDatabase(const char* adminLoginName) override;
    bool InsertDefaultFieldItems() override;
    // sourceOptions null: none (a new-format source).
    virtual uint8_t CreateDatabaseForConversion(CNBProjCreateParam* destination,
                                                int32_t sourceVersion, CNBDbOptions* sourceOptions);
    using CHVDbBuilder::CreateDatabaseForConversion;
    // False when the window's row or one of its column rows was not written.
    bool WriteDefaultListWindowSettings(CUserDisplaySettings* settings, int32_t userId,
                                        int32_t listKind);
    uint8_t InsertDefaultLinkDefinitions();
    void AddDefaultLinkFieldDefinitions(CNBFieldDefinitionList* list, int32_t linkDefinitionId,
                                        const char* linkName, bool parentChild);

    // Default workflow
    uint8_t InsertDefaultWorkflow(bool releaseToTesting, bool releaseToCustomerTesting,
                                  bool customerVerification, bool versionTwoSource,
                                  bool conversion);
    // Each throws its failure value (0 state, 1 event, 2 transition).
    void WriteStateRecord(CStateDefinition* state);
    void WriteEventRecord(CEventDefinition* event);
    void WriteTransitionRecord(CTransition* transition);

    // Default field definitions and display names
    uint8_t InsertDefaultFieldDefinitions() override;
    bool WriteDefaultFieldDefinitions(CNBFieldDefinitionList* list);
    bool WriteCustomDropdownItems(CNBFieldDefinition* definition, int32_t definitionRecordId);
    bool InsertDefaultFieldDisplayNames() override;

    uint8_t CreateDatabaseFromTemplate(CNBProjCreateParam* destination,
                                       CNBProjCreateParam* source) override;
    void CreateNativeTableObjects() override;
    bool CreateAllTables() override;
    void CreateRDBMSTableObjects() override;
    bool OpenTemplateRDBMSTables() override;
    void InsertSourceTableAtFront(std::unique_ptr<CQtDbTblGeneric> table);
    void ReleaseTables();

protected:
    // The tracker's tables in the three lists.
    void BuildTableLists();

    CDefectTblMgr m_DefectTblMgr;
    CDefectLogTblMgr m_DefectLogTblMgr;
    CReportedByTblMgr m_ReportedByTblMgr;
    CSCCFileTblMgr m_SCCFileTblMgr;
    CSCCIProjectsTblMgr m_SCCIProjectsTblMgr;
    CTestConfigTblMgr m_TestConfigTblMgr;
    CTaskTblMgr m_TaskTblMgr;
    CNimbraDbOptionsTblMgr m_DbOptionsTblMgr;
    CUserTblMgr m_UserTblMgr;
    CUserGroupTblMgr m_UserGroupTblMgr;
    CTblMgr m_UserSettingsTblMgr;
    CNotifyRulesTblMgr m_NotifyRulesTblMgr;
    CAutoAssignRulesTblMgr m_AutoAssignRulesTblMgr;
    CRuleActionsTblMgr m_RuleActionsTblMgr;
    CFieldDefinitionsTblMgr m_FieldDefinitionsTblMgr;
    CTblMgr m_StateTblMgr;
    CTblMgr m_EventTblMgr;
    CTblMgr m_TransitionTblMgr;
    CDefectEventTblMgr m_DefectEventTblMgr;
    CCustomFieldValueTblMgr m_CustomEventValueTblMgr;
    CTblMgr m_AuditLogTblMgr;
    CHyperlinkTblMgr m_HyperlinkTblMgr;
    CTblMgr m_SpellChkTblMgr;
    CTblMgr m_LinkDefinitionTblMgr;
    CLinkWorkflowTblMgr m_LinkWorkflowTblMgr;
    CTblMgr m_LinksTblMgr;
    CTblMgr m_LinkItemTblMgr;
    CTblMgr m_LinkHistoryTblMgr;

    // Record ids of the default workflow's "Estimate" and "Fix" events, for
    // the time-tracking options; 0 until the workflow is written.
    int32_t m_nEstimateEventId = 0;
    int32_t m_nFixEventId = 0;
};

// The issue tracker's builder: its own tables in the builder's lists, their
// table objects, the owner lock of a native project and the settings a copy
// of a template must not keep.

#include <string>

#include "common/log_hook.h"
#include "common/time/date_time.h"
#include "serverbase/codebase/cb_db_options_table.h"
#include "serverbase/codebase/cb_field_tables.h"
#include "serverbase/codebase/cb_issue_item_tables.h"
#include "serverbase/codebase/cb_issue_tables.h"
#include "serverbase/codebase/cb_rule_tables.h"
#include "serverbase/codebase/cb_user_tables.h"
#include "serverbase/codebase/cb_workflow_tables.h"
#include "serverbase/database/db_builder.h"
#include "serverbase/rdbms/qt_field_tables.h"
#include "serverbase/rdbms/qt_issue_item_tables.h"
#include "serverbase/rdbms/qt_issue_tables.h"
#include "serverbase/rdbms/qt_options_tables.h"
#include "serverbase/rdbms/qt_rule_tables.h"
#include "serverbase/rdbms/qt_user_tables.h"
#include "serverbase/rdbms/qt_workflow_tables.h"

void CNBDbBuilder::BuildTableLists() {
    std::vector<CTblMgr*> templates = {&m_UserGroupTblMgr, &m_TestConfigTblMgr, &m_UserTblMgr,
                                       &m_UserSettingsTblMgr, &m_FieldDefinitionsTblMgr};
    templates.insert(templates.end(), m_templateTables.begin(), m_templateTables.end());
    templates.insert(
        templates.end(),
        {&m_DbOptionsTblMgr, &m_SCCIProjectsTblMgr, &m_NotifyRulesTblMgr, &m_RuleActionsTblMgr,
         &m_StateTblMgr, &m_EventTblMgr, &m_TransitionTblMgr, &m_AutoAssignRulesTblMgr,
         &m_SpellChkTblMgr, &m_LinkDefinitionTblMgr, &m_LinkWorkflowTblMgr});
    m_templateTables = std::move(templates);
    m_dataTables.insert(
        m_dataTables.end(),
        {&m_DefectTblMgr, &m_DefectLogTblMgr, &m_ReportedByTblMgr, &m_SCCFileTblMgr, &m_TaskTblMgr,
         &m_DefectEventTblMgr, &m_CustomEventValueTblMgr, &m_AuditLogTblMgr, &m_HyperlinkTblMgr,
         &m_LinksTblMgr, &m_LinkItemTblMgr, &m_LinkHistoryTblMgr});
    m_allTables.insert(m_allTables.end(),
                       {&m_DefectTblMgr,          &m_DefectLogTblMgr,    &m_ReportedByTblMgr,
                        &m_SCCFileTblMgr,         &m_TaskTblMgr,         &m_DbOptionsTblMgr,
                        &m_SCCIProjectsTblMgr,    &m_NotifyRulesTblMgr,  &m_RuleActionsTblMgr,
                        &m_StateTblMgr,           &m_EventTblMgr,        &m_TransitionTblMgr,
                        &m_AutoAssignRulesTblMgr, &m_DefectEventTblMgr,  &m_CustomEventValueTblMgr,
                        &m_AuditLogTblMgr,        &m_HyperlinkTblMgr,    &m_SpellChkTblMgr,
                        &m_LinkDefinitionTblMgr,  &m_LinkWorkflowTblMgr, &m_LinksTblMgr,
                        &m_LinkItemTblMgr,        &m_LinkHistoryTblMgr,  &m_FieldDefinitionsTblMgr,
                        &m_UserSettingsTblMgr,    &m_UserTblMgr,         &m_TestConfigTblMgr,
                        &m_UserGroupTblMgr});
}

void CNBDbBuilder::ReleaseTables() {
    for (CTblMgr* manager : std::initializer_list<CTblMgr*>{&m_DefectTblMgr,
                                                            &m_DefectLogTblMgr,
                                                            &m_ReportedByTblMgr,
                                                            &m_SCCFileTblMgr,
                                                            &m_SCCIProjectsTblMgr,
                                                            &m_TestConfigTblMgr,
                                                            &m_TaskTblMgr,
                                                            &m_DbOptionsTblMgr,
                                                            &m_UserTblMgr,
                                                            &m_UserGroupTblMgr,
                                                            &m_UserSettingsTblMgr,
                                                            &m_NotifyRulesTblMgr,
                                                            &m_AutoAssignRulesTblMgr,
                                                            &m_RuleActionsTblMgr,
                                                            &m_FieldDefinitionsTblMgr,
                                                            &m_StateTblMgr,
                                                            &m_EventTblMgr,
                                                            &m_TransitionTblMgr,
                                                            &m_DefectEventTblMgr,
                                                            &m_CustomEventValueTblMgr,
                                                            &m_AuditLogTblMgr,
                                                            &m_HyperlinkTblMgr,
                                                            &m_SpellChkTblMgr,
                                                            &m_LinkDefinitionTblMgr,
                                                            &m_LinkWorkflowTblMgr,
                                                            &m_LinksTblMgr,
                                                            &m_LinkItemTblMgr,
                                                            &m_LinkHistoryTblMgr}) {
        manager->Uninitialize();
    }
}

void CNBDbBuilder::CreateNativeTableObjects() {
    CHVDbBuilder::CreateNativeTableObjects();
    GiveNativeTable<CCbDbTblDefect>(m_DefectTblMgr);
    GiveNativeTable<CCbDbTblDefectLog>(m_DefectLogTblMgr);
    GiveNativeTable<CCbDbTblReportedBy>(m_ReportedByTblMgr);
    GiveNativeTable<CCbDbTblSCCFile>(m_SCCFileTblMgr);
    GiveNativeTable<CCbDbTblSCCIProjects>(m_SCCIProjectsTblMgr);
    GiveNativeTable<CCbDbTblSystemConfiguration>(m_TestConfigTblMgr);
    GiveNativeTable<CCbDbTblTask>(m_TaskTblMgr);
    GiveNativeTable<CCbDbTblNimbraDbOptions>(m_DbOptionsTblMgr);
    GiveNativeTable<CCbDbTblUser>(m_UserTblMgr);
    GiveNativeTable<CCbDbTblUserGroup>(m_UserGroupTblMgr);
    GiveNativeTable<CCbDbTblUserSettings>(m_UserSettingsTblMgr);
    GiveNativeTable<CCbDbTblNotifyRules>(m_NotifyRulesTblMgr);
    GiveNativeTable<CCbDbTblAutoAssignRules>(m_AutoAssignRulesTblMgr);
    GiveNativeTable<CCbDbTblRuleActions>(m_RuleActionsTblMgr);
    GiveNativeTable<CCbDbTblFieldDefinitions>(m_FieldDefinitionsTblMgr);
    GiveNativeTable<CbDbTblStateDefinitions>(m_StateTblMgr);
    GiveNativeTable<CbDbTblEventDefinitions>(m_EventTblMgr);
    GiveNativeTable<CbDbTblTransitions>(m_TransitionTblMgr);
    GiveNativeTable<CCbDbTblDefectEvent>(m_DefectEventTblMgr);
    GiveNativeTable<CbDbTblCustomDefectEventFields>(m_CustomEventValueTblMgr);
    GiveNativeTable<CCbDbTblAuditLog>(m_AuditLogTblMgr);
    GiveNativeTable<CCbDbTblHyperlink>(m_HyperlinkTblMgr);
    GiveNativeTable<CCbDbTblSpellChk>(m_SpellChkTblMgr);
    GiveNativeTable<CCbDbTblLinkDefinition>(m_LinkDefinitionTblMgr);
    GiveNativeTable<CCbDbTblLinkWorkflow>(m_LinkWorkflowTblMgr);
    GiveNativeTable<CCbDbTblLinks>(m_LinksTblMgr);
    GiveNativeTable<CCbDbTblLinkItem>(m_LinkItemTblMgr);
    GiveNativeTable<CCbDbTblLinkHistory>(m_LinkHistoryTblMgr);
}

void CNBDbBuilder::CreateRDBMSTableObjects() {
    CHVDbBuilder::CreateRDBMSTableObjects();
    GiveRDBMSTable<CQtDbTblDefect>(m_DefectTblMgr);
    GiveRDBMSTable<CQtDbTblDefectLog>(m_DefectLogTblMgr);
    GiveRDBMSTable<CQtDbTblReportedBy>(m_ReportedByTblMgr);
    GiveRDBMSTable<CQtDbTblSCCFile>(m_SCCFileTblMgr);
    GiveRDBMSTable<CQtDbTblSCCIProjects>(m_SCCIProjectsTblMgr);
    GiveRDBMSTable<CQtDbTblSystemConfiguration>(m_TestConfigTblMgr);
    GiveRDBMSTable<CQtDbTblTask>(m_TaskTblMgr);
    GiveRDBMSTable<CQtDbTblNimbraDbOptions>(m_DbOptionsTblMgr);
    GiveRDBMSTable<CQtDbTblUser>(m_UserTblMgr);
    GiveRDBMSTable<CQtDbTblUserGroup>(m_UserGroupTblMgr);
    GiveRDBMSTable<CQtDbTblUserSettings>(m_UserSettingsTblMgr);
    GiveRDBMSTable<CQtDbTblNotifyRules>(m_NotifyRulesTblMgr);
    GiveRDBMSTable<CQtDbTblAutoAssignRules>(m_AutoAssignRulesTblMgr);
    GiveRDBMSTable<CQtDbTblRuleActions>(m_RuleActionsTblMgr);
    GiveRDBMSTable<CQtDbTblFieldDefinitions>(m_FieldDefinitionsTblMgr);
    GiveRDBMSTable<QtDbTblStateDefinitions>(m_StateTblMgr);
    GiveRDBMSTable<QtDbTblEventDefinitions>(m_EventTblMgr);
    GiveRDBMSTable<QtDbTblTransitions>(m_TransitionTblMgr);
    GiveRDBMSTable<CQtDbTblDefectEvent>(m_DefectEventTblMgr);
    GiveRDBMSTable<QtDbTblCustomDefectEventFields>(m_CustomEventValueTblMgr);
    GiveRDBMSTable<CQtDbTblAuditLog>(m_AuditLogTblMgr);
    GiveRDBMSTable<CQtDbTblHyperlink>(m_HyperlinkTblMgr);
    GiveRDBMSTable<CQtDbTblSpellChk>(m_SpellChkTblMgr);
    GiveRDBMSTable<CQtDbTblLinkDefinition>(m_LinkDefinitionTblMgr);
    GiveRDBMSTable<CQtDbTblLinkWorkflow>(m_LinkWorkflowTblMgr);
    GiveRDBMSTable<CQtDbTblLinks>(m_LinksTblMgr);
    GiveRDBMSTable<CQtDbTblLinkItem>(m_LinkItemTblMgr);
    GiveRDBMSTable<CQtDbTblLinkHistory>(m_LinkHistoryTblMgr);
}

bool CNBDbBuilder::CreateAllTables() {
    if (!CHVDbBuilder::CreateAllTables() || !CreateTable(m_OwnershipLockTblMgr)) {
        return false;
    }
    if (!m_OwnershipLockTblMgr.InsertNewOwnerLockRecord(kDatabaseVersion)) {
        LogServerMessage(
            kLogError,
            "Error creating the Nimbra database.  Unable to write to the owner lock table");
        return false;
    }
    return true;
}

bool CNBDbBuilder::OpenTemplateRDBMSTables() {
    if (!CHVDbBuilder::OpenTemplateRDBMSTables()) {
        return false;
    }
    struct SSource {
        CTblMgr* manager;
        bool atFront;
    };
    // Appended and put in front so that the source tables line up with the
    // template tables.
    const SSource sources[] = {
        {&m_DbOptionsTblMgr, false},    {&m_SCCIProjectsTblMgr, false},
        {&m_NotifyRulesTblMgr, false},  {&m_RuleActionsTblMgr, false},
        {&m_StateTblMgr, false},        {&m_EventTblMgr, false},
        {&m_TransitionTblMgr, false},   {&m_AutoAssignRulesTblMgr, false},
        {&m_SpellChkTblMgr, false},     {&m_LinkDefinitionTblMgr, false},
        {&m_LinkWorkflowTblMgr, false}, {&m_FieldDefinitionsTblMgr, true},
        {&m_UserSettingsTblMgr, true},  {&m_UserTblMgr, true},
        {&m_TestConfigTblMgr, true},    {&m_UserGroupTblMgr, true},
    };
    for (const SSource& source : sources) {
        bool ok = true;
        std::unique_ptr<CQtDbTblGeneric> table = OpenSourceTable(*source.manager, ok);
        if (!ok) {
            return false;
        }
        if (table == nullptr) {
            continue;
        }
        if (source.atFront) {
            InsertSourceTableAtFront(std::move(table));
        } else {
            AddSourceTable(std::move(table));
        }
    }
    return true;
}

void CNBDbBuilder::InsertSourceTableAtFront(std::unique_ptr<CQtDbTblGeneric> table) {
    m_sourceTables.insert(m_sourceTables.begin(), std::move(table));
}

namespace {

// The settings of a template that belong to the template alone. False when
// one could not be written.
bool ResetCopiedOptions(CNimbraDbOptionsTblMgr& options) {
    CHVDateTime now;
    now.SetNow();
    bool reset = options.SetCreationDate(now);
    reset = options.SetMailImportEnabled(false) && reset;
    reset = options.SetMailImportAccountName("") && reset;
    reset = options.SetMailImportPassword("") && reset;
    // 9: a code without an interval.
    reset = options.SetFenlarkImportInterval(9) && reset;
    reset = options.SetFenlarkImportDirectory("Fenlark_In") && reset;
    reset = options.SetFenlarkMoveDirectory("Fenlark_Out") && reset;
    reset = options.SetNextDefectNumber(1) && reset;
    reset = options.SetNextSequenceNumber(1) && reset;
    return reset;
}

}  // namespace

uint8_t CNBDbBuilder::CreateDatabaseFromTemplate(CNBProjCreateParam* destination,
                                                 CNBProjCreateParam* source) {
    uint8_t status = kBuildUnknownError;
    try {
        status = CHVDbBuilder::CreateDatabaseFromTemplate(destination, source);
        if (status == kBuildOK) {
            if (!EnsureOpen(m_DbOptionsTblMgr)) {
                LogServerMessage(kLogWarning,
                                 "There was a problem opening the project settings table.  "
                                 "Certain options have not been reset.");
                status = kBuildUnknownError;
            } else {
                if (!ResetCopiedOptions(m_DbOptionsTblMgr)) {
                    status = kBuildDatabaseError;
                }
                m_DbOptionsTblMgr.CloseTable();
            }
        }
        return FinishBuild(status);
    } catch (...) {
        LogUnexpectedError(kLogError, "CNBDbBuilder::CreateDatabaseFromTemplate");
        return FinishBuild(kBuildUnknownError);
    }
}

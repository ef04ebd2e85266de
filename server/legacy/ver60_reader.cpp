/*
 * Fills the model objects of an upgrade from the tables of a 6.0 project. An issue is put together
 * from its own row and from child rows, found by seeking the parent's record id through a table's
 * secondary tag. Rule actions and workflow definitions are found the same way, while other lists
 * come from walking a whole table. The single-row methods read the row their table stands on, so
 * it must be positioned beforehand. Tables are members with one current row each, so a seek in one
 * method moves it for the others. Failure is reported as false, and an object may then be partly
 * filled.
 */
#include "server/legacy/ver60_reader.h"

#include <map>
#include <memory>
#include <string>

#include "common/adv_dynamic_array.h"
#include "common/log_hook.h"
#include "model/defects/defect.h"
#include "model/events/defect_event.h"
#include "model/fields/column_attribute.h"
#include "model/fields/field_definition.h"
#include "model/fields/field_display_name.h"
#include "model/fields/field_item_name.h"
#include "model/fields/relational_field_record.h"
#include "model/filters/defect_filter.h"
#include "model/items/audit_event.h"
#include "model/items/custom_value.h"
#include "model/items/defect_history_event.h"
#include "model/items/defect_hyperlink.h"
#include "model/items/file_attachment.h"
#include "model/items/reported_by.h"
#include "model/items/scc_file_record.h"
#include "model/mail/email_template.h"
#include "model/options/db_options.h"
#include "model/reports/report.h"
#include "model/rules/auto_assign_rule.h"
#include "model/rules/notify_rule.h"
#include "model/spelling/lexicon.h"
#include "model/tasks/task.h"
#include "model/users/display_settings.h"
#include "model/users/system.h"
#include "model/users/user.h"
#include "model/users/user_group.h"
#include "model/workflow/defect_workflow_edit.h"
#include "server/legacy/project_upgrade_codes.h"

namespace nb_ver60_reader {

// Used as the second half of a message: the openings passed with it end in "because ".
constexpr char kNotInitialized[] = "CVer60NimbraProDB is not initialized.";
// Attachment rows are found by owner id alone, and an event and a reported-by record can have the
// same id. These two kinds, compared with the row's entity type, tell their files apart.
constexpr int32_t kOwnerEvent = NBKindCode("devt");
constexpr int32_t kOwnerReportedBy = NBKindCode("dfct");
// These play the same part for rule actions, which are found by rule id although notification and
// auto-assignment rules are numbered separately.
constexpr int32_t kRulesNotify = NBKindCode("ntfy");
constexpr int32_t kRulesAutoAssign = NBKindCode("aass");
// The spell check table is keyed by user record id. The project's own options use the largest
// int32_t, far from the ids that users are given in practice.
constexpr int32_t kProjectLexiconId = 2147483647;
// The language set before the stored options are read, so it remains when the project has none.
constexpr int16_t kAmericanEnglish = 24941;
// For an action of this type the option text is a list of user ids separated by commas.
constexpr int32_t kUserListAction = 5;
// Stored items are attached to custom fields of this type and to no others.
constexpr int16_t kPopupFieldType = 1;

// A field that the upgrade adds to the project's definitions. The pointers refer to string
// literals, which live as long as the program, so nothing has to be freed.
struct CNewLinkField {
    int16_t nFieldId;
    const char* pszShort;
    const char* pszLong;
};
// The %DFUS_L% in the long names is handed on as it stands; nothing in this code replaces it.
constexpr CNewLinkField kNewLinkFields[] = {
    {107, "Has Links", "%DFUS_L% Has Links"},
    {108, "Has Broken Links", "%DFUS_L% Has Broken Links"},
    {109, "Is A Link Parent", "%DFUS_L% Is A Link Parent"},
    {110, "Is A Link Child", "%DFUS_L% Is A Link Child"},
};

// The resolution items get new ids in the new project (the driver keeps the
// pairs): the event values naming them follow, under the old field codes of
// the fixed-resolution (7) and resolution (42) lists.
void MapResolutionValues(CVerIndependentNimbraProDB& driver, CDefectEvent& event) {
    // Both codes go through the same steps. A code the driver cannot convert leaves field null,
    // and then the value stays null too, so the loop goes on to the next code.
    for (int32_t code : {7, 42}) {
        int32_t key = 0;
        const CNBFieldDefinition* field =
            driver.ConvertPre7FieldID(code, &key)
                ? driver.GetTargetFieldDefinitions().FindFieldByKey(kRecordKindDefect, key)
                : nullptr;
        // Values in the event's list are found by the record id of the target field, not by the
        // old code.
        CCustomValue* value =
            field != nullptr ? event.GetCustomValueList().FindValue(field->GetRecordID()) : nullptr;
        // An empty value means that no item was chosen, and it stays empty instead of becoming a
        // number.
        if (value != nullptr && !value->GetValue().IsEmpty()) {
            // The item id is stored as text. If the driver has paired old item 12 with new item
            // 31, the value "12" is read as 12 and written back as "31".
            const int32_t mapped = driver.FindMappedFieldItem(code, value->GetIntValue());
            value->SetValue(std::to_string(mapped).c_str());
        }
    }
}

}  // namespace nb_ver60_reader

namespace {
using namespace nb_ver60_reader;
}  // namespace

// Each pointer is set to the table member of this class, so code working through the pointers and
// code using the members share one object and therefore one current row. The addresses are valid
// for the life of the object and must not be deleted.
CVer60NimbraProDB::CVer60NimbraProDB() {
    m_nGeneration = 6;
    m_pTblEmailTemplates = &m_tblEmailTemplates;
    m_pTblDefects = &m_tblDefects;
    m_pTblReportedBy = &m_tblReportedBy;
    m_pTblDefectLog = &m_tblDefectLog;
    m_pTblCustomValues = &m_tblCustomValues;
    m_pTblType = &m_tblType;
    m_pTblResolution = &m_tblResolution;
    m_pTblPriority = &m_tblPriority;
    m_pTblSeverity = &m_tblSeverity;
    m_pTblProduct = &m_tblProduct;
    m_pTblDisposition = &m_tblDisposition;
    m_pTblReproduced = &m_tblReproduced;
    m_pTblComponent = &m_tblComponent;
    m_pTblVersion = &m_tblVersion;
    m_pTblCustomFieldItems = &m_tblCustomFieldItems;
    m_pTblAttachments = &m_tblAttachments;
    m_pTblFilters = &m_tblFilters;
    // The names on the two sides differ in a few places. This pointer leads to the filter lines
    // that ReadFilterDisplayLines reads.
    m_pTblFilterDisplay = &m_tblFilterLines;
    m_pTblListWinAttributes = &m_tblListWindows;
    m_pTblListWinColAttributes = &m_tblListColumns;
    m_pTblReportIds = &m_tblReportIds;
    m_pTblDetailReports = &m_tblDetailReports;
    m_pTblDistribReports = &m_tblDistribReports;
    m_pTblListReports = &m_tblListReports;
    m_pTblTrendReports = &m_tblTrendReports;
    m_pTblReportCharts = &m_tblReportCharts;
    m_pTblReportFormats = &m_tblReportFormats;
    m_pTblTestConfigs = &m_tblTestConfigs;
    m_pTblTasks = &m_tblTasks;
    m_pTblUsers = &m_tblUsers;
    m_pTblUserSettings = &m_tblUserSettings;
    m_pTblUserGroups = &m_tblUserGroups;
    m_pTblFieldRelationships = &m_tblFieldRelationships;
    m_pTblSCCFiles = &m_tblSCCFiles;
    m_pTblSCCProjects = &m_tblSCCProjects;
    m_pTblFieldDisplayNames = &m_tblDisplayNames;
    m_pTblAutoAssignRules = &m_tblAutoAssignRules;
    m_pTblAuditLog = &m_tblAuditLog;
    // Likewise, the custom values of events are reached under this other name.
    m_pTblCustomEventFields = &m_tblEventValues;
    m_pTblDefectEvents = &m_tblDefectEvents;
    m_pTblEventDefinitions = &m_tblEventDefinitions;
    m_pTblFieldDefinitions = &m_tblFieldDefinitions;
    m_pTblHyperlinks = &m_tblHyperlinks;
    m_pTblNotifyRules = &m_tblNotifyRules;
    m_pTblRuleActions = &m_tblRuleActions;
    // The spell check methods test this pointer before touching the table, so null means that
    // there are no options to read.
    m_pTblSpellCheck = &m_tblSpellCheck;
    m_pTblStates = &m_tblStates;
    m_pTblTransitions = &m_tblTransitions;
}

// The tables go before the base, which releases the connection they use.
CVer60NimbraProDB::~CVer60NimbraProDB() = default;

// Calls row once for each record whose secondary key equals key and stops at the first false.
// During the call the table stands on that record, so row reads its columns from there and must
// not move this table; moving other tables is fine. No matching record counts as success. A failed
// seek is logged here, but when row returns false nothing is, so row has to write its own message
// if one is wanted.
template <class Row>
bool CVer60NimbraProDB::ForEachChild(CCbDb6TblBase& table, int32_t key, const char* seekText,
                                     const char* nextText, Row&& row) {
    bool found = false;
    // Two answers come back: the return value says whether the seek worked, and found whether a
    // record has the key. Treating a missing record as failure would reject a parent without
    // children.
    if (!table.SeekByKey(table.GetSecondaryTag(), key, found)) {
        LogUpgradeMessage(kLogError, seekText);
        return false;
    }
    while (found) {
        if (!row()) {
            return false;
        }
        // The step stays within the same key. For an issue with three events row runs three times,
        // and the step after the third clears found, which ends the loop.
        if (!table.SeekToNextRecord(key, found)) {
            LogUpgradeMessage(kLogError, nextText);
            return false;
        }
    }
    return true;
}

// ---- Issues ----

bool CVer60NimbraProDB::ReadDefectRecord(CDefect& issue, CVerIndependentNimbraProDB*,
                                         CNimbraDatabase*) {
    try {
        // The issue's own row must come first, because the child reads take their key from the
        // record id it sets. The chain stops at the first part that fails.
        // CopyFirstReportedByFields comes last, as it needs the reported-by records, and the comma
        // operator turns its call into true.
        return m_tblDefects.ReadDefect(&issue) && ReadDefectEvents(issue) &&
               ReadDefectCustomValues(issue) && ReadReportedByRecords(issue) &&
               ReadDefectHistory(issue) && ReadDefectSCCFiles(issue) &&
               (issue.CopyFirstReportedByFields(), true);
    } catch (...) {
        LogUnexpectedError(kLogError, "CVer60NimbraProDB::ReadDefectWithChildren", 0,
                           GetDirectory().GetText());
        // The issue can already hold some of its children at this point, so on false the caller
        // must not keep it.
        return false;
    }
}

// An event is finished before the issue gets it: row, custom values, attachments, new resolution
// ids, then the hand-over. The nested reads move the event value and attachment tables and leave
// the event table where it is, which the walk over the events depends on.
bool CVer60NimbraProDB::ReadDefectEvents(CDefect& issue) {
    static constexpr char kOpening[] = "Unable to read a defect event record because ";
    return ForEachChild(
        m_tblDefectEvents, issue.GetRecordID(), "Unable to seek on the defect event table",
        "Unable to seek next on the defect event table", [&] {
            auto event = std::make_unique<CDefectEvent>();
            if (!m_tblDefectEvents.ReadDefectEvent(event.get())) {
                LogUpgradeMessageParts(kLogError, kOpening, "reading a defect event failed");
                return false;
            }
            // The children first: the issue may refuse the event and drop it.
            if (!ReadEventCustomValues(*event) ||
                !ReadFileAttachmentsFor(*event, event->GetRecordID(), kOwnerEvent)) {
                LogUpgradeMessageParts(kLogError, kOpening,
                                       "reading the defect event's child objects failed");
                return false;
            }
            // This edits the event's custom values, so they must have been loaded. It also has to
            // come before AddEvent, since the move gives the event away.
            MapResolutionValues(*this, *event);
            // The stored add order stays.
            issue.AddEvent(std::move(event), false, nullptr);
            // An event refused by the issue does not stop the walk; the remaining events are still
            // read.
            return true;
        });
}

// The key is the event's record id, not the issue's. A value that cannot be read gives false
// without a message of its own, and ReadDefectEvents then logs that the child objects failed.
bool CVer60NimbraProDB::ReadEventCustomValues(CDefectEvent& event) {
    return ForEachChild(m_tblEventValues, event.GetRecordID(),
                        "Unable to seek on the defect event custom value table",
                        "Unable to seek next on the defect event custom value table", [&] {
                            auto value = std::make_unique<CCustomValue>();
                            if (!m_tblEventValues.ReadCustomValue(value.get())) {
                                return false;
                            }
                            event.GetCustomValueList().AddValue(std::move(value));
                            return true;
                        });
}

// These are the values of the issue itself; those of its events come from another table.
// Resolution ids are not mapped here, as MapResolutionValues works on events.
bool CVer60NimbraProDB::ReadDefectCustomValues(CDefect& issue) {
    return ForEachChild(m_tblCustomValues, issue.GetRecordID(),
                        "Unable to seek on the custom value table",
                        "Unable to seek next on the custom value table", [&] {
                            auto value = std::make_unique<CCustomValue>();
                            if (!m_tblCustomValues.ReadCustomValue(value.get())) {
                                return false;
                            }
                            issue.GetCustomValueList()->AddValue(std::move(value));
                            return true;
                        });
}

// The attachments are read while the record is still owned here, because after the move there is
// nothing left to add them to. A failed attachment therefore also keeps its record out of the
// issue.
bool CVer60NimbraProDB::ReadReportedByRecords(CDefect& issue) {
    return ForEachChild(
        m_tblReportedBy, issue.GetRecordID(), "Unable to seek on the reported by table",
        "Unable to seek next on the reported by table", [&] {
            auto record = std::make_unique<CReportedByRecord>();
            if (!m_tblReportedBy.ReadReportedBy(record.get()) ||
                !ReadFileAttachmentsFor(*record, record->GetRecordID(), kOwnerReportedBy)) {
                return false;
            }
            issue.AddReportedByRecord(std::move(record), false);
            return true;
        });
}

// A false from here ends the chain in ReadDefectRecord, so the source control files after it are
// not read.
bool CVer60NimbraProDB::ReadDefectHistory(CDefect& issue) {
    return ForEachChild(m_tblDefectLog, issue.GetRecordID(),
                        "Unable to seek on the defect history table",
                        "Unable to seek to next on the defect log table ", [&] {
                            auto event = std::make_unique<CDefectHistoryEvent>();
                            if (!m_tblDefectLog.ReadDefectHistoryEvent(event.get())) {
                                return false;
                            }
                            issue.AddHistoryEvent(std::move(event));
                            return true;
                        });
}

// Unlike events and reported-by records, these rows have no children, so reading the row completes
// the record.
bool CVer60NimbraProDB::ReadDefectSCCFiles(CDefect& issue) {
    return ForEachChild(m_tblSCCFiles, issue.GetRecordID(), "Unable to seek on the SCC file table",
                        "Unable to seek to next on the SCC file table ", [&] {
                            auto record = std::make_unique<SCCFileRecord>();
                            if (!m_tblSCCFiles.ReadSCCFile(record.get())) {
                                return false;
                            }
                            issue.AddSCCFile(std::move(record));
                            return true;
                        });
}

// Works for any owner type whose AddFileAttachment takes the attachment by unique_ptr and returns
// a bool; here that is an event or a reported-by record.
template <class Owner>
bool CVer60NimbraProDB::ReadFileAttachmentsFor(Owner& owner, int32_t ownerId, int32_t ownerKind) {
    return ForEachChild(m_tblAttachments, ownerId, "Unable to seek on the file attachment table",
                        "Unable to seek next on the file attachment table", [&] {
                            // True means go on to the next row. Returning false for another
                            // owner's file would end the walk and make the owner fail: event 12
                            // would be lost because reported-by record 12 has an attachment.
                            if (m_tblAttachments.GetEntityType() != ownerKind) {
                                return true;
                            }
                            auto attachment = std::make_unique<CFileAttachment>();
                            if (!m_tblAttachments.ReadFileAttachment(attachment.get())) {
                                return false;
                            }
                            // The owner's answer is passed on, so a refused attachment does count
                            // as a failure, unlike a refused event.
                            return owner.AddFileAttachment(std::move(attachment));
                        });
}

// The name comes from the row the attachment table stands on, so this must be called before
// another read moves that table. The result is true in every case.
bool CVer60NimbraProDB::GetAttachmentArchiveFileName(CNBString& name) {
    m_tblAttachments.GetArchiveName(name);
    return true;
}

// ---- Rows read as they are ----

bool CVer60NimbraProDB::ReadTaskRecord(CTask& task) {
    return m_tblTasks.ReadTask(&task);
}

bool CVer60NimbraProDB::ReadSystemConfigurationRecord(CSystem& configuration, int32_t* skip) {
    // Filled by the read below with the kind of configuration, which is the basis for skip.
    int32_t kind = 0;
    if (!m_tblTestConfigs.ReadSystemConfiguration(&configuration, &kind)) {
        return false;
    }
    // A user's own configuration travels with the user.
    if (skip != nullptr) {
        *skip = kind == 1 ? 1 : 0;
    }
    // A caller passing null for skip does not learn the kind. Otherwise kind 1 gives 1 and other
    // kinds give 0; when the read fails, skip keeps the value it had.
    return true;
}

bool CVer60NimbraProDB::ReadFilterRecord(CDefectFilter& filter) {
    return m_tblFilters.ReadFilter(&filter);
}

// The lines are kept apart from the filter's own row, which ReadFilterRecord reads. An exception
// ends up in the log and as false, so it does not reach the caller.
bool CVer60NimbraProDB::ReadFilterDisplayLines(CDefectFilter& filter) {
    try {
        return m_tblFilterLines.ReadFilterRows(&filter);
    } catch (...) {
        LogUnexpectedError(kLogError, "CVer60NimbraProDB::ReadFilterRows", 0,
                           GetDirectory().GetText());
        return false;
    }
}

bool CVer60NimbraProDB::ReadUserSettingsRecord(CConversionUserDisplaySettings& settings) {
    return m_tblUserSettings.ReadUserSettings(&settings);
}

bool CVer60NimbraProDB::ReadEmailTemplateRecord(CEmailTemplate& emailTemplate) {
    return m_tblEmailTemplates.ReadEmailTemplate(&emailTemplate);
}

bool CVer60NimbraProDB::ReadUserGroupRecord(CConversionUserGroup& group) {
    return m_tblUserGroups.ReadUserGroup(&group);
}

// The popup lists have a table each, so the caller says which one to read. The cast gives null
// both for a null pointer and for a table of another type, and both end as false without a
// message.
bool CVer60NimbraProDB::ReadFieldItemRecord(CTblGeneric* popupTable, CFieldItemName& item) {
    auto* table = dynamic_cast<CCbDb6TblFieldItem*>(popupTable);
    return table != nullptr && table->ReadFieldItem(&item);
}

bool CVer60NimbraProDB::ReadDetailReportRecord(CDetailReport& report) {
    return m_tblDetailReports.ReadDetailReport(&report);
}

bool CVer60NimbraProDB::ReadDistribReportRecord(CDistribReport& report) {
    return m_tblDistribReports.ReadDistribReport(&report);
}

bool CVer60NimbraProDB::ReadListReportRecord(CListReport& report) {
    return m_tblListReports.ReadListReport(&report);
}

bool CVer60NimbraProDB::ReadTrendReportRecord(CTrendReport& report) {
    return m_tblTrendReports.ReadTrendReport(&report);
}

// This takes the report and not the current row, as one report can have several charts.
bool CVer60NimbraProDB::ReadReportCharts(CGraphingReport& report) {
    return m_tblReportCharts.ReadChartsForReport(&report);
}

bool CVer60NimbraProDB::ReadReportColumnFormats(CListReport& report) {
    return m_tblReportFormats.ReadFormatsForReport(&report);
}

// Leaves the list untouched and returns false without a log entry. The 6.0 layouts have no table
// of field defaults; the field definitions carry DefaultVal in their own rows.
bool CVer60NimbraProDB::ReadFieldDefaultsIntoList(CPre7NBFieldDefaultList&) {
    return false;
}

// Called by ReadFieldRelationshipsIntoList for each undeleted row; it does not look at the
// deletion mark itself.
bool CVer60NimbraProDB::ReadFieldRelationshipRecord(CRelationalFieldRecord& record) {
    return m_tblFieldRelationships.ReadFieldRelationship(&record);
}

// The same holds for this method and ReadSCCIProjectsIntoList.
bool CVer60NimbraProDB::ReadSCCIProjectRecord(SCCIProjectPathRecord& record) {
    return m_tblSCCProjects.ReadSCCIProjectPath(&record);
}

bool CVer60NimbraProDB::ReadFieldDisplayNameRecord(CFieldDisplayName& name) {
    return m_tblDisplayNames.ReadFieldDisplayName(&name);
}

bool CVer60NimbraProDB::ReadAuditLogRecord(CAuditEvent& event) {
    return m_tblAuditLog.ReadAuditEvent(&event);
}

bool CVer60NimbraProDB::ReadHyperlinkRecord(CDefectHyperlink& link) {
    return m_tblHyperlinks.ReadHyperlink(&link);
}

// ---- Users ----

bool CVer60NimbraProDB::ReadUserRecord(CUser& user) {
    try {
        // Receives the record id of the configuration named in the user's row; 0 means that none
        // is named.
        int32_t testConfigId = 0;
        if (!m_tblUsers.ReadUser(&user, &testConfigId)) {
            return false;
        }
        // Being global is decided by the login name and overrides what the row may have set: a
        // user without a login name is not global.
        const bool global = !user.GetLoginName().IsEmpty();
        user.SetGlobal(global);
        // For other users the enabled state is left as it was, whether they are active or not.
        if (global) {
            user.SetEnabled(user.IsActive());
        }
        // Nothing is returned, so missing or unreadable spelling options do not make the user
        // fail.
        ReadUserSpellCheckOptions(user);
        // Both ways out below use the user's system object, so a user without one is refused here.
        if (user.GetSystem() == nullptr) {
            return false;
        }
        bool found = false;
        // The configuration is read into the user if an id is given, its row exists and the row is
        // of kind 1. A failed seek is handled like a missing row. The seek moves the configuration
        // table, so a walk over that table must not be in progress when a user is read.
        if (testConfigId != 0 && m_tblTestConfigs.SeekByRecordID(testConfigId, found) && found &&
            m_tblTestConfigs.LongOf("ConfType") == 1) {
            // Null is passed because the kind has just been checked.
            return m_tblTestConfigs.ReadSystemConfiguration(user.GetSystem(), nullptr);
        }
        // Without one of its own the user is given a new, empty one.
        user.GetSystem()->SetRecordID(-1);
        return true;
    } catch (...) {
        LogUnexpectedError(kLogError, "CVer60NimbraProDB::ReadUserWithSettings", 0,
                           GetDirectory().GetText());
        return false;
    }
}

// There are three outcomes: without a table or a row the user stays as it is, an unreadable row
// gives a warning, and options that were read are marked as changed.
void CVer60NimbraProDB::ReadUserSpellCheckOptions(CUser& user) {
    if (m_pTblSpellCheck == nullptr) {
        return;
    }
    bool found = false;
    // The user's own record id is the key. A failed seek and a missing row both end here quietly,
    // since a user need not have options.
    if (!m_tblSpellCheck.SeekByRecordID(user.GetRecordID(), found) || !found) {
        return;
    }
    // Reads straight into the user's lexicon, so the options may be partly set when this fails.
    if (!m_tblSpellCheck.ReadSpellCheckOptions(&user.GetLexiconInfo())) {
        CNBString name;
        user.GetFullNameFirstLast(name);
        LogUpgradeMessageParts(kLogWarning, "There is not a spell check options record for user",
                               name.GetText());
        return;
    }
    // Reached only after a successful read, so users without stored options are not marked.
    user.SetLexiconChanged(true);
}

// The first and last parameters are not needed here. The language is set before anything is looked
// up, so a project without a spell check table or without its own row still ends up with it and
// counts as a success.
bool CVer60NimbraProDB::SetNewProjectOptionValues(CVerIndependentNimbraProDB*,
                                                  CConversionNBDbOptions& options,
                                                  CCbDbPre7TblNimbraDbOptions*) {
    CUserLexiconInfo& lexicon = options.GetLexiconInfo();
    lexicon.SetLanguageId(kAmericanEnglish);
    if (m_pTblSpellCheck == nullptr) {
        return true;
    }
    bool found = false;
    // Only an existing row that cannot be read makes this method fail.
    if (!m_tblSpellCheck.SeekByRecordID(kProjectLexiconId, found) || !found) {
        return true;
    }
    return m_tblSpellCheck.ReadSpellCheckOptions(&lexicon);
}

// Two walks: the first reads the user's list windows, the second gathers the list columns and adds
// them in order. Both compare idUser on each row.
bool CVer60NimbraProDB::ReadListWindowSettings(int32_t userId,
                                               CConversionUserDisplaySettings& settings) {
    try {
        // Deleted rows count here too.
        for (m_tblListWindows.Top(); !m_tblListWindows.Eof(); m_tblListWindows.Skip(1)) {
            // The comparison comes first, so rows of other users are not read into the settings.
            if (m_tblListWindows.LongOf("idUser") == userId &&
                !m_tblListWindows.ReadListWindowSettings(&settings, settings.GetRecordID())) {
                return false;
            }
        }
        // Sorts the columns by their order number before they are added. Columns of different
        // lists can have the same number, so a plain map would lose some. Entries with equal
        // numbers keep the order they were read in: 2 A, 1 B, 2 C comes out as B, A, C.
        std::multimap<int16_t, std::pair<int32_t, std::unique_ptr<CColumnAttribute>>> columns;
        for (m_tblListColumns.Top(); !m_tblListColumns.Eof(); m_tblListColumns.Skip(1)) {
            if (m_tblListColumns.LongOf("idUser") != userId) {
                continue;
            }
            auto column = std::make_unique<CColumnAttribute>();
            int32_t listId = 0;
            int16_t order = 0;
            if (!m_tblListColumns.ReadColumnAttribute(column.get(), &listId, &order)) {
                return false;
            }
            // The list id travels with the column, since the key is the order number and does not
            // say which list it belongs to.
            columns.emplace(order, std::make_pair(listId, std::move(column)));
        }
        bool ok = true;
        for (auto& [order, entry] : columns) {
            // The call stands to the left of ok so that it is made for each column even after one
            // was refused. With the operands exchanged, the first refusal would leave out the
            // rest.
            ok = settings.AddColumnAttribute(entry.first, std::move(entry.second)) && ok;
        }
        return ok;
    } catch (...) {
        LogUnexpectedError(kLogError, "CVer60NimbraProDB::ReadListWindowSettings", 0,
                           GetDirectory().GetText());
        return false;
    }
}

// ---- Whole-table lists ----

bool CVer60NimbraProDB::ReadFieldRelationshipsIntoList(CRelationalFieldRecordList& list) {
    static constexpr char kOpening[] =
        "Unable to read the list of field relationships from the database because ";
    // The table must not be touched before the project is open, so this comes ahead of the walk.
    if (!IsInitialized()) {
        LogUpgradeMessageParts(kLogError, kOpening, kNotInitialized);
        return false;
    }
    try {
        bool ok = true;
        for (m_tblFieldRelationships.Top(); !m_tblFieldRelationships.Eof();
             m_tblFieldRelationships.Skip(1)) {
            // Deleting a row in these tables only marks it, and Skip still stops on it. Without
            // this test deleted relationships would come back in the upgraded project.
            if (m_tblFieldRelationships.IsDeleted()) {
                continue;
            }
            auto record = std::make_unique<CRelationalFieldRecord>();
            if (!ReadFieldRelationshipRecord(*record)) {
                LogUpgradeMessageParts(
                    kLogError, kOpening,
                    "Upgrading field relationships failed due to an error reading from the "
                    "database");
                // One bad row does not end the walk. With five rows and the third unreadable the
                // list gets four, and the result is still false, so the caller knows that
                // something is missing.
                ok = false;
                continue;
            }
            list.Append(std::move(record));
        }
        return ok;
    } catch (...) {
        LogUpgradeMessageParts(
            kLogError, kOpening,
            "an unexpected error occurred in CVer60NimbraProDB::ReadFieldRelationshipsIntoList.");
        return false;
    }
}

// Follows the same pattern as the field relationships: deleted rows are passed over, an unreadable
// row is logged and skipped, and the result tells whether any was.
bool CVer60NimbraProDB::ReadSCCIProjectsIntoList(SCCIProjectPathRecordList& list) {
    static constexpr char kOpening[] =
        "Unable to read the list of SCCI project paths from the database because ";
    if (!IsInitialized()) {
        LogUpgradeMessageParts(kLogError, kOpening, kNotInitialized);
        return false;
    }
    try {
        bool ok = true;
        for (m_tblSCCProjects.Top(); !m_tblSCCProjects.Eof(); m_tblSCCProjects.Skip(1)) {
            if (m_tblSCCProjects.IsDeleted()) {
                continue;
            }
            auto record = std::make_unique<SCCIProjectPathRecord>();
            if (!ReadSCCIProjectRecord(*record)) {
                LogUpgradeMessageParts(
                    kLogError, kOpening,
                    "Upgrading SCCI project paths failed due to an error reading from the "
                    "database");
                ok = false;
                continue;
            }
            list.AddRecord(std::move(record));
        }
        return ok;
    } catch (...) {
        LogUpgradeMessageParts(
            kLogError, kOpening,
            "an unexpected error occurred in CVer60NimbraProDB::ReadSCCIProjectsIntoList.");
        return false;
    }
}

// Seeks twenty-nine fixed ids instead of walking the table. An id without a row leaves the label
// in the list as it is, and the result is true either way, so it does not tell how many labels
// were found.
bool CVer60NimbraProDB::ReadFieldDisplayNamesIntoList(CFieldDisplayNameList& names) {
    for (int32_t id = 26001; id <= 26029; ++id) {
        bool found = false;
        // A deleted row counts as well.
        if (!m_tblDisplayNames.SeekByRecordID(id, found) || !found) {
            continue;
        }
        CNBString text;
        m_tblDisplayNames.TextOf("Display", text);
        // Matched by its id: a label's position in the list is not its id.
        auto* existing = static_cast<CFieldDisplayName*>(names.FindByRecordId(id));
        // A label already in the list gets the stored text in place. Otherwise a new one is handed
        // to the list as a raw pointer, and nothing here frees it.
        if (existing != nullptr) {
            existing->SetText(text.GetText());
        } else {
            names.AddItem(new CFieldDisplayName(id, text.GetText()));
        }
    }
    return true;
}

// ---- Rules ----

bool CVer60NimbraProDB::ReadRuleActionsFor(CFilterRule& rule, int32_t ownerTable, int32_t ruleId) {
    static constexpr char kOpening[] = "Unable to read rule actions because ";
    if (!IsInitialized()) {
        LogUpgradeMessageParts(kLogError, kOpening, kNotInitialized);
        return false;
    }
    try {
        bool found = false;
        // The key is the rule id without the owning table, so actions of the other kind of rule
        // with the same id turn up as well.
        if (!m_tblRuleActions.SeekByKey(m_tblRuleActions.GetSecondaryTag(), ruleId, found)) {
            LogUpgradeMessageParts(kLogError, kOpening, "unable to seek on rule actions table.");
            return false;
        }
        while (found) {
            auto action = std::make_unique<CRuleAction>();
            if (!m_tblRuleActions.ReadRuleAction(action.get())) {
                LogUpgradeMessageParts(kLogError, kOpening, "reading a rule action failed.");
                return false;
            }
            // An action of the other rule table is read and then dropped when its unique_ptr goes
            // out of scope. The loop still steps on, as a matching action can follow it.
            if (action->GetOwnerTableId() == ownerTable) {
                if (action->GetActionType() == kUserListAction) {
                    // Cleared first, so that the ids come from the option text alone: "3,8" gives
                    // the users 3 and 8.
                    action->GetUserIds().RemoveAllItems();
                    action->GetUserIds().ParseCommaList(action->GetOptionText().GetText());
                }
                // The rule's action list takes over the object here, so the unique_ptr has to let
                // go of it.
                rule.GetActions().AddItem(action.release());
            }
            if (!m_tblRuleActions.SeekToNextRecord(ruleId, found)) {
                LogUpgradeMessageParts(kLogError, kOpening,
                                       "unable to seek next on rule actions table.");
                return false;
            }
        }
        return true;
    } catch (...) {
        LogUnexpectedError(kLogError, "CVer60NimbraProDB::ReadRuleActionsFor", 0,
                           GetDirectory().GetText());
        return false;
    }
}

// Reads the rules of one owner together with their actions. Any failure ends the read, while
// ReadAutoAssignRulesManager skips a bad rule and goes on. On false the manager may already hold
// the rules read up to then.
bool CVer60NimbraProDB::ReadNotifyRulesManagerFor(CNotifyRulesManager& manager,
                                                  int32_t ownerUserId) {
    static constexpr char kOpening[] = "Unable to read notification rules because ";
    if (!IsInitialized()) {
        LogUpgradeMessageParts(kLogError, kOpening, kNotInitialized);
        return false;
    }
    try {
        bool found = false;
        if (!m_tblNotifyRules.SeekByKey(m_tblNotifyRules.GetSecondaryTag(), ownerUserId, found)) {
            LogUpgradeMessageParts(kLogError, kOpening,
                                   "unable to seek on notification rules table.");
            return false;
        }
        while (found) {
            auto rule = std::make_unique<CNotifyRule>();
            if (!m_tblNotifyRules.ReadNotifyRule(rule.get(), nullptr)) {
                LogUpgradeMessageParts(kLogError, kOpening,
                                       "reading a notification object failed.");
                return false;
            }
            // Reading the actions moves the rule action table and leaves the notification rule
            // table on its row, so the step below continues from the right place.
            if (!ReadRuleActionsFor(*rule, kRulesNotify, rule->GetRecordID())) {
                LogUpgradeMessage(kLogWarning, "Reading a notification rule's actions failed");
                return false;
            }
            if (!manager.AddRule(std::move(rule))) {
                return false;
            }
            if (!m_tblNotifyRules.SeekToNextRecord(ownerUserId, found)) {
                LogUpgradeMessageParts(kLogError, kOpening,
                                       "unable to seek next on notification rules table.");
                return false;
            }
        }
        // Set after the last rule, so it is not reached when a read fails.
        manager.SetOwnerId(ownerUserId);
        return true;
    } catch (...) {
        LogUnexpectedError(kLogError, "CVer60NimbraProDB::ReadNotifyRulesManagerFor", 0,
                           GetDirectory().GetText());
        return false;
    }
}

// These rules have no owner, so the whole table is walked. An unreadable rule is logged and left
// out, and the result becomes false while the others are still added.
bool CVer60NimbraProDB::ReadAutoAssignRulesManager(CAutoAssignRulesManager& manager) {
    static constexpr char kOpening[] = "Unable to read the auto-assignment rules because ";
    if (!IsInitialized()) {
        LogUpgradeMessageParts(kLogError, kOpening, kNotInitialized);
        return false;
    }
    try {
        bool ok = true;
        for (m_tblAutoAssignRules.Top(); !m_tblAutoAssignRules.Eof();
             m_tblAutoAssignRules.Skip(1)) {
            if (m_tblAutoAssignRules.IsDeleted()) {
                continue;
            }
            auto rule = std::make_unique<CAutoAssignRule>();
            if (!m_tblAutoAssignRules.ReadAutoAssignRule(rule.get())) {
                LogUpgradeMessageParts(kLogError, kOpening,
                                       "Reading the auto-assignment rule object failed. ");
                ok = false;
                continue;
            }
            // A rule is dropped if its actions cannot be read, since it would otherwise be added
            // with some or all of its actions missing.
            if (!ReadRuleActionsFor(*rule, kRulesAutoAssign, rule->GetRecordID())) {
                LogUpgradeMessageParts(kLogError, kOpening,
                                       "reading the auto-assignment actions failed.");
                ok = false;
                continue;
            }
            // An order-0 rule becomes its list's default rule, copied.
            ok = manager.AddRule(std::move(rule)) && ok;
        }
        return ok;
    } catch (...) {
        LogUnexpectedError(kLogError, "CVer60NimbraProDB::ReadAutoAssignRulesManager", 0,
                           GetDirectory().GetText());
        return false;
    }
}

// ---- Workflow and field definitions ----

bool CVer60NimbraProDB::ReadWorkflowDefinition(CDefectWorkflowEditObj& workflow) {
    static constexpr char kStates[] =
        "Unable to read the list of state definitions from the database because ";
    static constexpr char kEvents[] =
        "Unable to read the list of event definitions from the database because ";
    static constexpr char kTransitions[] =
        "Unable to read the list of transition definitions from the database because ";
    static constexpr char kNotEmpty[] = "the specified list is not empty.";
    try {
        CStateDefinitionList* states = workflow.GetStateList();
        CEventDefinitionList* events = workflow.GetEventList();
        CTransitionList* transitions = workflow.GetTransitionList();
        // Definitions are added and not merged, so each list must exist and be empty. All three
        // lists are checked before anything is read, so a refusal here leaves the workflow
        // unchanged.
        if (states == nullptr || states->GetCount() != 0) {
            LogUpgradeMessageParts(kLogError, kStates, kNotEmpty);
            return false;
        }
        if (events == nullptr || events->GetCount() != 0) {
            LogUpgradeMessageParts(kLogError, kEvents, kNotEmpty);
            return false;
        }
        if (transitions == nullptr || transitions->GetCount() != 0) {
            LogUpgradeMessageParts(kLogError, kTransitions, kNotEmpty);
            return false;
        }
        // The key for all three tables: it selects the definitions that belong to this kind of
        // record.
        const int32_t recordType = workflow.GetRecordType();
        bool ok = ForEachChild(
            m_tblStates, recordType, "Unable to seek on the state definition table",
            "Unable to seek next on the state definition table", [&] {
                // The list creates the object but returns it as the base type, so the cast finds
                // out whether it is a state. The cast pointer does not own it; if anything fails
                // below, made still frees it.
                std::unique_ptr<CWorkflowDefinition> made = states->CreateDefinition();
                auto* state = dynamic_cast<CStateDefinition*>(made.get());
                if (state == nullptr) {
                    LogUpgradeMessageParts(kLogError, kStates,
                                           "creating a state definition object failed.");
                    return false;
                }
                if (!m_tblStates.ReadStateDefinition(state)) {
                    LogUpgradeMessageParts(kLogError, kStates,
                                           "reading a state definition object failed.");
                    return false;
                }
                // Ownership has to pass from a pointer to the base type to one of the state type,
                // so it is released and wrapped again. The static_cast relies on the dynamic_cast
                // above having succeeded.
                return states->AddDefinition(std::unique_ptr<CStateDefinition>(
                                                 static_cast<CStateDefinition*>(made.release())),
                                             false, false);
            });
        // Once the states have failed, the tables after them are not read.
        ok = ok &&
             ForEachChild(
                 m_tblEventDefinitions, recordType, "Unable to seek on the event definition table",
                 "Unable to seek next on the event definition table", [&] {
                     std::unique_ptr<CWorkflowDefinition> made = events->CreateDefinition();
                     auto* event = dynamic_cast<CEventDefinition*>(made.get());
                     if (event == nullptr) {
                         LogUpgradeMessageParts(kLogError, kEvents,
                                                "creating an event definition object failed.");
                         return false;
                     }
                     if (!m_tblEventDefinitions.ReadEventDefinition(event)) {
                         LogUpgradeMessageParts(kLogError, kEvents,
                                                "reading an event definition object failed.");
                         return false;
                     }
                     return events->AddDefinition(
                         std::unique_ptr<CEventDefinition>(
                             static_cast<CEventDefinition*>(made.release())),
                         false, false);
                 });
        // Transitions come last and depend on both earlier reads having worked.
        ok = ok &&
             ForEachChild(
                 m_tblTransitions, recordType, "Unable to seek on the transition definition table",
                 "Unable to seek next on the trnsition definition table", [&] {
                     // This list returns the exact type, so a null check is enough and no cast is
                     // needed.
                     std::unique_ptr<CTransition> transition = transitions->CreateDefinition();
                     if (transition == nullptr) {
                         LogUpgradeMessageParts(kLogError, kTransitions,
                                                "creating a transition definition object failed.");
                         return false;
                     }
                     if (!m_tblTransitions.ReadTransition(transition.get())) {
                         LogUpgradeMessageParts(kLogError, kTransitions,
                                                "reading a transition definition object failed.");
                         return false;
                     }
                     return transitions->AddTransition(std::move(transition));
                 });
        return ok;
    } catch (...) {
        LogUnexpectedError(kLogError, "CVer60NimbraProDB::ReadWorkflowDefinition", 0,
                           GetDirectory().GetText());
        return false;
    }
}

// Works in three steps whose order matters: the field definitions are read, the stored items are
// attached to them, and the item lists are sorted. The items look up their field in the list, so
// they cannot come first.
bool CVer60NimbraProDB::ReadFieldDefintionList(CNBFieldDefinitionListEditObj& definitions) {
    static constexpr char kOpening[] = "Unable to Read the Field Definitions because ";
    try {
        // Unlike ReadWorkflowDefinition, which refuses a filled list, this empties it and starts
        // again.
        if (definitions.GetCount() != 0) {
            definitions.RemoveAll();
        }
        bool ok = true;
        for (m_tblFieldDefinitions.Top(); !m_tblFieldDefinitions.Eof();
             m_tblFieldDefinitions.Skip(1)) {
            if (m_tblFieldDefinitions.IsDeleted()) {
                continue;
            }
            auto definition = std::make_unique<CNBFieldDefinitionEditObj>();
            if (!m_tblFieldDefinitions.ReadFieldDefinition(definition.get())) {
                LogUpgradeMessageParts(kLogError, kOpening,
                                       "reading the field definition object failed.");
                ok = false;
                continue;
            }
            definitions.AddDefinition(definition.release());
        }
        // With the secondary tag selected, the walk below follows the order column instead of the
        // position of the rows.
        if (!m_tblCustomFieldItems.SelectTag(m_tblCustomFieldItems.GetSecondaryTag())) {
            LogUpgradeMessageParts(kLogError, kOpening, "sorting by order failed.");
            return false;
        }
        for (m_tblCustomFieldItems.Top(); !m_tblCustomFieldItems.Eof();
             m_tblCustomFieldItems.Skip(1)) {
            if (m_tblCustomFieldItems.IsDeleted()) {
                continue;
            }
            CNBFieldDefinition* owner = definitions.FindByRecordId(
                kRecordKindDefect, m_tblCustomFieldItems.GetFieldDefinitionId());
            // An item is passed over if its field is unknown, is not a custom field or is not a
            // popup. This is not an error: nothing is logged and the result stays as it was.
            if (owner == nullptr || !owner->IsCustomField() ||
                owner->GetFieldType() != kPopupFieldType) {
                continue;
            }
            auto item = std::make_unique<CFieldItemName>();
            if (!m_tblCustomFieldItems.ReadCustomFieldItem(item.get())) {
                LogUpgradeMessageParts(kLogError, kOpening,
                                       "reading the custom field item object failed");
                ok = false;
                continue;
            }
            // The field takes over the item through the raw pointer.
            owner->AddPopupItem(item.release());
        }
        // Positions in this list start at 1, so the last one is GetCount() itself; starting at 0
        // and stopping one earlier would miss the last definition.
        for (ArrayIndexT i = 1; i <= definitions.GetCount(); ++i) {
            auto* definition = definitions.GetRecordAt<CNBFieldDefinition>(i);
            if (definition != nullptr && definition->IsCustomField() &&
                definition->GetFieldType() == kPopupFieldType &&
                definition->GetItemList() != nullptr) {
                definition->GetItemList()->Sort();
            }
        }
        // Null goes back to no selected tag, so a later walk over this table is not tied to the
        // item order.
        m_tblCustomFieldItems.SelectTag(nullptr);
        return ok;
    } catch (...) {
        LogUnexpectedError(kLogError, "CVer60NimbraProDB::ReadFieldDefintionList", 0,
                           GetDirectory().GetText());
        return false;
    }
}

bool CVer60NimbraProDB::AddNewFieldDefintionsToList(CNBFieldDefinitionListEditObj& definitions,
                                                    CNimbraDatabase* target) {
    try {
        // The target is tested here and not used further; the new fields go into definitions.
        if (target == nullptr) {
            LogUpgradeMessage(kLogError,
                              "Field Definition list was unexpectedly empty during upgrade.");
            return false;
        }
        // Worked out once, as all the link fields share the same flags.
        const int32_t flags = MakeFieldAttributeFlags(false, true, false, false);
        // CreateDefinition is called on the list, and its result is compared with null and not
        // kept. If 109 cannot be created, the method stops there, and nothing here takes 107 and
        // 108 out again.
        for (const CNewLinkField& field : kNewLinkFields) {
            if (definitions.CreateDefinition(kRecordKindDefect, 0, field.nFieldId, "", flags,
                                             field.pszShort, field.pszLong, "", 3, 0, false, false,
                                             true, -1, -1, -1, true) == nullptr) {
                return false;
            }
        }
        return true;
    } catch (...) {
        LogUnexpectedError(kLogError, "CVer60NimbraProDB::AddNewFieldDefintionsToList", 0,
                           GetDirectory().GetText());
        return false;
    }
}

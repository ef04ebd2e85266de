/*
 * Reads the rows of a 2.0 project database into the newer model objects. The constructor points
 * role pointers at the table members, and the class methods fetch typed tables through RoleAs,
 * fail when one is null, and hand over to the table or to a free function. Those free functions
 * hold the shared logic and get their driver and tables as arguments. A defect is built in steps:
 * its own row first, since the record id from it keys the later lookups, then events, custom
 * values and reported-by records with their attachments. Old field codes, assignment kinds and
 * options are translated through small tables and switches.
 */
#include "server/legacy/ver20_reader.h"

#include <memory>

#include "common/adv_dynamic_array.h"
#include "common/log_hook.h"
#include "common/time/date_time.h"
#include "model/defects/defect.h"
#include "model/fields/field_definition.h"
#include "model/fields/field_item_name.h"
#include "model/fields/pre7_custom_field.h"
#include "model/filters/defect_filter.h"
#include "model/items/custom_value.h"
#include "model/items/file_attachment.h"
#include "model/items/reported_by.h"
#include "model/mail/email_template.h"
#include "model/options/db_options.h"
#include "model/reports/report.h"
#include "model/rules/conversion_assign_rule.h"
#include "model/tasks/task.h"
#include "model/users/display_settings.h"
#include "model/users/system.h"
#include "model/users/user.h"
#include "model/users/user_group.h"
#include "model/workflow/defect_workflow.h"
#include "server/legacy/old_options_table.h"
#include "server/legacy/project_upgrade_codes.h"
#include "serverbase/database/nimbra_database.h"
#include "serverbase/legacy/old_db_tables.h"

namespace nb_ver20_reader {

// Marks a table entry that has no event. ConvertOldFieldCode compares nEvent with it, so an event
// position may not have this value.
constexpr int32_t kVer20Plain = -1;

// A field that keeps a plain id in the new model: old code 4, for example, becomes field 6.
constexpr CUpgradeFieldTarget Ver20Plain(int32_t old, int32_t id) {
    return {old, kVer20Plain, id, true};
}
// The number is still written to the caller as a substitute, but the conversion reports false. Old
// code 13, for example, yields 101 and false.
constexpr CUpgradeFieldTarget Ver20Unmapped(int32_t old, int32_t id) {
    return {old, kVer20Plain, id, false};
}
// The final id depends on the event's id in the workflow, so the entry holds only the event
// position and the field number within that event. EventFieldId combines them when the code is
// converted.
constexpr CUpgradeFieldTarget Ver20Event(int32_t old, int32_t event, int32_t number) {
    return {old, event, number, true};
}

// The field codes of 2.0 filters, reports, list windows and options.
constexpr CUpgradeFieldTarget kVer20FieldCodes[] = {
    Ver20Plain(1, 1),
    Ver20Plain(2, 2),
    Ver20Plain(3, 3),
    Ver20Plain(4, 6),
    Ver20Event(5, kDefEventFix, 303),
    Ver20Plain(6, 4),
    Ver20Plain(7, 5),
    Ver20Plain(8, 33),
    Ver20Plain(9, 54),
    Ver20Plain(10, 8),
    Ver20Plain(11, 9),
    Ver20Unmapped(12, 1),
    Ver20Unmapped(13, 101),
    Ver20Event(14, kDefEventFix, 2),
    Ver20Event(15, kDefEventFix, 1),
    Ver20Event(16, kDefEventFix, 301),
    Ver20Event(17, kDefEventFix, 302),
    Ver20Plain(18, 11),
    Ver20Plain(19, 10),
    Ver20Plain(20, 13),
    Ver20Event(21, kDefEventVerify, 2),
    Ver20Event(22, kDefEventVerify, 1),
    Ver20Plain(23, 12),
    Ver20Event(24, kDefEventFix, 304),
    Ver20Plain(25, 24),
    Ver20Plain(26, 25),
    Ver20Plain(27, 27),
    Ver20Plain(28, 28),
    Ver20Event(29, kDefEventEstimate, 2),
    Ver20Event(30, kDefEventEstimate, 1),
    Ver20Plain(31, 37),
    Ver20Event(32, kDefEventReleaseNotes, 3),
    Ver20Plain(33, 86),
    Ver20Unmapped(34, 105),
    Ver20Unmapped(35, 104),
    Ver20Plain(36, 44),
    Ver20Plain(37, 43),
    Ver20Plain(38, 45),
    Ver20Event(39, kDefEventEstimate, 4),
    Ver20Event(40, kDefEventFix, 4),
    Ver20Event(41, kDefEventEstimate, 302),
    Ver20Event(42, kDefEventEstimate, 301),
};

// Ends in "because " since a reason is passed along with it to LogUpgradeMessageParts. Each reason
// should therefore read as the rest of the sentence.
constexpr char kCustomDefinitionsFailure[] =
    "Unable to read the list of custom field definitions from the database because ";

// The field id of an event field, or false when the workflow lacks the
// event.
bool EventFieldId(CVerIndependentNimbraProDB& driver, int32_t eventPosition, int32_t number,
                  int32_t* id) {
    // The event id goes in the upper 16 bits and the field number in the lower 16: event id 3 with
    // number 303 gives 3 * 65536 + 303 = 196911. Numbers must stay below 65536 or they would
    // change the event part. The arithmetic is unsigned because overflow in signed arithmetic is
    // undefined. When the event is missing, *id is left as it was.
    int32_t eventId = 0;
    if (!driver.GetDefaultEventID(eventPosition, &eventId)) {
        return false;
    }
    *id = static_cast<int32_t>(static_cast<uint32_t>(eventId) * 65536u +
                               static_cast<uint32_t>(number));
    return true;
}

// The project settings are converted before the new workflow is read: the
// builder wrote the default events first, so their ids follow its order.
int32_t DefaultEventIdForOptions(CVerIndependentNimbraProDB& driver, int32_t position) {
    // Falls back to position + 1 when the driver has no id for the event, in line with ids handed
    // out from 1 in builder order. Position 5, for example, then gives id 6.
    int32_t id = 0;
    return driver.GetDefaultEventID(position, &id) ? id : position + 1;
}

// Builds a list holding a single event field id, packed the same way as in EventFieldId: event id
// 6 and number 4 give 393220. The list is allocated here and not freed here, so the receiver has
// to take care of it.
CAdvDynamicArray* OneFieldList(int32_t eventId, int32_t number) {
    auto* list = new CAdvDynamicArray(4);
    int32_t id = static_cast<int32_t>(static_cast<uint32_t>(eventId) * 65536u +
                                      static_cast<uint32_t>(number));
    list->InsertItems(1, 1, &id);
    return list;
}

}  // namespace nb_ver20_reader

using namespace nb_ver20_reader;

// Translates the assignment kind stored for new issues. Any value other than 1 or 2, including the
// 0 used when the option is absent, leaves the issue unassigned.
int32_t MapOldNewIssueAssignKind(int32_t oldKind) {
    switch (oldKind) {
        case 1:
            return kConversionModeEnteredBy;
        case 2:
            return kConversionModeListedUser;
        default:
            return kConversionModeUnassign;
    }
}

// Translates the assignment kind stored for events. The numbering differs from the one for new
// issues: 1 means keep the assignment here but "entered by" there, and "listed user" is 3 here but
// 2 there. The two functions can't be swapped or merged without shifting the meaning of stored
// options.
int32_t MapOldEventAssignKind(int32_t oldKind) {
    switch (oldKind) {
        case 1:
            return kConversionModeKeepAssignment;
        case 2:
            return kConversionModeEnteredBy;
        case 3:
            return kConversionModeListedUser;
        default:
            return kConversionModeUnassign;
    }
}

// Binds each role pointer to the matching table member. The methods below use only the pointers,
// so a table that is added but not bound here would be missing for them. The targets are members
// of this object, so the pointers must not be used after it is gone.
CVer20NimbraProDB::CVer20NimbraProDB() {
    m_nGeneration = 2;
    m_pTblEmailTemplates = &m_tblEmailTemplates;
    m_pTblDefects = &m_tblDefects;
    m_pTblAssignEvents = &m_tblAssignEvents;
    m_pTblReopenEvents = &m_tblReopenEvents;
    m_pTblCommentEvents = &m_tblCommentEvents;
    m_pTblReleaseNoteEvents = &m_tblReleaseNoteEvents;
    m_pTblReleaseTestEvents = &m_tblReleaseTestEvents;
    m_pTblEstimatedEvents = &m_tblEstimatedEvents;
    m_pTblFixedEvents = &m_tblFixedEvents;
    m_pTblVerifyEvents = &m_tblVerifyEvents;
    m_pTblClosedEvents = &m_tblClosedEvents;
    m_pTblReportedBy = &m_tblReportedBy;
    m_pTblCustomValues = &m_tblCustomValues;
    m_pTblCustomFieldDefs = &m_tblCustomFieldDefs;
    m_pTblCustomFieldItems = &m_tblCustomFieldItems;
    m_pTblType = &m_tblType;
    m_pTblResolution = &m_tblResolution;
    m_pTblPriority = &m_tblPriority;
    m_pTblSeverity = &m_tblSeverity;
    m_pTblProduct = &m_tblProduct;
    m_pTblDisposition = &m_tblDisposition;
    m_pTblReproduced = &m_tblReproduced;
    m_pTblComponent = &m_tblComponent;
    m_pTblAttachments = &m_tblAttachments;
    m_pTblFilters = &m_tblFilters;
    m_pTblListWinAttributes = &m_tblListWinAttributes;
    m_pTblListWinColAttributes = &m_tblListWinColAttributes;
    m_pTblReportIds = &m_tblReportIds;
    m_pTblDetailReports = &m_tblDetailReports;
    m_pTblDistribReports = &m_tblDistribReports;
    m_pTblListReports = &m_tblListReports;
    m_pTblTrendReports = &m_tblTrendReports;
    m_pTblTestConfigs = &m_tblTestConfigs;
    m_pTblTasks = &m_tblTasks;
    m_pTblUsers = &m_tblUsers;
    m_pTblUserSettings = &m_tblUserSettings;
    m_pTblUserGroups = &m_tblUserGroups;
}

// The driver closes and uninitialises the tables before the reader goes.
CVer20NimbraProDB::~CVer20NimbraProDB() = default;

// Returns true only when the old code has a real counterpart. Three failures differ in what they
// leave behind: an unmapped code writes its substitute number, an unknown code writes 1, and an
// event field whose event is missing from the workflow leaves *newId unchanged. A caller that
// ignores the result must therefore set *newId beforehand. A null pointer returns false at once.
bool CVer20NimbraProDB::ConvertOldFieldCode(int32_t oldCode, int32_t* newId) {
    if (newId == nullptr) {
        return false;
    }
    for (const CUpgradeFieldTarget& target : kVer20FieldCodes) {
        if (target.nOld != oldCode) {
            continue;
        }
        if (target.nEvent == kVer20Plain) {
            *newId = target.nNumber;
            return target.bMapped;
        }
        // Old code 14, for example, asks for number 2 of the fix event. If that event's id is 4,
        // the result is 4 * 65536 + 2 = 262146.
        return EventFieldId(*this, target.nEvent, target.nNumber, newId);
    }
    *newId = 1;
    return false;
}

// ---- The shared reading ----

bool ReadVer20DefectEvents(CVerIndependentNimbraProDB& driver, CDefect& issue,
                           std::span<CCbDb2TblDefectEvent* const> tables, CNimbraDatabase* target) {
    // All event tables are read before the state is worked out, because UpdateStateFromEvents
    // needs the complete set of events. A failure in one table stops the reading, and events from
    // earlier tables stay on the issue.
    for (CCbDb2TblDefectEvent* table : tables) {
        if (!ReadOldDefectEventTable(driver, issue, table)) {
            return false;
        }
    }
    // The state is computed against the workflow of the target database, not the old one. Without
    // a target the function returns false, even though the events have already been read.
    CDefectWorkflow workflow;
    return target != nullptr && target->ReadWorkflowDefinition(&workflow) &&
           issue.UpdateStateFromEvents(&workflow);
}

// Walks the value rows of one defect and looks up the definition of each, because the definition
// decides whether the text is a date that needs converting. Seek errors end the whole read with
// false, while a date that can't be parsed costs only that one value.
bool ReadVer20DefectCustomValues(CVerIndependentNimbraProDB& driver, CDefect& issue,
                                 CCbDb2TblCustomFieldValue& values,
                                 CCbDb2TblCustomFieldDefinition& definitions,
                                 const char* definitionFailure) {
    const int32_t key = issue.GetRecordID();
    bool found = false;
    if (!values.SeekByKey(values.GetDefRecIdTag(), key, found)) {
        driver.LogUpgradeMessage(kLogError, "Unable to seek on the custom value table");
        return false;
    }
    // Deleted rows are skipped inside the loop and not in its condition, so that the seek to the
    // next row still runs for them. Without that step the loop would stay on the same row.
    while (found) {
        if (!values.IsDeleted()) {
            auto value = std::make_unique<CCustomValue>();
            values.ReadRecord(*value);
            const int32_t oldField = value->GetFieldId();
            // A value whose definition row is not found is still kept. Its text then goes through
            // unchanged, as the date conversion below requires a definition.
            bool defined = false;
            if (!definitions.SeekByRecordID(oldField, defined)) {
                driver.LogUpgradeMessage(kLogError, "Unable to seek custom definition record");
                return false;
            }
            CPre7CustomFieldDefinitionEditObj definition;
            if (defined && !definitions.ReadRecord(definition)) {
                driver.LogUpgradeMessage(kLogError, definitionFailure);
                return false;
            }
            // Control kind 2 with value kind 4 is how a date field is stored in 2.0. The
            // definition comes straight from the table here, so the test has to use the old pair
            // and not the 4 and 6 that ReadVer20CustomFieldDefinitions puts in its list.
            if (defined && definition.GetControlKind() == 2 && definition.GetValueKind() == 4) {
                CHVDate date;
                CNBString stored;
                const CNBString& text = value->GetValue();
                // Empty text is not an error: it skips the parsing and is stored as empty without
                // a warning. Text that fails any of the three steps is logged, and the value is
                // cleared so that no half-converted text is kept.
                if (!text.IsEmpty() && (!date.ParseText(text.GetText()) || !date.IsSet() ||
                                        !date.GetStorageText(stored))) {
                    driver.LogUpgradeMessage(kLogWarning, "Unable to convert custom date format");
                    stored.Empty();
                }
                value->SetValue(stored.GetText());
            }
            // Custom fields are looked up in the target under 300 plus their old id, so old field
            // 7 is searched as 307. The value takes the id of the definition found; if there is
            // none, it keeps the old id.
            if (const CNBFieldDefinition* field = driver.GetTargetFieldDefinitions().FindField(
                    kRecordKindDefect, 0, 300 + oldField)) {
                value->SetFieldId(field->GetFieldID());
            }
            issue.GetCustomValueList()->AddValue(std::move(value));
        }
        if (!values.SeekToNextRecord(key, found)) {
            driver.LogUpgradeMessage(kLogError, "Unable to seek next on the custom value table");
            return false;
        }
    }
    return true;
}

// Has to run after the reported-by records are loaded, because it copies fields from the first of
// them to the issue.
void FinishVer20DefectRecord(CVerIndependentNimbraProDB& driver, CDefect& issue) {
    issue.CopyFirstReportedByFields();
    // Starts from the issue's current initial state, then lets the driver map old state code 1
    // into the same variable.
    int32_t open = issue.GetInitialState();
    driver.MapOldStateCode(1, &open);
    issue.SetInitialStateID(open);
}

// Loads the reported-by rows of one defect, each with its attachments. A record is added to the
// issue only after its attachments were read in full, so a failure drops the current record while
// those added before it remain.
bool ReadVer20ReportedByRecords(CVerIndependentNimbraProDB& driver, CDefect& issue,
                                CCbDb2TblReportedBy& reports,
                                CCbDb2TblFileAttachment& attachments) {
    const int32_t key = issue.GetRecordID();
    bool found = false;
    if (!reports.SeekByKey(reports.GetDefRecIdTag(), key, found)) {
        driver.LogUpgradeMessage(kLogError, "Unable to seek on the reported by table");
        return false;
    }
    while (found) {
        if (!reports.IsDeleted()) {
            auto record = std::make_unique<CReportedByRecord>();
            if (!reports.ReadRecord(*record) ||
                !ReadVer20ReportedByAttachments(driver, *record, attachments)) {
                return false;
            }
            issue.AddReportedByRecord(std::move(record), false);
        }
        // Moves on within the same key and updates found, which ends the loop after the defect's
        // last row. The nested attachment read uses another table and does not move this one.
        if (!reports.SeekToNextRecord(key, found)) {
            driver.LogUpgradeMessage(kLogError, "Unable to seek next on the reported by table");
            return false;
        }
    }
    return true;
}

bool ReadVer20ReportedByAttachments(CVerIndependentNimbraProDB& driver, CReportedByRecord& record,
                                    CCbDb2TblFileAttachment& attachments) {
    // The key is the id of the reported-by record, not of the defect, and goes with the tag chosen
    // below. The record must have been read from its row before this call.
    const int32_t key = record.GetRecordID();
    bool found = false;
    if (!attachments.SeekByKey(attachments.GetRepByRecTag(), key, found)) {
        driver.LogUpgradeMessage(kLogError, "Unable to seek on the file attachment table");
        return false;
    }
    while (found) {
        if (!attachments.IsDeleted()) {
            auto attachment = std::make_unique<CFileAttachment>();
            if (!attachments.ReadRecord(*attachment) ||
                !record.AddFileAttachment(std::move(attachment))) {
                return false;
            }
        }
        if (!attachments.SeekToNextRecord(key, found)) {
            driver.LogUpgradeMessage(kLogError, "Unable to seek next on the file attachment table");
            return false;
        }
    }
    return true;
}

// Reads the user's row and then, if there is one, the computer configuration it refers to. The
// user row must come first, because GetTestConfigurationId is asked of the same table afterwards.
bool ReadVer20UserRecord(CVerIndependentNimbraProDB& driver, CUser& user, CCbDb2TblUser& users,
                         CCbDb2TblSystemConfiguration& configurations) {
    if (!users.ReadRecord(user, driver)) {
        return false;
    }
    bool found = false;
    if (!configurations.SeekByRecordID(users.GetTestConfigurationId(), found)) {
        return false;
    }
    // The row is first read into a probe just to learn its kind. Reading directly into the user's
    // system would overwrite it with the data of a configuration that isn't the user's own.
    int32_t kind = 0;
    CSystem probe;
    // Only the row of the user's own computer becomes the user's.
    if (found && configurations.ReadRecord(probe, &kind) && kind == 1 &&
        user.GetSystem() != nullptr) {
        return configurations.ReadRecord(*user.GetSystem(), nullptr);
    }
    // A missing configuration row, or one of another kind, still counts as success, and the user's
    // system is left alone.
    return true;
}

// Fills the list in two passes, definitions first and items second, since each item finds its
// owner by record id in the list. The list is emptied before anything is checked, so earlier
// contents are lost even on failure, and after a false result it may be partly filled.
bool ReadVer20CustomFieldDefinitions(CVerIndependentNimbraProDB& driver,
                                     CPre7CustomFieldDefinitionEditObjList& list,
                                     CCbDb2TblCustomFieldDefinition& definitions,
                                     CCbDb2TblCustomFieldItem& items, const char* readerName) {
    const auto fail = [&](const char* reason) {
        driver.LogUpgradeMessageParts(kLogError, kCustomDefinitionsFailure, reason);
    };
    try {
        list.DeleteAll();
        if (!driver.IsInitialized()) {
            CNBString reason(readerName);
            reason.Append(" is not initialized.");
            fail(reason.GetText());
            return false;
        }
        // The callbacks return true even for a record that can't be read and note the failure in
        // ok. The result of the walk alone is therefore not enough, and the final return combines
        // ok with both walks.
        bool ok = true;
        const bool walked = WalkLiveRows(definitions, [&] {
            auto definition = std::make_unique<CPre7CustomFieldDefinitionEditObj>();
            if (!definitions.ReadRecord(*definition)) {
                fail("reading the custom field definition object failed");
                ok = false;
                return true;
            }
            // A date field of 2.0.
            if (definition->GetControlKind() == 2 && definition->GetValueKind() == 4) {
                // Rewrites the old date pair 2 and 4 as 4 and 6 before the definition enters the
                // list, so users of the list see only the new pair for such fields.
                definition->SetControlKind(4);
                definition->SetValueKind(6);
            }
            list.AddDefinition(std::move(definition));
            return true;
        });
        // The tag has to be selected before the walk, so that items are visited by their order and
        // not in whatever sequence was active.
        if (!items.SelectTag(items.GetOrderTag())) {
            fail("sorting by order failed.");
            return false;
        }
        const bool walkedItems = WalkLiveRows(items, [&] {
            CPre7CustomFieldDefinitionEditObj* definition =
                list.FindByRecordId(items.GetCustomFieldId());
            // Items are attached only to definitions of control kind 1. Those whose definition is
            // absent from the list or of another kind are passed over without failing the read.
            if (definition == nullptr || definition->GetControlKind() != 1) {
                return true;
            }
            auto item = std::make_unique<CFieldItemNameEditObj>();
            if (!items.ReadRecord(*item)) {
                fail("reading the custom field item object failed");
                ok = false;
                return true;
            }
            // Ownership passes to the definition's item collection here, which is why the pointer
            // is released.
            definition->GetItems().AddSorted(item.release());
            return true;
        });
        // Positions in the list count from 1, so the loop runs up to and including GetCount().
        for (ArrayIndexT i = 1; i <= list.GetCount(); ++i) {
            list.GetDefinitionAt(i)->GetItems().Sort();
        }
        return ok && walked && walkedItems;
    } catch (...) {
        // Exceptions stop here and become a logged reason and a false result, so callers have just
        // the return value to check.
        CNBString reason("an unexpected error occurred in ");
        reason.Append(readerName);
        reason.Append("::ReadCustomFieldDefinitionsIntoList.");
        fail(reason.GetText());
        return false;
    }
}

// Gives the converted project values for options on hours fields and language. The hours fields
// are number 4 of the estimate and fix events, the same targets that old codes 39 and 40 have in
// the field code table.
bool SetVer20NewProjectOptionValues(CVerIndependentNimbraProDB& driver,
                                    CConversionNBDbOptions& options) {
    options.SetEstimatedHoursFieldsList(
        OneFieldList(DefaultEventIdForOptions(driver, kDefEventEstimate), 4));
    options.SetActualHoursFieldsList(
        OneFieldList(DefaultEventIdForOptions(driver, kDefEventFix), 4));
    // 24941: "American English".
    options.GetLexiconInfo().SetLanguageId(24941);
    return true;
}

// Each row holds the option number of the assignment kind, the option number of the user and the
// default user id. Row 0 is for new issues; the other seven share options 8 and 9, so one pair of
// old settings feeds seven event rules.
const CVer20ActionRuleOptions kVer20ActionRuleOptions[8] = {
    {6, 7, 0}, {8, 9, -1}, {8, 9, -1}, {8, 9, -1}, {8, 9, -1}, {8, 9, -1}, {8, 9, -1}, {8, 9, -1}};

// Creates one default rule per action position. A position whose list or rule can't be obtained
// makes the result false, but the remaining positions are still filled in. The options span has
// eight entries, so kConversionActionKinds must not exceed 8.
bool BuildOldDefectActionRules(CConversionDefectActionRules& rules,
                               CCbDbPre7TblNimbraDbOptions& oldOptions,
                               std::span<const CVer20ActionRuleOptions, 8> options) {
    bool ok = true;
    for (int32_t position = 0; position < kConversionActionKinds; ++position) {
        const CVer20ActionRuleOptions& option = options[static_cast<size_t>(position)];
        const int32_t kind = oldOptions.GetOptionShort(option.nKindOption, 0);
        CConversionAssignRuleList* list = rules.GetList(position);
        // Position 0 is the rule for new issues and needs its own kind mapping. A stored kind of 2
        // becomes "listed user" there, but "entered by" at the other positions.
        CConversionAssignRule* rule =
            list == nullptr
                ? nullptr
                : list->BuildDefaultRule(position, position == 0 ? MapOldNewIssueAssignKind(kind)
                                                                 : MapOldEventAssignKind(kind));
        if (rule == nullptr) {
            ok = false;
            continue;
        }
        // The user id is set whatever the mode is. If the option is absent, position 0 gets 0 and
        // the others get -1.
        rule->SetUserId(oldOptions.GetOptionLong(option.nUserOption, option.nUserDefault));
        rule->SetFilterId(-1);
        rule->SetFlag(false);
    }
    return ok;
}

// ---- The reader ----

bool CVer20NimbraProDB::ReadDefectRecord(CDefect& issue, CVerIndependentNimbraProDB*,
                                         CNimbraDatabase* target) {
    // The order matters, and the || chain stops at the first failure. ReadRecord gives the issue
    // the id by which the later steps find their rows, and the finishing step needs the
    // reported-by records. On false the issue may be partly filled and should not be used as a
    // complete record.
    auto* defects = RoleAs<CCbDb2TblDefect>(m_pTblDefects);
    if (defects == nullptr || !defects->ReadRecord(issue, *this) ||
        !ReadDefectEvents(issue, target) || !ReadDefectCustomValues(issue) ||
        !ReadReportedByRecords(issue)) {
        return false;
    }
    FinishVer20DefectRecord(*this, issue);
    return true;
}

bool CVer20NimbraProDB::ReadDefectEvents(CDefect& issue, CNimbraDatabase* target) {
    // Tables are read in the order listed here. A new event table must be added to this array, or
    // its rows will take no part in the state calculation.
    CCbDb2TblDefectEvent* const events[] = {RoleAs<CCbDb2TblDefectEvent>(m_pTblAssignEvents),
                                            RoleAs<CCbDb2TblDefectEvent>(m_pTblReopenEvents),
                                            RoleAs<CCbDb2TblDefectEvent>(m_pTblCommentEvents),
                                            RoleAs<CCbDb2TblDefectEvent>(m_pTblReleaseNoteEvents),
                                            RoleAs<CCbDb2TblDefectEvent>(m_pTblReleaseTestEvents),
                                            RoleAs<CCbDb2TblDefectEvent>(m_pTblEstimatedEvents),
                                            RoleAs<CCbDb2TblDefectEvent>(m_pTblFixedEvents),
                                            RoleAs<CCbDb2TblDefectEvent>(m_pTblVerifyEvents),
                                            RoleAs<CCbDb2TblDefectEvent>(m_pTblClosedEvents)};
    return ReadVer20DefectEvents(*this, issue, events, target);
}

bool CVer20NimbraProDB::ReadDefectCustomValues(CDefect& issue) {
    auto* values = RoleAs<CCbDb2TblCustomFieldValue>(m_pTblCustomValues);
    auto* definitions = RoleAs<CCbDb2TblCustomFieldDefinition>(m_pTblCustomFieldDefs);
    return values != nullptr && definitions != nullptr &&
           ReadVer20DefectCustomValues(*this, issue, *values, *definitions,
                                       GetCustomDefinitionReadFailureText());
}

bool CVer20NimbraProDB::ReadReportedByRecords(CDefect& issue) {
    auto* reports = RoleAs<CCbDb2TblReportedBy>(m_pTblReportedBy);
    auto* attachments = RoleAs<CCbDb2TblFileAttachment>(m_pTblAttachments);
    return reports != nullptr && attachments != nullptr &&
           ReadVer20ReportedByRecords(*this, issue, *reports, *attachments);
}

bool CVer20NimbraProDB::ReadReportedByAttachments(CReportedByRecord& record) {
    auto* attachments = RoleAs<CCbDb2TblFileAttachment>(m_pTblAttachments);
    return attachments != nullptr && ReadVer20ReportedByAttachments(*this, record, *attachments);
}

bool CVer20NimbraProDB::ReadTaskRecord(CTask& task) {
    auto* tasks = RoleAs<CCbDb2TblTask>(m_pTblTasks);
    return tasks != nullptr && tasks->ReadRecord(task);
}

bool CVer20NimbraProDB::ReadUserRecord(CUser& user) {
    auto* users = RoleAs<CCbDb2TblUser>(m_pTblUsers);
    auto* configurations = RoleAs<CCbDb2TblSystemConfiguration>(m_pTblTestConfigs);
    return users != nullptr && configurations != nullptr &&
           ReadVer20UserRecord(*this, user, *users, *configurations);
}

bool CVer20NimbraProDB::ReadSystemConfigurationRecord(CSystem& configuration, int32_t* skip) {
    auto* configurations = RoleAs<CCbDb2TblSystemConfiguration>(m_pTblTestConfigs);
    return configurations != nullptr && configurations->ReadRecord(configuration, skip);
}

bool CVer20NimbraProDB::ReadFilterRecord(CDefectFilter& filter) {
    auto* filters = RoleAs<CCbDb2TblFilter>(m_pTblFilters);
    return filters != nullptr && filters->ReadRecord(filter, *this);
}

bool CVer20NimbraProDB::ReadUserSettingsRecord(CConversionUserDisplaySettings& settings) {
    auto* table = RoleAs<CCbDb2TblUserSettings>(m_pTblUserSettings);
    return table != nullptr && table->ReadRecord(settings);
}

bool CVer20NimbraProDB::ReadEmailTemplateRecord(CEmailTemplate& emailTemplate) {
    auto* templates = RoleAs<CCbDb2TblEmailTemplate>(m_pTblEmailTemplates);
    return templates != nullptr && templates->ReadRecord(emailTemplate);
}

bool CVer20NimbraProDB::ReadUserGroupRecord(CConversionUserGroup& group) {
    auto* groups = RoleAs<CCbDb2TblUserGroup>(m_pTblUserGroups);
    return groups != nullptr && groups->ReadRecord(group, *this);
}

// The caller picks the table, so this one method serves every popup list whose table is a
// CCbDb2TblFieldItem.
bool CVer20NimbraProDB::ReadFieldItemRecord(CTblGeneric* popupTable, CFieldItemName& item) {
    auto* table = RoleAs<CCbDb2TblFieldItem>(popupTable);
    return table != nullptr && table->ReadRecord(item);
}

bool CVer20NimbraProDB::ReadCustomFieldDefinitionsIntoList(
    CPre7CustomFieldDefinitionEditObjList& list) {
    auto* definitions = RoleAs<CCbDb2TblCustomFieldDefinition>(m_pTblCustomFieldDefs);
    auto* items = RoleAs<CCbDb2TblCustomFieldItem>(m_pTblCustomFieldItems);
    // Logs the same "is not initialized" reason as the shared function, but leaves the caller's
    // list untouched, whereas the shared function has already emptied it by the time it makes its
    // own check.
    if (definitions == nullptr || items == nullptr) {
        CNBString reason(GetReaderClassName());
        reason.Append(" is not initialized.");
        LogUpgradeMessageParts(kLogError, kCustomDefinitionsFailure, reason.GetText());
        return false;
    }
    return ReadVer20CustomFieldDefinitions(*this, list, *definitions, *items, GetReaderClassName());
}

bool CVer20NimbraProDB::ReadDetailReportRecord(CDetailReport& report) {
    auto* reports = RoleAs<CCbDb2TblDetailReport>(m_pTblDetailReports);
    return reports != nullptr && reports->ReadRecord(report, *this);
}

bool CVer20NimbraProDB::ReadDistribReportRecord(CDistribReport& report) {
    auto* reports = RoleAs<CCbDb2TblDistributionReport>(m_pTblDistribReports);
    return reports != nullptr && reports->ReadRecord(report);
}

bool CVer20NimbraProDB::ReadListReportRecord(CListReport& report) {
    auto* reports = RoleAs<CCbDb2TblListReport>(m_pTblListReports);
    return reports != nullptr && reports->ReadRecord(report, *this);
}

bool CVer20NimbraProDB::ReadTrendReportRecord(CTrendReport& report) {
    auto* reports = RoleAs<CCbDb2TblTrendReport>(m_pTblTrendReports);
    return reports != nullptr && reports->ReadRecord(report);
}

bool CVer20NimbraProDB::ReadListWindowSettings(int32_t userId,
                                               CConversionUserDisplaySettings& settings) {
    auto* windows = RoleAs<CCbDb2TblListWinAttribute>(m_pTblListWinAttributes);
    auto* columns = RoleAs<CCbDb2TblListWinColAttribute>(m_pTblListWinColAttributes);
    return windows != nullptr && columns != nullptr &&
           ReadVer20ListWindowSettings(userId, settings, *windows, *columns);
}

bool CVer20NimbraProDB::SetNewProjectOptionValues(CVerIndependentNimbraProDB* driver,
                                                  CConversionNBDbOptions& options,
                                                  CCbDbPre7TblNimbraDbOptions*) {
    // The given driver takes precedence because the default event ids come from it; this reader
    // stands in when none is passed.
    return SetVer20NewProjectOptionValues(driver != nullptr ? *driver : *this, options);
}

bool CVer20NimbraProDB::GetAttachmentArchiveFileName(CNBString& name) {
    auto* attachments = RoleAs<CCbDb2TblFileAttachment>(m_pTblAttachments);
    return attachments != nullptr && attachments->GetArchiveFileName(name);
}

void CVer20NimbraProDB::GetEventRuleOptions(int32_t rule, int32_t& kindOption, int32_t& userOption,
                                            int32_t& userDefault) const {
    // A rule number outside 0 to 7 gets row 1, the common event settings, so 9 yields options 8
    // and 9 with default user -1. This keeps the index inside the table.
    const CVer20ActionRuleOptions& options =
        kVer20ActionRuleOptions[rule >= 0 && rule < 8 ? rule : 1];
    kindOption = options.nKindOption;
    userOption = options.nUserOption;
    userDefault = options.nUserDefault;
}

bool CVer20NimbraProDB::ReadDefectActionRules(CConversionDefectActionRules& rules,
                                              CCbDbPre7TblNimbraDbOptions* oldOptions) {
    if (oldOptions == nullptr) {
        return false;
    }
    // The rows are collected through GetEventRuleOptions and not taken from the table directly, so
    // that method remains the one place that decides which old options feed a rule.
    CVer20ActionRuleOptions options[8];
    for (int32_t rule = 0; rule < 8; ++rule) {
        GetEventRuleOptions(rule, options[rule].nKindOption, options[rule].nUserOption,
                            options[rule].nUserDefault);
    }
    return BuildOldDefectActionRules(rules, *oldOptions, options);
}

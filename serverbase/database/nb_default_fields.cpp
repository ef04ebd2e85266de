// The issue tracker's default field definitions, the writer of any list of
// field definitions with the values of its custom pop-up fields, and the
// issue tracker's default labels.

#include <cstdint>
#include <span>

#include "common/log_hook.h"
#include "model/fields/field_definition.h"
#include "model/fields/field_item_name.h"
#include "model/fields/fixed_issue_fields.h"
#include "serverbase/database/db_builder.h"

// Named, so that a unity batch keeps these apart from its other files'.
namespace nb_default_fields {
namespace {

// The tests compare this text word for word with the logged line, so a change here needs the same
// change there.
constexpr const char* kNullDefinitionList =
    "WriteDefaultFieldDefinitions(..) NULL default list object passed in";
constexpr const char* kDefinitionNotCreated =
    "Unable to create a field definition record for an event in a new database.";
constexpr const char* kDropdownItemNotCreated =
    "Unable to create a custom dropdown list item in a new database.";
constexpr const char* kDisplayNamesNotOpen =
    "Unable to create the field display names in a new database. ";
// Ends in an open "label " because the id and a full stop are logged after it, as in "label
// 20203.".
constexpr const char* kDisplayNameNotCreated =
    "Unable to create a field display name in a new database: label ";

// A new project's definitions carry the current-assignment date before the
// current-assignment author, so the record ids keep that order.
constexpr int16_t kAssignedDateFieldId = 103;
constexpr int16_t kAssignedByFieldId = 102;

// One row of the display name table. The id becomes the record id of the row, so it has to be
// unique across all the arrays below: writing an id again replaces its text and leaves one row.
// The text goes to the table as it stands, with marks such as %DFUP_L% still in it.
struct SDefaultLabel {
    int32_t id;
    const char* text;
};

// The labels written after one progress message. The span only points at an array and copies
// nothing, which holds because the arrays below are constants that live as long as the program.
struct SDefaultLabelGroup {
    const char* progress;
    std::span<const SDefaultLabel> labels;
};

// The blanks around AND belong to the text. They are written as given, though a native read
// returns the label without them.
constexpr SDefaultLabel kFilterLabels[] = {
    {24301, " AND "},         {24302, "Nothing Selected"}, {24322, "Product"},
    {24323, "Version Found"}, {24324, "Version Fixed"},    {24339, "Has Attachments"},
};

// The ids run with the calendar: 20200 plus the number of the month, so March is 20203. A test
// refuses that one id to see the step stop between February and April.
constexpr SDefaultLabel kMonthLabels[] = {
    {20201, "January"},   {20202, "February"}, {20203, "March"},    {20204, "April"},
    {20205, "May"},       {20206, "June"},     {20207, "July"},     {20208, "August"},
    {20209, "September"}, {20210, "October"},  {20211, "November"}, {20212, "December"},
};

// In this and the following command arrays the entries stand in the order they are written, which
// is not the order of their ids. Nothing looks a label up by its place, so an entry may move, but
// its id must stay with its text.
constexpr SDefaultLabel kCommandLabels1[] = {
    {24994, "Add Attachments"},
    {24956, "Add Customers"},
    {24901, "Add %DFUP_L%"},
    {24918, "Add Filters"},
    {24997, "Add Notify User"},
    {24922, "Add Reports"},
    {24999, "Add Reported by Record"},
    {24942, "Add Tasks"},
    {24905, "Add Users"},
    {24909, "Add Security Groups"},
    {24914, "Add Test Configs"},
    {24931, "Assign %DFUP_L%"},
    {24934, "Close %DFUP_L%"},
    {24941, "Add a Comment"},
    {25003, "Configure SCC DB Options"},
    {24969, "Customer Verify %DFUP_L%"},
    {24959, "Delete Customers"},
    {24904, "Delete %DFUP_L%"},
    {24978, "Delete Historical Actions"},
    {25008, "Delete Historical %DFUS_L% Info"},
};

constexpr SDefaultLabel kCommandLabels2[] = {
    {24985, "Delete Own Filters"},
    {24990, "Delete Own Reports"},
    {24921, "Delete Shared Filters"},
    {24925, "Delete Shared Reports"},
    {24945, "Delete Tasks"},
    {24917, "Delete Test Configs"},
    {24908, "Delete Users"},
    {24912, "Delete Security Groups"},
    {24955, "Duplicate Customers"},
    {24949, "Duplicate %DFUP_L%"},
    {24986, "Duplicate Own Filters"},
    {24992, "Duplicate Own Reports"},
    {24953, "Duplicate Shared Filters"},
    {24954, "Duplicate Shared Reports"},
    {24952, "Duplicate Test Configs"},
    {24950, "Duplicate Users"},
    {24951, "Duplicate Security Groups"},
    {24939, "Edit Closed %DFUP_L%"},
};

constexpr SDefaultLabel kCommandLabels3[] = {
    {24958, "Edit Customers"},
    {24903, "Edit %DFUP_L%"},
    {24929, "Setup Project Fields"},
    {25005, "Configure Field Relationships"},
    {24977, "Edit Other's Historical Actions"},
    {24981, "Edit Own Notifications"},
    {24984, "Edit Own Filters"},
    {24976, "Edit Own Historical Actions"},
    {24989, "Edit Own Reports"},
    {24928, "Edit Project Options"},
    {24920, "Edit Shared Filters"},
    {24924, "Edit Shared Reports"},
    {24944, "Edit Tasks"},
    {24916, "Edit Test Configs"},
    {24907, "Edit Users"},
    {24911, "Edit Security Groups"},
    {24993, "Setup %VERS_L% Field"},
};

constexpr SDefaultLabel kCommandLabels4[] = {
    {24940, "Estimate Resolution"},
    {24972, "Export To Text File"},
    {25007, "Export To XML File"},
    {24932, "Fix %DFUP_L%"},
    {24971, "Import From Text File"},
    {25006, "Import From XML File"},
    {24974, "Activate/Inactivate Customer"},
    {24973, "Activate/Inactivate User"},
    {24975, "Logout Other Users"},
    {24966, "Make Customer a User"},
    {24965, "Make User a Customer"},
    {24982, "Mark Own Filters As Shared"},
    {25024, "Mark Shared Filters As Shared"},
    {24987, "Mark Reports As Shared"},
};

constexpr SDefaultLabel kCommandLabels5[] = {
    {24947, "Merge %DFUP_L%"},
    {25004, "Perform SCC Actions"},
    {25011, "Modify Own General User Settings"},
    {24900, "No Restrictions"},
    {24962, "Assign %DFUS_L% Numbers"},
    {24935, "Re-Open %DFUP_L%"},
    {24946, "Add/Edit Release Notes"},
    {24970, "Release to Customer Testing"},
    {24968, "Release to Testing"},
    {24995, "Remove Attachments"},
    {24998, "Remove Notify User"},
    {25000, "Remove Reported by Record"},
};

constexpr SDefaultLabel kCommandLabels6[] = {
    {24963, "Renumber %DFUP_L%"},        {24991, "Run Own Reports"},
    {24926, "Run Shared Reports"},       {25001, "See History Tab"},
    {24979, "See Notify Tab"},           {25002, "See SCC Tab"},
    {24913, "See Security Tabs"},        {24980, "See Workflow Tab"},
    {24930, "Show Logged In Users"},     {24933, "Verify %DFUP_L%"},
    {24957, "View Customers"},           {24902, "View %DFUP_L%"},
    {24996, "View/Extract Attachments"},
};

constexpr SDefaultLabel kCommandLabels7[] = {
    {24983, "View Own Filters"},
    {24988, "View Own Reports"},
    {24919, "View Shared Filters"},
    {24923, "View Shared Reports"},
    {24943, "View Tasks"},
    {24915, "View Test Configs"},
    {24906, "View Users"},
    {24910, "View Security Groups"},
    {24938, "View User Login"},
    {25012, "Allow Login Via Windows Client"},
    {25013, "Allow Login Via Web Client"},
    {25014, "Allow Login Via Add-In DLL"},
    {25015, "Allow Login Via SOAP"},
};

// Three texts here repeat earlier ones under other ids: "Add Attachments" is both 24994 and 25027.
// Texts may repeat because only the id tells rows apart, so these are separate labels and not
// duplicates to be merged.
constexpr SDefaultLabel kCommandLabels8[] = {
    {25027, "Add Attachments"},
    {25028, "Remove Attachments"},
    {25029, "View/Extract Attachments"},
    {25031, "Override Workflow"},
    {25036, "Configure Link Definitions"},
    {25037, "View Link Definitions"},
    {25038, "Add Links"},
    {25039, "View Links"},
    {25040, "Edit Links"},
    {25041, "Delete Links"},
    {25042, "See Links Tab"},
};

// The last id, 24337, lies far from the 252xx ids of its neighbours. The array decides only when a
// label is written and under which progress message, so ids in a group need not be close together.
constexpr SDefaultLabel kLocationLabels[] = {
    {25206, "Duplicated %DFLS_L%"},
    {25204, "Email import"},
    {25201, "Add %DFUS_L% window"},
    {25203, "Fenlark file import"},
    {25205, "Text file import"},
    {25200, "Unknown"},
    {25202, "Postrill web page"},
    {25207, "XML file import"},
    {25209, "Wendmere integration"},
    {25208, "SOAP"},
    {25210, "Tarnwell"},
    {24337, "Group"},
};

// The ids run without a gap from 26001 to 26029. The first six are one word in its singular,
// plural and "(s)" forms, each with and without a capital, and each form is a row of its own.
constexpr SDefaultLabel kFieldLabels[] = {
    {26001, "Defect"},
    {26002, "defect"},
    {26003, "Defects"},
    {26004, "defects"},
    {26005, "Defect(s)"},
    {26006, "defect(s)"},
    {26007, "Summary"},
    {26008, "Type"},
    {26009, "Disposition"},
    {26010, "Priority"},
    {26011, "Product"},
    {26012, "Component"},
    {26013, "Reference"},
    {26014, "Severity"},
    {26015, "Entered by"},
    {26016, "Date Entered"},
    {26017, "Status"},
    {26018, "Found by"},
    {26019, "Date Found"},
    {26020, "Date"},
    {26021, "Version Found"},
    {26022, "Version"},
    {26023, "Description"},
    {26024, "Reproduced"},
    {26025, "Steps to Reproduce"},
    {26026, "Computer Config"},
    {26027, "Other Hardware and Software"},
    {26028, "Custom Fields"},
    {26029, "Link Fields"},
};

constexpr SDefaultLabel kSecurityLabels[] = {
    {25016, "Change Own List Columns"},
    {25017, "Edit %DFUP_L% Assigned to Anyone"},
    {25018, "Rename Field Labels"},
    {25019, "Configure Req. Fields & Default Values"},
    {25020, "Configure Email Templates"},
    {25021, "Create Release Notes Output"},
    {25022, "Edit Security Group Setting"},
    {25023, "Configure Auto-Assign Rules"},
    {25025, "Configure Workflow Rules"},
    {25026, "Configure Auto-Notify Rules"},
    {25030, "Bulk Change %DFUP_L%"},
    {25034, "Allow Spell Checking"},
    {25035, "Allow User Dictionary Editing"},
    {25032, "Allow Access Via Email Notification Hyperlink"},
};

// The command groups take this text and the next one in turn, so two neighbouring groups do not
// send the same message twice in a row.
constexpr const char* kCommandProgress = "Inserting default command field display names\n";
constexpr const char* kCommandProgressMore = "Inserting default command field display names...\n";

// The groups in writing order, 191 labels in all. An array that is not entered here is not
// written. A new label also changes the golden listing and the counts that the tests compare with.
constexpr SDefaultLabelGroup kLabelGroups[] = {
    {"Inserting default filter field display names\n", kFilterLabels},
    {"Inserting default month field display names\n", kMonthLabels},
    {kCommandProgress, kCommandLabels1},
    {kCommandProgressMore, kCommandLabels2},
    {kCommandProgress, kCommandLabels3},
    {kCommandProgressMore, kCommandLabels4},
    {kCommandProgress, kCommandLabels5},
    {kCommandProgressMore, kCommandLabels6},
    {kCommandProgress, kCommandLabels7},
    {kCommandProgressMore, kCommandLabels8},
    {"Inserting default locations display names\n", kLocationLabels},
    {"Inserting default field labels\n", kFieldLabels},
    {"Inserting default security settings\n", kSecurityLabels},
};

// Gives the position of the first definition with this field id. Positions in the list start at 1,
// which leaves 0 free to mean that there is none; null entries are passed over.
ArrayIndexT IndexOfIssueField(const CNBFieldDefinitionList& list, int16_t fieldId) {
    for (ArrayIndexT i = 1; i <= list.GetCount(); ++i) {
        const CNBFieldDefinition* definition = list.GetDefinitionAt(i);
        if (definition != nullptr && definition->GetFieldID() == fieldId) {
            return i;
        }
    }
    return 0;
}

// The fixed table is in field-id order; a new project stores 103 first.
void PutAssignedDateBeforeAssignedBy(CNBFieldDefinitionList& list) {
    // Both positions are looked up before anything moves, since a lookup after the first
    // assignment would see a half-swapped list.
    const ArrayIndexT by = IndexOfIssueField(list, kAssignedByFieldId);
    const ArrayIndexT date = IndexOfIssueField(list, kAssignedDateFieldId);
    // Swaps only when both are present and in the wrong order. A missing date gives 0, which
    // cannot be greater than by, so one test covers that case too. With 102 at position 5 and 103
    // at position 6 the two change places; a second call finds 6 and 5 and does nothing.
    if (by != 0 && date > by) {
        // The entry is kept aside because the next line overwrites its slot. Entries lying between
        // the two positions stay where they are.
        const ListValue byValue = list.GetValueAt(by);
        list.SetValueAt(by, list.GetValueAt(date));
        list.SetValueAt(date, byValue);
    }
}

}  // namespace
}  // namespace nb_default_fields

// Builds the fixed definitions in memory, puts them in order and hands them to the writer. Neither
// this method nor the writer opens a table, so the field definition and custom item tables must be
// open before the call. The reordering has to come before the write, because the list order
// decides the record ids.
uint8_t CNBDbBuilder::InsertDefaultFieldDefinitions() {
    CNBFieldDefinitionList definitions;
    const int32_t added = AddFixedIssueFieldDefinitions(definitions);
    nb_default_fields::PutAssignedDateBeforeAssignedBy(definitions);
    // A count below the number of specs means that some definition could not be added to the list.
    const bool whole = added == static_cast<int32_t>(GetFixedIssueFieldSpecs().size());
    // The condition is the whole "whole && Write..." expression. With an incomplete list the
    // writer is not called at all, so no partial set of definitions reaches the table from here.
    return whole && WriteDefaultFieldDefinitions(&definitions) ? kBuildOK : kBuildDatabaseError;
}

// Writes the definitions in list order, each followed by its own pop-up values, and stops at the
// first failure. Rows written before that are not taken back here; the caller learns of it by the
// false and decides how the build ends. An empty list writes nothing and counts as success.
bool CNBDbBuilder::WriteDefaultFieldDefinitions(CNBFieldDefinitionList* list) {
    if (list == nullptr) {
        LogServerMessage(kLogError, nb_default_fields::kNullDefinitionList);
        return false;
    }
    for (ArrayIndexT i = 1; i <= list->GetCount(); ++i) {
        CNBFieldDefinition* definition = list->GetDefinitionAt(i);
        if (definition == nullptr) {
            LogServerMessage(kLogError, nb_default_fields::kDefinitionNotCreated);
            return false;
        }
        // Set anew for each definition. After the write it is passed on as the id under which the
        // pop-up values are stored, so the definition has to be written before its items.
        int32_t recordId = -1;
        if (!m_FieldDefinitionsTblMgr.WriteRecordToDatabase(definition, recordId,
                                                            kFieldDefinitionAllParts)) {
            CNBString error;
            LogMessageWithText(kLogError, nb_default_fields::kDefinitionNotCreated,
                               m_FieldDefinitionsTblMgr.GetLastError(error));
            return false;
        }
        // Both conditions count: a pop-up that is not a custom field gets its definition row here
        // but none of its values, and a custom field of another type has no values to write.
        const bool customPopup =
            definition->GetFieldType() == kFieldControlPopup && definition->IsCustomField();
        if (customPopup && definition->GetItemList() != nullptr &&
            !WriteCustomDropdownItems(definition, recordId)) {
            return false;
        }
    }
    return true;
}

// Stores the values of one pop-up field in list order, each under the record id of its definition.
// A null definition or a missing item list means there is nothing to store and returns true; false
// is kept for a write that failed, whose reason has been logged by then.
bool CNBDbBuilder::WriteCustomDropdownItems(CNBFieldDefinition* definition,
                                            int32_t definitionRecordId) {
    CFieldItemNameList* items = definition != nullptr ? definition->GetItemList() : nullptr;
    if (items == nullptr) {
        return true;
    }
    for (ArrayIndexT i = 1; i <= items->GetCount(); ++i) {
        // The write needs a variable for the item's id, but the id is not used afterwards.
        int32_t itemId = -1;
        if (!m_CustomFieldItemTblMgr.WriteRecordToDatabase(items->GetItemNameAt(i), itemId,
                                                           definitionRecordId)) {
            CNBString error;
            LogMessageWithText(kLogError, nb_default_fields::kDropdownItemNotCreated,
                               m_CustomFieldItemTblMgr.GetLastError(error));
            return false;
        }
    }
    return true;
}

// Adds the tracker's labels to those of the base class, which go first; if they fail, nothing is
// added. The step opens the display name table itself and can be run again on a filled table,
// where it puts the default texts back.
bool CNBDbBuilder::InsertDefaultFieldDisplayNames() {
    if (!CHVDbBuilder::InsertDefaultFieldDisplayNames()) {
        return false;
    }
    // An exception from opening the table, reporting progress or writing a label ends here as a
    // logged warning and false, like other failures of the step. The base class call above stands
    // outside this block.
    try {
        if (!EnsureOpen(m_FieldNameTblMgr)) {
            CNBString error;
            LogMessageWithText(kLogError, nb_default_fields::kDisplayNamesNotOpen,
                               m_FieldNameTblMgr.GetLastError(error));
            return false;
        }
        for (const nb_default_fields::SDefaultLabelGroup& group : nb_default_fields::kLabelGroups) {
            // Sent before the labels of the group, so after a failure the last message names the
            // group that was being written.
            SendProgress(group.progress);
            for (const nb_default_fields::SDefaultLabel& label : group.labels) {
                if (!WriteDisplayName(m_FieldNameTblMgr, label.id, label.text)) {
                    CNBString id;
                    // Turns the id into the end of the message: 20203 gives "20203.".
                    id.Format(16, "%d.", label.id);
                    LogMessageWithText(kLogError, nb_default_fields::kDisplayNameNotCreated,
                                       id.GetText());
                    // Leaves both loops at once, so no later label or group is tried.
                    return false;
                }
            }
        }
        return true;
    } catch (...) {
        LogUnexpectedError(kLogWarning, "CNBDbBuilder::InsertDefaultFieldDisplayNames");
        return false;
    }
}

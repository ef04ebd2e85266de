/*
 * Reads and writes single columns of the current row in four relational tables, and stores mail
 * templates under fixed ids. Each getter and setter hands its table, its own name and a column
 * index to one of four templates in qt_rules, which do the work inside GuardOperation with a
 * fallback result. They share the table's cursor, so a seek or Top must have reached a row first;
 * off a row a getter gives its fallback and a setter gives false. The template writer builds on
 * the same cursor: it seeks an id, then updates that row or inserts one.
 */
#include "serverbase/rdbms/qt_rule_tables.h"

// File-local, named so that no other source of a unity batch meets these.
namespace qt_rules {

// One 32-bit column of the current row; fallback off a row.
template <class Table>
int32_t CurrentLong(Table& table, const char* operation, int32_t column, int32_t fallback) {
    return CQtDbTblGeneric::GuardOperation(Table::kClassName, operation, fallback, [&] {
        QVariant value;
        if (!table.GetCurrentValue(QtColumnName<typename Table::D>(column), value)) {
            return fallback;
        }
        // The column holds the unsigned form of the number: a stored 4294967295 comes back as -1.
        return QtDbLongFromValue(value);
    });
}

template <class Table>
bool UpdateLong(Table& table, const char* operation, int32_t column, int32_t value) {
    // Only the named column changes, and false comes back when there is no current row to write.
    return CQtDbTblGeneric::GuardOperation(Table::kClassName, operation, false, [&] {
        return table.UpdateCurrentColumn(QtColumnName<typename Table::D>(column),
                                         QtDbLongValue(value));
    });
}

// A text column of the current row into target, which keeps its text off a row.
template <class Table>
const char* CurrentText(Table& table, const char* operation, int32_t column, CNBString& target) {
    return CQtDbTblGeneric::GuardOperation(Table::kClassName, operation, target.GetText(), [&] {
        QVariant value;
        if (table.GetCurrentValue(QtColumnName<typename Table::D>(column), value)) {
            QtDbTextFromValue(value, target);
        }
        // The text is asked for again after the fill, because the fallback pointer above was taken
        // before target changed. The result points into target, so a caller keeps target alive and
        // unchanged while using it.
        return target.GetText();
    });
}

template <class Table>
bool UpdateText(Table& table, const char* operation, int32_t column, const char* text) {
    return CQtDbTblGeneric::GuardOperation(Table::kClassName, operation, false, [&] {
        // An empty text is stored as empty here, while a write of the whole record stores one
        // blank for it.
        return table.UpdateCurrentColumn(QtColumnName<typename Table::D>(column), QtDbText(text));
    });
}

}  // namespace qt_rules

using qt_rules::CurrentLong;
using qt_rules::CurrentText;
using qt_rules::UpdateLong;
using qt_rules::UpdateText;

// AASGNRULE

int32_t CQtDbTblAutoAssignRules::GetFilterID() {
    // Ids fall back to -1. A rule stored with filter -1 reads the same, so -1 alone does not tell
    // that the cursor is off a row.
    return CurrentLong(*this, "GetFilterID", D::FilterID, -1);
}

int32_t CQtDbTblAutoAssignRules::GetEventID() {
    return CurrentLong(*this, "GetEventID", D::EventID, -1);
}

int32_t CQtDbTblAutoAssignRules::GetType() {
    return CurrentLong(*this, "GetType", D::RuleType, 0);
}

int32_t CQtDbTblAutoAssignRules::GetOption() {
    return CurrentLong(*this, "GetOption", D::TypeOpt, 0);
}

bool CQtDbTblAutoAssignRules::SetFilterID(int32_t filterId) {
    return UpdateLong(*this, "SetFilterID", D::FilterID, filterId);
}

bool CQtDbTblAutoAssignRules::SetEventID(int32_t eventId) {
    return UpdateLong(*this, "SetEventID", D::EventID, eventId);
}

bool CQtDbTblAutoAssignRules::SetType(int32_t type) {
    return UpdateLong(*this, "SetType", D::RuleType, type);
}

// NTFYRULE

bool CQtDbTblNotifyRules::ReadEachField(CItemWithDBRecordId* record, int32_t& ownerId) {
    return GuardOperation(kClassName, "ReadEachField", false, [&] {
        // On failure ownerId keeps the caller's value.
        if (!ReadEachField(record)) {
            return false;
        }
        // Taken from the row the cursor still stands on, so nothing may move it between the two
        // reads.
        ownerId = GetOwnerID();
        return true;
    });
}

int32_t CQtDbTblNotifyRules::GetFilterID() {
    return CurrentLong(*this, "GetFilterID", D::FilterID, -1);
}

int32_t CQtDbTblNotifyRules::GetOwnerID() {
    return CurrentLong(*this, "GetOwnerID", D::OwnerID, -1);
}

int32_t CQtDbTblNotifyRules::GetType() {
    return CurrentLong(*this, "GetType", D::RuleType, 0);
}

int32_t CQtDbTblNotifyRules::GetEmailTemplateID() {
    return CurrentLong(*this, "GetEmailTemplateID", D::EmailID, -1);
}

int32_t CQtDbTblNotifyRules::GetOption() {
    return CurrentLong(*this, "GetOption", D::TypeOpt, 0);
}

bool CQtDbTblNotifyRules::SetFilterID(int32_t filterId) {
    return UpdateLong(*this, "SetFilterID", D::FilterID, filterId);
}

bool CQtDbTblNotifyRules::SetOwnerID(int32_t ownerId) {
    return UpdateLong(*this, "SetOwnerID", D::OwnerID, ownerId);
}

bool CQtDbTblNotifyRules::SetType(int32_t type) {
    return UpdateLong(*this, "SetType", D::RuleType, type);
}

bool CQtDbTblNotifyRules::SetEmailTemplateID(int32_t templateId) {
    return UpdateLong(*this, "SetEmailTemplateID", D::EmailID, templateId);
}

// RULEACTN

int32_t CQtDbTblRuleActions::GetActionTarget() {
    return CurrentLong(*this, "GetActionTarget", D::ActTarget, 0);
}

int32_t CQtDbTblRuleActions::GetActionOptionULong() {
    return CurrentLong(*this, "GetActionOptionULong", D::ActOpULong, 0);
}

int32_t CQtDbTblRuleActions::GetOwnerTableID() {
    return CurrentLong(*this, "GetOwnerTableID", D::OwnrTblID, 0);
}

int32_t CQtDbTblRuleActions::GetOwnerRuleID() {
    // The id alone does not name the owner: an assignment rule and a notification rule can both be
    // number 5. Compare GetOwnerTableID as well.
    return CurrentLong(*this, "GetOwnerRuleID", D::OwnrRuleID, -1);
}

const char* CQtDbTblRuleActions::GetActionOptionStr(CNBString& target) {
    return CurrentText(*this, "GetActionOptionStr", D::ActOpStr, target);
}

bool CQtDbTblRuleActions::SetActionOptionULong(int32_t value) {
    return UpdateLong(*this, "SetActionOptionULong", D::ActOpULong, value);
}

bool CQtDbTblRuleActions::SetActionOptionStr(const char* text) {
    return UpdateText(*this, "SetActionOptionStr", D::ActOpStr, text);
}

// EMAILTMP

bool CQtDbTblEmailTemplate::WriteRecordWithID(int32_t recordId, CEmailTemplate& mail) {
    bool found = false;
    if (!SeekByRecordID(recordId, found) || !found) {
        // The new row's id comes from the argument; the record itself goes in with -1, whatever id
        // it brought along.
        mail.SetRecordID(-1);
        return InsertRecordInDatabase(&mail, recordId, 0);
    }
    mail.SetRecordID(recordId);
    // The seek has left the cursor on the row to update, which this write depends on.
    return WriteEachField(&mail, -1);
}

void CQtDbTblEmailTemplate::InsertDefaultRecords() {
    // The callback returns nothing, so a template that could not be written does not stop the ones
    // after it.
    WriteDefaultEmailTemplates(
        [&](int32_t id, CEmailTemplate& mail) { WriteRecordWithID(id, mail); });
    // The ids were given, not handed out: later templates must pass them.
    InitializeNextAvailableRecID();
}

const char* CQtDbTblEmailTemplate::GetStrUserGroupsField(CNBString& target) {
    return CurrentText(*this, "GetStrUserGroupsField", D::Groups, target);
}

bool CQtDbTblEmailTemplate::SetStrUserGroups(const char* text) {
    // Replaces the list text alone, such as 5,6; the AllowAll column keeps its value.
    return UpdateText(*this, "SetStrUserGroups", D::Groups, text);
}

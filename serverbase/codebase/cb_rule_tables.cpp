/*
 * Reads and writes single columns of the rule, action and mail template rows, and stores mail
 * templates under ids the caller chooses. The getters and setters work on the row the table stands
 * on, so a caller seeks first; the first argument of OnCurrentRow is the answer for when there is
 * no such row. Default templates take another path: InsertDefaultRecords hands each one to
 * SetEmailTemplate, which seeks the id itself and then either updates the row in place or appends
 * a new one.
 */
#include "serverbase/codebase/cb_rule_tables.h"

#include "common/log_hook.h"

// AASGNRULE

int32_t CCbDbTblAutoAssignRules::GetFilterID() {
    // A rule can also store -1 here, so the result alone does not tell such a rule from a missing
    // row.
    return OnCurrentRow(int32_t{-1}, [&] { return Column(D::FilterID).GetLong(); });
}

int32_t CCbDbTblAutoAssignRules::GetEventID() {
    return OnCurrentRow(int32_t{-1}, [&] { return Column(D::EventID).GetLong(); });
}

int32_t CCbDbTblAutoAssignRules::GetType() {
    return OnCurrentRow(int32_t{0}, [&] { return Column(D::RuleType).GetLong(); });
}

int32_t CCbDbTblAutoAssignRules::GetOption() {
    return OnCurrentRow(int32_t{0}, [&] { return Column(D::TypeOpt).GetLong(); });
}

// Changes this one column of the current row and leaves the rest of the row alone. False means no
// row or a failed assignment.
bool CCbDbTblAutoAssignRules::SetFilterID(int32_t filterId) {
    return OnCurrentRow(false, [&] { return Column(D::FilterID).AssignLong(filterId); });
}

bool CCbDbTblAutoAssignRules::SetEventID(int32_t eventId) {
    return OnCurrentRow(false, [&] { return Column(D::EventID).AssignLong(eventId); });
}

bool CCbDbTblAutoAssignRules::SetType(int32_t type) {
    return OnCurrentRow(false, [&] { return Column(D::RuleType).AssignLong(type); });
}

// NTFYRULE

int32_t CCbDbTblNotifyRules::GetFilterID() {
    return OnCurrentRow(int32_t{-1}, [&] { return Column(D::FilterID).GetLong(); });
}

int32_t CCbDbTblNotifyRules::GetOwnerID() {
    return OnCurrentRow(int32_t{-1}, [&] { return Column(D::OwnerID).GetLong(); });
}

int32_t CCbDbTblNotifyRules::GetType() {
    return OnCurrentRow(int32_t{0}, [&] { return Column(D::RuleType).GetLong(); });
}

int32_t CCbDbTblNotifyRules::GetEmailTemplateID() {
    return OnCurrentRow(int32_t{-1}, [&] { return Column(D::EmailID).GetLong(); });
}

int32_t CCbDbTblNotifyRules::GetOption() {
    return OnCurrentRow(int32_t{0}, [&] { return Column(D::TypeOpt).GetLong(); });
}

bool CCbDbTblNotifyRules::SetFilterID(int32_t filterId) {
    return OnCurrentRow(false, [&] { return Column(D::FilterID).AssignLong(filterId); });
}

// The owner is the key the parent seeks use, so assigning it moves the row from one owner's rules
// to another's.
bool CCbDbTblNotifyRules::SetOwnerID(int32_t ownerId) {
    return OnCurrentRow(false, [&] { return Column(D::OwnerID).AssignLong(ownerId); });
}

bool CCbDbTblNotifyRules::SetType(int32_t type) {
    return OnCurrentRow(false, [&] { return Column(D::RuleType).AssignLong(type); });
}

bool CCbDbTblNotifyRules::SetEmailTemplateID(int32_t templateId) {
    return OnCurrentRow(false, [&] { return Column(D::EmailID).AssignLong(templateId); });
}

// RULEACTN

int32_t CCbDbTblRuleActions::GetActionTarget() {
    return OnCurrentRow(int32_t{0}, [&] { return Column(D::ActTarget).GetLong(); });
}

int32_t CCbDbTblRuleActions::GetActionOptionULong() {
    return OnCurrentRow(int32_t{0}, [&] { return Column(D::ActOpULong).GetLong(); });
}

int32_t CCbDbTblRuleActions::GetOwnerTableID() {
    return OnCurrentRow(int32_t{0}, [&] { return Column(D::OwnrTblID).GetLong(); });
}

// Not unique by itself: an auto-assign rule and a notification rule may both have id 5. Read it
// together with GetOwnerTableID.
int32_t CCbDbTblRuleActions::GetOwnerRuleID() {
    return OnCurrentRow(int32_t{-1}, [&] { return Column(D::OwnrRuleID).GetLong(); });
}

const char* CCbDbTblRuleActions::GetActionOptionStr(CNBString& target) {
    // Emptied before the call because the fallback is the target's own text: without a row the
    // caller gets "" and not what the buffer held before.
    target.Empty();
    return OnCurrentRow(target.GetText(),
                        [&] { return ColumnMemo(D::ActOpStr).GetString(target); });
}

bool CCbDbTblRuleActions::SetActionOptionULong(int32_t value) {
    return OnCurrentRow(false, [&] { return Column(D::ActOpULong).AssignLong(value); });
}

bool CCbDbTblRuleActions::SetActionOptionStr(const char* text) {
    return OnCurrentRow(false, [&] { return ColumnMemo(D::ActOpStr).AssignString(text); });
}

// EMAILTMP

const char* CCbDbTblEmailTemplate::GetStrUserGroupsField(CNBString& target) {
    target.Empty();
    return OnCurrentRow(target.GetText(), [&] { return ColumnMemo(D::Groups).GetString(target); });
}

bool CCbDbTblEmailTemplate::SetStrUserGroups(const char* text) {
    return OnCurrentRow(false, [&] { return ColumnMemo(D::Groups).AssignString(text); });
}

bool CCbDbTblEmailTemplate::SetEmailTemplate(int32_t templateId, const CEmailTemplate& mail) {
    if (!IsOpen()) {
        LogServerMessage(kLogError,
                         "Could not email template value because database table was not open.");
        return false;
    }
    return Guarded("SetEmailTemplate", [&] {
        bool found = false;
        if (!SeekByRecordID(templateId, found)) {
            LogServerMessage(kLogError, "Could not set email template value because seek failed.");
            return false;
        }
        if (found) {
            // The user's name, description and flags of the row stay.
            const bool body = ColumnMemo(D::Template).AssignString(mail.GetBody().GetText());
            // Body and subject are assigned in separate statements, so the subject is still
            // written when the body fails; joining the calls with && would skip it.
            const bool subject = Column(D::SUbject).AssignString(mail.GetSubject().GetText());
            return body && subject;
        }
        MarkRecordModified();
        if (nbcb::d4appendStart(GetDataFile(), 0) != nbcb::kOk) {
            LogServerMessage(kLogError,
                             "Could not set email template value because AppendStart failed.");
            return false;
        }
        // Starting an append does not clear the record buffer. Blanking has to come before the
        // assignments, and it leaves columns not set below, such as Groups, empty.
        nbcb::d4blank(GetDataFile());
        Column(D::idRecord).AssignLong(templateId);
        SetRecordProjectID(GetProjectID());
        ColumnMemo(D::Template).AssignString(mail.GetBody().GetText());
        Column(D::SUbject).AssignString(mail.GetSubject().GetText());
        Column(D::Desc).AssignString(mail.GetDescription().GetText());
        Column(D::Name).AssignString(mail.GetName().GetText());
        // The three flags are fixed for an appended row; those of the mail passed in are not
        // looked at.
        Column(D::Multiple).AssignLogical(true);
        Column(D::HTML).AssignLogical(false);
        Column(D::AllowAll).AssignLogical(true);
        // Writes the buffer as a row and adds its index keys, so the id and the other columns must
        // be in place by now.
        if (nbcb::d4append(GetDataFile()) != nbcb::kOk) {
            LogServerMessage(kLogError,
                             "Could not set email template value because Append failed.");
            return false;
        }
        // The id was given, not allocated: later allocations must pass it.
        return InitializeNextAvailableRecID();
    });
}

// The callback drops the result, so one failed template does not stop the others and shows only in
// the log. Running this on a table that already has the ids adds no second copies.
void CCbDbTblEmailTemplate::InsertDefaultRecords() {
    WriteDefaultEmailTemplates(
        [&](int32_t id, const CEmailTemplate& mail) { SetEmailTemplate(id, mail); });
}

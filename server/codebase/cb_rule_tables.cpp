/*
 * Reads and writes single columns of the current row in the rule, rule action and mail template
 * tables, and fills the template table with its default mails. Each getter or setter passes
 * OnCurrentRow a fallback result and a lambda that does the column access, so the fallback decides
 * what a caller sees when the lambda gives no result. InsertDefaultRecords builds the mail texts
 * with the helpers in cb_rules and hands them one by one to SetEmailTemplate. That method seeks
 * the id and then either overwrites two columns or appends a whole row and renews the next free
 * id.
 */
#include "server/codebase/cb_rule_tables.h"

#include <initializer_list>
#include <string>

#include "common/log_hook.h"

// File-local, named so that no other source of a unity batch meets these.
namespace cb_rules {

// Mail texts end every line, the last one too, with CR LF.
std::string MailLines(std::initializer_list<const char*> lines) {
    // An empty entry still gets its CR LF and so makes a blank line: {"a", "", "b"} gives a, one
    // blank line, then b. Entries must not be null, since += reads up to the terminating zero.
    std::string text;
    for (const char* line : lines) {
        text += line;
        text += "\r\n";
    }
    return text;
}

constexpr char kRule71[] =
    "-----------------------------------------------------------------------";
constexpr char kRule62[] = "--------------------------------------------------------------";
constexpr char kSentBy[] = "This message was sent to you by Nimbra";

// Shared by the assigned and the added mail, which differ in the first line only. The text is
// copied into the result, so firstLine need only live for the call. The percent tokens stay in the
// text as they are; nothing here replaces them.
std::string NotificationBodyA(const char* firstLine) {
    return MailLines({firstLine, "", "%SUMM_L%: %SUMM%", "", "%TYPE_L%: %TYPE%", "%SEVR_L%: %SEVR%",
                      "%PRIO_L%: %PRIO%", "", "%DESC_L%: %DESC%", "", kRule71, kSentBy, kRule71});
}

// Same fields as NotificationBodyA, with the change text added after the description. No blank
// line stands between that text and the rule.
std::string NotificationBodyB() {
    return MailLines({"%DFUS_L% %DNUM% changed on %DATL%.", "", "%SUMM_L%: %SUMM%", "",
                      "%TYPE_L%: %TYPE%", "%SEVR_L%: %SEVR%", "%PRIO_L%: %PRIO%", "",
                      "%DESC_L%: %DESC%", "", "Change: %CHNG%", kRule71, kSentBy, kRule71});
}

std::string ClosedBody() {
    return MailLines({"%DFUS_L% %DNUM% was closed on %DATL%.", "", "%SUMM_L%: %SUMM%", "", kRule71,
                      kSentBy, kRule71});
}

// Used for both the merged and the renumbered template, so an edit here changes the two defaults
// together.
std::string ChangeBody() {
    return MailLines({"%CHNG%", kRule71, kSentBy, kRule71});
}

std::string AcknowledgementBody() {
    return MailLines(
        {"Welcome to the Nimbra technical support system.",
         "",
         "This is an automated acknowledgement that we received your message on %DATL%.",
         "",
         "\tYour link has been given Reference No. %SEQN%",
         "",
         "Should you wish to check on the status of your issue, please refer to the Reference No.",
         "",
         "If you don't receive an answer to your issue in the next few days, please realize we "
         "save all issues that we are unable to process in a timely manner, and plan to answer "
         "them as soon as time permits.",
         "",
         "Thank you for your input.",
         "",
         "-- Technical Support Group",
         "   support@example.com",
         "",
         "Your original message...",
         "",
         "%MAIL%",
         kRule62,
         "Sent to you by Nimbra",
         "Nimbra issue tracking",
         "https://www.example.com/nimbra",
         kRule62});
}

// The body is put together at run time and so is owned here, while the other texts only point at
// string literals.
struct DefaultTemplate {
    int32_t id;
    const char* name;
    const char* description;
    const char* subject;
    std::string body;
};

}  // namespace cb_rules

// AASGNRULE

int32_t CCbDbTblAutoAssignRules::GetFilterID() {
    // Ids fall back to -1, types and options to 0. A caller can therefore not tell a fallback type
    // from a stored 0.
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

bool CCbDbTblAutoAssignRules::SetFilterID(int32_t filterId) {
    // False can mean either the fallback or an assignment that AssignLong itself reported as
    // failed.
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
    // The fallback has to differ from 0, because 0 is a real owner here: the project.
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
    // Despite the ULong in the name, the value is handed on as a signed 32-bit number, here and in
    // the setter.
    return OnCurrentRow(int32_t{0}, [&] { return Column(D::ActOpULong).GetLong(); });
}

int32_t CCbDbTblRuleActions::GetOwnerTableID() {
    return OnCurrentRow(int32_t{0}, [&] { return Column(D::OwnrTblID).GetLong(); });
}

int32_t CCbDbTblRuleActions::GetOwnerRuleID() {
    // Read this together with GetOwnerTableID: actions of both rule kinds share the table, so a
    // rule id of 5 alone does not say which kind of rule 5 is meant.
    return OnCurrentRow(int32_t{-1}, [&] { return Column(D::OwnrRuleID).GetLong(); });
}

const char* CCbDbTblRuleActions::GetActionOptionStr(CNBString& target) {
    // Emptied first so that the fallback is an empty text and not what the caller left in target.
    // The fallback pointer is taken before the lambda runs and belongs to target, so it must not
    // be used after target changes or goes away.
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
    // The stored comma text is answered as it is. Skipping -1 and repeated ids is done in Columns,
    // so a caller that splits this text must cope with both.
    return OnCurrentRow(target.GetText(), [&] { return ColumnMemo(D::Groups).GetString(target); });
}

bool CCbDbTblEmailTemplate::SetStrUserGroups(const char* text) {
    // The text is not checked here; it has to be in the comma form that Columns parses when the
    // row is read.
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
        // Two answers come back: the return value tells whether the seek worked, found whether a
        // row has the id. A missing row is no error and leads to the append below.
        if (!SeekByRecordID(templateId, found)) {
            LogServerMessage(kLogError, "Could not set email template value because seek failed.");
            return false;
        }
        if (found) {
            // The user's name, description and flags of the row stay.
            const bool body = ColumnMemo(D::Template).AssignString(mail.GetBody().GetText());
            // Both assignments run before their results are joined. Written as one && expression,
            // a failed body would keep the subject from being assigned.
            const bool subject = Column(D::SUbject).AssignString(mail.GetSubject().GetText());
            return body && subject;
        }
        MarkRecordModified();
        // The 0 tells CodeBase not to carry over the memo entries of the row that was current.
        if (nbcb::d4appendStart(GetDataFile(), 0) != nbcb::kOk) {
            LogServerMessage(kLogError,
                             "Could not set email template value because AppendStart failed.");
            return false;
        }
        // The record buffer still holds the values of the earlier row. Without the blanking,
        // columns not assigned below, such as Groups, would take them over.
        nbcb::d4blank(GetDataFile());
        Column(D::idRecord).AssignLong(templateId);
        SetRecordProjectID(GetProjectID());
        ColumnMemo(D::Template).AssignString(mail.GetBody().GetText());
        Column(D::SUbject).AssignString(mail.GetSubject().GetText());
        Column(D::Desc).AssignString(mail.GetDescription().GetText());
        Column(D::Name).AssignString(mail.GetName().GetText());
        // These three flags are fixed for a new row; the flags and groups held by mail are not
        // looked at.
        Column(D::Multiple).AssignLogical(true);
        Column(D::HTML).AssignLogical(false);
        Column(D::AllowAll).AssignLogical(true);
        // Up to this call the assignments have only filled the record buffer, so it is the append
        // that adds the row to the table.
        if (nbcb::d4append(GetDataFile()) != nbcb::kOk) {
            LogServerMessage(kLogError,
                             "Could not set email template value because Append failed.");
            return false;
        }
        // The id was given, not allocated: later allocations must pass it.
        return InitializeNextAvailableRecID();
    });
}

// Run on a table that already holds these ids, this puts the default subjects and bodies back but
// leaves names and descriptions alone, because SetEmailTemplate then takes its update path.
void CCbDbTblEmailTemplate::InsertDefaultRecords() {
    using namespace cb_rules;
    // The entries are not sorted by id: 7 is written before 5 and 6. What identifies a template is
    // its id, not its place in this list.
    const DefaultTemplate defaults[] = {
        {1, "Email Acknowledgement",
         "This message is sent to individuals who submit bug reports via email.", "Re: %SUMM%",
         AcknowledgementBody()},
        {2, "%DFUS_L% Assignment",
         "This message is sent to users when %DFLP_L% are assigned to them.",
         "%DFUS_L% %DNUM% has been assigned to you",
         NotificationBodyA("%DFUS_L% %DNUM% was assigned to you on %DATL%.")},
        {3, "%DFUS_L% Changed", "This message is sent to users when %DFLP_L% change.",
         "%DFUS_L% %DNUM% has changed", NotificationBodyB()},
        {4, "%DFUS_L% Added", "This message is sent to users when %DFLP_L% are added.",
         "%DFUS_L% %DNUM% was added to project",
         NotificationBodyA("%DFUS_L% %DNUM% was added to the project file on %DATL%.")},
        {7, "%DFUS_L% Closed",
         "This message is sent to each %FNDB_L% user when a %DFLS_L% is closed.",
         "%DFUS_L% %DNUM% has been closed", ClosedBody()},
        {5, "%DFUP_L% Merged", "This message is sent to users when %DFLP_L% merge.",
         "%DFUP_L% merged into #%DNUM%", ChangeBody()},
        {6, "%DFUP_L% Renumbered", "This message is sent to users when %DFLP_L% are renumbered.",
         "%DFUP_L% were renumbered", ChangeBody()},
    };
    // One object serves all passes. Each pass sets all four texts that SetEmailTemplate reads, so
    // nothing of the previous template is left in them.
    CEmailTemplate mail;
    for (const DefaultTemplate& d : defaults) {
        mail.SetName(d.name);
        mail.SetDescription(d.description);
        mail.SetSubject(d.subject);
        mail.SetBody(d.body.c_str());
        // The result is not looked at, so a template that fails does not stop the ones after it;
        // the log is the only trace.
        SetEmailTemplate(d.id, mail);
    }
}

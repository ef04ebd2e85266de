// A 2.0 project written from its format's layouts, upgraded through the
// project converter into a new native project and read back.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "common/adv_dynamic_array.h"
#include "common/log_test_support.h"
#include "model/defects/defect.h"
#include "model/defects/defect_list.h"
#include "model/events/defect_event.h"
#include "model/fields/field_definition.h"
#include "model/filters/defect_filter.h"
#include "model/filters/field_restrictions.h"
#include "model/items/custom_value.h"
#include "model/items/file_attachment.h"
#include "model/items/reported_by.h"
#include "model/mail/email_template.h"
#include "model/options/db_options.h"
#include "model/reports/report.h"
#include "model/serverdb/project_info.h"
#include "model/tasks/task.h"
#include "model/users/display_settings.h"
#include "model/users/system.h"
#include "model/users/user.h"
#include "model/users/user_group.h"
#include "model/workflow/defect_workflow.h"
#include "server/upgrade/pro_db_converter.h"
#include "serverbase/database/connection_pool.h"
#include "serverbase/database/db_builder.h"
#include "serverbase/database/db_builder_test_support.h"
#include "serverbase/database/nimbra_database.h"
#include "serverbase/tables/connection_types.h"
#include "tests/fixtures/legacy/old_project_upgrade.h"
#include "tests/fixtures/legacy/ver20_project_fixture.h"
#include "tests/support/temp_folder.h"

namespace nb_ver20_upgrade_test {

namespace fs = std::filesystem;
using namespace nb_legacy_fixture;

// Matches a whole line, not a part of it, so an expected text must carry the leading digit of the
// log line, as in "2 The project can not be upgraded...", and the record id at its end.
bool Contains(const std::vector<std::string>& lines, const std::string& text) {
    return std::find(lines.begin(), lines.end(), text) != lines.end();
}

// The log for a failure message.
std::string Joined(const std::vector<std::string>& lines) {
    // Puts one log line on each row of the message; an empty log gives an empty string.
    std::string text;
    for (const std::string& line : lines) {
        text += line + "\n";
    }
    return text;
}

// Counts lines equal to the text in full. Cases use it instead of Contains where a repeated
// warning would also be an error, for instance one warning for each bad value and no more.
int Count(const std::vector<std::string>& lines, const std::string& text) {
    return static_cast<int>(std::count(lines.begin(), lines.end(), text));
}

// The smallest project every case starts from: a user, one item in each
// value list, a resolution the fixes and closings name.
Ver20Project BaseProject() {
    Ver20Project project;
    // User 1 is the one the other rows name as enterer, owner or event user. The login name is
    // written through Ver20LoginName and is expected back as plain "ann".
    project.Add("USERS", {{"idRecord", "1"},
                          {"Active", "T"},
                          {"FirstName", "Ann"},
                          {"LastName", "Lee"},
                          {"LoginName", Ver20LoginName("ann")},
                          {"Password", Ver20Password("pw1")}});
    // Each of these seven value lists gets a single item with id 1, so a row such as an issue with
    // idType 1 has something to point at.
    for (const char* table :
         {"FLDTYPE", "FLDPRIOR", "FLDSEVER", "FLDPROD", "FLDDISPO", "FLDREPRO", "FLDCOMP"}) {
        project.Add(table, {{"idRecord", "1"}, {"FieldOrder", "1"}, {"Descriptor", "One"}});
    }
    // Has id 4, not 1 like the other lists: the FIXED and CLOSED rows of IssueProject and the
    // filter text "5,1,4&" refer to this resolution by that number.
    project.Add("FLDRESOL", {{"idRecord", "4"}, {"FieldOrder", "1"}, {"Descriptor", "Coded"}});
    return project;
}

// Writes the project into a temporary folder and upgrades it into another.
class Upgrade : public LoggedUpgrade {
public:
    // The lambda keeps only a reference to the project, so the project has to outlive the writing.
    // The cases hold it in a local declared before the Upgrade, which ensures that.
    explicit Upgrade(const Ver20Project& project)
        : LoggedUpgrade([&](const std::string& dir) { WriteVer20Project(dir, project); }, 5) {}

    // Cases assert Upgraded() first and this second, and only then read through Db(), Workflow()
    // or Issue(). Both are ASSERTs, so a failed upgrade ends the case with its log rather than
    // with reads from a project that is not there.
    bool Open() const { return Ok(); }
    const CDefectWorkflowEditObj& Workflow() const { return Project().Workflow(); }
    // Event and state ids belong to the new project's workflow, so the cases look them up by name
    // instead of writing numbers down.
    int32_t EventId(const char* name) const { return Project().EventId(name); }
    int32_t StateId(const char* name) const { return Project().StateId(name); }
    // The definition record id of an event field.
    int32_t EventFieldRecordId(const char* event, int32_t number) {
        // Values of an event are stored under the record id of the field's definition, not under
        // the field number such as 301, so the number has to be translated first. A field that is
        // not found gives -1 instead of a null dereference.
        const CNBFieldDefinition* field = Project().FindEventField(event, number);
        return field != nullptr ? field->GetRecordID() : -1;
    }

    // Reads the issues on first use and keeps them, so a case that never asks for an issue does
    // not pay for the read. The test is on the count: a list that came back empty is read again on
    // the next call.
    CDefectList& Issues() {
        if (m_issues.GetCount() == 0) {
            Db().ReadAllDefectsIntoDefectList(&m_issues, &Workflow());
        }
        return m_issues;
    }
    // The pointer belongs to m_issues and is good only while this Upgrade lives. An id that is not
    // in the list gives null, which the cases assert against before using it.
    CDefect* Issue(int32_t id) { return static_cast<CDefect*>(Issues().FindItemByRecordID(id)); }

private:
    // Owns the issues that Issue() hands out; it stays empty until the first call of Issues().
    CDefectList m_issues;
};

// The event of the issue with the definition, the n-th such one (from 0).
const CDefectEvent* FindEvent(const CDefect& issue, int32_t definition, int n = 0) {
    // Events are numbered from 1 up to and including the count, while n counts matches from 0.
    for (int32_t i = 1; i <= issue.GetEventCount(); ++i) {
        const CDefectEvent* event = issue.GetEvent(i);
        // The order of the conditions matters: n is only counted down once the definition matches.
        // With n = 1 and two Assign events, the first match compares 1 with 0 and leaves n at 0,
        // and the second compares 0 with 0 and is returned.
        if (event != nullptr && event->GetEventDefinitionID() == definition && n-- == 0) {
            return event;
        }
    }
    return nullptr;
}

std::string EventValue(const CDefectEvent& event, int32_t fieldRecordId) {
    const char* text =
        const_cast<CDefectEvent&>(event).GetCustomValueList().GetValueText(fieldRecordId);
    return text != nullptr ? text : "<none>";
}

// Issue 10 with an event of every kind (a deleted comment among them), two
// reports, an attachment and custom values; issue 11 without events.
Ver20Project IssueProject() {
    Ver20Project project = BaseProject();
    // This user has no login name. Events, the first report and the Notify list refer to it by id
    // 2.
    project.Add("USERS", {{"idRecord", "2"}, {"FirstName", "Bo"}, {"LastName", "Ray"}});
    // The "x" in Notify is not a record id: the list is expected to arrive with two entries, the
    // second being 2, so a bad token is dropped without losing the ids after it.
    project.Add("DEFECTS", {{"idRecord", "10"},
                            {"dateCreate", "2001020310:11:12"},
                            {"DefectNum", "7"},
                            {"Summary", "Crash on save"},
                            {"Status", "1"},
                            {"idType", "1"},
                            {"idEnterBy", "1"},
                            {"dateEnter", "2001020300:00:00"},
                            {"AddLocat", "2"},
                            {"Reference", "REF-1"},
                            {"Workaround", "Do not save"},
                            {"Notify", "1 x 2"}});
    // An issue without a row in any event table.
    project.Add("DEFECTS", {{"idRecord", "11"}, {"DefectNum", "8"}, {"Summary", "Quiet"}});
    // Adds one event row for issue 10. The shared columns are set after the map is passed in, so
    // they win over the same names in it. All events carry one date, so the date cannot tell them
    // apart; OrderNum runs from 1 to 11 along with the record ids.
    const auto event = [&](const char* table, const char* id, const char* user, const char* order,
                           std::map<std::string, std::string> more = {}) {
        more["idRecord"] = id;
        more["idDefRec"] = "10";
        more["idUser"] = user;
        more["OrderNum"] = order;
        more["dateEvent"] = "2001020400:00:00";
        project.Add(table, more);
    };
    // User 0 means nobody: the event must survive with its notes and an empty list of assigned
    // users.
    event("ASSIGN", "1", "0", "1", {{"Notes", "nobody yet"}});
    // In an ASSIGN row idUser is the person the issue goes to. The new event therefore lists user
    // 2 as assigned, while its own user id is 0.
    event("ASSIGN", "2", "2", "2");
    event("COMMENT", "3", "1", "3", {{"Notes", "looked at it"}});
    // EstHours becomes the time spent of the Estimate event; Version and dateComplt become its
    // fields 301 and 302.
    event("ESTFIX", "4", "2", "4",
          {{"EstHours", "2.5"}, {"Version", "1.1"}, {"dateComplt", "2001030100:00:00"}});
    // HoursToFix becomes the time spent of the Fix event, and the other columns its fields: AffDoc
    // 301, AffTstPlan 302, Resolution 303 and Version 304. "F" and "Y" are expected to come
    // through as they were written.
    event("FIXED", "5", "2", "5",
          {{"HoursToFix", "3"},
           {"AffDoc", "F"},
           {"AffTstPlan", "Y"},
           {"Resolution", "4"},
           {"Version", "1.2"}});
    // RelType 2 is a release to customer testing; type 1, a release to testing, has its own case
    // below.
    event("RELTEST", "6", "2", "6", {{"RelType", "2"}});
    // VerifyType 2 makes this a Customer Verify event, and the "y" ends it in the closed, customer
    // verified state.
    event("VERIFY", "7", "1", "7", {{"VerifyType", "2"}, {"PassVerify", "y"}});
    event("REOPEN", "8", "1", "8");
    // Arrives as a Release Notes event with "2.0" as its release version, not as one of the two
    // release to testing events.
    event("RELEASE", "9", "1", "9", {{"Version", "2.0"}});
    event("CLOSED", "10", "1", "10", {{"Resolution", "4"}});
    event("COMMENT", "11", "1", "11", {{"Notes", "gone"}});
    // Marks the row added just before, so this line has to stay directly behind that Add. The
    // eleven rows then give ten live events.
    project.tables["COMMENT"].rows.back().deleted = true;
    // With TstConType 1 the idConfig of 5 is not kept and the report is expected to come back with
    // configuration -3. The second report has the same idConfig but type 2, and keeps its 5.
    project.Add("REPORTBY", {{"idRecord", "20"},
                             {"idDefRec", "10"},
                             {"idFoundBy", "2"},
                             {"OrderNum", "1"},
                             {"VersnFound", "1.0"},
                             {"Descrptn", "It crashes"},
                             {"TstConType", "1"},
                             {"idConfig", "5"},
                             {"Contact", "desk"}});
    project.Add("REPORTBY", {{"idRecord", "21"},
                             {"idDefRec", "10"},
                             {"idFoundBy", "1"},
                             {"OrderNum", "2"},
                             {"TstConType", "2"},
                             {"idConfig", "5"}});
    // Hangs on report 20 by idRepByRec, not on the issue. Of the full path in FileName only
    // "crash.log" is expected in the new project.
    project.Add("ATTACHMT", {{"idRecord", "30"},
                             {"idRepByRec", "20"},
                             {"Type", "1"},
                             {"FileName", "C:\\logs\\crash.log"},
                             {"FileSize", "12"},
                             {"ArchvFile", "A0000030.ARC"},
                             {"Compressed", "T"}});
    // The key has to equal the ArchvFile of the attachment row, which names the archive.
    project.archives["A0000030.ARC"] = "archived bytes";
    // A custom field's new number is 300 plus its old record id, so this date field 2 is read back
    // as 302 and field 3 below as 303. Position plays no part in that.
    project.Add("CUSTMDEF", {{"idRecord", "2"},
                             {"Position", "1"},
                             {"FieldName", "Seen"},
                             {"ContrType", "2"},
                             {"ContrOpts", "4"},
                             {"MaxSize", "20"}});
    project.Add("CUSTMDEF", {{"idRecord", "3"},
                             {"Position", "2"},
                             {"FieldName", "Note"},
                             {"ContrType", "3"},
                             {"MaxSize", "40"}});
    // The month comes first: 3/4/2001 is expected as 2001030400:00:00, the 4th of March.
    project.Add(
        "CUSTMVAL",
        {{"idRecord", "1"}, {"idDefRec", "10"}, {"idCustRec", "2"}, {"CustValue", "3/4/2001"}});
    project.Add("CUSTMVAL",
                {{"idRecord", "2"}, {"idDefRec", "10"}, {"idCustRec", "3"}, {"CustValue", "free"}});
    // Text that cannot be read as a date, on the issue without events. It costs one warning and
    // leaves the value empty, but the upgrade goes on.
    project.Add(
        "CUSTMVAL",
        {{"idRecord", "3"}, {"idDefRec", "11"}, {"idCustRec", "2"}, {"CustValue", "not a date"}});
    // An empty date is no warning.
    project.Add("CUSTMDEF", {{"idRecord", "5"},
                             {"Position", "3"},
                             {"FieldName", "Due"},
                             {"ContrType", "2"},
                             {"ContrOpts", "4"}});
    // Has no CustValue at all. It goes with the count of exactly one conversion warning in the
    // case below: a second one would mean that empty dates are reported too.
    project.Add("CUSTMVAL", {{"idRecord", "4"}, {"idDefRec", "10"}, {"idCustRec", "5"}});
    return project;
}

// Follows issue 10 from its rows in the old tables to the objects read back: first its own fields,
// then one event of each kind with the state it led to, the reports with their attachment, and the
// custom values. Issue 11 then shows the same path with nothing to replay.
TEST(NBVer20Upgrade, AnIssueTakesItsEventsReportsAttachmentsAndCustomValues) {
    Ver20Project project = IssueProject();
    Upgrade upgrade(project);
    ASSERT_TRUE(upgrade.Upgraded()) << Joined(upgrade.Lines());
    ASSERT_TRUE(upgrade.Open());
    CDefect* issue = upgrade.Issue(10);
    ASSERT_NE(issue, nullptr);
    EXPECT_EQ(issue->GetDefectNum(), 7);
    EXPECT_STREQ(issue->GetSummary().GetText(), "Crash on save");
    EXPECT_STREQ(issue->GetReference().GetText(), "REF-1");
    EXPECT_STREQ(issue->GetWorkaround().GetText(), "Do not save");
    EXPECT_EQ(issue->GetCreationMethod(), 2);
    EXPECT_EQ(issue->GetDateEntered().GetYear(), 2001);
    ASSERT_NE(issue->GetNotifyList(), nullptr);
    ASSERT_EQ(issue->GetNotifyList()->GetCount(), 2u);
    // These lists count from 1, so this is the last of the two ids and shows that the one after
    // the "x" was kept.
    EXPECT_EQ(issue->GetNotifyList()->GetValue(2), 2);
    EXPECT_EQ(issue->GetInitialState(), upgrade.StateId("Open"));

    // Ten live events; the deleted comment is not read.
    EXPECT_EQ(issue->GetEventCount(), 10);
    // Both ASSIGN rows give events of the same definition; this takes the first of them, and the
    // next lookup passes 1 to get the second.
    const CDefectEvent* unassigned = FindEvent(*issue, upgrade.EventId("Assign"));
    ASSERT_NE(unassigned, nullptr);
    EXPECT_EQ(unassigned->GetAssignedUsers().GetCount(), 0u);
    EXPECT_STREQ(unassigned->GetNotes().GetText(), "nobody yet");
    const CDefectEvent* assigned = FindEvent(*issue, upgrade.EventId("Assign"), 1);
    ASSERT_NE(assigned, nullptr);
    ASSERT_EQ(assigned->GetAssignedUsers().GetCount(), 1u);
    EXPECT_EQ(assigned->GetAssignedUsers().GetValue(1), 2);
    EXPECT_EQ(assigned->GetUserID(), 0);

    const CDefectEvent* estimate = FindEvent(*issue, upgrade.EventId("Estimate"));
    ASSERT_NE(estimate, nullptr);
    EXPECT_DOUBLE_EQ(estimate->GetTimeSpent(), 2.5);
    EXPECT_EQ(EventValue(*estimate, upgrade.EventFieldRecordId("Estimate", 301)), "1.1");
    // A date in an event field is kept as text in its storage form, the same text the old row
    // held.
    EXPECT_EQ(EventValue(*estimate, upgrade.EventFieldRecordId("Estimate", 302)),
              "2001030100:00:00");

    const CDefectEvent* fix = FindEvent(*issue, upgrade.EventId("Fix"));
    ASSERT_NE(fix, nullptr);
    EXPECT_EQ(fix->GetUserID(), 2);
    EXPECT_DOUBLE_EQ(fix->GetTimeSpent(), 3.0);
    EXPECT_EQ(fix->GetResultingState(), upgrade.StateId("Fixed"));
    EXPECT_EQ(EventValue(*fix, upgrade.EventFieldRecordId("Fix", 301)), "F");
    EXPECT_EQ(EventValue(*fix, upgrade.EventFieldRecordId("Fix", 302)), "Y");
    EXPECT_EQ(EventValue(*fix, upgrade.EventFieldRecordId("Fix", 304)), "1.2");
    // The old resolution 4 under its new id in the fixed-resolution list.
    const std::string fixedResolution = EventValue(*fix, upgrade.EventFieldRecordId("Fix", 303));
    // The new id is given out during the upgrade, so the case does not pin it. It only asks that a
    // value was stored and that it names something other than 0.
    EXPECT_NE(fixedResolution, "<none>");
    EXPECT_NE(fixedResolution, "0");

    // From here on the events move the issue along: released, closed by the customer's
    // verification, opened again, then closed by force. Each must carry its own resulting state,
    // whatever came after it.
    const CDefectEvent* release = FindEvent(*issue, upgrade.EventId("Release to Customer Testing"));
    ASSERT_NE(release, nullptr);
    EXPECT_EQ(release->GetResultingState(), upgrade.StateId("Released to Customer Testing"));
    const CDefectEvent* verify = FindEvent(*issue, upgrade.EventId("Customer Verify"));
    ASSERT_NE(verify, nullptr);
    EXPECT_EQ(verify->GetResultingState(), upgrade.StateId("Closed (Customer Verified)"));
    const CDefectEvent* reopen = FindEvent(*issue, upgrade.EventId("Re-Open"));
    ASSERT_NE(reopen, nullptr);
    EXPECT_EQ(reopen->GetResultingState(), upgrade.StateId("Open (Re-Opened)"));
    const CDefectEvent* notes = FindEvent(*issue, upgrade.EventId("Release Notes"));
    ASSERT_NE(notes, nullptr);
    EXPECT_STREQ(notes->GetReleaseVersion().GetText(), "2.0");
    const CDefectEvent* close = FindEvent(*issue, upgrade.EventId("Force Close"));
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->GetResultingState(), upgrade.StateId("Closed"));
    const std::string closeResolution =
        EventValue(*close, upgrade.EventFieldRecordId("Force Close", 301));
    EXPECT_NE(closeResolution, "<none>");
    EXPECT_NE(closeResolution, "0");
    // The replay ends in the last state an event set.
    EXPECT_EQ(issue->GetCurrentState(), upgrade.StateId("Closed"));
    // Checked besides the state id: the issue was closed, reopened and closed again, so it must
    // count as closed once the whole run has been replayed.
    EXPECT_TRUE(issue->IsClosed());

    ASSERT_EQ(issue->GetReportedByCount(), 2);
    const CReportedByRecord* first = issue->GetReportedByRecord(1);
    EXPECT_EQ(first->GetFoundByID(), 2);
    EXPECT_STREQ(first->GetDescription().GetText(), "It crashes");
    EXPECT_STREQ(first->GetContact().GetText(), "desk");
    EXPECT_EQ(first->GetConfigID(), -3);
    EXPECT_EQ(issue->GetReportedByRecord(2)->GetConfigID(), 5);
    ASSERT_EQ(first->GetFileAttachmentCount(), 1);
    const CFileAttachment* attachment = first->GetFileAttachment(1);
    EXPECT_STREQ(attachment->GetFileName().GetText(), "crash.log");
    EXPECT_STREQ(attachment->GetArchiveFile().GetText(), "A0000030.ARC");
    EXPECT_TRUE(attachment->IsCompressed());
    // The first report's fields are the issue's own.
    EXPECT_EQ(issue->GetFoundByID(), 2);
    // Version found is not a column of the DEFECTS row; it comes from the report with OrderNum 1.
    EXPECT_STREQ(issue->GetVersionFound().GetText(), "1.0");

    // Custom fields 2 and 3 are fields 302 and 303 now; the date in its
    // storage form.
    EXPECT_STREQ(issue->GetCustomValues().GetValueText(302), "2001030400:00:00");
    EXPECT_STREQ(issue->GetCustomValues().GetValueText(303), "free");

    CDefect* quiet = upgrade.Issue(11);
    ASSERT_NE(quiet, nullptr);
    EXPECT_EQ(quiet->GetEventCount(), 0);
    // With no events there is no resulting state to take, so the issue stands in the workflow's
    // default state.
    EXPECT_EQ(quiet->GetCurrentState(), upgrade.Workflow().GetDefaultStateID());
    // Either form of "no value" will do, a missing entry or an empty text; only a leftover of the
    // unreadable date would fail.
    const char* unreadable = quiet->GetCustomValues().GetValueText(302);
    EXPECT_TRUE(unreadable == nullptr || *unreadable == '\0');
    // Exactly one: the "not a date" of issue 11. The readable date and the empty one on issue 10
    // must not add to it.
    EXPECT_EQ(Count(upgrade.Lines(), "3 Unable to convert custom date format"), 1);
}

// Gives each case an issue of its own with a single event, so the resulting state can come from
// that row alone.
TEST(NBVer20Upgrade, VerifyAndReleaseRowsSetTheirStates) {
    struct Case {
        const char* table;
        const char* kind;  // VerifyType or RelType
        const char* pass;
        const char* event;
        const char* state;
    };
    // VerifyType 2 selects the customer's event, while 0 and 1 both select the plain Verify. In
    // PassVerify "y" and "T" pass, "c" and "C" ask for the customer's verification, and what is
    // left here, "n" and the empty text, fails. The letters are tried in both cases.
    const Case cases[] = {
        {"VERIFY", "2", "y", "Customer Verify", "Closed (Customer Verified)"},
        {"VERIFY", "2", "c", "Customer Verify", "Needs Customer Verification"},
        {"VERIFY", "2", "", "Customer Verify", "Open (Verify Failed)"},
        {"VERIFY", "1", "T", "Verify", "Closed (Verified)"},
        {"VERIFY", "0", "C", "Verify", "Needs Customer Verification"},
        {"VERIFY", "1", "n", "Verify", "Open (Verify Failed)"},
        {"RELTEST", "1", "", "Release to Testing", "Released to Testing"},
    };
    Ver20Project project = BaseProject();
    // One number serves as issue id, issue number and event id, from 100 for the first case to 106
    // for the seventh.
    int32_t id = 100;
    for (const Case& c : cases) {
        const std::string issue = std::to_string(id++);
        project.Add("DEFECTS", {{"idRecord", issue}, {"DefectNum", issue}});
        std::map<std::string, std::string> row = {
            {"idRecord", issue}, {"idDefRec", issue}, {"idUser", "1"}, {"OrderNum", "1"}};
        // The kind goes into a different column for each table, and a RELTEST row has no pass flag
        // to set.
        if (std::string(c.table) == "VERIFY") {
            row["VerifyType"] = c.kind;
            row["PassVerify"] = c.pass;
        } else {
            row["RelType"] = c.kind;
        }
        project.Add(c.table, row);
    }
    Upgrade upgrade(project);
    ASSERT_TRUE(upgrade.Upgraded()) << Joined(upgrade.Lines());
    ASSERT_TRUE(upgrade.Open());
    // Starts again at the first issue, so that both loops walk the cases in the same order and
    // each issue meets its own expectation.
    id = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.event) + " " + c.pass);
        CDefect* issue = upgrade.Issue(id++);
        ASSERT_NE(issue, nullptr);
        // The event is looked up by the expected definition, so a row converted to the wrong kind
        // shows up as null here before its state is compared.
        const CDefectEvent* event = FindEvent(*issue, upgrade.EventId(c.event));
        ASSERT_NE(event, nullptr);
        EXPECT_EQ(event->GetResultingState(), upgrade.StateId(c.state));
    }
}

// Id lists of 4000 characters pass; a longer one refuses its row (and so
// the upgrade) with its Error, except the notes of a user, which are cut.
TEST(NBVer20Upgrade, LongTextsAreRefusedOrCutWithTheirLines) {
    // Two characters and 1999 times " 1" make 2 + 3998 = 4000, the longest list that passes.
    const std::string exactly = "11" + [] {
        std::string ids;
        for (int i = 0; i < 1999; ++i) {
            ids += " 1";
        }
        return ids;
    }();
    ASSERT_EQ(exactly.size(), 4000u);
    // One digit more, 4001 characters. It is still a well formed id list, so only its length can
    // be the reason for a refusal.
    const std::string over = "1" + exactly;
    struct Case {
        const char* name;
        const char* table;
        const char* column;
        std::string text;
        bool upgraded;
        // Null where no particular log line is expected.
        const char* line;
    };
    // The lines are compared letter for letter, with the differing wording of each table. Those
    // that start with 2 go with a refused upgrade, the one that starts with 3 with an upgrade that
    // still succeeds. Each ends in 9, the id of the row at fault.
    const Case cases[] = {
        {"Notify of 4000", "DEFECTS", "Notify", exactly, true, nullptr},
        {"Notify of 4001", "DEFECTS", "Notify", over, false,
         "2 The project can not be upgraded because the following record ID in the Defects "
         "table has a Notify field with more than 4K of data: 9"},
        {"detail ShowList", "RPDETL", "ShowList", over, false,
         "2 The project can not be upgraded because the following record ID in the Detail "
         "Report table has an Items To Show field with more than 4K of data: 9"},
        {"list ShowList", "RPLIST", "ShowList", over, false,
         "2 The project can not be upgraded because the following record ID in the Report List "
         "table has a Items to Show field with more than 4K of data: 9"},
        {"CommDenied", "USERGRP", "CommDenied", over, false,
         "2 The project can not be upgraded because the following record ID in the User Group "
         "table has a Commands Denied List field with more than 4K of data: 9"},
        {"user notes", "USERS", "Notes", std::string(4001, 'n'), true,
         "3 Data is being truncated in the output database.  The following record ID in the "
         "Users table had a Notes field with more than 4K of data: 9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts from a fresh project, since one refused row fails the whole upgrade
        // and would hide the outcome of the others.
        Ver20Project project = BaseProject();
        // Id 9 is not taken by the base project, not even in USERS, where user 1 already exists.
        project.Add(c.table, {{"idRecord", "9"}, {c.column, c.text}});
        Upgrade upgrade(project);
        EXPECT_EQ(upgrade.Upgraded(), c.upgraded) << Joined(upgrade.Lines());
        if (c.line != nullptr) {
            EXPECT_TRUE(Contains(upgrade.Lines(), c.line)) << Joined(upgrade.Lines());
        }
        // Only the user case has a cut text to look at. The table is compared first, so the
        // refused projects are never opened here.
        if (std::string(c.table) == "USERS" && upgrade.Open()) {
            CUserList users;
            ASSERT_TRUE(upgrade.Db().ReadAllUsersIntoUserList(&users));
            auto* user = static_cast<CUser*>(users.FindItemByRecordID(9));
            ASSERT_NE(user, nullptr);
            // One of the 4001 characters is gone: the text is cut at the limit, not dropped.
            EXPECT_EQ(user->GetNotes().GetLength(), 4000);
        }
    }
}

// Covers the tables around the issues in a single upgrade; the rows refer to each other by id, so
// users, computers, window settings and tasks have to keep their record ids.
TEST(NBVer20Upgrade, UsersGroupsSettingsTemplatesTasksAndOptions) {
    Ver20Project project = BaseProject();
    // Active but without a login name, and expected not to be global. Cy below is inactive with a
    // login name and is expected to be global, so Active is not what decides it.
    project.Add("USERS", {{"idRecord", "2"}, {"Active", "T"}, {"FirstName", "Bo"}});
    project.Add("USERS", {{"idRecord", "3"},
                          {"Active", "F"},
                          {"FirstName", "Cy"},
                          {"LoginName", Ver20LoginName("cy")},
                          {"idTestConf", "5"},
                          {"PhoneType1", "2"},
                          {"PhoneNum1", "555-1"},
                          {"EMailType", "1"},
                          {"EMailAddr", "cy@example.test"},
                          {"IsCustomer", "Y"},
                          {"Company", "Acme"}});
    project.Add("USERS", {{"idRecord", "4"}, {"FirstName", "Di"}, {"idTestConf", "6"}});
    // ConfType 1 marks a user's own computer. User 3 points at it through idTestConf, and it has
    // to end up inside that user instead of in the list of test configurations.
    project.Add("SYSCONF", {{"idRecord", "5"}, {"ConfType", "1"}, {"SysName", "Cy PC"}});
    // ConfType 0 is a shared configuration: it stays in the list under its id 6, although user 4
    // refers to it.
    project.Add("SYSCONF", {{"idRecord", "6"},
                            {"ConfType", "0"},
                            {"SysName", "Lab"},
                            {"OSName", "Unix"},
                            {"HasCDROM", "T"},
                            {"CDROMModel", "Fast"}});
    project.Add("USERGRP", {{"idRecord", "1"},
                            {"Name", "Testers"},
                            {"Desc", "The testers"},
                            {"InUsrPopup", "T"},
                            {"idDefFilt", "3"},
                            {"CommDenied", "3 5"}});
    project.Add("USERSET", {{"idRecord", "1"},
                            {"MailFlags", "1"},
                            {"NameOrder", "1"},
                            {"RecPerPage", "25"},
                            {"GrayClosed", "T"}});
    // The window and column rows name their list by this kind code written as a decimal number;
    // the same code finds the window again after the upgrade.
    const std::string issues = std::to_string(NBKindCode("dfct"));
    project.Add("WININFO", {{"idRecord", "1"},
                            {"idUser", "1"},
                            {"idList", issues},
                            {"PriSort", "3"},
                            {"SortOrder", "2"},
                            {"Filter", "12"}});
    // The rows are added against their ColOrder on purpose of the check: record 1 is the second
    // column and record 2 the first. Item 13 with width 70 must therefore come before item 3 with
    // width 40, which a reader going by record id would get wrong.
    for (const auto& [id, order, item, width] :
         {std::tuple{"1", "2", "3", "40"}, std::tuple{"2", "1", "13", "70"}}) {
        project.Add("COLINFO", {{"idRecord", id},
                                {"idUser", "1"},
                                {"idList", issues},
                                {"ColOrder", order},
                                {"idItem", item},
                                {"Width", width}});
    }
    project.Add(
        "EMAILTMP",
        {{"idRecord", "1"}, {"Desc", "Welcome"}, {"SUbject", "Hello"}, {"Template", "Dear user"}});
    project.Add("TASK", {{"idRecord", "1"},
                         {"TaskType", "2"},
                         {"Summary", "Write docs"},
                         {"idAsgToUsr", "2"},
                         {"idAsgByUsr", "1"},
                         {"dateDue", "2001050100:00:00"},
                         {"Desc", "All of them"}});
    Upgrade upgrade(project);
    ASSERT_TRUE(upgrade.Upgraded()) << Joined(upgrade.Lines());
    ASSERT_TRUE(upgrade.Open());

    CUserList users;
    ASSERT_TRUE(upgrade.Db().ReadAllUsersIntoUserList(&users));
    // Gives null for an unknown id, so every user is asserted once before its fields are read. The
    // users belong to the list above.
    const auto user = [&](int32_t id) { return static_cast<CUser*>(users.FindItemByRecordID(id)); };
    ASSERT_NE(user(1), nullptr);
    EXPECT_STREQ(user(1)->GetLoginName().GetText(), "ann");
    EXPECT_TRUE(user(1)->IsGlobal());
    EXPECT_TRUE(user(1)->IsEnabled());
    ASSERT_NE(user(2), nullptr);
    EXPECT_FALSE(user(2)->IsGlobal());
    ASSERT_NE(user(3), nullptr);
    EXPECT_TRUE(user(3)->IsGlobal());
    EXPECT_TRUE(user(3)->IsCustomer());
    EXPECT_STREQ(user(3)->GetCompany().GetText(), "Acme");
    // Phone numbers count from 0, unlike the lists here that start at 1, so this is the old
    // PhoneNum1.
    EXPECT_STREQ(user(3)->GetPhoneNumberText(0), "555-1");
    CNBString address;
    user(3)->GetEmailAddress(address);
    EXPECT_STREQ(address.GetText(), "cy@example.test");

    // The row of a user's own computer is not a test configuration of its own.
    CSystemList systems;
    ASSERT_TRUE(upgrade.Db().ReadAllSystemsIntoSystemList(&systems));
    auto* lab = static_cast<CSystem*>(systems.FindItemByRecordID(6));
    ASSERT_NE(lab, nullptr);
    // Field 6 is the operating system name and field 1, used further down, the name of the system.
    EXPECT_STREQ(lab->GetFieldText(6)->GetText(), "Unix");
    EXPECT_TRUE(lab->HasDevice(CSystem::kCdRom));
    EXPECT_STREQ(lab->GetDeviceModel(CSystem::kCdRom).GetText(), "Fast");
    // Record 5 must be gone from the shared list; the checks below find it at its owner.
    EXPECT_EQ(systems.FindItemByRecordID(5), nullptr);
    // It is Cy's own; Ann's list window arrives as 2.0 stored it.
    EXPECT_EQ(user(3)->GetSystem()->GetRecordID(), 5);
    EXPECT_STREQ(user(3)->GetSystem()->GetFieldText(1)->GetText(), "Cy PC");
    // Bo's row names no computer, so his own system is there but has an empty name.
    EXPECT_STREQ(user(2)->GetSystem()->GetFieldText(1)->GetText(), "");
    const CListWindowAttribute* window =
        user(1)->GetDisplaySettings().GetListWindowAttribute(NBKindCode("dfct"));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->GetPrimarySortField(), 3);
    EXPECT_EQ(window->GetSortOrder(), 2);
    EXPECT_EQ(window->GetFilterID(), 12);
    const CColumnAttributeList& columns = window->GetColumnAttributeList();
    // The count is asserted first because the entries are reached by position, from 1.
    ASSERT_EQ(columns.GetCount(), 2u);
    EXPECT_EQ(columns.GetAt(1)->GetColumnId(), 13);
    EXPECT_EQ(columns.GetAt(1)->GetWidth(), 70);
    EXPECT_EQ(columns.GetAt(2)->GetColumnId(), 3);
    EXPECT_EQ(columns.GetAt(2)->GetWidth(), 40);

    CUserGroupList groups;
    ASSERT_TRUE(upgrade.Db().ReadAllUserGroupsIntoUserGroupList(&groups));
    auto* group = static_cast<CUserGroup*>(groups.FindItemByRecordID(1));
    ASSERT_NE(group, nullptr);
    EXPECT_STREQ(group->GetName().GetText(), "Testers");
    EXPECT_STREQ(group->GetDescription().GetText(), "The testers");
    EXPECT_EQ(group->GetDefaultFilterId(), 3);
    // Both numbers of the text "3 5" have to be found; a result of 0 is taken as not found.
    EXPECT_TRUE(group->GetDeniedCommands().FindValue(3) != 0);
    EXPECT_TRUE(group->GetDeniedCommands().FindValue(5) != 0);

    const CUserDisplaySettings& settings = user(1)->GetDisplaySettings();
    EXPECT_EQ(settings.GetNameOrder(), 1);
    EXPECT_EQ(settings.GetRecordsPerPage(), 25);
    EXPECT_TRUE(settings.GetGreyClosed());

    CEmailTemplateList templates;
    ASSERT_TRUE(upgrade.Db().ReadEmailTemplates(&templates));
    auto* welcome = static_cast<CEmailTemplate*>(templates.FindByRecordId(1));
    ASSERT_NE(welcome, nullptr);
    EXPECT_STREQ(welcome->GetName().GetText(), "Welcome");
    // The old row has a single text for this, Desc, which fills both the name and the description
    // of the template.
    EXPECT_STREQ(welcome->GetDescription().GetText(), "Welcome");
    EXPECT_STREQ(welcome->GetSubject().GetText(), "Hello");
    EXPECT_STREQ(welcome->GetBody().GetText(), "Dear user");

    CTaskList tasks;
    ASSERT_TRUE(upgrade.Db().ReadAllTasksIntoTaskList(&tasks));
    auto* task = static_cast<CTask*>(tasks.FindItemByRecordID(1));
    ASSERT_NE(task, nullptr);
    EXPECT_STREQ(task->GetSummary().GetText(), "Write docs");
    EXPECT_EQ(task->GetAssignedToUserID(), 2);
    EXPECT_EQ(task->GetType(), 2);

    // The hours fields and the language 2.0 lacked.
    CNBDbOptions options;
    ASSERT_TRUE(upgrade.Db().ReadNBDbOptions(&options));
    ASSERT_EQ(options.GetEstimatedHoursFieldsList()->GetCount(), 1u);
    // A field of an event is addressed by one number, the event id times 65536 plus the field's
    // number, here 4 for the hours. For an event id of 2 that would be 2 * 65536 + 4 = 131076.
    EXPECT_EQ(options.GetEstimatedHoursFieldsList()->GetValue(1),
              upgrade.EventId("Estimate") * 65536 + 4);
    ASSERT_EQ(options.GetActualHoursFieldsList()->GetCount(), 1u);
    EXPECT_EQ(options.GetActualHoursFieldsList()->GetValue(1), upgrade.EventId("Fix") * 65536 + 4);
}

// The restriction of a filter's row.
const CFieldRestriction* RowRestriction(const CDefectFilter& filter, int32_t row) {
    // The restriction stays owned by its row, so the pointer is good only as long as the filter
    // list is. A row that does not exist gives null.
    const CFilterRow* found = filter.GetRow(row);
    return found != nullptr ? found->m_pRestriction.get() : nullptr;
}

// An empty result also stands for a null restriction or one of another kind, since the cast gives
// null for both. A comparison with the expected ids then fails without a crash.
std::vector<int32_t> Items(const CFieldRestriction* restriction) {
    std::vector<int32_t> ids;
    if (const auto* items = dynamic_cast<const CItemsRestriction*>(restriction)) {
        for (ArrayIndexT i = 1; i <= items->GetItemList().GetCount(); ++i) {
            ids.push_back(items->GetItemList().GetValue(i));
        }
    }
    return ids;
}

TEST(NBVer20Upgrade, RestrictTextsBecomeFilterRows) {
    // Sixteen blanks, as wide as a stored date such as 2001030400:00:00. They fill the places of
    // the two dates in filter 5.
    const std::string blank(16, ' ');
    // An entry starts with the old field code and a flag, goes on with its values and ends in "&".
    // Flag 0 means disabled: such an entry is just the two numbers, with no "&", which is why text
    // 1 goes straight on to "1,1,5,9&". A backslash keeps a comma inside a value. Old codes are
    // not always the new field keys: 4 becomes 6, 11 becomes 9 and 10 becomes 8.
    const char* const restricts[] = {
        /* 1 */ "1,0,1,1,5,9&",
        /* 2 */ "2,1,abc\\,d&",
        /* 3 */ "4,1,1 3 91 7&",
        /* 4 */ "11,1,-1 3&",
        /* 5 */ nullptr,
        /* 6 */ "16,2&",
        /* 7 */ "1,1,5,9&12,1&",
        /* 8 */ "50,1&",
        /* 9 */ "39,1,1.5,-1&",
        /* 10 */ "23,1,,&",
        /* 11 */ "5,1,4&",
    };
    Ver20Project project = BaseProject();
    for (int32_t id = 1; id <= 11; ++id) {
        // The empty slot, filter 5, is put together here because its text needs the blanks: two
        // blank dates followed by the named period 3.
        const std::string restrict = restricts[id - 1] != nullptr
                                         ? restricts[id - 1]
                                         : "10,2," + blank + "," + blank + ",3,0,0&";
        project.Add("FILTER", {{"idRecord", std::to_string(id)},
                               {"Type", "1"},
                               {"Name", "F" + std::to_string(id)},
                               {"Desc", "filter"},
                               {"idOwner", "1"},
                               {"AccessStat", "1"},
                               {"Restrict", restrict}});
    }
    Upgrade upgrade(project);
    ASSERT_TRUE(upgrade.Upgraded()) << Joined(upgrade.Lines());
    ASSERT_TRUE(upgrade.Open());
    CDefectFilterList filters;
    ASSERT_TRUE(upgrade.Db().ReadAllFiltersIntoFilterList(&filters));
    // Stands in an empty filter for an id that is not found, so a lost filter fails on its row
    // count or a null restriction instead of a null dereference.
    const auto filter = [&](int32_t id) -> const CDefectFilter& {
        static const CDefectFilter none;
        const CDefectFilter* found = filters.FindDefectFilter(id);
        return found != nullptr ? *found : none;
    };

    // A disabled entry for code 1, then the range 5 to 9.
    ASSERT_EQ(filter(1).GetRowCount(), 1);
    // The cast is part of the check: it gives null if the text was turned into a restriction of
    // another kind.
    const auto* range = dynamic_cast<const CIntRangeRestriction*>(RowRestriction(filter(1), 1));
    ASSERT_NE(range, nullptr);
    EXPECT_EQ(range->GetFieldKey(), 1);
    EXPECT_EQ(range->GetMinimum(), 5);
    EXPECT_EQ(range->GetMaximum(), 9);
    EXPECT_EQ(filter(1).GetRow(1)->m_nConnector, 2);
    EXPECT_STREQ(filter(1).GetName().GetText(), "F1");

    const auto* contains =
        dynamic_cast<const CStringContainsRestriction*>(RowRestriction(filter(2), 1));
    ASSERT_NE(contains, nullptr);
    EXPECT_EQ(contains->GetFieldKey(), 2);
    // The backslash has done its work and is gone, while the comma it protected is part of the
    // search text.
    EXPECT_STREQ(contains->GetSearchText().GetText(), "abc,d");

    // Old states 1 and 3 by their new ids; 91 and 7 have none.
    EXPECT_EQ(RowRestriction(filter(3), 1)->GetFieldKey(), 6);
    // Two of the four ids are left. Dropping 91 and 7 is silent: the warnings counted further down
    // belong to other filters.
    EXPECT_EQ(
        Items(RowRestriction(filter(3), 1)),
        (std::vector<int32_t>{upgrade.StateId("Open"), upgrade.StateId("Open (Verify Failed)")}));
    // A user list's -1 becomes -2.
    EXPECT_EQ(RowRestriction(filter(4), 1)->GetFieldKey(), 9);
    EXPECT_EQ(Items(RowRestriction(filter(4), 1)), (std::vector<int32_t>{-2, 3}));

    const auto* date = dynamic_cast<const CDateRangeRestriction*>(RowRestriction(filter(5), 1));
    ASSERT_NE(date, nullptr);
    EXPECT_EQ(date->GetFieldKey(), 8);
    EXPECT_EQ(date->GetMode(), CDateRangeRestriction::kModeNamedPeriod);
    // The blank dates do not matter here, since the mode says that the period is the named one.
    EXPECT_EQ(date->GetNamedPeriod(), 3);

    const auto* yesNo = dynamic_cast<const CBistateRestriction*>(RowRestriction(filter(6), 1));
    ASSERT_NE(yesNo, nullptr);
    // The old code 16 now points at a field of an event, packed as event id times 65536 plus 301.
    // It is the Fix field that receives AffDoc in the issue case.
    EXPECT_EQ(yesNo->GetFieldKey(), upgrade.EventId("Fix") * 65536 + 301);
    // Flag 2 in "16,2&" turns the restriction around; it needs no values after it.
    EXPECT_TRUE(yesNo->GetNegateFlag());

    // Not well formed: what came before the fault stays.
    EXPECT_EQ(filter(7).GetRowCount(), 1);
    // The first entry of filter 7 is kept, and filter 8 has nothing before its fault. The filter
    // itself still arrives, only without rows.
    EXPECT_EQ(filter(8).GetRowCount(), 0);
    // One warning for each of filters 7 and 8, so filter 10 with its two empty bounds must not be
    // counted as badly formatted.
    EXPECT_EQ(Count(upgrade.Lines(),
                    "3 The \"Restrict By\" information is not properly formatted in a defect "
                    "filter database record."),
              2);

    const auto* hours = dynamic_cast<const CDoubleRangeRestriction*>(RowRestriction(filter(9), 1));
    ASSERT_NE(hours, nullptr);
    EXPECT_EQ(hours->GetFieldKey(), upgrade.EventId("Estimate") * 65536 + 4);
    EXPECT_DOUBLE_EQ(hours->GetMinimum(), 1.5);
    // A range with both bounds empty restricts nothing, so it leaves no row.
    EXPECT_EQ(filter(10).GetRowCount(), 0);
    const std::vector<int32_t> resolutions = Items(RowRestriction(filter(11), 1));
    ASSERT_EQ(resolutions.size(), 1u);
    // The old resolution 4 under an id of the new list; the number is given out in the upgrade, so
    // only 0 is ruled out.
    EXPECT_NE(resolutions[0], 0);
}

// Reads back one report of each kind, with two for the lists, as their columns depend on what is
// listed. The old rows set no style sheet, so what the reports have of it comes from the upgrade.
TEST(NBVer20Upgrade, ReportsTakeTheirColumnsAndDefaultStyleSheets) {
    Ver20Project project = BaseProject();
    // ShowList holds record ids in a detail report, but column numbers in the list reports below.
    // Filter 3 does not exist in this project; the number is expected to be carried over as it is.
    project.Add("RPDETL", {{"idRecord", "1"},
                           {"Name", "Detail"},
                           {"Title", "All issues"},
                           {"idOwner", "1"},
                           {"AccessStat", "1"},
                           {"BrkAftItem", "T"},
                           {"PrintAll", "T"},
                           {"idFilter", "3"},
                           {"ShowList", "1 2"}});
    project.Add("RPLIST", {{"idRecord", "2"},
                           {"Name", "Issue list"},
                           {"GridLines", "T"},
                           {"TypeToShow", "0"},
                           {"ShowList", "201 2"}});
    // Same ShowList as the report above, but with TypeToShow 1 for users. Comparing the two shows
    // that the translation of a column depends on the type.
    project.Add(
        "RPLIST",
        {{"idRecord", "3"}, {"Name", "User list"}, {"TypeToShow", "1"}, {"ShowList", "201 2"}});
    project.Add("RPDIST", {{"idRecord", "4"},
                           {"Name", "Distribution"},
                           {"ReportOn", "1"},
                           {"UserAction", "1"},
                           {"ReprtByFld", "1"},
                           {"IncTotals", "T"},
                           {"datePrFrom", "2001010100:00:00"}});
    project.Add("RPTREND", {{"idRecord", "5"},
                            {"Name", "Trend"},
                            {"PerdUnits", "2"},
                            {"ReportOn", "1"},
                            {"SecndField", "1"}});
    Upgrade upgrade(project);
    ASSERT_TRUE(upgrade.Upgraded()) << Joined(upgrade.Lines());
    ASSERT_TRUE(upgrade.Open());

    CReportList details;
    ASSERT_TRUE(upgrade.Db().ReadAllDetailReportsIntoReportList(&details));
    auto* detail = static_cast<CDetailReport*>(details.FindItemByRecordID(1));
    ASSERT_NE(detail, nullptr);
    EXPECT_STREQ(detail->GetTitle().GetText(), "All issues");
    EXPECT_EQ(detail->GetFilterId(), 3);
    EXPECT_TRUE(detail->GetBreakAfterItem());
    ASSERT_EQ(detail->GetRecordIds().GetCount(), 2u);
    EXPECT_EQ(detail->GetRecordIds().GetValue(2), 2);
    EXPECT_FALSE(detail->GetStyleSheet().GetStyleName().IsEmpty());

    CReportList lists;
    ASSERT_TRUE(upgrade.Db().ReadAllListReportsIntoReportList(&lists));
    auto* issues = static_cast<CListReport*>(lists.FindItemByRecordID(2));
    ASSERT_NE(issues, nullptr);
    ASSERT_EQ(issues->GetColumns().GetCount(), 2u);
    // In a list of issues the old column 201 becomes 55, while column 2 keeps its number.
    EXPECT_EQ(issues->GetColumns().GetValue(1), 55);
    EXPECT_EQ(issues->GetColumns().GetValue(2), 2);
    EXPECT_EQ(issues->GetStyleSheet().GetDataProvider(), -1);
    auto* people = static_cast<CListReport*>(lists.FindItemByRecordID(3));
    ASSERT_NE(people, nullptr);
    // Only the first column is pinned for the user list, hence the lower bound instead of an exact
    // count.
    ASSERT_GE(people->GetColumns().GetCount(), 1u);
    // The same 201 stays unchanged here, since the list shows users and not issues.
    EXPECT_EQ(people->GetColumns().GetValue(1), 201);

    CReportList distributions;
    ASSERT_TRUE(upgrade.Db().ReadAllDistribReportsIntoReportList(&distributions));
    auto* distribution = static_cast<CDistribReport*>(distributions.FindItemByRecordID(4));
    ASSERT_NE(distribution, nullptr);
    EXPECT_TRUE(distribution->GetIncludeTotals());
    EXPECT_EQ(distribution->GetDateFrom().GetYear(), 2001);
    EXPECT_EQ(distribution->GetStyleSheet().GetDataProvider(), -1);
    CReportList trends;
    ASSERT_TRUE(upgrade.Db().ReadAllTrendReportsIntoReportList(&trends));
    auto* trend = static_cast<CTrendReport*>(trends.FindItemByRecordID(5));
    ASSERT_NE(trend, nullptr);
    EXPECT_EQ(trend->GetPeriodUnits(), 2);
    EXPECT_EQ(trend->GetStyleSheet().GetDataProvider(), -1);
}

// In place into PostgreSQL: the issue's rows land in the relational tables.
TEST(NBVer20Upgrade, InPlaceIntoPostgres) {
    nb_builder_test::NBPgBuildTarget pg;
    ASSERT_TRUE(pg.Ok()) << pg.Error();
    // The target is found through the shared pool, so its definition has to be in there before the
    // upgrade runs.
    ASSERT_TRUE(GetDBConnectionPool().AddRDBMSConnection(*pg.Definition()));
    // Owned here and handed on as a bare pointer, so it has to live until the upgrade is over.
    std::unique_ptr<CNBProjectInfo> info = nb_builder_test::MakeProjectInfo("Upgraded 2.0");
    NBTempFolder temp;
    // The slash at the end is needed, because file names are appended directly, as in the last
    // check of this case.
    const std::string dir = temp.Root() + "/P/";
    fs::create_directories(dir);
    WriteVer20Project(dir, IssueProject());
    // Starts after the old project is written, so that the captured lines are those of the
    // upgrade.
    nb_log_test::LogCapture log;
    CNBProjectInfo sourceInfo;
    // Source and target name the same folder, which is what makes this an upgrade in place. The
    // source is native and has no database definition; the target carries the one for PostgreSQL.
    CNBProjCreateParam source(kConnectionTypeNative, dir.c_str(), nullptr, &sourceInfo);
    CNBProjCreateParam target(kConnectionTypeODBC, dir.c_str(), pg.Definition(), info.get());
    CProDbConverter converter;
    const bool upgraded = converter.PerformUpgrade(&source, &target, nullptr, false, 5);
    // Comes before the assertion on the result: a failed ASSERT leaves the function at once, and
    // the entry would stay in the shared pool for later cases.
    GetDBConnectionPool().RemoveRDBMSConnection(pg.Definition()->GetRecordID());
    ASSERT_TRUE(upgraded) << Joined(log.Lines());
    EXPECT_EQ(pg.Value("SELECT COUNT(*) FROM DEFECTS"), "2");
    // The nine old event tables end up in one, tied to the issue by ParentID. Eleven rows less the
    // deleted comment make ten.
    EXPECT_EQ(pg.Value("SELECT COUNT(*) FROM DEFECTEVTS WHERE ParentID = 10"), "10");
    // The same value as in the native upgrade: field 2 is now 302 and the date is in its storage
    // form.
    EXPECT_EQ(pg.Value("SELECT CustValue FROM CUSTMVAL WHERE idDefRec = 10 AND idCustRec = 302"),
              "2001030400:00:00");
    // Estimate 301 and 302, Fix 301 to 304, Force Close 301.
    EXPECT_EQ(pg.Value("SELECT COUNT(*) FROM CSTDEVTVAL"), "7");
    EXPECT_EQ(pg.Value("SELECT COUNT(*) FROM REPORTBY WHERE idDefRec = 10"), "2");
    EXPECT_EQ(pg.Value("SELECT COUNT(*) FROM ATTACHMT"), "1");
    // The old table files are not lost in an upgrade in place; they are found in the subfolder
    // "old" of the project.
    EXPECT_TRUE(fs::exists(dir + "old/DEFECTS.NBT"));
}

}  // namespace nb_ver20_upgrade_test

// Edge cases of the issue element and of the fixed-line blocks.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "common/adv_dynamic_array.h"
#include "common/files/mem_file.h"
#include "common/time/time_zone_test_support.h"
#include "model/defects/defect_test_support.h"
#include "model/fields/field_definition.h"
#include "model/items/custom_value.h"
#include "model/items/defect_history_event.h"
#include "model/items/file_attachment.h"
#include "model/items/reported_by.h"
#include "model/links/link_manager_test_support.h"
#include "model/reports/data/report_test_project.h"
#include "model/rules/notify_rule.h"
#include "server/cache/xml/xml_output_file.h"

namespace {

using nb_report_test::MakeIdArray;

// These tests put edge-case data into a small report project, run CXMLOutputFile on one record and
// compare the bytes it leaves in a memory file. Most go through Issue(), which empties the file,
// builds a writer limited to one issue and returns the output as text. That helper has two modes:
// a fragment limited to listed fields, with line breaks and tabs, and report data, which adds
// field labels and runs its elements together. Expected texts spell out each line break and tab,
// so a change in the writer's layout shows here as well as a change in content.
class XMLDefectElementTest : public ::testing::Test {
protected:
    // The notification rule test builds its own writer and never calls Issue(), so the file has to
    // be open before any test body starts.
    void SetUp() override { ASSERT_TRUE(file.Open(kNBOpenEmpty)); }

    // One issue in fragment mode limited to the fields, or in report-data
    // mode without a limit.
    std::string Issue(int32_t recordId, std::initializer_list<int32_t> fields,
                      bool reportData = false, bool history = false) {
        // Opening with kNBOpenEmpty again drops the previous output, so a test can call Issue()
        // several times and see just the latest text.
        EXPECT_TRUE(file.Open(kNBOpenEmpty));
        const auto ids = MakeIdArray({recordId});
        // An empty field list is still a list: in fragment mode Issue(101, {}) excludes each
        // element that carries a field number, whereas report data passes null and excludes none.
        // Both arrays are locals that outlive the writer, which works with the pointers it is
        // given.
        const auto included = MakeIdArray(fields);
        CXMLOutputFile writer(&file, project, ids.get(), history, nullptr,
                              reportData ? nullptr : included.get(), nullptr, nullptr, reportData,
                              reportData ? project.User(1) : nullptr, !reportData);
        EXPECT_EQ(writer.WriteDefects(), 1);
        // The depth is back at zero only if each opened element was closed again, which catches a
        // missing end tag even where a test compares part of the text.
        EXPECT_EQ(writer.GetDepth(), 0);
        // The length is passed explicitly, because the file's bytes are raw data that need not end
        // in a null character.
        return std::string(reinterpret_cast<const char*>(file.GetBytes()),
                           static_cast<size_t>(file.GetLength()));
    }

    // The test framework builds a new fixture for each test, so changes to issues, users or links
    // in this project do not reach the next test.
    nb_report_test::NBReportTestProject project;
    CNBMemFile file;
};

TEST_F(XMLDefectElementTest, AttachmentLinesGiveSizeAndCodes) {
    CReportedByRecord* record = project.Issue(101)->GetReportedByRecord(1);
    // The three sizes sit around the changes of unit. 99999 is still printed in full, 100000 /
    // 1024 = 97.6 becomes 97K, and 10000000 / 1048576 = 9.5 becomes 9MB, so fractions are cut off
    // and not rounded.
    const uint32_t sizes[] = {99999, 100000, 10000000};
    for (uint32_t size : sizes) {
        auto attachment = nb_defect_test::MakeAttachment(static_cast<int32_t>(size), "a.bin");
        attachment->SetFileSize(size);
        attachment->SetMacCreator(NBKindCode("ABCD"));
        attachment->SetMacType(NBKindCode("TEXT"));
        record->AddFileAttachment(std::move(attachment));
    }
    // A deleted attachment stays in the record's list but must leave no line, so its name is
    // absent from the expected text.
    auto gone = nb_defect_test::MakeAttachment(7, "gone.bin");
    gone->SetDeleted(true);
    record->AddFileAttachment(std::move(gone));
    auto line = [](const char* size) {
        return std::string(
                   "\t\t\t<attachment name=\"a.bin\" last-modified=\"Never\" "
                   "creator=\"ABCD\" type=\"TEXT\" size=\"") +
               size + "\"/>\r\n";
    };
    // The start tags bring their own line break and indent in front, while the attachment lines
    // carry fixed tabs and a line break behind. That is why the end tags follow the last
    // attachment without any indent.
    EXPECT_EQ(Issue(101, {45}), "\r\n<defect>\r\n\t<reported-by-record>" + line("99999") +
                                    line("97K") + line("9MB") + "</reported-by-record></defect>");
}

TEST_F(XMLDefectElementTest, EventAuthorAndAssignmentContainers) {
    CDefect* issue = project.Issue(102);
    CDefectEvent* assign = issue->GetEvent(1);
    // User id -2 stands for the system user, which WriteUserElement names just in report data; a
    // fragment gets the empty name pair, as for an unknown user.
    assign->SetUserID(-2);
    assign->SetAssignedUsers(CAdvDynamicArray(4));
    // A field of an event is keyed by the event type in the upper 16 bits and the field number in
    // the lower ones: type 1 with field 1 gives 65537, and with field 6 gives 65542.
    const int32_t author = (1 << 16) + 1;
    const int32_t assigned = (1 << 16) + 6;
    // The system user has no name outside report data; an assigning event
    // without assignees keeps its container.
    EXPECT_EQ(Issue(102, {author, assigned}),
              "\r\n<defect>\r\n\t<defect-event>"
              "\r\n\t\t<event-name>Assign</event-name>"
              "\r\n\t\t<event-author><last-name/><first-name/></event-author>"
              "\r\n\t\t<event-assigned-to></event-assigned-to></defect-event></defect>");
    // The same event in report data shows the other branch: the last name is "System" and the
    // first name is an open and close pair around nothing, not the short form used in the
    // fragment.
    const std::string report = Issue(102, {}, true);
    EXPECT_NE(report.find("\"><last-name>System</last-name><first-name></first-name>"
                          "</event-author>"),
              std::string::npos)
        << report;
    // An element without a label or field number still gets the attribute, and the separator rule
    // turns its empty label into a single blank.
    EXPECT_NE(report.find("<defect-event field-label=\" \" include-in-release-notes=\"no\" "
                          "information-only=\"no\">"),
              std::string::npos)
        << report;
    EXPECT_NE(report.find("\t\t\t<event-date-seconds>20260113</event-date-seconds>\r\n"),
              std::string::npos)
        << report;
}

TEST_F(XMLDefectElementTest, CustomValuesByType) {
    // Report times may be formatted in the local zone, so the zone is pinned to UTC to keep 13:05
    // printed as 1:05 PM wherever the test runs.
    CNBScopedTimeZone zone("UTC");
    CCustomValueList* values = project.Issue(101)->GetCustomValueList();
    values->SetValue(302, "Y");
    // Fields 303 and 305 are both set to an empty text, to show that the outcome depends on the
    // field's type and not on the value alone.
    values->SetValue(303, "");
    values->SetValue(305, "");
    values->SetValue(301, "9");  // no such pop-up item
    // A date writes its line even when empty; an empty text and an unknown
    // item write none.
    EXPECT_EQ(Issue(101, {301, 302, 303, 305}),
              "\r\n<defect>"
              "\t\t<custom-field-value field-name=\"Regression\" field-value=\"true\"/>\r\n"
              "\t\t<custom-field-value field-name=\"Due Date\" field-value=\"\"/>\r\n"
              "</defect>");
    // In report data every issue field has a line in position order.
    values->SetValue(304, "2026021013:05:00");
    // Report data differs from the fragment in two ways: the check box reads "yes" instead of
    // "true", and fields without a usable value, such as the unknown pop-up item 9, keep a line
    // with an empty value.
    const std::string report = Issue(101, {}, true);
    const std::string lines = report.substr(report.find("\t\t<custom-field-value"));
    EXPECT_EQ(lines.substr(0, lines.find("<reported-by-record")),
              "\t\t<custom-field-value field-name=\"Platform\" field-value=\"\"/>\r\n"
              "\t\t<custom-field-value field-name=\"Regression\" field-value=\"yes\"/>\r\n"
              "\t\t<custom-field-value field-name=\"Due Date\" field-value=\"\"/>\r\n"
              "\t\t<custom-field-value field-name=\"Seen At\" "
              "field-value=\"2/10/2026 1:05 PM\"/>\r\n"
              "\t\t<custom-field-value field-name=\"Notes2\" field-value=\"\"/>\r\n"
              "<scc-file-list field-label=\"Source Files: \"></scc-file-list>");
}

// An event's custom value goes by its field definition's record id (Assign's
// Cause: field 301, record 9006); a value under the field's number names
// no field of the event.
TEST_F(XMLDefectElementTest, EventCustomValuesGoByTheDefinitionsRecordId) {
    // These definitions give Assign's Cause an item with id 4 named "Typo", which is the text
    // looked for when the value is found.
    project.Lookup().SetFieldDefinitions(nb_lookup_test::MakeTestProjectFieldsWithCauseItem(),
                                         true);
    const std::string line =
        "<custom-field-value field-name=\"Assign Cause\" field-value=\"Typo\"/>";
    for (const int32_t key : {9006, 301}) {
        CCustomValueList& values = project.Issue(102)->GetEvent(1)->GetCustomValueList();
        // Without emptying the list, the value stored under 9006 in the first pass would still be
        // there in the second and 301 would seem to work.
        values.EmptyListAndDeleteContents();
        values.SetValue(key, "4");
        // The inclusion limit uses the field number 301 in both passes, so what differs between
        // them is the key of the stored value.
        const std::string fragment = Issue(102, {MakeFieldKey(1, 301)});
        EXPECT_EQ(fragment.find(line) != std::string::npos, key == 9006) << key << fragment;
    }
}

TEST_F(XMLDefectElementTest, HistoricalEventsNameOnlyKnownUsers) {
    CDefect* issue = project.Issue(101);
    auto known = std::make_unique<CDefectHistoryEvent>();
    known->SetUserId(1);
    CHVDateTime when;
    // The time of day is given in seconds: 13 * 3600 + 5 * 60 = 47100, which is printed as 1:05
    // PM.
    when.SetDateAndSeconds(2026, 2, 10, 13 * 3600 + 5 * 60);
    known->SetDate(when);
    known->SetText("Imported");
    issue->AddHistoryEvent(std::move(known));
    auto stranger = std::make_unique<CDefectHistoryEvent>();
    // No user has id 77, so this event's line carries no name attributes. Its text also holds a
    // line break and quotes: the break stays as it is inside the attribute and the quotes become
    // &quot;.
    stranger->SetUserId(77);
    stranger->SetText("Line one\r\nline \"two\"");
    issue->AddHistoryEvent(std::move(stranger));
    EXPECT_EQ(Issue(101, {1}, false, true),
              "\r\n<defect>\r\n\t<defect-number>1</defect-number>"
              "\t\t<historical-event date=\"2/10/2026 1:05 PM\" last-name=\"Lovelace\" "
              "first-name=\"Ada\" information=\"Imported\"/>\r\n"
              "\t\t<historical-event information=\"Line one\r\nline &quot;two&quot;\"/>\r\n"
              "</defect>");
    // With history switched off, the same issue gives just its number, although both events are
    // still attached to it.
    EXPECT_EQ(Issue(101, {1}), "\r\n<defect>\r\n\t<defect-number>1</defect-number></defect>");
}

TEST_F(XMLDefectElementTest, LinksOfReportDataNameTheOtherItems) {
    CNBScopedTimeZone zone("UTC");
    // Issue 101 is the parent of 102 and 103, so a report on 101 has to look at the link from the
    // parent's side.
    auto link = nb_link_test::ParentLink(1, 2001, 101, {102, 103});
    // The angle brackets are escaped twice in report data, first as HTML and then as XML: <x>
    // becomes &lt;x&gt; and then &amp;lt;x&amp;gt;. The title of issue 103 takes the same path.
    link->SetComment("see <x>");
    auto created = std::make_unique<CLinkHistoryItem>();
    created->SetFirstName("Ada");
    created->SetLastName("Lovelace");
    CHVDateTime when;
    when.SetDateAndSeconds(2026, 2, 10, 13 * 3600 + 5 * 60);
    created->SetDate(when);
    link->AddHistoryItem(std::move(created));
    ASSERT_TRUE(project.linkManager.AddLink(std::move(link)));
    // The related items take number and title from the link manager's item information, so the
    // values are set there and not on the issues themselves.
    project.linkManager.FindItemInfo(kItemKindDefect, 102)->SetNumber(2);
    project.linkManager.FindItemInfo(kItemKindDefect, 102)->SetTitle("Slow search");
    project.linkManager.FindItemInfo(kItemKindDefect, 103)->SetNumber(3);
    project.linkManager.FindItemInfo(kItemKindDefect, 103)->SetTitle("Wrong <total>");

    const std::string text = Issue(101, {}, true);
    // The expected text ends after the closing tag, which is 14 characters long; hence the 14
    // added to its position below.
    const size_t at = text.find("<defect-link>");
    ASSERT_NE(at, std::string::npos) << text;
    // The issue is the parent: only its children, each a "Child".
    EXPECT_EQ(text.substr(at, text.find("</defect-link>") + 14 - at),
              "<defect-link>"
              "<link-definition field-label=\"Link Definition: \">Duplicate</link-definition>"
              "<link-created-by field-label=\"Created By: \">Ada Lovelace</link-created-by>"
              "<link-date-created field-label=\"Date: \">2/10/2026 1:05 PM</link-date-created>"
              "<link-comment field-label=\"Comment: \">see &amp;lt;x&amp;gt;</link-comment>"
              "<related-items field-label=\"Related Items: \">"
              "<related-item><relation field-label=\"Relation: \">Child</relation>"
              "<defect-number field-label=\"Number: \">2</defect-number>"
              "<summary field-label=\"Summary: \">Slow search</summary>"
              "<defect-status field-label=\"Status: \"></defect-status></related-item>"
              "<related-item><relation field-label=\"Relation: \">Child</relation>"
              "<defect-number field-label=\"Number: \">3</defect-number>"
              "<summary field-label=\"Summary: \">Wrong &amp;lt;total&amp;gt;</summary>"
              "<defect-status field-label=\"Status: \"></defect-status></related-item>"
              "</related-items></defect-link>");
    // Outside report data there are no links.
    EXPECT_EQ(Issue(101, {}).find("defect-link"), std::string::npos);
}

TEST_F(XMLDefectElementTest, NotificationRuleListOfADeletedStateIsLeftOut) {
    CNotifyRulesManager& rules = project.User(1)->GetNotifyRules();
    auto add = [&](int32_t type, int32_t option, const char* name, int32_t filter, int32_t mail) {
        auto rule = std::make_unique<CNotifyRule>();
        rule->SetRuleType(type);
        rule->SetTypeOption(option);
        rule->SetName(name);
        rule->SetFilterId(filter);
        rule->SetEmailTemplateId(mail);
        rules.AddRule(std::move(rule));
    };
    // Type 1 goes with a state id as its option, and 2 is written as the state name "Assigned".
    // Filter id 0 means no filter, which gives notifyrulenotfiltered="true" and a blank content
    // line.
    add(1, 2, "Mine & yours", 0, 1);
    // State 99 does not exist in the project, so the whole list for this option is dropped,
    // including the rule in it.
    add(1, 99, "Lost state", 0, 1);
    // For type 2 the option is written as the plain number 0. Mail template 77 is unknown, so the
    // rule stays but has no emailtemplate element.
    add(2, 0, "Closed ones", nb_report_test::kClosedFilterId, 77);
    const auto ids = MakeIdArray({1});
    // This is the plain export, neither report data nor fragment, and it has no field limit and no
    // rights object, so nothing is held back on those grounds.
    CXMLOutputFile writer(&file, project, ids.get(), false, nullptr, nullptr, nullptr, nullptr,
                          false, nullptr, false);
    ASSERT_EQ(writer.WriteUsers(), 1);
    const std::string text(reinterpret_cast<const char*>(file.GetBytes()),
                           static_cast<size_t>(file.GetLength()));
    const size_t at = text.find("\t<notifyrulesmgr>");
    ASSERT_NE(at, std::string::npos) << text;
    const std::string end = "\t</notifyrulesmgr>\r\n";
    EXPECT_EQ(text.substr(at, text.find(end) + end.size() - at),
              "\t<notifyrulesmgr>\r\n"
              "\t\t<notifyrulelist notifyrulelisttype=\"1\" notifyrulelisttypeoption=\"Assigned\">"
              "\r\n"
              "\t\t\t<notifyrule>\r\n"
              "\t\t\t\t<notifyrulename>\r\n\t\t\t\t\tMine &amp; yours\r\n"
              "\t\t\t\t</notifyrulename>\r\n"
              "\t\t\t\t<notifyrulefilter notifyrulenotfiltered=\"true\">\r\n\t\t\t\t\t\r\n"
              "\t\t\t\t</notifyrulefilter>\r\n"
              "\t\t\t\t<emailtemplate>\r\n\t\t\t\t\tNotice\r\n\t\t\t\t</emailtemplate>\r\n"
              "\t\t\t\t<onlynotifyifassigned value=\"false\"/>\r\n"
              "\t\t\t\t<notifyofownchanges value=\"true\"/>\r\n"
              "\t\t\t</notifyrule>\r\n"
              "\t\t</notifyrulelist>\r\n"
              "\t\t<notifyrulelist notifyrulelisttype=\"2\" notifyrulelisttypeoption=\"0\">\r\n"
              "\t\t\t<notifyrule>\r\n"
              "\t\t\t\t<notifyrulename>\r\n\t\t\t\t\tClosed ones\r\n"
              "\t\t\t\t</notifyrulename>\r\n"
              "\t\t\t\t<notifyrulefilter notifyrulenotfiltered=\"false\">\r\n"
              "\t\t\t\t\tClosed\r\n\t\t\t\t</notifyrulefilter>\r\n"
              "\t\t\t\t<onlynotifyifassigned value=\"false\"/>\r\n"
              "\t\t\t\t<notifyofownchanges value=\"true\"/>\r\n"
              "\t\t\t</notifyrule>\r\n"
              "\t\t</notifyrulelist>\r\n"
              "\t</notifyrulesmgr>\r\n");
}

TEST_F(XMLDefectElementTest, ReportStatusFollowsTheReportUsersSetting) {
    auto status = [this](bool withAssignment) {
        // The setting is changed on user 1, the same user Issue() passes to the writer as the
        // report user.
        project.User(1)->GetDisplaySettings().SetAssignmentInStatus(withAssignment);
        const std::string text = Issue(106, {}, true);
        const size_t at = text.find("<defect-status");
        return text.substr(at, text.find("</defect-status>", at) - at);
    };
    // The project-wide setting starts as false, so an assignee in the first text can come only
    // from the user's own setting.
    project.Lookup().SetShowAssignmentInState(false);
    const std::string with = status(true);
    const std::string without = status(false);
    // "Stone" is the assignee's name in the status of issue 106: present when the user asks for
    // assignments and absent otherwise.
    EXPECT_NE(with.find("Stone"), std::string::npos) << with;
    EXPECT_EQ(without.find("Stone"), std::string::npos) << without;
    // The report follows the user's choice without leaving it behind in the shared lookup, which
    // other readers of the project also use.
    EXPECT_FALSE(project.Lookup().ShowsAssignmentInState());
}

}  // namespace

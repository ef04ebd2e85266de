/*
 * Checks which records a detail report selects for a user, what it refuses, and what it writes as
 * XML, HTML and wire bytes. The fixture's Selected wraps a report definition in fresh report data,
 * prepares it for one user against a shared test project and answers the record ids in list order.
 * Several tests go on with the prepared data that Selected leaves in the fixture. Others build
 * their own data so that they can set an item list, a flag or a faulty buffer first.
 */
#include "model/reports/data/detail_report_data.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/files/mem_file.h"
#include "common/log_test_support.h"
#include "common/req_buffer.h"
#include "common/test_support.h"
#include "common/wire_test_builder.h"
#include "model/fields/field_security.h"
#include "model/reports/data/report_test_project.h"
#include "model/reports/report.h"

namespace {

using nb_report_test::NBReportTestProject;

using nb_log_test::LogCapture;

// Makes preparation throw from inside: a report that shows users asks for the user list, and the
// exception must end as a false answer and a log line.
class ThrowingProject : public NBReportTestProject {
public:
    CUserList& GetUserList() override { throw std::runtime_error("gone"); }
};

// An empty id list turns print-all on, so a definition with a choice of no records cannot be made
// here. A filter id of 0 means the report has no filter.
std::unique_ptr<CDetailReport> MakeDetailReport(int16_t contents, std::vector<int32_t> ids = {},
                                                int32_t filterId = 0) {
    auto report = std::make_unique<CDetailReport>();
    report->SetTitle("Details");
    report->SetTypeToShow(contents);
    report->SetFilterId(filterId);
    report->SetPrintAll(ids.empty());
    report->SetShowList(nb_report_test::MakeIdArray(ids));
    return report;
}

// List positions start at 1. A null list gives an empty vector, just as an empty list does, so
// tests that care about the difference check the pointer themselves.
std::vector<int32_t> Ids(const CItemToZazizList* list) {
    std::vector<int32_t> ids;
    for (ArrayIndexT i = 1; list && i <= list->GetCount(); ++i) {
        ids.push_back(list->GetItemAt(i)->GetRecordID());
    }
    return ids;
}

class DetailReportDataTest : public ::testing::Test {
protected:
    // The record ids the report selects for the user; {-1} when it fails.
    std::vector<int32_t> Selected(std::unique_ptr<CDetailReport> report, int32_t userId) {
        // The data of an earlier call is destroyed here, so a list pointer taken from it must not
        // be used after another call.
        data = std::make_unique<CNBItemDetailReportData>(std::move(report));
        if (!data->PrepareReportData(userId, &project, &project.Lookup(), nullptr, nullptr)) {
            // No test record has the id -1, so a failed preparation cannot be mistaken for a
            // selection that came out empty.
            return {-1};
        }
        return Ids(data->GetItemList());
    }

    // Declared before the data and so destroyed after it: the working list of the data refers to
    // records it does not own.
    NBReportTestProject project;
    std::unique_ptr<CNBItemDetailReportData> data;
};

TEST_F(DetailReportDataTest, AllIssuesPassTheFilterAndTheGroupRestriction) {
    struct Case {
        int32_t user;
        int32_t filter;
        std::vector<int32_t> ids;
    };
    // The report filter and the group restriction are joined. User 3 may see 103 and 106, the
    // Closed filter keeps 103, and so 103 is left. Issue 105 is missing even for user 1 because it
    // is deleted.
    const Case cases[] = {
        {1, 0, {101, 102, 103, 104, 106}},
        {2, 0, {101, 103, 106}},
        {3, 0, {103, 106}},
        {1, nb_report_test::kClosedFilterId, {103}},
        {3, nb_report_test::kClosedFilterId, {103}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Selected(MakeDetailReport(kReportShowDefects, {}, c.filter), c.user), c.ids)
            << c.user << " " << c.filter;
    }
}

TEST_F(DetailReportDataTest, ChosenIssuesIgnoreTheReportFilterButNotTheGroup) {
    // 105 is deleted and 999 unknown; the Closed filter would keep only 103.
    const std::vector<int32_t> chosen = {104, 101, 103, 999, 105, 106};
    struct Case {
        int32_t user;
        std::vector<int32_t> ids;
    };
    // The chosen order must survive: 104 comes before 101 for user 1. For user 2 the group drops
    // 104 and the others keep their places. Had the Closed filter applied, user 1 would get 103
    // alone.
    const Case cases[] = {
        {1, {104, 101, 103, 106}},  // in the order chosen
        {2, {101, 103, 106}},       // group filter: high priority
        {3, {103, 106}},            // found by Carla
    };
    for (const Case& c : cases) {
        EXPECT_EQ(
            Selected(MakeDetailReport(kReportShowDefects, chosen, nb_report_test::kClosedFilterId),
                     c.user),
            c.ids)
            << c.user;
    }
}

TEST_F(DetailReportDataTest, OtherRecordKinds) {
    struct Case {
        int16_t contents;
        std::vector<int32_t> chosen;
        std::vector<int32_t> ids;
    };
    // A choice is checked against the record kind as well as for existence: 5 and 2 chosen as
    // customers leave 5, because 2 is a user. The groups come as 3, 1, 2, which shows that they
    // are not listed by record id.
    const Case cases[] = {
        {kReportShowUsers, {}, {1, 2, 4}},
        {kReportShowUsers, {4, 3, 6, 1}, {4, 1}},  // a customer and a deleted user skipped
        {kReportShowCustomers, {}, {3, 5}},
        {kReportShowCustomers, {5, 2}, {5}},
        {kReportShowUserGroups, {}, {3, 1, 2}},
        {kReportShowTestConfigs, {}, {1, 2}},
        {kReportShowTestConfigs, {3, 2}, {2}},
        // No selection on the server for these.
        {kReportShowFilters, {}, {-1}},
        {kReportShowReports, {}, {-1}},
        {kReportShowTasks, {}, {-1}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Selected(MakeDetailReport(c.contents, c.chosen), 1), c.ids) << c.contents;
    }
}

TEST_F(DetailReportDataTest, GroupsAreRestrictedForAGroupLackingRight13) {
    // User 3 is the one whose group lacks the right. User 0 and the unknown user 999 must leave
    // the flag at 0 and still prepare successfully.
    const std::pair<int32_t, int32_t> cases[] = {{3, 1}, {1, 0}, {2, 0}, {0, 0}, {999, 0}};
    for (const auto& [user, flag] : cases) {
        CNBItemDetailReportData groups(MakeDetailReport(kReportShowUserGroups));
        // Starts from a value that is neither 0 nor 1, so the test also proves that preparation
        // writes the flag when there is no restriction.
        groups.SetRestrictionFlag(7);
        ASSERT_TRUE(groups.PrepareReportData(user, &project, &project.Lookup(), nullptr, nullptr));
        EXPECT_EQ(groups.GetRestrictionFlag(), flag) << user;
    }
}

TEST_F(DetailReportDataTest, ReceivedIssuesAreJudgedOnTheCachedOnes) {
    // Copies of 101, 102 (made to look high priority) and 104, as a client sends them.
    auto sent = std::make_unique<CDefectList>();
    // Every copy claims priority 1, which would pass the high-priority group filter of user 2. The
    // cached issues decide instead: 101 stays, 102 and 104 go.
    for (int32_t id : {101, 102, 104}) {
        auto copy = std::make_unique<CDefect>();
        copy->SetRecordID(id);
        copy->SetPriorityID(1);
        sent->AppendItem(reinterpret_cast<ListValue>(copy.release()));
    }
    CNBItemDetailReportData received(MakeDetailReport(kReportShowDefects));
    // With true the data takes the list over, which is why the unique pointer is released in the
    // same call.
    received.SetItemList(sent.release(), true);
    ASSERT_TRUE(received.PrepareReportData(2, &project, &project.Lookup(), nullptr, nullptr));
    EXPECT_EQ(Ids(received.GetItemList()), (std::vector<int32_t>{101}));

    // Other kinds are used as they come.
    auto users = std::make_unique<CUserList>();
    // The user has no record id, so it could not be found in the project. That it is still there
    // afterwards shows that received users are not matched against the cache.
    users->AddItem(new CUser);
    CNBItemDetailReportData sentUsers(MakeDetailReport(kReportShowUsers));
    sentUsers.SetItemList(users.release(), true);
    ASSERT_TRUE(sentUsers.PrepareReportData(3, &project, &project.Lookup(), nullptr, nullptr));
    EXPECT_EQ(sentUsers.GetItemList()->GetCount(), 1u);

    // Issues sent under another contents kind would skip the group restriction.
    auto issues = std::make_unique<CDefectList>();
    // The list is empty, so the refusal rests on the list's kind differing from the definition's
    // contents and not on a record in it.
    CNBItemDetailReportData mismatched(MakeDetailReport(kReportShowUsers));
    mismatched.SetItemList(issues.release(), true);
    EXPECT_FALSE(mismatched.PrepareReportData(3, &project, &project.Lookup(), nullptr, nullptr));
}

TEST_F(DetailReportDataTest, FailuresAnswerFalse) {
    CNBItemDetailReportData none;
    EXPECT_FALSE(none.PrepareReportData(1, &project, &project.Lookup(), nullptr, nullptr));
    // A report of another type is refused like a missing one, because the data needs a detail
    // definition to know what to select.
    CNBItemDetailReportData wrong(std::make_unique<CListReport>());
    EXPECT_FALSE(wrong.PrepareReportData(1, &project, &project.Lookup(), nullptr, nullptr));
    CNBItemDetailReportData detail(MakeDetailReport(kReportShowUsers));
    EXPECT_FALSE(detail.PrepareReportData(1, nullptr, &project.Lookup(), nullptr, nullptr));
    EXPECT_FALSE(detail.PrepareReportData(1, &project, nullptr, nullptr, nullptr));
    // The failed calls above must leave the definition in place, so both kinds can still be asked
    // for.
    EXPECT_EQ(detail.GetReportKind(), kReportKindDetail);
    EXPECT_EQ(detail.GetContentsKind(), kReportShowUsers);

    // Installed after the earlier failures, and the whole vector is compared: the exception must
    // give exactly this one line.
    LogCapture log;
    ThrowingProject broken;
    EXPECT_FALSE(detail.PrepareReportData(1, &broken, &broken.Lookup(), nullptr, nullptr));
    EXPECT_EQ(
        log.Lines(),
        (std::vector<std::string>{"2 Exception encountered in Detail report PrepareReportData"}));
}

TEST_F(DetailReportDataTest, XmlDrivesTheRecordWriterByContents) {
    const std::pair<int16_t, const char*> cases[] = {
        {kReportShowDefects, "Defects"},
        {kReportShowUsers, "Users"},
        {kReportShowUserGroups, "UserGroups"},
        {kReportShowTestConfigs, "TestConfigs"},
        {kReportShowCustomers, "Customers"},
        {kReportShowFilters, "Filters"},
        {kReportShowReports, "Reports"},
        {kReportShowTasks, "Tasks"},
        {5, nullptr},
    };
    CFieldSecurityList fieldSecurity;
    CFieldSecurityList* security = &fieldSecurity;
    for (const auto& [contents, written] : cases) {
        // The project is shared by the cases and its writer calls add up, so they are cleared
        // before each one.
        project.writerCalls.clear();
        auto report = MakeDetailReport(contents);
        report->SetBreakAfterItem(contents == kReportShowUsers);
        CNBItemDetailReportData detail(std::move(report));
        // Filters, reports and tasks have no selection on the server and would fail the assertion.
        // They are written unprepared, and the writer must then get a null item list.
        if (contents <= kReportShowCustomers) {
            ASSERT_TRUE(detail.PrepareReportData(1, &project, &project.Lookup(), nullptr, nullptr));
        }
        CNBMemFile file;
        detail.WriteXML(&file, project.User(1), "/schemas/", &project.Lookup(), security, &project,
                        42);
        std::vector<std::string> expected = {"Create"};
        // The contents value without a record section must still be closed with totals and footer.
        // For users the expected calls are Create, Users, Totals, FileFooter.
        if (written) {
            expected.push_back(written);
        }
        expected.push_back("Totals");
        expected.push_back("FileFooter");
        EXPECT_EQ(project.writerCalls, expected) << contents;
        EXPECT_EQ(project.writerFile, &file);
        EXPECT_EQ(project.writerItems, detail.GetItemList());
        EXPECT_EQ(project.writerUser, project.User(1));
        EXPECT_EQ(project.writerFieldSecurity, security);
        EXPECT_EQ(project.writerSessionValue, 42);

        const std::string xml = Text(file);
        const size_t root = xml.find("<NimbraData ");
        const size_t title = xml.find("<Title>Details</Title><Date>");
        const size_t user = xml.find("</Date><User>");
        ASSERT_NE(root, std::string::npos) << xml;
        EXPECT_LT(root, title);
        EXPECT_LT(title, user);
        EXPECT_NE(xml.find("DetailReport.xsd"), std::string::npos);
        // The element must follow the user directly, as the search text spans both. It is expected
        // just for the users case, where the definition asks for a break after each item.
        const bool breaks =
            xml.find("</User><include_page_breaks>Yes</include_page_breaks>") != std::string::npos;
        EXPECT_EQ(breaks, contents == kReportShowUsers) << xml;
    }
}

TEST_F(DetailReportDataTest, HtmlHasOneSummaryRowPerRecord) {
    // The ids are chosen against their numeric order, so the comparison below also proves that the
    // rows follow the list.
    ASSERT_EQ(Selected(MakeDetailReport(kReportShowUsers, {2, 1}), 1),
              (std::vector<int32_t>{2, 1}));
    // The expected rows come from the record's own summary writer, so this test checks the frame
    // and order of the rows and not the format of a summary.
    CNBMemFile expectedFile;
    for (int32_t id : {2, 1}) {
        expectedFile.Write("<TR><TD>", 8);
        project.User(id)->WriteHTMLSummary(&expectedFile, &project.Lookup(), 0, nullptr);
        expectedFile.Write("</TD></TR>\n", 11);
    }
    expectedFile.Write("</TABLE>", 8);
    const std::string expected = Text(expectedFile);
    CNBMemFile file;
    data->WriteHTML(&file, &project.Lookup(), &project.Lookup(), nullptr);
    const std::string html = Text(file);
    ASSERT_GT(html.size(), expected.size());
    // Compares the tail alone, since the page head and column titles come before it. The assertion
    // above keeps the unsigned subtraction from wrapping round.
    EXPECT_EQ(html.substr(html.size() - expected.size()), expected);
    EXPECT_NE(html.find("Stone"), std::string::npos);

    // Data that was not prepared has no list, and then not even the page head is written.
    CNBItemDetailReportData empty(MakeDetailReport(kReportShowUsers));
    CNBMemFile nothing;
    empty.WriteHTML(&nothing, &project.Lookup(), &project.Lookup(), nullptr);
    EXPECT_EQ(nothing.GetLength(), 0);
}

TEST_F(DetailReportDataTest, WireCarriesTheItemKindAndTheList) {
    auto bytesOf = [](const CNBReportData& report) {
        CNBReqBuffer buffer;
        EXPECT_TRUE(report.WriteToReqBuffer(buffer));
        return NBBodyBytes(buffer);
    };
    // The base class writes an equal definition, which gives the bytes that must open the detail
    // form. The definitions compared here therefore need the same contents and ids.
    CNBReportData base(MakeDetailReport(kReportShowUsers, {2, 1}));
    const std::vector<uint8_t> baseBytes = bytesOf(base);

    CNBItemDetailReportData none(MakeDetailReport(kReportShowUsers, {2, 1}));
    none.SetCarriedFlag(3);
    // The flag byte 3 is followed by a kind of 0, which means no list, and nothing comes after it.
    EXPECT_EQ(bytesOf(none), NBWireBuilder().Append(baseBytes).Byte(3).Long(0).Bytes());

    ASSERT_EQ(Selected(MakeDetailReport(kReportShowUsers, {2, 1}), 1),
              (std::vector<int32_t>{2, 1}));
    CNBReqBuffer listBuffer;
    ASSERT_TRUE(data->GetItemList()->WriteToReqBuffer(listBuffer));
    const std::vector<uint8_t> full = bytesOf(*data);
    const std::vector<uint8_t> expected = NBWireBuilder()
                                              .Append(baseBytes)
                                              .Byte(0)
                                              .Long(kItemKindUser)
                                              .Append(NBBodyBytes(listBuffer))
                                              .Bytes();
    EXPECT_EQ(full, expected);

    // The reader owns the list and its records even though the sender's
    // working list owned none.
    CNBItemDetailReportData read;
    CNBReqBuffer buffer;
    NBWireBuilder().Append(full).LoadInto(buffer);
    ASSERT_TRUE(read.ReadFromReqBuffer(buffer));
    ASSERT_NE(read.GetItemList(), nullptr);
    EXPECT_TRUE(read.OwnsItemList());
    EXPECT_TRUE(read.GetItemList()->OwnsItems());
    std::vector<int32_t> ids = Ids(read.GetItemList());
    // Sorted because the order of the records in a list that was read back is not part of what is
    // checked here.
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (std::vector<int32_t>{1, 2}));

    // An issue list whose header names another item kind.
    CDefectList issues;
    CNBReqBuffer issueBuffer;
    ASSERT_TRUE(issues.WriteToReqBuffer(issueBuffer));
    std::vector<uint8_t> relabelled = NBBodyBytes(issueBuffer);
    // The offset, 18, of the four-byte item kind within the list's own bytes. A change to the
    // fields before it must be followed here.
    const size_t itemKindAt = 4 + 2 + 4 + 4 + 4;
    ASSERT_GE(relabelled.size(), itemKindAt + 4);
    for (size_t i = 0; i < 4; ++i) {
        // Writes the kind low byte first: i = 0 takes the lowest eight bits and i = 3 the highest.
        relabelled[itemKindAt + i] = static_cast<uint8_t>(kItemKindUser >> (8 * i));
    }
    // The count says two users, and only part of the list header follows.
    std::vector<uint8_t> truncated = full;
    // Keeps the base, the flag byte, the four-byte kind and the first seven bytes of the list: its
    // count and three bytes more.
    truncated.resize(baseBytes.size() + 1 + 4 + 4 + 3);
    // In order: an item kind no list is made for, two bytes where the kind needs four, a negative
    // count, a list whose header disagrees with the kind before it, and a list cut short.
    const std::vector<std::vector<uint8_t>> bad = {
        NBWireBuilder().Append(baseBytes).Byte(0).Long(NBKindCode("wste")).Bytes(),
        NBWireBuilder().Append(baseBytes).Byte(0).Short(0).Bytes(),
        NBWireBuilder().Append(baseBytes).Byte(0).Long(kItemKindDefect).Long(-7).Bytes(),
        NBWireBuilder().Append(baseBytes).Byte(0).Long(kItemKindDefect).Append(relabelled).Bytes(),
        truncated,
    };
    for (size_t i = 0; i < bad.size(); ++i) {
        // A fresh object for each case, so a list found afterwards could come from nowhere but the
        // refused read.
        CNBItemDetailReportData refused;
        NBWireBuilder().Append(bad[i]).LoadInto(buffer);
        EXPECT_FALSE(refused.ReadFromReqBuffer(buffer)) << i;
        EXPECT_EQ(refused.GetItemList(), nullptr) << i;
    }
}

}  // namespace

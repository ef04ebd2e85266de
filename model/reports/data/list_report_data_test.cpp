/*
 * Checks CNBItemListReportData from end to end: a report definition and project records go in;
 * record rows, XML, HTML and wire bytes come out. Tests over project data build a definition, hand
 * it to a data object and prepare that for a user, which fills the record list the assertions and
 * writers then read. Tests of a client's window, and some of the HTML tests, put a ready record
 * list into the data instead. Issue ids 101 to 106 mean the same issues from test to test, since
 * the fixtures share one kind of project. The wire test needs no project and compares bytes
 * against the plain base form.
 */
#include "model/reports/data/list_report_data.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/files/mem_file.h"
#include "common/log_test_support.h"
#include "common/req_buffer.h"
#include "common/test_support.h"
#include "common/time/time_zone_test_support.h"
#include "common/wire_test_builder.h"
#include "model/fields/field_security.h"
#include "model/reports/data/report_test_project.h"
#include "model/reports/record_list.h"
#include "model/reports/record_list_test_support.h"
#include "model/reports/report.h"
#include "model/reports/report_column_format.h"
#include "model/users/display_settings.h"

namespace {

using nb_report_test::NBReportTestProject;

using nb_log_test::LogCapture;

// A project whose issue list cannot be read.
class ThrowingIssuesProject : public NBReportTestProject {
public:
    // Only this getter fails; the rest of the project and its lookup work as usual, so the
    // exception has to come from the gathering of the issues.
    CDefectList& GetDefectList() override { throw std::runtime_error("gone"); }
};

// The title holds & and < so that the XML tests can see it escaped, and the 25 records per page
// come back in the rows_per_page element. An empty column list is allowed and stands for a
// definition that names no columns.
std::unique_ptr<CListReport> MakeListReport(int16_t contents, std::vector<int32_t> columns) {
    auto report = std::make_unique<CListReport>();
    report->SetName("Open issues");
    report->SetTitle("Open & <new>");
    report->SetRecordsPerPage(25);
    report->SetTypeToShow(contents);
    report->SetShowList(nb_report_test::MakeIdArray(columns));
    return report;
}

// Field keys in column order. Columns count from 1, so the loop runs up to and including the
// count.
std::vector<int32_t> ColumnKeys(const CNBRecordList& list) {
    std::vector<int32_t> keys;
    for (int32_t column = 1; column <= list.GetColumnCount(); ++column) {
        keys.push_back(list.GetColumnKey(column));
    }
    return keys;
}

// Takes the way a writer's text takes: the cell goes back to a field value, and the lookup turns
// that into text by the column's kind. A missing cell gives a marker text, so a comparison fails
// with a readable message instead of following a null cell.
std::string CellText(const CNBRecordList& list, int32_t row, int32_t column, CNBLookup& lookup) {
    const CNBRecordListCell* cell = nullptr;
    int32_t kind = 0;
    if (!list.GetCell(row, column, &cell, &kind)) {
        return "<none>";
    }
    CNBFieldValue value;
    CNBItemListReportData::CellToFieldValue(*cell, kind, value);
    CNBString text;
    lookup.GetItemText(text, value, kind, false);
    return text.GetText();
}

// Holds the project and the data under test. The data is declared after the project and so is
// destroyed first, while the records it was prepared from still exist.
class ListReportDataTest : public ::testing::Test {
protected:
    // Prepares a list report of the contents for the user; the record list
    // or null.
    CNBRecordList* Prepare(int16_t contents, std::vector<int32_t> columns, int32_t userId,
                           int32_t filterId = 0, CFieldSecurityList* security = nullptr) {
        auto report = MakeListReport(contents, std::move(columns));
        report->SetFilterId(filterId);
        // Replaces the data of an earlier call, so a list pointer taken from that call must not be
        // used after this one. Tests that loop over cases fetch the pointer anew in each round.
        data = std::make_unique<CNBItemListReportData>(std::move(report));
        // A refused preparation becomes null, which lets a test tell it from a prepared list
        // without rows.
        if (!data->PrepareReportData(userId, &project, &project.Lookup(), security, nullptr)) {
            return nullptr;
        }
        return data->GetRecordList();
    }

    NBReportTestProject project;
    std::unique_ptr<CNBItemListReportData> data;
};

TEST_F(ListReportDataTest, IssuesFollowTheGroupRestrictionAndTheReportFilter) {
    // The user decides the group restriction and the filter id the report's own filter; an issue
    // has to get through both. User 3 with the closed filter's id replaced by the group filter's
    // id still gets 103 and 106, as both are Carla's and high priority.
    struct Case {
        int32_t user;
        int32_t filter;
        std::vector<int32_t> rows;
    };
    const Case cases[] = {
        {0, 0, {101, 102, 103, 104, 106}},  // no user: no group restriction; 105 is deleted
        {1, 0, {101, 102, 103, 104, 106}},
        {2, 0, {101, 103, 106}},  // group filter: high priority
        {3, 0, {103, 106}},       // only the issues Carla found
        {1, nb_report_test::kClosedFilterId, {103}},
        {3, nb_report_test::kGroupFilterId, {103, 106}},
        {2, nb_report_test::kClosedFilterId, {103}},
        {1, 999, {101, 102, 103, 104, 106}},  // a filter the project lacks filters nothing
    };
    for (const Case& c : cases) {
        // Number and summary are the columns, and the first one sorts, so the expected ids are in
        // ascending order.
        CNBRecordList* list = Prepare(kReportShowDefects, {1, 2}, c.user, c.filter);
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(NBRecordListRowIds(*list), c.rows) << "user " << c.user << " filter " << c.filter;
        EXPECT_EQ(list->GetRecordType(), kItemKindDefect);
    }
}

TEST_F(ListReportDataTest, AGroupRestrictionTheProjectDoesNotHoldShowsNoIssues) {
    // A restriction that cannot be resolved closes the list, whereas the report filter 999 in the
    // test above lets all issues through. Mixing up the two cases would show a restricted user
    // issues outside the group's filter.
    project.Group(2)->SetDefaultFilterId(999);
    CNBRecordList* list = Prepare(kReportShowDefects, {1, 2}, 2);
    // Preparation still succeeds here: the list exists and is empty, which is not the same as a
    // null list.
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(NBRecordListRowIds(*list).empty());
}

TEST_F(ListReportDataTest, CellsHoldEachFieldInItsKindSortedByTheFirstColumns) {
    CNBRecordList* list = Prepare(kReportShowDefects, {2, 5, 6, 8}, 1);
    ASSERT_NE(list, nullptr);
    // By summary, the first column.
    ASSERT_EQ(NBRecordListRowIds(*list), (std::vector<int32_t>{101, 104, 106, 102, 103}));
    EXPECT_EQ(ColumnKeys(*list), (std::vector<int32_t>{2, 5, 6, 8}));
    // Column types are asked for by position, not by field key: position 3 is field 6 and position
    // 4 is field 8.
    EXPECT_EQ(list->GetColumnType(3), kRecordListKindStatus);
    EXPECT_EQ(list->GetColumnType(4), kRecordListKindDate);
    CNBLookup& lookup = project.Lookup();
    // Rows follow the summary order checked above, so row 2 is issue 104 and row 4 is issue 102.
    // The text keeps its markup characters here, because encoding is left to the writers.
    EXPECT_EQ(CellText(*list, 2, 1, lookup), "Label <b> & \"quote\"");
    EXPECT_EQ(CellText(*list, 2, 2, lookup), "Low");
    EXPECT_EQ(CellText(*list, 4, 3, lookup), "Assigned");
    EXPECT_EQ(CellText(*list, 4, 4, lookup), "1/12/2026");
}

TEST_F(ListReportDataTest, StatusCellsHoldTheStateAndTheAssignedUsers) {
    // By number: 102 is assigned to Ada, 106 to Bob; closing 103 cleared its
    // assignment.
    CNBRecordList* list = Prepare(kReportShowDefects, {1, 6}, 1);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(NBRecordListRowIds(*list), (std::vector<int32_t>{101, 102, 103, 104, 106}));
    // Indexed by row less one: row 2 is issue 102 with user 1, and row 5 is issue 106 with user 2.
    // The empty entries check that the other issues carry no user.
    const std::vector<int32_t> assigned[] = {{}, {1}, {}, {}, {2}};
    for (int32_t row = 1; row <= 5; ++row) {
        const CNBRecordListCell* cell = nullptr;
        int32_t kind = 0;
        ASSERT_TRUE(list->GetCell(row, 2, &cell, &kind));
        // A status cell holds an object with the state id and the user ids rather than finished
        // text; the names are looked up when the text is needed.
        const auto* status = cell->GetObject<CNBDefectStatusColumn>();
        ASSERT_NE(status, nullptr);
        EXPECT_EQ(status->GetStateId(),
                  project.Issue(NBRecordListRowIds(*list)[row - 1])->GetCurrentState());
        std::vector<int32_t> ids;
        // These arrays count from 1, unlike the vector the ids are collected in.
        for (ArrayIndexT i = 1; i <= status->GetAssignedTo().GetCount(); ++i) {
            ids.push_back(status->GetAssignedTo().GetValue(i));
        }
        EXPECT_EQ(ids, assigned[row - 1]) << "row " << row;
    }
    // The cells took copies: the issues keep their users.
    EXPECT_EQ(project.Issue(102)->GetAssignedUsers().GetValue(1), 1);
    EXPECT_EQ(project.Issue(106)->GetAssignedUsers().GetValue(1), 2);
}

TEST_F(ListReportDataTest, TheReportSortingReplacesTheColumnOrder) {
    auto report = MakeListReport(kReportShowDefects, {2, 5});
    // Field 1 is not among the columns, which are 2 and 5, so a report can sort by a field it does
    // not show. Sorted by the first column, the rows would have come in summary order, 101, 104,
    // 106, 102, 103.
    report->GetSorting()->SetPrimaryField(1);
    report->GetSorting()->SetPrimaryOrder(kSortDescending);
    CNBItemListReportData sorted(std::move(report));
    ASSERT_TRUE(sorted.PrepareReportData(1, &project, &project.Lookup(), nullptr, nullptr));
    EXPECT_EQ(NBRecordListRowIds(*sorted.GetRecordList()),
              (std::vector<int32_t>{106, 104, 103, 102, 101}));
}

TEST_F(ListReportDataTest, HiddenIssueFieldsAreNoColumns) {
    CFieldSecurityList security;
    // The hidden field sits between two visible ones, so the test also sees whether the later
    // column closes the gap.
    security.SetAccessLevel(5, kFieldSecurityEdit, kFieldAccessHidden);
    CNBRecordList* list = Prepare(kReportShowDefects, {1, 5, 2}, 1, 0, &security);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(ColumnKeys(*list), (std::vector<int32_t>{1, 2}));
    CNBLookup& lookup = project.Lookup();
    // Column 2 is now field 2, which was third in the definition. A cell left behind for the
    // hidden field would shift the summary to column 3 and show here.
    EXPECT_EQ(CellText(*list, 1, 2, lookup), "Crash on save");
}

TEST_F(ListReportDataTest, UsersCustomersGroupsAndConfigs) {
    struct Case {
        int16_t contents;
        int32_t recordType;
        std::vector<int32_t> rows;
    };
    // Users and customers come from one user list, split by the customer flag, so no id may appear
    // in both rows. Group 3 comes first because the order is by name and not by id.
    const Case cases[] = {
        {kReportShowUsers, kItemKindUser, {1, 2, 4}},  // 6 deleted, 3 and 5 customers
        {kReportShowCustomers, kItemKindCustomer, {3, 5}},
        {kReportShowUserGroups, kItemKindUserGroup, {3, 1, 2}},  // by name
        {kReportShowTestConfigs, kItemKindSystem, {1, 2}},
    };
    for (const Case& c : cases) {
        // User 3 may see only the issues Carla found, yet gets the full lists here: the group
        // restriction applies to issues and to none of these kinds.
        CNBRecordList* list = Prepare(c.contents, {1}, 3);
        ASSERT_NE(list, nullptr) << c.contents;
        EXPECT_EQ(list->GetRecordType(), c.recordType) << c.contents;
        EXPECT_EQ(NBRecordListRowIds(*list), c.rows) << c.contents;
    }
    // Other contents arrive with their record list.
    EXPECT_EQ(Prepare(kReportShowFilters, {1}, 1), nullptr);
}

// One piece is missing at a time: the definition, a definition of the list kind, the project, then
// the lookup. Each has to be refused before it is used, without an exception reaching the caller.
TEST_F(ListReportDataTest, MissingPiecesAnswerFalse) {
    CNBItemListReportData empty;
    EXPECT_FALSE(empty.PrepareReportData(1, &project, &project.Lookup(), nullptr, nullptr));
    CNBItemListReportData wrongKind(std::make_unique<CDetailReport>());
    EXPECT_FALSE(wrongKind.PrepareReportData(1, &project, &project.Lookup(), nullptr, nullptr));
    CNBItemListReportData list(MakeListReport(kReportShowDefects, {1}));
    EXPECT_FALSE(list.PrepareReportData(1, nullptr, &project.Lookup(), nullptr, nullptr));
    EXPECT_FALSE(list.PrepareReportData(1, &project, nullptr, nullptr, nullptr));
    // A refused preparation leaves no list behind, and the report and contents kinds can still be
    // read, since without a list they come from the definition.
    EXPECT_EQ(list.GetRecordList(), nullptr);
    EXPECT_EQ(list.GetReportKind(), kReportKindList);
    EXPECT_EQ(list.GetContentsKind(), kReportShowDefects);
}

TEST_F(ListReportDataTest, AnExceptionIsLoggedAndAnswersFalse) {
    // The capture has to stand before the call, or the line logged during it would be missed.
    LogCapture log;
    ThrowingIssuesProject broken;
    CNBItemListReportData list(MakeListReport(kReportShowDefects, {1}));
    EXPECT_FALSE(list.PrepareReportData(1, &broken, &broken.Lookup(), nullptr, nullptr));
    EXPECT_EQ(
        log.Lines(),
        (std::vector<std::string>{"2 Exception encountered in List report PrepareReportData"}));
}

// A client's list window: the record list arrives with the data.
class GivenListTest : public ListReportDataTest {
protected:
    // Builds a window as a client would send it. The text "sent" matches no summary in the
    // project, so a test can tell a cell that was kept from one that was read again from the
    // issue. The number cell is the id less 100, so issue 103 gets 3.
    static std::unique_ptr<CNBRecordList> IssueWindow(std::vector<int32_t> ids) {
        auto list = std::make_unique<CNBRecordList>();
        list->SetRecordType(kItemKindDefect);
        list->AddColumn(1, 19);
        list->AddColumn(2, kRecordListKindText);
        for (int32_t id : ids) {
            // Cells go in by column order: the number for column 1, then the summary for column 2.
            auto cells = std::make_unique<CNBRecordListCells>();
            cells->push_back(CNBRecordListCell::FromValue(id - 100));
            cells->push_back(CNBRecordListCell::Own(std::make_unique<CNBString>("sent")));
            list->AddRow(id, 0, std::move(cells), true, 0, 0);
        }
        return list;
    }
};

TEST_F(GivenListTest, NoColumnsTakesTheUsersWindowColumnsLessHiddenOnes) {
    CUserDisplaySettings settings;
    // Of the keys 1, 0, 5 and 2, the 0 names no field and 5 is hidden below, so 1 and 2 are left,
    // in the user's order.
    for (int32_t key : {1, 0, 5, 2}) {
        settings.AddColumnAttribute(kItemKindDefect, std::make_unique<CColumnAttribute>(key, 80));
    }
    CFieldSecurityList security;
    security.SetAccessLevel(5, kFieldSecurityEdit, kFieldAccessHidden);
    // The definition asks for users while the window holds issues, so the test also shows that the
    // contents follow the list and not the definition.
    auto report = MakeListReport(kReportShowUsers, {});
    CNBItemListReportData given(std::move(report));
    // The raw pointer is kept for the comparison further down; the data takes ownership through
    // the flag in the next call and frees the list.
    CNBRecordList* window = IssueWindow({101, 103}).release();
    given.SetRecordList(window, true);
    ASSERT_TRUE(given.PrepareReportData(1, &project, &project.Lookup(), &security, &settings));
    EXPECT_EQ(given.GetContentsKind(), kReportShowDefects);
    // The chosen columns are stored in the definition itself, where the later steps of the report
    // find them.
    const auto* definition = static_cast<const CListReport*>(given.GetReport());
    ASSERT_EQ(definition->GetColumns().GetCount(), 2u);
    EXPECT_EQ(definition->GetColumns().GetValue(1), 1);
    EXPECT_EQ(definition->GetColumns().GetValue(2), 2);
    // The rows are the client's, untouched.
    EXPECT_EQ(given.GetRecordList(), window);
    EXPECT_EQ(CellText(*window, 2, 2, project.Lookup()), "sent");
}

TEST_F(GivenListTest, RecordTypeSetsTheContents) {
    const std::pair<int32_t, int16_t> cases[] = {
        {kItemKindCustomer, kReportShowCustomers}, {kItemKindDefect, kReportShowDefects},
        {kItemKindSystem, kReportShowTestConfigs}, {kItemKindUserGroup, kReportShowUserGroups},
        {kItemKindUser, kReportShowUsers},
    };
    for (const auto& [type, contents] : cases) {
        // Starts from tasks, which is no expected result in the table, so a definition left
        // unchanged cannot pass by chance.
        CNBItemListReportData given(MakeListReport(kReportShowTasks, {1}));
        auto list = std::make_unique<CNBRecordList>();
        list->SetRecordType(type);
        given.SetRecordList(list.release(), true);
        // Already before the preparation, for the view-right check.
        EXPECT_EQ(given.GetContentsKind(), contents);
        // Preparation also writes the contents kind into the definition; before it, only the
        // data's answer follows the list.
        ASSERT_TRUE(given.PrepareReportData(0, &project, &project.Lookup(), nullptr, nullptr));
        EXPECT_EQ(static_cast<const CListReport*>(given.GetReport())->GetTypeToShow(), contents);
    }
}

TEST_F(GivenListTest, IssueRowsTheGroupMayNotSeeAreDropped) {
    struct Case {
        int32_t user;
        std::vector<int32_t> rows;
    };
    // 105 is deleted, 999 unknown; 102 and 104 are low priority; Carla found 103 and 106.
    const Case cases[] = {
        {1, {101, 102, 103, 104, 106}},
        {2, {101, 103, 106}},
        {3, {103, 106}},
    };
    for (const Case& c : cases) {
        CNBItemListReportData given(MakeListReport(kReportShowDefects, {1, 2}));
        // The window names seven issues. User 1, who sees all live issues, still loses 105 and
        // 999, because a row needs a live issue of the project behind it.
        given.SetRecordList(IssueWindow({101, 102, 103, 104, 105, 106, 999}).release(), true);
        ASSERT_TRUE(given.PrepareReportData(c.user, &project, &project.Lookup(), nullptr, nullptr));
        const CNBRecordList& list = *given.GetRecordList();
        EXPECT_EQ(NBRecordListRowIds(list), c.rows) << c.user;
        EXPECT_EQ(ColumnKeys(list), (std::vector<int32_t>{1, 2}));
        // The remaining cells still say "sent", so rows are dropped from the client's list and not
        // built again from the project.
        EXPECT_EQ(CellText(list, 1, 2, project.Lookup()), "sent");
    }
}

// ---- XML and HTML

class ListOutputTest : public ListReportDataTest {
protected:
    // Writes whatever the fixture's data holds, so a test has to prepare it or set a record list
    // first. User 1 is the requesting user and gives the "Lovelace, Ada" in the User element.
    std::string Xml(CNBReportProject* from = nullptr) {
        CNBMemFile file;
        data->WriteXML(&file, project.User(1), "/schemas/", &project.Lookup(), nullptr,
                       from ? from : &project, 0);
        return Text(file);
    }
    std::string Html() {
        CNBMemFile file;
        data->WriteHTML(&file, &project.Lookup(), nullptr, nullptr);
        return Text(file);
    }
};

TEST_F(ListOutputTest, XmlElementsInOrder) {
    ASSERT_NE(Prepare(kReportShowDefects, {1, 2}, 2, nb_report_test::kGroupFilterId), nullptr);
    // Set after the preparation on purpose of order: the grid flag is read when the document is
    // written, so the rows need not be built again. It gives the ShowGrid element.
    static_cast<CListReport*>(data->GetReport())->SetGridLines(true);
    const std::string xml = Xml();
    const char* inOrder[] = {
        "<HalvornReport ",
        "<Name>Open issues</Name>",
        "<Title>Open &amp; &lt;new&gt;</Title>",
        "<Report><TableHeader><ColHeading ID=\"1\"><Label>Number</Label>",
        "</ColHeading><ColHeading ID=\"2\"><Label>Summary</Label>",
        ("</ColHeading></TableHeader><DataRows><Row ID=\"1\"><Col ID=\"1\"><DataType>String"
         "</DataType><Data>1</Data>"),
        "<Col ID=\"2\"><DataType>String</DataType><Data>Crash on save</Data>",
        "<Row ID=\"3\">",
        "<Data>Printer jam</Data>",
        "</Row></DataRows><ShowGrid>True</ShowGrid>",
        "</Report><User>Lovelace, Ada</User><Date>",
        "<filter>High Priority</filter><rows_per_page>25</rows_per_page>",
        "</HalvornReport>",
    };
    // Each search starts where the last piece ended, so a piece that is present but too early
    // counts as missing. Text between two pieces is not checked.
    size_t at = 0;
    for (const char* piece : inOrder) {
        const size_t found = xml.find(piece, at);
        ASSERT_NE(found, std::string::npos) << piece << "\n" << xml;
        at = found + std::strlen(piece);
    }
    // Row ids are positions and not record ids. User 2 gets 101, 103 and 106, so "Printer jam" of
    // issue 106 is row 3 and there can be no row 4.
    EXPECT_EQ(xml.find("<Row ID=\"4\">"), std::string::npos);
}

TEST_F(ListOutputTest, XmlDataIsHtmlEncodedThenEscaped) {
    ASSERT_NE(Prepare(kReportShowDefects, {2}, 1, 0), nullptr);
    const std::string xml = Xml();
    // The < becomes &lt; for HTML, and the & of that is escaped again for XML, giving &amp;lt;.
    // The lone & of the summary ends as a single &amp; and not as &amp;amp;.
    EXPECT_NE(xml.find("<Data>Label &amp;lt;b&amp;gt; &amp; &amp;quot;quote&amp;quot;</Data>"),
              std::string::npos)
        << xml;
    // No filter element without a filter.
    EXPECT_EQ(xml.find("<filter>"), std::string::npos);
}

TEST_F(ListOutputTest, CustomerDocumentBytes) {
    // Customers come from the user list and are labelled as customer fields
    // (users have no field 5).
    ASSERT_NE(Prepare(kReportShowCustomers, {1, 5}, 1), nullptr);
    // The zone has to be set before the document is written. 3600 seconds into 3/4 is 1 AM UTC;
    // New York is five hours behind in early March, so the Date element shows 3/3/2026.
    CNBScopedTimeZone zone("America/New_York");
    CHVDateTime day;
    day.SetDateAndSeconds(2026, 3, 4, 3600);  // 3/3 at 8 PM in New York
    data->SetReportDate(day);
    // One expected row. The id is the position, so customers 3 and 5 are rows 1 and 2.
    auto row = [](int id, const char* name) {
        return std::string("<Row ID=\"") + std::to_string(id) +
               "\"><Col ID=\"1\"><DataType>String</DataType><Data>" + name +
               "</Data></Col><Col ID=\"2\"><DataType>String</DataType><Data>Acme</Data></Col>"
               "</Row>";
    };
    // The definition sets neither grid lines nor a filter, so there is no ShowGrid and no filter
    // element, while the report header and footer are written even when empty.
    const std::string expected =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
        "<!-- Non-Detail Report XML data file generated by Nimbra Pro -->\r\n"
        "<HalvornReport xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
        "xsi:noNamespaceSchemaLocation=\"\r\n/schemas/NonDetailReport.xsd\">\r\n"
        "<Name>Open issues</Name><Title>Open &amp; &lt;new&gt;</Title>"
        "<Report><TableHeader><ColHeading ID=\"1\"><Label>Name</Label></ColHeading>"
        "<ColHeading ID=\"2\"><Label>Company</Label></ColHeading></TableHeader><DataRows>" +
        row(1, "Carla Diaz") + row(2, "Eve Park") +
        "</DataRows></Report><User>Lovelace, "
        "Ada</User><Date>3/3/2026</Date><rows_per_page>25</rows_per_page><ReportHeader></"
        "ReportHeader>"
        "<ReportFooter></ReportFooter></HalvornReport>";
    EXPECT_EQ(Xml(), expected);
    // The records are read from the user list, but the list must carry the customer type, which
    // decides the column labels.
    EXPECT_EQ(data->GetRecordList()->GetRecordType(), kItemKindCustomer);
}

TEST_F(ListOutputTest, HtmlBodyBytes) {
    auto report = MakeListReport(kReportShowDefects, {1, 2});
    report->SetGridLines(true);
    data = std::make_unique<CNBItemListReportData>(std::move(report));
    // A text that needs encoding, an empty one and a missing cell.
    auto list = std::make_unique<CNBRecordList>();
    list->SetRecordType(kItemKindDefect);
    list->AddColumn(1, 19);
    list->AddColumn(2, kRecordListKindText);
    const char* summaries[] = {"a<b & c", "", "plain"};
    for (int32_t i = 0; i < 3; ++i) {
        auto cells = std::make_unique<CNBRecordListCells>();
        cells->push_back(CNBRecordListCell::FromValue(i + 1));
        // The third row gets a number cell and nothing for the summary, so it is shorter than the
        // column count.
        if (i < 2) {
            cells->push_back(CNBRecordListCell::Own(std::make_unique<CNBString>(summaries[i])));
        }
        list->AddRow(100 + i, 0, std::move(cells), true, 0, 0);
    }
    data->SetRecordList(list.release(), true);
    const std::string html = Html();
    // Row colours alternate, starting with #EEEEEE, and a spacer cell follows each written cell.
    // The empty text of row 2 becomes &nbsp; in a cell of its own, whereas the missing cell of row
    // 3 writes neither cell nor spacer.
    const std::string body =
        "<TR><TD><TABLE BORDER=0 CELLSPACING=0 CELLPADDING=4 WIDTH=100%>\n"
        "<TR BGCOLOR=#99CCFF><TD ALIGN=LEFT>Number</TD><TD>&nbsp;</TD>"
        "<TD ALIGN=LEFT>Summary</TD><TD>&nbsp;</TD></TR>\n"
        "<TR BGCOLOR=#EEEEEE><TD ALIGN=LEFT VALIGN=TOP>1</TD><TD>&nbsp;</TD>"
        "<TD ALIGN=LEFT VALIGN=TOP>a&lt;b &amp; c</TD><TD>&nbsp;</TD></TR>\n"
        "<TR BGCOLOR=#FFFFFF><TD ALIGN=LEFT VALIGN=TOP>2</TD><TD>&nbsp;</TD>"
        "<TD ALIGN=LEFT VALIGN=TOP>&nbsp;</TD><TD>&nbsp;</TD></TR>\n"
        "<TR BGCOLOR=#EEEEEE><TD ALIGN=LEFT VALIGN=TOP>3</TD><TD>&nbsp;</TD></TR>\n"
        "</TABLE>\n</TD></TR></TABLE>";
    // Has to stop the test, because with a shorter text the subtraction below would wrap around to
    // a huge start position.
    ASSERT_GE(html.size(), body.size());
    EXPECT_EQ(html.substr(html.size() - body.size()), body);
    EXPECT_EQ(html.rfind("<TABLE BORDER=0 CELLSPACING=4 BGCOLOR=#6699CC >\n", 0), 0u);
}

TEST_F(ListOutputTest, DataCellsCarryTheirColumnsResolvedFormats) {
    // The section's Width is 50; the Summary column sets Width 80 and Height 9.
    struct Case {
        // Whether the data cells section as a whole has a format, and next whether the Summary
        // column has one of its own. The two strings are what must follow the data in column 1 and
        // column 2.
        bool section;
        bool column;
        std::string number;
        std::string summary;
    };
    const Case cases[] = {
        {false, false, "", ""},
        {true, false, "<Width>50</Width>", "<Width>50</Width>"},
        {false, true, "", "<Width>80</Width><Height>9</Height>"},
        {true, true, "<Width>50</Width>", "<Width>80</Width><Height>9</Height>"},
    };
    for (const Case& c : cases) {
        ASSERT_NE(Prepare(kReportShowDefects, {1, 2}, 1), nullptr);
        // Formats are changed after the preparation and still take effect, since they are resolved
        // while the cells are written. With both set, the Summary column's Width 80 wins over the
        // section's 50, and Number falls back to 50.
        CReportColumnFormatList& formats = *data->GetReport()->GetColumnFormatList();
        // Only the formats of the case, none the definition made.
        formats.EmptyListAndDeleteContents();
        if (c.section) {
            ASSERT_TRUE(formats.EnsureSectionFormat(kReportSectionDataCells));
            formats.FindFormat(kReportSectionDataCells)->SetWidth(50);
        }
        if (c.column) {
            ASSERT_TRUE(formats.AddColumnFormats(2));
            // A column's format is found under the section's number plus the column's, here 2 for
            // Summary. It exists only after AddColumnFormats.
            formats.FindFormat(kReportSectionDataCells + 2)->SetWidth(80);
            formats.FindFormat(kReportSectionDataCells + 2)->SetHeight(9);
        }
        const std::string xml = Xml();
        // What follows the data of each cell, by column.
        std::vector<std::string> after[2];
        for (size_t at = xml.find("<Col ID=\""); at != std::string::npos;
             at = xml.find("<Col ID=\"", at + 1)) {
            const size_t data = xml.find("</Data>", at) + std::strlen("</Data>");
            const size_t end = xml.find("</Col>", at);
            // The opening text up to the quote is 9 characters long, so the character at that
            // offset is the column's digit: '1' gives index 0 and '2' gives index 1. This works
            // for single-digit columns.
            after[xml[at + 9] - '1'].push_back(xml.substr(data, end - data));
        }
        // User 1 sees five issues, so five equal entries are expected, which checks the format on
        // all rows and not just the first.
        EXPECT_EQ(after[0], std::vector<std::string>(5, c.number)) << c.section << c.column;
        EXPECT_EQ(after[1], std::vector<std::string>(5, c.summary)) << c.section << c.column;
    }
}

TEST_F(ListOutputTest, NoRecordListWritesNoHtml) {
    data = std::make_unique<CNBItemListReportData>(MakeListReport(kReportShowDefects, {1}));
    // Without a list nothing at all is written, not even the opening table, although the
    // definition names a column.
    EXPECT_EQ(Html(), "");
}

TEST_F(ListOutputTest, HtmlStopsAtAMultipleOfFiftyRowsPastTheLimit) {
    // Rows of about 2,000 bytes: the limit falls inside the fourth thousand.
    data = std::make_unique<CNBItemListReportData>(MakeListReport(kReportShowDefects, {2}));
    auto list = std::make_unique<CNBRecordList>();
    list->SetRecordType(kItemKindDefect);
    list->AddColumn(2, kRecordListKindText);
    // All 10,000 cells borrow this one text, which keeps the test small in memory. The cells do
    // not keep it alive, so it has to last until the HTML is written.
    const auto text = std::make_shared<CNBString>(std::string(2000, 'x').c_str());
    // Written in full, these rows would come to some 20 million bytes, far over the limit of
    // 7,000,000; the output is expected to end near row 3,400.
    const int32_t total = 10000;
    list->ReserveRows(total);
    for (int32_t i = 1; i <= total; ++i) {
        auto cells = std::make_unique<CNBRecordListCells>();
        cells->push_back(CNBRecordListCell::Borrow(text.get()));
        list->AddRow(i, 0, std::move(cells), false, 0, 0);
    }
    data->SetRecordList(list.release(), true);
    const std::string html = Html();
    std::vector<size_t> rowEnds;
    const std::string rowEnd = "</TD><TD>&nbsp;</TD></TR>\n";
    // Collects the position just after each row. Entry 0 is the heading row, so entry n is the end
    // of data row n.
    for (size_t at = html.find(rowEnd); at != std::string::npos; at = html.find(rowEnd, at + 1)) {
        rowEnds.push_back(at + rowEnd.size());
    }
    // The heading row ends the same way.
    const size_t rows = rowEnds.size() - 1;
    // Fewer rows than the list holds means that the limit ended the output and not the end of the
    // list.
    ASSERT_LT(rows, static_cast<size_t>(total));
    EXPECT_EQ(rows % 50, 0u);
    // The last row ends past the limit, while the row fifty before it does not. Together they show
    // that the size is looked at once in fifty rows and that output stops at the first look past
    // the limit.
    EXPECT_GT(rowEnds[rows], 7000000u);
    EXPECT_LE(rowEnds[rows - 50], 7000000u);
    // A cut list still closes its tables, so the page stays well formed.
    EXPECT_EQ(html.substr(rowEnds[rows]), "</TABLE>\n</TD></TR></TABLE>");
}

// ---- wire

TEST(ListReportDataWire, AfterTheBaseFormComeTheFlagAndTheList) {
    // Uses EXPECT because a fatal ASSERT needs a function returning void, and this one returns the
    // bytes.
    auto bytesOf = [](const CNBReportData& data) {
        CNBReqBuffer buffer;
        EXPECT_TRUE(data.WriteToReqBuffer(buffer));
        return NBBodyBytes(buffer);
    };
    // The same definition in the plain base class gives the bytes both list forms must begin with,
    // so the checks below cover just what the list data adds.
    CNBReportData base(MakeListReport(kReportShowDefects, {1}));
    const std::vector<uint8_t> baseBytes = bytesOf(base);

    CNBItemListReportData none(MakeListReport(kReportShowDefects, {1}));
    none.SetCarriedFlag(7);
    // The flag is written even when there is no list; 7 differs from the default 0, so a flag that
    // was dropped would show.
    EXPECT_EQ(bytesOf(none), NBWireBuilder().Append(baseBytes).Byte(7).Short(0).Bytes());

    CNBItemListReportData full(MakeListReport(kReportShowDefects, {1}));
    auto list = std::make_unique<CNBRecordList>();
    list->SetRecordType(kItemKindDefect);
    list->AddColumn(2, kRecordListKindText);
    auto cells = std::make_unique<CNBRecordListCells>();
    cells->push_back(CNBRecordListCell::Own(std::make_unique<CNBString>("Jam")));
    list->AddRow(106, 0, std::move(cells), true, 0, 0);
    CNBReqBuffer listBuffer;
    // The list's own form is taken before the list is released to the data, as the pointer is null
    // after that.
    ASSERT_TRUE(list->WriteToReqBuffer(listBuffer));
    full.SetRecordList(list.release(), true);
    const std::vector<uint8_t> fullBytes = bytesOf(full);
    EXPECT_EQ(
        fullBytes,
        NBWireBuilder().Append(baseBytes).Byte(0).Short(1).Append(NBBodyBytes(listBuffer)).Bytes());

    // Reads the full form into an object without a definition. Writing it again must give the same
    // bytes, which covers the base part and the flag as well as the list.
    CNBItemListReportData read;
    CNBReqBuffer buffer;
    NBWireBuilder().Append(fullBytes).LoadInto(buffer);
    ASSERT_TRUE(read.ReadFromReqBuffer(buffer));
    ASSERT_NE(read.GetRecordList(), nullptr);
    EXPECT_TRUE(read.OwnsRecordList());
    EXPECT_EQ(NBRecordListRowIds(*read.GetRecordList()), (std::vector<int32_t>{106}));
    EXPECT_EQ(bytesOf(read), fullBytes);

    // A bad marker, a short tail and a broken list are refused with no list.
    std::vector<uint8_t> truncated = fullBytes;
    // Cutting 3 bytes leaves the base, the flag and the marker whole, so the failure comes inside
    // the record list, after reading it has begun.
    truncated.resize(truncated.size() - 3);
    const std::vector<std::vector<uint8_t>> bad = {
        NBWireBuilder().Append(baseBytes).Byte(0).Short(2).Bytes(),
        NBWireBuilder().Append(baseBytes).Byte(0).Bytes(),
        truncated,
    };
    for (size_t i = 0; i < bad.size(); ++i) {
        CNBItemListReportData refused;
        NBWireBuilder().Append(bad[i]).LoadInto(buffer);
        EXPECT_FALSE(refused.ReadFromReqBuffer(buffer)) << i;
        // For the cut list this means that a partly read list must be let go and not kept.
        EXPECT_EQ(refused.GetRecordList(), nullptr) << i;
    }
}

}  // namespace

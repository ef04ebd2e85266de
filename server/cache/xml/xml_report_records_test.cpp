// The report-data records (security groups, filters, reports, workbook
// entries, the issue total) against hand-written fragments, and a detail
// report written end to end through the detail report data, parsed back and
// checked against the detail report schema.

#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/xmlschemas.h>
#include <libxml/xpath.h>

#include <cstdarg>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/adv_dynamic_array.h"
#include "common/files/mem_file.h"
#include "common/test_support.h"
#include "model/fields/field_display_name.h"
#include "model/filters/defect_filter.h"
#include "model/filters/field_restrictions.h"
#include "model/reports/data/detail_report_data.h"
#include "model/reports/data/report_test_project.h"
#include "model/reports/report.h"
#include "model/reports/report_chart.h"
#include "model/reports/report_column_format.h"
#include "model/tasks/task.h"
#include "server/cache/xml/xml_output_file.h"

namespace {

using nb_report_test::MakeIdArray;

// The test project whose record writer is the interchange writer in
// report-data mode, as the project cache's is.
class XmlReportProject : public nb_report_test::NBReportTestProject {
public:
    // A command's label id is 24900 plus its number: 24994 names command 94, 25009 command 109 and
    // 25042 command 142. The label list is reached through a const getter, so the constness is
    // cast away to add to it.
    XmlReportProject() {
        // Command names of a new project (the project builder's defaults).
        auto* labels = const_cast<CFieldDisplayNameList*>(Lookup().GetLabels());
        labels->AddLabel(24901, "Add %DFUP_L%");
        labels->AddLabel(24994, "Add Attachments");
        labels->AddLabel(25009, "Right 109");
        labels->AddLabel(25042, "See Links Tab");
    }

    // The end-to-end tests hand this project to the report data, and this override makes the
    // records come from the writer under test. The last, unnamed argument is not used.
    std::unique_ptr<CNBReportRecordWriter> CreateReportRecordWriter(
        CNBFile* file, CItemToZazizList* items, const CUser* user,
        CFieldSecurityList* fieldSecurity, int32_t) override {
        return std::make_unique<CXMLReportRecordWriter>(file, *this, items, user, fieldSecurity,
                                                        nullptr);
    }
};

// A parsed document and XPath questions on it.
class ParsedXml {
public:
    // A text that does not parse leaves both pointers null; IsWellFormed then says false and
    // Values returns an empty list.
    explicit ParsedXml(const std::string& text) {
        // The options keep the parser off the network and stop it from printing errors and
        // warnings, so a malformed text shows up only as a null document.
        m_pDoc = xmlReadMemory(text.data(), static_cast<int>(text.size()), "data.xml", nullptr,
                               XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
        if (m_pDoc) {
            m_pContext = xmlXPathNewContext(m_pDoc);
        }
    }
    ~ParsedXml() {
        // The context refers to the document, so it is freed first. Both calls accept null, which
        // covers a failed parse.
        xmlXPathFreeContext(m_pContext);
        xmlFreeDoc(m_pDoc);
    }
    // The object owns both libxml2 pointers; a copy would free them a second time.
    ParsedXml(const ParsedXml&) = delete;
    ParsedXml& operator=(const ParsedXml&) = delete;

    bool IsWellFormed() const { return m_pDoc != nullptr; }
    xmlDocPtr Doc() const { return m_pDoc; }

    // The string value of each node the path selects, in document order.
    std::vector<std::string> Values(const char* path) const {
        std::vector<std::string> values;
        if (!m_pContext) {
            return values;
        }
        xmlXPathObjectPtr result =
            xmlXPathEvalExpression(reinterpret_cast<const xmlChar*>(path), m_pContext);
        // An expression that fails to evaluate, or that yields no node set, gives an empty list.
        if (result && result->nodesetval) {
            for (int i = 0; i < result->nodesetval->nodeNr; ++i) {
                xmlChar* content = xmlNodeGetContent(result->nodesetval->nodeTab[i]);
                // The node's content is a buffer of its own: it is copied into the string and then
                // released with xmlFree.
                values.emplace_back(content ? reinterpret_cast<const char*>(content) : "");
                xmlFree(content);
            }
        }
        xmlXPathFreeObject(result);
        return values;
    }
    // A count of 0 can also mean that the document did not parse or that the path is malformed, so
    // tests that expect 0 rely on Parse having checked the text.
    size_t Count(const char* path) const { return Values(path).size(); }

private:
    xmlDocPtr m_pDoc = nullptr;
    xmlXPathContextPtr m_pContext = nullptr;
};

// Has the variadic form that libxml2 calls for its messages; the sink is the string given when the
// handler was set. Messages are appended one after another, each cut to 1023 characters by the
// buffer.
void CollectErrors(void* sink, const char* format, ...) {
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    *static_cast<std::string*>(sink) += text;
}

// "" when the document is valid against the detail report schema.
std::string CheckDetailSchema(const ParsedXml& document) {
    // The same handler is set for errors and for warnings, so a warning alone also makes the
    // result non-empty and fails the callers' comparison with "".
    const auto collect = &CollectErrors;
    std::string errors;
    // The directory is a macro that must expand to a string literal, defined outside this code.
    const std::string path = std::string(NIMBRA_REPORT_SCHEMAS_DIR) + "/DetailReport.xsd";
    xmlSchemaParserCtxtPtr parser = xmlSchemaNewParserCtxt(path.c_str());
    xmlSchemaSetParserErrors(parser, collect, collect, &errors);
    xmlSchemaPtr schema = xmlSchemaParse(parser);
    // The parser context is needed only to build the schema, so it can go before the result is
    // checked; that way it is freed on the early return too.
    xmlSchemaFreeParserCtxt(parser);
    if (!schema) {
        return "schema not loaded: " + errors;
    }
    xmlSchemaValidCtxtPtr context = xmlSchemaNewValidCtxt(schema);
    xmlSchemaSetValidErrors(context, collect, collect, &errors);
    // Returns 0 for a valid document, a positive error code for an invalid one and -1 for an
    // internal failure.
    const int result = xmlSchemaValidateDoc(context, document.Doc());
    // The validation context uses the schema, so it is released before the schema is.
    xmlSchemaFreeValidCtxt(context);
    xmlSchemaFree(schema);
    // A failure without a message would otherwise return "" and pass for a valid document.
    if (result != 0 && errors.empty()) {
        errors = "invalid (" + std::to_string(result) + ")";
    }
    return errors;
}

// The fixture builds a new project for each test, so records added or marked deleted in one test
// do not reach the next.
class ReportRecordsTest : public ::testing::Test {
public:
    using Writing = int32_t (CXMLOutputFile::*)();

    // What one record operation writes in report-data mode for the selected
    // ids (null: every record), and its count.
    std::string Write(Writing write, const std::vector<int32_t>* ids = nullptr,
                      const CAdvDynamicArray* includedFields = nullptr) {
        CNBMemFile file;
        // The writer gets a plain pointer to this array. The array is declared before the writer
        // and is therefore destroyed after it.
        std::unique_ptr<CAdvDynamicArray> selected = ids ? MakeIdArray(*ids) : nullptr;
        CXMLOutputFile writer(&file, project, selected.get(), true, nullptr, includedFields,
                              nullptr, nullptr, true, project.User(1), false);
        // Calling through a member pointer lets one helper drive all the record operations. The
        // count is kept in the fixture, so a test has to read it before its next Write.
        m_nCount = (writer.*write)();
        // Checks that every element opened was closed again, including the workbook, whose depth
        // WriteTasks adjusts by hand.
        EXPECT_EQ(writer.GetDepth(), 0);
        // Qualified: the library's other tests share this file in unity batches.
        return ::Text(file);
    }

    // A parsed fragment: the records inside a root of their own.
    std::unique_ptr<ParsedXml> Parse(const std::string& fragment) {
        // A fragment may hold several records side by side, and an XML document allows only one
        // root, so they are wrapped in one. The paths in the tests start at this root.
        auto parsed = std::make_unique<ParsedXml>("<root>" + fragment + "</root>");
        EXPECT_TRUE(parsed->IsWellFormed()) << fragment;
        return parsed;
    }

    // The items text holds the id of a list entry: "1" for field 5 reads as "High". The row is
    // returned so that the test can set its NOT, parentheses and connector afterwards.
    CFilterRow* AddRow(CDefectFilter& filter, int32_t fieldKey, const char* items) {
        auto restriction = filter.CreateRestrictionForField(fieldKey, &project.Lookup());
        restriction->SetFieldKey(fieldKey);
        restriction->SetAttribute(kRestrictionCodeList, CNBString(items));
        auto row = std::make_unique<CFilterRow>();
        row->m_pRestriction = std::move(restriction);
        // Taken before the row is moved into the filter, since the unique pointer is empty after
        // that.
        CFilterRow* added = row.get();
        // Rows count from 1, so one past the current count appends.
        filter.InsertRow(filter.GetRowCount() + 1, std::move(row));
        return added;
    }

    // The filter is owned by user 2; the expected owner element in the row test depends on this.
    CDefectFilter& AddFilter(int32_t id, const char* name) {
        auto* filter = new CDefectFilter;
        filter->SetRecordID(id);
        filter->SetName(name);
        filter->SetFilterType(kDefectFilterType);
        filter->SetOwnerId(2);
        project.filters->AddItem(filter);
        return *filter;
    }

    // The title, the owner and the private access are the same for all reports made here, so the
    // tests can expect them without setting them.
    template <class TReport>
    TReport& AddReport(int32_t id, const char* name) {
        auto report = std::make_unique<TReport>();
        report->SetRecordID(id);
        report->SetName(name);
        report->SetTitle("Title");
        report->SetOwnerId(1);
        report->SetAccessStat(kReportPrivate);
        TReport& added = *report;
        // The list takes over the raw pointer, and the reference taken just before remains the
        // test's way to the report.
        project.reports.AddItem(report.release());
        return added;
    }

    // The date given to the constructor is the task's assigned date; it comes back as 3/2/2026 in
    // the date_entered element.
    CTask& AddTask(int32_t id, int16_t type) {
        auto* task = new CTask(CHVDate(2026, 3, 2));
        task->SetRecordID(id);
        task->SetType(type);
        project.tasks.AddItem(task);
        return *task;
    }

    XmlReportProject project;
    int32_t m_nCount = 0;
};

// ---- security groups

TEST_F(ReportRecordsTest, GroupHasItsFieldsAndBothCommandLists) {
    CUserGroup* group = project.Group(2);
    group->SetDescription("Runs <tests>\r\nnightly & more");
    group->SetInCustomerPopups(true);
    // Three denied commands: 94 and 142 must appear as disabled, while 109 must appear nowhere
    // although it is denied as well.
    group->DenyCommand(94);
    group->DenyCommand(142);
    group->DenyCommand(109);

    const std::vector<int32_t> ids{2};
    const std::string text = Write(&CXMLOutputFile::WriteUserGroups, &ids);
    EXPECT_EQ(m_nCount, 1);
    // The description shows both escapes at work: its angle brackets are escaped twice, the line
    // break becomes one escaped break tag, and the lone ampersand is escaped once.
    const std::string head =
        "<user_group>"
        "<name field-label=\"Name: \">Testers</name>"
        "<description field-label=\"Description: \">"
        "Runs &amp;lt;tests&amp;gt;&lt;br&gt;nightly &amp; more</description>"
        "<users_in_popup field-label=\"Users in Pop-ups? \">Yes</users_in_popup>"
        "<customers_in_popup field-label=\"Customers in Pop-ups? \">Yes</customers_in_popup>"
        "<notes field-label=\"Notes: \"></notes>"
        "<user>";
    // Only the beginning is compared literally; it stops where the member starts, and the rest is
    // checked through paths.
    EXPECT_EQ(text.substr(0, head.size()), head);

    auto parsed = Parse(text);
    // Bob is the group's one member, written in full.
    EXPECT_EQ(parsed->Values("/root/user_group/user/login-name"),
              (std::vector<std::string>{"bob"}));
    const std::vector<std::string> enabled =
        parsed->Values("/root/user_group/enabled_commands/command");
    const std::vector<std::string> disabled =
        parsed->Values("/root/user_group/disabled_commands/command");
    // 142 rights less 109, which neither list shows, denied or not.
    EXPECT_EQ(enabled.size(), 139u);
    // The names come in order of command number, 94 before 142.
    EXPECT_EQ(disabled, (std::vector<std::string>{"Add Attachments", "See Links Tab"}));
    // Command 1, whose label holds a macro, so this also shows that macros are expanded in command
    // names.
    EXPECT_EQ(enabled.front(), "Add Defects");
    // The label for 109 was added to the project, so the command would show under this name if it
    // got into a list.
    EXPECT_EQ(parsed->Count("//command[. = 'Right 109']"), 0u);
    // The closing tags of the command list and the group take 20 and 13 characters, together 33.
    EXPECT_EQ(text.substr(text.size() - 33), "</disabled_commands></user_group>");
}

TEST_F(ReportRecordsTest, GroupMembersAreTheLiveUsersItNames) {
    CUserGroup* group = project.Group(1);
    group->AddUserID(99);  // names no user
    group->AddUserID(3);   // a customer

    // Mixes two groups that exist with an id that names none, to show that an unknown id is
    // skipped without ending the run.
    const std::vector<int32_t> ids{1, 77, 3};
    auto parsed = Parse(Write(&CXMLOutputFile::WriteUserGroups, &ids));
    EXPECT_EQ(m_nCount, 2);  // 77 names no group
    EXPECT_EQ(parsed->Values("/root/user_group/name"),
              (std::vector<std::string>{"Developers", "Customers"}));
    // Most recently added first; Finn (6) is deleted.
    EXPECT_EQ(parsed->Values("/root/user_group[1]/user/login-name"),
              (std::vector<std::string>{"dan", "ada"}));
    // The customer added above is written under an element of its own, which is why the login
    // names before it list only the two users.
    EXPECT_EQ(parsed->Count("/root/user_group[1]/customer"), 1u);
    EXPECT_EQ(parsed->Count("/root/user_group[2]/customer"), 2u);
}

TEST_F(ReportRecordsTest, DeletedGroupIsNotWritten) {
    project.Group(3)->SetDeleted(true);
    // No ids are passed, so all of the project's groups are candidates and the deleted one is the
    // only one missing.
    auto parsed = Parse(Write(&CXMLOutputFile::WriteUserGroups));
    EXPECT_EQ(m_nCount, 2);
    EXPECT_EQ(parsed->Values("/root/user_group/name"),
              (std::vector<std::string>{"Developers", "Testers"}));
}

// ---- filters

TEST_F(ReportRecordsTest, FilterRowsReadAsTheGridDoes) {
    CDefectFilter& filter = AddFilter(20, "Three <rows>");
    filter.SetDescription("Line one\r\nLine two");
    filter.SetAccessStat(kFilterSharedWithUsers);
    // Field 5 is the priority. NOT and the opening parenthesis sit on this row and the closing one
    // on the next, so the group spans two rows.
    CFilterRow* first = AddRow(filter, 5, "1");
    first->m_bNot = true;
    first->m_nOpenParen = 1;
    first->m_nConnector = kFilterConnectorAnd;
    CFilterRow* second = AddRow(filter, 6, "3");
    second->m_nCloseParen = 1;
    second->m_nConnector = kFilterConnectorOr;
    // The connector on the last row is set on purpose: it must not appear in the expected text,
    // because no row follows.
    AddRow(filter, 3, "2")->m_nConnector = kFilterConnectorOr;

    const std::vector<int32_t> ids{20};
    // Compared in full, since the spaces around NOT, AND and OR are part of what is tested. The
    // filter's type brings no element of its own.
    EXPECT_EQ(Write(&CXMLOutputFile::WriteFilters, &ids),
              "<filter>"
              "<name field-label=\"Name: \">Three &lt;rows&gt;</name>"
              "<description field-label=\"Description: \">Line one&lt;br&gt;Line two</description>"
              "<owner field-label=\"Owner: \"><last-name>Stone</last-name>"
              "<first-name>Bob</first-name></owner>"
              "<access field-label=\"Access: \">Shared With Users</access>"
              "<restrictions field-label=\"Filter Restrictions (Defects to Include): \">"
              "<restriction field-label=\" \"> NOT (Priority is in list {High } AND </restriction>"
              "<restriction field-label=\" \">Status is in list {Closed }) OR </restriction>"
              "<restriction field-label=\" \">Product is in list {Web }</restriction>"
              "</restrictions>"
              "</filter>");
    EXPECT_EQ(m_nCount, 1);
}

TEST_F(ReportRecordsTest, EveryLiveFilterIsWritten) {
    // Added and at once marked deleted, so the two filters expected below are those the project
    // starts with.
    AddFilter(21, "Gone").SetDeleted(true);
    auto parsed = Parse(Write(&CXMLOutputFile::WriteFilters));
    EXPECT_EQ(m_nCount, 2);
    // The list keeps its filters by name.
    EXPECT_EQ(parsed->Values("/root/filter/name"),
              (std::vector<std::string>{"Closed", "High Priority"}));
}

// ---- reports

TEST_F(ReportRecordsTest, DetailReportOfChosenUsersListsThemAndItsSettings) {
    auto& report = AddReport<CDetailReport>(30, "People");
    report.SetTypeToShow(kReportShowUsers);
    report.SetPrintAll(false);
    // Customer 3, an id without a user, then user 2: the output has to keep this order and skip
    // the middle one.
    report.SetShowList(MakeIdArray({3, 99, 2}));
    report.SetFilterId(nb_report_test::kClosedFilterId);
    report.SetBreakAfterItem(false);
    // Only the primary sort is set; the secondary keeps field 0, and the expected ending therefore
    // has one sort_order. Order 2 reads as "Descending".
    report.GetSorting()->SetPrimaryField(1);
    report.GetSorting()->SetPrimaryOrder(2);
    report.GetStyleSheet().SetStyleName("People.xslt");

    const std::vector<int32_t> ids{30};
    const std::string text = Write(&CXMLOutputFile::WriteReports, &ids);
    EXPECT_EQ(m_nCount, 1);
    // Ends with the opening customer tag, which shows that the chosen records follow directly
    // after report_contains.
    const std::string head =
        "<report>"
        "<name field-label=\"Name: \">People</name>"
        "<title field-label=\"Title: \">Title</title>"
        "<type field-label=\"Type: \">Detail</type>"
        "<owner field-label=\"Owner: \"><last-name>Lovelace</last-name>"
        "<first-name>Ada</first-name></owner>"
        "<access field-label=\"Access: \">Private</access>"
        "<stylesheet field-label=\" \">People.xslt</stylesheet>"
        "<report_contains field-label=\"Report On: \">Users</report_contains>"
        "<customer>";
    EXPECT_EQ(text.substr(0, head.size()), head);
    auto parsed = Parse(text);
    // The path takes users and customers together in document order. The customer comes first and
    // has an empty login name.
    EXPECT_EQ(parsed->Values("/root/report/*[self::user or self::customer]/login-name"),
              (std::vector<std::string>{"", "bob"}));
    EXPECT_EQ(parsed->Values("/root/report/filter/name"), (std::vector<std::string>{"Closed"}));
    // Starts at the filter's end tag, so the test does not depend on how the filter itself is
    // written.
    const std::string tail =
        "</filter>"
        "<page_break field-label=\"Include Page Break: \">No</page_break>"
        "<sort_order field-label=\"Sort Order: \">"
        "<order field-label=\" \">Primary</order>"
        "<field field-label=\" \">Name</field>"
        "<direction field-label=\" \">Descending</direction>"
        "</sort_order>"
        "</report>";
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
}

TEST_F(ReportRecordsTest, ReportContainsNamesTheKindAndItsMeasures) {
    // A case adds one report under the given id and states the sentence expected for it; the name
    // appears only in failure messages.
    struct Case {
        const char* name;
        std::function<void(ReportRecordsTest&, int32_t)> add;
        const char* contains;
    };
    const Case cases[] = {
        {"detail all",
         [](ReportRecordsTest& t, int32_t id) {
             // Print-all is left at its default, and the expected "All" shows that this default is
             // on.
             t.AddReport<CDetailReport>(id, "r").SetTypeToShow(kReportShowUserGroups);
         },
         "All Security Groups"},
        {"detail chosen issues",
         [](ReportRecordsTest& t, int32_t id) {
             auto& r = t.AddReport<CDetailReport>(id, "r");
             r.SetPrintAll(false);
             r.SetShowList(MakeIdArray({101}));
         },
         "Defects"},
        {"detail other kind",
         [](ReportRecordsTest& t, int32_t id) {
             // A kind the lookup has no name for: just the prefix remains, with its trailing
             // space.
             t.AddReport<CDetailReport>(id, "r").SetTypeToShow(7);
         },
         "All "},
        {"list customers",
         [](ReportRecordsTest& t, int32_t id) {
             t.AddReport<CListReport>(id, "r").SetTypeToShow(kReportShowCustomers);
         },
         "Customers"},
        {"distribution found by",
         [](ReportRecordsTest& t, int32_t id) {
             auto& r = t.AddReport<CDistribReport>(id, "r");
             r.SetReportOn(1);
             // The action's own text ends in "by User" and the pattern adds the same words, so
             // they appear twice in the expected sentence.
             r.SetUserAction(1);
         },
         "Defects Found by User by User"},
        {"distribution reopened",
         [](ReportRecordsTest& t, int32_t id) {
             auto& r = t.AddReport<CDistribReport>(id, "r");
             r.SetReportOn(1);
             r.SetUserAction(3);
         },
         "Defects Re-Opened by User"},
        {"distribution reported by",
         [](ReportRecordsTest& t, int32_t id) {
             auto& r = t.AddReport<CDistribReport>(id, "r");
             r.SetReportOn(2);
             r.SetReportByField(3);  // the third field of the list: priority
         },
         "Defects reported by Priority"},
        {"distribution status by",
         [](ReportRecordsTest& t, int32_t id) {
             auto& r = t.AddReport<CDistribReport>(id, "r");
             r.SetReportOn(3);
             // The fourth place in this measure's list is the component; read as a field id, 4
             // would be the type, as the next case shows.
             r.SetStatsByField(4);
         },
         "Defect status by Component"},
        {"distribution field by field",
         [](ReportRecordsTest& t, int32_t id) {
             auto& r = t.AddReport<CDistribReport>(id, "r");
             r.SetReportOn(4);
             // Plain field ids: 4 is the type and 3 the product, and the X axis is named first.
             r.SetXAxisField(4);
             r.SetYAxisField(3);
         },
         "Defect Type by Product"},
        {"trend states",
         [](ReportRecordsTest& t, int32_t id) {
             t.AddReport<CTrendReport>(id, "r").SetReportOn(1);
         },
         "Defect status (Open, Decided, etc.) in period"},
        {"trend measure",
         [](ReportRecordsTest& t, int32_t id) {
             auto& r = t.AddReport<CTrendReport>(id, "r");
             r.SetReportOn(2);
             // The fifth defining state is "Days", and field id 5 is the priority, so the same
             // number reads differently in the two setters.
             r.SetDefiningState(5);
             r.SetSecondField(5);
         },
         "Defects Days by Priority"},
        {"trend age",
         [](ReportRecordsTest& t, int32_t id) {
             t.AddReport<CTrendReport>(id, "r").SetReportOn(3);
         },
         "Defect open age in period"},
        {"trend hours",
         [](ReportRecordsTest& t, int32_t id) {
             t.AddReport<CTrendReport>(id, "r").SetReportOn(4);
         },
         "Actual vs. Estimated hours"},
    };
    int32_t id = 40;
    for (const Case& c : cases) {
        // The reports pile up in one project over the loop, so each case has an id of its own and
        // writes only that one.
        c.add(*this, ++id);
        const std::vector<int32_t> ids{id};
        auto parsed = Parse(Write(&CXMLOutputFile::WriteReports, &ids));
        EXPECT_EQ(parsed->Values("/root/report/report_contains"),
                  (std::vector<std::string>{c.contains}))
            << c.name;
    }
}

TEST_F(ReportRecordsTest, GraphingReportsWriteTheirPeriodFlagsAndCharts) {
    auto& trend = AddReport<CTrendReport>(50, "Trend");
    trend.SetReportOn(4);
    // The getter returns a reference that can be assigned to. The end date stays unset and must
    // come out in words.
    trend.GetDateFrom() = CHVDate(2026, 1, 4);
    trend.SetIncludeTotals(false);
    trend.SetIncludeAllStates(true);
    auto chart = std::make_unique<CReportChart>();
    chart->SetPosition(1);
    chart->SetTitle(CNBString("By <state>"));
    chart->SetChartType(kChartType3DBar);
    // Field 6 is the status, the one field for which WriteChart uses the status filler.
    chart->SetDataFieldID(6);
    // Open (1) shows as Found; 91 Open at Start; 77 names nothing.
    chart->SetDataProviderList(MakeIdArray({1, 77, 91, 3}));
    trend.GetChartList().AddChart(std::move(chart));

    const std::vector<int32_t> ids{50};
    const std::string text = Write(&CXMLOutputFile::WriteReports, &ids);
    // The open-at-start flag is never set and reads "No", yet the chart still names "Open at
    // Start", as the names follow the providers and not the flag.
    const std::string tail =
        "<report_contains field-label=\"Report On: \">Actual vs. Estimated hours</report_contains>"
        "<report_period field-label=\"Report Period: \">"
        "from 1/4/2026 through last defect found</report_period>"
        "<include_totals field-label=\"Include Totals: \">No</include_totals>"
        "<include_all_status_events field-label=\"Include All Status Events: \">Yes"
        "</include_all_status_events>"
        "<include_total_open_defects field-label=\"Include Total Open: \">No"
        "</include_total_open_defects>"
        "<chart>"
        "<chart_title field-label=\"Chart Title: \">By &lt;state&gt;</chart_title>"
        "<data_provider field-label=\" \">Found</data_provider>"
        "<data_provider field-label=\" \">Open at Start</data_provider>"
        "<data_provider field-label=\" \">Closed</data_provider>"
        "<chart_type field-label=\"Chart Type: \">3D Bar</chart_type>"
        "</chart>"
        "</report>";
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
}

TEST_F(ReportRecordsTest, TrendChartStartsWithOpenAtStartWithoutAnOpenItem) {
    auto& trend = AddReport<CTrendReport>(51, "Trend");
    auto chart = std::make_unique<CReportChart>();
    chart->SetPosition(1);
    chart->SetDataFieldID(5);  // priorities: no "Open" among them
    // Id 2 is a priority and 91 the extra trend item; the distribution report below gets the same
    // two ids, so the difference in output comes from the kind of report.
    chart->SetDataProviderList(MakeIdArray({2, 91}));
    trend.GetChartList().AddChart(std::move(chart));
    auto& distrib = AddReport<CDistribReport>(52, "Distribution");
    auto other = std::make_unique<CReportChart>();
    other->SetPosition(1);
    other->SetDataFieldID(5);
    other->SetDataProviderList(MakeIdArray({2, 91}));
    distrib.GetChartList().AddChart(std::move(other));

    const std::vector<int32_t> ids{51, 52};
    auto parsed = Parse(Write(&CXMLOutputFile::WriteReports, &ids));
    EXPECT_EQ(parsed->Values("/root/report[1]/chart/data_provider"),
              (std::vector<std::string>{"Low", "Open at Start"}));
    // Only trend charts have the item.
    EXPECT_EQ(parsed->Values("/root/report[2]/chart/data_provider"),
              (std::vector<std::string>{"Low"}));
    // Neither date is set, so both ends of the period fall back to words.
    EXPECT_EQ(parsed->Values("/root/report[2]/report_period"),
              (std::vector<std::string>{"from first defect found through last defect found"}));
}

TEST_F(ReportRecordsTest, ListReportNamesItsColumns) {
    auto& list = AddReport<CListReport>(60, "Columns");
    list.SetTypeToShow(kReportShowUsers);
    // For a list report the show list holds the columns and not record ids: 1 and 2 are the fields
    // Name and Group of the user kind.
    ASSERT_TRUE(list.SetShowList(MakeIdArray({1, 2})));
    // Set before the primary on purpose, to show that the output order does not follow the order
    // of the calls.
    list.GetSorting()->SetSecondaryField(2);
    list.GetSorting()->SetPrimaryField(1);
    list.GetSorting()->SetPrimaryOrder(0);

    const std::vector<int32_t> ids{60};
    auto parsed = Parse(Write(&CXMLOutputFile::WriteReports, &ids));
    EXPECT_EQ(parsed->Values("/root/report/field"), (std::vector<std::string>{"Name", "Group"}));
    EXPECT_EQ(parsed->Values("/root/report/sort_order/order"),
              (std::vector<std::string>{"Primary", "Secondary"}));
    EXPECT_EQ(parsed->Values("/root/report/sort_order/field"),
              (std::vector<std::string>{"Name", "Group"}));
    // Direction 0 names none.
    EXPECT_EQ(parsed->Count("/root/report/sort_order/direction"), 1u);
}

// ---- workbook and totals

TEST_F(ReportRecordsTest, WorkbookHoldsIssuesAndTasks) {
    // The three issue entries cover the three outcomes: an issue that is written, an id that is
    // not in the cache and an issue that is deleted. The last two must each leave an empty task
    // element.
    AddTask(1, CTask::kTypeIssue).SetLinkedIssueID(101);
    AddTask(2, CTask::kTypeIssue).SetLinkedIssueID(999);  // not in the cache
    AddTask(5, CTask::kTypeIssue).SetLinkedIssueID(105);  // deleted
    CTask& todo = AddTask(3, CTask::kTypeReminder);
    todo.SetStatus(CTask::kStatusOnHold);
    todo.SetPriorityID(2);
    // The angle brackets and the line break check that the summary goes through the HTML
    // conversion.
    todo.SetSummary("Call <back>\r\nsoon");
    todo.SetDueDate(CHVDate(2026, 4, 1));
    todo.SetVersionDue("2.1");
    todo.SetAssignedToUserID(2);
    AddTask(4, CTask::kTypeNotification).SetDeleted(true);

    const std::string text = Write(&CXMLOutputFile::WriteTasks);
    // Counts the entries with content, the first issue and the reminder, although four task
    // elements are written.
    EXPECT_EQ(m_nCount, 2);
    // The opening workbook line is the only one with a tab and a line break, because it is written
    // as a fixed line; the elements after it follow without white space.
    const std::string head = "\t<workbook>\r\n<task><defect>";
    EXPECT_EQ(text.substr(0, head.size()), head);
    const std::string tail =
        "<task></task>"
        "<task></task>"
        "<task><todo>"
        "<status field-label=\"Status: \">On Hold</status>"
        "<type field-label=\"Type: \">Reminder</type>"
        "<priority field-label=\"Priority: \">Low</priority>"
        "<summary field-label=\"Summary: \">Call &amp;lt;back&amp;gt;&lt;br&gt;soon</summary>"
        "<need_by_date field-label=\"Need By Date: \">4/1/2026</need_by_date>"
        "<need_by_version field-label=\"Need By Version: \">2.1</need_by_version>"
        "<date_entered field-label=\"Date Entered: \">3/2/2026</date_entered>"
        "<assigned_to field-label=\"Assigned to: \"><last-name>Stone</last-name>"
        "<first-name>Bob</first-name></assigned_to>"
        "<description field-label=\"Description: \"></description>"
        "</todo></task>"
        "</workbook>";
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
    auto parsed = Parse(text);
    // Five entries were added and the deleted one has no element at all, unlike those whose issue
    // cannot be written.
    EXPECT_EQ(parsed->Count("/root/workbook/task"), 4u);
    EXPECT_EQ(parsed->Count("/root/workbook/task[1]/defect"), 1u);
}

TEST_F(ReportRecordsTest, TotalCountsTheProjectsLiveIssues) {
    // The project also holds a deleted issue, 105, which is not part of the five.
    EXPECT_EQ(Write(&CXMLOutputFile::WriteTotals),
              "<total-defects field-label=\"defects: \">5</total-defects>");
    EXPECT_EQ(m_nCount, 1);

    // Not among the included fields: no total.
    const std::unique_ptr<CAdvDynamicArray> included = MakeIdArray({2});
    // The total is written as field 1 of the issue kind, and the included fields name only 2. The
    // operation then writes nothing and reports 0, which shows that the count is one of elements
    // and not of issues.
    EXPECT_EQ(Write(&CXMLOutputFile::WriteTotals, nullptr, included.get()), "");
    EXPECT_EQ(m_nCount, 0);
}

// ---- end to end

class DetailDocumentTest : public ReportRecordsTest {
protected:
    // The detail report's document for the user, through the detail report
    // data and the project's record writer.
    std::string WriteDetail(std::unique_ptr<CDetailReport> report, CItemToZazizList* items,
                            int32_t userId = 1) {
        // The report data takes the report over, so the helper needs a new one on each call.
        CNBItemDetailReportData data(std::move(report));
        // A null list leaves the choice of records to the report itself, as with chosen groups;
        // otherwise the records come from the list passed in.
        if (items) {
            data.SetItemList(items, false);
        }
        // Has to come before WriteXML, which writes what was prepared here. A failure is recorded
        // but does not stop the helper, and the checks on the document then run as well.
        EXPECT_TRUE(data.PrepareReportData(userId, &project, &project.Lookup(), nullptr, nullptr));
        CNBMemFile file;
        data.WriteXML(&file, project.User(userId), "/opt/nimbra", &project.Lookup(), nullptr,
                      &project, 0);
        return ::Text(file);
    }
};

TEST_F(DetailDocumentTest, ChosenGroupsComeOutWithTheirMembersAndTheTotal) {
    auto report = std::make_unique<CDetailReport>();
    report->SetTitle("Groups");
    report->SetTypeToShow(kReportShowUserGroups);
    report->SetPrintAll(false);
    // Not in ascending order, so that the names expected below show that the document follows the
    // chosen order.
    report->SetShowList(MakeIdArray({3, 2}));

    const std::string text = WriteDetail(std::move(report), nullptr);
    ParsedXml parsed(text);
    // Asserted and not just expected, since the schema check needs a parsed document.
    ASSERT_TRUE(parsed.IsWellFormed()) << text;
    EXPECT_EQ(CheckDetailSchema(parsed), "") << text;
    EXPECT_EQ(parsed.Values("/NimbraData/user_group/name"),
              (std::vector<std::string>{"Customers", "Testers"}));
    EXPECT_EQ(parsed.Values("/NimbraData/user_group[1]/customer/login-name").size(), 2u);
    EXPECT_EQ(parsed.Values("/NimbraData/user_group[2]/user/login-name"),
              (std::vector<std::string>{"bob"}));
    // Nothing is denied in this test, so the one disabled command comes from the test project's
    // own setup.
    EXPECT_EQ(parsed.Count("/NimbraData/user_group[1]/disabled_commands/command"), 1u);
    // Every issue of the project, not the records written.
    EXPECT_EQ(parsed.Values("/NimbraData/total-defects"), (std::vector<std::string>{"5"}));
}

TEST_F(DetailDocumentTest, RecordsThatArriveWithTheirListAreWritten) {
    AddTask(1, CTask::kTypeIssue).SetLinkedIssueID(103);
    AddTask(2, CTask::kTypeReminder).SetSummary("Ring");
    auto& detail = AddReport<CDetailReport>(70, "Saved");
    // The filter id ties the saved report to "High Priority", which the reports case then finds
    // nested inside the report.
    detail.SetFilterId(nb_report_test::kGroupFilterId);

    struct Case {
        int16_t contents;
        CItemToZazizList* list;
        const char* path;
        std::vector<std::string> values;
    };
    // Each case pairs a contents kind with the list that holds its records. The path for tasks has
    // a wildcard because an entry holds either an issue or a task of its own, and both have a
    // summary.
    const Case cases[] = {
        {kReportShowFilters,
         project.filters.get(),
         "/NimbraData/filter/name",
         {"Closed", "High Priority"}},
        {kReportShowReports, &project.reports, "/NimbraData/report/filter/name", {"High Priority"}},
        {kReportShowTasks,
         &project.tasks,
         "/NimbraData/workbook/task/*/summary",
         {"Wrong total", "Ring"}},
    };
    for (const Case& c : cases) {
        auto report = std::make_unique<CDetailReport>();
        // No ids are chosen: print-all stays on, and the records come from the list.
        report->SetTypeToShow(c.contents);
        const std::string text = WriteDetail(std::move(report), c.list);
        ParsedXml parsed(text);
        ASSERT_TRUE(parsed.IsWellFormed()) << text;
        EXPECT_EQ(CheckDetailSchema(parsed), "") << text;
        EXPECT_EQ(parsed.Values(c.path), c.values) << c.path;
        // The total is the same for all three kinds, as it counts the project's live issues and
        // not the records in the document.
        EXPECT_EQ(parsed.Values("/NimbraData/total-defects"), (std::vector<std::string>{"5"}));
    }
}

}  // namespace

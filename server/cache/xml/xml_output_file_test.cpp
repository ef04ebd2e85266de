/*
 * Drives the XML writer over a prepared project and compares the text it leaves in a memory file,
 * often byte for byte. A test changes project records, fills the options, and lets the fixture
 * build a writer over its file. The file keeps what earlier calls wrote, so a test with several
 * runs reopens it empty in between. Options hold bare pointers: id arrays, lists and security
 * objects must outlive the writer. White space in the expected texts counts: indented elements
 * start with CR LF and tabs, fixed lines end with CR LF.
 */
#include "server/cache/xml/xml_output_file.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/adv_dynamic_array.h"
#include "common/crypto/scramble.h"
#include "common/files/mem_file.h"
#include "common/log_test_support.h"
#include "common/test_support.h"
#include "model/defects/defect_test_support.h"
#include "model/events/event_test_support.h"
#include "model/fields/field_security.h"
#include "model/reports/data/report_test_project.h"

namespace {

using nb_report_test::MakeIdArray;
using nb_report_test::NBReportTestProject;

// A memory file that takes only its first `room` bytes.
class CShortFile : public CNBMemFile {
public:
    explicit CShortFile(int32_t room) : m_nRoom(room) {}
    // Passes on what still fits and answers that smaller count, which is how the writer learns of
    // a short write. With 10 bytes of room left, a write of 25 stores 10 and answers 10; the next
    // one answers 0 without reaching the base class.
    int32_t Write(const void* memory, int32_t n) override {
        const int32_t taken = n <= m_nRoom ? n : m_nRoom;
        m_nRoom -= taken;
        return taken > 0 ? CNBMemFile::Write(memory, taken) : 0;
    }

private:
    // Room still left, lowered by the bytes taken; it never drops below zero when it starts at
    // zero or more and lengths are not negative.
    int32_t m_nRoom;
};

// The writer's constructor arguments after file and project, by name. The defaults give export
// mode over the whole project: no selection, no field limit, no security and no history.
struct WriterOptions {
    const CAdvDynamicArray* selected = nullptr;
    bool history = false;
    CFieldSecurityList* security = nullptr;
    const CAdvDynamicArray* included = nullptr;
    const CSecurity* rights = nullptr;
    CItemToZazizList* items = nullptr;
    bool reportData = false;
    const CUser* reportUser = nullptr;
    bool fragment = false;
};

class XMLOutputFileTest : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running on a file that never opened.
    void SetUp() override { ASSERT_TRUE(file.Open(kNBOpenEmpty)); }

    // The writer borrows the fixture's file and project and the pointers in the options. It starts
    // writing at the file's current content, since nothing is emptied here.
    std::unique_ptr<CXMLOutputFile> Writer(const WriterOptions& o = {}) {
        return std::make_unique<CXMLOutputFile>(&file, project, o.selected, o.history, o.security,
                                                o.included, o.rights, o.items, o.reportData,
                                                o.reportUser, o.fragment);
    }
    // The records one writer call writes in export mode, without head and foot.
    template <class Write>
    std::string Records(Write write, const WriterOptions& o = {}) {
        // The writer lives just for this call. A depth of 0 afterwards proves that the containers
        // opened by the call were closed again; the answer is the whole file, including anything
        // written before this call.
        auto writer = Writer(o);
        write(*writer);
        EXPECT_EQ(writer->GetDepth(), 0);
        return Text(file);
    }

    // The test framework builds a new fixture for each test, so issues, users and options of the
    // project can be changed without undoing it.
    NBReportTestProject project;
    CNBMemFile file;
};

// ---- the document

TEST_F(XMLOutputFileTest, HeadAndFootFollowTheMode) {
    struct Case {
        bool fragment;
        const char* expected;
    };
    const Case cases[] = {
        {false,
         "<?xml version=\"1.0\" encoding=\"iso-8859-1\" standalone=\"no\"?>\r\n"
         "<!DOCTYPE NimbraData SYSTEM \"NimbraData.dtd\">\r\n"
         "<NimbraData>\r\n</NimbraData>"},
        {true, "<NimbraData>\r\n</NimbraData>"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(file.Open(kNBOpenEmpty));
        WriterOptions options;
        options.fragment = c.fragment;
        auto writer = Writer(options);
        EXPECT_TRUE(writer->WriteFileHeader());
        EXPECT_TRUE(writer->WriteFileFooter());
        EXPECT_EQ(Text(file), c.expected) << "fragment " << c.fragment;
    }
    // The detail report writes the head itself; the writer only closes it.
    ASSERT_TRUE(file.Open(kNBOpenEmpty));
    CXMLReportRecordWriter report(&file, project, nullptr, project.User(1), nullptr, nullptr);
    // The footer comes without a header before it, as in a detail report, and must be the closing
    // tag alone.
    report.WriteFileFooter();
    EXPECT_EQ(Text(file), "</NimbraData>");
}

TEST_F(XMLOutputFileTest, TextsAreEscapedForTheDeclaredCodePage) {
    // Control characters are dropped, except tab, CR and LF. The blanks in the source strings also
    // end the hex escapes: without the one after \x01, the "e" of "esc" would be read as a further
    // hex digit.
    struct Case {
        const char* summary;
        const char* written;
    };
    const Case cases[] = {
        {"a & b", "a &amp; b"},
        {"<tag>", "&lt;tag&gt;"},
        {"bell\x07 and\x01 esc\x1b", "bell and esc"},
        {"caf\xe9 \xff", "caf&#233; &#255;"},
        // The text is Windows-1252: its euro sign is the character U+20AC.
        {"\x80", "&#8364;"},
        {"one\r\ntwo\tthree", "one\r\ntwo\tthree"},
    };
    // Field code 2 is the summary. Limiting the fragment to it leaves one child in the issue, so
    // the whole element can be compared.
    const auto included = MakeIdArray({2});
    WriterOptions options;
    options.included = included.get();
    options.fragment = true;
    CDefect* issue = project.Issue(101);
    for (const Case& c : cases) {
        ASSERT_TRUE(file.Open(kNBOpenEmpty));
        issue->SetSummary(c.summary);
        // Five live issues are written in each round, though just issue 101 has the changed
        // summary.
        const std::string text =
            Records([](CXMLOutputFile& w) { EXPECT_EQ(w.WriteDefects(), 5); }, options);
        // Issue 101 comes first in the project's list, so the text up to the first end tag is its
        // element; 9 is the length of "</defect>".
        const std::string first = text.substr(0, text.find("</defect>") + 9);
        EXPECT_EQ(first,
                  std::string("\r\n<defect>\r\n\t<summary>") + c.written + "</summary></defect>")
            << c.summary;
    }
}

// ---- record selection

TEST_F(XMLOutputFileTest, SelectionTakesGivenIdsInOrderElseEveryLiveRecord) {
    // Reads the issue numbers in file order. The start tag is 15 characters long, and stoi stops
    // at the "<" of the end tag. It finds the bare tag only, so it does not suit report-data mode,
    // where a label follows the name.
    auto numbers = [](const std::string& text) {
        std::vector<int> found;
        for (size_t at = text.find("<defect-number>"); at != std::string::npos;
             at = text.find("<defect-number>", at + 1)) {
            found.push_back(std::stoi(text.substr(at + 15)));
        }
        return found;
    };
    // Number 5 is absent because record 105, which carries it, is marked deleted. In this project
    // record id 101 has number 1, 102 has number 2, and so on.
    EXPECT_EQ(numbers(Records([](CXMLOutputFile& w) { EXPECT_EQ(w.WriteDefects(), 5); })),
              (std::vector<int>{1, 2, 3, 4, 6}));

    // An unknown id and the deleted issue 105 are skipped without a trace.
    ASSERT_TRUE(file.Open(kNBOpenEmpty));
    // The order is deliberately not that of the list: 106 before 102 must give the numbers 6, 2
    // and not 2, 6.
    const auto ids = MakeIdArray({106, 999, 105, 102});
    WriterOptions selected;
    selected.selected = ids.get();
    EXPECT_EQ(numbers(Records([](CXMLOutputFile& w) { EXPECT_EQ(w.WriteDefects(), 2); }, selected)),
              (std::vector<int>{6, 2}));

    // Report items are written as given, in their order.
    ASSERT_TRUE(file.Open(kNBOpenEmpty));
    CDefectList items;
    // The issues stay the project's property; this list merely points to them and must not delete
    // them when it goes out of scope.
    items.SetOwnsItems(false);
    items.AppendItem(reinterpret_cast<ListValue>(project.Issue(104)));
    items.AppendItem(reinterpret_cast<ListValue>(project.Issue(101)));
    WriterOptions report;
    // No ids are selected here, because selected ids would take precedence over the report items.
    report.items = &items;
    EXPECT_EQ(numbers(Records([](CXMLOutputFile& w) { EXPECT_EQ(w.WriteDefects(), 2); }, report)),
              (std::vector<int>{4, 1}));
}

TEST_F(XMLOutputFileTest, UsersAndCustomersShareTheListAndSkipDeletedOnes) {
    // Users 1, 2, 4 (6 is deleted); customers 3 and 5.
    Records([](CXMLOutputFile& w) {
        // One writer makes all three calls, so the text checked below holds users, customers and
        // configurations together.
        EXPECT_EQ(w.WriteUsers(), 3);
        EXPECT_EQ(w.WriteCustomers(), 2);
        EXPECT_EQ(w.WriteTestConfigs(), 2);  // config 3 is deleted
    });
    EXPECT_EQ(Text(file).find("Gone"), std::string::npos);
    EXPECT_EQ(Text(file).find("Old Rig"), std::string::npos);

    // Only customers selected: users writes nothing and counts 0.
    ASSERT_TRUE(file.Open(kNBOpenEmpty));
    const auto customers = MakeIdArray({3, 5});
    WriterOptions options;
    options.selected = customers.get();
    auto writer = Writer(options);
    EXPECT_TRUE(writer->WriteFileHeader());
    // Ids of the wrong kind are passed over like unknown ones. The answer 0 means that nothing
    // matched, as opposed to -1 for a failed file, and the document still closes properly.
    EXPECT_EQ(writer->WriteUsers(), 0);
    EXPECT_TRUE(writer->WriteFileFooter());
    EXPECT_EQ(Text(file),
              "<?xml version=\"1.0\" encoding=\"iso-8859-1\" standalone=\"no\"?>\r\n"
              "<!DOCTYPE NimbraData SYSTEM \"NimbraData.dtd\">\r\n"
              "<NimbraData>\r\n</NimbraData>");
}

TEST_F(XMLOutputFileTest, SecurityRestrictsToOwnIssuesAndTheFilter) {
    // Empties the file, then counts with a fresh writer. EXPECT_TRUE is needed because ASSERT_TRUE
    // returns without a value, which a lambda answering a count cannot do.
    auto count = [this](bool ownOnly, int32_t userId, int32_t filterId) {
        EXPECT_TRUE(file.Open(kNBOpenEmpty));
        return Writer()->WriteDefectsWithSecurity(ownOnly, userId, filterId);
    };
    // Without ownOnly and with filter 0 neither restriction applies, so the five live issues pass.
    EXPECT_EQ(count(false, 1, 0), 5);
    EXPECT_EQ(count(true, 3, 0), 2);                                // 103, 106 found by Carla
    EXPECT_EQ(count(false, 1, nb_report_test::kGroupFilterId), 3);  // high priority
    // Both restrictions must hold at once: Bob's issues pass the first and fail the filter's high
    // priority, which leaves 0.
    EXPECT_EQ(count(true, 2, nb_report_test::kGroupFilterId), 0);   // Bob's are low
    // A restricting filter the project does not hold lets nothing through.
    EXPECT_EQ(count(false, 1, 4711), 0);
    EXPECT_EQ(Text(file), "");
}

// ---- failures

TEST_F(XMLOutputFileTest, AMissingOrFailingFileAnswersFailure) {
    // Without a file the writer counts as failed from the start, and a null file is never written
    // to.
    CXMLOutputFile none(nullptr, project, nullptr, false, nullptr, nullptr, nullptr, nullptr, false,
                        nullptr, false);
    EXPECT_FALSE(none.WriteFileHeader());
    EXPECT_EQ(none.WriteDefects(), -1);
    EXPECT_EQ(none.WriteUsers(), -1);
    EXPECT_FALSE(none.WriteFileFooter());
    EXPECT_TRUE(none.HasFailed());

    // The file takes the head and part of the first issue: the count is a
    // failure and nothing is written after the short write.
    CShortFile shortFile(200);
    ASSERT_TRUE(shortFile.Open(kNBOpenEmpty));
    CXMLOutputFile writer(&shortFile, project, nullptr, false, nullptr, nullptr, nullptr, nullptr,
                          false, nullptr, false);
    EXPECT_TRUE(writer.WriteFileHeader());
    EXPECT_EQ(writer.WriteDefects(), -1);
    EXPECT_TRUE(writer.HasFailed());
    // The failure is remembered: a record kind that had no part in it answers -1 too, and the
    // footer is refused, so the file cannot pass for a complete document.
    EXPECT_EQ(writer.WriteCustomers(), -1);
    EXPECT_FALSE(writer.WriteFileFooter());
    // The part of the last write that fitted does remain in the file, which fills the room
    // exactly.
    EXPECT_EQ(shortFile.GetLength(), 200);
}

// ---- elements

TEST_F(XMLOutputFileTest, FullIssueFragmentHoldsOnlyTheChangedFields) {
    nb_event_test::NBEventWorkflow workflow;
    project.Lookup().SetWorkflow(const_cast<CWorkflow*>(&workflow.Workflow()));
    project.Lookup().ResetStatusList();
    std::unique_ptr<CDefect> full = nb_defect_test::MakeFullDefect();
    full->SetSummary("Crash <on> save");
    // The id must be read before the release below, which hands the issue to the project's list
    // and leaves this pointer null.
    const int32_t id = full->GetRecordID();
    project.defects->AddItem(full.release());
    const auto ids = MakeIdArray({id});
    // Summary, status, found by, attachments, Platform, and the Assign event's
    // assigned users.
    const auto changed = MakeIdArray({2, 6, 9, 45, 301, (10 << 16) + 6});
    WriterOptions options;
    options.selected = ids.get();
    options.included = changed.get();
    options.fragment = true;
    auto writer = Writer(options);
    ASSERT_TRUE(writer->WriteFileHeader());
    EXPECT_EQ(writer->WriteDefects(), 1);
    ASSERT_TRUE(writer->WriteFileFooter());
    // The order is fixed by the writer and not by the order of the codes: the status comes last
    // although its code is second in the list. Source-control files and notified users appear
    // without a code of their own. The blank line before the issue arises because the root tag
    // ends with CR LF and the issue starts with one.
    EXPECT_EQ(Text(file),
              "<NimbraData>\r\n"
              "\r\n<defect>"
              "\r\n\t<summary>Crash &lt;on&gt; save</summary>"
              "\t\t<custom-field-value field-name=\"Platform\" field-value=\"Windows\"/>\r\n"
              "\r\n\t<scc-file revision-fixed=\"1.4\" date-time-fixed=\"2026030700:00:00\">"
              "src/save.cpp</scc-file>"
              "\r\n\t<scc-file revision-fixed=\"1.2\" date-time-fixed=\"2026030700:00:00\">"
              "src/save.h</scc-file>"
              "\r\n\t<reported-by-record>"
              "\r\n\t\t<found-by><last-name>Lovelace</last-name><first-name>Ada</first-name>"
              "</found-by>"
              "\t\t\t<attachment name=\"crash.log\" last-modified=\"Never\" creator=\"????\" "
              "type=\"????\" size=\"1234\"/>\r\n"
              "</reported-by-record>"
              "\r\n\t<reported-by-record>"
              "\r\n\t\t<found-by><last-name>Diaz</last-name><first-name>Carla</first-name>"
              "</found-by>"
              "\t\t\t<attachment name=\"crash.log\" last-modified=\"Never\" creator=\"????\" "
              "type=\"????\" size=\"1234\"/>\r\n"
              "</reported-by-record>"
              "\r\n\t<notify-user><last-name>Lovelace</last-name><first-name>Ada</first-name>"
              "</notify-user>"
              "\r\n\t<notify-user><last-name>Quiet</last-name><first-name>Dan</first-name>"
              "</notify-user>"
              "\r\n\t<defect-event>"
              "\r\n\t\t<event-name>Assign</event-name>"
              "\r\n\t\t<event-assigned-to>"
              "\r\n\t\t\t<assigned-to-user><last-name>Stone</last-name><first-name>Bob"
              "</first-name></assigned-to-user>"
              "\r\n\t\t\t<assigned-to-user><last-name>Diaz</last-name><first-name>Carla"
              "</first-name></assigned-to-user>"
              "</event-assigned-to>"
              "</defect-event>"
              "\r\n\t<defect-status>Fixed</defect-status>"
              "</defect>"
              "</NimbraData>");
}

TEST_F(XMLOutputFileTest, AnUnknownUserGivesTwoEmptyNameElements) {
    CDefect* issue = project.Issue(101);
    // No user of the project has the id 77; the element must stay, with both name children empty,
    // rather than vanish.
    issue->SetEnteredByID(77);
    const auto included = MakeIdArray({28, 25});
    WriterOptions options;
    options.included = included.get();
    options.fragment = true;
    const auto ids = MakeIdArray({101});
    options.selected = ids.get();
    // The empty reference is left out.
    EXPECT_EQ(Records([](CXMLOutputFile& w) { w.WriteDefects(); }, options),
              "\r\n<defect>\r\n\t<entered-by><last-name/><first-name/></entered-by></defect>");
}

TEST_F(XMLOutputFileTest, TestConfigElementInExportMode) {
    // The cast is unchecked and relies on the configuration list holding a record 2. Of the texts
    // set below, field 3 is written as the model, 2 as the brand and 6 as the operating system.
    CSystem* laptop = static_cast<CSystem*>(project.configs->FindItemByRecordID(2));
    *laptop->GetFieldText(3) = "X1";
    *laptop->GetFieldText(2) = "Lenovo";
    *laptop->GetFieldText(6) = "Linux";
    laptop->SetMultipleMonitors(true);
    laptop->SetHasDevice(CSystem::kCdRom, true);
    laptop->SetDeviceModel(CSystem::kCdRom, "DVD-RW");
    // Export mode keeps this line break as it is; the conversion to "<br>" belongs to report-data
    // mode.
    laptop->SetOtherHardware("USB hub\r\nDock");
    const auto ids = MakeIdArray({2});
    WriterOptions options;
    options.selected = ids.get();
    // Devices that are absent still get an element, because it carries the "present" attribute,
    // whereas text fields left empty are omitted. The monitors element is a line of its own ending
    // in CR LF, hence the blank line after it.
    EXPECT_EQ(Records([](CXMLOutputFile& w) { EXPECT_EQ(w.WriteTestConfigs(), 1); }, options),
              "\r\n<test-config>"
              "\r\n\t<name>Laptop</name>"
              "\r\n\t<base-test-config>"
              "\r\n\t\t<model>X1</model>"
              "\r\n\t\t<brand>Lenovo</brand>"
              "\r\n\t\t<operating-system>Linux</operating-system>"
              "\r\n\t\t<has-multiple-monitors value=\"yes\"/>\r\n"
              "\r\n\t\t<cdrom present=\"yes\">DVD-RW</cdrom>"
              "\r\n\t\t<modem present=\"no\"></modem>"
              "\r\n\t\t<printer present=\"no\"></printer>"
              "\r\n\t\t<scanner present=\"no\"></scanner>"
              "\r\n\t\t<other-hardware-and-software>USB hub\r\nDock</other-hardware-and-software>"
              "</base-test-config></test-config>");
}

// Expected settings of a user nobody has configured, shared by the user and customer tests. The
// attributes stand on lines of their own behind five tabs, so a changed default or a new setting
// has to be entered here in its exact place.
constexpr const char* kDefaultDisplaySettings =
    "\t\t<display-settings\r\n"
    "\t\t\t\t\twhen-assigned-play-sound=\"true\"\r\n"
    "\t\t\t\t\twhen-assigned-display-dialog=\"false\"\r\n"
    "\t\t\t\t\tdouble-click-edits=\"true\"\r\n"
    "\t\t\t\t\tdisplay-names-as=\"last-first\"\r\n"
    "\t\t\t\t\tinclude-assignment-in-status=\"true\"\r\n"
    "\t\t\t\t\tgrey-out-closed-defects=\"true\"\r\n"
    "\t\t\t\t\twarn-of-change-due-to-fld-relation=\"true\"\r\n"
    "\t\t\t\t\taction-after-add-defect=\"retain-popups\"\r\n"
    "\t\t\t\t\trecords-per-page=\"20\"\r\n"
    "\t\t\t\t\ttimezone-option=\"use-server-timezone\"\r\n"
    "\t\t\t\t\ttimezone-offset=\"0\"/>\r\n";

// A person's own configuration when nothing is filled in: it has no name element, and it sits one
// level deep, inside the user or customer.
constexpr const char* kEmptyOwnConfig =
    "\r\n\t<base-test-config>"
    "\r\n\t\t<has-multiple-monitors value=\"no\"/>\r\n"
    "\r\n\t\t<cdrom present=\"no\"></cdrom>"
    "\r\n\t\t<modem present=\"no\"></modem>"
    "\r\n\t\t<printer present=\"no\"></printer>"
    "\r\n\t\t<scanner present=\"no\"></scanner>"
    "</base-test-config>";

TEST_F(XMLOutputFileTest, UserElementInExportMode) {
    CUser* bob = project.User(2);
    bob->SetPhoneNumber(0, "555-0100");
    // Type 2 is written as "fax". The second number is left alone and shows the default type
    // "work" with an empty text.
    bob->SetPhoneType(0, 2);
    bob->SetEmailAddress("bob@example.com");
    // A reference, so the counts are set in Bob's own record; a copy would leave the written
    // numbers at zero.
    CUserStats& stats = bob->GetStats();
    // The total is the divisor of the percentages: 1 reported of 4 gives "1 (25%)" and 2 assigned
    // of 4 gives "2 (50%)". The 3.5 hours appear with two decimals and a leading blank, " 3.50
    // hrs".
    stats.m_nTotal = 4;
    stats.m_nReported = 1;
    stats.m_nAssigned = 2;
    stats.m_dHoursFixing = 3.5;
    const auto ids = MakeIdArray({2});
    WriterOptions options;
    options.selected = ids.get();
    EXPECT_EQ(
        Records([](CXMLOutputFile& w) { EXPECT_EQ(w.WriteUsers(), 1); }, options),
        std::string("\r\n<user>"
                    "\r\n\t<full-name><last-name>Stone</last-name><first-name>Bob"
                    "</first-name></full-name>"
                    "\r\n\t<login-name>bob</login-name>"
                    "\r\n\t<user-group-name>Testers</user-group-name>"
                    "\r\n\t<primary-telephone-number type=\"fax\">555-0100"
                    "</primary-telephone-number>"
                    "\r\n\t<secondary-telephone-number type=\"work\">"
                    "</secondary-telephone-number>"
                    "\r\n\t<email-address type=\"internet\">bob@example.com</email-address>") +
            kDefaultDisplaySettings + kEmptyOwnConfig +
            "\r\n\t<global-user value=\"no\"/>\r\n"
            "\r\n\t<last-logged-in>Never</last-logged-in>"
            "\r\n\t<defects-reported>1 (25%)</defects-reported>"
            "\r\n\t<date-last-defect-reported>Never</date-last-defect-reported>"
            "\r\n\t<defects-currently-assigned>2 (50%)</defects-currently-assigned>"
            "\r\n\t<defects-fixed>0 (0%)</defects-fixed>"
            "\r\n\t<defects-verified>0 (0%)</defects-verified>"
            "\r\n\t<defects-closed>0 (0%)</defects-closed>"
            "\r\n\t<defects-reopened>0 (0%)</defects-reopened>"
            "\r\n\t<time-spent-fixing-defects> 3.50 hrs</time-spent-fixing-defects>"
            "</user>");
}

TEST_F(XMLOutputFileTest, CustomerElementCarriesCompanyAndHistory) {
    const auto ids = MakeIdArray({3});
    WriterOptions options;
    options.selected = ids.get();
    // Unlike a user, the customer has company and beta site elements and a history of the issues
    // she found, 3 and 6, in place of the counts of assigned and fixed issues. Counts that were
    // never set give "0 (0%)". There is no login name element, as hers is empty.
    EXPECT_EQ(Records([](CXMLOutputFile& w) { EXPECT_EQ(w.WriteCustomers(), 1); }, options),
              std::string("\r\n<customer>"
                          "\r\n\t<full-name><last-name>Diaz</last-name><first-name>Carla"
                          "</first-name></full-name>"
                          "\r\n\t<user-group-name>Customers</user-group-name>"
                          "\r\n\t<primary-telephone-number type=\"work\">"
                          "</primary-telephone-number>"
                          "\r\n\t<secondary-telephone-number type=\"work\">"
                          "</secondary-telephone-number>"
                          "\r\n\t<email-address type=\"internet\"></email-address>") +
                  kDefaultDisplaySettings + kEmptyOwnConfig +
                  "\r\n\t<global-user value=\"no\"/>\r\n"
                  "\r\n\t<company-name>Acme</company-name>"
                  "\r\n\t<beta-test-site value=\"yes\"/>\r\n"
                  "\r\n\t<last-logged-in>Never</last-logged-in>"
                  "\r\n\t<defects-reported>0 (0%)</defects-reported>"
                  "\r\n\t<date-last-defect-reported>Never</date-last-defect-reported>"
                  "\t\t<history defect-number=\"3\" date=\"2/2/2026\" summary=\"Wrong total\" "
                  "status=\"Closed\"/>\r\n"
                  "\t\t<history defect-number=\"6\" date=\"3/1/2026\" summary=\"Printer jam\" "
                  "status=\"Assigned\"/>\r\n"
                  "</customer>");
}

TEST_F(XMLOutputFileTest, PasswordIsScrambledInExportAndNeverInReportData) {
    project.User(1)->SetPassword("s3cret");
    const auto ids = MakeIdArray({1});
    WriterOptions options;
    options.selected = ids.get();
    const std::string text = Records([](CXMLOutputFile& w) { w.WriteUsers(); }, options);
    const std::string start = "<password encrypted=\"yes\">";
    const size_t at = text.find(start);
    // Fatal, since the position is used for arithmetic next and would be meaningless if the tag
    // were absent.
    ASSERT_NE(at, std::string::npos);
    const size_t from = at + start.size();
    // The scrambled text runs up to the "<" of the end tag. It is unscrambled and compared with
    // the original, so the test does not depend on how the scrambled form looks.
    const std::string scrambled = text.substr(from, text.find('<', from) - from);
    CNBString back;
    ASSERT_TRUE(UnscrambleText(scrambled.c_str(), back, CXMLOutputFile::kPasswordStrength));
    EXPECT_EQ(std::string(back.GetText()), "s3cret");

    ASSERT_TRUE(file.Open(kNBOpenEmpty));
    // The same user and selection as before: the mode alone must make the password disappear,
    // element and all.
    options.reportData = true;
    EXPECT_EQ(Records([](CXMLOutputFile& w) { w.WriteUsers(); }, options).find("password"),
              std::string::npos);
}

// ---- report-data mode

TEST_F(XMLOutputFileTest, ReportDataLabelsEveryElementAndTurnsTextsIntoHtml) {
    project.Issue(101)->SetSummary("two\r\n<lines>");
    project.Issue(101)->SetReference("");
    const auto ids = MakeIdArray({101});
    WriterOptions options;
    options.selected = ids.get();
    options.reportData = true;
    options.reportUser = project.User(1);
    const std::string text = Records([](CXMLOutputFile& w) { w.WriteDefects(); }, options);
    // No white space between elements; the HTML entities escaped once more.
    EXPECT_EQ(text.rfind("<defect><defect-number field-label=\"", 0), 0u) << text;
    // Two steps are visible here. The HTML step turns the summary into two<br>&lt;lines&gt;, with
    // the brackets made entities before "<br>" goes in, or the break itself would be shown as
    // text. The XML step then escapes each "<", ">" and "&" of that result.
    EXPECT_NE(text.find(">two&lt;br&gt;&amp;lt;lines&amp;gt;</summary>"), std::string::npos)
        << text;
    // An empty text is written with a start and an end tag.
    EXPECT_NE(text.find("\"></reference>"), std::string::npos) << text;
    EXPECT_EQ(text.find("\r\n<"), std::string::npos);

    ASSERT_TRUE(file.Open(kNBOpenEmpty));
    options.selected = MakeIdArray({2}).release();
    // Takes over the array released above, which the options hold as a bare pointer; it is deleted
    // at the end of the test, after the last writer is gone.
    std::unique_ptr<const CAdvDynamicArray> owned(options.selected);
    const std::string user = Records([](CXMLOutputFile& w) { w.WriteUsers(); }, options);
    // Labels get ": " unless they end in punctuation; the name children stay bare.
    EXPECT_NE(user.find("<login-name field-label=\"Login: \">bob</login-name>"), std::string::npos)
        << user;
    EXPECT_NE(user.find("<last-name>Stone</last-name><first-name>Bob</first-name>"),
              std::string::npos);
}

TEST_F(XMLOutputFileTest, DetailReportWriterHidesFieldsTheReaderMayNotSee) {
    CFieldSecurityList security;
    // Hides field 2, the summary, from the reader; the other fields keep their access.
    security.SetAccessLevel(2, kFieldSecurityEdit, kFieldAccessHidden);
    CDefectList items;
    items.SetOwnsItems(false);
    items.AppendItem(reinterpret_cast<ListValue>(project.Issue(103)));
    CXMLReportRecordWriter writer(&file, project, &items, project.User(1), &security, nullptr);
    writer.WriteDefects();
    writer.WriteFileFooter();
    const std::string text = Text(file);
    // The search leaves out the closing ">", because a label attribute would follow the name in
    // this mode and "<summary>" would never be found, hidden or not.
    EXPECT_EQ(text.find("<summary"), std::string::npos) << text;
    EXPECT_NE(text.find(">3</defect-number>"), std::string::npos) << text;
    // The closing root tag is 13 characters long and nothing may follow it, not even a line end.
    EXPECT_EQ(text.substr(text.size() - 13), "</NimbraData>");
    // Read through the inner writer, as the report calls return nothing. The root does not count
    // as a level: closing it without having opened it leaves the depth at 0.
    EXPECT_EQ(writer.GetWriter().GetDepth(), 0);
}

}  // namespace

// The 4.0 project reader on projects written byte by byte from the 4.0
// format: what 4.0 added to the 3.0 reading.
#include "server/legacy/ver40_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "common/log_test_support.h"
#include "model/defects/defect.h"
#include "model/fields/field_display_name.h"
#include "model/fields/field_item_name.h"
#include "model/fields/pre7_custom_field.h"
#include "model/fields/relational_field_record.h"
#include "model/items/scc_file_record.h"
#include "model/reports/report.h"
#include "model/users/display_settings.h"
#include "server/legacy/pro_db_reader_factory.h"
#include "serverbase/tables/secret_columns.h"
#include "serverbase/tables/user_tables.h"
#include "tests/fixtures/legacy/opened_reader.h"
#include "tests/fixtures/legacy/ver40_project_fixture.h"
#include "tests/support/temp_folder.h"

namespace nb_ver40_reader_test {

using namespace nb_legacy_fixture;

// The reader with its tables in reach, opened on a written project.
class OpenedReader : public OpenedReaderOf<CVer40NimbraProDB, Ver40Project, WriteVer40Project> {
public:
    // The table members are protected in the reader. These accessors let a test place a table on a
    // row before it calls a method that reads the current one.
    CCbDb4TblDefect& Defects() { return m_tblDefects4; }
    CCbDb4TblUserSettings& UserSettings() { return m_tblUserSettings4; }
    CCbDb4TblTrendReport& TrendReports() { return m_tblTrendReports4; }
    CCbDb4TblSCCIProjects& SccProjects() { return m_tblSCCProjects; }
    // Returns the inherited role pointer and not the member, so a test sees whether the
    // constructor has set the role.
    CTblGeneric* FixedResolutions() { return m_pTblFixedResolution; }
};

// The framework builds a new fixture for each test, so neither files nor captured log lines pass
// from one test to the next.
class NBVer40Reader : public ::testing::Test {
protected:
    std::string Dir() const { return m_temp.Root() + "/"; }
    std::vector<std::string> Lines() const { return m_log.Lines(); }
    // Compares whole lines, including the severity number in front, so a message logged with
    // another severity does not count.
    size_t Count(const std::string& line) const {
        const std::vector<std::string> lines = Lines();
        return static_cast<size_t>(std::count(lines.begin(), lines.end(), line));
    }

    NBTempFolder m_temp;
    nb_log_test::LogCapture m_log;
};

// Turns the rules into plain pairs of parent and children, which the tests can compare in one
// step. Both lists count from 1, and their order is kept, so a rule in the wrong place fails the
// comparison too.
std::vector<std::pair<int32_t, std::vector<int32_t>>> Rules(const CRelationalFieldRecord& record) {
    std::vector<std::pair<int32_t, std::vector<int32_t>>> rules;
    for (ArrayIndexT i = 1; i <= record.GetRuleCount(); ++i) {
        const CParentChildRule* rule = record.GetRuleAt(i);
        std::vector<int32_t> children;
        for (ArrayIndexT c = 1; c <= rule->GetCount(); ++c) {
            children.push_back(rule->GetChildAt(c));
        }
        rules.emplace_back(rule->GetParentItemId(), children);
    }
    return rules;
}

// Feeds texts straight to the parser without a project or a table, which works because the method
// needs no object.
TEST(NBVer40Rules, RulesTextsReadAsTheirRulesOrFail) {
    using RuleList = std::vector<std::pair<int32_t, std::vector<int32_t>>>;
    // Parent 1 with children 2 and 3, then parent 4 with child 5. Three spellings of this text
    // must give the same result.
    const RuleList canonical = {{1, {2, 3}}, {4, {5}}};
    struct Case {
        const char* text;
        bool ok;
        RuleList rules;
    };
    // For a text that fails, the rules column lists what was added before the failure. In the last
    // case \"1 (2)\" is complete and stays, while \"+0\" yields zero without starting with the
    // digit 0 and so is no parent id.
    const Case cases[] = {
        {"1 (2 3) 4 (5)", true, canonical},
        {"1(2 3)    4(5)", true, canonical},
        {"   1 (2 3) 4 x(5)  ", true, canonical},
        {"", true, {}},
        {"0 (7) -3 (0 9)", true, {{0, {7}}, {-3, {0, 9}}}},
        {"+6 (1 a 2)", true, {{6, {1, 2}}}},
        {"8 ()", true, {{8, {}}}},
        // The children of the first rule without their closing parenthesis.
        {"1 (2 3", false, {}},
        {"1 (2 3) 4 (5", false, {{1, {2, 3}}}},
        {"1 (2 3) 4", false, {{1, {2, 3}}}},
        // No parent id to read: the row fails rather than guess.
        {"x (1)", false, {}},
        {"(1 2)", false, {}},
        {"- (1)", false, {}},
        {"1 (2) +0 (3)", false, {{1, {2}}}},
    };
    // Each case gets a fresh record, so rules left behind by a failing text cannot show up in the
    // next one.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        CRelationalFieldRecord record;
        EXPECT_EQ(CCbDb4TblFieldRelationship::TextToRules(c.text, &record), c.ok);
        EXPECT_EQ(Rules(record), c.rules);
    }
    // The text itself is valid, so only the null record can cause the failure.
    EXPECT_FALSE(CCbDb4TblFieldRelationship::TextToRules("1 (2)", nullptr));
}

TEST_F(NBVer40Reader, AThreeZeroIssueTableUnderTheFourZeroTextDoesNotOpen) {
    Ver40Project p;
    // The 3.0 layout has no idTicket column. The 4.0 issue table asks for that column when it
    // binds its fields, so opening has to fail.
    p.columns["DEFECTS"] = Ver30Columns("DEFECTS");
    OpenedReader reader;
    EXPECT_FALSE(reader.Open(Dir(), p));
}

TEST_F(NBVer40Reader, IssuesGetTheirTicketAndTheirLiveSourceFilesInTagOrder) {
    Ver40Project p;
    // Starts with \"0\" in all 21 columns and then changes only those that need another value.
    std::vector<std::string> issue(21, "0");
    issue[0] = "10";
    issue[1] = issue[3] = issue[16] = "";
    issue[6] = "Crash";
    issue[18] = issue[20] = "";
    // Index 19 is idTicket, which the 4.0 layout places directly after Workaround at index 18.
    issue[19] = "4711";
    p.Rows("DEFECTS").push_back({issue});
    // idRecord idDefRec FileName FixedRev dateFixed
    p.Rows("SCCFILE").push_back({{"3", "10", "src/b.c", "1.7", ""}});
    // Record 1 is written after record 3 on purpose: the expected order below is then that of the
    // rows under the tag and not that of the record ids.
    p.Rows("SCCFILE").push_back({{"1", "10", "src/a.c", "1.2, 1.3", "2002030412:34:56"}});
    // The true after the values marks the row as deleted. It has the same issue id, so the walk
    // meets it and has to pass over it.
    p.Rows("SCCFILE").push_back({{"2", "10", "src/gone.c", "1.1", ""}, true});
    // Belongs to issue 11 and must not be picked up when the walk for issue 10 runs past its last
    // row.
    p.Rows("SCCFILE").push_back({{"4", "11", "other.c", "2.0", ""}});
    OpenedReader reader;
    ASSERT_TRUE(reader.Open(Dir(), p));
    ASSERT_TRUE(OpenedReader::First(reader.Defects()));
    CDefect read;
    // Calls the table and not ReadDefectRecord, so the test needs no events, custom values or
    // other rows that belong to an issue.
    ASSERT_TRUE(reader.Defects().ReadRecord(read, reader));
    EXPECT_EQ(read.GetRecordID(), 10);
    EXPECT_EQ(read.GetTicketID(), 4711);

    // Relies on the record id that the read above has put into the issue.
    ASSERT_TRUE(reader.ReadSCCFiles(read));
    const SCCFileList& files = read.GetSCCFileList();
    // Four rows were written; one is deleted and one belongs to issue 11, which leaves two.
    ASSERT_EQ(files.GetCount(), 2u);
    const SCCFileRecord* first = files.GetAt(1);
    const SCCFileRecord* second = files.GetAt(2);
    // Several rows of one issue all belong to it, in the order of the tag.
    EXPECT_EQ(first->GetRecordID(), 3);
    EXPECT_STREQ(first->GetFileName().GetText(), "src/b.c");
    EXPECT_STREQ(first->GetRevisionFixed().GetText(), "1.7");
    // An empty date column gives a date that is not set, and the row still reads.
    EXPECT_FALSE(first->GetDateFixed().IsSet());
    EXPECT_EQ(second->GetRecordID(), 1);
    EXPECT_STREQ(second->GetFileName().GetText(), "src/a.c");
    EXPECT_STREQ(second->GetRevisionFixed().GetText(), "1.2, 1.3");
    // The stored text is the date as year, month and day, followed directly by the time, so the
    // year is 2002 and the hour 12.
    EXPECT_EQ(second->GetDateFixed().GetYear(), 2002);
    EXPECT_EQ(second->GetDateFixed().GetHour(), 12);

    // No row names issue 12. The seek finds nothing, which counts as success with an empty list.
    CDefect without;
    without.SetRecordID(12);
    EXPECT_TRUE(reader.ReadSCCFiles(without));
    EXPECT_EQ(without.GetSCCFileList().GetCount(), 0u);
}

TEST_F(NBVer40Reader, RelationshipsAreConvertedAndABadRowIsLoggedAndSkipped) {
    Ver40Project p;
    // idRecord idParent idChild Rules
    p.Rows("FIELDREL").push_back({{"1", "3", "999", "1 (2 3) 4 (5)"}});
    // The children are never closed by a parenthesis, so this is the one row that fails.
    p.Rows("FIELDREL").push_back({{"2", "3", "5", "1 (2 3"}});
    // Deleted, so it is neither added nor logged, although its rules text would parse.
    p.Rows("FIELDREL").push_back({{"3", "3", "5", "1 (2)"}, true});
    // An empty rules text is valid and gives a relationship without rules.
    p.Rows("FIELDREL").push_back({{"4", "5", "3", ""}});
    OpenedReader reader;
    ASSERT_TRUE(reader.Open(Dir(), p));
    CRelationalFieldRecordList list;
    // One bad row makes the whole answer false, yet the good rows before and after it are still in
    // the list.
    EXPECT_FALSE(reader.ReadFieldRelationshipsIntoList(list));
    // Exactly one line: the failing row is reported once, and the deleted row not at all.
    EXPECT_EQ(Count("2 Unable to read the list of field relationships from the database because "
                    "Upgrading field relationships failed due to an error reading from the "
                    "database"),
              1u);
    ASSERT_EQ(list.GetCount(), 2u);
    const CRelationalFieldRecord* first = list.GetAt(1);
    EXPECT_EQ(first->GetRecordID(), 1);
    EXPECT_EQ(first->GetParentFieldKey(), 3);
    // An old code no table maps names no field.
    EXPECT_EQ(first->GetChildFieldKey(), 0);
    EXPECT_EQ(Rules(*first),
              (std::vector<std::pair<int32_t, std::vector<int32_t>>>{{1, {2, 3}}, {4, {5}}}));
    const CRelationalFieldRecord* empty = list.GetAt(2);
    EXPECT_EQ(empty->GetRecordID(), 4);
    EXPECT_EQ(empty->GetRuleCount(), 0u);
}

TEST_F(NBVer40Reader, ProjectPathsAreReadWholeAndOnlyALongerOneWarns) {
    Ver40Project p;
    const std::string atLimit(4000, 'a');
    // The prefix has 8 characters, and 8 + 3993 = 4001, one more than the longest path that passes
    // without a warning.
    const std::string over = "//depot/" + std::string(3993, 'b');
    ASSERT_EQ(over.size(), 4001u);
    p.Rows("SCCPROJ").push_back({{"1", atLimit}});
    p.Rows("SCCPROJ").push_back({{"2", "gone"}, true});
    p.Rows("SCCPROJ").push_back({{"7", over}});
    OpenedReader reader;
    ASSERT_TRUE(reader.Open(Dir(), p));
    // Counted after opening, so lines logged by that step do not disturb the check for a single
    // new line.
    const size_t before = Lines().size();
    SCCIProjectPathRecordList list;
    // A path that is too long only warns; the walk still succeeds.
    ASSERT_TRUE(reader.ReadSCCIProjectsIntoList(list));
    ASSERT_EQ(list.GetCount(), 2u);
    EXPECT_EQ(list.GetAt(1)->GetRecordID(), 1);
    EXPECT_EQ(std::string(list.GetAt(1)->GetProjectPath().GetText()), atLimit);
    EXPECT_EQ(list.GetAt(2)->GetRecordID(), 7);
    // The record holds all 4001 characters, since the read itself cuts nothing off.
    EXPECT_EQ(std::string(list.GetAt(2)->GetProjectPath().GetText()), over);
    const std::vector<std::string> lines = Lines();
    // One new line in all, so the path of exactly 4000 characters did not warn.
    ASSERT_EQ(lines.size(), before + 1);
    EXPECT_EQ(lines.back(),
              "3 Data is being truncated in the output database.  The following record ID in the "
              "SCC Projects table had a Project Path field with more than 4K of data: 7");
}

TEST_F(NBVer40Reader, ListWalksThatCannotRunSayWhyAndNameTheReader) {
    const std::string relationships =
        "2 Unable to read the list of field relationships from the database because ";
    const std::string paths =
        "2 Unable to read the list of SCCI project paths from the database because ";
    Ver40Project p;
    p.Rows("FIELDREL").push_back({{"1", "3", "5", "1 (2)"}});
    p.Rows("SCCPROJ").push_back({{"1", "//depot"}});
    // The files exist and hold rows, so the failures below come from the state of the reader and
    // not from an absent or empty project.
    WriteVer40Project(Dir(), p);
    // Uses the plain reader instead of OpenedReader because the test needs the states before a
    // project is opened.
    CVer40NimbraProDB reader;
    CRelationalFieldRecordList relationshipList;
    SCCIProjectPathRecordList pathList;
    // Both calls fail before they touch a table, because the reader is not yet initialized.
    EXPECT_FALSE(reader.ReadFieldRelationshipsIntoList(relationshipList));
    EXPECT_FALSE(reader.ReadSCCIProjectsIntoList(pathList));
    // Initialized but not opened: reading an unbound column throws.
    ASSERT_TRUE(reader.Initialize(Dir().c_str()));
    EXPECT_FALSE(reader.ReadFieldRelationshipsIntoList(relationshipList));
    EXPECT_FALSE(reader.ReadSCCIProjectsIntoList(pathList));
    reader.UnitializeDatabaseTables();
    // Compares the complete log, so an additional line would fail the test as well. The two states
    // produce different reasons, and the second also names the method that was running.
    EXPECT_EQ(Lines(), (std::vector<std::string>{
                           relationships + "CVer40NimbraProDB is not initialized.",
                           paths + "CVer40NimbraProDB is not initialized.",
                           relationships + "an unexpected error occurred in "
                                           "CVer40NimbraProDB::ReadFieldRelationshipsIntoList.",
                           paths + "an unexpected error occurred in "
                                   "CVer40NimbraProDB::ReadSCCIProjectsIntoList."}));
    // The record whose read threw was destroyed before it could be appended.
    EXPECT_EQ(relationshipList.GetCount(), 0u);
    EXPECT_EQ(pathList.GetCount(), 0u);
}

TEST_F(NBVer40Reader, RenamedLabelsReplaceThoseOfTheNewProjectOnce) {
    Ver40Project p;
    // idRecord Display
    p.Rows("DISPNAME").push_back({{"26001", "Ticket"}});
    // Deleted, so the label it names has to keep the text already in the list.
    p.Rows("DISPNAME").push_back({{"26007", "Headline"}, true});
    p.Rows("DISPNAME").push_back({{"26013", "Case ref"}});
    // Lies above 26029, the last id the reader looks up, so it must not appear in the list.
    p.Rows("DISPNAME").push_back({{"26050", "never read"}});
    OpenedReader reader;
    ASSERT_TRUE(reader.Open(Dir(), p));
    CFieldDisplayNameList labels;
    // The list starts with two labels, one that a live row renames and one whose row is deleted.
    ASSERT_TRUE(labels.AddLabel(kLabelIdDefectUpperSingular, "Defect"));
    ASSERT_TRUE(labels.AddLabel(kLabelIdSummary, "Summary"));
    ASSERT_TRUE(reader.ReadFieldDisplayNamesIntoList(labels));
    // Two labels were there and only 26013 is new. Adding 26001 a second time instead of changing
    // it would give four.
    ASSERT_EQ(labels.GetCount(), 3u);
    EXPECT_STREQ(labels.GetDisplayName(kLabelIdDefectUpperSingular)->GetText(), "Ticket");
    // A deleted row is no row: the label keeps its text.
    EXPECT_STREQ(labels.GetDisplayName(kLabelIdSummary)->GetText(), "Summary");
    EXPECT_STREQ(labels.GetDisplayName(kLabelIdReference)->GetText(), "Case ref");
    EXPECT_EQ(labels.GetDisplayName(26050), nullptr);
}

TEST_F(NBVer40Reader, UserSettingsOpenTheSealedPasswordAndNarrowTheOffset) {
    CNBString sealed;
    // The strength must be the one the table uses to open the column. 177 is also the width of
    // SCCIPwd in the 4.0 layout, so the sealed text fits.
    ASSERT_TRUE(SealSecretColumn("scc-secret", CUserSettingsDesc::kPasswordMinimumLength,
                                 CUserSettingsDesc::kPasswordStrength, 177, sealed));
    Ver40Project p;
    p.Rows("USERSET").push_back({{"4",
                                  "32769",
                                  "11",
                                  "12",
                                  "13",
                                  "T",
                                  "F",
                                  "T",
                                  "1",
                                  "40",
                                  "F",
                                  "T",
                                  "F",
                                  "2",
                                  "jdoe",
                                  sealed.GetText(),
                                  "Main project",
                                  "//server/db",
                                  "2",
                                  "-300"}});
    // The original's own scrambling cannot be opened here.
    p.Rows("USERSET").push_back({{"5", "0", "0", "0",    "0", "F", "F", "F",
                                  "0", "0", "F", "F",    "T", "0", "",  "Zq8#not-sealed",
                                  "",  "",  "1", "70000"}});
    OpenedReader reader;
    ASSERT_TRUE(reader.Open(Dir(), p));
    // ReadUserSettingsRecord reads the current row and does not move, so the table is placed on
    // the first row here and stepped on by hand further down.
    ASSERT_TRUE(OpenedReader::First(reader.UserSettings()));
    CConversionUserDisplaySettings settings;
    ASSERT_TRUE(reader.ReadUserSettingsRecord(settings));
    EXPECT_EQ(settings.GetRecordID(), 4);
    EXPECT_EQ(settings.GetFilterA(), 12);
    EXPECT_EQ(settings.GetAfterAdd(), 2);
    // WarnFldRel holds F here while GrayClosed before it holds T, and the second row has them the
    // other way round. Reading the neighbouring column by mistake would therefore fail.
    EXPECT_FALSE(settings.GetWarnFieldRelation());
    EXPECT_STREQ(settings.GetSccUserName().GetText(), "jdoe");
    EXPECT_STREQ(settings.GetSccPassword().GetText(), "scc-secret");
    EXPECT_STREQ(settings.GetSccProjectName().GetText(), "Main project");
    EXPECT_STREQ(settings.GetSccDatabasePath().GetText(), "//server/db");
    EXPECT_EQ(settings.GetWebTimeZoneOption(), 2);
    // Fits into 16 bits, so the sign and the value survive the narrowing.
    EXPECT_EQ(settings.GetWebTimeZoneOffset(), -300);

    ASSERT_TRUE(reader.UserSettings().Skip(1));
    CConversionUserDisplaySettings foreign;
    ASSERT_TRUE(reader.ReadUserSettingsRecord(foreign));
    EXPECT_TRUE(foreign.GetWarnFieldRelation());
    // A password that cannot be opened comes out empty, and the rest of the row is still read.
    EXPECT_TRUE(foreign.GetSccPassword().IsEmpty());
    EXPECT_EQ(foreign.GetWebTimeZoneOffset(), 4464);  // read as 16 bits
    // Neither the stored text nor the opened password may reach the log, so each captured line is
    // searched for both.
    for (const std::string& line : Lines()) {
        EXPECT_EQ(line.find("not-sealed"), std::string::npos) << line;
        EXPECT_EQ(line.find("scc-secret"), std::string::npos) << line;
    }
}

TEST_F(NBVer40Reader, TrendReportsTakeTheirFilterAndTheFixedResolutionsAreAValueList) {
    Ver40Project p;
    // idRecord Name Title idOwner AccessStat datePrFrom datePrThru PerdUnits
    // IncTotals ReportOn DefEvtRept SecndField idFilter
    p.Rows("RPTREND").push_back(
        {{"6", "Weekly", "Weekly trend", "2", "1", "", "", "3", "T", "1", "2", "5", "42"}});
    // idRecord FieldOrder Descriptor
    p.Rows("FLDFXRES").push_back({{"9", "2", "Fixed in code"}});
    OpenedReader reader;
    ASSERT_TRUE(reader.Open(Dir(), p));
    ASSERT_TRUE(OpenedReader::First(reader.TrendReports()));
    CTrendReport report;
    ASSERT_TRUE(reader.ReadTrendReportRecord(report));
    EXPECT_EQ(report.GetRecordID(), 6);
    EXPECT_STREQ(report.GetName().GetText(), "Weekly");
    // idFilter is the last of the 13 values, directly after SecndField, where the 4.0 layout adds
    // it.
    EXPECT_EQ(report.GetFilterId(), 42);

    // Reached through the inherited role, which is null unless the constructor has pointed it at
    // the 4.0 table.
    ASSERT_NE(reader.FixedResolutions(), nullptr);
    ASSERT_TRUE(OpenedReader::First(*reader.FixedResolutions()));
    CFieldItemName item;
    ASSERT_TRUE(reader.ReadFieldItemRecord(reader.FixedResolutions(), item));
    EXPECT_EQ(item.GetRecordID(), 9);
    EXPECT_EQ(item.GetOrder(), 2);
    EXPECT_STREQ(item.GetName().GetText(), "Fixed in code");
    // The table of project paths is no value list, so the reader has to refuse it instead of
    // reading its columns as an item.
    EXPECT_FALSE(reader.ReadFieldItemRecord(&reader.SccProjects(), item));
}

TEST(NBVer40Factory, TheFourZeroTextMakesTheFourZeroReaderThatNamesItself) {
    std::unique_ptr<CVerIndependentNimbraProDB> reader = CreateNimbraProDbReader("4.0");
    // The factory returns a pointer to the common base, so the cast is what shows which reader was
    // made.
    ASSERT_NE(dynamic_cast<CVer40NimbraProDB*>(reader.get()), nullptr);
    EXPECT_EQ(reader->GetGeneration(), 4);
    EXPECT_STREQ(reader->GetVersionString(), "4.0");
    // Capturing starts after the reader is made, so the comparison below covers only the failed
    // call.
    nb_log_test::LogCapture log;
    CPre7CustomFieldDefinitionEditObjList definitions;
    // The method runs on a reader that was never initialized. Its message still names the 4.0
    // class, because the name comes from the virtual GetReaderClassName.
    EXPECT_FALSE(reader->ReadCustomFieldDefinitionsIntoList(definitions));
    EXPECT_EQ(log.Lines(),
              std::vector<std::string>{"2 Unable to read the list of custom field definitions "
                                       "from the database because CVer40NimbraProDB is not "
                                       "initialized."});
}

}  // namespace nb_ver40_reader_test

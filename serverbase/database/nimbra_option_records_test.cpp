// Project options with the project's spell-check row, built-in pop-up items
// and what their removal or renaming does to the issues, labels, the events'
// custom values and the source-control settings, on either back end.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "common/log_test_support.h"
#include "model/defects/defect.h"
#include "model/events/defect_event.h"
#include "model/fields/field_definition.h"
#include "model/fields/field_display_name.h"
#include "model/fields/field_item_name.h"
#include "model/fields/relational_field_record.h"
#include "model/items/custom_value.h"
#include "model/items/reported_by.h"
#include "model/items/scc_file_record.h"
#include "model/options/db_options.h"
#include "model/spelling/lexicon.h"
#include "model/tasks/task.h"
#include "model/users/display_settings.h"
#include "serverbase/codebase/cb_user_tables.h"
#include "serverbase/database/connection_holder.h"
#include "serverbase/database/nimbra_records_test_support.h"
#include "serverbase/database/nimbra_test_support.h"
#include "serverbase/rdbms/qt_user_tables.h"

namespace nb_option_records_test {
namespace {

namespace fs = std::filesystem;
using nb_nimbra_test::MakeProject;
using nb_nimbra_test::NBBackEnd;
using nb_nimbra_test::NBPgProject;
using nb_nimbra_test::NBTestProject;

// The production constant sits in an unnamed namespace of the other source file, so its value is
// repeated here and has to be kept equal to it.
constexpr int32_t kProjectRow = 2147483647;
constexpr int32_t kUserRow = 5;
constexpr int32_t kVersionCode = NBKindCode("vrsn");
constexpr int32_t kPriorityCode = NBKindCode("prio");

// A SPELLCHK table whose seek by record id fails after it has moved to the
// first row, as an engine error would leave it.
template <class Table>
class CFailingSeekSpellChk : public Table {
public:
    // Only the seek for the project's row fails. Other ids still go through the real table, which
    // lets the test look at the user's row afterwards.
    bool SeekByRecordID(int32_t recordId, bool& found) override {
        if (recordId != kProjectRow) {
            return Table::SeekByRecordID(recordId, found);
        }
        // Leaves the first row current, a user's row in the test, so a write made in spite of the
        // failure would change it and be noticed. this-> is needed because Top belongs to a base
        // that depends on the template argument.
        this->Top();
        found = false;
        return false;
    }
};

// The using declarations make these table members of CNimbraDatabase public here, since the tests
// fill and read the tables directly.
class TestDatabase : public nb_nimbra_test::NBTestNimbraDatabase {
public:
    using CNimbraDatabase::m_CustomEventValueTblMgr;
    using CNimbraDatabase::m_DefectEventTblMgr;
    using CNimbraDatabase::m_DefectTblMgr;
    using CNimbraDatabase::m_FieldPriorityTblMgr;
    using CNimbraDatabase::m_FieldVersionTblMgr;
    using CNimbraDatabase::m_ReportedByTblMgr;
    using CNimbraDatabase::m_SCCIProjectsTblMgr;
    using CNimbraDatabase::m_SpellChkTblMgr;
    using CNimbraDatabase::m_TaskTblMgr;
    using CNimbraDatabase::m_UserSettingsTblMgr;

    // Read while the table objects are created, so it takes effect only if set before the database
    // is opened.
    bool m_bFailSpellChkSeek = false;

    void CreateNativeTableObjects(uint8_t conversionMode) override {
        NBTestNimbraDatabase::CreateNativeTableObjects(conversionMode);
        // Runs after the base has created its tables, so the failing table replaces the ordinary
        // one.
        if (m_bFailSpellChkSeek) {
            GiveNativeTable<CFailingSeekSpellChk<CCbDbTblSpellChk>>(m_SpellChkTblMgr,
                                                                    conversionMode);
        }
    }
    void CreateRDBMSTableObjects(uint8_t conversionMode) override {
        NBTestNimbraDatabase::CreateRDBMSTableObjects(conversionMode);
        if (m_bFailSpellChkSeek) {
            GiveRDBMSTable<CFailingSeekSpellChk<CQtDbTblSpellChk>>(m_SpellChkTblMgr,
                                                                   conversionMode);
        }
    }
};

using nb_records_test::HasLine;
using nb_records_test::ProjectError;
using nb_records_test::Text;

class OptionRecordsTest : public ::testing::TestWithParam<NBBackEnd> {
protected:
    // The holder takes a connection up front, because the tests call the table objects directly,
    // outside the database's own operations.
    void SetUp() override {
        ASSERT_TRUE(m_project->Ok()) << ProjectError(*m_project);
        ASSERT_TRUE(m_project->Open(m_db));
        ASSERT_TRUE(m_db.GetDBConnection(m_holder));
    }
    void TearDown() override {
        m_holder.ReleaseDBConnection();
        NBTestProject::Close(m_db);
    }

    // Every live row's value, in table order.
    template <class Fn>
    static std::vector<std::string> Column(CTblMgr& table, Fn&& value) {
        // Moves the table's own cursor and leaves it at the end, so a test that needs a certain
        // row has to seek again afterwards. value is called with the cursor on each row that is
        // not deleted.
        std::vector<std::string> values;
        for (table.Top(); !table.Eof(); table.Skip(1)) {
            if (!table.IsDeleted()) {
                values.push_back(value());
            }
        }
        return values;
    }
    std::vector<std::string> Priorities() {
        // Issues come first, then tasks, each in table order; the expected list in the priority
        // test relies on that.
        auto defects = Column(m_db.m_DefectTblMgr,
                              [&] { return std::to_string(m_db.m_DefectTblMgr.GetPriorityID()); });
        auto tasks = Column(m_db.m_TaskTblMgr,
                            [&] { return std::to_string(m_db.m_TaskTblMgr.GetPriorityID()); });
        defects.insert(defects.end(), tasks.begin(), tasks.end());
        return defects;
    }
    int32_t FieldDefault(int32_t fieldId) {
        // -99 means that no definition matched. Column serves only as the walk here: its strings
        // are thrown away and the value is picked up on the side. Only rows with entity id 0
        // count, as for the built-in fields.
        int32_t value = -99;
        Column(m_db.m_FieldDefinitionsTblMgr, [&] {
            if (m_db.m_FieldDefinitionsTblMgr.GetFieldID() == fieldId &&
                m_db.m_FieldDefinitionsTblMgr.GetEntityRecID() == 0) {
                value = m_db.m_FieldDefinitionsTblMgr.GetDefaultValue();
            }
            return std::string();
        });
        return value;
    }

    void AddIssue(int32_t priority) {
        CDefect issue;
        issue.SetPriorityID(priority);
        int32_t id = -1;
        ASSERT_TRUE(m_db.m_DefectTblMgr.WriteRecordToDatabase(&issue, id, 0));
    }
    void AddTask(int32_t priority) {
        CTask task;
        task.SetPriorityID(priority);
        int32_t id = -1;
        ASSERT_TRUE(m_db.m_TaskTblMgr.WriteRecordToDatabase(&task, id, 0));
    }
    // The definition's record id.
    int32_t AddDefinition(int32_t owner, int16_t fieldId, int16_t type, int32_t defaultValue,
                          const char* shortName = "", const char* longName = "") {
        CNBFieldDefinition definition;
        definition.SetEntityType(kRecordKindDefect);
        definition.SetEntityRID(owner);
        definition.SetFieldID(fieldId);
        definition.SetFieldType(type);
        definition.SetDefaultVal(defaultValue);
        definition.GetShortName().Assign(shortName);
        definition.GetLongName().Assign(longName);
        int32_t id = -1;
        EXPECT_TRUE(m_db.m_FieldDefinitionsTblMgr.WriteRecordToDatabase(&definition, id,
                                                                        kFieldDefinitionAllParts));
        return id;
    }
    // An issue's reported-by row and event, the event with custom values
    // (keyed by the definitions' record ids).
    void AddVersionUses(const char* found, const char* released,
                        const std::vector<std::pair<int32_t, const char*>>& eventValues) {
        // The report and the event both get parent id 1. The custom values get the id of the event
        // just written as parent, which is where RenameVersionInIssues looks for them.
        CReportedByRecord report;
        report.SetVersionFound(found);
        int32_t id = -1;
        ASSERT_TRUE(m_db.m_ReportedByTblMgr.WriteRecordToDatabase(&report, id, 1));
        CDefectEvent event;
        event.SetReleaseVersion(released);
        int32_t eventId = -1;
        ASSERT_TRUE(m_db.m_DefectEventTblMgr.WriteRecordToDatabase(&event, eventId, 1));
        for (const auto& [key, text] : eventValues) {
            CCustomValue value(key, text);
            ASSERT_TRUE(m_db.m_CustomEventValueTblMgr.WriteRecordToDatabase(&value, id, eventId));
        }
    }
    std::vector<std::string> VersionTexts() {
        // Each line tells where its text comes from: "found 1.0" from a report, "released 1.0"
        // from an event, and a definition's record id with the text, such as "12 1.0", from a
        // custom value.
        auto texts = Column(m_db.m_ReportedByTblMgr, [&] {
            CNBString text;
            m_db.m_ReportedByTblMgr.GetStrVersionFound(text);
            return "found " + Text(text);
        });
        auto events = Column(m_db.m_DefectEventTblMgr, [&] {
            CNBString text;
            m_db.m_DefectEventTblMgr.GetReleaseNotesVersion(text);
            return "released " + Text(text);
        });
        auto values = Column(m_db.m_CustomEventValueTblMgr, [&] {
            CNBString text;
            m_db.m_CustomEventValueTblMgr.GetStrValue(text);
            return std::to_string(m_db.m_CustomEventValueTblMgr.GetCustomFieldDefinitionRecID()) +
                   " " + Text(text);
        });
        texts.insert(texts.end(), events.begin(), events.end());
        texts.insert(texts.end(), values.begin(), values.end());
        return texts;
    }

    // Saves the new items in order 1..n and gives back the edit list.
    std::unique_ptr<CFieldItemNameEditObjList> SaveItems(int32_t code,
                                                         const std::vector<const char*>& names) {
        auto list = std::make_unique<CFieldItemNameEditObjList>(code, 0);
        for (size_t i = 0; i < names.size(); ++i) {
            auto* item = new CFieldItemNameEditObj();
            item->SetName(names[i]);
            item->SetOrder(static_cast<int32_t>(i + 1));
            list->AddSorted(item);
        }
        // The save puts the record ids into the items, so the list handed back can be edited and
        // saved again as an existing one.
        EXPECT_TRUE(m_db.SaveFieldItemList(list.get(), nullptr));
        return list;
    }
    static CFieldItemNameEditObj* ItemNamed(CFieldItemNameEditObjList& list, const char* name) {
        // Gives the item itself, so a change made through the pointer is a change of the list.
        // Null means that no item has this exact name.
        for (ArrayIndexT i = 1; i <= list.GetCount(); ++i) {
            if (Text(list.GetEditObjAt(i)->GetName()) == name) {
                return list.GetEditObjAt(i);
            }
        }
        return nullptr;
    }

    // Whether any stored file or row holds the text as it is.
    bool StoredInClear(const std::string& text) {
        // The two back ends keep their data in different places. The relational project is queried
        // for the two columns that hold these passwords; otherwise each regular file below the
        // project's directory is searched.
        if (auto* pg = dynamic_cast<NBPgProject*>(m_project.get())) {
            const std::string rows = pg->Pg().Query("SELECT OptValue FROM NBDBOPTN") +
                                     pg->Pg().Query("SELECT SCCIPwd FROM USERSET");
            return rows.find(text) != std::string::npos;
        }
        for (const fs::directory_entry& entry :
             fs::recursive_directory_iterator(m_project->Dir())) {
            if (!entry.is_regular_file()) {
                continue;
            }
            std::ifstream in(entry.path(), std::ios::binary);
            const std::string bytes{std::istreambuf_iterator<char>(in),
                                    std::istreambuf_iterator<char>()};
            if (bytes.find(text) != std::string::npos) {
                return true;
            }
        }
        return false;
    }

    // Members are destroyed in reverse order, so the holder goes before the database and the
    // database before the project that it was opened from.
    std::unique_ptr<NBTestProject> m_project = MakeProject(GetParam());
    TestDatabase m_db;
    CDBConnectionSmartPtr m_holder;
};

TEST_P(OptionRecordsTest, TheProjectsSpellCheckRowTravelsWithTheOptionsAndUsersRowsStay) {
    CUserLexiconInfo user;
    user.SetLanguageId(1111);
    ASSERT_TRUE(m_db.m_SpellChkTblMgr.InsertRecordInDatabase(&user, kUserRow, 0));

    // The first round inserts the project's row and the second updates it. Two rows in the end,
    // the user's and the project's, show that the update added none.
    for (int16_t language : {24941, 7}) {
        CNBDbOptions options;
        options.SetText(kOptProjectName, "Tracker");
        options.GetLexiconInfo().SetLanguageId(language);
        ASSERT_TRUE(m_db.SaveNBDbOptions(&options));
    }
    EXPECT_EQ(m_db.m_SpellChkTblMgr.GetUndeletedRecordCount(), 2);
    bool found = false;
    CUserLexiconInfo stored;
    ASSERT_TRUE(m_db.m_SpellChkTblMgr.SeekByRecordID(kUserRow, found) && found);
    ASSERT_TRUE(m_db.m_SpellChkTblMgr.ReadCurrentRecord(&stored));
    EXPECT_EQ(stored.GetLanguageId(), 1111);

    CNBDbOptions read;
    ASSERT_TRUE(m_db.ReadNBDbOptions(&read));
    EXPECT_EQ(read.GetLexiconInfo().GetLanguageId(), 7);
    EXPECT_EQ(Text(read.GetText(kOptProjectName)), "Tracker");
}

TEST_P(OptionRecordsTest, AProjectWithoutItsSpellCheckRowReadsTheOptionsAsTheyAre) {
    CNBDbOptions read;
    // Nothing has been saved, so no project row exists. The preset 42 shows that the read leaves
    // the lexicon alone and does not reset it.
    read.GetLexiconInfo().SetLanguageId(42);
    ASSERT_TRUE(m_db.ReadNBDbOptions(&read));
    EXPECT_EQ(read.GetLexiconInfo().GetLanguageId(), 42);
}

TEST_P(OptionRecordsTest, AFailedSeekFailsTheSpellCheckWriteAndLeavesTheUsersRow) {
    CUserLexiconInfo user;
    user.SetLanguageId(1111);
    ASSERT_TRUE(m_db.m_SpellChkTblMgr.InsertRecordInDatabase(&user, kUserRow, 0));
    // The user's row is written with the ordinary table. The failing one comes in only when the
    // tables are created anew, hence the close, the flag and the reopening in this order.
    m_holder.ReleaseDBConnection();
    NBTestProject::Close(m_db);
    m_db.m_bFailSpellChkSeek = true;
    ASSERT_TRUE(m_project->Open(m_db));
    ASSERT_TRUE(m_db.GetDBConnection(m_holder));

    nb_log_test::LogCapture log;
    CNBDbOptions options;
    options.GetLexiconInfo().SetLanguageId(24941);
    EXPECT_FALSE(m_db.SaveNBDbOptions(&options));
    // The row that was current when the seek failed must hold its old language, and the count of 1
    // shows that no project row was inserted instead.
    bool found = false;
    CUserLexiconInfo stored;
    ASSERT_TRUE(m_db.m_SpellChkTblMgr.SeekByRecordID(kUserRow, found) && found);
    ASSERT_TRUE(m_db.m_SpellChkTblMgr.ReadCurrentRecord(&stored));
    EXPECT_EQ(stored.GetLanguageId(), 1111);
    EXPECT_EQ(m_db.m_SpellChkTblMgr.GetUndeletedRecordCount(), 1);
    const auto lines = log.Lines();
    // Compares only the start of the line, since the reason after "because" comes from the table.
    // rfind with position 0 can match nowhere else.
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
        return line.rfind("2 Unable to save project spell check options to the project because ",
                          0) == 0;
    }));
}

TEST_P(OptionRecordsTest, ThePasswordsOfTheOptionsAndTheSourceControlLoginAreNotStoredInClear) {
    CNBDbOptions options;
    options.SetText(kOptMailImportPassword, "pop3-Clear-271");
    options.SetText(kOptWendmerePassword, "help-Clear-828");
    ASSERT_TRUE(m_db.SaveNBDbOptions(&options));
    CUserDisplaySettings settings;
    // The settings need a row first; with the id set to 9, the configuration save then writes to
    // that row. The null arguments leave out the paths and the project options.
    ASSERT_TRUE(m_db.m_UserSettingsTblMgr.InsertRecordInDatabase(&settings, 9, 0));
    settings.SetRecordID(9);
    settings.SetSccPassword("scc-Clear-314");
    ASSERT_TRUE(m_db.SaveSCCIConfigurationInfo(nullptr, nullptr, &settings));

    for (const char* secret : {"pop3-Clear-271", "help-Clear-828", "scc-Clear-314"}) {
        EXPECT_FALSE(StoredInClear(secret)) << secret;
    }
    // Reading back shows that the stored form can be turned into the original text again, and that
    // the values were not simply dropped.
    CNBDbOptions read;
    ASSERT_TRUE(m_db.ReadNBDbOptions(&read));
    EXPECT_EQ(Text(read.GetText(kOptMailImportPassword)), "pop3-Clear-271");
    EXPECT_EQ(Text(read.GetText(kOptWendmerePassword)), "help-Clear-828");
}

TEST_P(OptionRecordsTest, ADeletedPriorityMovesIssuesTasksAndTheDefaultToItsReplacement) {
    auto list = SaveItems(kPriorityCode, {"High", "Medium", "Low"});
    const int32_t high = ItemNamed(*list, "High")->GetRecordID();
    const int32_t medium = ItemNamed(*list, "Medium")->GetRecordID();
    const int32_t low = ItemNamed(*list, "Low")->GetRecordID();
    ASSERT_NE(high, -1);
    AddIssue(high);
    AddIssue(medium);
    AddTask(high);
    // Field 5 is what ItemFieldId gives for 'prio', and entity id 0 is what ReassignFieldItem
    // passes on, so this default has to follow the replacement as well.
    AddDefinition(0, 5, kFieldControlPopup, high);

    ItemNamed(*list, "High")->SetDeleted();
    // The target is an order number, not an id: 3 is Low, the third name given to SaveItems.
    ItemNamed(*list, "High")->SetReassignTo(3);
    ASSERT_TRUE(m_db.SaveFieldItemList(list.get(), nullptr));

    const std::string l = std::to_string(low);
    // The first issue and the task held High and now hold Low; the issue with Medium keeps its
    // value.
    EXPECT_EQ(Priorities(), (std::vector<std::string>{l, std::to_string(medium), l}));
    EXPECT_EQ(FieldDefault(5), low);
    // Starts as true so that the check below proves the seek has set it to false.
    bool found = true;
    ASSERT_TRUE(m_db.m_FieldPriorityTblMgr.SeekByRecordID(high, found));
    EXPECT_FALSE(found);
}

TEST_P(OptionRecordsTest, VersionRemovalAndRenamingTouchOnlyExactTextsOfVersionFields) {
    const int32_t versionField = AddDefinition(7, 301, kFieldControlVersionPopup, 0);
    const int32_t textField = AddDefinition(7, 302, kFieldControlEdit, 0);
    // The values are keyed by record id. If that id happened to equal the field id 301, the test
    // could not tell which of the two the code compares.
    ASSERT_NE(versionField, 301);
    const std::string v = std::to_string(versionField) + " ";
    const std::string t = std::to_string(textField) + " ";
    struct Case {
        const char* name;
        std::function<void(CFieldItemNameEditObjList&)> change;
        std::vector<std::string> expected;
    };
    // Every case starts from the same rows. The text field's "1.0" and the entries with "1.0.1"
    // keep their value in all of them, since only whole texts of version fields may change.
    const std::vector<Case> cases = {
        {"renamed",
         [](CFieldItemNameEditObjList& list) { ItemNamed(list, "1.0")->SetName("2.0"); },
         {"found 2.0", "found 1.0.1", "released 2.0", "released 1.0.1", v + "2.0", v + "1.0.1",
          t + "1.0"}},
        {"removed, left alone",
         [](CFieldItemNameEditObjList& list) {
             ItemNamed(list, "1.0")->SetDeleted();
             ItemNamed(list, "1.0")->SetReassignTo(-3);
         },
         {"found 1.0", "found 1.0.1", "released 1.0", "released 1.0.1", v + "1.0", v + "1.0.1",
          t + "1.0"}},
        {"removed, no replacement",
         [](CFieldItemNameEditObjList& list) {
             ItemNamed(list, "1.0")->SetDeleted();
             // 0 names no replacement, so the text is emptied; the custom value then shows as its
             // id, a blank and nothing more.
             ItemNamed(list, "1.0")->SetReassignTo(0);
         },
         {"found ", "found 1.0.1", "released ", "released 1.0.1", v, v + "1.0.1", t + "1.0"}},
        {"removed into another",
         [](CFieldItemNameEditObjList& list) {
             ItemNamed(list, "1.0")->SetDeleted();
             ItemNamed(list, "1.0")->SetReassignTo(2);
         },
         {"found 1.0.1", "found 1.0.1", "released 1.0.1", "released 1.0.1", v + "1.0.1",
          v + "1.0.1", t + "1.0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The tables are emptied between the cases, but not the field definitions, whose ids are
        // already part of the expected texts. The explicit list type turns pointers to different
        // table classes into the common base pointer.
        for (CTblMgr* table : std::initializer_list<CTblMgr*>{
                 &m_db.m_ReportedByTblMgr, &m_db.m_DefectEventTblMgr,
                 &m_db.m_CustomEventValueTblMgr, &m_db.m_FieldVersionTblMgr}) {
            ASSERT_TRUE(table->DeleteAllRecords());
        }
        AddVersionUses("1.0", "1.0", {{versionField, "1.0"}, {textField, "1.0"}});
        AddVersionUses("1.0.1", "1.0.1", {{versionField, "1.0.1"}});
        // This first save adds the versions as new, so it renames nothing. Only the second save,
        // after the change, may touch the texts.
        auto list = SaveItems(kVersionCode, {"1.0", "1.0.1"});
        c.change(*list);
        ASSERT_TRUE(m_db.SaveFieldItemList(list.get(), nullptr));
        std::vector<std::string> texts = VersionTexts();
        std::vector<std::string> expected = c.expected;
        // Both sides are sorted because only the contents count, not the order of the rows.
        std::sort(texts.begin(), texts.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(texts, expected);
    }
}

TEST_P(OptionRecordsTest, ANewItemJoinsTheRulesOnlyWhileTheListsFlagIsClear) {
    // 0 is the value that lets new items join the rules; 1 stands for any other, since
    // SaveFieldItemList compares with 0.
    for (uint8_t flag : {0, 1}) {
        SCOPED_TRACE(static_cast<int>(flag));
        CRelationalFieldRecordList relationships;
        auto relationship = std::make_unique<CRelationalFieldRecord>();
        // Gives the relationship a rule for parent 7 that the new item can join.
        relationship->EnsureRuleForParentItem(7);
        ASSERT_TRUE(relationships.Append(std::move(relationship)));
        CFieldItemNameEditObjList list(kPriorityCode, 0);
        list.SetOption(flag);
        auto* item = new CFieldItemNameEditObj();
        item->SetName(flag == 0 ? "Urgent" : "Someday");
        item->SetOrder(1);
        list.AddSorted(item);
        ASSERT_TRUE(m_db.SaveFieldItemList(&list, &relationships));
        const CParentChildRule* rule = relationships.GetAt(1)->FindRuleForParentItem(7);
        // The count is tested first, so ValueAt(1) is not called on the empty rule that flag 1
        // leaves.
        const bool added =
            rule->GetCount() == 1 && static_cast<int32_t>(rule->ValueAt(1)) == item->GetRecordID();
        EXPECT_EQ(added, flag == 0);
        EXPECT_NE(relationships.GetAt(1)->GetRecordID(), -1);
    }
}

TEST_P(OptionRecordsTest, ARenamedLabelRenamesItsFieldAndReplacesTheOldTextInTheLongName) {
    // The old label occurs twice in this long name, which shows that each occurrence is replaced.
    // Field 33 is the one that label 26014 names; the priority field must keep both its names.
    AddDefinition(0, 33, kFieldControlPopup, 0, "Severity", "Severity of the Severity issue");
    AddDefinition(0, 5, kFieldControlPopup, 0, "Priority", "Priority");
    CFieldDisplayNameList before;
    ASSERT_TRUE(before.AddLabel(26014, "Severity"));
    CFieldDisplayNameList labels;
    ASSERT_TRUE(labels.AddLabel(26014, "Impact"));
    // A label outside the map of field ids is stored without touching a definition, and the save
    // still succeeds.
    ASSERT_TRUE(labels.AddLabel(25000, "Unmapped"));
    ASSERT_TRUE(m_db.SaveFieldDisplayNameRecord(&before, &labels));

    std::vector<std::string> names = Column(m_db.m_FieldDefinitionsTblMgr, [&] {
        CNBFieldDefinition definition;
        m_db.m_FieldDefinitionsTblMgr.ReadCurrentRecord(&definition);
        return Text(definition.GetShortName()) + "|" + Text(definition.GetLongName());
    });
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names,
              (std::vector<std::string>{"Impact|Impact of the Impact issue", "Priority|Priority"}));
    CFieldDisplayNameList stored;
    ASSERT_TRUE(m_db.ReadAllFieldDisplayNamesIntoList(&stored));
    ASSERT_NE(stored.GetDisplayName(26014), nullptr);
    EXPECT_EQ(Text(*stored.GetDisplayName(26014)), "Impact");
}

TEST_P(OptionRecordsTest, AnItemOfAnUnknownFieldIsRefusedWithItsSentence) {
    nb_log_test::LogCapture log;
    CFieldItemName item("Odd", 1, -1);
    // The item has no id yet, and the refusal comes before any write, so the same item can be
    // saved below under a valid field and then gets one.
    EXPECT_FALSE(m_db.SaveFieldItemNameRecord(&item, NBKindCode("xxxx")));
    CFieldItemNameList list(NBKindCode("xxxx"), 0);
    EXPECT_FALSE(m_db.SaveFieldItemList(&list, nullptr));
    // A null list is refused before its field is asked for, with a different log entry that is not
    // checked here.
    EXPECT_FALSE(m_db.SaveFieldItemList(nullptr, nullptr));
    const auto lines = log.Lines();
    EXPECT_TRUE(HasLine(lines,
                        "2 Unable to save field item name record because invalid field "
                        "item table pointer."));
    EXPECT_TRUE(HasLine(lines,
                        "2 Unable to save field item list because invalid field item "
                        "table pointer."));
    EXPECT_TRUE(m_db.SaveFieldItemNameRecord(&item, kPriorityCode));
    EXPECT_NE(item.GetRecordID(), -1);
}

TEST_P(OptionRecordsTest, AnEventFieldsRemovedItemIsReplacedInTheEventsValuesAndTheDefault) {
    // Entity id 7 matters: with 0 SaveCustomFieldItems would return after the inherited save and
    // leave the events' values alone.
    AddDefinition(7, 303, kFieldControlPopup, 0);
    CNBFieldDefinitionList definitions;
    ASSERT_TRUE(m_db.ReadFieldDefinitionList(&definitions, false));
    CNBFieldDefinition* definition = definitions.FindField(kRecordKindDefect, 7, 303);
    ASSERT_NE(definition, nullptr);
    CFieldItemName removed("Old", 1, -1);
    ASSERT_TRUE(m_db.SaveCustomFieldItemNameRecord(&removed, definition->GetRecordID()));
    const std::string id = std::to_string(removed.GetRecordID());
    bool found = false;
    // The item got its id only after the definition was written, so the default that names it has
    // to be set afterwards, on the row found by this seek.
    ASSERT_TRUE(m_db.m_FieldDefinitionsTblMgr.SeekByRecordID(definition->GetRecordID(), found));
    ASSERT_TRUE(found && m_db.m_FieldDefinitionsTblMgr.SetDefaultValue(removed.GetRecordID()));
    // A second field with the same number as value and default. It must stay as it is, because the
    // replacement is limited to one definition.
    const int32_t otherField = AddDefinition(7, 304, kFieldControlPopup, removed.GetRecordID());
    // The field key names no event value.
    AddVersionUses("", "",
                   {{definition->GetRecordID(), id.c_str()},
                    {otherField, id.c_str()},
                    {MakeFieldKey(7, 303), id.c_str()}});
    ASSERT_TRUE(
        m_db.SaveCustomFieldItems(kRecordKindDefect, definition, removed.GetRecordID(), 42));

    const std::string key = std::to_string(definition->GetRecordID());
    const std::string other = std::to_string(otherField);
    std::vector<std::string> texts = VersionTexts();
    EXPECT_TRUE(HasLine(texts, key + " 42"));
    EXPECT_TRUE(HasLine(texts, other + " " + id));
    EXPECT_TRUE(HasLine(texts, std::to_string(MakeFieldKey(7, 303)) + " " + id));
    std::vector<std::string> defaults = Column(m_db.m_FieldDefinitionsTblMgr, [&] {
        return std::to_string(m_db.m_FieldDefinitionsTblMgr.GetFieldID()) + " " +
               std::to_string(m_db.m_FieldDefinitionsTblMgr.GetDefaultValue());
    });
    std::sort(defaults.begin(), defaults.end());
    EXPECT_EQ(defaults, (std::vector<std::string>{"303 42", "304 " + id}));
    // Without a definition the result is false whatever the inherited save gives.
    EXPECT_FALSE(m_db.SaveCustomFieldItems(kRecordKindDefect, nullptr, 41, 42));
}

// The event values rewritten in place belong to the transaction: a rolled
// back one is gone after a reopen, a committed one is there.
TEST_P(OptionRecordsTest, AnEventValueRewriteStaysOnlyWhenItsTransactionCommits) {
    AddDefinition(7, 303, kFieldControlPopup, 0);
    CNBFieldDefinitionList definitions;
    ASSERT_TRUE(m_db.ReadFieldDefinitionList(&definitions, false));
    CNBFieldDefinition* definition = definitions.FindField(kRecordKindDefect, 7, 303);
    ASSERT_NE(definition, nullptr);
    CFieldItemName removed("Old", 1, -1);
    ASSERT_TRUE(m_db.SaveCustomFieldItemNameRecord(&removed, definition->GetRecordID()));
    const std::string id = std::to_string(removed.GetRecordID());
    AddVersionUses("", "", {{definition->GetRecordID(), id.c_str()}});
    const std::string key = std::to_string(definition->GetRecordID());
    // Closing and opening again makes the check read what was stored rather than what the open
    // tables hold. The holder takes a new connection, since the reads go to the tables directly.
    auto reopened = [&] {
        NBTestProject::Close(m_db);
        EXPECT_TRUE(m_project->Open(m_db));
        EXPECT_TRUE(m_db.GetDBConnection(m_holder));
        return VersionTexts();
    };
    // The rollback comes first: it has to leave the old id in the row, which the committed round
    // then replaces.
    for (bool commit : {false, true}) {
        SCOPED_TRACE(commit ? "committed" : "rolled back");
        m_holder.ReleaseDBConnection();
        // The callback ends with commit, so a false makes the transaction roll back after the
        // values have been rewritten. In the second round the result is true only if the rewrite
        // worked as well.
        EXPECT_EQ(m_db.RunInTransaction([&] {
            return m_db.SaveCustomFieldItems(kRecordKindDefect, definition, removed.GetRecordID(),
                                             42) &&
                   commit;
        }),
                  commit);
        const std::vector<std::string> texts = reopened();
        EXPECT_EQ(HasLine(texts, key + " 42"), commit);
        EXPECT_EQ(HasLine(texts, key + " " + id), !commit);
    }
}

// ---- Source control ----

std::unique_ptr<SCCIProjectPathRecordList> MakePaths(const std::vector<const char*>& paths) {
    auto list = std::make_unique<SCCIProjectPathRecordList>();
    for (const char* path : paths) {
        auto record = std::make_unique<SCCIProjectPathRecord>();
        record->SetProjectPath(path);
        list->AddRecord(std::move(record));
    }
    return list;
}

std::vector<std::string> PathsOf(const SCCIProjectPathRecordList& list) {
    std::vector<std::string> paths;
    for (ArrayIndexT i = 1; i <= list.GetCount(); ++i) {
        paths.push_back(Text(list.GetAt(i)->GetProjectPath()));
    }
    return paths;
}

TEST_P(OptionRecordsTest, SavedPathsReadBackInReverseIntoAListThatHeldItems) {
    auto paths = MakePaths({"/src/a", "/src/b"});
    ASSERT_TRUE(m_db.SaveSCCIProjectPathList(paths.get()));
    // The save writes the ids into the records, so the second save treats them as stored ones and
    // tries to get their rows back.
    const int32_t first = paths->GetAt(1)->GetRecordID();
    ASSERT_NE(first, -1);
    paths->GetAt(2)->SetDeleted();
    ASSERT_TRUE(m_db.SaveSCCIProjectPathList(paths.get()));
    // Only the native back end is held to keep the id; for the other one nothing is checked about
    // it.
    if (GetParam() == NBBackEnd::kNative) {
        EXPECT_EQ(paths->GetAt(1)->GetRecordID(), first);
    }
    auto read = MakePaths({"stale"});
    ASSERT_TRUE(m_db.ReadSCCIProjectPathsIntoList(read.get()));
    EXPECT_EQ(PathsOf(*read), (std::vector<std::string>{"/src/a"}));

    auto two = MakePaths({"/src/x", "/src/y"});
    ASSERT_TRUE(m_db.SaveSCCIProjectPathList(two.get()));
    ASSERT_TRUE(m_db.ReadSCCIProjectPathsIntoList(read.get()));
    EXPECT_EQ(PathsOf(*read), (std::vector<std::string>{"/src/y", "/src/x"}));
}

TEST_P(OptionRecordsTest, AConfigurationSaveStoresWhatItCarriesAndLeavesTheRest) {
    CUserDisplaySettings settings;
    ASSERT_TRUE(m_db.m_UserSettingsTblMgr.InsertRecordInDatabase(&settings, 9, 0));
    settings.SetRecordID(9);
    settings.SetSccUserName("builder");
    auto paths = MakePaths({"/src/kept"});
    CNBSccSpecificDbOptions project;
    project.m_strCheckInCommentsTemplate.Assign("Fixes %DEFECT%");
    project.m_bGetAllDirsAtOnce = false;
    project.m_bIncludeFixEventOption = true;
    project.m_nFixEventId = 12;
    ASSERT_TRUE(m_db.SaveSCCIConfigurationInfo(paths.get(), &project, &settings));

    // Null paths must leave "/src/kept" in place, while other replaces all four project options,
    // so the fix event id 12 becomes this object's 0.
    CNBSccSpecificDbOptions other;
    other.m_strCheckInCommentsTemplate.Assign("Other");
    ASSERT_TRUE(m_db.SaveSCCIConfigurationInfo(nullptr, &other, &settings));
    auto read = MakePaths({});
    ASSERT_TRUE(m_db.ReadSCCIProjectPathsIntoList(read.get()));
    EXPECT_EQ(PathsOf(*read), (std::vector<std::string>{"/src/kept"}));

    // The reverse case: the paths are replaced and the project options of the previous save have
    // to remain.
    auto replaced = MakePaths({"/src/new"});
    ASSERT_TRUE(m_db.SaveSCCIConfigurationInfo(replaced.get(), nullptr, &settings));
    CNBDbOptions options;
    ASSERT_TRUE(m_db.ReadNBDbOptions(&options));
    EXPECT_EQ(Text(options.GetText(kOptSccCommentsTemplate)), "Other");
    EXPECT_EQ(m_db.m_DbOptionsTblMgr.GetFixEventID(), 0);
    ASSERT_TRUE(m_db.ReadSCCIProjectPathsIntoList(read.get()));
    EXPECT_EQ(PathsOf(*read), (std::vector<std::string>{"/src/new"}));

    bool found = false;
    CUserDisplaySettings stored;
    ASSERT_TRUE(m_db.m_UserSettingsTblMgr.SeekByRecordID(9, found) && found);
    ASSERT_TRUE(m_db.m_UserSettingsTblMgr.ReadCurrentRecord(&stored));
    EXPECT_EQ(Text(stored.GetSccUserName()), "builder");
}

// Runs each test once for each back end, which the fixture gets through GetParam().
NB_BOTH_BACK_ENDS(OptionRecordsTest);

}  // namespace
}  // namespace nb_option_records_test

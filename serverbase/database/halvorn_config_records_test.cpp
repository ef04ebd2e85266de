/*
 * Stores a project's configuration records (attachment files, field definitions and their items,
 * display names, filters, reports, list windows, e-mail templates) and checks what is left after
 * saves, deletes and rollbacks. Tests run once per back end through the parameter that picks the
 * project. Most go one way: build an object in memory, save it through the database's record
 * methods, close and reopen the database, then read back into a new list or count the live rows of
 * the tables. Walks over a table's rows first take a connection and keep it until the walk ends,
 * as a relational table needs one. Steps that belong together run in one transaction, whose
 * callback decides by its result whether they are kept.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "common/adv_dynamic_array.h"
#include "common/log_test_support.h"
#include "model/fields/column_attribute.h"
#include "model/fields/field_definition.h"
#include "model/fields/field_display_name.h"
#include "model/fields/field_item_name.h"
#include "model/fields/relational_field_record.h"
#include "model/filters/defect_filter.h"
#include "model/filters/field_restrictions.h"
#include "model/items/custom_value.h"
#include "model/items/file_attachment.h"
#include "model/mail/email_template.h"
#include "model/reports/report.h"
#include "model/reports/report_chart.h"
#include "model/users/display_settings.h"
#include "serverbase/codebase/cb_report_tables.h"
#include "serverbase/database/connection_holder.h"
#include "serverbase/database/nimbra_test_support.h"
#include "serverbase/rdbms/qt_report_tables.h"

namespace nb_config_records_test {
namespace {

namespace fs = std::filesystem;
using nb_nimbra_test::MakeProject;
using nb_nimbra_test::NBBackEnd;
using nb_nimbra_test::NBPgProject;
using nb_nimbra_test::NBTestNimbraDatabase;
using nb_nimbra_test::NBTestProject;

// AddField gives its definitions kRecordKindDefect, so a call made with this kind must leave them
// alone.
constexpr int32_t kUserKind = NBKindCode("user");

// Compares whole lines, so an expected line has to carry the level number the log puts in front,
// as in std::to_string(kLogError) + " Unable ...". Tests that know just a part of the text use
// find on the line instead.
bool HasLine(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// The stream is a temporary, destroyed at the end of the statement, so the file is written and
// closed before the caller's next line looks for it. Directories are not created: "Attach/sub"
// must exist before a file in it is touched. A failed open goes unreported here.
void Touch(const std::string& path) {
    std::ofstream(path) << "archive";
}

// A project's failure to start, with the PostgreSQL fixture's reason.
std::string ProjectError(const NBTestProject& project) {
    // The pointer form of the cast gives null when the project is not the PostgreSQL one, and that
    // picks the fixed text.
    const auto* pg = dynamic_cast<const NBPgProject*>(&project);
    return pg != nullptr ? pg->Error() : "the native project could not be built";
}

// Fixture for the tests that work with an unmodified database. GoogleTest builds a new instance
// for each test, so record ids, rows and archive files do not carry over from one test to the
// next.
class ConfigRecordsTest : public ::testing::TestWithParam<NBBackEnd> {
protected:
    // A fatal failure here skips the test body but not TearDown, so Close is also called for a
    // database that did not open.
    void SetUp() override {
        ASSERT_TRUE(m_project->Ok()) << ProjectError(*m_project);
        ASSERT_TRUE(m_project->Open(m_db));
    }
    void TearDown() override { NBTestProject::Close(m_db); }
    // Closes before it opens, so that what a test reads next comes from the stored project and not
    // from table objects still in memory. Lists and definitions the test holds itself are not
    // touched. An ASSERT that fails in here ends this helper, not the calling test.
    void Reopen(uint8_t conversionMode = 0) {
        NBTestProject::Close(m_db);
        ASSERT_TRUE(m_project->Open(m_db, conversionMode));
    }

    // Runs the steps in one transaction of their own, as their callers do.
    bool InTransaction(const std::function<bool()>& steps) { return m_db.RunInTransaction(steps); }

    // The definition as a stored issue field of the record itself.
    CNBFieldDefinition* AddField(CNBFieldDefinitionList& list, int16_t fieldId, int16_t type,
                                 int32_t defaultValue = 0) {
        // The names come from the id: 305 gives "S305" and "Long 305". The owner is 0, which is
        // also what FindField is later asked for; event fields, which have an owner, are made
        // without this helper. The definition is created by the list, so the returned pointer is
        // good while the list keeps it.
        return list.CreateDefinition(kRecordKindDefect, 0, fieldId, "", 0,
                                     ("S" + std::to_string(fieldId)).c_str(),
                                     ("Long " + std::to_string(fieldId)).c_str(), "", type, 0,
                                     false, false, true, defaultValue, 0, fieldId, true);
    }
    // Makes the item list on first use and adds to the same list afterwards, so several calls on
    // one field build up its items. The returned pointer stays in use after the insert: tests read
    // the record id a save gives the item, or mark the item deleted for the next save.
    static CFieldItemNameEditObj* AddItem(CNBFieldDefinition* definition, const char* name,
                                          int32_t order) {
        auto* items = dynamic_cast<CFieldItemNameEditObjList*>(definition->GetItemList());
        if (items == nullptr) {
            items = dynamic_cast<CFieldItemNameEditObjList*>(definition->CreateItemList());
        }
        auto* item = new CFieldItemNameEditObj();
        item->SetName(name);
        item->SetOrder(order);
        items->AddSorted(item);
        return item;
    }

    // field key -> value texts of the live CUSTMVAL rows.
    // A relational table is read and written only with a connection of the
    // database's manager; a native one has it always.
    bool Connect(CDBConnectionSmartPtr& holder) { return m_db.GetDBConnection(holder); }

    // Values come out in row order for each field key, which lets a test compare whole vectors:
    // rows "12", "3", "12" of field 305 read as {"12", "3", "12"}. A key without live rows has no
    // entry. The connection is checked with EXPECT because ASSERT needs a function that returns
    // void.
    std::map<int32_t, std::vector<std::string>> StoredValues() {
        std::map<int32_t, std::vector<std::string>> values;
        CDBConnectionSmartPtr holder;
        EXPECT_TRUE(Connect(holder));
        CCustomFieldValueTblMgr& table = m_db.m_CustomFieldValueTblMgr;
        table.Top();
        while (!table.Eof()) {
            if (!table.IsDeleted()) {
                CNBString text;
                values[table.GetCustomFieldDefinitionRecID()].push_back(table.GetStrValue(text));
            }
            // A failed move ends the walk; without this the loop would keep reading the same row
            // if Eof never became true.
            if (!table.Skip(1)) {
                break;
            }
        }
        return values;
    }
    // Takes the value as text, because a popup field's stored value is the record id of its item
    // written as a number. Rows are added in call order, and the tests that compare vectors from
    // StoredValues count on it.
    void AddValue(int32_t fieldKey, const char* text) {
        CCustomValue value(fieldKey, text);
        int32_t id = -1;
        CDBConnectionSmartPtr holder;
        ASSERT_TRUE(Connect(holder));
        ASSERT_TRUE(m_db.m_CustomFieldValueTblMgr.WriteRecordToDatabase(&value, id, 1));
    }
    // Skips rows marked deleted, so the count is the same whether a back end takes a deleted row
    // away or leaves it in place with a mark. It moves the table's current row, so a test that
    // needs a position must seek again afterwards.
    int32_t LiveRows(CTblMgr& table) {
        int32_t count = 0;
        CDBConnectionSmartPtr holder;
        EXPECT_TRUE(Connect(holder));
        table.Top();
        while (!table.Eof()) {
            count += table.IsDeleted() ? 0 : 1;
            if (!table.Skip(1)) {
                break;
            }
        }
        return count;
    }

    // Declared before m_db on purpose: members are built in this order and destroyed in reverse,
    // so the project outlives the database opened from it.
    std::unique_ptr<NBTestProject> m_project = MakeProject(GetParam());
    NBTestNimbraDatabase m_db;
};

// ---- Attachment archive files ----

TEST_P(ConfigRecordsTest, AHostileArchiveNameIsRefusedAndNothingIsDeleted) {
    // Real files are put where the names below would lead, so a delete that followed one of them
    // would show. From Attach, "../victim.dat" is this file.
    Touch(m_project->Path("victim.dat"));
    Touch(m_project->Path("Attach/.hidden"));
    fs::create_directory(m_project->Path("Attach/sub"));
    Touch(m_project->Path("Attach/sub/x.dat"));
    // The names cover a step to the parent, both kinds of slash, a leading dot, the empty name,
    // and two dots inside a plain name: "a..b.dat" is refused although it leaves the directory
    // nowhere. The log capture is made anew in each pass, so each refusal must log exactly one
    // line of its own.
    for (const char* name :
         {"../victim.dat", "..", "sub/x.dat", "sub\\x.dat", ".hidden", "", "a..b.dat"}) {
        nb_log_test::LogCapture log;
        EXPECT_FALSE(m_db.DeleteAttachmentArchiveFile(name)) << name;
        EXPECT_EQ(log.Lines().size(), 1u) << name;
    }
    // Null has to be refused too; this check stands outside the loop, so nothing is asserted about
    // its log.
    EXPECT_FALSE(m_db.DeleteAttachmentArchiveFile(nullptr));
    EXPECT_TRUE(fs::exists(m_project->Path("victim.dat")));
    EXPECT_TRUE(fs::exists(m_project->Path("Attach/.hidden")));
    EXPECT_TRUE(fs::exists(m_project->Path("Attach/sub/x.dat")));
}

// The delete asks first how many attachment rows name the file. While one does, the call succeeds
// and the file stays; after the row is gone the same call removes it.
TEST_P(ConfigRecordsTest, AnArchiveStillNamedByARowStaysAndGoesWithItsLastRow) {
    const std::string archive = m_project->Path("Attach/00000001.dat");
    Touch(archive);
    CFileAttachment attachment;
    attachment.SetFileName("notes.txt");
    attachment.SetArchiveFile("00000001.dat");
    int32_t rowId = -1;
    CDBConnectionSmartPtr holder;
    ASSERT_TRUE(Connect(holder));
    ASSERT_TRUE(
        m_db.m_FileAttachmentTblMgr.WriteRecordToDatabase(&attachment, rowId, 4, kItemKindDefect));
    // True here does not mean the file was removed: keeping a file that is still in use counts as
    // success, so the file has to be checked on its own.
    EXPECT_TRUE(m_db.DeleteAttachmentArchiveFile("00000001.dat"));
    bool found = false;
    EXPECT_TRUE(fs::exists(archive));
    // The next number comes from the rows the table has read.
    EXPECT_EQ(m_db.GetNextArchiveFileNumber(), 1);
    CFileAttachment read;
    ASSERT_TRUE(m_db.m_FileAttachmentTblMgr.SeekByRecordID(rowId, found));
    ASSERT_TRUE(m_db.m_FileAttachmentTblMgr.ReadCurrentRecord(&read));
    // Reading the row with "00000001.dat" has raised the highest number seen to 1, so the next is
    // 2. Before the read it was still 1, although the row was already written.
    EXPECT_EQ(m_db.GetNextArchiveFileNumber(), 2);

    // A row goes as the current row, as the layer deletes it.
    ASSERT_TRUE(m_db.m_FileAttachmentTblMgr.DeleteCurrentRecordFromDatabase(rowId));
    EXPECT_TRUE(m_db.DeleteAttachmentArchiveFile("00000001.dat"));
    EXPECT_FALSE(fs::exists(archive));
    // A file already gone is no failure.
    EXPECT_TRUE(m_db.DeleteAttachmentArchiveFile("00000001.dat"));
}

// The attachment table unreadable (a native table closed, a relational one
// dropped): the count fails, and a file other attachments may name stays.
TEST_P(ConfigRecordsTest, AnArchiveWhoseUsersCannotBeCountedStays) {
    const std::string archive = m_project->Path("Attach/00000003.dat");
    Touch(archive);
    // Each back end loses the table in its own way. The drop is run through the project's own SQL
    // connection, past the database object, which therefore still believes the table is there.
    if (m_project->IsNative()) {
        m_db.m_FileAttachmentTblMgr.CloseTable();
    } else {
        ASSERT_TRUE(static_cast<const NBPgProject&>(*m_project).Pg().Exec("DROP TABLE ATTACHMT"));
    }
    CDBConnectionSmartPtr holder;
    ASSERT_TRUE(Connect(holder));
    // A failed count is -1 and not 0, since 0 would mean that no attachment uses the file and
    // would let it be deleted.
    EXPECT_EQ(m_db.m_FileAttachmentTblMgr.CountOfAttachmentsUsingArchiveFile("00000003.dat"), -1);
    nb_log_test::LogCapture log;
    EXPECT_FALSE(m_db.DeleteAttachmentArchiveFile("00000003.dat"));
    EXPECT_TRUE(fs::exists(archive));
    EXPECT_TRUE(HasLine(log.Lines(), std::to_string(kLogError) +
                                         " Unable to delete the attachment archive file because "
                                         "the attachments using it could not be counted."));
}

// Removing a file cannot be rolled back, so inside a transaction the delete just succeeds and
// leaves the file until the outcome is known. The first run returns false and the file survives;
// the second returns true and the file is gone once RunInTransaction has returned.
TEST_P(ConfigRecordsTest, AnArchiveDeletedInATransactionGoesOnlyWhenItCommits) {
    const std::string archive = m_project->Path("Attach/00000002.dat");
    Touch(archive);
    EXPECT_FALSE(InTransaction([&] {
        EXPECT_TRUE(m_db.DeleteAttachmentArchiveFile("00000002.dat"));
        EXPECT_TRUE(fs::exists(archive));
        return false;
    }));
    // The rollback has to drop the pending removal as well, or the later commit or the close of
    // the database could still carry it out.
    EXPECT_TRUE(fs::exists(archive));
    EXPECT_TRUE(InTransaction([&] {
        EXPECT_TRUE(m_db.DeleteAttachmentArchiveFile("00000002.dat"));
        EXPECT_TRUE(fs::exists(archive));
        return true;
    }));
    EXPECT_FALSE(fs::exists(archive));
}

// ---- Field definitions and items ----

TEST_P(ConfigRecordsTest, NewCustomFieldsTakeTheNextIdAndTheirKindsDefaults) {
    // The ids 301, 302 and 305 leave a gap at 303 and 304. The second save must go on from the
    // highest id, to 306, and not fill the gap.
    CNBFieldDefinitionListEditObj list;
    for (int16_t id : {301, 302, 305}) {
        AddField(list, id, kFieldControlCheckBox);
    }
    // Bit 16 keeps the ids given.
    ASSERT_TRUE(m_db.SaveCustomFieldDefsList(kRecordKindDefect, &list, -1, 1 | 16, nullptr));

    // What the save is expected to store for each control type, whatever the definition said
    // before: an edit field ends with kFieldDefaultNoDefault and no default allowed, a popup or
    // date field with 0 and a default allowed.
    struct Case {
        int16_t type;
        int32_t defaultValue;
        bool allowDefault;
    } cases[] = {{kFieldControlEdit, kFieldDefaultNoDefault, false},
                 {kFieldControlPopup, 0, true},
                 {kFieldControlDate, 0, true}};
    std::vector<CNBFieldDefinition*> added;
    for (const Case& c : cases) {
        // Starts from the opposite of what is expected: id 301, which is already taken, default 9
        // and the reverse of the allow flag. A value that comes back right was therefore set by
        // the save and not just carried through.
        CNBFieldDefinition* definition = AddField(list, 301, c.type, 9);
        definition->SetAllowDeflt(!c.allowDefault);
        added.push_back(definition);
    }
    AddItem(added[1], "Red", 1);
    AddItem(added[1], "Blue", 2);
    // Without bit 16 the given id 301 is replaced, in list order: 306, 307 and 308. The ids are
    // written back into the definitions in memory, which the next three checks read before any
    // reopen.
    ASSERT_TRUE(m_db.SaveCustomFieldDefsList(kRecordKindDefect, &list, -1, 1, nullptr));
    EXPECT_EQ(added[0]->GetFieldID(), 306);
    EXPECT_EQ(added[1]->GetFieldID(), 307);
    EXPECT_EQ(added[2]->GetFieldID(), 308);

    Reopen();
    CNBFieldDefinitionList back;
    ASSERT_TRUE(m_db.ReadFieldDefinitionList(&back, false));
    // Three fields from the first save and three from the second. Index i of the cases belongs to
    // field 306 + i, so the popup with the two items is 307.
    ASSERT_EQ(back.GetCount(), 6u);
    for (size_t i = 0; i < added.size(); ++i) {
        const CNBFieldDefinition* stored =
            back.FindField(kRecordKindDefect, 0, static_cast<int16_t>(306 + i));
        ASSERT_NE(stored, nullptr);
        EXPECT_EQ(stored->GetDefaultVal(), cases[i].defaultValue) << i;
        EXPECT_EQ(stored->GetAllowDeflt(), cases[i].allowDefault) << i;
    }
    const CFieldItemNameList* items = back.FindField(kRecordKindDefect, 0, 307)->GetItemList();
    ASSERT_NE(items, nullptr);
    ASSERT_EQ(items->GetCount(), 2u);
    // Positions in these lists start at 1.
    EXPECT_STREQ(items->GetItemNameAt(1)->GetName().GetText(), "Red");
    EXPECT_STREQ(items->GetItemNameAt(2)->GetName().GetText(), "Blue");
}

TEST_P(ConfigRecordsTest, DeletingAnItemMovesStoredValuesAndTheDefaultToItsReplacement) {
    CNBFieldDefinitionListEditObj list;
    CNBFieldDefinition* field = AddField(list, 305, kFieldControlPopup);
    ASSERT_TRUE(m_db.SaveCustomFieldDefsList(kRecordKindDefect, &list, -1, 1 | 16, nullptr));
    // Set after the first save, because saving a new popup field puts its default to 0, as the
    // test of new fields shows. The second save is for a field that is already stored and takes
    // the flag 2.
    field->SetDefaultVal(12);
    ASSERT_TRUE(m_db.SaveCustomFieldDefsList(kRecordKindDefect, &list, -1, 2, nullptr));
    // The items are inserted under chosen ids, not issued ones, so that the stored values "7" and
    // "12" and the default 12 can be written as plain numbers.
    for (int32_t id : {7, 12}) {
        CDBConnectionSmartPtr holder;
        ASSERT_TRUE(Connect(holder));
        CFieldItemName item(("item " + std::to_string(id)).c_str(), id, -1);
        ASSERT_TRUE(
            m_db.m_CustomFieldItemTblMgr.InsertRecordInDatabase(&item, id, field->GetRecordID()));
    }
    AddValue(305, "12");
    AddValue(305, "3");
    AddValue(305, "12");
    AddValue(306, "12");

    // Another record kind's field changes nothing.
    ASSERT_TRUE(InTransaction([&] { return m_db.SaveCustomFieldItems(kUserKind, field, 12, 7); }));
    EXPECT_EQ(LiveRows(m_db.m_CustomFieldItemTblMgr), 2);

    // Takes item 12 away and puts 7 in its place. Field 305's values "12", "3", "12" become "7",
    // "3", "7", and its default 12 becomes 7. Field 306 also holds "12" but keeps it, since an
    // item id has meaning just within its own field.
    ASSERT_TRUE(
        InTransaction([&] { return m_db.SaveCustomFieldItems(kRecordKindDefect, field, 12, 7); }));
    Reopen();
    std::map<int32_t, std::vector<std::string>> values = StoredValues();
    EXPECT_EQ(values[305], (std::vector<std::string>{"7", "3", "7"}));
    EXPECT_EQ(values[306], (std::vector<std::string>{"12"}));
    CNBFieldDefinitionList back;
    ASSERT_TRUE(m_db.ReadFieldDefinitionList(&back, false));
    const CNBFieldDefinition* stored = back.FindField(kRecordKindDefect, 0, 305);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->GetDefaultVal(), 7);
    ASSERT_NE(stored->GetItemList(), nullptr);
    ASSERT_EQ(stored->GetItemList()->GetCount(), 1u);
    EXPECT_EQ(stored->GetItemList()->GetItemNameAt(1)->GetRecordID(), 7);
}

// The same replacement as in the test before, but started from the edit list: the item is marked
// deleted and names its substitute, and the ordinary save of the definitions does the rest.
TEST_P(ConfigRecordsTest, AnItemDeletedInTheEditListGoesThroughTheSave) {
    CNBFieldDefinitionListEditObj list;
    CNBFieldDefinition* field = AddField(list, 305, kFieldControlPopup);
    AddItem(field, "Keep", 1);
    CFieldItemNameEditObj* gone = AddItem(field, "Gone", 2);
    ASSERT_TRUE(m_db.SaveCustomFieldDefsList(kRecordKindDefect, &list, -1, 1 | 16, nullptr));
    // Both ids are known after the save and are copied out now, before the deleting save changes
    // the list. The expected text is built from them, so the test does not depend on which ids the
    // table issues.
    const int32_t keepId =
        dynamic_cast<CFieldItemNameList*>(field->GetItemList())->GetItemNameAt(1)->GetRecordID();
    const std::string goneText = std::to_string(gone->GetRecordID());
    AddValue(305, goneText.c_str());

    gone->SetDeleted(true);
    gone->SetReassignTo(1);
    ASSERT_TRUE(m_db.SaveCustomFieldDefsList(kRecordKindDefect, &list, -1, 1, nullptr));
    // The value that named the deleted item now names the kept one, and one item row is left of
    // two.
    EXPECT_EQ(StoredValues()[305], (std::vector<std::string>{std::to_string(keepId)}));
    EXPECT_EQ(LiveRows(m_db.m_CustomFieldItemTblMgr), 1);
}

// Field 305 is deleted while 306 stays as the control: each kind of dependent row is made for both
// fields or in a form that must survive, so a delete that takes too much fails as surely as one
// that takes too little.
TEST_P(ConfigRecordsTest, DeletingACustomFieldTakesItsItemsValuesRelationshipsAndColumns) {
    CNBFieldDefinitionListEditObj list;
    CNBFieldDefinition* field = AddField(list, 305, kFieldControlPopup);
    AddItem(field, "One", 1);
    AddField(list, 306, kFieldControlPopup);
    ASSERT_TRUE(m_db.SaveCustomFieldDefsList(kRecordKindDefect, &list, -1, 1 | 16, nullptr));
    AddValue(305, "1");
    AddValue(306, "1");
    CRelationalFieldRecordList relationships;
    // Arguments are the parent field and then the child. Field 305 is once the child, once the
    // parent and once not involved, so two relationships must go and 3 with 306 must stay.
    relationships.Append(std::make_unique<CRelationalFieldRecord>(3, 305));
    relationships.Append(std::make_unique<CRelationalFieldRecord>(305, 306));
    relationships.Append(std::make_unique<CRelationalFieldRecord>(3, 306));
    ASSERT_TRUE(m_db.SaveFieldRelationshipList(&relationships));
    // TypeToShow 0 and 5 carry custom columns, 1 does not.
    for (int16_t typeToShow : {0, 5, 1}) {
        CListReport report;
        report.SetTypeToShow(typeToShow);
        report.AddColumn(2);
        report.AddColumn(305);
        ASSERT_NE(m_db.SaveReportRecord(&report), -1);
    }

    field->SetDeleted(true);
    ASSERT_TRUE(m_db.SaveCustomFieldDefsList(kRecordKindDefect, &list, -1, 1, nullptr));
    Reopen();
    CNBFieldDefinitionList back;
    ASSERT_TRUE(m_db.ReadFieldDefinitionList(&back, false));
    EXPECT_EQ(back.GetCount(), 1u);
    // The one item belonged to 305; field 306 was given none.
    EXPECT_EQ(LiveRows(m_db.m_CustomFieldItemTblMgr), 0);
    std::map<int32_t, std::vector<std::string>> values = StoredValues();
    EXPECT_EQ(values.count(305), 0u);
    EXPECT_EQ(values[306].size(), 1u);
    // The list still holds the three relationships saved above. The count of 1 after this read
    // shows that the read replaces the contents and does not add to them.
    ASSERT_TRUE(m_db.ReadFieldRelationshipsIntoList(&relationships));
    ASSERT_EQ(relationships.GetCount(), 1u);
    EXPECT_EQ(relationships.GetAt(1)->GetChildFieldKey(), 306);
    CReportList reports;
    ASSERT_TRUE(m_db.ReadAllListReportsIntoReportList(&reports));
    ASSERT_EQ(reports.GetCount(), 3u);
    for (ArrayIndexT i = 1; i <= 3; ++i) {
        const auto* report = static_cast<const CListReport*>(reports.GetReportAt(i));
        const bool keepsColumn = report->GetTypeToShow() == 1;
        // FindValue gives 0 when the value is absent. The report with type 1 keeps its 305,
        // because that number is not a custom column there; column 2 has to stay in all three
        // reports.
        EXPECT_EQ(report->GetColumns().FindValue(305) != 0, keepsColumn) << i;
        EXPECT_NE(report->GetColumns().FindValue(2), 0u) << i;
    }
}

TEST_P(ConfigRecordsTest, ItemsAddedToAChildFieldJoinEveryRuleAndEveryParentItemGetsOne) {
    // Parent: the built-in product field with two items; child: field 305.
    for (const char* name : {"Desktop", "Server"}) {
        CFieldItemName item(name, 1, -1);
        int32_t id = -1;
        CDBConnectionSmartPtr holder;
        ASSERT_TRUE(Connect(holder));
        ASSERT_TRUE(m_db.m_FieldProductTblMgr.WriteRecordToDatabase(&item, id, 0));
    }
    CNBFieldDefinitionListEditObj list;
    CNBFieldDefinition* child = AddField(list, 305, kFieldControlPopup);
    ASSERT_TRUE(m_db.SaveCustomFieldDefsList(kRecordKindDefect, &list, -1, 1 | 16, nullptr));
    CRelationalFieldRecordList relationships;
    auto relationship = std::make_unique<CRelationalFieldRecord>(3, 305);
    // Parent item 1 starts with an empty rule and item 2 with none, so the save has to extend one
    // rule and create the other.
    relationship->EnsureRuleForParentItem(1);
    relationships.Append(std::move(relationship));
    ASSERT_TRUE(m_db.SaveFieldRelationshipList(&relationships));

    AddItem(child, "Alpha", 1);
    AddItem(child, "Beta", 2);
    // Option 0 is what makes the new items join the rules of the relationships in which this field
    // is the child. AddItem comes first, since it makes the item list when the field has none.
    dynamic_cast<CFieldItemNameEditObjList*>(child->GetItemList())->SetOption(0);
    bool updated = false;
    ASSERT_TRUE(m_db.SaveCustomFieldDefsList(kRecordKindDefect, &list, -1, 1, &updated));
    // The flag tells the caller that relationships were changed along with the definitions, so a
    // copy held in memory has to be read again.
    EXPECT_TRUE(updated);

    ASSERT_TRUE(m_db.ReadFieldRelationshipsIntoList(&relationships));
    ASSERT_EQ(relationships.GetCount(), 1u);
    const CRelationalFieldRecord* stored = relationships.GetAt(1);
    ASSERT_EQ(stored->GetRuleCount(), 2u);
    const auto* items = dynamic_cast<CFieldItemNameList*>(child->GetItemList());
    // Two parent items with two children each: both rules must list Alpha and Beta by the record
    // ids the save wrote into the items in memory, in item order.
    for (ArrayIndexT r = 1; r <= 2; ++r) {
        const CParentChildRule* rule = stored->GetRuleAt(r);
        EXPECT_EQ(rule->GetParentItemId(), static_cast<int32_t>(r));
        ASSERT_EQ(rule->GetCount(), 2u);
        EXPECT_EQ(rule->GetChildAt(1), items->GetItemNameAt(1)->GetRecordID());
        EXPECT_EQ(rule->GetChildAt(2), items->GetItemNameAt(2)->GetRecordID());
    }
}

TEST_P(ConfigRecordsTest, ACustomParentFieldGetsARuleForEachOfItsItemsAndForNoValue) {
    // Fixed fields first, so the definitions' record ids differ from their
    // field ids less 300.
    CNBFieldDefinitionListEditObj list;
    AddField(list, 3, kFieldControlPopup);
    AddField(list, 4, kFieldControlPopup);
    CNBFieldDefinition* parent = AddField(list, 305, kFieldControlPopup);
    AddItem(parent, "North", 1);
    AddItem(parent, "South", 2);
    CNBFieldDefinition* child = AddField(list, 306, kFieldControlPopup);
    ASSERT_TRUE(m_db.SaveCustomFieldDefsList(kRecordKindDefect, &list, -1, 1 | 16, nullptr));
    // Guards the point of the two fixed fields above. If the record id were 5, that is 305 less
    // 300, code that mixed up the two ids would pass unnoticed.
    ASSERT_NE(parent->GetRecordID(), 5);
    CRelationalFieldRecordList relationships;
    // Saved without any rule, so the three found later all come from adding "Quay" to the child.
    relationships.Append(std::make_unique<CRelationalFieldRecord>(305, 306));
    ASSERT_TRUE(m_db.SaveFieldRelationshipList(&relationships));

    AddItem(child, "Quay", 1);
    dynamic_cast<CFieldItemNameEditObjList*>(child->GetItemList())->SetOption(0);
    ASSERT_TRUE(m_db.SaveCustomFieldDefsList(kRecordKindDefect, &list, -1, 1, nullptr));
    ASSERT_TRUE(m_db.ReadFieldRelationshipsIntoList(&relationships));
    const CRelationalFieldRecord* stored = relationships.GetAt(1);
    const auto* parentItems = dynamic_cast<CFieldItemNameList*>(parent->GetItemList());
    // The two items of the parent plus 0, the parent without a value, make three rules with one
    // child each. The built-in parent in the test before gets no rule for 0: two items, two rules.
    for (int32_t parentItem : {parentItems->GetItemNameAt(1)->GetRecordID(),
                               parentItems->GetItemNameAt(2)->GetRecordID(), 0}) {
        const CParentChildRule* rule = stored->FindRuleForParentItem(parentItem);
        ASSERT_NE(rule, nullptr) << parentItem;
        EXPECT_EQ(rule->GetCount(), 1u) << parentItem;
    }
    EXPECT_EQ(stored->GetRuleCount(), 3u);
}

TEST_P(ConfigRecordsTest, BuiltInItemsReadInTheirOrder) {
    // The pairs hold const char* and int, because std::pair deduces its types by value; names of
    // different lengths would otherwise be different array types and could not share one list.
    // Rows are written as 2, 3, 1, so row order and item order differ.
    for (auto [name, order] : {std::pair{"High", 2}, std::pair{"Low", 3}, std::pair{"Top", 1}}) {
        CFieldItemName item(name, order, -1);
        int32_t id = -1;
        CDBConnectionSmartPtr holder;
        ASSERT_TRUE(Connect(holder));
        ASSERT_TRUE(m_db.m_FieldProductTblMgr.WriteRecordToDatabase(&item, id, 0));
    }
    CFieldItemNameList items(0, 0);
    // This entry must be gone after the read, which replaces the contents of the list it is given.
    items.AddNewItem("stale", 9, 40);
    ASSERT_TRUE(m_db.ReadProductItemsIntoList(&items));
    ASSERT_EQ(items.GetCount(), 3u);
    EXPECT_STREQ(items.GetItemNameAt(1)->GetName().GetText(), "Top");
    EXPECT_STREQ(items.GetItemNameAt(3)->GetName().GetText(), "Low");
    // A table without rows is a successful read of an empty list, not a failure.
    CFieldItemNameList empty(0, 0);
    ASSERT_TRUE(m_db.ReadTypeItemsIntoList(&empty));
    EXPECT_EQ(empty.GetCount(), 0u);
}

TEST_P(ConfigRecordsTest, ACustomFieldsItemsReadInTheirOrderNotTheirRows) {
    CNBFieldDefinitionListEditObj list;
    CNBFieldDefinition* field = AddField(list, 305, kFieldControlPopup);
    ASSERT_TRUE(m_db.SaveCustomFieldDefsList(kRecordKindDefect, &list, -1, 1 | 16, nullptr));
    {
        // One connection serves the three writes, and the block gives it back before the
        // definitions are read.
        CDBConnectionSmartPtr holder;
        ASSERT_TRUE(Connect(holder));
        for (auto [name, order] :
             {std::pair{"High", 2}, std::pair{"Low", 3}, std::pair{"Top", 1}}) {
            CFieldItemName item(name, order, -1);
            int32_t id = -1;
            ASSERT_TRUE(m_db.m_CustomFieldItemTblMgr.WriteRecordToDatabase(&item, id,
                                                                           field->GetRecordID()));
        }
    }
    CNBFieldDefinitionList back;
    ASSERT_TRUE(m_db.ReadFieldDefinitionList(&back, false));
    const CFieldItemNameList* items = back.FindField(kRecordKindDefect, 0, 305)->GetItemList();
    ASSERT_NE(items, nullptr);
    ASSERT_EQ(items->GetCount(), 3u);
    EXPECT_STREQ(items->GetItemNameAt(1)->GetName().GetText(), "Top");
    EXPECT_STREQ(items->GetItemNameAt(2)->GetName().GetText(), "High");
    EXPECT_STREQ(items->GetItemNameAt(3)->GetName().GetText(), "Low");
}

// Two event fields share the field id 301 and differ in their owner, 3 and 4, so items have to be
// stored and found by the definition they belong to and not by the field id.
TEST_P(ConfigRecordsTest, AnEventFieldsItemsSavedOnTheirOwnReadBackUnderTheirField) {
    CNBFieldDefinitionListEditObj list;
    auto eventField = [&](int32_t owner) {
        return list.CreateDefinition(kRecordKindDefect, owner, 301, "", 0, "Cause", "Cause", "",
                                     kFieldControlPopup, 0, false, false, true, 0, 0, 301, true);
    };
    CNBFieldDefinition* fix = eventField(3);
    CNBFieldDefinition* close = eventField(4);
    AddItem(fix, "Wiring", 1);
    AddItem(close, "Other", 1);
    ASSERT_TRUE(m_db.SaveCustomFieldDefsList(kRecordKindDefect, &list, -1, 1 | 16, nullptr));

    CNBFieldDefinitionList items;
    // The definition still belongs to the first list. Were this one to own it too, both would
    // delete it when the test ends.
    items.m_bOwnsItems = false;
    items.AddItem(fix);
    CFieldItemNameEditObj* added = AddItem(fix, "Solder", 2);
    bool updated = false;
    ASSERT_TRUE(m_db.SaveEventDefDropdownFieldItems(&items, &updated));
    // An item has the id -1 until it is stored; the save of items alone must give it a real one.
    EXPECT_NE(added->GetRecordID(), -1);

    Reopen();
    CNBFieldDefinitionList back;
    ASSERT_TRUE(m_db.ReadFieldDefinitionList(&back, false));
    // Gives an empty vector when the field or its item list is missing, so that case shows up as a
    // failed comparison and not as a null access.
    auto names = [&](int32_t owner) {
        std::vector<std::string> found;
        const CNBFieldDefinition* field = back.FindField(kRecordKindDefect, owner, 301);
        const CFieldItemNameList* stored = field != nullptr ? field->GetItemList() : nullptr;
        for (ArrayIndexT i = 1; stored != nullptr && i <= stored->GetCount(); ++i) {
            found.push_back(stored->GetItemNameAt(i)->GetName().GetText());
        }
        return found;
    };
    // "Solder" joins the field of owner 3, and the field of owner 4, which was not in the saved
    // list, keeps exactly its own item.
    EXPECT_EQ(names(3), (std::vector<std::string>{"Wiring", "Solder"}));
    EXPECT_EQ(names(4), (std::vector<std::string>{"Other"}));
}

// ---- Display names ----

TEST_P(ConfigRecordsTest, TheUserLoginLabelIsFixedOutsideConversionMode) {
    {
        // The connection is released at the end of this block, before the loop closes and reopens
        // the database.
        CDBConnectionSmartPtr holder;
        ASSERT_TRUE(Connect(holder));
        m_db.m_FieldNameTblMgr.SetFieldDisplayName(24938, "Login");
        m_db.m_FieldNameTblMgr.SetFieldDisplayName(5, "Urgency");
    }
    // Mode 1 comes back with "Login", which shows that the label was stored as given. Mode 0 must
    // then put the fixed text over the same row. The label of field 5 reads the same in both
    // modes, so the rule is not for labels in general.
    for (uint8_t mode : {1, 0}) {
        Reopen(mode);
        CFieldDisplayNameList names;
        ASSERT_TRUE(m_db.ReadAllFieldDisplayNamesIntoList(&names));
        ASSERT_NE(names.GetDisplayName(24938), nullptr);
        EXPECT_STREQ(names.GetDisplayName(24938)->GetText(),
                     mode == 0 ? "View User Login" : "Login");
        EXPECT_STREQ(names.GetDisplayName(5)->GetText(), "Urgency");
    }
}

// These two reads leave a filled list to the caller and fail, unlike the item and relationship
// reads, which replace what the list holds. Each refusal logs one line, in call order.
TEST_P(ConfigRecordsTest, AFilledListIsRefused) {
    nb_log_test::LogCapture log;
    CFieldDisplayNameList names;
    names.AddLabel(1, "x");
    EXPECT_FALSE(m_db.ReadAllFieldDisplayNamesIntoList(&names));
    CDefectFilterList filters;
    filters.AddItem(new CDefectFilter());
    EXPECT_FALSE(m_db.ReadAllFiltersIntoFilterList(&filters));
    const std::vector<std::string> lines = log.Lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("Unable to read the list of field display names from the project "
                            "because the specified list is not empty."),
              std::string::npos);
    EXPECT_NE(lines[1].find("Unable to read the list of filters from the project because the "
                            "specified list is not empty."),
              std::string::npos);
}

// ---- Filters ----

std::unique_ptr<CDefectFilter> MakeFilter(const char* name, int32_t owner, int16_t access,
                                          int32_t rows) {
    auto filter = std::make_unique<CDefectFilter>();
    filter->SetName(name);
    filter->SetOwnerId(owner);
    filter->SetAccessStat(access);
    // The number of rows is also the number of display-line rows the saved filter takes, which the
    // tests count. The rows differ in nothing but their position, which starts at 1.
    for (int32_t i = 1; i <= rows; ++i) {
        auto row = std::make_unique<CFilterRow>();
        row->m_pRestriction = NBCreateDefectRestriction(kRestrictionStringContains);
        row->m_pRestriction->SetFieldKey(2);
        CNBString text;
        text.Assign("crash");
        // The cast to a reference throws std::bad_cast if the factory makes another restriction
        // type, so a wrong constant stops the test here. It has to come before the row is moved
        // into the filter, as the pointer is empty afterwards.
        dynamic_cast<CStringContainsRestriction&>(*row->m_pRestriction).SetSearchText(text);
        filter->InsertRow(i, std::move(row));
    }
    return filter;
}

TEST_P(ConfigRecordsTest, FiltersRoundTripAndDeleteWithTheirLines) {
    auto first = MakeFilter("Open", 3, kFilterPrivate, 2);
    auto second = MakeFilter("Mine", 3, kFilterSharedWithEveryone, 1);
    const int32_t firstId = m_db.SaveFilterRecord(first.get());
    const int32_t secondId = m_db.SaveFilterRecord(second.get());
    ASSERT_NE(firstId, -1);
    ASSERT_NE(secondId, -1);
    // A successful save clears the modified mark.
    EXPECT_FALSE(first->IsModified());

    Reopen();
    CDefectFilterList filters;
    ASSERT_TRUE(m_db.ReadAllFiltersIntoFilterList(&filters));
    ASSERT_EQ(filters.GetCount(), 2u);
    // Filters are read in the order of their record ids, so the smaller id is first whatever order
    // the table issued them in.
    EXPECT_EQ(filters.GetFilterAt(1)->GetRecordID(), std::min(firstId, secondId));
    EXPECT_EQ(filters.FindFilter(firstId)->GetRowCount(), 2);

    EXPECT_TRUE(m_db.DeleteFilterRecord(firstId));
    EXPECT_EQ(LiveRows(m_db.m_FilterTblMgr), 1);
    // The two filters had 2 + 1 = 3 lines; deleting the first takes its two along and leaves one.
    EXPECT_EQ(LiveRows(m_db.m_FilterDisplayLineTblMgr), 1);

    nb_log_test::LogCapture log;
    // The qualified name calls the base class's own method without virtual dispatch, so it is that
    // method's check and message that are tested.
    EXPECT_FALSE(m_db.CHalvornDatabase::DeleteFilterRecord(-1));
    EXPECT_TRUE(
        HasLine(log.Lines(), std::to_string(kLogError) +
                                 " Unable to delete filter record because record ID is invalid."));
}

// ---- Reports ----

std::unique_ptr<CReport> MakeReport(int16_t kind, int32_t owner, int16_t access) {
    // The static casts below rest on the kind: the distribution and trend kinds are graphing
    // reports, the list kind is a list report. A detail report gets no part, so its save covers
    // the report row alone.
    std::unique_ptr<CReport> report = CReportList::CreateReport(kind);
    report->SetName(("kind " + std::to_string(kind)).c_str());
    report->SetOwnerId(owner);
    report->SetAccessStat(access);
    if (kind == kReportKindDistrib || kind == kReportKindTrend) {
        auto chart = std::make_unique<CReportChart>();
        chart->SetPosition(1);
        chart->SetTitle("By state");
        static_cast<CGraphingReport&>(*report).GetChartList().AddChart(std::move(chart));
    } else if (kind == kReportKindList) {
        static_cast<CListReport&>(*report).AddColumn(2);
    }
    return report;
}

TEST_P(ConfigRecordsTest, ReportsOfEveryKindRoundTripAndDeleteWithTheirParts) {
    // Each kind's reader, called directly: gcc 12 at -O3 takes a call
    // through a table of member pointers for a read of an unset temporary.
    const auto readReports = [this](int16_t kind, CReportList& reports) {
        // Ties the numbers used in the loops to the readers: 1 detail, 2 distribution, 3 list, 4
        // trend. Any other kind is false, which the caller's ASSERT reports.
        switch (kind) {
            case 1:
                return m_db.ReadAllDetailReportsIntoReportList(&reports);
            case 2:
                return m_db.ReadAllDistribReportsIntoReportList(&reports);
            case 3:
                return m_db.ReadAllListReportsIntoReportList(&reports);
            case 4:
                return m_db.ReadAllTrendReportsIntoReportList(&reports);
        }
        return false;
    };
    std::vector<int32_t> ids;
    for (int16_t kind = 1; kind <= 4; ++kind) {
        auto report = MakeReport(kind, 3, 3);
        ids.push_back(m_db.SaveReportRecord(report.get()));
        ASSERT_NE(ids.back(), -1) << kind;
        // A stored report is written over, not added.
        report->SetTitle("again");
        EXPECT_EQ(m_db.SaveReportRecord(report.get()), ids.back());
    }
    // RPIDS issues ids across the kinds.
    EXPECT_EQ(std::set<int32_t>(ids.begin(), ids.end()).size(), 4u);
    // Eight saves, two for each report, but four id rows: the second save of a report must reuse
    // its id.
    EXPECT_EQ(LiveRows(m_db.m_ReportIdTblMgr), 4);

    Reopen();
    for (int16_t kind = 1; kind <= 4; ++kind) {
        CReportList reports;
        ASSERT_TRUE(readReports(kind, reports)) << kind;
        // Each reader has to find its own report and none of the other three, although all were
        // saved in the same way.
        ASSERT_EQ(reports.GetCount(), 1u) << kind;
        const CReport* back = reports.GetReportAt(1);
        EXPECT_EQ(back->GetRecordID(), ids[kind - 1]);
        EXPECT_STREQ(back->GetTitle().GetText(), "again");
        if (kind == kReportKindDistrib || kind == kReportKindTrend) {
            EXPECT_EQ(static_cast<const CGraphingReport*>(back)->GetChartList().GetCount(), 1u);
        }
    }
    for (int16_t kind = 1; kind <= 4; ++kind) {
        EXPECT_TRUE(m_db.DeleteReportRecord(ids[kind - 1], kind)) << kind;
    }
    // Deleting by id and kind must clear the shared id table as well as the report's own row and
    // its charts.
    EXPECT_EQ(LiveRows(m_db.m_ReportIdTblMgr), 0);
    EXPECT_EQ(LiveRows(m_db.m_ReportChartTblMgr), 0);
    EXPECT_EQ(LiveRows(m_db.m_ListReportTblMgr), 0);

    nb_log_test::LogCapture log;
    EXPECT_FALSE(m_db.DeleteReportRecord(-1, 1));
    EXPECT_TRUE(
        HasLine(log.Lines(), std::to_string(kLogError) +
                                 " Unable to delete report record because record ID is invalid."));
}

// Chart tables whose saves fail, to show the report's rows go with them.
template <class Table>
class FailingChartTable : public Table {
public:
    bool SaveChartsForReport(CGraphingReport*, int32_t) override { return false; }
};

// Puts the failing chart table into either back end. The base call comes first because it creates
// the whole set of tables; the chart table is then replaced. In the other order the base would put
// the working one back.
class FailingChartsDatabase : public NBTestNimbraDatabase {
public:
    void CreateNativeTableObjects(uint8_t conversionMode) override {
        NBTestNimbraDatabase::CreateNativeTableObjects(conversionMode);
        GiveNativeTable<FailingChartTable<CCbDbTblReportChart>>(m_ReportChartTblMgr,
                                                                conversionMode);
    }
    void CreateRDBMSTableObjects(uint8_t conversionMode) override {
        NBTestNimbraDatabase::CreateRDBMSTableObjects(conversionMode);
        GiveRDBMSTable<FailingChartTable<CQtDbTblReportChart>>(m_ReportChartTblMgr, conversionMode);
    }
};

// Separate from ConfigRecordsTest because its test needs another database class. It has no SetUp
// or TearDown, so the test opens and closes the database itself.
class ConfigRecordsFailureTest : public ::testing::TestWithParam<NBBackEnd> {};

TEST_P(ConfigRecordsFailureTest, AReportWhoseChartsFailLeavesNoRows) {
    std::unique_ptr<NBTestProject> project = MakeProject(GetParam());
    FailingChartsDatabase db;
    ASSERT_TRUE(project->Ok()) << ProjectError(*project);
    ASSERT_TRUE(project->Open(db));
    auto report = MakeReport(kReportKindDistrib, 3, 3);
    nb_log_test::LogCapture log;
    // The charts are the last part to fail the save, after the report has been given an id, so the
    // result must be -1 and the earlier rows must be rolled back.
    EXPECT_EQ(db.SaveReportRecord(report.get()), -1);
    EXPECT_TRUE(log.Lines().empty());
    // The report does not name the id of a row that was rolled back.
    EXPECT_TRUE(report->IsNew());
    CReportList reports;
    ASSERT_TRUE(db.ReadAllDistribReportsIntoReportList(&reports));
    EXPECT_EQ(reports.GetCount(), 0u);
    CDBConnectionSmartPtr holder;
    ASSERT_TRUE(db.GetDBConnection(holder));
    db.m_ReportIdTblMgr.Top();
    // Checks the first row: an empty table is at its end at once, while a back end that marks its
    // rows may still show the rolled-back one as deleted.
    EXPECT_TRUE(db.m_ReportIdTblMgr.Eof() || db.m_ReportIdTblMgr.IsDeleted());
    NBTestProject::Close(db);
}

// ---- A deleted user's configuration ----

TEST_P(ConfigRecordsTest, ADeletedUsersSharedReportsAndFiltersStayWithoutOwner) {
    // User 9 has a shared and a private filter, user 4 a private one. Deleting user 9's filters
    // must remove the private one, keep the shared one with owner 0 and leave user 4's alone.
    auto shared = MakeFilter("Shared", 9, kFilterSharedWithEveryone, 1);
    auto own = MakeFilter("Own", 9, kFilterPrivate, 2);
    auto others = MakeFilter("Others", 4, kFilterPrivate, 1);
    for (CDefectFilter* filter : {shared.get(), own.get(), others.get()}) {
        ASSERT_NE(m_db.SaveFilterRecord(filter), -1);
    }
    // Own reports before and after the shared one: the walk goes on past
    // each row it deletes.
    auto ownReport = MakeReport(kReportKindDistrib, 9, 4);
    auto sharedReport = MakeReport(kReportKindDistrib, 9, 1);
    auto laterReport = MakeReport(kReportKindDistrib, 9, 4);
    for (CReport* report : {ownReport.get(), sharedReport.get(), laterReport.get()}) {
        ASSERT_NE(m_db.SaveReportRecord(report), -1);
    }

    ASSERT_TRUE(InTransaction([&] {
        // DeleteUserReports works on the one report table it is given, here the distribution
        // reports. A failure in the filters skips the reports and, through the false result, rolls
        // back the whole.
        return m_db.DeleteUserFilters(9) &&
               m_db.DeleteUserReports(9, &m_db.m_DistributionReportTblMgr);
    }));
    Reopen();
    CDefectFilterList filters;
    ASSERT_TRUE(m_db.ReadAllFiltersIntoFilterList(&filters));
    ASSERT_EQ(filters.GetCount(), 2u);
    EXPECT_EQ(filters.FindFilter(shared->GetRecordID())->GetOwnerId(), 0);
    EXPECT_EQ(filters.FindFilter(others->GetRecordID())->GetOwnerId(), 4);
    // One line of the shared filter and one of user 4's; the two lines of the deleted filter are
    // gone.
    EXPECT_EQ(LiveRows(m_db.m_FilterDisplayLineTblMgr), 2);
    CReportList reports;
    ASSERT_TRUE(m_db.ReadAllDistribReportsIntoReportList(&reports));
    ASSERT_EQ(reports.GetCount(), 1u);
    EXPECT_EQ(reports.GetReportAt(1)->GetRecordID(), sharedReport->GetRecordID());
    EXPECT_EQ(reports.GetReportAt(1)->GetOwnerId(), 0);
    EXPECT_EQ(LiveRows(m_db.m_ReportIdTblMgr), 1);
    // Three reports had a chart and an id row each; the two deleted ones must take theirs along.
    EXPECT_EQ(LiveRows(m_db.m_ReportChartTblMgr), 1);
}

// The in-place rewrites of the current row (a replaced item's stored values,
// a deleted user's shared filter and report) belong to the transaction:
// rolled back, none of them is found after a reopen.
TEST_P(ConfigRecordsTest, RowsRewrittenInPlaceGoWithARolledBackTransaction) {
    // Sets up one row for each kind of rewrite: a stored value that names item 12, a shared filter
    // and a shared report of user 9.
    CNBFieldDefinitionListEditObj list;
    CNBFieldDefinition* field = AddField(list, 305, kFieldControlPopup);
    ASSERT_TRUE(m_db.SaveCustomFieldDefsList(kRecordKindDefect, &list, -1, 1 | 16, nullptr));
    for (int32_t id : {7, 12}) {
        CDBConnectionSmartPtr holder;
        ASSERT_TRUE(Connect(holder));
        CFieldItemName item(("item " + std::to_string(id)).c_str(), id, -1);
        ASSERT_TRUE(
            m_db.m_CustomFieldItemTblMgr.InsertRecordInDatabase(&item, id, field->GetRecordID()));
    }
    AddValue(305, "12");
    AddValue(305, "3");
    auto shared = MakeFilter("Shared", 9, kFilterSharedWithEveryone, 1);
    ASSERT_NE(m_db.SaveFilterRecord(shared.get()), -1);
    auto sharedReport = MakeReport(kReportKindDistrib, 9, 1);
    ASSERT_NE(m_db.SaveReportRecord(sharedReport.get()), -1);

    EXPECT_FALSE(InTransaction([&] {
        // The final false comes after the three calls have done their work, so there is something
        // to roll back in each table.
        return m_db.SaveCustomFieldItems(kRecordKindDefect, field, 12, 7) &&
               m_db.DeleteUserFilters(9) &&
               m_db.DeleteUserReports(9, &m_db.m_DistributionReportTblMgr) && false;
    }));
    Reopen();
    // Values, owners and items must be as before the transaction: "12" has not become "7", the
    // owner is still 9 and not 0, and both item rows are live.
    EXPECT_EQ(StoredValues()[305], (std::vector<std::string>{"12", "3"}));
    CDefectFilterList filters;
    ASSERT_TRUE(m_db.ReadAllFiltersIntoFilterList(&filters));
    ASSERT_NE(filters.FindFilter(shared->GetRecordID()), nullptr);
    EXPECT_EQ(filters.FindFilter(shared->GetRecordID())->GetOwnerId(), 9);
    CReportList reports;
    ASSERT_TRUE(m_db.ReadAllDistribReportsIntoReportList(&reports));
    ASSERT_EQ(reports.GetCount(), 1u);
    EXPECT_EQ(reports.GetReportAt(1)->GetOwnerId(), 9);
    EXPECT_EQ(LiveRows(m_db.m_CustomFieldItemTblMgr), 2);
}

// ---- List windows ----

TEST_P(ConfigRecordsTest, FewerColumnsOverStoredRowsLeaveOnlyTheNewOnes) {
    // The temporary that holds the attribute lives to the end of the full expression, so the
    // pointer from get() is good for the length of the save call it is passed to.
    auto settings = [](std::initializer_list<int32_t> columns) {
        auto attribute = std::make_unique<CListWindowAttribute>();
        for (int32_t column : columns) {
            attribute->GetColumnAttributeList().AddColumn(column, 80);
        }
        return attribute;
    };
    ASSERT_TRUE(m_db.SaveListWindowAttributeRecord(6, 1, settings({1, 2, 3, 4, 5}).get()));
    ASSERT_TRUE(m_db.SaveListWindowAttributeRecord(6, 2, settings({9, 8}).get()));
    // Replaces the five columns of list 1 with three. With the two of list 2, five column rows are
    // left; rows 4 and 5 of the old set must not survive, and the window row is written over, so
    // there are still two.
    ASSERT_TRUE(m_db.SaveListWindowAttributeRecord(6, 1, settings({7, 3, 1}).get()));
    EXPECT_EQ(LiveRows(m_db.m_ListWinAttributeTblMgr), 2);
    EXPECT_EQ(LiveRows(m_db.m_ListWinColAttributeTblMgr), 5);

    std::map<int32_t, std::vector<int32_t>> columnsByList;
    CDBConnectionSmartPtr holder;
    ASSERT_TRUE(Connect(holder));
    CListWinColAttributeTblMgr& table = m_db.m_ListWinColAttributeTblMgr;
    table.Top();
    while (!table.Eof()) {
        if (!table.IsDeleted()) {
            CColumnAttribute column;
            int32_t listId = 0;
            // A column row carries the id of its list, which sorts the rows into the map. The
            // vectors keep row order, so 7, 3, 1 shows that the columns are stored in the order
            // given and not by their ids.
            ASSERT_TRUE(table.ReadCurrentUserSettingRecord(&column, &listId));
            columnsByList[listId].push_back(column.GetColumnId());
        }
        if (!table.Skip(1)) {
            break;
        }
    }
    EXPECT_EQ(columnsByList[1], (std::vector<int32_t>{7, 3, 1}));
    EXPECT_EQ(columnsByList[2], (std::vector<int32_t>{9, 8}));

    nb_log_test::LogCapture log;
    // A user id of -1 and a null attribute are both refused, with one log line each; the text is
    // checked for the first.
    EXPECT_FALSE(m_db.SaveListWindowAttributeRecord(-1, 1, settings({1}).get()));
    EXPECT_FALSE(m_db.SaveListWindowAttributeRecord(6, 1, nullptr));
    EXPECT_EQ(log.Lines().size(), 2u);
    EXPECT_NE(log.Lines()[0].find("Unable to save window attribute record because cannot save "
                                  "user settings without a user ID."),
              std::string::npos);
}

// ---- E-mail templates ----

TEST_P(ConfigRecordsTest, DeletedTemplatesGoFromTableAndListAndReportTheirKeys) {
    CEmailTemplateList templates;
    for (const char* name : {"Assigned", "Closed", "Reopened"}) {
        auto* entry = new CEmailTemplate();
        entry->SetName(name);
        entry->SetSubject(name);
        templates.AddItem(entry);
    }
    // The second argument may be null when the caller does not want the keys of deleted templates.
    ASSERT_TRUE(m_db.SaveEmailTemplates(&templates, nullptr));
    CEmailTemplate* closed = templates.GetFullTemplateAt(2);
    // Copied before the second save, which takes the deleted template out of the list; the pointer
    // must not be used after that.
    const int32_t closedId = closed->GetRecordID();
    ASSERT_NE(closedId, -1);
    closed->SetDeleted(true);
    CAdvDynamicArray keys(4);
    ASSERT_TRUE(m_db.SaveEmailTemplates(&templates, &keys));
    EXPECT_EQ(templates.GetCount(), 2u);
    // Just the deleted template is reported. The two others went through the same save and add no
    // key.
    ASSERT_EQ(keys.GetCount(), 1u);
    EXPECT_EQ(keys.GetValue(1), closedId);

    Reopen();
    CEmailTemplateList back;
    ASSERT_TRUE(m_db.ReadEmailTemplates(&back));
    ASSERT_EQ(back.GetCount(), 2u);
    EXPECT_EQ(back.FindFullTemplate(closedId), nullptr);

    nb_log_test::LogCapture log;
    EXPECT_FALSE(m_db.DeleteEmailTemplate(-1));
    EXPECT_TRUE(HasLine(log.Lines(),
                        std::to_string(kLogError) +
                            " Unable to delete the email template because record ID is invalid."));
}

// A TEST_P suite runs only for the parameters it is instantiated with, so a new fixture class in
// these tests needs a line of its own here.
NB_BOTH_BACK_ENDS(ConfigRecordsTest);
NB_BOTH_BACK_ENDS(ConfigRecordsFailureTest);

}  // namespace
}  // namespace nb_config_records_test

/*
 * Stores configuration records through the Nimbra test database and checks what comes back:
 * attachment archives, custom fields and their items, field relationships, display names, filters,
 * reports, list windows and e-mail templates. The fixture gives each of its tests a fresh project
 * and database object. A test typically builds objects in memory, saves them, often closes and
 * reopens the project, then reads into new lists or counts the rows not marked deleted. Saves
 * write the new record ids back into the objects, so later steps depend on earlier ones. One test
 * outside the fixture brings its own database, because it replaces a table with one that fails.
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
#include "server/codebase/cb_report_tables.h"
#include "server/database/connection_holder.h"
#include "server/database/nimbra_test_support.h"

namespace nb_config_records_test {
namespace {

namespace fs = std::filesystem;
using nb_nimbra_test::NBNativeProject;
using nb_nimbra_test::NBTestNimbraDatabase;

// Stands for a record kind other than the one the fields here belong to, for the case where a save
// must change nothing.
constexpr int32_t kUserKind = NBKindCode("user");

// Compares whole lines, not parts of them. Callers must therefore put the level number and a space
// before the message, as the captured log does.
bool HasLine(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// The temporary stream is closed at the end of the statement, so the file is complete on disk when
// this returns. The folder must exist already: the stream creates files but no folders, and a
// failed open goes unreported here.
void Touch(const std::string& path) {
    std::ofstream(path) << "archive";
}

class ConfigRecordsTest : public ::testing::Test {
protected:
    // A fatal failure here makes gtest skip the test body, so no test runs against a project that
    // did not open.
    void SetUp() override {
        ASSERT_TRUE(m_project.Ok());
        ASSERT_TRUE(m_project.Open(m_db));
    }
    void TearDown() override { NBNativeProject::Close(m_db); }
    // Uses the same database object on the same project folder, so what is read afterwards has
    // been through a close and a new open. An ASSERT in this helper ends only the helper; the
    // calling test goes on after it.
    void Reopen(uint8_t conversionMode = 0) {
        NBNativeProject::Close(m_db);
        ASSERT_TRUE(m_project.Open(m_db, conversionMode));
    }

    // Runs the steps in one transaction of their own, as their callers do.
    bool InTransaction(const std::function<bool()>& steps) {
        // The result is false when there is no connection, when the transaction cannot start, when
        // the steps fail or when the commit fails. In the first two cases the steps are not run at
        // all.
        CDBConnectionSmartPtr holder;
        if (!m_db.GetDBConnection(holder) || !holder.StartTransaction()) {
            return false;
        }
        // The steps decide the outcome: a false from them rolls back everything they did. Tests
        // also use this on purpose, to see what a rollback leaves behind.
        if (!steps()) {
            holder.RollbackTransaction();
            return false;
        }
        return m_db.CommitTransactionWithFileFlushing(holder);
    }

    // The definition as a stored issue field of the record itself.
    CNBFieldDefinition* AddField(CNBFieldDefinitionList& list, int16_t fieldId, int16_t type,
                                 int32_t defaultValue = 0) {
        // The names are made from the id, so field 305 becomes "S305" and "Long 305". The pointer
        // returned points into the list and is still used after a save, to read the ids the save
        // gave out.
        return list.CreateDefinition(kRecordKindDefect, 0, fieldId, "", 0,
                                     ("S" + std::to_string(fieldId)).c_str(),
                                     ("Long " + std::to_string(fieldId)).c_str(), "", type, 0,
                                     false, false, true, defaultValue, 0, fieldId, true);
    }
    static CFieldItemNameEditObj* AddItem(CNBFieldDefinition* definition, const char* name,
                                          int32_t order) {
        // A field starts without an item list, so the first item creates it. Both casts ask for
        // the edit version of the list, since that is the one with AddSorted.
        auto* items = dynamic_cast<CFieldItemNameEditObjList*>(definition->GetItemList());
        if (items == nullptr) {
            items = dynamic_cast<CFieldItemNameEditObjList*>(definition->CreateItemList());
        }
        // The list takes over the item made with new; the pointer returned is only for marking it
        // later. Name and order are set first because AddSorted places the item at the moment of
        // the call.
        auto* item = new CFieldItemNameEditObj();
        item->SetName(name);
        item->SetOrder(order);
        items->AddSorted(item);
        return item;
    }

    // field key -> value texts of the live CUSTMVAL rows.
    std::map<int32_t, std::vector<std::string>> StoredValues() {
        std::map<int32_t, std::vector<std::string>> values;
        CCustomFieldValueTblMgr& table = m_db.m_CustomFieldValueTblMgr;
        table.Top();
        while (!table.Eof()) {
            // Deleted rows can still be met on the way through the table, carrying only a mark, so
            // each row has to be asked.
            if (!table.IsDeleted()) {
                CNBString text;
                values[table.GetCustomFieldDefinitionRecID()].push_back(table.GetStrValue(text));
            }
            // A Skip that fails ends the walk even if Eof is not reported, which would otherwise
            // loop for ever on one row. The texts of a field stay in table order, and the tests
            // compare them in that order.
            if (!table.Skip(1)) {
                break;
            }
        }
        return values;
    }
    // The key is the field id, such as 305, not the record id of the field's definition. The row's
    // own id is written to a local and dropped, as no test needs it.
    void AddValue(int32_t fieldKey, const char* text) {
        CCustomValue value(fieldKey, text);
        int32_t id = -1;
        ASSERT_TRUE(m_db.m_CustomFieldValueTblMgr.WriteRecordToDatabase(&value, id, 1));
    }
    // Leaves the table positioned at its end, so a caller that needs a current record must seek
    // again afterwards.
    static int32_t LiveRows(CTblMgr& table) {
        int32_t count = 0;
        table.Top();
        while (!table.Eof()) {
            count += table.IsDeleted() ? 0 : 1;
            if (!table.Skip(1)) {
                break;
            }
        }
        return count;
    }

    // Declared before the database, so it is destroyed after it: members go in reverse order, and
    // the database object never outlives its project.
    NBNativeProject m_project;
    NBTestNimbraDatabase m_db;
};

// ---- Attachment archive files ----

TEST_F(ConfigRecordsTest, AHostileArchiveNameIsRefusedAndNothingIsDeleted) {
    // The files named below really exist. Deleting an archive that is already gone counts as
    // success, so without them a false result would say less, and there would be nothing to show
    // as left alone.
    Touch(m_project.Path("victim.dat"));
    Touch(m_project.Path("Attach/.hidden"));
    fs::create_directory(m_project.Path("Attach/sub"));
    Touch(m_project.Path("Attach/sub/x.dat"));
    // The names cover a step to the parent folder, both kinds of slash, a leading dot and the
    // empty name. "a..b.dat" has two dots inside a plain name and is refused as well.
    for (const char* name :
         {"../victim.dat", "..", "sub/x.dat", "sub\\x.dat", ".hidden", "", "a..b.dat"}) {
        // A new capture for each name starts its count at nothing, so the single line expected
        // below belongs to this name alone.
        nb_log_test::LogCapture log;
        EXPECT_FALSE(m_db.DeleteAttachmentArchiveFile(name)) << name;
        EXPECT_EQ(log.Lines().size(), 1u) << name;
    }
    // A null name is refused like the others, but only the result is checked here, not the log.
    EXPECT_FALSE(m_db.DeleteAttachmentArchiveFile(nullptr));
    EXPECT_TRUE(fs::exists(m_project.Path("victim.dat")));
    EXPECT_TRUE(fs::exists(m_project.Path("Attach/.hidden")));
    EXPECT_TRUE(fs::exists(m_project.Path("Attach/sub/x.dat")));
}

// The same delete call is made three times: while a row names the file, after that row is gone,
// and after the file is gone. It returns true each time, and only the second call removes
// anything.
TEST_F(ConfigRecordsTest, AnArchiveStillNamedByARowStaysAndGoesWithItsLastRow) {
    const std::string archive = m_project.Path("Attach/00000001.dat");
    Touch(archive);
    CFileAttachment attachment;
    attachment.SetFileName("notes.txt");
    attachment.SetArchiveFile("00000001.dat");
    int32_t rowId = -1;
    ASSERT_TRUE(
        m_db.m_FileAttachmentTblMgr.WriteRecordToDatabase(&attachment, rowId, 4, kItemKindDefect));
    // True here does not mean the file was deleted. Keeping a file that a row still names is a
    // success too, so callers cannot use the result to tell whether it went.
    EXPECT_TRUE(m_db.DeleteAttachmentArchiveFile("00000001.dat"));
    bool found = false;
    EXPECT_TRUE(fs::exists(archive));
    // The next number comes from the rows the table has read.
    EXPECT_EQ(m_db.GetNextArchiveFileNumber(), 1);
    CFileAttachment read;
    ASSERT_TRUE(m_db.m_FileAttachmentTblMgr.SeekByRecordID(rowId, found));
    ASSERT_TRUE(m_db.m_FileAttachmentTblMgr.ReadCurrentRecord(&read));
    // Reading the row showed the table the name 00000001.dat, so the next number moves from 1 to
    // 2. Before that read the table did not know of the number, although the row had been written
    // through it.
    EXPECT_EQ(m_db.GetNextArchiveFileNumber(), 2);

    // The row must go first; the file delete looks for rows that still name the archive.
    ASSERT_TRUE(m_db.m_FileAttachmentTblMgr.DeleteRecordFromDatabase(rowId));
    EXPECT_TRUE(m_db.DeleteAttachmentArchiveFile("00000001.dat"));
    EXPECT_FALSE(fs::exists(archive));
    // A file already gone is no failure.
    EXPECT_TRUE(m_db.DeleteAttachmentArchiveFile("00000001.dat"));
}

// A file cannot be brought back by a rollback, so inside a transaction the delete is only noted
// and is carried out on commit. The file is therefore still there right after the call in both
// runs.
TEST_F(ConfigRecordsTest, AnArchiveDeletedInATransactionGoesOnlyWhenItCommits) {
    const std::string archive = m_project.Path("Attach/00000002.dat");
    Touch(archive);
    EXPECT_FALSE(InTransaction([&] {
        EXPECT_TRUE(m_db.DeleteAttachmentArchiveFile("00000002.dat"));
        EXPECT_TRUE(fs::exists(archive));
        // The false makes InTransaction roll back, which also drops the noted delete. The file
        // must survive it, and the next transaction has to ask again.
        return false;
    }));
    EXPECT_TRUE(fs::exists(archive));
    EXPECT_TRUE(InTransaction([&] {
        EXPECT_TRUE(m_db.DeleteAttachmentArchiveFile("00000002.dat"));
        EXPECT_TRUE(fs::exists(archive));
        return true;
    }));
    EXPECT_FALSE(fs::exists(archive));
}

// ---- Field definitions and items ----

TEST_F(ConfigRecordsTest, NewCustomFieldsTakeTheNextIdAndTheirKindsDefaults) {
    CNBFieldDefinitionListEditObj list;
    // The gap at 303 and 304 is deliberate: the new fields must come after the highest id in use,
    // 305, and not fill the gap.
    for (int16_t id : {301, 302, 305}) {
        AddField(list, id, kFieldControlCheckBox);
    }
    // Bit 16 keeps the ids given.
    ASSERT_TRUE(m_db.SaveCustomFieldDefsList(kRecordKindDefect, &list, -1, 1 | 16, nullptr));

    // The values expected after the save for each control type. They differ from what the
    // definitions are given, so a value that merely passed through would show.
    struct Case {
        int16_t type;
        int32_t defaultValue;
        bool allowDefault;
    } cases[] = {{kFieldControlEdit, kFieldDefaultNoDefault, false},
                 {kFieldControlPopup, 0, true},
                 {kFieldControlDate, 0, true}};
    std::vector<CNBFieldDefinition*> added;
    for (const Case& c : cases) {
        // All three ask for id 301, which is taken, and for a default of 9. Saved without bit 16,
        // they get 306, 307 and 308 in list order, and the default of their kind instead of the 9.
        CNBFieldDefinition* definition = AddField(list, 301, c.type, 9);
        // Set to the opposite of what is expected, so only the save can have made it right.
        definition->SetAllowDeflt(!c.allowDefault);
        added.push_back(definition);
    }
    AddItem(added[1], "Red", 1);
    AddItem(added[1], "Blue", 2);
    ASSERT_TRUE(m_db.SaveCustomFieldDefsList(kRecordKindDefect, &list, -1, 1, nullptr));
    // The save writes the new ids into the definitions already in the list, so the pointers kept
    // from AddField show them without a new read.
    EXPECT_EQ(added[0]->GetFieldID(), 306);
    EXPECT_EQ(added[1]->GetFieldID(), 307);
    EXPECT_EQ(added[2]->GetFieldID(), 308);

    Reopen();
    CNBFieldDefinitionList back;
    ASSERT_TRUE(m_db.ReadFieldDefinitionList(&back, false));
    // Three fields from the first save and three from the second.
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
    EXPECT_STREQ(items->GetItemNameAt(1)->GetName().GetText(), "Red");
    EXPECT_STREQ(items->GetItemNameAt(2)->GetName().GetText(), "Blue");
}

// Item 12 is replaced by item 7. That reaches three places: the value rows of the field, the
// field's default and the item row itself.
TEST_F(ConfigRecordsTest, DeletingAnItemMovesStoredValuesAndTheDefaultToItsReplacement) {
    CNBFieldDefinitionListEditObj list;
    CNBFieldDefinition* field = AddField(list, 305, kFieldControlPopup);
    ASSERT_TRUE(m_db.SaveCustomFieldDefsList(kRecordKindDefect, &list, -1, 1 | 16, nullptr));
    // Set in a second save, because the default of a new field can be replaced by that of its
    // kind, as the test above shows for a popup.
    field->SetDefaultVal(12);
    ASSERT_TRUE(m_db.SaveCustomFieldDefsList(kRecordKindDefect, &list, -1, 2, nullptr));
    // Inserted with fixed ids, so that 7 and 12 can be written out below. Items hang on the
    // definition's record id, while the values are keyed by the field id 305.
    for (int32_t id : {7, 12}) {
        CFieldItemName item(("item " + std::to_string(id)).c_str(), id, -1);
        ASSERT_TRUE(
            m_db.m_CustomFieldItemTblMgr.InsertRecordInDatabase(&item, id, field->GetRecordID()));
    }
    // Expected afterwards: 12, 3, 12 becomes 7, 3, 7 for field 305. Field 306 holds the same text
    // 12 and must keep it, since an item id means something only within its own field.
    AddValue(305, "12");
    AddValue(305, "3");
    AddValue(305, "12");
    AddValue(306, "12");

    // Another record kind's field changes nothing.
    ASSERT_TRUE(InTransaction([&] { return m_db.SaveCustomFieldItems(kUserKind, field, 12, 7); }));
    EXPECT_EQ(LiveRows(m_db.m_CustomFieldItemTblMgr), 2);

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
    // The default was 12, the item now gone. Left as it was, it would name an item that does not
    // exist.
    EXPECT_EQ(stored->GetDefaultVal(), 7);
    ASSERT_NE(stored->GetItemList(), nullptr);
    ASSERT_EQ(stored->GetItemList()->GetCount(), 1u);
    EXPECT_EQ(stored->GetItemList()->GetItemNameAt(1)->GetRecordID(), 7);
}

TEST_F(ConfigRecordsTest, AnItemDeletedInTheEditListGoesThroughTheSave) {
    CNBFieldDefinitionListEditObj list;
    CNBFieldDefinition* field = AddField(list, 305, kFieldControlPopup);
    AddItem(field, "Keep", 1);
    CFieldItemNameEditObj* gone = AddItem(field, "Gone", 2);
    ASSERT_TRUE(m_db.SaveCustomFieldDefsList(kRecordKindDefect, &list, -1, 1 | 16, nullptr));
    // Item ids exist only once the first save has issued them. A popup value is stored as the text
    // of its item's record id, so the id is turned into text for the value row.
    const int32_t keepId =
        dynamic_cast<CFieldItemNameList*>(field->GetItemList())->GetItemNameAt(1)->GetRecordID();
    const std::string goneText = std::to_string(gone->GetRecordID());
    AddValue(305, goneText.c_str());

    gone->SetDeleted(true);
    gone->SetReassignTo(1);
    ASSERT_TRUE(m_db.SaveCustomFieldDefsList(kRecordKindDefect, &list, -1, 1, nullptr));
    // The value row is kept and now names the other item; only the item's own row is gone.
    EXPECT_EQ(StoredValues()[305], (std::vector<std::string>{std::to_string(keepId)}));
    EXPECT_EQ(LiveRows(m_db.m_CustomFieldItemTblMgr), 1);
}

TEST_F(ConfigRecordsTest, DeletingACustomFieldTakesItsItemsValuesRelationshipsAndColumns) {
    CNBFieldDefinitionListEditObj list;
    CNBFieldDefinition* field = AddField(list, 305, kFieldControlPopup);
    AddItem(field, "One", 1);
    AddField(list, 306, kFieldControlPopup);
    ASSERT_TRUE(m_db.SaveCustomFieldDefsList(kRecordKindDefect, &list, -1, 1 | 16, nullptr));
    AddValue(305, "1");
    AddValue(306, "1");
    // Field 305 appears once as child, once as parent and once not at all. Only the last
    // relationship, 3 to 306, may remain when 305 is deleted.
    CRelationalFieldRecordList relationships;
    relationships.Append(std::make_unique<CRelationalFieldRecord>(3, 305));
    relationships.Append(std::make_unique<CRelationalFieldRecord>(305, 306));
    relationships.Append(std::make_unique<CRelationalFieldRecord>(3, 306));
    ASSERT_TRUE(m_db.SaveFieldRelationshipList(&relationships));
    // TypeToShow 0 carries custom columns, 1 does not.
    for (int16_t typeToShow : {0, 1}) {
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
    // The only item belonged to field 305, and field 306 had none, so no live item row is left.
    EXPECT_EQ(LiveRows(m_db.m_CustomFieldItemTblMgr), 0);
    std::map<int32_t, std::vector<std::string>> values = StoredValues();
    EXPECT_EQ(values.count(305), 0u);
    EXPECT_EQ(values[306].size(), 1u);
    // The list still holds the three relationships from before. A count of one shows that the read
    // replaces what is in it and does not add to it.
    ASSERT_TRUE(m_db.ReadFieldRelationshipsIntoList(&relationships));
    ASSERT_EQ(relationships.GetCount(), 1u);
    EXPECT_EQ(relationships.GetAt(1)->GetChildFieldKey(), 306);
    CReportList reports;
    ASSERT_TRUE(m_db.ReadAllListReportsIntoReportList(&reports));
    ASSERT_EQ(reports.GetCount(), 2u);
    for (ArrayIndexT i = 1; i <= 2; ++i) {
        const auto* report = static_cast<const CListReport*>(reports.GetReportAt(i));
        // The report of type 0 loses column 305 along with the field. The one of type 1 keeps the
        // number 305, because there it does not stand for a custom field. Column 2 stays in both.
        const bool keepsColumn = report->GetTypeToShow() == 1;
        EXPECT_EQ(report->GetColumns().FindValue(305) != 0, keepsColumn) << i;
        EXPECT_NE(report->GetColumns().FindValue(2), 0u) << i;
    }
}

// The relationship starts with a rule for parent item 1 only. The save must add the new children
// to that rule and also create the missing one for parent item 2.
TEST_F(ConfigRecordsTest, ItemsAddedToAChildFieldJoinEveryRuleAndEveryParentItemGetsOne) {
    // Parent: the built-in product field with two items; child: field 305.
    for (const char* name : {"Desktop", "Server"}) {
        CFieldItemName item(name, 1, -1);
        int32_t id = -1;
        ASSERT_TRUE(m_db.m_FieldProductTblMgr.WriteRecordToDatabase(&item, id, 0));
    }
    CNBFieldDefinitionListEditObj list;
    CNBFieldDefinition* child = AddField(list, 305, kFieldControlPopup);
    ASSERT_TRUE(m_db.SaveCustomFieldDefsList(kRecordKindDefect, &list, -1, 1 | 16, nullptr));
    CRelationalFieldRecordList relationships;
    auto relationship = std::make_unique<CRelationalFieldRecord>(3, 305);
    // Left without children, so whatever the rule holds later came from saving the field's items.
    relationship->EnsureRuleForParentItem(1);
    relationships.Append(std::move(relationship));
    ASSERT_TRUE(m_db.SaveFieldRelationshipList(&relationships));

    AddItem(child, "Alpha", 1);
    AddItem(child, "Beta", 2);
    dynamic_cast<CFieldItemNameEditObjList*>(child->GetItemList())->SetOption(0);
    bool updated = false;
    ASSERT_TRUE(m_db.SaveCustomFieldDefsList(kRecordKindDefect, &list, -1, 1, &updated));
    // Tells the caller that the save changed relationships as well, so any copy read earlier is
    // out of date.
    EXPECT_TRUE(updated);

    ASSERT_TRUE(m_db.ReadFieldRelationshipsIntoList(&relationships));
    ASSERT_EQ(relationships.GetCount(), 1u);
    const CRelationalFieldRecord* stored = relationships.GetAt(1);
    // One rule for each product item and none for "no value". A custom parent field gets that
    // extra rule, as the next test shows.
    ASSERT_EQ(stored->GetRuleCount(), 2u);
    const auto* items = dynamic_cast<CFieldItemNameList*>(child->GetItemList());
    for (ArrayIndexT r = 1; r <= 2; ++r) {
        const CParentChildRule* rule = stored->GetRuleAt(r);
        // The two products were the first rows in their table and so have the ids 1 and 2, which
        // lets the loop index serve as the expected id.
        EXPECT_EQ(rule->GetParentItemId(), static_cast<int32_t>(r));
        ASSERT_EQ(rule->GetCount(), 2u);
        EXPECT_EQ(rule->GetChildAt(1), items->GetItemNameAt(1)->GetRecordID());
        EXPECT_EQ(rule->GetChildAt(2), items->GetItemNameAt(2)->GetRecordID());
    }
}

TEST_F(ConfigRecordsTest, ACustomParentFieldGetsARuleForEachOfItsItemsAndForNoValue) {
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
    // 305 less 300 is 5. If the record id were 5 too, code that took one number for the other
    // would pass unnoticed, so the test insists that they differ.
    ASSERT_NE(parent->GetRecordID(), 5);
    CRelationalFieldRecordList relationships;
    relationships.Append(std::make_unique<CRelationalFieldRecord>(305, 306));
    ASSERT_TRUE(m_db.SaveFieldRelationshipList(&relationships));

    AddItem(child, "Quay", 1);
    dynamic_cast<CFieldItemNameEditObjList*>(child->GetItemList())->SetOption(0);
    ASSERT_TRUE(m_db.SaveCustomFieldDefsList(kRecordKindDefect, &list, -1, 1, nullptr));
    ASSERT_TRUE(m_db.ReadFieldRelationshipsIntoList(&relationships));
    const CRelationalFieldRecord* stored = relationships.GetAt(1);
    const auto* parentItems = dynamic_cast<CFieldItemNameList*>(parent->GetItemList());
    // The 0 stands for a parent field with no value chosen. It has no item row, but must still get
    // a rule.
    for (int32_t parentItem : {parentItems->GetItemNameAt(1)->GetRecordID(),
                               parentItems->GetItemNameAt(2)->GetRecordID(), 0}) {
        const CParentChildRule* rule = stored->FindRuleForParentItem(parentItem);
        ASSERT_NE(rule, nullptr) << parentItem;
        EXPECT_EQ(rule->GetCount(), 1u) << parentItem;
    }
    // Two items and the empty value make three; a rule made twice for one parent would show up
    // here.
    EXPECT_EQ(stored->GetRuleCount(), 3u);
}

// Written as High 2, Low 3, Top 1, so the order of writing differs from the order wanted: Top,
// High, Low.
TEST_F(ConfigRecordsTest, BuiltInItemsReadInTheirOrder) {
    for (auto [name, order] : {std::pair{"High", 2}, std::pair{"Low", 3}, std::pair{"Top", 1}}) {
        CFieldItemName item(name, order, -1);
        int32_t id = -1;
        ASSERT_TRUE(m_db.m_FieldProductTblMgr.WriteRecordToDatabase(&item, id, 0));
    }
    CFieldItemNameList items(0, 0);
    // An entry from before the read. The count of three below shows that this read empties the
    // list first, unlike the reads of display names and filters, which refuse a filled one.
    items.AddNewItem("stale", 9, 40);
    ASSERT_TRUE(m_db.ReadProductItemsIntoList(&items));
    ASSERT_EQ(items.GetCount(), 3u);
    EXPECT_STREQ(items.GetItemNameAt(1)->GetName().GetText(), "Top");
    EXPECT_STREQ(items.GetItemNameAt(3)->GetName().GetText(), "Low");
    CFieldItemNameList empty(0, 0);
    // A table without rows is a successful read that gives an empty list, not a failure.
    ASSERT_TRUE(m_db.ReadTypeItemsIntoList(&empty));
    EXPECT_EQ(empty.GetCount(), 0u);
}

// ---- Display names ----

TEST_F(ConfigRecordsTest, TheUserLoginLabelIsFixedOutsideConversionMode) {
    m_db.m_FieldNameTblMgr.SetFieldDisplayName(24938, "Login");
    m_db.m_FieldNameTblMgr.SetFieldDisplayName(5, "Urgency");
    // Mode 1 comes first and shows that the stored label really is "Login". Only then does mode 0
    // prove that the fixed text takes the place of a stored one, while label 5 comes through
    // unchanged in both.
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

TEST_F(ConfigRecordsTest, AFilledListIsRefused) {
    nb_log_test::LogCapture log;
    CFieldDisplayNameList names;
    names.AddLabel(1, "x");
    EXPECT_FALSE(m_db.ReadAllFieldDisplayNamesIntoList(&names));
    CDefectFilterList filters;
    filters.AddItem(new CDefectFilter());
    EXPECT_FALSE(m_db.ReadAllFiltersIntoFilterList(&filters));
    // Each refusal logs one line, in the order of the calls. The texts are searched for within the
    // lines, because a line also carries its level number in front.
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
    // Rows are inserted by position, counted from 1, so each one goes to the end.
    for (int32_t i = 1; i <= rows; ++i) {
        auto row = std::make_unique<CFilterRow>();
        row->m_pRestriction = NBCreateDefectRestriction(kRestrictionStringContains);
        row->m_pRestriction->SetFieldKey(2);
        CNBString text;
        text.Assign("crash");
        // The cast is to a reference, so a restriction of another class would throw here and not
        // carry on with a null pointer.
        dynamic_cast<CStringContainsRestriction&>(*row->m_pRestriction).SetSearchText(text);
        filter->InsertRow(i, std::move(row));
    }
    return filter;
}

TEST_F(ConfigRecordsTest, FiltersRoundTripAndDeleteWithTheirLines) {
    auto first = MakeFilter("Open", 3, kFilterPrivate, 2);
    auto second = MakeFilter("Mine", 3, kFilterSharedWithEveryone, 1);
    const int32_t firstId = m_db.SaveFilterRecord(first.get());
    const int32_t secondId = m_db.SaveFilterRecord(second.get());
    ASSERT_NE(firstId, -1);
    ASSERT_NE(secondId, -1);
    // A save that succeeds clears the modified mark, so the object counts as equal to its stored
    // row.
    EXPECT_FALSE(first->IsModified());

    Reopen();
    CDefectFilterList filters;
    ASSERT_TRUE(m_db.ReadAllFiltersIntoFilterList(&filters));
    ASSERT_EQ(filters.GetCount(), 2u);
    // The list comes back with the lowest record id first, whichever filter was given it. The
    // checks on one particular filter look it up by id instead.
    EXPECT_EQ(filters.GetFilterAt(1)->GetRecordID(), std::min(firstId, secondId));
    EXPECT_EQ(filters.FindFilter(firstId)->GetRowCount(), 2);

    EXPECT_TRUE(m_db.DeleteFilterRecord(firstId));
    EXPECT_EQ(LiveRows(m_db.m_FilterTblMgr), 1);
    // Two lines belonged to the first filter and one to the second. Deleting the first leaves 3 -
    // 2 = 1.
    EXPECT_EQ(LiveRows(m_db.m_FilterDisplayLineTblMgr), 1);

    nb_log_test::LogCapture log;
    EXPECT_FALSE(m_db.DeleteFilterRecord(-1));
    EXPECT_TRUE(
        HasLine(log.Lines(), std::to_string(kLogError) +
                                 " Unable to delete filter record because record ID is invalid."));
}

// ---- Reports ----

std::unique_ptr<CReport> MakeReport(int16_t kind, int32_t owner, int16_t access) {
    std::unique_ptr<CReport> report = CReportList::CreateReport(kind);
    report->SetName(("kind " + std::to_string(kind)).c_str());
    report->SetOwnerId(owner);
    report->SetAccessStat(access);
    // The kind decides the class that CreateReport returns, and the static casts below rely on
    // that without a check. A new kind must not be added to a branch unless its class matches the
    // cast.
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

TEST_F(ConfigRecordsTest, ReportsOfEveryKindRoundTripAndDeleteWithTheirParts) {
    using ReadFn = bool (CHalvornDatabase::*)(CReportList*);
    // The order matters: the loops below pick the reader with kind - 1, so the entries must follow
    // the kinds 1 to 4.
    const ReadFn readers[] = {&CHalvornDatabase::ReadAllDetailReportsIntoReportList,
                              &CHalvornDatabase::ReadAllDistribReportsIntoReportList,
                              &CHalvornDatabase::ReadAllListReportsIntoReportList,
                              &CHalvornDatabase::ReadAllTrendReportsIntoReportList};
    std::vector<int32_t> ids;
    for (int16_t kind = 1; kind <= 4; ++kind) {
        auto report = MakeReport(kind, 3, 3);
        ids.push_back(m_db.SaveReportRecord(report.get()));
        ASSERT_NE(ids.back(), -1) << kind;
        // A stored report is written over, not added.
        report->SetTitle("again");
        // The second save must return the same id. A new one would mean that a second row had been
        // added.
        EXPECT_EQ(m_db.SaveReportRecord(report.get()), ids.back());
    }
    // RPIDS issues ids across the kinds.
    EXPECT_EQ(std::set<int32_t>(ids.begin(), ids.end()).size(), 4u);
    // Eight saves, but only four reports, so four id rows.
    EXPECT_EQ(LiveRows(m_db.m_ReportIdTblMgr), 4);

    Reopen();
    for (int16_t kind = 1; kind <= 4; ++kind) {
        CReportList reports;
        ASSERT_TRUE((m_db.*readers[kind - 1])(&reports)) << kind;
        ASSERT_EQ(reports.GetCount(), 1u) << kind;
        const CReport* back = reports.GetReportAt(1);
        EXPECT_EQ(back->GetRecordID(), ids[kind - 1]);
        EXPECT_STREQ(back->GetTitle().GetText(), "again");
        if (kind == kReportKindDistrib || kind == kReportKindTrend) {
            EXPECT_EQ(static_cast<const CGraphingReport*>(back)->GetChartList().GetCount(), 1u);
        }
    }
    for (int16_t kind = 1; kind <= 4; ++kind) {
        // Needs the kind as well as the id, since the reports of the four kinds lie in separate
        // tables.
        EXPECT_TRUE(m_db.DeleteReportRecord(ids[kind - 1], kind)) << kind;
    }
    EXPECT_EQ(LiveRows(m_db.m_ReportIdTblMgr), 0);
    EXPECT_EQ(LiveRows(m_db.m_ReportChartTblMgr), 0);
    EXPECT_EQ(LiveRows(m_db.m_ListReportTblMgr), 0);

    nb_log_test::LogCapture log;
    EXPECT_FALSE(m_db.DeleteReportRecord(-1, 1));
    EXPECT_TRUE(
        HasLine(log.Lines(), std::to_string(kLogError) +
                                 " Unable to delete report record because record ID is invalid."));
}

// A chart table whose saves fail, to show the report's rows go with it.
class FailingChartTable : public CCbDbTblReportChart {
public:
    // Fails without logging and without writing, so both the empty log and the missing rows
    // checked below are down to the report save.
    bool SaveChartsForReport(CGraphingReport*, int32_t) override { return false; }
};

// Puts the failing table in place of the ordinary chart table. The base class must create its
// tables first; in the other order it would set up its own chart table over this one.
class FailingChartsDatabase : public NBTestNimbraDatabase {
public:
    void CreateNativeTableObjects(uint8_t conversionMode) override {
        NBTestNimbraDatabase::CreateNativeTableObjects(conversionMode);
        GiveNativeTable<FailingChartTable>(m_ReportChartTblMgr, conversionMode);
    }
};

// Does not use the fixture, whose database is of the ordinary class, so it opens and closes its
// project itself.
TEST(ConfigRecordsFailureTest, AReportWhoseChartsFailLeavesNoRows) {
    NBNativeProject project;
    FailingChartsDatabase db;
    ASSERT_TRUE(project.Ok() && project.Open(db));
    auto report = MakeReport(kReportKindDistrib, 3, 3);
    nb_log_test::LogCapture log;
    EXPECT_EQ(db.SaveReportRecord(report.get()), -1);
    EXPECT_TRUE(log.Lines().empty());
    // The report does not name the id of a row that was rolled back.
    EXPECT_TRUE(report->IsNew());
    CReportList reports;
    ASSERT_TRUE(db.ReadAllDistribReportsIntoReportList(&reports));
    EXPECT_EQ(reports.GetCount(), 0u);
    // The rollback may leave the id row in the table marked as deleted, so either an empty table
    // or a deleted first row will do.
    db.m_ReportIdTblMgr.Top();
    EXPECT_TRUE(db.m_ReportIdTblMgr.Eof() || db.m_ReportIdTblMgr.IsDeleted());
    NBNativeProject::Close(db);
}

// ---- A deleted user's configuration ----

TEST_F(ConfigRecordsTest, ADeletedUsersSharedReportsAndFiltersStayWithoutOwner) {
    // User 9 is the one deleted. The shared filter stays with owner 0, the private one goes with
    // its two lines, and the private filter of user 4 is not touched.
    auto shared = MakeFilter("Shared", 9, kFilterSharedWithEveryone, 1);
    auto own = MakeFilter("Own", 9, kFilterPrivate, 2);
    auto others = MakeFilter("Others", 4, kFilterPrivate, 1);
    for (CDefectFilter* filter : {shared.get(), own.get(), others.get()}) {
        ASSERT_NE(m_db.SaveFilterRecord(filter), -1);
    }
    // The two reports differ only in their access value: the one with 1 is kept without an owner,
    // the one with 4 is deleted.
    auto sharedReport = MakeReport(kReportKindDistrib, 9, 1);
    auto ownReport = MakeReport(kReportKindDistrib, 9, 4);
    ASSERT_NE(m_db.SaveReportRecord(sharedReport.get()), -1);
    ASSERT_NE(m_db.SaveReportRecord(ownReport.get()), -1);

    ASSERT_TRUE(InTransaction([&] {
        return m_db.DeleteUserFilters(9) &&
               m_db.DeleteUserReports(9, &m_db.m_DistributionReportTblMgr);
    }));
    Reopen();
    CDefectFilterList filters;
    ASSERT_TRUE(m_db.ReadAllFiltersIntoFilterList(&filters));
    ASSERT_EQ(filters.GetCount(), 2u);
    EXPECT_EQ(filters.FindFilter(shared->GetRecordID())->GetOwnerId(), 0);
    EXPECT_EQ(filters.FindFilter(others->GetRecordID())->GetOwnerId(), 4);
    // One line each for the shared filter and the other user's; the two lines of the deleted
    // filter are gone.
    EXPECT_EQ(LiveRows(m_db.m_FilterDisplayLineTblMgr), 2);
    CReportList reports;
    ASSERT_TRUE(m_db.ReadAllDistribReportsIntoReportList(&reports));
    ASSERT_EQ(reports.GetCount(), 1u);
    EXPECT_EQ(reports.GetReportAt(1)->GetRecordID(), sharedReport->GetRecordID());
    EXPECT_EQ(reports.GetReportAt(1)->GetOwnerId(), 0);
    // The deleted report takes its id row and its chart with it, so one of each is left.
    EXPECT_EQ(LiveRows(m_db.m_ReportIdTblMgr), 1);
    EXPECT_EQ(LiveRows(m_db.m_ReportChartTblMgr), 1);
}

// ---- List windows ----

TEST_F(ConfigRecordsTest, FewerColumnsOverStoredRowsLeaveOnlyTheNewOnes) {
    // The object returned is a temporary that lives until the end of the calling statement, so the
    // pointer from get() is valid during the save but must not be kept.
    auto settings = [](std::initializer_list<int32_t> columns) {
        auto attribute = std::make_unique<CListWindowAttribute>();
        for (int32_t column : columns) {
            attribute->GetColumnAttributeList().AddColumn(column, 80);
        }
        return attribute;
    };
    ASSERT_TRUE(m_db.SaveListWindowAttributeRecord(6, 1, settings({1, 2, 3, 4, 5}).get()));
    ASSERT_TRUE(m_db.SaveListWindowAttributeRecord(6, 2, settings({9, 8}).get()));
    // Three columns over the five stored for list 1. The two left over must be deleted, or old
    // columns would come back on the next read.
    ASSERT_TRUE(m_db.SaveListWindowAttributeRecord(6, 1, settings({7, 3, 1}).get()));
    EXPECT_EQ(LiveRows(m_db.m_ListWinAttributeTblMgr), 2);
    // Three rows for list 1 and two for list 2. Five is also the number that list 1 had alone at
    // first, so the check by list below is needed too.
    EXPECT_EQ(LiveRows(m_db.m_ListWinColAttributeTblMgr), 5);

    std::map<int32_t, std::vector<int32_t>> columnsByList;
    CListWinColAttributeTblMgr& table = m_db.m_ListWinColAttributeTblMgr;
    table.Top();
    while (!table.Eof()) {
        if (!table.IsDeleted()) {
            CColumnAttribute column;
            int32_t listId = 0;
            ASSERT_TRUE(table.ReadCurrentUserSettingRecord(&column, &listId));
            columnsByList[listId].push_back(column.GetColumnId());
        }
        if (!table.Skip(1)) {
            break;
        }
    }
    // The rows lie in the order in which the columns were given, and the columns of list 2 are not
    // disturbed by the second save of list 1.
    EXPECT_EQ(columnsByList[1], (std::vector<int32_t>{7, 3, 1}));
    EXPECT_EQ(columnsByList[2], (std::vector<int32_t>{9, 8}));

    nb_log_test::LogCapture log;
    // Without a user id or without settings nothing is saved, and each refusal logs one line; the
    // first line belongs to the missing user.
    EXPECT_FALSE(m_db.SaveListWindowAttributeRecord(-1, 1, settings({1}).get()));
    EXPECT_FALSE(m_db.SaveListWindowAttributeRecord(6, 1, nullptr));
    EXPECT_EQ(log.Lines().size(), 2u);
    EXPECT_NE(log.Lines()[0].find("Unable to save window attribute record because cannot save "
                                  "user settings without a user ID."),
              std::string::npos);
}

// ---- E-mail templates ----

TEST_F(ConfigRecordsTest, DeletedTemplatesGoFromTableAndListAndReportTheirKeys) {
    CEmailTemplateList templates;
    for (const char* name : {"Assigned", "Closed", "Reopened"}) {
        auto* entry = new CEmailTemplate();
        entry->SetName(name);
        entry->SetSubject(name);
        templates.AddItem(entry);
    }
    // The array for the deleted keys is optional: null will do when the caller has no use for
    // them.
    ASSERT_TRUE(m_db.SaveEmailTemplates(&templates, nullptr));
    CEmailTemplate* closed = templates.GetFullTemplateAt(2);
    // Copied now, because the next save takes the deleted entry out of the list, and closed must
    // not be used after that.
    const int32_t closedId = closed->GetRecordID();
    ASSERT_NE(closedId, -1);
    closed->SetDeleted(true);
    CAdvDynamicArray keys(4);
    ASSERT_TRUE(m_db.SaveEmailTemplates(&templates, &keys));
    // The save changes the caller's list as well as the table. Positions move up, so an index from
    // before the save may now mean another template.
    EXPECT_EQ(templates.GetCount(), 2u);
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

}  // namespace
}  // namespace nb_config_records_test

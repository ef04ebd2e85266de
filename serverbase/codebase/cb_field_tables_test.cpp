/*
 * Runs the native field configuration tables against a real database and checks them from two
 * sides: through records read back and through the exact bytes of the flushed rows. Each test
 * makes its own NativeDatabase and creates its tables in it, so ids start again at 1 and can be
 * written into the expected rows. Expected rows are joined from Right for right-justified numbers
 * and Pad for blank-filled text, in column order. The last tests reach the tables through their
 * managers, with and without a table set.
 */
#include "serverbase/codebase/cb_field_tables.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "serverbase/codebase/cb_table_test_support.h"

namespace nb_field_tables_test {

using namespace nb_cbtable_test;
using nb_table_test::GetLe;

// The project the tables are created for.
constexpr int32_t kProject = 1;

// The eight pop-up tables share one layout but are listed singly, because each is created under
// its own name.
TEST(CbFieldTablesLayoutTest, TablesAreCreatedWithTheirTranscribedLayouts) {
    nb_cbtable_test::ExpectGoldenLayout<CCbDbTblFieldDefinitions>();
    nb_cbtable_test::ExpectGoldenLayout<CCbDbTblFieldDefectType>();
    nb_cbtable_test::ExpectGoldenLayout<CCbDbTblFieldPriority>();
    nb_cbtable_test::ExpectGoldenLayout<CCbDbTblFieldSeverity>();
    nb_cbtable_test::ExpectGoldenLayout<CCbDbTblFieldProduct>();
    nb_cbtable_test::ExpectGoldenLayout<CCbDbTblFieldDisposition>();
    nb_cbtable_test::ExpectGoldenLayout<CCbDbTblFieldReproduced>();
    nb_cbtable_test::ExpectGoldenLayout<CCbDbTblFieldComponent>();
    nb_cbtable_test::ExpectGoldenLayout<CCbDbTblFieldVersion>();
    nb_cbtable_test::ExpectGoldenLayout<CCbDbTblCustomFieldItem>();
    nb_cbtable_test::ExpectGoldenLayout<CCbDbTblFieldName>();
    nb_cbtable_test::ExpectGoldenLayout<CCbDbTblFieldRelationship>();
}

// The shared base stands for all eight pop-up tables here, since a subclass adds nothing but a
// name; that is why its label is not a table name.
TEST(CbFieldTablesLayoutTest, MemberListsMatchTheirDescriptions) {
    nb_cbtable_test::ExpectColumnsMatchDescription<CCbDbTblFieldDefinitions>("FLDDFNTN");
    nb_cbtable_test::ExpectColumnsMatchDescription<CCbDbTblFieldItem>("pop-up values");
    nb_cbtable_test::ExpectColumnsMatchDescription<CCbDbTblCustomFieldItem>("FLDCUSTM");
    nb_cbtable_test::ExpectColumnsMatchDescription<CCbDbTblFieldName>("DISPNAME");
    nb_cbtable_test::ExpectColumnsMatchDescription<CCbDbTblFieldRelationship>("FIELDREL");
}

// Writes the record under a new id and reads the stored row into a fresh one.
template <class Table, class Record>
void WriteAndReadBack(Table& table, Record& record, int32_t context, Record& back) {
    // The table fills in the id it allocates. The ASSERT macros need a void function, which is why
    // the record comes back through a parameter; a failed one leaves only this helper, and the
    // calling test goes on.
    int32_t id = -1;
    ASSERT_TRUE(table.WriteRecordToDatabase(&record, id, context))
        << table.GetLastErrorText().GetText();
    bool found = false;
    // Seeking by the new id proves that the row can be found through its index and not just that
    // it is still current.
    ASSERT_TRUE(table.SeekByRecordID(id, found));
    ASSERT_TRUE(found);
    ASSERT_TRUE(table.ReadCurrentRecord(&back)) << table.GetLastErrorText().GetText();
    EXPECT_EQ(back.GetRecordID(), id);
}

// Gives the fields values that can be told apart, with both true and false among the flags, so
// that swapped columns show up. DefinitionPartBytes spells out the same values as stored text, so
// the two must change together.
void FillDefinition(CNBFieldDefinition& d) {
    d.SetEntityType(1684431732);
    d.SetEntityRID(2001);
    d.SetFieldID(301);
    d.SetPosition(7);
    d.GetFieldCode().Assign("CUST_BUILD");
    d.SetFieldType(5);
    d.SetFieldOpts(0x40);
    d.SetAttFlag(3);
    d.GetShortName().Assign("Build");
    // Longer than the 255-character column on purpose: the tests expect the first 255 characters
    // back.
    d.GetLongName().Assign(std::string(300, 'L').c_str());
    d.GetWebCode().Assign("bld");
    d.SetMaxSize(40);
    d.SetActive(false);
    d.SetEdtReqDflt(true);
    d.SetDefaultVal(12);
    d.SetAllowDeflt(false);
    d.SetRequired(true);
}

TEST(CbFieldTablesRowTest, RecordsComeBackFromTheirRows) {
    NativeDatabase db;
    {
        CCbDbTblFieldDefinitions table;
        CreateIn(db, table, kProject);
        CNBFieldDefinition d;
        FillDefinition(d);
        CNBFieldDefinition back;
        // The context argument is the selector of the parts to write; with all parts named, the
        // settings columns are stored as well.
        WriteAndReadBack(table, d, kFieldDefinitionAllParts, back);
        EXPECT_EQ(back.GetEntityType(), 1684431732);
        EXPECT_EQ(back.GetEntityRID(), 2001);
        EXPECT_EQ(back.GetFieldID(), 301);
        EXPECT_EQ(back.GetPosition(), 7);
        EXPECT_STREQ(back.GetFieldCode().GetText(), "CUST_BUILD");
        EXPECT_EQ(back.GetFieldType(), 5);
        EXPECT_EQ(back.GetFieldOpts(), 0x40);
        EXPECT_EQ(back.GetAttFlag(), 3);
        EXPECT_STREQ(back.GetShortName().GetText(), "Build");
        EXPECT_EQ(std::string(back.GetLongName().GetText()), std::string(255, 'L'));
        EXPECT_STREQ(back.GetWebCode().GetText(), "bld");
        EXPECT_EQ(back.GetMaxSize(), 40);
        EXPECT_FALSE(back.IsActive());
        EXPECT_TRUE(back.GetEdtReqDflt());
        EXPECT_EQ(back.GetDefaultVal(), 12);
        EXPECT_FALSE(back.GetAllowDeflt());
        EXPECT_TRUE(back.IsRequired());
        // The interface reads the same row.
        EXPECT_EQ(table.GetFieldID(), 301);
        // These getters work on the row that WriteAndReadBack left current, so no seek is needed.
        EXPECT_EQ(table.GetEntityRecID(), 2001);
        EXPECT_EQ(table.GetEntityType(), 1684431732);
        EXPECT_EQ(table.GetDefaultValue(), 12);
        EXPECT_EQ(table.GetType(), 5);
        CNBString longName;
        EXPECT_EQ(std::string(table.GetLongName(longName)), std::string(255, 'L'));
    }
    {
        CCbDbTblFieldName table;
        CreateIn(db, table, kProject);
        CFieldDisplayName label(-1, "Found in build");
        CFieldDisplayName back;
        WriteAndReadBack(table, label, 0, back);
        EXPECT_STREQ(back.GetText().GetText(), "Found in build");
    }
    {
        CCbDbTblFieldRelationship table;
        CreateIn(db, table, kProject);
        CRelationalFieldRecord relation(3, 24);
        // The rule has to exist before FindRuleForParentItem can return it for AddChild.
        relation.EnsureRuleForParentItem(7);
        relation.FindRuleForParentItem(7)->AddChild(12);
        // A negative child is stored in its unsigned form: -1 becomes 4294967295, which is 2 to
        // the 32nd less 1, and must read back as -1.
        relation.FindRuleForParentItem(7)->AddChild(-1);
        // A parent without children is still a rule, and has to survive as an empty pair of
        // brackets.
        relation.EnsureRuleForParentItem(0);
        CRelationalFieldRecord back;
        WriteAndReadBack(table, relation, 0, back);
        EXPECT_EQ(back.GetParentFieldKey(), 3);
        EXPECT_EQ(back.GetChildFieldKey(), 24);
        EXPECT_EQ(table.GetParentFieldID(), 3);
        EXPECT_EQ(table.GetChildFieldID(), 24);
        // Stops here on a wrong count, because the checks below use the rules by position.
        // Positions of rules and children both count from 1.
        ASSERT_EQ(back.GetRuleCount(), 2u);
        EXPECT_EQ(back.GetRuleAt(1)->GetParentItemId(), 7);
        EXPECT_TRUE(back.GetRuleAt(1)->ListsSameChildren(*relation.GetRuleAt(1)));
        EXPECT_EQ(back.GetRuleAt(1)->GetChildAt(2), -1);
        EXPECT_EQ(back.GetRuleAt(2)->GetParentItemId(), 0);
        EXPECT_EQ(back.GetRuleAt(2)->GetCount(), 0u);
        CNBString stored;
        // GetBytes does not trim, so a stray blank at either end of the stored text would fail the
        // comparison.
        table.ColumnMemo(CFieldRelationshipDesc::Rules).GetBytes(stored);
        EXPECT_STREQ(stored.GetText(), "7 (12 4294967295) 0 ()");
    }
}

TEST(CbFieldTablesRowTest, EachPopupTableStoresItsValuesInItsOwnFile) {
    NativeDatabase db;
    std::vector<std::unique_ptr<CCbDbTblFieldItem>> tables;
    // The order must be that of kFieldItemTableNames, because the loop uses one index for both the
    // table and its expected name.
    tables.push_back(std::make_unique<CCbDbTblFieldDefectType>());
    tables.push_back(std::make_unique<CCbDbTblFieldPriority>());
    tables.push_back(std::make_unique<CCbDbTblFieldSeverity>());
    tables.push_back(std::make_unique<CCbDbTblFieldProduct>());
    tables.push_back(std::make_unique<CCbDbTblFieldDisposition>());
    tables.push_back(std::make_unique<CCbDbTblFieldReproduced>());
    tables.push_back(std::make_unique<CCbDbTblFieldComponent>());
    tables.push_back(std::make_unique<CCbDbTblFieldVersion>());
    for (size_t i = 0; i < tables.size(); ++i) {
        CCbDbTblFieldItem& table = *tables[i];
        SCOPED_TRACE(kFieldItemTableNames[i]);
        EXPECT_STREQ(table.GetTableName().GetText(), kFieldItemTableNames[i]);
        CreateIn(db, table, kProject);
        // Putting the table name into the value makes a row that landed in another table's file
        // visible.
        const std::string name = "value of " + std::string(kFieldItemTableNames[i]);
        CFieldItemName item(name.c_str(), static_cast<int32_t>(i) + 1, -1);
        CFieldItemName back;
        WriteAndReadBack(table, item, 0, back);
        EXPECT_EQ(back.GetOrder(), static_cast<int32_t>(i) + 1);
        EXPECT_STREQ(back.GetName().GetText(), name.c_str());
        CNBString descriptor;
        EXPECT_STREQ(table.GetStrDescriptor(descriptor), name.c_str());
        // Each file holds one row with id 1, so ids are counted per table even though all eight
        // are in one database. For the first table the row is three tens of characters, each
        // ending in 1, followed by the name filled to 255.
        EXPECT_EQ(FlushedRows(db, table),
                  std::vector<std::string>{Right("1", 10) + Right("1", 10) +
                                           Right(std::to_string(i + 1), 10) + Pad(name, 255)});
    }
}

TEST(CbFieldTablesRowTest, ARecordOfAnotherClassIsRefused) {
    NativeDatabase db;
    CCbDbTblFieldDefinitions table;
    CreateIn(db, table, kProject);
    // Both record classes pass as the common base pointer, so the mismatch can only be noticed at
    // run time.
    CFieldItemName item("High", 1, -1);
    int32_t id = 0;
    EXPECT_FALSE(table.WriteRecordToDatabase(&item, id, kFieldDefinitionAllParts));
}

// FLDDFNTN rows: ProjectID, idRecord, the definition part, then EdtReqDflt,
// DefaultVal, AllowDeflt, Required.
std::string DefinitionPartBytes(const std::string& longName) {
    // The option value 0x40 is stored in decimal, as 64, and the closing N is the cleared active
    // flag. Only the long name varies between callers.
    return Right("1684431732", 10) + Right("2001", 10) + Right("301", 10) + Right("7", 5) +
           Pad("CUST_BUILD", 255) + Right("5", 5) + Right("64", 10) + Right("3", 10) +
           Pad("Build", 255) + Pad(longName, 255) + Pad("bld", 255) + Right("40", 5) + "N";
}

TEST(CbFieldDefinitionsTest, EachWriteStoresOnlyThePartsItsSelectorNames) {
    NativeDatabase db;
    CCbDbTblFieldDefinitions table;
    CreateIn(db, table, kProject);
    CNBFieldDefinition d;
    FillDefinition(d);
    // Replaces the 300-character name with one that fits, so the expected row needs no cutting.
    d.GetLongName().Assign("Found in build");
    const std::string head = Right("1", 10) + Right("1", 10);
    const std::string definition = DefinitionPartBytes("Found in build");

    // A new row written with the definition part leaves the settings blank.
    int32_t id = -1;
    ASSERT_TRUE(table.WriteRecordToDatabase(&d, id, kFieldDefinitionPart));
    ASSERT_EQ(id, 1);
    // The settings take 1 + 10 + 1 + 1 characters, so the row ends in 13 blanks.
    EXPECT_EQ(FlushedRows(db, table),
              std::vector<std::string>{head + definition + " " + Pad("", 10) + "  "});
    CNBFieldDefinition blank;
    // Blank columns must read as false and 0, so a row without settings is still a readable
    // record.
    ASSERT_TRUE(table.ReadCurrentRecord(&blank));
    EXPECT_FALSE(blank.GetEdtReqDflt());
    EXPECT_EQ(blank.GetDefaultVal(), 0);
    EXPECT_FALSE(blank.GetAllowDeflt());
    EXPECT_FALSE(blank.IsRequired());

    // The settings part alone changes only the four settings columns.
    d.SetRecordID(id);
    // A decoy: the new short name is in the record but outside the selected part, so the file must
    // keep Build.
    d.GetShortName().Assign("Changed");
    d.SetDefaultVal(-4);
    ASSERT_TRUE(table.WriteRecordToDatabase(&d, id, kFieldSettingsPart));
    // The head and definition are unchanged, followed by Y, the -4 right-justified in ten
    // characters, N and Y.
    const std::vector<std::string> settled{head + definition + "Y" + Right("-4", 10) + "N" + "Y"};
    EXPECT_EQ(FlushedRows(db, table), settled);

    // Nothing selected: reported written, nothing changed.
    d.SetDefaultVal(99);
    // The 99 set just before would show in the row if an empty selector still wrote something.
    EXPECT_TRUE(table.WriteRecordToDatabase(&d, id, 0));
    EXPECT_EQ(FlushedRows(db, table), settled);
}

TEST(CbFieldDefinitionsTest, TheSettersWriteTheCurrentRow) {
    NativeDatabase db;
    CCbDbTblFieldDefinitions table;
    CreateIn(db, table, kProject);
    CNBFieldDefinition d;
    FillDefinition(d);
    int32_t id = -1;
    // Leaves the new row current, which is the row the setters below change.
    ASSERT_TRUE(table.WriteRecordToDatabase(&d, id, kFieldDefinitionAllParts));
    EXPECT_TRUE(table.SetShortName("Short"));
    // Cutting 300 characters down to 255 still counts as a successful write.
    EXPECT_TRUE(table.SetLongName(std::string(300, 'x').c_str()));
    EXPECT_TRUE(table.SetDefaultValue(5));
    CNBFieldDefinition back;
    // Read without a flush or a seek, so the setters' values must already be visible in the
    // current row.
    ASSERT_TRUE(table.ReadCurrentRecord(&back));
    EXPECT_STREQ(back.GetShortName().GetText(), "Short");
    EXPECT_EQ(std::string(back.GetLongName().GetText()), std::string(255, 'x'));
    EXPECT_EQ(back.GetDefaultVal(), 5);
}

// Walks the table from the top, giving each live value's order and name.
template <class Table>
std::vector<std::string> WalkValues(Table& table) {
    // Follows whichever tag is selected, so a caller that wants a certain order selects it first.
    std::vector<std::string> seen;
    for (table.Top(); !table.Eof(); table.Skip(1)) {
        // Deleted rows stay in the file and are still visited. The continue runs the loop's Skip,
        // so the walk moves on.
        if (table.IsDeleted()) {
            continue;
        }
        // A fresh record for each row keeps values of the previous one from leaking into the
        // result.
        CFieldItemName item;
        EXPECT_TRUE(table.ReadCurrentRecord(&item));
        seen.push_back(std::to_string(item.GetOrder()) + " " + item.GetName().GetText());
    }
    return seen;
}

TEST(CbFieldItemTest, SortByOrderVisitsValuesInOrderWithSharedOrdersInStoredOrder) {
    NativeDatabase db;
    CCbDbTblFieldSeverity table;
    CreateIn(db, table, kProject);
    const struct {
        const char* name;
        int32_t order;
    } values[] = {{"Low", 3}, {"Gone", 1}, {"Crash", 1}, {"High", 2}, {"Minor", 3}};
    // Ids follow the array order from 1, so Gone gets id 2. It shares order 1 with Crash and was
    // stored before it, and would therefore come first if the walk did not pass over deleted rows.
    for (const auto& v : values) {
        CFieldItemName item(v.name, v.order, -1);
        int32_t id = -1;
        ASSERT_TRUE(table.WriteRecordToDatabase(&item, id, 0));
    }
    ASSERT_TRUE(table.DeleteRecordFromDatabase(2));
    ASSERT_TRUE(table.SortByOrder());
    // Low and Minor share order 3 and keep the order in which they were written, ids 1 and 5.
    EXPECT_EQ(WalkValues(table),
              (std::vector<std::string>{"1 Crash", "2 High", "3 Low", "3 Minor"}));
}

TEST(CbCustomFieldItemTest, OwnerIdsKeepTheirWholeValue) {
    NativeDatabase db;
    CCbDbTblCustomFieldItem table;
    CreateIn(db, table, kProject);
    // Written owner ids come back as they were; the old 16-bit forms of
    // 32768 and 65534 (-32768, -2) read as those ids.
    const struct {
        int32_t written;
        const char* stored;
        // Differs from the written id only for -32768 and -2, where 65536 is added: -2 gives
        // 65534. The value -1 is left alone, and -32769 lies below the 16-bit range, so it is not
        // converted either.
        int32_t read;
    } cases[] = {
        {32768, "32768", 32768},
        {65534, "65534", 65534},
        {-1, "-1", -1},
        {7, "7", 7},
        {2000000, "2000000", 2000000},
        {-32768, "-32768", 32768},
        {-2, "-2", 65534},
        {-32769, "-32769", -32769},
    };
    std::vector<std::string> expected;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.written);
        CFieldItemName item("Value", 1, -1);
        int32_t id = -1;
        // The owner is not part of the item record; it reaches the row only as the context
        // argument.
        ASSERT_TRUE(table.WriteRecordToDatabase(&item, id, c.written));
        EXPECT_EQ(table.GetFieldDefinitionRecID(), c.read);
        // The stored column is compared with the written id, not the converted one, since the
        // conversion happens on reading and leaves the file as it was.
        expected.push_back(Right("1", 10) + Right(std::to_string(id), 10) + Right(c.stored, 10) +
                           Right("1", 10) + Pad("Value", 255));
    }
    EXPECT_EQ(FlushedRows(db, table), expected);

    CFieldItemName back;
    // All rows hold the same value and order, so the checks below do not depend on which one comes
    // first.
    ASSERT_TRUE(table.Top());
    ASSERT_TRUE(table.ReadCurrentRecord(&back));
    EXPECT_STREQ(back.GetName().GetText(), "Value");
    EXPECT_EQ(back.GetOrder(), 1);
    EXPECT_TRUE(table.SortByOrder());
}

TEST(CbFieldNameTest, SetFieldDisplayNameAddsOrChangesOneLabel) {
    NativeDatabase db;
    CCbDbTblFieldName table;
    // Initialized but neither created nor opened, which is the state the first call must report.
    EXPECT_TRUE(table.Initialize(&db.Manager()));
    table.SetFieldDisplayName(12, "Build");
    EXPECT_STREQ(table.GetLastErrorText().GetText(), "table was not open.");
    table.CloseTable();
    table.Uninitialize();

    CreateIn(db, table, kProject);
    // SetFieldDisplayName does not clear an earlier error, so without this the final check for an
    // empty text would see the message from above.
    table.ClearLastError();
    table.SetFieldDisplayName(12, "Build");
    table.SetFieldDisplayName(3, "Owner");
    // Rows stand in the order they were added, 12 before 3, not in id order.
    EXPECT_EQ(FlushedRows(db, table),
              (std::vector<std::string>{Right("1", 10) + Right("12", 10) + Pad("Build", 255),
                                        Right("1", 10) + Right("3", 10) + Pad("Owner", 255)}));
    // The id now exists, so the call takes the branch that changes the text in place and the row
    // count stays at two.
    table.SetFieldDisplayName(12, "Found in build");
    EXPECT_EQ(
        FlushedRows(db, table),
        (std::vector<std::string>{Right("1", 10) + Right("12", 10) + Pad("Found in build", 255),
                                  Right("1", 10) + Right("3", 10) + Pad("Owner", 255)}));
    EXPECT_TRUE(table.GetLastErrorText().IsEmpty());
}

TEST(CbFieldNameTest, SetFieldDisplayNameReusesADeletedLabelsRow) {
    NativeDatabase db;
    CCbDbTblFieldName table;
    CreateIn(db, table, kProject);
    table.SetFieldDisplayName(12, "Build");
    // Deleting only marks the row, and its id stays in the unique tag, which is the case the
    // recall is there for.
    ASSERT_TRUE(table.DeleteRecordFromDatabase(12));
    table.SetFieldDisplayName(12, "Again");
    EXPECT_TRUE(table.GetLastErrorText().IsEmpty());
    // An appended row would make this 2, because the deleted one would still be in the file.
    EXPECT_EQ(table.RecordCount(), 1);
    // These records include the leading deletion mark; the blank shows that the row is live again.
    EXPECT_EQ(
        FlushedRecords(db, table),
        (std::vector<std::string>{" " + Right("1", 10) + Right("12", 10) + Pad("Again", 255)}));
}

TEST(CbFieldNameTest, LaterAllocatedIdsPassAGivenLabelId) {
    NativeDatabase db;
    CCbDbTblFieldName table;
    CreateIn(db, table, kProject);
    // A fresh table would hand out 1 itself, so the given id has to push the allocator on;
    // otherwise the next write would ask for 1 again.
    table.SetFieldDisplayName(1, "A");
    CFieldDisplayName next(-1, "B");
    int32_t id = -1;
    EXPECT_TRUE(table.WriteRecordToDatabase(&next, id, 0));
    EXPECT_EQ(id, 2);
}

// Stores the text as a row's rules and reads the row back.
bool ReadStoredRules(CCbDbTblFieldRelationship& table, const char* text,
                     CRelationalFieldRecord& back) {
    // First stores a row without rules, then overwrites its memo directly, because a record can
    // only produce well-formed text. EXPECT is used throughout since ASSERT cannot return from a
    // function with a result.
    CRelationalFieldRecord relation(3, 24);
    int32_t id = -1;
    EXPECT_TRUE(table.WriteRecordToDatabase(&relation, id, 0));
    EXPECT_TRUE(table.ColumnMemo(CFieldRelationshipDesc::Rules).AssignString(text));
    EXPECT_TRUE(table.Flush());
    bool found = false;
    EXPECT_TRUE(table.SeekByRecordID(id, found));
    // Makes sure that an error text found afterwards comes from the read alone.
    table.ClearLastError();
    return table.ReadCurrentRecord(&back);
}

std::string RulesOf(const CRelationalFieldRecord& record) {
    // Writes the rules in their regular spacing, so expected texts need not repeat the stored
    // one's extra blanks or signs.
    CNBString text;
    FieldRulesToText(record, text);
    return text.GetText();
}

TEST(CbFieldRelationshipTest, StoredRulesTextsAreReadOrRefused) {
    NativeDatabase db;
    CCbDbTblFieldRelationship table;
    CreateIn(db, table, kProject);
    const struct {
        const char* stored;
        bool ok;
        const char* rules;  // what the record holds afterwards
    } cases[] = {
        {"", true, ""},
        {"   ", true, ""},
        {"7 (12 13) 0 ()", true, "7 (12 13) 0 ()"},
        {"  7(12  x 13 )  8 ( ) ", true, "7 (12 13) 8 ()"},
        {"4294967295 (1) -3 (2) +5 (3)", true, "4294967295 (1) 4294967293 (2) 5 (3)"},
        {"7 12 13)", false, ""},
        {"7 (12 13", false, ""},
        {"7 (12) 8", false, "7 (12)"},
        {"7 (12) 8 (", false, "7 (12)"},
        {"x (1)", false, ""},
        {"(1)", false, ""},
        {"7 (1) - (2)", false, "7 (1)"},
        {"4294967296 (1)", false, ""},
        {"99999999999999999999999 (1)", false, ""},
        {"-2147483649 (1)", false, ""},
    };
    // Inside a list, pieces that are not numbers are skipped, but a parent must be a number
    // followed by a complete list. Negative ids wrap to unsigned: -3 comes out as 4294967293. The
    // refused -2147483649 and 4294967296 each lie one step outside what 32 bits can hold, signed
    // at the low end and unsigned at the high end.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        // Must be new for each case, as the rules read before a fault stay in the record and would
        // mix with the next case.
        CRelationalFieldRecord back;
        EXPECT_EQ(ReadStoredRules(table, c.stored, back), c.ok);
        // The keys are expected for refused texts as well, because they are read before the rules.
        EXPECT_EQ(back.GetParentFieldKey(), 3);
        EXPECT_EQ(back.GetChildFieldKey(), 24);
        EXPECT_EQ(RulesOf(back), c.rules);
        EXPECT_STREQ(table.GetLastErrorText().GetText(), c.ok ? "" : kFieldRulesInvalidFormat);
    }
}

TEST(CbFieldRelationshipTest, ALongChildListIsCutAfterItsLastWholeId) {
    NativeDatabase db;
    CCbDbTblFieldRelationship table;
    CreateIn(db, table, kProject);
    CRelationalFieldRecord relation(3, 24);
    relation.EnsureRuleForParentItem(7);
    // A thousand children from 10000 to 10999, well over what one list may store.
    for (int32_t child = 10000; child < 11000; ++child) {
        relation.FindRuleForParentItem(7)->AddChild(child);
    }
    // A short rule after the long one shows that the limit cuts only the list and not the text
    // that follows it.
    relation.EnsureRuleForParentItem(8);
    relation.FindRuleForParentItem(8)->AddChild(5);
    CRelationalFieldRecord back;
    WriteAndReadBack(table, relation, 0, back);
    // 666 ids of five digits and their blanks make 3995 characters; one more
    // would pass 4000.
    ASSERT_EQ(back.GetRuleCount(), 2u);
    ASSERT_EQ(back.GetRuleAt(1)->GetCount(), 666u);
    // Children start at 10000, so the 666th is 10000 + 665.
    EXPECT_EQ(back.GetRuleAt(1)->GetChildAt(666), 10665);
    EXPECT_EQ(back.GetRuleAt(2)->GetParentItemId(), 8);
    EXPECT_EQ(back.GetRuleAt(2)->GetChildAt(1), 5);
}

TEST(CbFieldRelationshipTest, AFailedReadIsReportedByTheManager) {
    NativeDatabase db;
    auto owned = std::make_unique<CCbDbTblFieldRelationship>();
    // Stays usable after the pointer is moved into the manager, since the table object itself does
    // not move.
    CCbDbTblFieldRelationship& table = *owned;
    CreateIn(db, table, kProject);
    CRelationalFieldRecord back;
    ASSERT_FALSE(ReadStoredRules(table, "7 (12", back));
    CFieldRelationshipTblMgr manager;
    // No table is set yet, so the manager gives its fixed answer.
    EXPECT_EQ(manager.GetParentFieldID(), 0);
    manager.SetTableObject(std::move(owned), 1, false);
    // The parent column can still be read on a row whose rules text is malformed.
    EXPECT_EQ(manager.GetParentFieldID(), 3);
    EXPECT_FALSE(manager.ReadCurrentRecord(&back));
    CNBString error;
    // The manager answers with its own message naming the table, not with the table's
    // invalid-format text.
    EXPECT_STREQ(manager.GetLastError(error),
                 "An error occurred while reading a record from table FIELDREL.");
}

TEST(CbFieldTableManagersTest, ManagersForwardToTheirTablesOrAnswerFixedValues) {
    NativeDatabase db;
    CFieldDefinitionsTblMgr definitions;
    CCustomFieldItemTblMgr custom;
    CFieldItemTblMgr items;
    // Without a table the ids answer -1, the same value the tables use as their fallback.
    EXPECT_EQ(definitions.GetEntityRecID(), -1);
    EXPECT_FALSE(definitions.SetShortName("x"));
    EXPECT_EQ(custom.GetFieldDefinitionRecID(), -1);
    EXPECT_FALSE(items.SortByOrder());
    CNBString text;
    EXPECT_STREQ(items.GetStrDescriptor(text), "");

    // A table of another interface is not taken.
    items.SetTableObject(std::make_unique<CCbDbTblCustomFieldItem>(), 1, false);
    // The custom field table stores the same record class as the pop-up tables but implements a
    // different interface, and that decides.
    EXPECT_FALSE(items.IsTableSet());

    custom.SetTableObject(std::make_unique<CCbDbTblCustomFieldItem>(), 1, false);
    ASSERT_TRUE(custom.Initialize(&db.Manager()));
    ASSERT_TRUE(custom.CreateTable());
    CFieldItemName item("Value", 1, -1);
    int32_t id = -1;
    // An owner id above 32767 shows that the manager passes the context on without narrowing it.
    ASSERT_TRUE(custom.WriteRecordToDatabase(&item, id, 40000));
    EXPECT_EQ(custom.GetFieldDefinitionRecID(), 40000);
    EXPECT_TRUE(custom.SortByOrder());
}

}  // namespace nb_field_tables_test

#include "serverbase/rdbms/qt_field_tables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/db_record_parent_list.h"
#include "serverbase/rdbms/qt_table_test_support.h"

namespace qt_field_tables_test {

constexpr int32_t kProject = 1;
constexpr int32_t kOtherProject = 2;

// The relational columns a twin's member list walks, sorted, against the
// description's columns less the two the frame writes.
template <class Table>
void ExpectListWalksTheDescription() {
    using D = typename Table::Desc;
    CQtRowSignature<D> signature;
    typename Table::Record record;
    Table::Columns(signature, record);
    std::vector<std::string> walked;
    for (const auto& entry : signature.Entries()) {
        walked.push_back(entry.column);
    }
    std::vector<std::string> described;
    for (const CTableColumnDesc& column : D::kColumns) {
        const std::string name = column.name;
        if (name != "ProjectID" && name != "idRecord") {
            described.push_back(name);
        }
    }
    std::sort(walked.begin(), walked.end());
    std::sort(described.begin(), described.end());
    EXPECT_EQ(walked, described) << D::kTableName;
}

TEST(QtFieldTablesListTest, EveryListWalksItsDescribedColumns) {
    ExpectListWalksTheDescription<CQtDbTblFieldDefinitions>();
    ExpectListWalksTheDescription<CQtDbTblFieldDefectType>();
    ExpectListWalksTheDescription<CQtDbTblCustomFieldItem>();
    ExpectListWalksTheDescription<CQtDbTblFieldName>();
    ExpectListWalksTheDescription<CQtDbTblFieldRelationship>();
}

void FillDefinition(CNBFieldDefinition& d) {
    d.SetEntityType(1684431732);
    d.SetEntityRID(-1);
    d.SetFieldID(301);
    d.SetPosition(-5);
    d.GetFieldCode().Assign(std::string(300, 'C').c_str());
    d.SetFieldType(5);
    d.SetFieldOpts(0x40);
    d.SetAttFlag(3);
    d.GetShortName().Assign("Build");
    d.GetLongName().Assign("Found in build");
    d.GetWebCode().Assign("bld");
    d.SetMaxSize(40);
    d.SetActive(true);
    d.SetEdtReqDflt(true);
    d.SetDefaultVal(12);
    d.SetAllowDeflt(false);
    d.SetRequired(true);
}

class QtFieldTablesTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_db.Ok()) << m_db.Error(); }
    std::string Query(const std::string& sql) { return m_db.Pg().Query(sql); }
    bool Open(CQtDbTblGeneric& table, int32_t project = kProject) {
        table.SetProjectID(project);
        return table.Initialize(&m_db.Manager()) && table.OpenTable(false);
    }
    // Writes the rows as a copy does, keeping their ids.
    ::testing::AssertionResult CopyIntoOtherProject(CQtDbTblGeneric& table,
                                                    CItemWithDBRecordIdAndParentIdList& rows) {
        if (!Open(table, kOtherProject)) {
            return ::testing::AssertionFailure() << "not opened";
        }
        table.SetInsertWithGivenID(true);
        if (!table.WriteAllRecordsFromList(rows)) {
            return ::testing::AssertionFailure() << table.GetLastErrorText().GetText();
        }
        return ::testing::AssertionSuccess();
    }
    // Writes the record as new and leaves the table on its row.
    int32_t WriteNew(CQtDbTblGeneric& table, CItemWithDBRecordId& record, int32_t context) {
        int32_t id = -1;
        EXPECT_TRUE(table.WriteRecordToDatabase(&record, id, context))
            << table.GetLastErrorText().GetText();
        record.SetRecordID(id);
        bool found = false;
        EXPECT_TRUE(table.SeekByRecordID(id, found) && found);
        return id;
    }

    NBQtTableDatabase m_db{kNBPgProjectSchema};
};

TEST_F(QtFieldTablesTest, ADefinitionComesBackWithEveryMember) {
    CQtDbTblFieldDefinitions table;
    ASSERT_TRUE(Open(table));
    CNBFieldDefinition d;
    FillDefinition(d);
    const int32_t id = WriteNew(table, d, kFieldDefinitionAllParts);
    EXPECT_EQ(
        Query("SELECT PROJECTID, EntityType, EntityRID, FieldID, Position, length(FieldCode), "
              "Active, Required, AllowDeflt FROM FLDDFNTN"),
        "1|1684431732|4294967295|301|4294967291|255|1|1|0");

    CNBFieldDefinition back;
    ASSERT_TRUE(table.ReadCurrentRecord(&back)) << table.GetLastErrorText().GetText();
    EXPECT_EQ(back.GetRecordID(), id);
    EXPECT_EQ(back.GetEntityType(), 1684431732);
    EXPECT_EQ(back.GetEntityRID(), -1);
    EXPECT_EQ(back.GetFieldID(), 301);
    EXPECT_EQ(back.GetPosition(), -5);
    EXPECT_EQ(std::string(back.GetFieldCode().GetText()), std::string(255, 'C'));
    EXPECT_EQ(back.GetFieldType(), 5);
    EXPECT_EQ(back.GetFieldOpts(), 0x40);
    EXPECT_EQ(back.GetAttFlag(), 3);
    EXPECT_STREQ(back.GetShortName().GetText(), "Build");
    EXPECT_STREQ(back.GetLongName().GetText(), "Found in build");
    EXPECT_STREQ(back.GetWebCode().GetText(), "bld");
    EXPECT_EQ(back.GetMaxSize(), 40);
    EXPECT_TRUE(back.IsActive());
    EXPECT_TRUE(back.GetEdtReqDflt());
    EXPECT_EQ(back.GetDefaultVal(), 12);
    EXPECT_FALSE(back.GetAllowDeflt());
    EXPECT_TRUE(back.IsRequired());
}

TEST_F(QtFieldTablesTest, ADefinitionWriteStoresOnlyThePartsItNames) {
    CQtDbTblFieldDefinitions table;
    ASSERT_TRUE(Open(table));
    CNBFieldDefinition d;
    FillDefinition(d);
    WriteNew(table, d, kFieldDefinitionPart);
    EXPECT_EQ(Query("SELECT ShortName, DefaultVal IS NULL, Required IS NULL FROM FLDDFNTN"),
              "Build|t|t");

    // The settings alone leave the labels and codes as they were.
    d.GetShortName().Assign("Changed");
    d.SetDefaultVal(-1);
    d.SetRequired(false);
    int32_t id = -1;
    ASSERT_TRUE(table.WriteRecordToDatabase(&d, id, kFieldSettingsPart))
        << table.GetLastErrorText().GetText();
    EXPECT_EQ(Query("SELECT ShortName, DefaultVal, Required, EdtReqDflt FROM FLDDFNTN"),
              "Build|4294967295|0|1");

    // No part writes nothing and succeeds, whatever the record.
    CNBFieldDefinition fresh;
    CFieldDisplayName other;
    EXPECT_TRUE(table.WriteRecordToDatabase(&fresh, id, 0));
    EXPECT_TRUE(table.WriteEachField(&other, 0));
    EXPECT_FALSE(table.WriteEachField(&other, kFieldDefinitionAllParts));
    EXPECT_EQ(Query("SELECT COUNT(*) FROM FLDDFNTN"), "1");
}

TEST_F(QtFieldTablesTest, DefinitionColumnsAreReadAndSetOnTheCurrentRowOnly) {
    CQtDbTblFieldDefinitions table;
    ASSERT_TRUE(Open(table));
    CNBFieldDefinition d;
    FillDefinition(d);
    WriteNew(table, d, kFieldDefinitionAllParts);

    // Each getter on the row and off it, as text.
    const struct {
        const char* name;
        std::function<std::string()> get;
        const char* onRow;
        const char* offRow;
    } getters[] = {
        {"GetFieldID", [&] { return std::to_string(table.GetFieldID()); }, "301", "0"},
        {"GetEntityRecID", [&] { return std::to_string(table.GetEntityRecID()); }, "-1", "-1"},
        {"GetDefaultValue", [&] { return std::to_string(table.GetDefaultValue()); }, "12", "0"},
        {"GetEntityType", [&] { return std::to_string(table.GetEntityType()); }, "1684431732", "0"},
        {"GetType", [&] { return std::to_string(table.GetType()); }, "5", "0"},
        {"GetLongName",
         [&] {
             CNBString text("kept");
             return std::string(table.GetLongName(text));
         },
         "Found in build", "kept"},
    };
    for (const auto& g : getters) {
        EXPECT_EQ(g.get(), g.onRow) << g.name;
    }
    EXPECT_TRUE(table.SetDefaultValue(-2));
    EXPECT_TRUE(table.SetLongName("Seen in build"));
    // The setters do not cut: the database refuses a text too long for it.
    EXPECT_FALSE(table.SetShortName(std::string(300, 'S').c_str()));
    EXPECT_TRUE(table.SetShortName(std::string(255, 'S').c_str()));
    EXPECT_EQ(Query("SELECT DefaultVal, LongName, length(ShortName) FROM FLDDFNTN"),
              "4294967294|Seen in build|255");

    // Off a row: the defaults, and nothing changes.
    EXPECT_FALSE(table.Skip(1));
    for (const auto& g : getters) {
        EXPECT_EQ(g.get(), g.offRow) << g.name;
    }
    EXPECT_FALSE(table.SetDefaultValue(7));
    EXPECT_FALSE(table.SetShortName("x"));
    EXPECT_FALSE(table.SetLongName("x"));
    EXPECT_EQ(Query("SELECT DefaultVal, LongName FROM FLDDFNTN"), "4294967294|Seen in build");
}

TEST_F(QtFieldTablesTest, EachPopUpTableKeepsItsOwnValues) {
    const std::vector<std::pair<const char*, std::function<std::unique_ptr<CQtDbTblFieldItem>()>>>
        tables = {
            {"FLDTYPE", [] { return std::make_unique<CQtDbTblFieldDefectType>(); }},
            {"FLDPRIOR", [] { return std::make_unique<CQtDbTblFieldPriority>(); }},
            {"FLDSEVER", [] { return std::make_unique<CQtDbTblFieldSeverity>(); }},
            {"FLDPROD", [] { return std::make_unique<CQtDbTblFieldProduct>(); }},
            {"FLDDISPO", [] { return std::make_unique<CQtDbTblFieldDisposition>(); }},
            {"FLDREPRO", [] { return std::make_unique<CQtDbTblFieldReproduced>(); }},
            {"FLDCOMP", [] { return std::make_unique<CQtDbTblFieldComponent>(); }},
            {"FLDVERSN", [] { return std::make_unique<CQtDbTblFieldVersion>(); }},
        };
    int32_t order = 0;
    for (const auto& [name, make] : tables) {
        SCOPED_TRACE(name);
        std::unique_ptr<CQtDbTblFieldItem> table = make();
        EXPECT_STREQ(table->GetTableName(), name);
        ASSERT_TRUE(Open(*table));
        CFieldItemName item(std::string(300, 'N').c_str(), --order, -1);
        const int32_t id = WriteNew(*table, item, 0);
        CFieldItemName back;
        ASSERT_TRUE(table->ReadCurrentRecord(&back));
        EXPECT_EQ(back.GetRecordID(), id);
        EXPECT_EQ(back.GetOrder(), order);
        EXPECT_EQ(std::string(back.GetName().GetText()), std::string(255, 'N'));
        EXPECT_EQ(Query(std::string("SELECT COUNT(*), MIN(FieldOrder) FROM ") + name),
                  "1|" + std::to_string(static_cast<uint32_t>(order)));
    }
}

// The names of the rows the table's selection visits, from the first on.
std::vector<std::string> WalkNames(CQtDbTblGeneric& table, CFieldItemTblGeneric& items) {
    std::vector<std::string> names;
    if (!table.Skip(1)) {
        return names;
    }
    do {
        CNBString name;
        names.push_back(items.GetStrDescriptor(name));
    } while (table.Skip(1));
    return names;
}

TEST_F(QtFieldTablesTest, PopUpValuesSortByTheirOrderWithinTheProject) {
    CQtDbTblFieldPriority other;
    ASSERT_TRUE(Open(other, kOtherProject));
    CFieldItemName foreign("Foreign", 0, -1);
    WriteNew(other, foreign, 0);

    CQtDbTblFieldPriority table;
    ASSERT_TRUE(Open(table));
    for (const auto& [name, order] : {std::pair{"Low", 3}, {"", 1}, {"High", 2}}) {
        CFieldItemName item(name, order, -1);
        WriteNew(table, item, 0);
    }
    ASSERT_TRUE(table.SortByOrder());
    EXPECT_EQ(WalkNames(table, table), (std::vector<std::string>{"", "High", "Low"}));
    EXPECT_EQ(Query("SELECT Descriptor FROM FLDPRIOR WHERE FieldOrder = 1"), "");

    CNBString kept("kept");
    EXPECT_STREQ(table.GetStrDescriptor(kept), "kept");
    CFieldDisplayName notAnItem;
    EXPECT_FALSE(table.WriteEachField(&notAnItem, 0));
    EXPECT_EQ(Query("SELECT COUNT(*) FROM FLDPRIOR"), "4");
}

TEST_F(QtFieldTablesTest, CustomValuesKeepTheirOwningDefinition) {
    CQtDbTblCustomFieldItem table;
    ASSERT_TRUE(Open(table));
    CFieldItemName value("Beta", 4, -1);
    const int32_t id = WriteNew(table, value, 42);
    CFieldItemName orphan("Orphan", 5, -1);
    WriteNew(table, orphan, -1);
    EXPECT_EQ(Query("SELECT IDRECORD, idCustRec, FieldOrder, Descriptor FROM FLDCUSTM ORDER BY 1"),
              std::to_string(id) + "|42|4|Beta\n" + std::to_string(orphan.GetRecordID()) +
                  "|4294967295|5|Orphan");
    EXPECT_EQ(table.GetFieldDefinitionRecID(), -1);

    bool found = false;
    ASSERT_TRUE(table.SeekByRecordID(id, found) && found);
    EXPECT_EQ(table.GetFieldDefinitionRecID(), 42);
    CFieldItemName back;
    int32_t owner = 0;
    ASSERT_TRUE(table.ReadEachField(&back, owner));
    EXPECT_EQ(owner, 42);
    EXPECT_EQ(back.GetRecordID(), id);
    EXPECT_EQ(back.GetOrder(), 4);
    EXPECT_STREQ(back.GetName().GetText(), "Beta");

    EXPECT_FALSE(table.Skip(1));
    EXPECT_EQ(table.GetFieldDefinitionRecID(), -1);
    EXPECT_FALSE(table.ReadEachField(&back, owner));
}

TEST_F(QtFieldTablesTest, ACopyKeepsIdsOwnersAndRules) {
    CItemWithDBRecordIdAndParentIdList values;
    CItemWithDBRecordIdAndParentIdList relations;
    {
        CQtDbTblCustomFieldItem custom;
        ASSERT_TRUE(Open(custom));
        ASSERT_TRUE(custom.ReadAllRecordsIntoList(values));
        EXPECT_EQ(values.GetCount(), 0);
        for (const auto& [name, owner] : {std::pair{"A", 42}, {"B", 7}}) {
            CFieldItemName item(name, 1, -1);
            WriteNew(custom, item, owner);
        }
        ASSERT_TRUE(custom.DeleteRecordFromDatabase(1));
        CFieldItemName third("C", 2, -1);
        WriteNew(custom, third, 42);
        ASSERT_TRUE(custom.ReadAllRecordsIntoList(values));

        CQtDbTblFieldRelationship fields;
        ASSERT_TRUE(Open(fields));
        CRelationalFieldRecord relation;
        relation.SetParentFieldKey(11);
        relation.SetChildFieldKey(12);
        auto rule = std::make_unique<CParentChildRule>();
        rule->SetParentItemId(3);
        rule->AddChild(7);
        ASSERT_TRUE(relation.AddRule(std::move(rule)));
        CRelationalFieldRecord dropped;
        WriteNew(fields, dropped, 0);
        WriteNew(fields, relation, 0);
        ASSERT_TRUE(fields.DeleteRecordFromDatabase(1));
        ASSERT_TRUE(fields.ReadAllRecordsIntoList(relations));
    }
    CQtDbTblCustomFieldItem custom;
    ASSERT_TRUE(CopyIntoOtherProject(custom, values));
    EXPECT_EQ(Query("SELECT IDRECORD, idCustRec, Descriptor FROM FLDCUSTM WHERE PROJECTID = 2 "
                    "ORDER BY 1"),
              "2|7|B\n3|42|C");
    CQtDbTblFieldRelationship fields;
    ASSERT_TRUE(CopyIntoOtherProject(fields, relations));
    EXPECT_EQ(Query("SELECT IDRECORD, idParent, idChild, Rules FROM FIELDREL WHERE PROJECTID = 2"),
              "2|11|12|3 (7)");
}

TEST_F(QtFieldTablesTest, ADefinitionCopyWritesBothParts) {
    CQtDbTblFieldDefinitions source;
    ASSERT_TRUE(Open(source));
    CNBFieldDefinition d;
    FillDefinition(d);
    WriteNew(source, d, kFieldDefinitionAllParts);
    CItemWithDBRecordIdAndParentIdList rows;
    ASSERT_TRUE(source.ReadAllRecordsIntoList(rows));
    ASSERT_EQ(rows.GetCount(), 1);

    CQtDbTblFieldDefinitions target;
    ASSERT_TRUE(CopyIntoOtherProject(target, rows));
    EXPECT_EQ(Query("SELECT IDRECORD, ShortName, DefaultVal, Required FROM FLDDFNTN "
                    "WHERE PROJECTID = 2"),
              "1|Build|12|1");
}

TEST_F(QtFieldTablesTest, ALabelIsAddedUnderItsNumberThenChanged) {
    CQtDbTblFieldName table;
    ASSERT_TRUE(Open(table));
    table.SetFieldDisplayName(20201, "Build");
    table.SetFieldDisplayName(20203, "");
    table.SetFieldDisplayName(20201, "Found in build");
    EXPECT_EQ(table.GetLastErrorText().GetLength(), 0) << table.GetLastErrorText().GetText();
    EXPECT_EQ(Query("SELECT IDRECORD, Display FROM DISPNAME ORDER BY 1"),
              "20201|Found in build\n20203|");

    // Numbers given by the caller are passed by the counter.
    CFieldDisplayName added(-1, "Next");
    EXPECT_EQ(WriteNew(table, added, 0), 20204);

    // The change is not cut: a text too long for the row is refused, and the
    // caller sees it in the last error text.
    table.SetFieldDisplayName(20201, std::string(300, 'x').c_str());
    EXPECT_STREQ(table.GetLastErrorText().GetText(),
                 "the field display name could not be updated.");
    EXPECT_EQ(Query("SELECT Display FROM DISPNAME WHERE IDRECORD = 20201"), "Found in build");

    CItemWithDBRecordIdAndParentIdList rows;
    ASSERT_TRUE(table.ReadAllRecordsIntoList(rows));
    ASSERT_EQ(rows.GetCount(), 3);
    CItemWithDBRecordId* record = nullptr;
    ASSERT_TRUE(rows.GetItemAt(1, &record));
    auto* label = dynamic_cast<CFieldDisplayName*>(record);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->GetRecordID(), 20201);
    EXPECT_STREQ(label->GetText().GetText(), "Found in build");
}

TEST_F(QtFieldTablesTest, RelationshipRulesAreStoredAsTextAndParsedBack) {
    CQtDbTblFieldRelationship table;
    ASSERT_TRUE(Open(table));
    CRelationalFieldRecord relation;
    relation.SetParentFieldKey(-1);
    relation.SetChildFieldKey(12);
    for (const auto& [parent, children] :
         {std::pair{3, std::vector<int32_t>{7, 9}}, {4, std::vector<int32_t>{11}}}) {
        auto rule = std::make_unique<CParentChildRule>();
        rule->SetParentItemId(parent);
        for (int32_t child : children) {
            rule->AddChild(child);
        }
        ASSERT_TRUE(relation.AddRule(std::move(rule)));
    }
    const int32_t id = WriteNew(table, relation, 0);
    CRelationalFieldRecord bare;
    bare.SetParentFieldKey(5);
    bare.SetChildFieldKey(6);
    const int32_t bareId = WriteNew(table, bare, 0);
    EXPECT_EQ(
        Query("SELECT idParent, idChild, '[' || Rules || ']' FROM FIELDREL ORDER BY IDRECORD"),
        "4294967295|12|[3 (7 9) 4 (11)]\n5|6|[ ]");

    bool found = false;
    ASSERT_TRUE(table.SeekByRecordID(id, found) && found);
    EXPECT_EQ(table.GetParentFieldID(), -1);
    EXPECT_EQ(table.GetChildFieldID(), 12);
    CRelationalFieldRecord back;
    ASSERT_TRUE(table.ReadCurrentRecord(&back));
    EXPECT_EQ(back.GetParentFieldKey(), -1);
    ASSERT_EQ(back.GetRuleCount(), 2);
    EXPECT_EQ(back.GetRuleAt(1)->GetParentItemId(), 3);
    ASSERT_EQ(back.GetRuleAt(1)->GetCount(), 2);
    EXPECT_EQ(back.GetRuleAt(1)->GetChildAt(2), 9);
    EXPECT_EQ(back.GetRuleAt(2)->GetChildAt(1), 11);

    ASSERT_TRUE(table.SeekByRecordID(bareId, found) && found);
    CRelationalFieldRecord none;
    EXPECT_TRUE(table.ReadCurrentRecord(&none));
    EXPECT_EQ(none.GetRuleCount(), 0);

    // Malformed texts are refused, and the parse ends.
    for (const char* stored : {"3 (7 9", "(7)", "x (1)"}) {
        SCOPED_TRACE(stored);
        ASSERT_TRUE(m_db.Pg().Exec(std::string("UPDATE FIELDREL SET Rules = '") + stored + "'"));
        ASSERT_TRUE(table.SeekByRecordID(id, found) && found);
        CRelationalFieldRecord bad;
        EXPECT_FALSE(table.ReadCurrentRecord(&bad));
        EXPECT_EQ(bad.GetRuleCount(), 0);
        EXPECT_NE(std::string(table.GetLastErrorText().GetText()).find(kFieldRulesInvalidFormat),
                  std::string::npos);
    }

    EXPECT_FALSE(table.Skip(1));
    EXPECT_EQ(table.GetParentFieldID(), -1);
    EXPECT_EQ(table.GetChildFieldID(), -1);
}

}  // namespace qt_field_tables_test

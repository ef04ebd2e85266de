#include "serverbase/rdbms/qt_workflow_tables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "common/test_support.h"
#include "serverbase/rdbms/qt_table_test_support.h"

namespace qt_workflow_test {

constexpr int32_t kDefect = kWorkflowRecordTypeDefect;  // 'dfct'
constexpr int32_t kOtherType = 0x74657374;              // 'test'

class QtWorkflowTablesTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_db.Ok()) << m_db.Error(); }
    std::string Query(const std::string& sql) { return m_db.Pg().Query(sql); }
    void Open(CQtDbTblGeneric& table, int32_t projectId = 1) {
        ASSERT_TRUE(table.Initialize(&m_db.Manager()));
        table.SetProjectID(projectId);
        ASSERT_TRUE(table.OpenTable(false));
    }
    // A new record written with the context; its id is stored in it.
    void Write(CQtDbTblGeneric& table, CItemWithDBRecordId& record, int32_t context = 0) {
        int32_t id = 0;
        ASSERT_TRUE(table.WriteRecordToDatabase(&record, id, context))
            << table.GetLastErrorText().GetText();
        record.SetRecordID(id);
    }

    NBQtTableDatabase m_db{kNBPgProjectSchema};
};

void AddIds(CAdvDynamicArray& list, std::initializer_list<int32_t> ids) {
    for (int32_t id : ids) {
        list.AppendItem(static_cast<uint32_t>(id));
    }
}

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The columns a twin's member list walks, with the frame's two, are the
// columns of its relational table.
template <class Table>
void ExpectListMatchesSchema(const NBPgTestDatabase& pg) {
    using D = typename Table::Desc;
    SCOPED_TRACE(D::kTableName);
    CQtRowSignature<D> signature;
    typename Table::Record record;
    Table::Columns(signature, record);
    std::vector<std::string> walked{"idrecord", "projectid"};
    for (const auto& entry : signature.Entries()) {
        walked.push_back(Lower(entry.column));
    }
    std::sort(walked.begin(), walked.end());
    std::string expected;
    for (const std::string& name : walked) {
        expected += (expected.empty() ? "" : "\n") + name;
    }
    EXPECT_EQ(pg.Query("SELECT column_name FROM information_schema.columns WHERE table_name = '" +
                       Lower(D::kTableName) + "' ORDER BY 1"),
              expected);
    // Every column of the description but the frame's two is walked.
    EXPECT_EQ(signature.Entries().size(), static_cast<size_t>(D::kColumnCount) - 2);
}

TEST_F(QtWorkflowTablesTest, TheMemberListsWalkTheColumnsOfTheSchema) {
    ExpectListMatchesSchema<QtDbTblStateDefinitions>(m_db.Pg());
    ExpectListMatchesSchema<QtDbTblEventDefinitions>(m_db.Pg());
    ExpectListMatchesSchema<QtDbTblTransitions>(m_db.Pg());
    ExpectListMatchesSchema<CQtDbTblLinkDefinition>(m_db.Pg());
    ExpectListMatchesSchema<CQtDbTblLinkWorkflow>(m_db.Pg());
    ExpectListMatchesSchema<CQtDbTblLinks>(m_db.Pg());
    ExpectListMatchesSchema<CQtDbTblLinkItem>(m_db.Pg());
    ExpectListMatchesSchema<CQtDbTblLinkHistory>(m_db.Pg());
}

// Writes the record (a new id) with the context, reads the row back into a
// fresh record and compares the two wire forms.
template <class Table>
void ExpectRoundTrip(NBQtTableDatabase& db, typename Table::Record& record, int32_t context) {
    SCOPED_TRACE(Table::Desc::kTableName);
    Table table;
    ASSERT_TRUE(table.Initialize(&db.Manager()));
    table.SetProjectID(3);
    ASSERT_TRUE(table.OpenTable(false));
    int32_t id = 0;
    ASSERT_TRUE(table.WriteRecordToDatabase(&record, id, context))
        << table.GetLastErrorText().GetText();
    record.SetRecordID(id);

    // Another class writes and reads nothing.
    CItemWithDBRecordId other;
    EXPECT_FALSE(table.WriteRecordToDatabase(&other, id, context));
    bool found = false;
    ASSERT_TRUE(table.SeekByRecordID(record.GetRecordID(), found));
    ASSERT_TRUE(found);
    EXPECT_FALSE(table.ReadCurrentRecord(&other));
    typename Table::Record back;
    ASSERT_TRUE(table.ReadCurrentRecord(&back)) << table.GetLastErrorText().GetText();
    CNBReqBuffer written;
    CNBReqBuffer read;
    CNBReqBuffer fresh;
    ASSERT_TRUE(record.WriteMembersToReqBuffer(written));
    ASSERT_TRUE(back.WriteMembersToReqBuffer(read));
    ASSERT_TRUE(typename Table::Record().WriteMembersToReqBuffer(fresh));
    EXPECT_EQ(NBBodyBytes(read), NBBodyBytes(written));
    EXPECT_NE(NBBodyBytes(fresh), NBBodyBytes(written)) << "the case sets no member";
}

CHVDateTime Stamp() {
    CHVDateTime when;
    when.SetDateTime(2024, 2, 29, 13, 45, 7);
    return when;
}

TEST_F(QtWorkflowTablesTest, EveryTableReadsBackWhatItWrote) {
    CStateDefinition state;
    state.SetRecordType(kOtherType);
    state.SetName("Awaiting Review");
    state.SetDescription("Fixed, waiting for a second look");
    state.SetActive(false);
    state.SetOrder(4);
    state.SetStateAttribute(kStateAttributeClosed);
    state.SetOnlyAssignedUsers(true);
    state.SetMultiAssignRule(-1);
    ExpectRoundTrip<QtDbTblStateDefinitions>(m_db, state, 0);

    CEventDefinition event;
    event.SetRecordType(kDefect);
    event.SetName("Verify");
    event.SetDescription("Confirm the fix");
    event.SetOrder(-1);
    event.SetInformational(true);
    event.SetAllowAttachments(true);
    event.SetTimeTracking(true);
    event.SetTimeTrackingOption(kTimeTrackingLast);
    event.SetAssignmentEffect(kAssignEffectClears);
    AddIds(event.GetResultingStates(), {3, 0, 7});
    event.SetQuickLinkIconPath("icons/verify.png");
    const std::string icon("\x89PNG\0\0\x01\xff\0", 9);
    event.GetIcon().Allocate(static_cast<int32_t>(icon.size()));
    std::copy(icon.begin(), icon.end(), event.GetIcon().GetData());
    event.GetIcon().SetName("verify.png");
    event.SetIncludeEventIcon(false);
    event.SetIncludeInReleaseNotes(true);
    ExpectRoundTrip<QtDbTblEventDefinitions>(m_db, event, 0);

    CTransition transition;
    transition.SetRecordType(kDefect);
    transition.SetStateId(5);
    transition.SetDefault(true);
    AddIds(transition.GetAllowedEvents(), {1, 2, 9});
    AddIds(transition.GetPriorities(), {7, -1});
    ExpectRoundTrip<QtDbTblTransitions>(m_db, transition, 0);

    CLinkDefinition definition;
    definition.SetOrder(3);
    definition.SetName(CNBString("Duplicate"));
    definition.SetDescription(CNBString("Issues that report the same fault"));
    definition.GetBehaviors().SetHasParent(true);
    definition.SetActive(false);
    ExpectRoundTrip<CQtDbTblLinkDefinition>(m_db, definition, 0);

    CLinkWorkflowBehavior behaviour(kLinkRelationChildOrder, 5);
    behaviour.SetLinkDefinitionID(2001);  // the write's context
    ExpectRoundTrip<CQtDbTblLinkWorkflow>(m_db, behaviour, 2001);

    CLink link;
    link.SetDefinitionID(2001);
    link.SetBroken(true);
    link.SetComment("Split from #12");
    ExpectRoundTrip<CQtDbTblLinks>(m_db, link, 0);

    CLinkedItem item(kDefect, 42);
    item.SetLinkId(-1);
    item.SetOrder(1);
    ExpectRoundTrip<CQtDbTblLinkItem>(m_db, item, -1);

    CLinkHistoryItem entry;
    entry.SetLinkId(12);
    entry.SetOrder(2);
    entry.SetDate(Stamp());
    entry.SetFirstName("Ann");
    entry.SetLastName("Berg");
    entry.SetInfo("Item added");
    ExpectRoundTrip<CQtDbTblLinkHistory>(m_db, entry, 12);
}

TEST_F(QtWorkflowTablesTest, RowsAreStoredUnderTheRelationalNamesInTheirStoredForms) {
    QtDbTblEventDefinitions events;
    Open(events);
    CEventDefinition event;
    event.SetName("An event name of forty characters, cut.");
    event.SetDescription("Confirm");
    event.SetOrder(4);
    AddIds(event.GetResultingStates(), {3, 5, 9});
    event.GetIcon().SetName("none.png");
    Write(events, event);
    CEventDefinition bare;
    Write(events, bare);
    EXPECT_EQ(Query("SELECT EntityType, Name, EventDesc, EventOrder, RsltStates, "
                    "length(EventIcon), EvtIconNm FROM EVENTS ORDER BY IDRECORD"),
              "1684431732|An event name of forty character|Confirm|4|3 5 9|0|none.png\n"
              "1684431732|||0| |0|");

    QtDbTblStateDefinitions states;
    Open(states);
    CStateDefinition state;
    state.SetDescription("Closed");
    state.SetOrder(2);
    state.SetStateAttribute(kStateAttributeClosed);
    state.SetMultiAssignRule(3);
    Write(states, state);
    EXPECT_EQ(Query("SELECT StateDesc, StateOrder, Attrib, MultiRule FROM STATES"), "Closed|2|2|3");

    QtDbTblTransitions transitions;
    Open(transitions);
    CTransition transition;
    AddIds(transition.GetPriorities(), {7, -1});
    Write(transitions, transition);
    EXPECT_EQ(Query("SELECT EventIDs, RstlStPrty FROM TRANSITION"), " |7 4294967295");
    // Long lists are cut after the last whole id within 4000 characters.
    CTransition crowded;
    for (int32_t i = 0; i < 600; ++i) {
        crowded.GetAllowedEvents().AppendItem(1000000u + static_cast<uint32_t>(i));
    }
    Write(transitions, crowded);
    EXPECT_EQ(
        Query("SELECT length(EventIDs), right(EventIDs, 7) FROM TRANSITION WHERE IDRECORD = " +
              std::to_string(crowded.GetRecordID())),
        "3999|1000499");

    CQtDbTblLinkDefinition definitions;
    Open(definitions);
    CLinkDefinition definition;
    definition.SetName(CNBString("A link definition name of forty chars"));
    Write(definitions, definition);
    EXPECT_EQ(Query("SELECT IDRECORD, LinkName, LinkCommnt = '', LinkActive FROM LINKDFNTN"),
              "2001|A link definition name of forty |t|1");

    CQtDbTblLinkWorkflow behaviours;
    Open(behaviours);
    CLinkWorkflowBehavior behaviour(kLinkRelationChildrenRestrict, 4);
    Write(behaviours, behaviour, 2001);
    EXPECT_EQ(Query("SELECT LinkDefID, LinkRltn, LinkOption FROM LINKWRKFLW"), "2001|2|4");

    CQtDbTblLinkItem items;
    Open(items);
    CLinkedItem item(kDefect, 42);
    item.SetOrder(3);
    Write(items, item, -1);
    EXPECT_EQ(Query("SELECT LinkID, ItemOrder, EntityType, EntityID FROM LINKITEM"),
              "4294967295|3|1684431732|42");

    CQtDbTblLinkHistory history;
    Open(history);
    CLinkHistoryItem entry;
    entry.SetInfo("Initial Creation");
    Write(history, entry, 12);
    EXPECT_EQ(Query("SELECT LinkID, HistInfo, HistDate IS NULL FROM LINKHISTRY"),
              "12|Initial Creation|t");
}

TEST_F(QtWorkflowTablesTest, ReadsGoThroughTheRecordsSetters) {
    QtDbTblEventDefinitions events;
    Open(events);
    CEventDefinition event;
    event.SetOrder(4);
    AddIds(event.GetResultingStates(), {3, 5});
    Write(events, event);
    ASSERT_TRUE(events.Top());
    // An order that differs from the fresh record's marks it modified; a
    // second read replaces the resulting states.
    CEventDefinition back;
    ASSERT_TRUE(events.ReadCurrentRecord(&back));
    ASSERT_TRUE(events.ReadCurrentRecord(&back));
    EXPECT_TRUE(back.IsModified());
    EXPECT_EQ(back.GetOrder(), 4);
    EXPECT_EQ(back.GetResultingStates().GetCount(), 2u);
    EXPECT_TRUE(back.GetIcon().GetName().IsEmpty());

    CQtDbTblLinkItem items;
    Open(items);
    CLinkedItem item(kDefect, 42);
    item.SetOrder(1);
    Write(items, item, 12);
    ASSERT_TRUE(items.Top());
    CLinkedItem readItem;
    ASSERT_TRUE(items.ReadCurrentRecord(&readItem));
    EXPECT_TRUE(readItem.IsModified());
    EXPECT_EQ(readItem.GetLinkId(), 12);

    // A link's id reaches the items it already holds.
    CQtDbTblLinks links;
    Open(links);
    CLink link;
    Write(links, link);
    CLink readLink;
    CLinkedItem* child = readLink.AddChild(std::make_unique<CLinkedItem>(kDefect, 7));
    ASSERT_TRUE(links.Top());
    ASSERT_TRUE(links.ReadCurrentRecord(&readLink));
    EXPECT_EQ(readLink.GetRecordID(), link.GetRecordID());
    EXPECT_EQ(child->GetLinkId(), link.GetRecordID());
    // Off a row nothing is read, and the read says so.
    links.Skip(1);
    EXPECT_FALSE(links.ReadCurrentRecord(&readLink));
}

TEST_F(QtWorkflowTablesTest, ParentSeeksWalkTheRowsOfOneParentOfTheProject) {
    // Rows of two parents in two projects; the seeks of project 1 see the
    // first parent's rows of their own project only.
    m_db.Pg().Exec(
        "INSERT INTO STATES (PROJECTID, IDRECORD, EntityType) VALUES (1, 1, 1684431732), "
        "(1, 2, 1952805748), (2, 3, 1684431732), (1, 4, 1684431732)");
    m_db.Pg().Exec(
        "INSERT INTO LINKITEM (PROJECTID, IDRECORD, LinkID) VALUES (1, 1, 12), (1, 2, 13), "
        "(2, 3, 12), (1, 4, 12)");
    m_db.Pg().Exec(
        "INSERT INTO LINKWRKFLW (PROJECTID, IDRECORD, LinkDefID) VALUES (1, 1, 2001), "
        "(1, 2, 2002), (2, 3, 2001), (1, 4, 2001)");
    QtDbTblStateDefinitions states;
    CQtDbTblLinkItem items;
    CQtDbTblLinkWorkflow behaviours;
    struct Case {
        CQtDbTblGeneric* table;
        int32_t parent;
    } cases[] = {{&states, kDefect}, {&items, 12}, {&behaviours, 2001}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table->GetTableName().GetText());
        Open(*c.table);
        std::vector<int32_t> ids;
        bool found = false;
        ASSERT_TRUE(c.table->SeekByParentID(c.parent, found));
        while (found) {
            ids.push_back(c.table->GetRecordID());
            ASSERT_TRUE(c.table->SeekToNextByParentID(c.parent, found));
        }
        EXPECT_EQ(ids, (std::vector<int32_t>{1, 4}));
        // A parent without rows: a good seek that finds nothing.
        EXPECT_TRUE(c.table->SeekByParentID(99, found));
        EXPECT_FALSE(found);
    }
}

TEST_F(QtWorkflowTablesTest, LinkChildTablesAnswerTheParentOfTheCurrentRow) {
    m_db.Pg().Exec("INSERT INTO LINKITEM (PROJECTID, IDRECORD, LinkID) VALUES (1, 1, 4294967295)");
    m_db.Pg().Exec("INSERT INTO LINKHISTRY (PROJECTID, IDRECORD, LinkID) VALUES (1, 1, 12)");
    m_db.Pg().Exec("INSERT INTO LINKWRKFLW (PROJECTID, IDRECORD, LinkDefID) VALUES (1, 1, 2001)");
    CQtDbTblLinkItem items;
    CQtDbTblLinkHistory history;
    CQtDbTblLinkWorkflow behaviours;
    EXPECT_EQ(items.GetLinkDefID(), -1) << "no cursor";
    struct Case {
        CQtDbTblGeneric* table;
        std::function<int32_t()> get;
        int32_t expected;
    } cases[] = {{&items, [&] { return items.GetLinkDefID(); }, -1},
                 {&history, [&] { return history.GetLinkDefID(); }, 12},
                 {&behaviours, [&] { return behaviours.GetLinkDefID(); }, 2001}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table->GetTableName().GetText());
        Open(*c.table);
        ASSERT_TRUE(c.table->Top());
        EXPECT_EQ(c.get(), c.expected);
        c.table->Skip(1);
        EXPECT_EQ(c.get(), -1) << "past the last row";
    }
    // The same through the interface's manager.
    CLinkWorkflowTblMgr manager;
    auto owned = std::make_unique<CQtDbTblLinkWorkflow>();
    Open(*owned);
    manager.SetTableObject(std::move(owned), 1, false);
    ASSERT_TRUE(manager.Top());
    EXPECT_EQ(manager.GetLinkDefID(), 2001);
}

TEST_F(QtWorkflowTablesTest, NarrowedIdRangesHandOutFreeIdsWithinThem) {
    // An empty project starts at the range's minimum.
    CQtDbTblLinkDefinition definitions;
    Open(definitions);
    CLinkDefinition first;
    Write(definitions, first);
    EXPECT_EQ(first.GetRecordID(), 2001);
    // Past the maximum the first free id from the minimum.
    m_db.Pg().Exec("INSERT INTO LINKDFNTN (PROJECTID, IDRECORD) VALUES (1, 2002), (1, 3000)");
    CQtDbTblLinkDefinition reopened;
    Open(reopened);
    CLinkDefinition next;
    Write(reopened, next);
    EXPECT_EQ(next.GetRecordID(), 2003);

    m_db.Pg().Exec(
        "INSERT INTO EVENTS (PROJECTID, IDRECORD) SELECT 1, g FROM generate_series(1, 1000) g");
    QtDbTblEventDefinitions events;
    Open(events);
    int32_t id = 0;
    bool reused = false;
    EXPECT_FALSE(events.GetNextAvailableRecID(id, reused));
    EXPECT_STREQ(events.GetLastErrorText().GetText(),
                 "the maximum number of records have been reached for this database table.");
    CEventDefinition more;
    EXPECT_FALSE(events.WriteRecordToDatabase(&more, id, 0));
    ASSERT_TRUE(events.DeleteRecordFromDatabase(17));
    Write(events, more);
    EXPECT_EQ(more.GetRecordID(), 17);

    // States stop at 65535.
    m_db.Pg().Exec("INSERT INTO STATES (PROJECTID, IDRECORD) VALUES (1, 65535)");
    QtDbTblStateDefinitions states;
    Open(states);
    EXPECT_TRUE(states.IsIdsWrapped());
}

TEST_F(QtWorkflowTablesTest, WholeTablesCopyWithTheirIdsAndParents) {
    CItemWithDBRecordIdAndParentIdList rows;
    {
        CQtDbTblLinkWorkflow source;
        Open(source, 1);
        ASSERT_TRUE(source.ReadAllRecordsIntoList(rows));
        EXPECT_EQ(rows.GetCount(), 0) << "an empty table reads nothing";
        CLinkWorkflowBehavior a(kLinkRelationParentRestricts, 1);
        CLinkWorkflowBehavior b(kLinkRelationChildOrder, 2);
        Write(source, a, 2001);
        Write(source, b, 2002);
        ASSERT_TRUE(m_db.Pg().Exec("UPDATE LINKWRKFLW SET IDRECORD = 40 WHERE IDRECORD = 2"));
        ASSERT_TRUE(source.ReadAllRecordsIntoList(rows));
    }
    ASSERT_EQ(rows.GetCount(), 2);
    ASSERT_EQ(rows.GetParentIdCount(), 2);

    CQtDbTblLinkWorkflow target;
    Open(target, 2);
    target.SetInsertWithGivenID(true);
    ASSERT_TRUE(target.WriteAllRecordsFromList(rows)) << target.GetLastErrorText().GetText();
    EXPECT_EQ(Query("SELECT IDRECORD, LinkDefID, LinkRltn, LinkOption FROM LINKWRKFLW "
                    "WHERE PROJECTID = 2 ORDER BY 1"),
              "1|2001|1|1\n40|2002|3|2");
    // The counter moved past the copied ids.
    CLinkWorkflowBehavior after;
    Write(target, after, 2001);
    EXPECT_EQ(after.GetRecordID(), 41);

    // Behaviours without their definition ids are not written.
    CItemWithDBRecordIdAndParentIdList orphans;
    orphans.AddItem(std::make_unique<CLinkWorkflowBehavior>(kLinkRelationChildOrder, 1));
    EXPECT_FALSE(target.WriteAllRecordsFromList(orphans));

    // Definitions copy without parents.
    CQtDbTblLinkDefinition definitions;
    Open(definitions, 1);
    CLinkDefinition definition;
    definition.SetName(CNBString("Duplicate"));
    Write(definitions, definition);
    CItemWithDBRecordIdAndParentIdList definitionRows;
    ASSERT_TRUE(definitions.ReadAllRecordsIntoList(definitionRows));
    EXPECT_EQ(definitionRows.GetParentIdCount(), 0);
    CQtDbTblLinkDefinition definitionTarget;
    Open(definitionTarget, 2);
    definitionTarget.SetInsertWithGivenID(true);
    ASSERT_TRUE(definitionTarget.WriteAllRecordsFromList(definitionRows));
    EXPECT_EQ(Query("SELECT PROJECTID, IDRECORD, LinkName FROM LINKDFNTN ORDER BY 1"),
              "1|2001|Duplicate\n2|2001|Duplicate");
}

}  // namespace qt_workflow_test

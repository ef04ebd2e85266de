/*
 * Writes records through the workflow and link tables, then compares what comes back, either
 * through the table itself or from the closed files on disk. The template helpers take a table
 * class and build their own database, so no case leans on rows left by another. The last argument
 * of a write is its context: link behaviours, link items and link history take their parent from
 * it, while states, events and transitions take theirs from the record type. Checks on the stored
 * form flush and close the table first, then read the fixed-width rows from the .NBT file and
 * follow memo fields into the .FPT file.
 */
#include "serverbase/codebase/cb_workflow_tables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "common/test_support.h"
#include "serverbase/codebase/cb_table_test_support.h"

namespace nb_workflow_tables_test {

using namespace nb_cbtable_test;
using nb_table_test::GetLe;

// Packed with the first character highest, the four characters are 0x64666374, or 1684431732 in
// decimal. That is the text the stored rows below expect for a defect, right-aligned in ten
// characters.
constexpr int32_t kDefect = kWorkflowRecordTypeDefect;  // 'dfct'

// The table class selects the layout to check; the label is the table's stored name, handed on to
// the two checks that go through the columns.
template <class Table>
void ExpectLayout(const char* label) {
    nb_cbtable_test::ExpectGoldenLayout<Table>();
    nb_cbtable_test::ExpectColumnsMatchDescription<Table>(label);
    ExpectEveryColumnWalked<Table>(label);
}

TEST(CbWorkflowTablesLayoutTest, TablesMatchTheirTranscribedLayoutsAndMemberLists) {
    ExpectLayout<CbDbTblStateDefinitions>("STATES");
    ExpectLayout<CbDbTblEventDefinitions>("EVENTS");
    ExpectLayout<CbDbTblTransitions>("TRANSITION");
    ExpectLayout<CCbDbTblLinkDefinition>("LINKDFNTN");
    ExpectLayout<CCbDbTblLinkWorkflow>("LINKWRKFLW");
    ExpectLayout<CCbDbTblLinks>("LINKS");
    ExpectLayout<CCbDbTblLinkItem>("LINKITEM");
    ExpectLayout<CCbDbTblLinkHistory>("LINKHISTRY");
}

// The "range minimum maximum" lines of the transcription, by table.
std::map<std::string, std::pair<int64_t, int64_t>> TranscribedRanges() {
    // A file that cannot be opened gives no lines, so the map comes back empty and the caller's
    // check on its size fails instead of the ranges being passed over.
    std::ifstream in(std::filesystem::path(NB_TABLE_LAYOUTS_DIR) / "workflow.txt");
    std::map<std::string, std::pair<int64_t, int64_t>> ranges;
    std::string line;
    std::string table;
    // Lines that start with some other word are skipped, and a blank line leaves word empty and is
    // skipped too.
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string word;
        words >> word;
        if (word == "table") {
            // The name stays in force until the next "table" line, so a range is filed under the
            // table last named above it.
            words >> table;
        } else if (word == "range") {
            // Indexing creates the entry, so a table without a "range" line has none in the map.
            words >> ranges[table].first >> ranges[table].second;
        }
    }
    return ranges;
}

// A table hands out its first id at its minimum, refuses a given id below
// it, and after a given id at its maximum wraps back to the minimum.
template <class Table>
void ExpectRecordIdRange(int64_t minimum, int64_t maximum) {
    // Serves just to name the table in the failure trace, since the tests call this helper for
    // several tables in a row.
    Table probe;
    SCOPED_TRACE(probe.GetTableName().GetText());
    NativeDatabase db;
    Table table;
    CreateIn(db, table);
    typename Table::Record first;
    int32_t id = 0;
    ASSERT_TRUE(table.WriteRecordToDatabase(&first, id, 1));
    EXPECT_EQ(id, minimum);

    // From here the write takes the id the record carries instead of handing one out, which is how
    // both ends of the range are reached without filling the table.
    table.SetInsertWithGivenID(true);
    typename Table::Record below;
    below.SetRecordID(static_cast<int32_t>(minimum - 1));
    EXPECT_FALSE(table.WriteRecordToDatabase(&below, id, 1));
    EXPECT_STREQ(table.GetLastErrorText().GetText(),
                 "the Record ID is below the minimum allowed value");
    typename Table::Record last;
    // The maximum itself is allowed. Storing it also moves the numbering to its end, so the next
    // id handed out has to wrap.
    last.SetRecordID(static_cast<int32_t>(maximum));
    ASSERT_TRUE(table.WriteRecordToDatabase(&last, id, 1)) << table.GetLastErrorText().GetText();
    // Back to handed-out ids; otherwise the next write would take the id of an unnumbered record
    // instead of showing the wrap.
    table.SetInsertWithGivenID(false);

    typename Table::Record next;
    ASSERT_TRUE(table.WriteRecordToDatabase(&next, id, 1));
    // The minimum is still held by the first record, so the wrap lands one above it. For events,
    // with ids 1 to 1000: the first record gets 1, a given 0 is refused, a given 1000 is stored,
    // and the next record gets 2.
    EXPECT_EQ(id, minimum + 1);
    EXPECT_TRUE(table.IsIdsWrapped());
}

TEST(CbWorkflowTablesIdTest, NarrowedRangesHoldAtBothEnds) {
    const auto ranges = TranscribedRanges();
    // Exactly three tables carry a range line. A dropped or extra line stops the test here, before
    // at() would throw on a name that is absent.
    ASSERT_EQ(ranges.size(), 3u);
    ExpectRecordIdRange<CbDbTblStateDefinitions>(ranges.at("STATES").first,
                                                 ranges.at("STATES").second);
    ExpectRecordIdRange<CbDbTblEventDefinitions>(ranges.at("EVENTS").first,
                                                 ranges.at("EVENTS").second);
    ExpectRecordIdRange<CCbDbTblLinkDefinition>(ranges.at("LINKDFNTN").first,
                                                ranges.at("LINKDFNTN").second);
    // The others keep the whole positive range.
    ExpectRecordIdRange<CbDbTblTransitions>(1, 2147483647);
    // The maximum here is the largest int32_t, so the id after it has to wrap to 2; counting one
    // further would overflow.
    ExpectRecordIdRange<CCbDbTblLinkItem>(1, 2147483647);
}

// Fills the whole id range of the events, so the refusal comes from having no id left and not from
// a bad record.
TEST(CbWorkflowTablesIdTest, AFullEventTableRefusesTheNextEventAndReusesADeletedId) {
    NativeDatabase db;
    CbDbTblEventDefinitions events;
    CreateIn(db, events);
    int32_t id = 0;
    // Ids are handed out in order from 1, so the loop ends with 1 to 1000 all taken.
    for (int32_t i = 1; i <= 1000; ++i) {
        CEventDefinition event;
        ASSERT_TRUE(events.WriteRecordToDatabase(&event, id, 0));
        ASSERT_EQ(id, i);
    }
    CEventDefinition more;
    EXPECT_FALSE(events.WriteRecordToDatabase(&more, id, 0));
    EXPECT_STREQ(events.GetLastErrorText().GetText(),
                 "the maximum number of records have been reached for this database table.");
    // The refused write must leave no row behind.
    EXPECT_EQ(events.RecordCount(), 1000);

    // Makes 417 the one free id in the range. The next write has to search for it, because the ids
    // on both sides of it are still taken.
    ASSERT_TRUE(events.DeleteRecordFromDatabase(417));
    ASSERT_TRUE(events.WriteRecordToDatabase(&more, id, 0));
    EXPECT_EQ(id, 417);
    // 1000 again and not 1001: the deleted row is not counted beside the one that took over its
    // id.
    EXPECT_EQ(events.RecordCount(), 1000);
}

// Writes the record (a new id) with the context, reads the row back into a
// fresh record and compares the two wire forms: every stored member must
// come back, in its own place.
template <class Table>
void ExpectRoundTrip(typename Table::Record& record, int32_t context) {
    Table probe;
    SCOPED_TRACE(probe.GetTableName().GetText());
    NativeDatabase db;
    Table table;
    CreateIn(db, table);
    int32_t id = 0;
    ASSERT_TRUE(table.WriteRecordToDatabase(&record, id, context))
        << table.GetLastErrorText().GetText();
    // The write reports the new id through its argument. The record takes it over because the row
    // read back carries it, and the seek below looks for it.
    record.SetRecordID(id);

    // Another class writes nothing.
    CItemWithDBRecordId other;
    // A record that is not of the table's own class must be refused in both directions. The seek
    // that follows uses the id kept in the record, so it does not depend on what this refused
    // write does to id.
    EXPECT_FALSE(table.WriteRecordToDatabase(&other, id, context));
    EXPECT_FALSE(table.ReadCurrentRecord(&other));

    bool found = false;
    // The two answers differ in meaning: the return value says that the seek could run, found says
    // whether a row has the id. A seek that finds nothing still returns true, as the parent seeks
    // further down show.
    ASSERT_TRUE(table.SeekByRecordID(record.GetRecordID(), found));
    ASSERT_TRUE(found);
    typename Table::Record back;
    ASSERT_TRUE(table.ReadCurrentRecord(&back));
    CNBReqBuffer written;
    CNBReqBuffer read;
    CNBReqBuffer fresh;
    ASSERT_TRUE(record.WriteMembersToReqBuffer(written));
    ASSERT_TRUE(back.WriteMembersToReqBuffer(read));
    // The bytes of an untouched record are the yardstick for the last check: a case that left the
    // members at their defaults would compare equal even if the table stored nothing.
    ASSERT_TRUE(typename Table::Record().WriteMembersToReqBuffer(fresh));
    EXPECT_EQ(NBBodyBytes(read), NBBodyBytes(written));
    EXPECT_NE(NBBodyBytes(fresh), NBBodyBytes(written)) << "the case sets no member";
}

// Keeps the order given, along with zeros and duplicates, because the tables store these lists as
// text in list order.
void AddIds(CAdvDynamicArray& list, std::initializer_list<int32_t> ids) {
    for (int32_t id : ids) {
        list.AppendItem(static_cast<uint32_t>(id));
    }
}

// The values are picked to differ from a fresh record, and each parent id set on a child record
// repeats the context its write is given.
TEST(CbWorkflowTablesRowTest, EveryTableReadsBackWhatItWrote) {
    CStateDefinition state;
    state.SetRecordType(kDefect);
    state.SetName("Awaiting Review");
    state.SetDescription("Fixed, waiting for a second look");
    state.SetActive(false);
    state.SetOrder(4);
    state.SetStateAttribute(kStateAttributeClosed);
    state.SetOnlyAssignedUsers(true);
    // A negative rule has to survive as well; its column is two characters wide, just enough for
    // "-1".
    state.SetMultiAssignRule(-1);
    ExpectRoundTrip<CbDbTblStateDefinitions>(state, 0);

    CEventDefinition event;
    event.SetRecordType(kDefect);
    event.SetName("Verify");
    event.SetDescription("Confirm the fix");
    event.SetOrder(2);
    event.SetInformational(true);
    event.SetAllowAttachments(true);
    event.SetTimeTracking(true);
    event.SetTimeTrackingOption(kTimeTrackingLast);
    event.SetAssignmentEffect(kAssignEffectClears);
    // The 0 in the middle must come back as an id of its own and must not end the list.
    AddIds(event.GetResultingStates(), {3, 0, 7});
    event.SetQuickLinkIconPath("icons/verify.png");
    // The length is spelled out because the bytes contain zeros: built from the literal alone, the
    // string would stop at the first zero and hold 4 bytes instead of 9.
    const std::string icon("\x89PNG\0\0\x01\xff\0", 9);
    // The buffer must have its full size before the copy, which writes straight into it.
    event.GetIcon().Allocate(static_cast<int32_t>(icon.size()));
    std::copy(icon.begin(), icon.end(), event.GetIcon().GetData());
    event.GetIcon().SetName("verify.png");
    event.SetIncludeEventIcon(false);
    event.SetIncludeInReleaseNotes(true);
    ExpectRoundTrip<CbDbTblEventDefinitions>(event, 0);

    CTransition transition;
    transition.SetRecordType(kDefect);
    transition.SetStateId(5);
    transition.SetDefault(true);
    AddIds(transition.GetAllowedEvents(), {1, 2, 9});
    AddIds(transition.GetPriorities(), {7, 3});
    ExpectRoundTrip<CbDbTblTransitions>(transition, 0);

    CLinkDefinition definition;
    definition.SetOrder(3);
    definition.SetName(CNBString("Duplicate"));
    definition.SetDescription(CNBString("Issues that report the same fault"));
    definition.GetBehaviors().SetHasParent(true);
    definition.SetActive(false);
    ExpectRoundTrip<CCbDbTblLinkDefinition>(definition, 0);

    CLinkWorkflowBehavior behaviour(kLinkRelationChildOrder, 5);
    behaviour.SetLinkDefinitionID(2001);  // the write's context
    ExpectRoundTrip<CCbDbTblLinkWorkflow>(behaviour, 2001);

    CLink link;
    link.SetDefinitionID(2001);
    link.SetBroken(true);
    link.SetComment("Split from #12");
    ExpectRoundTrip<CCbDbTblLinks>(link, 0);

    CLinkedItem item(kDefect, 42);
    // The same number as the context of the write. The row stores the context as its parent, so
    // another link id here would not match the record read back.
    item.SetLinkId(12);
    item.SetOrder(1);
    ExpectRoundTrip<CCbDbTblLinkItem>(item, 12);

    CLinkHistoryItem entry;
    entry.SetLinkId(12);
    entry.SetOrder(2);
    entry.SetDate(Stamp());
    entry.SetFirstName("Ann");
    entry.SetLastName("Berg");
    entry.SetInfo("Item added");
    ExpectRoundTrip<CCbDbTblLinkHistory>(entry, 12);
}

// The bytes of the memo whose M field starts at offset in the record: its
// 10-digit first block, and at block x 64 of the memo file a big-endian type
// and length before the bytes.
std::string StoredMemo(const std::string& memoPath, const std::string& record, size_t offset) {
    // Ten characters, right-aligned, hold the block number in decimal.
    const std::string field = record.substr(offset, 10);
    // An all-blank field means that the row has no memo. It must be answered before the
    // conversion, as std::stoul throws when it finds no digits.
    if (field.find_first_not_of(' ') == std::string::npos) {
        return "";
    }
    const size_t block = std::stoul(field);
    const std::string memo = ReadWholeFile(memoPath);
    // Block 8, for example, starts at byte 512 of the memo file.
    const size_t at = block * 64;
    size_t length = 0;
    // Bytes 0 to 3 of the block are the type and are skipped; bytes 4 to 7 are the length, highest
    // byte first. The bytes 00 00 01 2C give 1 x 256 + 44 = 300.
    for (size_t i = 4; i < 8; ++i) {
        // The cast keeps a byte of 0x80 or more from being sign-extended where char is signed,
        // which would set all the higher bits of the length.
        length = (length << 8) | static_cast<uint8_t>(memo[at + i]);
    }
    // The text starts after the 8 header bytes. It is cut by length, not at a zero, so that binary
    // memos come out whole.
    return memo.substr(at + 8, length);
}

TEST(CbWorkflowTablesRowTest, RowsAreStoredInTheFileForm) {
    NativeDatabase db;
    {
        CbDbTblStateDefinitions states;
        // Stored in the first column of the row, where the expected text has a 3. The tables in
        // the blocks below set no project and store 0.
        states.SetProjectID(3);
        CreateIn(db, states);
        CStateDefinition s;
        s.SetName("A state name longer than thirty-two characters");
        s.SetActive(false);
        s.SetOrder(4);
        s.SetStateAttribute(kStateAttributeClosed);
        s.SetOnlyAssignedUsers(true);
        s.SetMultiAssignRule(-1);
        int32_t id = 0;
        ASSERT_TRUE(states.WriteRecordToDatabase(&s, id, 0));
        // The row must be in the file, and the table closed, before the test opens the same file
        // by itself.
        states.Flush();
        states.CloseTable();
        const std::vector<std::string> rows = StoredRecords(db.Path("STATES.NBT"));
        ASSERT_EQ(rows.size(), 1u);
        // In row order: the blank deletion flag, project 3, id 1, the record type, the name cut to
        // its 32 characters, an empty description of 255, then the flags and numbers. The record
        // type was never set on s, so 1684431732 is what a new state definition starts with.
        EXPECT_EQ(rows[0], " " + Right("3", 10) + Right("1", 10) + Right("1684431732", 10) +
                               "A state name longer than thirty-" + std::string(255, ' ') + "N" +
                               Right("4", 10) + Right("2", 2) + "Y" + "-1");
    }
    {
        // A link's items and history take their parent from the context,
        // -1 like any other.
        CCbDbTblLinkItem items;
        CreateIn(db, items);
        CLinkedItem item(kDefect, 42);
        item.SetOrder(0);
        int32_t id = 0;
        ASSERT_TRUE(items.WriteRecordToDatabase(&item, id, -1));
        items.Flush();
        items.CloseTable();
        const std::vector<std::string> rows = StoredRecords(db.Path("LINKITEM.NBT"));
        ASSERT_EQ(rows.size(), 1u);
        // In row order: project 0, id 1, parent -1 from the context, order 0, then the record type
        // and record id 42 given to the constructor. The stored -1 shows that a negative context
        // is not turned into 0 or a blank.
        EXPECT_EQ(rows[0], " " + Right("0", 10) + Right("1", 10) + Right("-1", 10) +
                               Right("0", 10) + Right("1684431732", 10) + Right("42", 10));
    }
    {
        CCbDbTblLinkHistory history;
        CreateIn(db, history);
        CLinkHistoryItem entry;
        entry.SetOrder(1);
        entry.SetFirstName("Ann");
        entry.SetInfo("Initial Creation");
        int32_t id = 0;
        ASSERT_TRUE(history.WriteRecordToDatabase(&entry, id, 12));
        // An unset date is stored blank and reads back unset.
        ASSERT_TRUE(history.Top());
        CLinkHistoryItem back;
        // Set beforehand so that a read which merely left the date alone would fail; the blank
        // column must actively clear it.
        back.SetDate(Stamp());
        ASSERT_TRUE(history.ReadCurrentRecord(&back));
        EXPECT_FALSE(back.GetDate().IsSet());
        EXPECT_EQ(back.GetLinkId(), 12);
        history.Flush();
        history.CloseTable();
        const std::vector<std::string> rows = StoredRecords(db.Path("LINKHISTRY.NBT"));
        ASSERT_EQ(rows.size(), 1u);
        // The 8 blanks are the unset date and the 32 blanks after "Ann" the last name that was
        // never given; the row keeps its full width whatever is missing.
        EXPECT_EQ(rows[0], " " + Right("0", 10) + Right("1", 10) + Right("12", 10) +
                               Right("1", 10) + std::string(8, ' ') + Pad("Ann", 32) +
                               std::string(32, ' ') + Pad("Initial Creation", 255));
    }
}

// A distinct value in every column, so two columns swapped fail; flags take
// further rows, each flag its own pattern of Y and N over the rows.
TEST(CbWorkflowTablesRowTest, EveryColumnIsStoredInItsOwnPlace) {
    // Returns a setter to be run later on the record. It captures by value because the parameters
    // are gone by the time the setter is called.
    const auto eventFlags = [](bool active, bool inform, bool attach, bool track, bool icon,
                               bool notes) {
        return [=](CEventDefinition& e) {
            e.SetActive(active);
            e.SetInformational(inform);
            e.SetAllowAttachments(attach);
            e.SetTimeTracking(track);
            e.SetIncludeEventIcon(icon);
            e.SetIncludeInReleaseNotes(notes);
        };
    };
    // Takes the flags in the same order as eventFlags, so one argument list describes both the
    // record and its expected columns. An order changed in one of the two has to be changed in the
    // other.
    const auto storedEventFlags = [&](bool active, bool inform, bool attach, bool track, bool icon,
                                      bool notes) {
        return StoredFlags({{"Active", active},
                            {"Inform", inform},
                            {"AllowAttch", attach},
                            {"TimeTrk", track},
                            {"IncEvtIcon", icon},
                            {"EvtIncRel", notes}});
    };
    const std::string icon("\x89PNG\0\0\x01\xff\0", 9);
    auto event = storedEventFlags(true, false, true, false, true, false);
    // merge adds the entries whose key is not yet present. The flag columns are already in the map
    // and none is named again here, so the first row ends up with both sets.
    event.merge(std::map<std::string, std::optional<std::string>>{
        {"EntityType", Right("1684431732", 10)},
        {"Name", Pad("Verify", 32)},
        {"Desc", Pad("Confirm the fix", 255)},
        {"Order", Right(2, 10)},
        {"TimeTrkOpt", " 2"},
        {"AssignEff", " 3"},
        {"RsltStates", "3 0 7"},
        {"QkLinkIcon", Pad("icons/verify.png", 255)},
        {"EventIcon", icon},
        {"EvtIconNm", Pad("verify.png", 255)}});
    // Over the three rows the flags read YNN, NYN, YYN, NNY, YNY and NYY, from Active to
    // EvtIncRel. These are the six patterns of three letters that are not all alike, and two rows
    // could tell no more than four flags apart. A seventh flag would need a fourth row.
    ExpectStoredColumns<CbDbTblEventDefinitions>({
        {[&](CEventDefinition& e) {
             e.SetRecordType(kDefect);
             e.SetName("Verify");
             e.SetDescription("Confirm the fix");
             e.SetOrder(2);
             eventFlags(true, false, true, false, true, false)(e);
             e.SetTimeTrackingOption(kTimeTrackingLast);
             e.SetAssignmentEffect(kAssignEffectClears);
             AddIds(e.GetResultingStates(), {3, 0, 7});
             e.SetQuickLinkIconPath("icons/verify.png");
             e.GetIcon().Allocate(static_cast<int32_t>(icon.size()));
             std::copy(icon.begin(), icon.end(), e.GetIcon().GetData());
             e.GetIcon().SetName("verify.png");
         },
         event},
        {eventFlags(false, true, true, false, false, true),
         storedEventFlags(false, true, true, false, false, true)},
        {eventFlags(false, false, false, true, true, true),
         storedEventFlags(false, false, false, true, true, true)},
    });

    ExpectStoredColumns<CbDbTblTransitions>({
        {[](CTransition& t) {
             t.SetRecordType(kDefect);
             t.SetStateId(5);
             t.SetDefault(true);
             AddIds(t.GetAllowedEvents(), {1, 2, 9});
             AddIds(t.GetPriorities(), {7, 3});
         },
         {{"EntityType", Right("1684431732", 10)},
          {"StateRecID", Right(5, 10)},
          {"IsDefault", "Y"},
          {"EventIDs", "1 2 9"},
          {"RsltStPrty", "7 3"}}},
    });

    // Two flags need two rows: LinkParent reads Y then N, LinkActive N then Y, so neither can
    // stand in for the other.
    const auto linkFlags = [](bool parent, bool active) {
        return [=](CLinkDefinition& d) {
            d.GetBehaviors().SetHasParent(parent);
            d.SetActive(active);
        };
    };
    ExpectStoredColumns<CCbDbTblLinkDefinition>({
        {[&](CLinkDefinition& d) {
             d.SetOrder(3);
             d.SetName(CNBString("Duplicate"));
             d.SetDescription(CNBString("Issues that report the same fault"));
             linkFlags(true, false)(d);
         },
         {{"LinkOrder", Right(3, 10)},
          {"LinkName", Pad("Duplicate", 32)},
          {"LinkCommnt", Pad("Issues that report the same fault", 255)},
          {"LinkParent", "Y"},
          {"LinkActive", "N"}}},
        {linkFlags(false, true), StoredFlags({{"LinkParent", false}, {"LinkActive", true}})},
    });

    ExpectStoredColumns<CCbDbTblLinkWorkflow>({
        {[](CLinkWorkflowBehavior& b) {
             // Replaces the whole behaviour in order to set its relation and option through the
             // constructor, so the definition id has to be set after it or it would be lost.
             b = CLinkWorkflowBehavior(kLinkRelationChildOrder, 5);
             b.SetLinkDefinitionID(2001);
         },
         {{"LkDefID", Right(2001, 10)}, {"LinkRltn", Right(3, 5)}, {"LinkOption", Right(5, 5)}},
         2001},
    });

    ExpectStoredColumns<CCbDbTblLinks>({
        {[](CLink& l) {
             l.SetDefinitionID(2001);
             // The record takes a flag but the column holds a number: broken is stored as status
             // 2.
             l.SetBroken(true);
             l.SetComment("Split from #12");
         },
         {{"LinkDefID", Right(2001, 10)},
          {"LinkStatus", Right(2, 5)},
          {"LinkCommnt", Pad("Split from #12", 255)}}},
    });
}

// 699 ids of four digits and "10" fill 3497 characters; "1234" would end
// at 3502, so a cut on the text at 3500 would leave "12", another state.
TEST(CbWorkflowTablesRowTest, TransitionListsAreCutAfterTheLastWholeId) {
    // Both lists get the same ids, since each has a column of its own and each must be cut in the
    // same way.
    NativeDatabase db;
    CbDbTblTransitions transitions;
    CreateIn(db, transitions);
    CTransition t;
    std::string kept;
    for (int32_t i = 0; i < 699; ++i) {
        t.GetAllowedEvents().AppendItem(1000u);
        t.GetPriorities().AppendItem(1000u);
        kept += i == 0 ? "1000" : " 1000";
    }
    kept += " 10";
    // The 10 still fits, as 3494 + 3 = 3497. After 1234 is refused, the 5 would fit again at 3499,
    // but it must be dropped too: what is stored is the unbroken start of the list, not a
    // selection from it.
    AddIds(t.GetAllowedEvents(), {10, 1234, 5});
    AddIds(t.GetPriorities(), {10, 1234, 5});
    ASSERT_EQ(kept.size(), 3497u);
    int32_t id = 0;
    ASSERT_TRUE(transitions.WriteRecordToDatabase(&t, id, 0));

    ASSERT_TRUE(transitions.Top());
    CTransition back;
    ASSERT_TRUE(transitions.ReadCurrentRecord(&back));
    for (const CAdvDynamicArray* list :
         {static_cast<const CAdvDynamicArray*>(&back.GetAllowedEvents()),
          static_cast<const CAdvDynamicArray*>(&back.GetPriorities())}) {
        // The 699 ids from the loop plus the 10.
        ASSERT_EQ(list->GetCount(), 700);
        int32_t last = 0;
        // Items are counted from 1, so 700 is the last one.
        list->GetItem(700, &last);
        EXPECT_EQ(last, 10);
    }
    transitions.Flush();
    transitions.CloseTable();
    const std::vector<std::string> rows = StoredRecords(db.Path("TRANSITION.NBT"));
    ASSERT_EQ(rows.size(), 1u);
    // EventIDs and RsltStPrty follow the deletion flag and 41 bytes of
    // ProjectID, idRecord, EntityType, StateRecID and IsDefault.
    EXPECT_EQ(StoredMemo(db.Path("TRANSITION.FPT"), rows[0], 42), kept);
    // The second memo field starts 10 characters after the first, the width of one block number.
    EXPECT_EQ(StoredMemo(db.Path("TRANSITION.FPT"), rows[0], 52), kept);
}

// Image data is binary, so its length has to come from the stored size; a zero byte may not end it
// or be trimmed away.
TEST(CbWorkflowTablesRowTest, AnEventIconKeepsEveryByteZerosIncluded) {
    const struct {
        const char* label;
        std::string bytes;
        const char* name;
    } cases[] = {
        {"zeros inside and at the ends", std::string("\0\x89PNG\r\n\0\0\x1a\xff\0", 12), "a.png"},
        {"only zeros", std::string(70, '\0'), "blank.png"},  // more than one memo block
        {"no image", std::string(), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        NativeDatabase db;
        CbDbTblEventDefinitions events;
        CreateIn(db, events);
        CEventDefinition event;
        // With no bytes the image is never allocated, so this case is an event whose icon was left
        // untouched.
        if (!c.bytes.empty()) {
            event.GetIcon().Allocate(static_cast<int32_t>(c.bytes.size()));
            std::copy(c.bytes.begin(), c.bytes.end(), event.GetIcon().GetData());
        }
        event.GetIcon().SetName(c.name);
        int32_t id = 0;
        ASSERT_TRUE(events.WriteRecordToDatabase(&event, id, 0));

        ASSERT_TRUE(events.Top());
        CEventDefinition back;
        ASSERT_TRUE(events.ReadCurrentRecord(&back));
        const CNBBitmap& image = back.GetIcon();
        // Built from pointer and size so that zero bytes take part in the comparison; as C text,
        // the first case would be empty.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(image.GetData()),
                              static_cast<size_t>(image.GetSize())),
                  c.bytes);
        EXPECT_STREQ(image.GetName().GetText(), c.name);
        events.Flush();
        events.CloseTable();
        // EventIcon follows 600 bytes: the deletion flag, ProjectID to
        // AssignEff (335), RsltStates (10) and QkLinkIcon (255).
        const std::vector<std::string> rows = StoredRecords(db.Path("EVENTS.NBT"));
        ASSERT_EQ(rows.size(), 1u);
        // The 335 + 10 + 255 = 600 bytes of columns come after the one-byte deletion flag, which
        // puts this field at 601. The event without an image must yield the empty string here.
        EXPECT_EQ(StoredMemo(db.Path("EVENTS.FPT"), rows[0], 601), c.bytes);
    }
}

// Rows of parents 7 and 8 interleaved, the first row of 7 and every row of 9
// marked deleted: the seek finds exactly the live rows of its parent, and
// each reads back that parent. A child table takes its parent from the
// write's context, a workflow table from the record's type.
template <class Table>
void ExpectParentSeeks(const std::function<void(typename Table::Record&, int32_t)>& setParent,
                       const std::function<int32_t(typename Table::Record&)>& parentOf,
                       bool fromContext) {
    Table probe;
    SCOPED_TRACE(probe.GetTableName().GetText());
    NativeDatabase db;
    CTblMgr manager;
    manager.SetTableObject(std::make_unique<Table>(), 0, false);
    ASSERT_TRUE(manager.Initialize(&db.Manager()));
    ASSERT_TRUE(manager.CreateTable());
    int32_t firstId = 0;
    for (int32_t parent : {7, 8, 7, 9, 8, 7, 9}) {
        typename Table::Record r;
        // For the child tables the record is left without a parent, so the parent read back later
        // can come from nowhere but the context.
        if (!fromContext) {
            setParent(r, parent);
        }
        int32_t id = 0;
        ASSERT_TRUE(manager.WriteRecordToDatabase(&r, id, fromContext ? parent : 0));
        // Keeps the first id handed out. Rows are addressed as offsets from it because a table
        // with a narrowed range need not start at 1.
        firstId = firstId == 0 ? id : firstId;
    }
    // By offset the parents are 7, 8, 7, 9, 8, 7, 9. Deleting 0, 3 and 6 takes the first row of 7
    // and both rows of 9, leaving offsets 2 and 5 for parent 7 and 1 and 4 for parent 8.
    for (int32_t offset : {0, 3, 6}) {
        ASSERT_TRUE(manager.DeleteRecordFromDatabase(firstId + offset));
    }

    // Walks one parent's rows as callers are meant to: one seek to the first, then seeks to the
    // next until found turns false. Finding no row is not a failure, so both seeks must return
    // true throughout.
    const auto idsOf = [&](int32_t parent) {
        std::vector<int32_t> ids;
        bool found = false;
        EXPECT_TRUE(manager.SeekByParentID(parent, found));
        while (found) {
            ids.push_back(manager.GetRecordID());
            typename Table::Record r;
            // Reading the row between two seeks must not move the position, or the walk would skip
            // or repeat rows.
            EXPECT_TRUE(manager.ReadCurrentRecord(&r));
            EXPECT_EQ(parentOf(r), parent);
            EXPECT_TRUE(manager.SeekToNextByParentID(parent, found));
        }
        return ids;
    };
    EXPECT_EQ(idsOf(7), (std::vector<int32_t>{firstId + 2, firstId + 5}));
    EXPECT_EQ(idsOf(8), (std::vector<int32_t>{firstId + 1, firstId + 4}));
    // Parent 9 has nothing but deleted rows and parent 10 never had a row; both must look the same
    // to the caller.
    EXPECT_EQ(idsOf(9), std::vector<int32_t>{});
    EXPECT_EQ(idsOf(10), std::vector<int32_t>{});
}

TEST(CbWorkflowTablesSeekTest, ParentSeeksPassOverDeletedRowsAndOtherParents) {
    // Generic lambdas, because the three workflow tables have different record classes that share
    // these two calls. The parent numbers 7 to 9 are stored as record types here.
    const auto setType = [](auto& r, int32_t p) { r.SetRecordType(p); };
    const auto typeOf = [](auto& r) { return r.GetRecordType(); };
    // Fills the setter's place for the child tables, where the helper does not call it.
    const auto none = [](auto&, int32_t) {};
    ExpectParentSeeks<CbDbTblStateDefinitions>(setType, typeOf, false);
    ExpectParentSeeks<CbDbTblEventDefinitions>(setType, typeOf, false);
    ExpectParentSeeks<CbDbTblTransitions>(setType, typeOf, false);
    ExpectParentSeeks<CCbDbTblLinkWorkflow>(
        none, [](CLinkWorkflowBehavior& r) { return r.GetLinkDefinitionID(); }, true);
    ExpectParentSeeks<CCbDbTblLinkItem>(
        none, [](CLinkedItem& r) { return r.GetLinkId(); }, true);
    ExpectParentSeeks<CCbDbTblLinkHistory>(
        none, [](CLinkHistoryItem& r) { return r.GetLinkId(); }, true);
}

TEST(CbWorkflowTablesSeekTest, TablesWithoutAParentTagHaveNoParentSeek) {
    NativeDatabase db;
    CCbDbTblLinks links;
    CreateIn(db, links);
    CLink link;
    int32_t id = 0;
    ASSERT_TRUE(links.WriteRecordToDatabase(&link, id, 0));
    // Starts as true to show that the refused seek sets it to false itself, so that a loop running
    // on found would not start.
    bool found = true;
    EXPECT_FALSE(links.SeekByParentID(0, found));
    EXPECT_FALSE(found);
    CCbDbTblLinkDefinition definitions;
    CreateIn(db, definitions);
    EXPECT_FALSE(definitions.SeekToNextByParentID(0, found));
}

// The row of order 0 agrees with a new item and leaves it unmodified; the row of order 3 does not,
// so reading it must mark the item.
TEST(CbWorkflowTablesRowTest, AStoredOrderOtherThanTheRecordsMarksItModified) {
    NativeDatabase db;
    CCbDbTblLinkItem items;
    CreateIn(db, items);
    for (int32_t order : {0, 3}) {
        CLinkedItem item(kDefect, order);
        item.SetOrder(order);
        int32_t id = 0;
        ASSERT_TRUE(items.WriteRecordToDatabase(&item, id, 1));
    }
    bool found = false;
    ASSERT_TRUE(items.SeekByParentID(1, found));
    // The expected marks follow the order of writing, 0 and then 3, which is also the order in
    // which the seek visits the rows.
    for (const bool modified : {false, true}) {
        ASSERT_TRUE(found);
        // A new item for each row, so that the stored order is compared with a default one and not
        // with the order read before.
        CLinkedItem fresh;
        ASSERT_TRUE(items.ReadCurrentRecord(&fresh));
        EXPECT_EQ(fresh.IsModified(), modified) << "order " << fresh.GetOrder();
        ASSERT_TRUE(items.SeekToNextByParentID(1, found));
    }
}

TEST(CbWorkflowTablesRowTest, ALinkReadGivesItsIdToItsItemsAndItsStatus) {
    NativeDatabase db;
    CCbDbTblLinks links;
    CreateIn(db, links);
    CLink stored;
    stored.SetBroken(true);
    int32_t id = 0;
    ASSERT_TRUE(links.WriteRecordToDatabase(&stored, id, 0));
    ASSERT_TRUE(links.Top());
    CLink back;
    // The items are attached before the read and are given no link id, so the ids checked below
    // have to be handed down as the row is read.
    back.SetParent(std::make_unique<CLinkedItem>(kDefect, 1));
    back.AddChild(std::make_unique<CLinkedItem>(kDefect, 2));
    ASSERT_TRUE(links.ReadCurrentRecord(&back));
    EXPECT_EQ(back.GetRecordID(), id);
    EXPECT_EQ(back.GetParent()->GetLinkId(), id);
    // Children are counted from 1, so this is the single child added above.
    EXPECT_EQ(back.GetChildren().GetLinkedItemAt(1)->GetLinkId(), id);
    // The row stores a status number, and the read must restore both the flag and the status from
    // it.
    EXPECT_TRUE(back.IsBroken());
    EXPECT_EQ(back.GetStatus(), kLinkStatusBroken);
}

TEST(CbWorkflowTablesManagerTest, TheBehaviourManagerReadsTheDefinitionOfTheCurrentRow) {
    // A manager that was never given a table answers -1, the same value the table gives when its
    // column cannot be read.
    CLinkWorkflowTblMgr none;
    EXPECT_EQ(none.GetLinkDefID(), -1);

    NativeDatabase db;
    CLinkWorkflowTblMgr behaviours;
    behaviours.SetTableObject(std::make_unique<CCbDbTblLinkWorkflow>(), 0, false);
    ASSERT_TRUE(behaviours.Initialize(&db.Manager()));
    ASSERT_TRUE(behaviours.CreateTable());
    CLinkWorkflowBehavior b(kLinkRelationParentRestricts, 2);
    int32_t id = 0;
    // The behaviour itself is given no definition id; 2003 reaches the row through the context.
    ASSERT_TRUE(behaviours.WriteRecordToDatabase(&b, id, 2003));
    bool found = false;
    ASSERT_TRUE(behaviours.SeekByParentID(2003, found));
    ASSERT_TRUE(found);
    // The seek has to come first: the answer is the LkDefID column of whichever row is current.
    EXPECT_EQ(behaviours.GetLinkDefID(), 2003);

    // A table without the interface is refused.
    CLinkWorkflowTblMgr wrong;
    // The links table does not derive from CLinkWorkflowTblGeneric, so the manager does not keep
    // it and answers like one that has no table.
    wrong.SetTableObject(std::make_unique<CCbDbTblLinks>(), 0, false);
    EXPECT_FALSE(wrong.IsTableSet());
    EXPECT_EQ(wrong.GetLinkDefID(), -1);
}

}  // namespace nb_workflow_tables_test

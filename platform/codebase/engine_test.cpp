// Engine-level behaviour through the d4/f4/i4 calls: cursor, seeks, deferred
// writes, unique tags, memos, pack, index rebuild, locks.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "platform/codebase/nbcb.h"
#include "tests/support/temp_folder.h"

namespace nbcb {
namespace {

// Each test builds a table with this layout and the tags below in a fresh temp folder, fills it
// through the fixture's Add, and checks result codes, cursor position and what a close and reopen
// reads back. Edits stay in the record buffer until a call repositions, flushes or closes, so the
// order of calls in a test is part of what it checks. The widths matter to the tests: SortOrder
// holds one character, so -1 overflows it, and Subject is padded or cut to 255. The entry with a
// null name ends the list, and Dump relies on it.
const FIELD4INFO kEngineFields[] = {
    {"idRecord", 'N', 10, 0, 0}, {"Num", 'N', 10, 0, 0},       {"Subject", 'C', 255, 0, 0},
    {"Flag", 'L', 1, 0, 0},      {"Stamp", 'T', 8, 0, 0},      {"Notes", 'M', 10, 0, 0},
    {"SortOrder", 'N', 1, 0, 0}, {"TimeSpent", 'F', 20, 2, 0}, {"OwnrTblID", 'N', 100, 0, 0},
    {"Title", 'C', 32, 0, 0},    {nullptr, 0, 0, 0, 0}};

// tRecordId carries kErrUnique and refuses a second live record with the same id; the other two
// tags accept duplicates. tEntityTitle is the character tag that a numeric seek must refuse.
const TAG4INFO kEngineTags[] = {{"tRecordId", "idRecord", nullptr, kErrUnique, 0},
                                {"tNum", "Num", nullptr, 0, 0},
                                {"tEntityTitle", "Title", nullptr, 0, 0},
                                {nullptr, nullptr, nullptr, 0, 0}};

// Replaces the whole file with raw bytes. Binary mode and the explicit size keep zero bytes and
// line-end bytes as they are, which damaged or foreign file images need.
void WriteEngineFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Holds one context, one temp folder and at most one current table. The ASSERT macros return from
// the function they stand in and so need void helpers such as Create, Open and Close; Add returns
// its result code instead, for the test to assert.
class EngineTest : public ::testing::Test {
protected:
    // Files are opened deny-read-write unless a test changes m_nAccessMode. A test does that
    // between Close and Open, since the mode is applied when a file is opened.
    void SetUp() override {
        ASSERT_TRUE(m_temp.Ok());
        m_strDir = m_temp.Root();
        m_strData = m_strDir + "/DEFECTS.NBT";
        m_strIndex = m_strDir + "/DEFECTS.NBI";
        ASSERT_EQ(code4initLow(&m_c4, kInterfaceVersion), kOk);
        m_c4.m_nAccessMode = kAccessDenyReadWrite;
    }
    // Runs before the members are destroyed, so the context is undone while the temp folder still
    // exists.
    void TearDown() override { code4initUndo(&m_c4); }

    void Create() {
        m_pData = d4create(&m_c4, m_strData.c_str(), kEngineFields, nullptr);
        ASSERT_NE(m_pData, nullptr) << m_c4.m_nErrorCode;
        m_pIndex = i4create(m_pData, m_strIndex.c_str(), kEngineTags);
        ASSERT_NE(m_pIndex, nullptr) << m_c4.m_nErrorCode;
    }
    // Without `expected` the index on disk must match the data file, or i4open answers null and
    // the assertion fails. With a tag list a stale or foreign index is rebuilt, so a plain Open
    // after a rebuild shows that the file itself was repaired.
    void Open(const TAG4INFO* expected = nullptr) {
        m_pData = d4open(&m_c4, m_strData.c_str());
        ASSERT_NE(m_pData, nullptr) << m_c4.m_nErrorCode;
        m_pIndex = i4open(m_pData, m_strIndex.c_str(), expected);
        ASSERT_NE(m_pIndex, nullptr) << m_c4.m_nErrorCode;
    }
    // Closing writes a pending change first, so a refused write would show up here as a result
    // other than kOk. F and Id need a new Open or Create afterwards.
    void Close() {
        ASSERT_EQ(d4close(m_pData), kOk);
        m_pData = nullptr;
    }

    // The handle belongs to the table that is open now. It follows the cursor from record to
    // record, but must be fetched again after Close and Open.
    FIELD4* F(const char* name) { return d4field(m_pData, name); }
    int32_t Id() { return f4long(F("idRecord")); }

    // Runs the full append sequence: start, blank, assign, append. A refused start returns at
    // once, and a duplicate id comes back from d4append as kErrUnique. On success the cursor stays
    // on the new record, so a d4delete or a field assignment right after Add applies to it.
    int32_t Add(int32_t id, int32_t num, const std::string& memo = "",
                const std::string& title = "") {
        int32_t rc = d4appendStart(m_pData, 0);
        if (rc != kOk) {
            return rc;
        }
        d4blank(m_pData);
        Field4(F("idRecord")).AssignLong(id);
        Field4(F("Num")).AssignLong(num);
        Field4(F("Subject")).Assign((std::string("subject ").append(std::to_string(id))).c_str());
        Field4(F("Title")).Assign(title.c_str());
        // An empty memo is not assigned at all, which leaves the record without one; its length
        // then reads 0. The assignment passes a length, so memo text may contain zero bytes.
        if (!memo.empty()) {
            Field4memo(F("Notes")).Assign(memo.data(), static_cast<uint32_t>(memo.size()));
        }
        return d4append(m_pData);
    }

    // A null name selects no tag, which puts the cursor calls in record order.
    void Select(const char* tag) { d4tagSelect(m_pData, tag ? d4tag(m_pData, tag) : nullptr); }

    // Ids from the top (or bottom) to the end, with the final skip result.
    std::vector<int32_t> Walk(bool forward, int32_t* last = nullptr) {
        std::vector<int32_t> ids;
        int32_t rc = forward ? d4top(m_pData) : d4bottom(m_pData);
        // Any result but kOk ends the walk, an error included, so a caller that must tell a normal
        // end from a failure passes `last`. An empty table gives an empty list and kNoRecord.
        while (rc == kOk) {
            ids.push_back(Id());
            rc = d4skip(m_pData, forward ? 1 : -1);
        }
        if (last) {
            *last = rc;
        }
        return ids;
    }

    // Renders the records in the order currently selected, with the memo text and a "*" for
    // deleted ones. Two dumps compare equal only if both were taken in the same order.
    std::string Dump() {
        std::string text;
        Field4memo notes(F("Notes"));
        for (int32_t rc = d4top(m_pData); rc == kOk; rc = d4skip(m_pData, 1)) {
            for (FIELD4INFO const* f = kEngineFields; f->name; ++f) {
                text += Field4(F(f->name)).Str();
                text += '|';
            }
            text += std::string(notes.Ptr(), notes.Len());
            text += d4deleted(m_pData) ? "*\n" : "\n";
        }
        return text;
    }

    Code4 m_c4;
    NBTempFolder m_temp;
    std::string m_strDir, m_strData, m_strIndex;
    DATA4* m_pData = nullptr;
    INDEX4* m_pIndex = nullptr;
};

// Checks the result code, the eof state and the record reached for plain and next seeks on a tag
// with duplicate keys.
TEST_F(EngineTest, SeekResultTable) {
    Create();
    Select("tNum");
    EXPECT_EQ(d4seekDouble(m_pData, 1), kSeekEmpty);
    EXPECT_TRUE(d4eof(m_pData));
    // Record 1 gets key 20 after records 2 and 3 hold it: equal keys still
    // come in record order. Record 4 (key 30) is deleted and still found.
    ASSERT_EQ(Add(1, 10), kOk);
    ASSERT_EQ(Add(2, 20), kOk);
    ASSERT_EQ(Add(3, 20), kOk);
    ASSERT_EQ(Add(4, 30), kOk);
    ASSERT_EQ(d4delete(m_pData), kOk);
    ASSERT_EQ(d4seekDouble(m_pData, 10), kSeekFound);
    Field4(F("Num")).AssignLong(20);
    // The seek stores the pending key 20 before it searches, so the entry for key 10 is gone. Key
    // 0 lies below all keys, and the next greater one is 20, whose first record is 1.
    ASSERT_EQ(d4seekDouble(m_pData, 0), kSeekAfter);  // writes record 1
    EXPECT_EQ(Id(), 1);

    struct Case {
        double key;
        bool next;
        int32_t rc;
        int32_t id;  // 0: at eof
        bool deleted;
    };
    // The order of the cases matters, because a next seek continues from where the case before it
    // left the cursor. After 20 lands on record 1, three next seeks for 20 give record 2, record
    // 3, and then kSeekAfter on record 4 with key 30. The next seek for 25 starts at eof and still
    // lands on the next greater key.
    const Case cases[] = {
        {10, false, kSeekAfter, 1, false}, {20, false, kSeekFound, 1, false},
        {20, true, kSeekFound, 2, false},  {20, true, kSeekFound, 3, false},
        {20, true, kSeekAfter, 4, true},   {30, false, kSeekFound, 4, true},
        {30, true, kSeekEof, 0, false},    {25, true, kSeekAfter, 4, true},
        {31, false, kSeekEof, 0, false},   {-5, false, kSeekAfter, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "key " << c.key << (c.next ? " next" : ""));
        int32_t rc = c.next ? d4seekNextDouble(m_pData, c.key) : d4seekDouble(m_pData, c.key);
        EXPECT_EQ(rc, c.rc);
        // An id of 0 marks the cases that end at eof, where there is no record to compare.
        EXPECT_EQ(d4eof(m_pData) != 0, c.id == 0);
        if (c.id != 0) {
            EXPECT_EQ(Id(), c.id);
            EXPECT_EQ(d4deleted(m_pData) != 0, c.deleted);
        }
    }
    // A character tag cannot be sought by number; no tag at all is refused too.
    Select("tEntityTitle");
    EXPECT_LT(d4seekDouble(m_pData, 1), 0);
    Select(nullptr);
    EXPECT_LT(d4seekDouble(m_pData, 1), 0);
}

// Runs the same moves in record order and in tag order, first on an empty table and then on five
// records. On the empty table eof and bof are both set.
TEST_F(EngineTest, TopBottomSkipBothWaysInRecordAndTagOrder) {
    Create();
    for (const char* tag : {static_cast<const char*>(nullptr), "tNum"}) {
        SCOPED_TRACE(tag ? tag : "record order");
        Select(tag);
        EXPECT_EQ(d4top(m_pData), kNoRecord);
        EXPECT_TRUE(d4eof(m_pData) && d4bof(m_pData));
        EXPECT_EQ(d4bottom(m_pData), kNoRecord);
        EXPECT_TRUE(d4eof(m_pData) && d4bof(m_pData));
    }
    for (int32_t id = 1; id <= 5; ++id) {
        ASSERT_EQ(Add(id, 100 - id), kOk);  // tag order is the reverse of record order
    }
    // Deletes record 5, where the last Add left the cursor. It is last in record order and, with
    // key 95, first in tag order, so both walks meet a deleted record at one end.
    ASSERT_EQ(d4delete(m_pData), kOk);  // deleted records are not skipped
    struct Case {
        const char* tag;
        std::vector<int32_t> forward;
    };
    for (const Case& c : {Case{nullptr, {1, 2, 3, 4, 5}}, Case{"tNum", {5, 4, 3, 2, 1}}}) {
        SCOPED_TRACE(c.tag ? c.tag : "record order");
        Select(c.tag);
        int32_t last = 0;
        EXPECT_EQ(Walk(true, &last), c.forward);
        EXPECT_EQ(last, kSkipEof);
        EXPECT_TRUE(d4eof(m_pData));
        EXPECT_EQ(Id(), 0);  // blank phantom record
        EXPECT_EQ(d4skip(m_pData, 1), kSkipEof);
        EXPECT_EQ(d4skip(m_pData, -1), kOk);  // from eof back onto the last record
        EXPECT_EQ(Id(), c.forward.back());
        std::vector<int32_t> backward(c.forward.rbegin(), c.forward.rend());
        EXPECT_EQ(Walk(false, &last), backward);
        EXPECT_EQ(last, kSkipBof);
        EXPECT_TRUE(d4bof(m_pData));
        EXPECT_EQ(Id(), c.forward.front());  // stays on the first record
        // At bof the cursor is on the first record, not before it, so a skip of 2 reaches the
        // third one. Eof differs: it is a place after the last record, and a skip of -1 from there
        // reaches the last.
        EXPECT_EQ(d4skip(m_pData, 2), kOk);
        EXPECT_EQ(Id(), c.forward[2]);
        // A skip that goes too far stops at the first record and reports kSkipBof instead of
        // failing without a move.
        EXPECT_EQ(d4skip(m_pData, -10), kSkipBof);
        EXPECT_EQ(Id(), c.forward.front());
        EXPECT_EQ(d4skip(m_pData, 10), kSkipEof);
        EXPECT_EQ(d4bottom(m_pData), kOk);
        EXPECT_EQ(Id(), c.forward.back());
    }
}

// Compares the tNum tag with a sorted model after many inserts and key changes. The generator has
// a fixed seed and its sequence is set by the C++ standard, so each run uses the same keys. With
// 5000 records over 700 keys, a key has about seven records on average.
TEST_F(EngineTest, TagOrderFollowsKeyUpdatesAcrossManyPages) {
    Create();
    std::mt19937 random(7);
    std::map<int32_t, int32_t> numOf;  // id -> key, with many duplicate keys
    for (int32_t id = 1; id <= 5000; ++id) {
        numOf[id] = static_cast<int32_t>(random() % 700);
        ASSERT_EQ(Add(id, numOf[id]), kOk);
    }
    Select("tRecordId");
    for (int i = 0; i < 1500; ++i) {
        int32_t id = static_cast<int32_t>(random() % 5000) + 1;
        // Each seek also stores the edit of the round before it. The selected tag is tRecordId
        // while Num changes, so this covers the upkeep of a tag that is not selected.
        ASSERT_EQ(d4seekDouble(m_pData, id), kSeekFound);
        numOf[id] = static_cast<int32_t>(random() % 700);
        Field4(F("Num")).AssignLong(numOf[id]);
    }
    // The last edit has no seek after it, so the flush stores it.
    ASSERT_EQ(d4flush(m_pData), kOk);
    std::vector<std::pair<int32_t, int32_t>> expected;  // (key, id); ids ascend with recnos
    for (const auto& [id, num] : numOf) {
        expected.emplace_back(num, id);
    }
    // Sorting the pairs by key and then id gives the order the tag must answer, since equal keys
    // come in record order.
    std::sort(expected.begin(), expected.end());
    std::vector<int32_t> ids;
    for (const auto& entry : expected) {
        ids.push_back(entry.second);
    }
    Select("tNum");
    EXPECT_EQ(Walk(true), ids);
    EXPECT_EQ(Walk(false), std::vector<int32_t>(ids.rbegin(), ids.rend()));
    // Every key's first record by seek, every following one by seek-next.
    size_t at = 0;
    while (at < expected.size()) {
        int32_t key = expected[at].first;
        ASSERT_EQ(d4seekDouble(m_pData, key), kSeekFound);
        EXPECT_EQ(Id(), expected[at].second);
        // The `++at` steps past the record found by the plain seek, and the loop then takes the
        // rest of the group. For a key held by three records, this makes one plain seek and two
        // next seeks.
        for (++at; at < expected.size() && expected[at].first == key; ++at) {
            ASSERT_EQ(d4seekNextDouble(m_pData, key), kSeekFound);
            EXPECT_EQ(Id(), expected[at].second);
        }
        // The group is used up, so the answer is kSeekAfter, or kSeekEof after the highest key.
        EXPECT_NE(d4seekNextDouble(m_pData, key), kSeekFound);
    }
}

// Uses the three ways a buffered edit gets stored, one after another.
TEST_F(EngineTest, DeferredWriteReachesTheFileOnRepositionFlushAndClose) {
    Create();
    for (int32_t id = 1; id <= 3; ++id) {
        ASSERT_EQ(Add(id, id), kOk);
    }
    Select("tNum");
    // Reposition: the change is stored and its tag entry moved.
    ASSERT_EQ(d4seekDouble(m_pData, 2), kSeekFound);
    Field4(F("Num")).AssignLong(50);
    Field4(F("Subject")).Assign("moved");
    // Moving to the top is what stores the edit; the seek for 50 can find the record only once its
    // tag entry has moved.
    ASSERT_EQ(d4top(m_pData), kOk);
    ASSERT_EQ(d4seekDouble(m_pData, 50), kSeekFound);
    // Str answers the full field width: "moved" and 250 blanks make 255 characters.
    EXPECT_STREQ(Field4(F("Subject")).Str(), std::string("moved").append(250, ' ').c_str());
    EXPECT_EQ(d4seekDouble(m_pData, 2), kSeekAfter);
    // Flush: a reader of the file (a second context, deny-none) sees it.
    Field4(F("Subject")).Assign("flushed");
    ASSERT_EQ(d4flush(m_pData), kOk);
    Close();
    // The second context can open the file only while the first one holds it with deny-none.
    m_c4.m_nAccessMode = kAccessDenyNone;
    Open();
    ASSERT_EQ(d4skip(m_pData, 0), kErrNoRecord);  // not positioned yet
    ASSERT_EQ(d4top(m_pData), kOk);
    Field4(F("Subject")).Assign("first");
    // The table stays open here, so what the reader sees comes from the flush and not from a
    // close.
    ASSERT_EQ(d4flush(m_pData), kOk);
    Code4 reader;
    ASSERT_EQ(code4initLow(&reader, kInterfaceVersion), kOk);
    DATA4* other = d4open(&reader, m_strData.c_str());
    ASSERT_NE(other, nullptr) << reader.m_nErrorCode;
    ASSERT_EQ(d4top(other), kOk);
    EXPECT_EQ(std::string(Field4(d4field(other, "Subject")).Str()).substr(0, 6), "first ");
    d4close(other);
    // Close: the pending change is written; read back after the close.
    ASSERT_EQ(d4bottom(m_pData), kOk);
    Field4(F("Subject")).Assign("closed");
    Close();
    Open();
    ASSERT_EQ(d4bottom(m_pData), kOk);
    EXPECT_EQ(std::string(Field4(F("Subject")).Str()).substr(0, 7), "closed ");
    Select("tNum");
    // Record 2 now has key 50, so tag order by the keys 1, 3 and 50 is 1, 3, 2.
    EXPECT_EQ(Walk(true), (std::vector<int32_t>{1, 3, 2}));
}

// Covers the duplicate check at each point where a record gets stored: append, reposition, flush
// and recall.
TEST_F(EngineTest, UniqueTagRefusesDuplicatesOnAppendAndUpdate) {
    Create();
    ASSERT_EQ(Add(1, 1), kOk);
    ASSERT_EQ(Add(2, 2), kOk);
    EXPECT_EQ(Add(1, 9), kErrUnique);
    EXPECT_EQ(m_c4.m_nErrorCode, kErrUnique);
    // The refused append takes no record number, so the next good one becomes record 3.
    EXPECT_EQ(d4recCountDo2(m_pData, 0), 2);
    error4set(&m_c4, 0);
    ASSERT_EQ(Add(3, 3), kOk);  // an error blocks nothing

    // Update: refused at the reposition, the stored record unchanged.
    Select("tRecordId");
    ASSERT_EQ(d4seekDouble(m_pData, 2), kSeekFound);
    Field4(F("idRecord")).AssignLong(1);
    Field4(F("Subject")).Assign("lost");
    // The skip tries to store the edit before it moves. When the store is refused the cursor
    // stays, and the buffer again holds the stored record, so Id reads 2 and not 1.
    EXPECT_EQ(d4skip(m_pData, 1), kErrUnique);
    EXPECT_EQ(Id(), 2);
    EXPECT_EQ(d4seekDouble(m_pData, 2), kSeekFound);
    EXPECT_EQ(std::string(Field4(F("Subject")).Str()).substr(0, 9), "subject 2");
    EXPECT_EQ(Walk(true), (std::vector<int32_t>{1, 2, 3}));
    // Also at flush.
    ASSERT_EQ(d4seekDouble(m_pData, 3), kSeekFound);
    Field4(F("idRecord")).AssignLong(2);
    EXPECT_EQ(d4flush(m_pData), kErrUnique);

    // A deleted record's key is free; recalling it then collides.
    ASSERT_EQ(d4seekDouble(m_pData, 3), kSeekFound);
    ASSERT_EQ(d4delete(m_pData), kOk);
    // Stores the deletion, which frees key 3 for the Add below. The tag keeps the entry of the
    // deleted record.
    ASSERT_EQ(d4top(m_pData), kOk);
    ASSERT_EQ(Add(3, 30), kOk);
    // Two records now have key 3. The seek answers the one with the lower record number, which is
    // the deleted one.
    ASSERT_EQ(d4seekDouble(m_pData, 3), kSeekFound);
    EXPECT_TRUE(d4deleted(m_pData));
    ASSERT_EQ(d4recall(m_pData), kOk);
    // d4recall changed just the buffer and so succeeded; the collision shows when the reposition
    // tries to store it. The record then remains deleted.
    EXPECT_EQ(d4top(m_pData), kErrUnique);
    ASSERT_EQ(d4seekDouble(m_pData, 3), kSeekFound);
    EXPECT_TRUE(d4deleted(m_pData));
}

// Repositioning during an open append drops the new record and its memo. Key 99 is above the one
// stored key, hence kSeekEof.
TEST_F(EngineTest, AbandonedAppendIsDiscarded) {
    Create();
    ASSERT_EQ(Add(1, 1), kOk);
    ASSERT_EQ(d4appendStart(m_pData, 0), kOk);
    ASSERT_EQ(d4blank(m_pData), kOk);
    Field4(F("idRecord")).AssignLong(99);
    Field4memo(F("Notes")).Assign("never stored");
    Select("tRecordId");
    EXPECT_EQ(d4seekDouble(m_pData, 99), kSeekEof);
    EXPECT_EQ(d4recCountDo2(m_pData, 0), 1);
    EXPECT_EQ(d4append(m_pData), kErrParam);  // no append is open any more
    Close();
    Open();
    EXPECT_EQ(d4recCountDo2(m_pData, 0), 1);
    ASSERT_EQ(d4top(m_pData), kOk);
    EXPECT_EQ(Id(), 1);
}

TEST_F(EngineTest, RefreshRecordDropsTheBufferedChange) {
    Create();
    ASSERT_EQ(Add(1, 10, "kept"), kOk);
    ASSERT_EQ(d4top(m_pData), kOk);
    ASSERT_EQ(d4delete(m_pData), kOk);
    // Stores the deletion, so the refresh below has a deleted record to go back to. The recall,
    // the new Num and the memo that follow exist only in the buffer.
    ASSERT_EQ(d4top(m_pData), kOk);
    ASSERT_EQ(d4recall(m_pData), kOk);
    Field4(F("Num")).AssignLong(77);
    Field4memo(F("Notes")).Assign("never stored");
    ASSERT_EQ(d4refreshRecord(m_pData), kOk);
    EXPECT_TRUE(d4deleted(m_pData));
    EXPECT_EQ(Field4(F("Num")).Long(), 10);
    // A reposition would store anything still marked as changed, so this move and the reopen show
    // that the refresh also cleared the pending state.
    ASSERT_EQ(d4bottom(m_pData), kOk);
    Close();
    Open();
    ASSERT_EQ(d4top(m_pData), kOk);
    EXPECT_TRUE(d4deleted(m_pData));
    EXPECT_EQ(Field4(F("Num")).Long(), 10);
    EXPECT_EQ(std::string(Field4memo(F("Notes")).Ptr(), Field4memo(F("Notes")).Len()), "kept");
}

TEST_F(EngineTest, BinaryMemoRoundTripsAndGrowsAndShrinks) {
    Create();
    // The length is given because the bytes include zeros; without it the string would end after
    // "a".
    const std::string binary("a\0b\0\xff\x01", 6);
    ASSERT_EQ(Add(1, 1, binary), kOk);
    ASSERT_EQ(Add(2, 2, "second"), kOk);
    ASSERT_EQ(Add(3, 3), kOk);
    Close();
    Open();
    Field4memo notes(F("Notes"));
    ASSERT_EQ(d4top(m_pData), kOk);
    EXPECT_EQ(std::string(notes.Ptr(), notes.Len()), binary);
    EXPECT_EQ(f4memoLen(F("Notes")), 6u);
    // Grow record 1's memo (moves), shrink record 2's, set record 3's.
    const std::string big(5000, 'x');
    ASSERT_EQ(notes.Assign(big.data(), static_cast<uint32_t>(big.size())), kOk);
    // Stores the memo of the record being left. The same `notes` handle then refers to the memo of
    // the next record.
    ASSERT_EQ(d4skip(m_pData, 1), kOk);
    ASSERT_EQ(notes.Assign("2"), kOk);
    ASSERT_EQ(d4skip(m_pData, 1), kOk);
    EXPECT_EQ(notes.Len(), 0u);
    ASSERT_EQ(f4memoSetLen(F("Notes"), 3), kOk);  // zero-extended
    Close();
    Open();
    // The old handle belonged to the table that was closed, so it is bound again to the reopened
    // one.
    notes.Init(F("Notes"));
    ASSERT_EQ(d4top(m_pData), kOk);
    EXPECT_EQ(std::string(f4memoPtr(F("Notes")), f4memoLen(F("Notes"))), big);
    ASSERT_EQ(d4skip(m_pData, 1), kOk);
    // The old memo "second" was longer, so this also shows that nothing of its tail is read back.
    EXPECT_STREQ(f4memoStr(F("Notes")), "2");
    ASSERT_EQ(d4skip(m_pData, 1), kOk);
    EXPECT_EQ(std::string(notes.Ptr(), notes.Len()), std::string(3, '\0'));
}

// Checks conversion, cutting and refusal for each field type, first in the buffer and then after a
// reopen.
TEST_F(EngineTest, FieldWritesByType) {
    Create();
    ASSERT_EQ(Add(1, 1), kOk);
    Field4 subject(F("Subject"));
    Field4 sortOrder(F("SortOrder"));
    Field4 spent(F("TimeSpent"));
    Field4 owner(F("OwnrTblID"));
    Field4 stamp(F("Stamp"));
    Field4 flag(F("Flag"));

    // Text that is too long is cut to the width and still answers kOk, unlike a number that is too
    // long.
    EXPECT_EQ(subject.Assign(std::string(300, 'q').c_str()), kOk);
    EXPECT_EQ(std::string(subject.Str()), std::string(255, 'q'));
    EXPECT_EQ(subject.Assign(nullptr), kOk);
    EXPECT_EQ(std::string(subject.Str()), std::string(255, ' '));

    // "-1" needs two characters and the field has one. The "*" stored in its place reads back as
    // 0.
    EXPECT_EQ(sortOrder.AssignLong(-1), kErrOverflow);  // reported, "*" stored
    EXPECT_STREQ(sortOrder.Str(), "*");
    EXPECT_EQ(f4int(F("SortOrder")), 0);
    EXPECT_EQ(sortOrder.AssignLong(7), kOk);

    // The field keeps two decimals, so 12.345 is rounded when it is stored.
    EXPECT_EQ(spent.AssignDouble(12.345), kOk);
    EXPECT_DOUBLE_EQ(f4double(F("TimeSpent")), 12.35);
    EXPECT_EQ(f4decimals(F("TimeSpent")), 2);
    // The lowest int32_t is written as a subtraction because 2147483648 does not fit an int before
    // the minus sign applies.
    EXPECT_EQ(owner.AssignLong(-2147483647 - 1), kOk);
    EXPECT_EQ(f4len(F("OwnrTblID")), 100u);

    EXPECT_STREQ(stamp.Str(), "                ");  // empty
    EXPECT_EQ(stamp.AssignDateTime("2024022913:05:09"), kOk);
    // This text has the right length of 16 characters, so it is refused for its content. The value
    // assigned before it stays, as the check after the reopen shows.
    EXPECT_EQ(stamp.AssignDateTime("not a date-time!"), kErrParam);
    EXPECT_EQ(f4null(F("Stamp")), 0);
    EXPECT_EQ(flag.Assign("Y"), kOk);

    Close();
    Open();
    ASSERT_EQ(d4top(m_pData), kOk);
    EXPECT_EQ(std::string(Field4(F("Subject")).Str()), std::string(255, ' '));
    EXPECT_EQ(f4long(F("SortOrder")), 7);
    EXPECT_EQ(f4long(F("OwnrTblID")), -2147483647 - 1);
    EXPECT_STREQ(Field4(F("Stamp")).Str(), "2024022913:05:09");
    EXPECT_EQ(f4ptr(F("Flag"))[0], 'Y');
    // Sixteen blanks are accepted as the empty date-time and clear the field.
    ASSERT_EQ(f4assignDateTime(F("Stamp"), "                "), kOk);
    ASSERT_EQ(d4flush(m_pData), kOk);
    EXPECT_STREQ(Field4(F("Stamp")).Str(), "                ");
    // Writes need a record.
    ASSERT_EQ(d4skip(m_pData, 1), kSkipEof);
    EXPECT_EQ(Field4(F("Num")).AssignLong(1), kErrNoRecord);
    EXPECT_EQ(d4delete(m_pData), kErrNoRecord);
}

// Mixes repeated keys, missing memos, deleted records and edits made after the append, so a
// difference in one of them shows up after the reopen.
TEST_F(EngineTest, ReopenAfterCloseEqualsBefore) {
    Create();
    for (int32_t id = 1; id <= 40; ++id) {
        ASSERT_EQ(Add(id, id % 7, id % 3 ? std::string("memo ").append(std::to_string(id)) : "",
                      std::string("t").append(std::to_string(id % 5))),
                  kOk);
        Field4(F("Stamp")).AssignDateTime("2023123123:59:59");
        Field4(F("TimeSpent")).AssignDouble(id * 1.25);
        if (id % 4 == 0) {
            d4delete(m_pData);
        }
    }
    // Taken before a tag is selected, so this dump and the one after the reopen are both in record
    // order. Its d4top also stores the pending edit and deletion of record 40.
    const std::string records = Dump();
    Select("tNum");
    const std::vector<int32_t> byNum = Walk(true);
    Select("tEntityTitle");
    const std::vector<int32_t> byTitle = Walk(true);
    Close();
    Open();
    EXPECT_EQ(Dump(), records);
    // The names are spelled in another case than in the tag list, so selecting them also depends
    // on case-insensitive lookup.
    Select("TNUM");
    EXPECT_EQ(Walk(true), byNum);
    Select("tentitytitle");
    EXPECT_EQ(Walk(true), byTitle);
    EXPECT_EQ(d4recCountDo2(m_pData, 0), 40);
}

// Deletes the 50 odd ids of 100, packs, and checks the records, memos and tags that remain, before
// and after a reopen.
TEST_F(EngineTest, PackDropsDeletedRowsKeepsMemosAndRebuildsTags) {
    Create();
    for (int32_t id = 1; id <= 100; ++id) {
        ASSERT_EQ(Add(id, 1000 - id, std::string("notes of ").append(std::to_string(id))), kOk);
        if (id % 2) {
            ASSERT_EQ(d4delete(m_pData), kOk);
        }
    }
    // A memo rewritten larger leaves garbage that pack reclaims.
    Select("tRecordId");
    ASSERT_EQ(d4seekDouble(m_pData, 2), kSeekFound);
    Field4memo(F("Notes")).Assign(std::string(3000, 'g').c_str());
    const auto memoSize = [&] { return std::filesystem::file_size(m_strDir + "/DEFECTS.FPT"); };
    // The larger memo must be in the file before its size is taken, or the comparison with the
    // packed size would mean little.
    ASSERT_EQ(d4flush(m_pData), kOk);
    const auto before = memoSize();
    ASSERT_EQ(d4pack(m_pData), kOk);
    ASSERT_EQ(d4memoCompress(m_pData), kOk);
    EXPECT_LT(memoSize(), before);
    EXPECT_EQ(d4recCountDo2(m_pData, 0), 50);
    std::vector<int32_t> even;
    for (int32_t id = 2; id <= 100; id += 2) {
        even.push_back(id);
    }
    Select(nullptr);
    EXPECT_EQ(Walk(true), even);
    Select("tNum");
    // Num is 1000 minus the id, so going backward through the tag gives the ids in ascending
    // order.
    EXPECT_EQ(Walk(false), even);
    Close();
    Open();  // the rebuilt index belongs to the packed file
    Select("tRecordId");
    for (int32_t id = 1; id <= 100; ++id) {
        SCOPED_TRACE(id);
        int32_t rc = d4seekDouble(m_pData, id);
        if (id % 2) {
            // A dropped id leads to the next even one: 99 answers kSeekAfter on 100.
            EXPECT_NE(rc, kSeekFound);
            continue;
        }
        ASSERT_EQ(rc, kSeekFound);
        EXPECT_FALSE(d4deleted(m_pData));
        EXPECT_EQ(f4long(F("Num")), 1000 - id);
        EXPECT_STREQ(f4memoStr(F("Notes")),
                     id == 2 ? std::string(3000, 'g').c_str()
                             : (std::string("notes of ").append(std::to_string(id))).c_str());
    }
    // The pack must leave no working file beside the table.
    EXPECT_FALSE(std::filesystem::exists(m_strData + ".pack"));
}

TEST_F(EngineTest, ForeignOrStaleIndexIsRebuilt) {
    Create();
    for (int32_t id = 1; id <= 30; ++id) {
        ASSERT_EQ(Add(id, 31 - id), kOk);
    }
    Close();
    // Another table's index, and a file that is not an index at all.
    const std::string otherData = m_strDir + "/OTHER.NBT";
    // An empty table with the same fields and tags. Its index is well formed but belongs to
    // another data file, so its layout alone does not give it away.
    DATA4* other = d4create(&m_c4, otherData.c_str(), kEngineFields, nullptr);
    ASSERT_NE(other, nullptr);
    ASSERT_NE(i4create(other, (m_strDir + "/OTHER.NBI").c_str(), kEngineTags), nullptr);
    d4close(other);
    const std::string stale = ReadWholeFile(m_strDir + "/OTHER.NBI");
    const std::string foreign(8192, 'Z');
    for (const std::string* bytes : {&stale, &foreign}) {
        SCOPED_TRACE(bytes == &stale ? "stale" : "foreign");
        WriteEngineFile(m_strIndex, *bytes);
        m_pData = d4open(&m_c4, m_strData.c_str());
        ASSERT_NE(m_pData, nullptr);
        EXPECT_EQ(i4open(m_pData, m_strIndex.c_str()), nullptr);  // no tags to rebuild with
        EXPECT_EQ(m_c4.m_nErrorCode, kErrData);
        Close();

        // Read-only: rebuilt in memory, the file left alone.
        m_c4.m_bReadOnly = true;
        m_c4.m_nAccessMode = kAccessDenyNone;
        Open(kEngineTags);
        Select("tNum");
        // Num is 31 minus the id, so key 30 belongs to record 1. The entry can come only from a
        // rebuild, since neither replaced index holds it.
        EXPECT_EQ(d4seekDouble(m_pData, 30), kSeekFound);
        EXPECT_EQ(Id(), 1);
        Close();
        EXPECT_EQ(ReadWholeFile(m_strIndex), *bytes);

        // Read-write: rebuilt in place, then opens without help.
        m_c4.m_bReadOnly = false;
        m_c4.m_nAccessMode = kAccessDenyReadWrite;
        Open(kEngineTags);
        Close();
        // Opened without a tag list, which succeeds only if the rebuild before it reached the
        // file.
        Open();
        Select("tNum");
        EXPECT_EQ(Walk(true).size(), 30u);
        EXPECT_EQ(d4seekDouble(m_pData, 30), kSeekFound);
        EXPECT_EQ(Id(), 1);
        Close();
    }
    // An index that misses appended records is stale as well.
    const std::string upToDate = ReadWholeFile(m_strIndex);
    Open();
    ASSERT_EQ(Add(31, 0), kOk);
    Close();
    WriteEngineFile(m_strIndex, upToDate);
    m_pData = d4open(&m_c4, m_strData.c_str());
    EXPECT_EQ(i4open(m_pData, m_strIndex.c_str()), nullptr);
    // The refused open leaves the table usable, so a second attempt with the tag list can rebuild
    // the index on the same handle.
    ASSERT_NE((m_pIndex = i4open(m_pData, m_strIndex.c_str(), kEngineTags)), nullptr);
    Select("tRecordId");
    EXPECT_EQ(d4seekDouble(m_pData, 31), kSeekFound);
}

// Opens the file twice for each pair of modes. A deny mode works in both directions: it keeps
// later openers out, and it is itself refused while another opener has the file.
TEST_F(EngineTest, LocksFollowTheAccessMode) {
    Create();
    Close();
    struct Case {
        int32_t first;
        int32_t second;
        bool allowed;
    };
    const Case cases[] = {
        {kAccessDenyReadWrite, kAccessDenyReadWrite, false},
        {kAccessDenyReadWrite, kAccessDenyNone, false},
        {kAccessDenyWrite, kAccessDenyNone, false},
        {kAccessDenyNone, kAccessDenyReadWrite, false},
        {kAccessDenyNone, kAccessDenyNone, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.first << " then " << c.second);
        Code4 second;
        ASSERT_EQ(code4initLow(&second, kInterfaceVersion), kOk);
        m_c4.m_nAccessMode = c.first;
        second.m_nAccessMode = c.second;
        DATA4* a = d4open(&m_c4, m_strData.c_str());
        ASSERT_NE(a, nullptr);
        DATA4* b = d4open(&second, m_strData.c_str());
        EXPECT_EQ(b != nullptr, c.allowed);
        EXPECT_EQ(second.m_nErrorCode, c.allowed ? kOk : kErrInUse);
        // The same context is refused as well.
        DATA4* again = d4open(&m_c4, m_strData.c_str());
        // Locks also count within one context, so a second open there succeeds only in deny-none
        // mode.
        EXPECT_EQ(again != nullptr, c.first == kAccessDenyNone);
        d4close(a);
        code4close(&second);
        code4close(&m_c4);
        // Clears the error left by the refused open, so it does not carry over to the next pair.
        error4set(&m_c4, 0);
    }
}

TEST_F(EngineTest, NamesAreCaseInsensitiveAndMissingFilesAnswer64) {
    Create();
    EXPECT_EQ(d4field(m_pData, "SUbject"), d4field(m_pData, "SUBJECT"));
    EXPECT_NE(d4field(m_pData, "ownrtblid"), nullptr);
    EXPECT_EQ(d4field(m_pData, "nosuch"), nullptr);
    EXPECT_EQ(m_c4.m_nErrorCode, kErrFieldName);
    EXPECT_EQ(d4tag(m_pData, "TRECORDID"), d4tag(m_pData, "tRecordId"));
    EXPECT_NE(d4tag(m_pData, "tentitytitle"), nullptr);               // longer than a field name
    EXPECT_EQ(d4tag(m_pData, nullptr), d4tag(m_pData, "tRecordId"));  // the first
    Select("tNum");
    // A null name answers the selected tag, or the first tag when none is selected.
    EXPECT_EQ(d4tag(m_pData, nullptr), d4tag(m_pData, "tNum"));  // the selected one
    Close();

    error4set(&m_c4, 0);
    EXPECT_EQ(d4open(&m_c4, (m_strDir + "/MISSING.NBT").c_str()), nullptr);
    EXPECT_EQ(m_c4.m_nErrorCode, kErrFileNotFound);
    m_pData = d4open(&m_c4, m_strData.c_str());
    ASSERT_NE(m_pData, nullptr);
    EXPECT_EQ(i4open(m_pData, (m_strDir + "/MISSING.NBI").c_str()), nullptr);
    EXPECT_EQ(m_c4.m_nErrorCode, kErrFileNotFound);
}

// With safety on, an existing file is refused; with it off, it is replaced. The layouts below fail
// for an eleven-letter field name, an unknown type, a field that allows nulls, and a tag on a memo
// field.
TEST_F(EngineTest, CreateHonoursSafetyAndRefusesBadLayouts) {
    Create();
    Close();
    EXPECT_EQ(d4create(&m_c4, m_strData.c_str(), kEngineFields, nullptr), nullptr);
    EXPECT_EQ(m_c4.m_nErrorCode, kErrFileExists);
    m_c4.m_bSafety = false;
    DATA4* replaced = d4create(&m_c4, m_strData.c_str(), kEngineFields, kEngineTags);
    ASSERT_NE(replaced, nullptr);
    EXPECT_NE(d4tag(replaced, "tNum"), nullptr);
    d4close(replaced);

    const FIELD4INFO tooLong[] = {{"ABCDEFGHIJK", 'C', 5, 0, 0}, {nullptr, 0, 0, 0, 0}};
    const FIELD4INFO badType[] = {{"A", 'X', 5, 0, 0}, {nullptr, 0, 0, 0, 0}};
    const FIELD4INFO nulls[] = {{"A", 'C', 5, 0, 1}, {nullptr, 0, 0, 0, 0}};
    for (const FIELD4INFO* fields : {tooLong, badType, nulls}) {
        EXPECT_EQ(d4create(&m_c4, (m_strDir + "/BAD.NBT").c_str(), fields, nullptr), nullptr);
        EXPECT_EQ(m_c4.m_nErrorCode, kErrLayout);
    }
    const TAG4INFO onMemo[] = {{"tNotes", "Notes", nullptr, 0, 0},
                               {nullptr, nullptr, nullptr, 0, 0}};
    Open();
    EXPECT_EQ(i4create(m_pData, (m_strDir + "/X.NBI").c_str(), onMemo), nullptr);
    EXPECT_EQ(m_c4.m_nErrorCode, kErrLayout);
    EXPECT_EQ(code4initLow(&m_c4, 6501), kErrVersion);
}

// Changes one header byte or cuts the file, starting from the good bytes in each case so that
// damage does not add up.
TEST_F(EngineTest, DamagedDataHeaderAnswers200) {
    Create();
    ASSERT_EQ(Add(1, 1), kOk);
    Close();
    const std::string good = ReadWholeFile(m_strData);
    struct Case {
        const char* label;
        size_t offset;
        char byte;
        size_t truncateTo;
    };
    // Count byte 127 claims far more than the one record stored. The field widths alone add up to
    // 447 bytes, so the changed record length no longer fits them. Cutting 40 bytes removes part
    // of the record itself.
    const Case cases[] = {
        {"record count past the end", 4, '\x7f', 0},
        {"record length", 10, '\x05', 0},
        {"header length", 8, '\x01', 0},
        {"truncated in the header", 0, 0, 20},
        {"truncated in the records", 0, 0, good.size() - 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::string bytes = good;
        // A truncateTo of 0 means the case changes a byte; any other value is the length to cut
        // the file to.
        if (c.truncateTo) {
            bytes.resize(c.truncateTo);
        } else {
            bytes[c.offset] = c.byte;
        }
        WriteEngineFile(m_strData, bytes);
        // Clears the code of the case before, so the check below cannot pass on an old error.
        error4set(&m_c4, 0);
        EXPECT_EQ(d4open(&m_c4, m_strData.c_str()), nullptr);
        EXPECT_EQ(m_c4.m_nErrorCode, kErrData);
    }
}

// Writes are refused at the first call, before the buffer changes, so Num still reads 1. A flush
// with nothing pending is not a write and answers kOk.
TEST_F(EngineTest, ReadOnlyContextRefusesWrites) {
    Create();
    ASSERT_EQ(Add(1, 1), kOk);
    Close();
    m_c4.m_bReadOnly = true;
    m_c4.m_nAccessMode = kAccessDenyNone;
    Open();
    ASSERT_EQ(d4top(m_pData), kOk);
    EXPECT_EQ(Field4(F("Num")).AssignLong(5), kErrReadOnly);
    EXPECT_EQ(d4appendStart(m_pData, 0), kErrReadOnly);
    EXPECT_EQ(d4pack(m_pData), kErrReadOnly);
    EXPECT_EQ(d4flush(m_pData), kOk);
    EXPECT_EQ(f4long(F("Num")), 1);
}

}  // namespace
}  // namespace nbcb

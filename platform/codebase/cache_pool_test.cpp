// One cache budget for all the tables of a context: the pool's bound holds
// with many tables open, eviction runs least recently used across the
// tables, and what was evicted reads back right.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "platform/codebase/data4_internal.h"
#include "platform/codebase/nbcb.h"
#include "tests/support/temp_folder.h"

namespace nbcb {
namespace {

// Fills tables with text computed from the table number and record id, then reads it back under
// small cache budgets, so a block lost or reloaded wrongly shows up as a wrong string. The fixture
// holds one context; a test sets the budget first, creates its tables, then seeks or scans to
// force blocks out and compares the cached byte counts with the budget. A table's selected tag and
// current record carry over from one helper call to the next.
const FIELD4INFO kPoolFields[] = {{"idRecord", 'N', 10, 0, 0},
                                  {"Subject", 'C', 200, 0, 0},
                                  {"Notes", 'M', 10, 0, 0},
                                  {nullptr, 0, 0, 0, 0}};
const TAG4INFO kPoolTags[] = {{"tRecordId", "idRecord", nullptr, kErrUnique, 0},
                              {nullptr, nullptr, nullptr, 0, 0}};

std::string Subject(int table, int id) {
    return "table " + std::to_string(table) + " record " + std::to_string(id);
}

// Lengths run from 200 to 500 bytes: id 6 gives 200 + 6 * 50 = 500, id 7 is back at 200. The
// letter depends on table + id, so neighbouring tables differ at the same id.
std::string Memo(int table, int id) {
    return std::string(200 + id % 7 * 50, static_cast<char>('a' + (table + id) % 26));
}

class CachePoolTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_temp.Ok());
        ASSERT_EQ(code4initLow(&m_c4, kInterfaceVersion), kOk);
        m_c4.m_nAccessMode = kAccessDenyReadWrite;
        // The process counter may already hold bytes from elsewhere, so the budget check subtracts
        // this starting value.
        m_nBase = CNBCacheBudget::ProcessBytes();
    }
    void TearDown() override { code4initUndo(&m_c4); }

    // Returns the table open, with records 1..records appended, or nullptr. It returns a value, so
    // it cannot use ASSERT macros; callers must test the pointer.
    DATA4* CreateTable(int table, int records) {
        const std::string base = m_temp.Root() + "/T" + std::to_string(table);
        DATA4* data = d4create(&m_c4, (base + ".NBT").c_str(), kPoolFields, nullptr);
        EXPECT_NE(data, nullptr) << m_c4.m_nErrorCode;
        if (data == nullptr || i4create(data, (base + ".NBI").c_str(), kPoolTags) == nullptr) {
            return nullptr;
        }
        Field4 id(data, "idRecord");
        Field4 subject(data, "Subject");
        Field4memo notes(data, "Notes");
        for (int i = 1; i <= records; ++i) {
            d4appendStart(data, 0);
            d4blank(data);
            id.AssignLong(i);
            subject.Assign(Subject(table, i).c_str());
            notes.Assign(Memo(table, i).c_str());
            EXPECT_EQ(d4append(data), kOk);
        }
        return data;
    }

    // Seeks the record and checks its fields.
    void ExpectRecord(DATA4* data, int table, int id) {
        d4tagSelect(data, d4tag(data, "tRecordId"));
        ASSERT_EQ(d4seekDouble(data, id), kSeekFound) << table << " " << id;
        Field4 subject(data, "Subject");
        Field4memo notes(data, "Notes");
        // Subject is a fixed 200-byte field, so only the expected prefix is compared; the memo has
        // its own length and is compared whole.
        EXPECT_EQ(std::string(subject.Ptr(), Subject(table, id).size()), Subject(table, id));
        EXPECT_EQ(std::string(notes.Ptr(), notes.Len()), Memo(table, id));
    }

    // Between calls neither the pool nor the process holds more than the budget.
    void ExpectWithinBudget() {
        ASSERT_NE(m_c4.m_pCachePool, nullptr);
        EXPECT_LE(m_c4.m_pCachePool->Bytes(), m_c4.m_nCacheBytes);
        EXPECT_LE(CNBCacheBudget::ProcessBytes() - m_nBase, m_c4.m_nCacheBytes);
    }

    void WalkWithUnflushedChanges(const std::string& name);

    NBTempFolder m_temp;
    Code4 m_c4;
    size_t m_nBase = 0;
};

TEST_F(CachePoolTest, ManyTablesStayWithinOneBudgetAndReadBack) {
    constexpr int kTables = 130;
    constexpr int kRecords = 40;
    // The 5200 records hold 220 field bytes each, 1,144,000 in all, which already exceeds
    // 1,048,576 before memos and index pages.
    m_c4.m_nCacheBytes = size_t{1} << 20;  // well below what the tables' files hold
    std::filesystem::create_directory(m_temp.Root() + "/Log");
    ASSERT_EQ(code4logCreate(&m_c4, (m_temp.Root() + "/Log/NBACTIVE.LOG").c_str(), nullptr), kOk);
    std::vector<DATA4*> tables;
    for (int t = 0; t < kTables; ++t) {
        tables.push_back(CreateTable(t, kRecords));
        ASSERT_NE(tables.back(), nullptr);
        ExpectWithinBudget();
    }
    ASSERT_EQ(code4flush(&m_c4), kOk);

    // Every table in turn, records in random order, twice: each round must
    // reload what the others pushed out.
    std::mt19937 random(7);
    std::vector<int> order(kTables);
    for (int round = 0; round < 2; ++round) {
        for (int t = 0; t < kTables; ++t) {
            order[t] = t;
        }
        std::shuffle(order.begin(), order.end(), random);
        for (int t : order) {
            // The third id is 20 in the first round and 21 in the second, so the rounds do not
            // seek quite the same set.
            for (int id : {kRecords, 1, kRecords / 2 + round, 3}) {
                ExpectRecord(tables[t], t, id);
            }
            ExpectWithinBudget();
        }
    }
    // A change through the pool survives its blocks' eviction and a reopen.
    Field4 subject(tables[5], "Subject");
    // Makes record 9 the current one, which the following Assign changes.
    ExpectRecord(tables[5], 5, 9);
    subject.Assign("changed");
    ASSERT_EQ(d4flush(tables[5]), kOk);
    for (int t = 0; t < kTables; ++t) {
        ExpectRecord(tables[t], t, 2);
    }
    // Closes the tables but keeps the context initialised, so the same m_c4 can open T5 again and
    // read the change from its files.
    ASSERT_EQ(code4close(&m_c4), kOk);
    DATA4* reopened = d4open(&m_c4, (m_temp.Root() + "/T5.NBT").c_str());
    ASSERT_NE(reopened, nullptr);
    ASSERT_NE(i4open(reopened, (m_temp.Root() + "/T5.NBI").c_str()), nullptr);
    d4tagSelect(reopened, d4tag(reopened, "tRecordId"));
    ASSERT_EQ(d4seekDouble(reopened, 9), kSeekFound);
    EXPECT_EQ(std::string(Field4(reopened, "Subject").Ptr(), 7), "changed");
}

TEST_F(CachePoolTest, EvictsLeastRecentlyUsedAcrossTables) {
    m_c4.m_nCacheBytes = 128 << 10;
    DATA4* hot = CreateTable(0, 20);
    DATA4* cold = CreateTable(1, 20);
    DATA4* big = CreateTable(2, 2000);  // ~460 KiB of records: a scan cycles the pool
    ASSERT_TRUE(hot && cold && big);
    ASSERT_EQ(code4flush(&m_c4), kOk);
    // Cold's only use before the scan; from here on its blocks age while hot's are renewed.
    ExpectRecord(cold, 1, 5);
    // With no tag selected the scan runs in record order.
    d4tagSelect(big, nullptr);
    int scanned = 0;
    for (int32_t rc = d4top(big); rc == kOk; rc = d4skip(big, 1)) {
        // Ten records of big are roughly 2.3 KiB, far less than the 128 KiB budget, so hot is used
        // again long before its blocks become the oldest.
        if (++scanned % 10 == 0) {
            ExpectRecord(hot, 0, 5);  // the hot table keeps being used
        }
    }
    ASSERT_EQ(scanned, 2000);
    EXPECT_GT(hot->m_file->CachedBytes(), 0u);
    EXPECT_EQ(cold->m_file->CachedBytes(), 0u);
    ExpectWithinBudget();
    // An evicted table must still read back correctly from its file.
    ExpectRecord(cold, 1, 5);
}

// A walk in tag order reads each leaf's records ahead from the file; the
// changes not yet flushed, in cached blocks, must win over the file's bytes,
// whether the pool holds all the records or a fraction of them.
TEST_F(CachePoolTest, TagWalkReadsAheadAndKeepsUnflushedChanges) {
    // The 1500 records carry 210 field bytes each, 315,000 in all: more than 96 KiB, less than 1
    // MiB.
    for (size_t budget : {size_t{96} << 10, size_t{1} << 20}) {
        SCOPED_TRACE(budget);
        m_c4.m_nCacheBytes = budget;
        // The budget in the name keeps the two rounds' files apart, as both live in the same
        // folder.
        WalkWithUnflushedChanges("WALK" + std::to_string(budget));
        code4close(&m_c4);
    }
}

void CachePoolTest::WalkWithUnflushedChanges(const std::string& name) {
    constexpr int kRecords = 1500;
    static const TAG4INFO kByNum[] = {{"tNum", "Num", nullptr, 0, 0},
                                      {nullptr, nullptr, nullptr, 0, 0}};
    static const FIELD4INFO kFields[] = {
        {"Num", 'N', 10, 0, 0}, {"Subject", 'C', 200, 0, 0}, {nullptr, 0, 0, 0, 0}};
    DATA4* data = d4create(&m_c4, (m_temp.Root() + "/" + name + ".NBT").c_str(), kFields, nullptr);
    ASSERT_NE(data, nullptr);
    ASSERT_NE(i4create(data, (m_temp.Root() + "/" + name + ".NBI").c_str(), kByNum), nullptr);
    std::vector<int> nums(kRecords);
    // nums[i] becomes the key of record i + 1. Shuffling makes tag order differ from record order,
    // so one leaf's records lie scattered over the file.
    for (int i = 0; i < kRecords; ++i) {
        nums[i] = i;
    }
    std::shuffle(nums.begin(), nums.end(), std::mt19937(3));
    Field4 num(data, "Num");
    Field4 subject(data, "Subject");
    for (int i = 0; i < kRecords; ++i) {
        d4appendStart(data, 0);
        d4blank(data);
        num.AssignLong(nums[i]);
        subject.Assign(("first " + std::to_string(nums[i])).c_str());
        ASSERT_EQ(d4append(data), kOk);
    }
    // Puts the "first" texts in the file, so that the later "second" texts differ from what a read
    // of the file returns.
    ASSERT_EQ(d4flush(data), kOk);
    d4tagSelect(data, nullptr);
    // Changes records 1, 8, 15 and so on up to 1499, with no flush before the walk. The skip of 7
    // counts records because no tag is selected.
    for (int recno = 1; recno <= kRecords; recno += 7) {
        ASSERT_EQ(recno == 1 ? d4top(data) : d4skip(data, 7), kOk);
        subject.Assign(("second " + std::to_string(num.Long())).c_str());
    }
    d4tagSelect(data, d4tag(data, "tNum"));
    for (int pass = 0; pass < 2; ++pass) {
        int expected = pass == 0 ? 0 : kRecords - 1;
        int32_t rc = pass == 0 ? d4top(data) : d4bottom(data);
        for (; rc == kOk; rc = d4skip(data, pass == 0 ? 1 : -1)) {
            ASSERT_EQ(num.Long(), expected);
            // The position of the key in nums, plus one, is its record number. A key at index 7 is
            // record 8, and (8 - 1) % 7 == 0, so "second" is expected; record 9 expects "first".
            const uint32_t recno = static_cast<uint32_t>(
                std::find(nums.begin(), nums.end(), expected) - nums.begin() + 1);
            const std::string want =
                ((recno - 1) % 7 == 0 ? "second " : "first ") + std::to_string(expected);
            ASSERT_EQ(std::string(subject.Ptr(), want.size()), want) << recno;
            expected += pass == 0 ? 1 : -1;
        }
        // Catches a walk that stops early: forwards it must end past 1499, at 1500, and backwards
        // past 0, at -1.
        EXPECT_EQ(expected, pass == 0 ? kRecords : -1);
    }
    ExpectWithinBudget();
}

// A nonzero m_nTableCacheBytes takes the place of the shared budget, so ExpectWithinBudget does
// not apply here. The 2000 records hold 440,000 field bytes, above the 409,600 tested for and far
// above the context's 64 KiB.
TEST_F(CachePoolTest, TableCacheBytesGivesEachFileItsOwnBudget) {
    m_c4.m_nCacheBytes = 64 << 10;
    m_c4.m_nTableCacheBytes = 2 << 20;
    DATA4* big = CreateTable(0, 2000);
    ASSERT_NE(big, nullptr);
    ASSERT_EQ(d4flush(big), kOk);
    d4tagSelect(big, nullptr);
    // The empty body is enough: moving through the records loads their blocks.
    for (int32_t rc = d4top(big); rc == kOk; rc = d4skip(big, 1)) {
    }
    // all its records stay cached, past the context's budget
    EXPECT_GT(big->m_file->CachedBytes(), size_t{400} << 10);
}

}  // namespace
}  // namespace nbcb

/*
 * Exercises the index through its public calls and checks the answers against fixed lists, a
 * std::set model and files damaged on purpose. Keys travel as byte strings: NumKey or blank-padded
 * text makes them, Bytes hands them to the index, and Scan reads a tag back as CEntry values that
 * compare directly with the expected ones. IndexTest holds the path that Make and Reopen share
 * within a test. An index has to be closed before a test reads or changes the raw file, since
 * changed pages may still sit in its cache.
 */
#include "platform/codebase/btree_index.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/codebase/file_system.h"
#include "tests/support/temp_folder.h"

namespace nbcb {
namespace {

using CEntry = std::pair<std::string, int32_t>;  // key bytes, record number

constexpr uint64_t kDataId = 0x1122334455667788ull;

// The length is passed explicitly because keys contain zero bytes: 0.0 becomes 0x80 and seven
// zeros. std::string compares its characters as unsigned bytes, so < on two keys agrees with
// memcmp.
std::string NumKey(double d) {
    uint8_t k[8];
    NBIndexKeyFromDouble(d, k);
    return std::string(reinterpret_cast<char*>(k), 8);
}
// The pointer is into s, so s must outlive its use. A temporary such as Bytes(NumKey(1)) lasts
// until the end of the full expression, which covers the index call it is passed to.
const uint8_t* Bytes(const std::string& s) {
    return reinterpret_cast<const uint8_t*>(s.data());
}

class IndexTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs without a
        // folder.
        ASSERT_TRUE(m_temp.Ok());
        m_dir = m_temp.Root();
        m_path = m_dir + "/T.NBI";
    }

    std::unique_ptr<CNBIndexFile> Make(const std::vector<CNBIndexTagInfo>& tags) {
        std::unique_ptr<CNBIndexFile> idx;
        // EXPECT rather than ASSERT, because ASSERT returns without a value and does not compile
        // in a function with a result. After a failure the caller gets whatever Create left in
        // idx, possibly null.
        EXPECT_EQ(CNBIndexFile::Create(DefaultFileSystem(), m_path, kDataId, tags, false, idx),
                  kOk);
        return idx;
    }
    // Accepts a null idx, then just opens. The old object is closed and destroyed before Open, so
    // what is read next comes from the file and not from the old page cache.
    int32_t Reopen(std::unique_ptr<CNBIndexFile>& idx, bool bReadOnly = false) {
        if (idx) {
            EXPECT_EQ(idx->Close(), kOk);
        }
        idx.reset();
        return CNBIndexFile::Open(DefaultFileSystem(), m_path, bReadOnly, kDataId, idx);
    }

    NBTempFolder m_temp;
    std::string m_dir;
    std::string m_path;
};

// Every entry of the tag in order, walking forward (or backward, reversed).
int32_t Scan(CNBIndexFile& idx, int nTag, std::vector<CEntry>& out, bool bBackward = false) {
    // Cleared first, so callers can reuse one vector for several scans. An empty tag gives an
    // empty list and kOk.
    out.clear();
    CNBIndexCursor cur(&idx, nTag);
    size_t nKey = idx.TagInfo(nTag).m_nKeyLen;
    int32_t rc = bBackward ? cur.Last() : cur.First();
    while (rc == kOk) {
        out.emplace_back(std::string(reinterpret_cast<const char*>(cur.Key()), nKey), cur.RecNo());
        rc = bBackward ? cur.Prev() : cur.Next();
    }
    if (bBackward)
        std::reverse(out.begin(), out.end());
    // Running off the end is the normal finish and becomes kOk. Any other code is passed on, with
    // out holding the entries read before it.
    return rc == kIndexEnd ? kOk : rc;
}

TEST(IndexKeyTest, DoubleKeysSortAsNumbersAndRoundTrip) {
    const double inf = std::numeric_limits<double>::infinity();
    const std::vector<double> ascending = {-inf,   -1e300, -2.5, -1.0,    -1e-300, 0.0,
                                           1e-300, 1.0,    2.5,  65535.0, 1e300,   inf};
    for (size_t i = 0; i < ascending.size(); ++i) {
        EXPECT_EQ(NBIndexDoubleFromKey(Bytes(NumKey(ascending[i]))), ascending[i]);
        if (i > 0) {
            EXPECT_LT(NumKey(ascending[i - 1]), NumKey(ascending[i])) << ascending[i];
        }
    }
    EXPECT_EQ(NumKey(-0.0), NumKey(0.0));
    // NaN needs its own check: it compares false with every number, so it could not stand in the
    // ascending list.
    EXPECT_GT(NumKey(std::nan("")), NumKey(inf));
    EXPECT_EQ(NumKey(std::nan("")), NumKey(-std::nan("")));
    // Golden bytes: the sign bit flipped for positives, all bits for negatives.
    EXPECT_EQ(NumKey(1.0), std::string("\xBF\xF0\0\0\0\0\0\0", 8));
    // -1.0 is BF F0 and six zero bytes as a double; inverting all bits gives 40 0F and six FF.
    // That sorts below the 80 of zero, and larger magnitudes give smaller keys.
    EXPECT_EQ(NumKey(-1.0), std::string("\x40\x0F\xFF\xFF\xFF\xFF\xFF\xFF", 8));
    EXPECT_EQ(NumKey(0.0), std::string("\x80\0\0\0\0\0\0\0", 8));
}

// Random inserts and removes checked against a std::set model, with seeks,
// scans both ways, a close and reopen, on a file with a tiny cache (so pages
// are evicted and read back) and in memory.
struct CModelCase {
    // Becomes part of the gtest test name, so it may hold only letters, digits and underscores and
    // must differ between cases.
    const char* m_szName;
    char m_cType;
    uint16_t m_nKeyLen;
    bool m_bDescending;
    bool m_bInMemory;
};

class IndexModelTest : public IndexTest, public ::testing::WithParamInterface<CModelCase> {};

TEST_P(IndexModelTest, MatchesModelOverRandomOperations) {
    const CModelCase& c = GetParam();
    std::vector<CNBIndexTagInfo> tags = {
        {"tKey", "Key", c.m_cType, c.m_nKeyLen, false, c.m_bDescending}};
    std::unique_ptr<CNBIndexFile> idx;
    if (c.m_bInMemory) {
        ASSERT_EQ(CNBIndexFile::CreateInMemory(kDataId, tags, idx), kOk);
    } else {
        idx = Make(tags);
        // The smallest budget, 16 pages of 4 KiB or 64 KiB. The run ends with roughly 33,000
        // entries, whose 8-byte keys alone take about 260 KB, so the tree cannot stay in the
        // cache.
        idx->SetCacheBudget(16);
    }
    ASSERT_TRUE(idx);
    // Maps n below 5000 to a key, a different one for each n. Numeric keys run from -2000 to 2999
    // and so cover both signs. For text, 7919 shares no factor with 5000, so the products are a
    // permutation: 1 gives "K2919", 2 gives "K838", which sorts after it although the number is
    // smaller.
    auto keyOf = [&](uint32_t n) {
        if (c.m_cType == 'N')
            return NumKey(static_cast<double>(n) - 2000.0);
        std::string s = "K" + std::to_string(n * 7919u % 5000u);
        s.resize(c.m_nKeyLen, ' ');
        return s;
    };
    // The tag's order written out independently. Only the key comparison is reversed for a
    // descending tag; equal keys stay in ascending record order.
    auto less = [&](const CEntry& a, const CEntry& b) {
        int k = std::memcmp(a.first.data(), b.first.data(), c.m_nKeyLen);
        if (c.m_bDescending)
            k = -k;
        return k != 0 ? k < 0 : a.second < b.second;
    };
    std::set<CEntry, decltype(less)> model(less);
    std::vector<CEntry> live;  // for picking removals
    // A fixed seed repeats the same operations on each run, so a failure can be reproduced.
    std::mt19937 rng(12345);
    for (int i = 0; i < 100000; ++i) {
        // About one pass in three removes, so the tree grows by roughly a third of the passes and
        // ends with six or seven records per key. The empty check comes first because the removal
        // below takes a remainder by live.size().
        bool bRemove = !live.empty() && rng() % 3 == 0;
        if (bRemove) {
            size_t at = rng() % live.size();
            CEntry e = live[at];
            // The last element fills the gap, which keeps removal cheap; the order of live does
            // not matter. e was copied before, as this overwrites its slot.
            live[at] = live.back();
            live.pop_back();
            ASSERT_EQ(idx->Remove(0, Bytes(e.first), e.second), kOk);
            model.erase(e);
            // Removing the same pair again must find nothing, even while other records with that
            // key remain.
            ASSERT_EQ(idx->Remove(0, Bytes(e.first), e.second), kIndexEnd);
        } else {
            // The record number i + 1 is used once, so no pair repeats and each Insert must answer
            // kOk even when the key is already there.
            CEntry e{keyOf(rng() % 5000), static_cast<int32_t>(i + 1)};
            ASSERT_EQ(idx->Insert(0, Bytes(e.first), e.second), kOk);
            model.insert(e);
            live.push_back(e);
        }
        if (i % 97 == 0) {
            // first entry >= (key, 0): the record order of equal keys starts there
            std::string k = keyOf(rng() % 5000);
            CNBIndexCursor cur(idx.get(), 0);
            auto want = model.lower_bound({k, 0});
            int32_t rc = cur.Seek(Bytes(k));
            if (want == model.end()) {
                ASSERT_EQ(rc, kIndexEnd);
            } else {
                ASSERT_EQ(rc, kOk);
                ASSERT_EQ(cur.RecNo(), want->second);
                ASSERT_EQ(cur.KeyEquals(Bytes(k)), want->first == k);
                auto next = std::next(want);
                ASSERT_EQ(cur.Next(), next == model.end() ? kIndexEnd : kOk);
                // At the last entry Next answers kIndexEnd and there is no successor to compare.
                if (next != model.end()) {
                    ASSERT_EQ(cur.RecNo(), next->second);
                }
            }
        }
    }
    ASSERT_EQ(idx->EntryCount(0), static_cast<int32_t>(model.size()));
    std::vector<CEntry> want(model.begin(), model.end());
    std::vector<CEntry> got;
    ASSERT_EQ(Scan(*idx, 0, got), kOk);
    ASSERT_EQ(got, want);
    ASSERT_EQ(Scan(*idx, 0, got, true), kOk);
    ASSERT_EQ(got, want);
    // An in-memory index has no file to open again, so this part is skipped for it.
    if (!c.m_bInMemory) {
        ASSERT_EQ(Reopen(idx), kOk);
        EXPECT_EQ(idx->EntryCount(0), static_cast<int32_t>(model.size()));
        ASSERT_EQ(Scan(*idx, 0, got), kOk);
        EXPECT_EQ(got, want);
    }
    // emptying the tag frees every page and leaves a working empty tree
    for (const CEntry& e : want) ASSERT_EQ(idx->Remove(0, Bytes(e.first), e.second), kOk);
    CNBIndexCursor cur(idx.get(), 0);
    EXPECT_EQ(cur.First(), kIndexEnd);
    EXPECT_EQ(cur.Last(), kIndexEnd);
    EXPECT_EQ(idx->EntryCount(0), 0);
    // The cursor was bound while the tag was empty; First must find the entry that was added
    // afterwards.
    ASSERT_EQ(idx->Insert(0, Bytes(keyOf(1)), 1), kOk);
    EXPECT_EQ(cur.First(), kOk);
}

INSTANTIATE_TEST_SUITE_P(Kinds, IndexModelTest,
                         ::testing::Values(CModelCase{"NumericFile", 'N', 8, false, false},
                                           CModelCase{"WideCharFile", 'C', 120, false, false},
                                           CModelCase{"DescendingCharInMemory", 'C', 12, true,
                                                      true}),
                         [](const auto& info) { return std::string(info.param.m_szName); });

TEST_F(IndexTest, CharKeysFollowByteOrderAndEqualKeysRecordOrder) {
    auto idx = Make({{"tName", "Name", 'C', 4, false, false}});
    // inserted out of order; blanks sort below letters, high bytes above ASCII
    const std::vector<CEntry> entries = {{"b   ", 1}, {"AB  ", 9}, {"A   ", 5}, {"\xE9t  ", 2},
                                         {"AB  ", 3}, {"    ", 4}, {"B   ", 8}, {"AB  ", 6}};
    for (const CEntry& e : entries) ASSERT_EQ(idx->Insert(0, Bytes(e.first), e.second), kOk);
    std::vector<CEntry> got;
    ASSERT_EQ(Scan(*idx, 0, got), kOk);
    const std::vector<CEntry> want = {{"    ", 4}, {"A   ", 5}, {"AB  ", 3}, {"AB  ", 6},
                                      {"AB  ", 9}, {"B   ", 8}, {"b   ", 1}, {"\xE9t  ", 2}};
    EXPECT_EQ(got, want);
    EXPECT_EQ(idx->Insert(0, Bytes(std::string("AB  ")), 6), kErrParam);  // same pair twice
}

TEST_F(IndexTest, FindOtherAnswersTheUniqueCheck) {
    auto idx = Make({{"tRecordId", "idRecord", 'N', 8, true, false}});
    ASSERT_EQ(idx->Insert(0, Bytes(NumKey(42)), 3), kOk);
    ASSERT_EQ(idx->Insert(0, Bytes(NumKey(42)), 7), kOk);
    ASSERT_EQ(idx->Insert(0, Bytes(NumKey(43)), 4), kOk);
    // Answers false for record 3, so that record does not count as a match.
    auto deleted3 = [](void*, int32_t nRecNo) { return nRecNo != 3; };
    struct {
        double m_dKey;
        int32_t m_nExcept;
        bool m_bSkipDeleted;
        // For key 42 with 7 excepted the answer is 3, or 0 once the callback rejects 3 too. Key 41
        // is absent but has larger neighbours, so a search that lands on 42 must not report it; 44
        // lies past the last entry.
        int32_t m_nWant;
    } cases[] = {
        {42, 0, false, 3}, {42, 3, false, 7}, {42, 7, false, 3}, {42, 7, true, 0},
        {43, 4, false, 0}, {41, 0, false, 0}, {44, 0, false, 0},
    };
    for (const auto& t : cases) {
        // Starts at -1 so that an expected 0 proves FindOther wrote the result.
        int32_t nFound = -1;
        // The unary plus turns the lambda into a plain function pointer, giving the conditional a
        // common type with nullptr.
        ASSERT_EQ(idx->FindOther(0, Bytes(NumKey(t.m_dKey)), t.m_nExcept, nFound,
                                 t.m_bSkipDeleted ? +deleted3 : nullptr),
                  kOk);
        EXPECT_EQ(nFound, t.m_nWant) << t.m_dKey << " except " << t.m_nExcept;
    }
}

TEST_F(IndexTest, CursorMovesFromAnEntryRemovedUnderIt) {
    auto idx = Make({{"tOrder", "Order", 'N', 8, false, false}});
    for (int i = 1; i <= 3000; ++i) ASSERT_EQ(idx->Insert(0, Bytes(NumKey(i)), i), kOk);
    CNBIndexCursor cur(idx.get(), 0);
    ASSERT_EQ(cur.Seek(Bytes(NumKey(1500))), kOk);
    // the record's key changes: its old entry goes, a new one lands elsewhere
    ASSERT_EQ(idx->Remove(0, Bytes(NumKey(1500)), 1500), kOk);
    // Record 1500 now sits at the far end under key 99999. Next must still give 1501: the cursor
    // goes by the old key and record number, not by where the record went.
    ASSERT_EQ(idx->Insert(0, Bytes(NumKey(99999)), 1500), kOk);
    ASSERT_EQ(cur.Next(), kOk);
    EXPECT_EQ(cur.RecNo(), 1501);
    ASSERT_EQ(idx->Remove(0, Bytes(NumKey(1501)), 1501), kOk);
    ASSERT_EQ(cur.Prev(), kOk);
    EXPECT_EQ(cur.RecNo(), 1499);
    ASSERT_EQ(cur.Last(), kOk);
    EXPECT_EQ(cur.RecNo(), 1500);
    EXPECT_EQ(cur.Next(), kIndexEnd);  // stays on the last entry
    EXPECT_EQ(cur.RecNo(), 1500);
    ASSERT_EQ(cur.First(), kOk);
    EXPECT_EQ(cur.Prev(), kIndexEnd);
    EXPECT_EQ(cur.RecNo(), 1);
}

TEST_F(IndexTest, BulkRebuildEqualsIncrementalAndStaysUsable) {
    auto idx = Make({{"tA", "A", 'N', 8, false, false}, {"tB", "A", 'N', 8, false, false}});
    std::mt19937 rng(7);
    CNBIndexRun run(8);
    for (int i = 1; i <= 20000; ++i) {
        std::string k = NumKey(static_cast<double>(rng() % 3000));
        ASSERT_EQ(idx->Insert(0, Bytes(k), i), kOk);
        // Records are added in number order but with random keys, so Rebuild has to sort the run
        // to match the entries inserted one by one.
        run.Add(Bytes(k), i);
    }
    ASSERT_EQ(idx->Rebuild(1, run), kOk);
    std::vector<CEntry> a, b;
    ASSERT_EQ(Scan(*idx, 0, a), kOk);
    ASSERT_EQ(Scan(*idx, 1, b), kOk);
    EXPECT_EQ(a, b);
    EXPECT_EQ(idx->EntryCount(1), 20000);
    // a second rebuild reuses the first one's pages
    ASSERT_EQ(Reopen(idx), kOk);
    // Measured after a close, when changed pages have been written. An equal size after the second
    // Rebuild shows that the file did not grow.
    uintmax_t nSize = std::filesystem::file_size(m_path);
    ASSERT_EQ(idx->Rebuild(1, run), kOk);
    ASSERT_EQ(Reopen(idx), kOk);
    EXPECT_EQ(std::filesystem::file_size(m_path), nSize);
    // Changes the packed tree. b still matches the tag, since the second Rebuild used the same
    // run. New keys -1, -2 and so on land at the front each time, and record numbers above 30000
    // cannot repeat a pair. One entry goes and one comes per pass, so the count stays 20000.
    for (int i = 1; i <= 2000; ++i) {
        ASSERT_EQ(idx->Remove(1, Bytes(b[i * 3].first), b[i * 3].second), kOk);
        ASSERT_EQ(idx->Insert(1, Bytes(NumKey(-i)), 30000 + i), kOk);
    }
    EXPECT_EQ(idx->EntryCount(1), 20000);
    ASSERT_EQ(Scan(*idx, 1, b), kOk);
    EXPECT_EQ(b.size(), 20000u);
    EXPECT_TRUE(std::is_sorted(b.begin(), b.end()));
    CNBIndexRun empty(8);
    ASSERT_EQ(idx->Rebuild(1, empty), kOk);
    EXPECT_EQ(Scan(*idx, 1, b), kOk);
    EXPECT_TRUE(b.empty());
    // The run is empty as well, yet its key length must still be refused rather than taken as a
    // request to clear the tag.
    CNBIndexRun wrong(4);
    EXPECT_EQ(idx->Rebuild(1, wrong), kErrParam);
}

TEST_F(IndexTest, OpenTellsMissingStaleAndReadOnly) {
    std::unique_ptr<CNBIndexFile> idx;
    EXPECT_EQ(CNBIndexFile::Open(DefaultFileSystem(), m_path, false, kDataId, idx),
              kErrFileNotFound);
    idx = Make({{"tKey", "Key", 'N', 8, false, false}});
    ASSERT_EQ(idx->Insert(0, Bytes(NumKey(1)), 1), kOk);
    ASSERT_EQ(idx->Close(), kOk);
    std::unique_ptr<CNBIndexFile> again;
    EXPECT_EQ(CNBIndexFile::Create(DefaultFileSystem(), m_path, kDataId,
                                   {{"tKey", "Key", 'N', 8, false, false}}, true, again),
              kErrFileExists);
    EXPECT_EQ(CNBIndexFile::Open(DefaultFileSystem(), m_path, false, kDataId + 1, idx),
              kErrIndexStale);
    ASSERT_EQ(CNBIndexFile::Open(DefaultFileSystem(), m_path, true, kDataId, idx), kOk);
    EXPECT_EQ(idx->FindTag("TKEY"), 0);
    // A name that merely begins with a tag's name is no match.
    EXPECT_EQ(idx->FindTag("tKeys"), -1);
    EXPECT_EQ(idx->Insert(0, Bytes(NumKey(2)), 2), kErrReadOnly);
    // Released before the file is altered. The block below closes the stream at its end, so the
    // bytes are written before Open reads them.
    idx.reset();
    {
        // Opening for both reading and writing keeps the rest of the file; only the first four
        // bytes change.
        std::fstream f(m_path, std::ios::in | std::ios::out | std::ios::binary);
        f.write("XBI1", 4);
    }
    EXPECT_EQ(CNBIndexFile::Open(DefaultFileSystem(), m_path, false, kDataId, idx), kErrIndexStale);
    // An empty file counts as stale, while one cut off at 100 bytes must answer kErrData in the
    // damage test.
    std::filesystem::resize_file(m_path, 0);
    EXPECT_EQ(CNBIndexFile::Open(DefaultFileSystem(), m_path, false, kDataId, idx), kErrIndexStale);
}

TEST_F(IndexTest, CreateRefusesBadTagLayouts) {
    // One fault per row: a numeric key not 8 bytes long, text widths just outside 1..255, an
    // unknown key type, an empty name, a name one byte over 32, and two names that differ only in
    // case.
    const std::vector<std::vector<CNBIndexTagInfo>> bad = {
        {{"tA", "A", 'N', 4, false, false}},
        {{"tA", "A", 'C', 0, false, false}},
        {{"tA", "A", 'C', 256, false, false}},
        {{"tA", "A", 'L', 1, false, false}},
        {{"", "A", 'N', 8, false, false}},
        {{std::string(33, 't'), "A", 'N', 8, false, false}},
        {{"tA", "A", 'N', 8, false, false}, {"TA", "B", 'N', 8, false, false}},
    };
    for (const auto& tags : bad) {
        std::unique_ptr<CNBIndexFile> idx;
        EXPECT_EQ(CNBIndexFile::Create(DefaultFileSystem(), m_path, kDataId, tags, false, idx),
                  kErrLayout)
            << tags[0].m_strName;
        EXPECT_FALSE(idx);
    }
}

// Damaged files: a three-level tree with one fault each. Every call answers
// kErrData (or works on what is intact); none may crash or loop.
class IndexDamageTest : public IndexTest {
protected:
    void Build() {
        auto idx = Make({{"tA", "A", 'C', 200, false, false}, {"tB", "B", 'N', 8, false, false}});
        for (int i = 1; i <= 3000; ++i) {
            // 37 and 3001 share no factor, so the keys are 1 to 3000, each once, in scattered
            // order. At 200 bytes a key, at most 20 fit a page, which makes at least 150 leaves,
            // too many for a single branch page.
            std::string k = std::to_string(i * 37 % 3001);
            k.resize(200, ' ');
            ASSERT_EQ(idx->Insert(0, Bytes(k), i), kOk);
            ASSERT_EQ(idx->Insert(1, Bytes(NumKey(i)), i), kOk);
        }
        ASSERT_EQ(idx->Close(), kOk);
        std::ifstream f(m_path, std::ios::binary);
        m_bytes.assign(std::istreambuf_iterator<char>(f), {});
    }
    // Points into m_bytes without a bounds check: n must be a page of the undamaged file, and the
    // pointer is invalid once m_bytes is assigned or resized.
    uint8_t* Page(uint32_t n) { return reinterpret_cast<uint8_t*>(&m_bytes[n * kIndexPageSize]); }
    uint32_t Root(int nTag) {
        uint32_t n;
        // The root's page number is 72 bytes into the tag's 96-byte record, and the records start
        // at 64: offset 136 for tag 0, 232 for tag 1.
        std::memcpy(&n, &m_bytes[64 + 96 * nTag + 72], 4);
        return n;
    }
    void Write() {
        // Truncation matters for the shortened cases, where old bytes would otherwise remain
        // behind the new end.
        std::ofstream f(m_path, std::ios::binary | std::ios::trunc);
        f.write(m_bytes.data(), static_cast<std::streamsize>(m_bytes.size()));
    }
    // Runs every kind of call; true when some answered kErrData.
    bool Exercise() {
        std::unique_ptr<CNBIndexFile> idx;
        int32_t rc = CNBIndexFile::Open(DefaultFileSystem(), m_path, false, kDataId, idx);
        // Refusing to open counts as noticing the damage, but only with kErrData; any other code
        // fails the case.
        if (rc != kOk)
            return rc == kErrData;
        bool bDamaged = false;
        auto note = [&](int32_t r) {
            EXPECT_TRUE(r == kOk || r == kIndexEnd || r == kErrData || r == kErrParam) << r;
            bDamaged |= r == kErrData;
        };
        for (int nTag = 0; nTag < 2; ++nTag) {
            std::vector<CEntry> got;
            note(Scan(*idx, nTag, got));
            note(Scan(*idx, nTag, got, true));
            // Both keys fall inside their trees, so the calls descend through inner pages. Two
            // hundred 5s sort between "555" padded with blanks and "556". Record 5000 was not used
            // by Build, so the pair is new.
            std::string k = nTag == 0 ? std::string(200, '5') : NumKey(1234);
            CNBIndexCursor cur(idx.get(), nTag);
            note(cur.Seek(Bytes(k)));
            note(idx->Insert(nTag, Bytes(k), 5000));
            note(idx->Remove(nTag, Bytes(k), 5000));
            int32_t nFound;
            note(idx->FindOther(nTag, Bytes(k), 0, nFound));
        }
        note(idx->Close());
        return bDamaged;
    }
    std::vector<char> m_bytes;
};

TEST_F(IndexDamageTest, DamagedPagesAnswerDataError) {
    Build();
    const std::vector<char> good = m_bytes;
    uint32_t nRoot = Root(0);
    // Byte 1 of a page is its level, with leaves at 0, so a root at 2 has branches and then leaves
    // below it.
    ASSERT_GE(Page(nRoot)[1], 2) << "the fixture needs three levels";
    uint32_t nBranchChild;  // first child of the root: a branch one level down
    std::memcpy(&nBranchChild, Page(nRoot) + 8, 4);
    auto put32 = [](uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); };
    // The lambdas run later, after the bytes are restored, and compute their page pointers then.
    // In a branch the leftmost child is at offset 8; the next one follows the 16-byte page head,
    // 200 key bytes and 4 more, at offset 220.
    struct {
        const char* m_szName;
        std::function<void()> m_damage;
    } cases[] = {
        {"child beyond the file", [&] { put32(Page(nRoot) + 8, 0x00FFFFFF); }},
        {"child zero", [&] { put32(Page(nRoot) + 16 + 200 + 4, 0); }},
        {"child points back at the root", [&] { put32(Page(nBranchChild) + 8, nRoot); }},
        {"child is another tag's root", [&] { put32(Page(nRoot) + 8, Root(1)); }},
        {"entry count too large", [&] { Page(nBranchChild)[4] = 0xFF; }},
        {"leaf count too large",
         [&] {
             uint32_t nLeaf;
             std::memcpy(&nLeaf, Page(nBranchChild) + 8, 4);
             // Bytes 4 and 5 hold the entry count; this makes it 65535, far more than a page can
             // hold.
             Page(nLeaf)[4] = 0xFF;
             Page(nLeaf)[5] = 0xFF;
         }},
        {"page kind wiped", [&] { std::memset(Page(nBranchChild), 0, 16); }},
        {"root beyond the file",
         [&] { put32(reinterpret_cast<uint8_t*>(&m_bytes[64 + 72]), 1u << 30); }},
        {"page count beyond the file",
         [&] { put32(reinterpret_cast<uint8_t*>(&m_bytes[12]), 1u << 30); }},
        {"free list beyond the file",
         [&] { put32(reinterpret_cast<uint8_t*>(&m_bytes[24]), 1u << 30); }},
        {"tag name without end", [&] { std::memset(&m_bytes[64], 'x', 40); }},
        {"truncated to half", [&] { m_bytes.resize(m_bytes.size() / 2); }},
        {"truncated inside the header", [&] { m_bytes.resize(100); }},
    };
    for (const auto& c : cases) {
        // Restores contents and size, so each case has just its own fault and the page numbers
        // read above remain valid.
        m_bytes = good;
        c.m_damage();
        Write();
        EXPECT_TRUE(Exercise()) << c.m_szName;
    }
}

}  // namespace
}  // namespace nbcb

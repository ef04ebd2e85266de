/*
 * Tests the table file class against real files in a temporary folder. Two tests start from bytes
 * assembled independently of the class, so that an error shared by its reader and writer cannot
 * hide: one compares whole files, the other damages one header value at a time. The rest cover
 * headers from other writers, a cache too small for the table, refused layouts and locking between
 * two openers. Each test closes or flushes a table before it looks at the file, because records
 * wait in the cache until then.
 */
#include "platform/codebase/data_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/hand_built_table.h"
#include "tests/support/temp_folder.h"

namespace nbcb {
namespace {

using nb_table_test::HandBuiltFile;
using nb_table_test::HandField;
using nb_table_test::PutLe;

// One field of each of six types. The offsets come out as 1, 11, 23, 31, 32 and 40.
const std::vector<HandField> kLayout = {
    {"IDRECORD", 'N', 10, 0}, {"SUBJECT", 'C', 12, 0}, {"TIMESPENT", 'F', 8, 2},
    {"ISDONE", 'L', 1, 0},    {"CREATED", 'T', 8, 0},  {"NOTES", 'M', 10, 0},
};
// 1 + 10 + 12 + 8 + 1 + 8 + 10 = 50 bytes.
const std::string kRecord1 = std::string(" ") + "         1" + "First issue " + "    1.50" + "Y" +
                             std::string("\x2c\xc1\x25\x00\x18\x84\x47\x01", 8) + "0000000008";
// A deleted record with its number, date and memo fields left blank, so the tests also cover the
// other record mark and empty values.
const std::string kRecord2 = std::string("*") + "         2" + "Second      " + "        " + "N" +
                             std::string(8, ' ') + std::string(10, ' ');

// The same layout as the class takes it. Offsets are left out, since Create assigns them.
std::vector<CNBFieldDesc> LayoutDescs() {
    std::vector<CNBFieldDesc> descs;
    for (const HandField& f : kLayout) {
        descs.push_back(MakeFieldDesc(f.name.c_str(), f.type, static_cast<uint16_t>(f.width),
                                      static_cast<uint8_t>(f.decimals)));
    }
    return descs;
}

class DataFileTest : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running without a folder.
    void SetUp() override { ASSERT_TRUE(m_folder.Ok()); }
    std::string Path(const char* name = "DEFECTS.NBT") const { return m_folder.Path(name); }

    NBTempFolder m_folder;
    CNBFileSystem& m_fs = DefaultFileSystem();
};

// Checks both directions against one hand-built file: the reader must find the expected values in
// it, and the writer must produce it again from the same records.
TEST_F(DataFileTest, ReadsAHandBuiltFileAndWritesTheSameBytes) {
    const std::string golden =
        HandBuiltFile(kLayout, {kRecord1, kRecord2}, 0x1122334455667788ull, true);
    WriteWholeFile(Path(), golden);

    std::unique_ptr<CNBDataFile> data;
    ASSERT_EQ(CNBDataFile::Open(m_fs, Path(), true, data), kOk);
    EXPECT_EQ(data->RecordCount(), 2u);
    EXPECT_EQ(data->RecordLength(), 50);
    EXPECT_EQ(data->FileId(), 0x1122334455667788ull);
    EXPECT_TRUE(data->HasMemo());
    ASSERT_EQ(data->Fields().size(), kLayout.size());
    // 1 for the record mark + 10 + 12 for the two fields before it.
    EXPECT_EQ(data->Fields()[2].m_nOffset, 23u);
    EXPECT_EQ(data->Fields()[2].m_nDecimals, 2);
    EXPECT_EQ(data->FieldIndex("TimeSpent"), 2);
    EXPECT_EQ(data->FieldIndex("notes"), 5);
    EXPECT_EQ(data->FieldIndex("nosuch"), -1);
    std::vector<char> record(data->RecordLength());
    // Reads the second record first, so a reader that ignores the record number would be caught.
    ASSERT_EQ(data->ReadRecord(2, record.data()), kOk);
    EXPECT_EQ(std::string(record.data(), record.size()), kRecord2);
    ASSERT_EQ(data->ReadRecord(1, record.data()), kOk);
    EXPECT_EQ(std::string(record.data(), record.size()), kRecord1);
    EXPECT_EQ(data->ReadRecord(3, record.data()), kErrParam);
    // The number is valid, so the refusal can only come from the read-only mode.
    EXPECT_EQ(data->WriteRecord(1, record.data()), kErrReadOnly);
    data.reset();

    // The writer produces the same bytes apart from the update date and the id.
    const std::string created = m_folder.Path("COPY.NBT");
    ASSERT_EQ(CNBDataFile::Create(m_fs, created, LayoutDescs(), true, data), kOk);
    uint32_t recno = 0;
    ASSERT_EQ(data->AppendRecord(kRecord1.data(), recno), kOk);
    EXPECT_EQ(recno, 1u);
    ASSERT_EQ(data->AppendRecord(kRecord2.data(), recno), kOk);
    EXPECT_EQ(recno, 2u);
    const uint64_t id = data->FileId();
    EXPECT_NE(id, 0u);
    // The table stays open while its file is read below, so this flush is what puts the records
    // and the end marker there.
    ASSERT_EQ(data->Flush(), kOk);
    std::string written = ReadWholeFile(created);
    ASSERT_EQ(written.size(), golden.size());
    std::string expected = golden;
    // The date and the id differ from run to run. Both are copied from the new file into the
    // expected bytes, so that everything else can be compared exactly.
    expected.replace(1, 3, written.substr(1, 3));
    PutLe(expected, 16, id, 8);
    EXPECT_EQ(written, expected);
}

// Each case breaks one thing in a good file and expects Open to refuse it with kErrData, whichever
// check in Load notices it.
TEST_F(DataFileTest, DamagedHeadersAnswerDataError) {
    const std::string good = HandBuiltFile(kLayout, {kRecord1, kRecord2}, 7, true);
    // Within a descriptor the type is at + 11, the width at + 16 and the decimals at + 17; field k
    // starts k * 32 bytes further on.
    const size_t firstDesc = 32;
    struct Case {
        const char* label;
        std::function<void(std::string&)> damage;
    };
    // The good file has 225 header bytes, two records of 50 and the end marker, 326 in all. A
    // count of 3 would need 375 bytes. Cutting 30 bytes leaves 296, short of the 325 that two
    // records need. The count near 2^32 catches a size computed in 32 bits, which would wrap to a
    // small number and be accepted.
    const std::vector<Case> cases = {
        {"empty file", [](std::string& b) { b.clear(); }},
        {"shorter than a header", [](std::string& b) { b.resize(20); }},
        {"record length above the widths", [](std::string& b) { PutLe(b, 10, 51, 2); }},
        {"record length below the widths", [](std::string& b) { PutLe(b, 10, 49, 2); }},
        {"header length past the file", [](std::string& b) { PutLe(b, 8, 60000, 2); }},
        {"header length cuts a descriptor",
         [](std::string& b) { PutLe(b, 8, 32 + 32 * 3 + 16, 2); }},
        {"header length below one descriptor", [](std::string& b) { PutLe(b, 8, 40, 2); }},
        {"no end of descriptors", [&](std::string& b) { b[32 + 32 * kLayout.size()] = 'X'; }},
        {"count times length past the file", [](std::string& b) { PutLe(b, 4, 3, 4); }},
        {"count near 2^32", [](std::string& b) { PutLe(b, 4, 0xFFFFFFFFull, 4); }},
        {"file cut inside the records", [](std::string& b) { b.resize(b.size() - 30); }},
        {"file cut inside the descriptors", [](std::string& b) { b.resize(100); }},
        {"N width 0", [&](std::string& b) { b[firstDesc + 16] = 0; }},
        {"N decimals above width", [&](std::string& b) { b[firstDesc + 17] = 12; }},
        {"L width 5", [&](std::string& b) { b[firstDesc + 3 * 32 + 16] = 5; }},
        {"T width 3", [&](std::string& b) { b[firstDesc + 4 * 32 + 16] = 3; }},
        {"M width 4", [&](std::string& b) { b[firstDesc + 5 * 32 + 16] = 4; }},
        {"unknown type", [&](std::string& b) { b[firstDesc + 11] = 'Q'; }},
        {"name without terminator", [&](std::string& b) { std::memset(&b[firstDesc], 'A', 11); }},
        {"empty name", [&](std::string& b) { std::memset(&b[firstDesc], 0, 11); }},
        {"duplicate names",
         [&](std::string& b) { std::memcpy(&b[firstDesc + 32], "IDRECORD", 9); }},
    };
    std::unique_ptr<CNBDataFile> data;
    // The comma expression writes the file before its path is passed on. Opening the undamaged
    // bytes first shows that the refusals below come from the damage alone.
    ASSERT_EQ(CNBDataFile::Open(m_fs, (WriteWholeFile(Path(), good), Path()), false, data), kOk);
    data.reset();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // A new copy for each case, so that damage does not add up.
        std::string bytes = good;
        c.damage(bytes);
        WriteWholeFile(Path(), bytes);
        EXPECT_EQ(CNBDataFile::Open(m_fs, Path(), false, data), kErrData);
        EXPECT_EQ(data, nullptr);
    }
}

// Each change is one that another program's file may show. The table must still open, read
// correctly and take an append.
TEST_F(DataFileTest, ToleratesOtherWritersHeaders) {
    struct Case {
        const char* label;
        std::function<void(std::string&)> change;
    };
    const std::vector<Case> cases = {
        {"other version byte", [](std::string& b) { b[0] = 0x30; }},
        {"foreign file id 0", [](std::string& b) { PutLe(b, 16, 0, 8); }},
        {"no end-of-file byte", [](std::string& b) { b.pop_back(); }},
        {"offsets not stored", [](std::string& b) { PutLe(b, 32 + 12, 0x12345678, 4); }},
        {"lower-case names", [](std::string& b) { std::memcpy(&b[32], "idrecord", 8); }},
        {"longer header (a backlink area)",
         [](std::string& b) {
             // Goes in right behind the 0x0D at 224, where Load has stopped looking for
             // descriptors. The records move by 263 bytes, so the header length has to grow from
             // 225 to 488 to find them.
             b.insert(32 + 32 * kLayout.size() + 1, std::string(263, '\0'));
             PutLe(b, 8, 32 + 32 * kLayout.size() + 1 + 263, 2);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::string bytes = HandBuiltFile(kLayout, {kRecord1, kRecord2}, 9, true);
        c.change(bytes);
        WriteWholeFile(Path(), bytes);
        std::unique_ptr<CNBDataFile> data;
        ASSERT_EQ(CNBDataFile::Open(m_fs, Path(), false, data), kOk);
        std::vector<char> record(data->RecordLength());
        ASSERT_EQ(data->ReadRecord(2, record.data()), kOk);
        // Also checks the offsets: with the stored ones overwritten, the table opens only because
        // they are computed from the widths.
        EXPECT_EQ(std::string(record.data(), record.size()), kRecord2);
        EXPECT_EQ(data->FieldIndex("IdRecord"), 0);
        // An append after the foreign end still lands at count + 1.
        uint32_t recno = 0;
        ASSERT_EQ(data->AppendRecord(kRecord1.data(), recno), kOk);
        ASSERT_EQ(data->Flush(), kOk);
        // Closed and opened again so that the checks below see the file and not the cache.
        data.reset();
        ASSERT_EQ(CNBDataFile::Open(m_fs, Path(), true, data), kOk);
        EXPECT_EQ(data->RecordCount(), 3u);
        ASSERT_EQ(data->ReadRecord(3, record.data()), kOk);
        EXPECT_EQ(std::string(record.data(), record.size()), kRecord1);
    }
}

// Records are 1 + 100 + 53 + 40 = 194 bytes, 21 to a block, so 2000 of them need 96 blocks while
// the cache is held to about one. Nearly all the data has to leave the cache and come back.
TEST_F(DataFileTest, ManyRecordsThroughASmallCacheSurviveReopen) {
    // N 100 and N 53 are real widths of the system's tables.
    const std::vector<CNBFieldDesc> fields = {MakeFieldDesc("OwnrTblID", 'N', 100, 0),
                                              MakeFieldDesc("RecPerPg", 'N', 53, 0),
                                              MakeFieldDesc("Subject", 'C', 40, 0)};
    std::unique_ptr<CNBDataFile> data;
    ASSERT_EQ(CNBDataFile::Create(m_fs, Path(), fields, true, data), kOk);
    data->SetCacheBudget(1);  // one block at a time: every other block is written back
    // Taken from the table and not from `fields`, because Create assigns the offsets in its own
    // copy. They are copied by value because `data` is reset before they are used again.
    const CNBFieldDesc owner = data->Fields()[0];
    const CNBFieldDesc perPage = data->Fields()[1];
    std::vector<char> record(data->RecordLength());
    const uint32_t count = 2000;
    for (uint32_t i = 1; i <= count; ++i) {
        data->BlankRecord(record.data());
        // Needs 91 digits, which tests the wide field. At this size a double cannot show the added
        // i, so it is the RecPerPg value that tells records apart.
        ASSERT_EQ(AssignDouble(owner, record.data() + owner.m_nOffset, 1e90 + i), kOk);
        ASSERT_EQ(AssignLong(perPage, record.data() + perPage.m_nOffset, static_cast<int32_t>(i)),
                  kOk);
        uint32_t recno = 0;
        ASSERT_EQ(data->AppendRecord(record.data(), recno), kOk);
        ASSERT_EQ(recno, i);
    }
    // Rewrite every seventh record after its block left the cache.
    for (uint32_t i = 7; i <= count; i += 7) {
        // Reads the whole record first, so that changing the mark and one number keeps the owner
        // value, which is checked at the end.
        ASSERT_EQ(data->ReadRecord(i, record.data()), kOk);
        record[0] = kRecordDeleted;
        ASSERT_EQ(AssignLong(perPage, record.data() + perPage.m_nOffset, -static_cast<int32_t>(i)),
                  kOk);
        ASSERT_EQ(data->WriteRecord(i, record.data()), kOk);
    }
    const uint64_t id = data->FileId();
    ASSERT_EQ(data->Flush(), kOk);
    ASSERT_EQ(data->Sync(), kOk);
    data.reset();

    ASSERT_EQ(CNBDataFile::Open(m_fs, Path(), true, data), kOk);
    EXPECT_EQ(data->FileId(), id);
    ASSERT_EQ(data->RecordCount(), count);
    // Header 129 + 2000 * 194 + 1 = 388130 bytes: the records lie without gaps and a single end
    // marker follows, although blocks were written back along the way.
    EXPECT_EQ(ReadWholeFile(Path()).size(),
              data->HeaderLength() + size_t{count} * data->RecordLength() + 1);
    for (uint32_t i = 1; i <= count; ++i) {
        ASSERT_EQ(data->ReadRecord(i, record.data()), kOk);
        // The multiples of 7 must show both changes and their neighbours neither, so a block
        // written to the wrong place or an old copy read back would fail here.
        const bool rewritten = i % 7 == 0;
        EXPECT_EQ(record[0], rewritten ? kRecordDeleted : kRecordLive) << i;
        EXPECT_EQ(ReadLong(perPage, record.data() + perPage.m_nOffset),
                  rewritten ? -static_cast<int32_t>(i) : static_cast<int32_t>(i))
            << i;
        EXPECT_DOUBLE_EQ(ReadDouble(owner, record.data() + owner.m_nOffset), 1e90 + i);
    }
}

TEST_F(DataFileTest, CreateRefusesBadLayoutsAndExistingFiles) {
    std::unique_ptr<CNBDataFile> data;
    std::vector<CNBFieldDesc> tooLong;  // a record past 65535 bytes
    // 260 fields of 255 bytes make a record of 66301 bytes. Their header is only 8353 bytes, so it
    // is the record limit that refuses them. The number in each name keeps the names unique.
    for (int i = 0; i < 260; ++i) {
        tooLong.push_back(
            MakeFieldDesc((std::string("W").append(std::to_string(i))).c_str(), 'C', 255, 0));
    }
    // In order: no fields, two names that are equal once upper-cased, a width of 0, and the record
    // that is too long.
    const std::vector<std::vector<CNBFieldDesc>> bad = {
        {},
        {MakeFieldDesc("Subject", 'C', 10, 0), MakeFieldDesc("SUBJECT", 'C', 10, 0)},
        {MakeFieldDesc("Subject", 'C', 0, 0)},
        tooLong,
    };
    for (const auto& fields : bad) {
        EXPECT_EQ(CNBDataFile::Create(m_fs, Path(), fields, true, data), kErrLayout);
        // The layout is checked before the file is created, so a refused one must leave nothing
        // behind. This also lets the next case start without an existing file.
        EXPECT_FALSE(PathExists(Path()));
    }
    ASSERT_EQ(CNBDataFile::Create(m_fs, Path(), LayoutDescs(), true, data), kOk);
    data.reset();
    // The same path twice: refused when an existing file counts as a failure, replaced when it
    // does not.
    EXPECT_EQ(CNBDataFile::Create(m_fs, Path(), LayoutDescs(), true, data), kErrFileExists);
    EXPECT_EQ(CNBDataFile::Create(m_fs, Path(), LayoutDescs(), false, data), kOk);
    EXPECT_EQ(CNBDataFile::Open(m_fs, Path("MISSING.NBT"), false, data), kErrFileNotFound);
}

TEST_F(DataFileTest, AnOpenerHoldingTheLockRefusesOthers) {
    std::unique_ptr<CNBDataFile> first;
    std::unique_ptr<CNBDataFile> second;
    ASSERT_EQ(CNBDataFile::Create(m_fs, Path(), LayoutDescs(), true, first), kOk);
    ASSERT_EQ(first->Lock(NBLockKind::kExclusive), kOk);
    // Opening succeeds despite the exclusive lock, since Open takes none; the conflict shows only
    // when the second object asks for its own.
    ASSERT_EQ(CNBDataFile::Open(m_fs, Path(), true, second), kOk);
    EXPECT_EQ(second->Lock(NBLockKind::kShared), kErrInUse);
    // Destroying the first object closes its file, which releases the lock. The same request by
    // the second object must then succeed.
    first.reset();
    EXPECT_EQ(second->Lock(NBLockKind::kShared), kOk);
}

}  // namespace
}  // namespace nbcb

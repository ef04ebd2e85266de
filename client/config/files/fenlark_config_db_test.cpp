// The bug reporter's Palm OS configuration database against bytes laid out
// here by hand: the empty database, the round trip of texts and names, old
// and newer versions, saving over what was read, and damaged files that
// are refused with nothing changed.

#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

#include "client/config/files/fenlark_config_db.h"
#include "client/config/files/replacing_file.h"
#include "common/files/mem_file.h"

namespace nb_fenlark_db_test {

std::string BytesOf(CNBMemFile& file) {
    std::string bytes(static_cast<size_t>(file.GetLength()), '\0');
    file.SeekToStart();
    file.Read(bytes.data(), static_cast<int32_t>(bytes.size()));
    return bytes;
}

uint32_t U32At(const std::string& bytes, size_t at) {
    return (uint32_t{static_cast<uint8_t>(bytes[at])} << 24) |
           (uint32_t{static_cast<uint8_t>(bytes[at + 1])} << 16) |
           (uint32_t{static_cast<uint8_t>(bytes[at + 2])} << 8) |
           static_cast<uint8_t>(bytes[at + 3]);
}

std::string U32(uint32_t value) {
    return {static_cast<char>(value >> 24), static_cast<char>(value >> 16),
            static_cast<char>(value >> 8), static_cast<char>(value)};
}

// A database of the version with the records given, laid out by hand.
std::string Database(uint16_t version, const std::vector<std::string>& records,
                     const std::string& attributes = std::string("\0\x08", 2)) {
    std::string bytes = std::string("Fenlark-Config") + std::string(18, '\0');
    bytes += attributes;
    bytes += std::string{static_cast<char>(version >> 8), static_cast<char>(version)};
    bytes += U32(1) + U32(2) + U32(0) + U32(7) + U32(0) + U32(0) + "rsrc" + "FNLK" + U32(42);
    bytes += U32(0) + std::string{0, static_cast<char>(records.size())};
    uint32_t offset = 78 + 8 * static_cast<uint32_t>(records.size());
    for (size_t i = 0; i < records.size(); ++i) {
        bytes += U32(offset) + std::string{'\x40', 0, 0, static_cast<char>(100 + i)};
        offset += static_cast<uint32_t>(records[i].size());
    }
    for (const std::string& record : records) {
        bytes += record;
    }
    return bytes;
}

std::vector<std::string> V1Records() {
    using namespace std::string_literals;
    return {"\x01\x00\x00\x01\x00\x00"s,
            "Crash\0Cosmetic\0\0"s,
            "\0"s,
            "Pro\0\0"s,
            "\0"s,
            "\0"s,
            "\0"s,
            "My Title\0"s,
            "Line 1\nLine 2\0"s,
            "BR\0"s,
            "Kind:\0"s,
            "Sev:\0"s,
            "Prod:\0"s,
            "Ver:\0"s,
            "Re:pro:\0"s,
            "Comp:\0"s,
            "\x01\x00\x00\x00\x00\x01"s,
            "\x01\x01\x00\x01\x01\x01"s};
}

bool Read(const std::string& bytes, FenlarkConfigHeader& header, NBFenlarkConfig& config) {
    CNBMemFile file;
    file.Write(bytes.data(), static_cast<int32_t>(bytes.size()));
    file.SeekToStart();
    return ReadFenlarkConfig(file, header, config);
}

TEST(FenlarkConfigDb, AnEmptyNewDatabaseIs261BytesInTheRecordLayout) {
    FenlarkConfigHeader header;
    NBFenlarkConfig config;
    CNBMemFile file;
    const uint32_t before = static_cast<uint32_t>(std::time(nullptr) + 2082844800);
    ASSERT_TRUE(WriteFenlarkConfig(file, header, config));
    const std::string bytes = BytesOf(file);
    ASSERT_EQ(bytes.size(), 261u);
    EXPECT_EQ(bytes.substr(0, 36), std::string("Fenlark-Config") + std::string(18, '\0') +
                                       std::string("\0\x08\0\x01", 4));
    EXPECT_GE(U32At(bytes, 36), before);
    EXPECT_LE(U32At(bytes, 36), before + 5);
    EXPECT_EQ(U32At(bytes, 40), U32At(bytes, 36));
    EXPECT_EQ(bytes.substr(44, 34),
              std::string(16, '\0') + "rsrcFNLK" + std::string(8, '\0') + std::string("\0\x12", 2));
    const uint32_t offsets[] = {222, 228, 229, 230, 231, 232, 233, 234, 235,
                                236, 237, 239, 241, 243, 245, 247, 249, 255};
    for (int32_t i = 0; i < 18; ++i) {
        EXPECT_EQ(U32At(bytes, 78 + 8 * i), offsets[i]) << i;
        EXPECT_EQ(bytes.substr(78 + 8 * i + 4, 4), std::string("\0\0\0", 3) + char(i + 1)) << i;
    }
    EXPECT_EQ(bytes.substr(222), std::string(15, '\0') + std::string(":\0:\0:\0:\0:\0:\0", 12) +
                                     std::string(12, '\0'));
}

TEST(FenlarkConfigDb, ReadsAVersionOneDatabaseAndKeepsItsHeaderWhenSaved) {
    FenlarkConfigHeader header;
    NBFenlarkConfig config;
    ASSERT_TRUE(Read(Database(1, V1Records()), header, config));
    EXPECT_EQ(header.GetVersion(), 1);
    ASSERT_EQ(config.m_values[0].GetCount(), 2u);
    EXPECT_STREQ(config.m_values[0].TextAt(2), "Cosmetic");
    EXPECT_EQ(config.m_values[2].GetCount(), 1u);
    EXPECT_EQ(config.m_strTitle, "My Title");
    EXPECT_EQ(config.m_strInstructions, "Line 1\r\nLine 2");
    EXPECT_EQ(config.m_strPrefix, "BR");
    EXPECT_EQ(config.m_names[0], "Kind");
    // A name with a colon reads back up to it.
    EXPECT_EQ(config.m_names[4], "Re");
    EXPECT_EQ(config.m_freeForm[3], 1);
    EXPECT_EQ(config.m_required[5], 1);
    EXPECT_EQ(config.m_visible[2], 0);

    CNBMemFile file;
    ASSERT_TRUE(WriteFenlarkConfig(file, header, config));
    const std::string saved = BytesOf(file);
    // Attributes, modification number, ids, type, creator, seed and the
    // record attributes and unique ids are the ones read.
    const std::string original = Database(1, V1Records());
    EXPECT_EQ(saved.substr(32, 2), original.substr(32, 2));
    EXPECT_EQ(saved.substr(44, 34), std::string(4, '\0') + original.substr(48, 30));
    EXPECT_EQ(saved.substr(78 + 4, 4), original.substr(78 + 4, 4));
    EXPECT_EQ(saved.substr(78 + 17 * 8 + 4, 4), original.substr(78 + 17 * 8 + 4, 4));
    EXPECT_EQ(saved.substr(222), original.substr(222).replace(original.substr(222).find("Re:pro"),
                                                              8, std::string("Re:\0", 4)));
    FenlarkConfigHeader again;
    NBFenlarkConfig back;
    ASSERT_TRUE(Read(saved, again, back));
    EXPECT_TRUE(back.Equals(config));
}

TEST(FenlarkConfigDb, OldAndNewerVersionsReadTheFirstTenRecordsOnly) {
    std::vector<std::string> records = V1Records();
    for (const uint16_t version : {0, 2}) {
        NBFenlarkConfig config;
        config.m_names[1] = "kept";
        config.m_visible[1] = 7;
        FenlarkConfigHeader header;
        const std::vector<std::string> held =
            version == 0 ? std::vector<std::string>(records.begin(), records.begin() + 10)
                         : records;
        ASSERT_TRUE(Read(Database(version, held), header, config)) << version;
        EXPECT_EQ(header.GetVersion(), version);
        EXPECT_EQ(config.m_strPrefix, "BR");
        EXPECT_EQ(config.m_names[1], "kept");
        EXPECT_EQ(config.m_visible[1], 7);
    }
}

TEST(FenlarkConfigDb, MissingFlagRecordsSetEveryFlag) {
    std::vector<std::string> records = V1Records();
    records[16] = "";
    records[17] = "";
    NBFenlarkConfig config;
    FenlarkConfigHeader header;
    ASSERT_TRUE(Read(Database(1, records), header, config));
    for (int32_t field = 0; field < kFenlarkFieldCount; ++field) {
        EXPECT_EQ(config.m_required[field], 1);
        EXPECT_EQ(config.m_visible[field], 1);
    }
}

TEST(FenlarkConfigDb, DamagedFilesAreRefusedWithNothingChanged) {
    const std::string good = Database(1, V1Records());
    std::string otherName = good;
    otherName[7] = '_';
    std::string tooMany = Database(1, std::vector<std::string>(19, "\0"));
    std::string backwards = good;
    backwards.replace(78 + 8 * 5, 4, U32(100));
    std::string pastEnd = good;
    pastEnd.replace(78 + 8 * 17, 4, U32(static_cast<uint32_t>(good.size() + 1)));
    std::vector<std::string> bad = {otherName, tooMany, backwards, pastEnd, ""};
    for (const size_t cut : {10, 77, 78, 100, 221}) {
        bad.push_back(good.substr(0, cut));
    }
    for (const std::string& bytes : bad) {
        FenlarkConfigHeader header;
        NBFenlarkConfig config;
        config.m_strTitle = "kept";
        EXPECT_FALSE(Read(bytes, header, config)) << bytes.size();
        EXPECT_EQ(config.m_strTitle, "kept");
        EXPECT_EQ(header.GetVersion(), 1);
        EXPECT_EQ(header.GetHeaderBytes()[33], 8);
    }
    // Cut inside the records: the last offsets lie past the end.
    FenlarkConfigHeader header;
    NBFenlarkConfig config;
    EXPECT_FALSE(Read(good.substr(0, good.size() - 20), header, config));
}

TEST(FenlarkConfigDb, SplitMultiStringStopsAtTheFirstEmptyText) {
    CNBFenlarkValueList list;
    SplitMultiString("a\0bc\0\0d\0", 8, list);
    ASSERT_EQ(list.GetCount(), 2u);
    EXPECT_STREQ(list.TextAt(2), "bc");
    SplitMultiString("\0x\0", 3, list);
    SplitMultiString(nullptr, 4, list);
    // A last text without its NUL ends at the block's end.
    SplitMultiString("tail", 4, list);
    ASSERT_EQ(list.GetCount(), 3u);
    EXPECT_STREQ(list.TextAt(3), "tail");
}

}  // namespace nb_fenlark_db_test

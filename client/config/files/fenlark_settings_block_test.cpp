// The bug reporter's program settings block against programs built here by
// hand from the block's layout: the search over pieces, each version read,
// the rewrite, and the refusals that leave the program as it was.

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "client/config/files/fenlark_settings_block.h"
#include "common/files/nb_file.h"
#include "tests/support/temp_folder.h"

namespace nb_fenlark_block_test {

using namespace std::string_literals;

std::string U16(uint16_t value) {
    return {static_cast<char>(value >> 8), static_cast<char>(value & 0xFF)};
}

std::string Pascal(const std::string& text) {
    return static_cast<char>(text.size()) + text;
}

// Start marker, content, zero padding, end marker: size bytes in all.
std::string Block(const std::string& content, size_t size) {
    std::string block = "F*K*" + content;
    block.resize(size - 4, '\0');
    return block + "E*K*";
}

// Fields of a hand-made block: free-form flag, values.
std::string Fields(int32_t count) {
    std::string bytes;
    for (int32_t field = 0; field < count; ++field) {
        bytes += U16(field % 2) + U16(field == 0 ? 2 : 1);
        if (field == 0) {
            bytes += Pascal("Crash") + Pascal("Cosm\0tic"s);
        } else {
            bytes += Pascal("v" + std::to_string(field));
        }
    }
    return bytes;
}

class FenlarkBlockTest : public ::testing::Test {
protected:
    std::string Write(const std::string& bytes) {
        std::ofstream(m_path, std::ios::binary | std::ios::trunc) << bytes;
        return m_path;
    }
    std::string Contents() const {
        std::ifstream in(m_path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    NBFenlarkBlockPlace Find(const std::string& bytes) {
        Write(bytes);
        CNBFile file(m_path.c_str());
        EXPECT_TRUE(file.OpenRead());
        NBFenlarkBlockPlace place;
        EXPECT_TRUE(FindFenlarkSettingsBlock(file, place));
        return place;
    }
    ENBFenlarkBlockRead Read(const std::string& bytes, NBFenlarkConfig& config, uint16_t& version,
                             NBFenlarkBlockPlace* where = nullptr) {
        const NBFenlarkBlockPlace place = Find(bytes);
        EXPECT_TRUE(place.m_bFound);
        if (where != nullptr) {
            *where = place;
        }
        CNBFile file(m_path.c_str());
        EXPECT_TRUE(file.OpenRead());
        return ReadFenlarkSettingsBlock(file, place, config, version);
    }
    ENBFenlarkBlockWrite Rewrite(const NBFenlarkBlockPlace& place, uint16_t version,
                                 const NBFenlarkConfig& config) {
        CNBFile file(m_path.c_str());
        EXPECT_TRUE(file.OpenReadWrite());
        return WriteFenlarkSettingsBlock(file, place, version, config);
    }

    NBTempFolder m_folder;
    std::string m_path = m_folder.Path("fenlark.exe");
};

TEST_F(FenlarkBlockTest, FindsTheBlockByItsEndMarkerAtEachSize) {
    struct Case {
        size_t before;
        size_t size;
    };
    // 8188 puts the start marker across the border of the first two pieces.
    for (const Case c :
         {Case{0, 4096}, Case{100, 8192}, Case{8188, 16384}, Case{8190, 4096}, Case{20000, 8192}}) {
        const std::string program =
            std::string(c.before, 'M') + Block(U16(4), c.size) + std::string(50, 'Z');
        const NBFenlarkBlockPlace place = Find(program);
        EXPECT_TRUE(place.m_bFound) << c.before;
        EXPECT_EQ(place.m_nOffset, static_cast<int64_t>(c.before));
        EXPECT_EQ(place.m_nSize, static_cast<int32_t>(c.size));
    }
}

TEST_F(FenlarkBlockTest, SkipsAMarkerWithoutEndAndFindsNothingWithoutOne) {
    // A start marker with no end marker at any distance, then a real block.
    const std::string program = "xxF*K*" + std::string(9000, 'a') + Block(U16(3), 4096);
    const NBFenlarkBlockPlace place = Find(program);
    EXPECT_TRUE(place.m_bFound);
    EXPECT_EQ(place.m_nOffset, 9006);

    for (const std::string& none : {""s, "F*K"s, "F*K*"s, std::string(20000, 'F'),
                                    // The block cut before its end marker.
                                    Block(U16(4), 4096).substr(0, 4095)}) {
        EXPECT_FALSE(Find(none).m_bFound) << none.size();
    }
}

TEST_F(FenlarkBlockTest, ReadsAVersionTwoBlockAndWritesItBackAsVersionThree) {
    NBFenlarkConfig config;
    uint16_t version = 0;
    NBFenlarkBlockPlace place;
    ASSERT_EQ(Read(std::string(30, 'P') + Block(U16(2) + Fields(6), 4096) + "tail", config, version,
                   &place),
              ENBFenlarkBlockRead::kRead);
    EXPECT_EQ(version, 2);
    ASSERT_EQ(config.m_values[0].GetCount(), 2u);
    EXPECT_STREQ(config.m_values[0].TextAt(2), "Cosm tic");
    EXPECT_STREQ(config.m_values[5].TextAt(1), "v5");
    EXPECT_EQ(config.m_freeForm[1], 1);
    EXPECT_EQ(config.m_strTitle, "Fenlark");
    EXPECT_EQ(config.m_strInstructions, NBFenlarkDefaultInstructions());
    EXPECT_TRUE(config.m_strPrefix.IsEmpty());
    for (int32_t field = 0; field < kFenlarkFieldCount; ++field) {
        EXPECT_EQ(config.m_names[field], kFenlarkFields[field].m_pDefaultName);
        EXPECT_EQ(config.m_visible[field], 1);
        EXPECT_EQ(config.m_required[field], 0);
    }

    config.m_strTitle = "Bugs\r\nHere";
    config.m_strPrefix = "BR";
    config.m_values[0].RemoveText(2);
    config.m_values[0].AppendText("Cosmetic");
    ASSERT_EQ(Rewrite(place, version, config), ENBFenlarkBlockWrite::kWritten);
    const std::string texts = Pascal("Bugs\rHere") +
                              Pascal(
                                  "After saving the bug report, please send it via email or "
                                  "ftp as requested by your vendor.\r\rReport bugs in Fenlark "
                                  "to Halvorn Software, Inc. at support@halvorn.example.") +
                              Pascal("BR");
    std::string fields = Fields(6);
    fields.replace(fields.find("\x08"
                               "Cosm"),
                   9, Pascal("Cosmetic"));
    EXPECT_TRUE(Contents() == std::string(30, 'P') + Block(U16(3) + fields + texts, 4096) + "tail");
}

TEST_F(FenlarkBlockTest, AVersionFourBlockStaysVersionFourWithItsFieldSettings) {
    std::string settings;
    for (int32_t field = 0; field < kFenlarkFieldCount; ++field) {
        settings += U16(field != 2) + U16(field == 1) + Pascal("Name\r" + std::to_string(field));
    }
    const std::string content =
        U16(4) + Fields(6) + Pascal("T") + Pascal("Line 1\rLine 2") + Pascal("P") + settings;
    const std::string program = "MZ" + Block(content, 8192);
    NBFenlarkConfig config;
    uint16_t version = 0;
    NBFenlarkBlockPlace place;
    ASSERT_EQ(Read(program, config, version, &place), ENBFenlarkBlockRead::kRead);
    EXPECT_EQ(config.m_strInstructions, "Line 1\r\nLine 2");
    EXPECT_EQ(config.m_names[3], "Name\r\n3");
    EXPECT_EQ(config.m_visible[2], 0);
    EXPECT_EQ(config.m_required[1], 1);

    ASSERT_EQ(Rewrite(place, version, config), ENBFenlarkBlockWrite::kWritten);
    // The end marker stays in its place; a NUL inside a value came back a blank.
    std::string expected = program;
    expected[expected.find("Cosm") + 4] = ' ';
    EXPECT_TRUE(Contents() == expected);
    NBFenlarkConfig again;
    ASSERT_EQ(Read(Contents(), again, version), ENBFenlarkBlockRead::kRead);
    EXPECT_TRUE(again.Equals(config));
}

TEST_F(FenlarkBlockTest, VersionZeroGivesTheDefaultValuesAndANewerBlockIsNeverRewritten) {
    NBFenlarkConfig config;
    uint16_t version = 9;
    ASSERT_EQ(Read(Block(U16(0), 4096), config, version), ENBFenlarkBlockRead::kEmpty);
    EXPECT_EQ(version, 0);
    EXPECT_EQ(config.m_values[0].GetCount(), 5u);
    EXPECT_STREQ(config.m_values[1].TextAt(1), "Causes Crash");
    EXPECT_EQ(config.m_values[2].GetCount(), 0u);
    EXPECT_STREQ(config.m_values[4].TextAt(5), "I Didn't Try");

    const std::string newer = Block(U16(5) + "unknown layout", 4096);
    NBFenlarkBlockPlace place;
    ASSERT_EQ(Read(newer, config, version, &place), ENBFenlarkBlockRead::kNewer);
    EXPECT_EQ(version, 5);
    EXPECT_EQ(Rewrite(place, version, config), ENBFenlarkBlockWrite::kNewer);
    EXPECT_TRUE(Contents() == newer);
}

TEST_F(FenlarkBlockTest, ContentThatDoesNotFitIsRefusedBeforeAnyWrite) {
    const std::string program = Block(
        U16(4) + Fields(6) + Pascal("T") + Pascal("I") + Pascal("P") + std::string(36, '\0'), 4096);
    NBFenlarkConfig config;
    uint16_t version = 0;
    NBFenlarkBlockPlace place;
    ASSERT_EQ(Read(program, config, version, &place), ENBFenlarkBlockRead::kRead);
    for (int32_t i = 0; i < 20; ++i) {
        config.m_values[0].AppendText(std::string(250, static_cast<char>('a' + i)).c_str());
    }
    EXPECT_EQ(Rewrite(place, version, config), ENBFenlarkBlockWrite::kDoesNotFit);
    EXPECT_TRUE(Contents() == program);
}

TEST_F(FenlarkBlockTest, DamagedBlocksLeaveTheConfigurationAlone) {
    NBFenlarkConfig config;
    config.m_strTitle = "kept";
    uint16_t version = 7;
    // A value count past the end marker; values running into it.
    std::string longValues = U16(1) + U16(0) + U16(20);
    for (int32_t i = 0; i < 20; ++i) {
        longValues += Pascal(std::string(250, 'x'));
    }
    for (const std::string& block : {Block(U16(1) + U16(0) + U16(5000), 4096),
                                     "F*K*" + longValues.substr(0, 4096 - 8) + "E*K*"}) {
        ASSERT_EQ(Read(block, config, version), ENBFenlarkBlockRead::kDamaged);
    }
    EXPECT_EQ(config.m_strTitle, "kept");
    EXPECT_EQ(version, 7);
}

// Writes half of the first write and fails it; later writes go through.
class CFenlarkFailingFile : public CNBFile {
public:
    using CNBFile::CNBFile;
    int32_t Write(const void* memory, int32_t n) override {
        if (m_bFailNext) {
            m_bFailNext = false;
            return CNBFile::Write(memory, n / 2);
        }
        return CNBFile::Write(memory, n);
    }
    bool m_bFailNext = true;
};

TEST_F(FenlarkBlockTest, AFailedWritePutsTheOldBlockBack) {
    const std::string program =
        "MZ" + Block(U16(3) + Fields(6) + Pascal("T") + Pascal("I") + Pascal("P"), 4096) + "end";
    NBFenlarkConfig config;
    uint16_t version = 0;
    NBFenlarkBlockPlace place;
    ASSERT_EQ(Read(program, config, version, &place), ENBFenlarkBlockRead::kRead);
    config.m_strTitle = "A different title";
    CFenlarkFailingFile file(m_path.c_str());
    ASSERT_TRUE(file.OpenReadWrite());
    EXPECT_EQ(WriteFenlarkSettingsBlock(file, place, version, config),
              ENBFenlarkBlockWrite::kFailed);
    file.Close();
    EXPECT_TRUE(Contents() == program);

    // A block moved since it was found is not written over.
    Write("MZZZ" + program.substr(2));
    CNBFile moved(m_path.c_str());
    ASSERT_TRUE(moved.OpenReadWrite());
    EXPECT_EQ(WriteFenlarkSettingsBlock(moved, place, version, config),
              ENBFenlarkBlockWrite::kFailed);
}

}  // namespace nb_fenlark_block_test

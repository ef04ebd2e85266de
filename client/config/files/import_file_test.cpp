/*
 * Checks the text import records end to end: a fixture writes given bytes to a file in a temporary
 * folder, indexes it and reads every indexed record back, so the index and the reader are tested
 * against each other. Further tests read records in sequence through a small buffer, split records
 * for the preview, and use a file that was never opened.
 */
#include "client/config/files/import_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "common/files/mem_file.h"
#include "common/files/nb_file.h"
#include "tests/support/temp_folder.h"

namespace {

struct ImportRecord {
    int32_t result;
    std::string text;
    bool operator==(const ImportRecord&) const = default;
};

// Lets a failed comparison print the result and text of a record instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const ImportRecord& record) {
    return out << record.result << " \"" << record.text << "\"";
}

class ImportFileTest : public testing::Test {
protected:
    // Writes over the same path each time, so a second call in a test replaces the earlier bytes;
    // the returned file is the fixture's own member.
    CNBFile& Open(const std::string& bytes) {
        const std::string path = m_folder.Path("import.txt");
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
        m_file.Close();
        EXPECT_TRUE(m_file.OpenPath(path.c_str(), kNBOpenRead));
        return m_file;
    }
    std::vector<int64_t> Index(const std::string& bytes, CNBTextRecordOptions options) {
        std::vector<int64_t> index;
        EXPECT_TRUE(IndexTextRecords(Open(bytes), options, index));
        EXPECT_EQ(m_file.Tell(), 0);
        return index;
    }
    // Every indexed record, read at its offset.
    std::vector<ImportRecord> Records(const std::string& bytes, CNBTextRecordOptions options,
                                      int32_t size = kTextRecordBufferBytes) {
        std::vector<ImportRecord> records;
        std::vector<char> buffer(static_cast<size_t>(size));
        for (int64_t offset : Index(bytes, options)) {
            int32_t length = 0;
            const int32_t result =
                ReadTextRecordAt(m_file, offset, options, buffer.data(), size, length);
            records.push_back({result, std::string(buffer.data())});
            if (result != kTextRecordTooLong) {
                EXPECT_EQ(length, static_cast<int32_t>(records.back().text.size()) + 1);
            }
        }
        return records;
    }

    NBTempFolder m_folder;
    CNBFile m_file;
};

constexpr CNBTextRecordOptions kPlain{13, false, false};
constexpr CNBTextRecordOptions kQuoted{13, true, false};

TEST_F(ImportFileTest, IndexesRecordsWithContentAtTheirOffsets) {
    EXPECT_EQ(Index("a,b\r\nc,d\r\n", kPlain), (std::vector<int64_t>{0, 5}));
    EXPECT_EQ(Records("a,b\r\nc,d\r\n", kPlain),
              (std::vector<ImportRecord>{{0, "a,b"}, {0, "c,d"}}));
    // A last record without a line end reads to the end of the file.
    EXPECT_EQ(Records("a\r\nlast one", kPlain),
              (std::vector<ImportRecord>{{0, "a"}, {kTextRecordEndOfFile, "last one"}}));
    // Lines without content are not records; a lone LF is not content.
    EXPECT_EQ(Index("\r\n\r\nx\r\n\n\r\r\ny", kPlain), (std::vector<int64_t>{4, 11}));
    EXPECT_EQ(Index("", kPlain), (std::vector<int64_t>{}));
    // The last line feed starts a record of its own but is no content, so nothing is indexed.
    EXPECT_EQ(Index("\r\n\n", kPlain), (std::vector<int64_t>{}));
}

TEST_F(ImportFileTest, QuotesKeepLineEndsAsText) {
    // The CR between two and lines lies inside the quotes; with quotes off it splits the record,
    // and the rest of the text begins a second one.
    const std::string bytes = "1,\"two\rlines\",3\r\nnext\r\n";
    EXPECT_EQ(Records(bytes, kQuoted),
              (std::vector<ImportRecord>{{0, "1,\"two\rlines\",3"}, {0, "next"}}));
    EXPECT_EQ(Records(bytes, kPlain),
              (std::vector<ImportRecord>{{0, "1,\"two"}, {0, "lines\",3"}, {0, "next"}}));
    const std::vector<CNBString> fields =
        SplitTextRecordForPreview("1,\"two\rlines\",3", 15, ',', true);
    ASSERT_EQ(fields.size(), 3u);
    EXPECT_STREQ(fields[1].GetText(), "two\rlines");

    // A vertical tab is CR in the record only with the option.
    EXPECT_EQ(Records("a\vb\r\n", {13, false, true}), (std::vector<ImportRecord>{{0, "a\rb"}}));
    EXPECT_EQ(Records("a\vb\r\n", kPlain), (std::vector<ImportRecord>{{0, "a\vb"}}));
}

TEST_F(ImportFileTest, BlocksAndOverlongRecords) {
    // A quote, a line end and its LF across the 8 KiB block boundary.
    std::string bytes(kTextRecordBlockBytes - 2, 'x');
    // The opening quote lands at 8190, the CR at 8191 and the closing quote at 8192, so the quoted
    // state has to last into the second block; 8190 + 3 bytes give the length of 8193.
    bytes += "\"\r\"\r\nz\r\n";
    std::vector<ImportRecord> records = Records(bytes, kQuoted);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].text.size(), static_cast<size_t>(kTextRecordBlockBytes + 1));
    EXPECT_EQ(records[1], (ImportRecord{0, "z"}));
    // The CR is the first block's last byte, at 8191, and its line feed opens the next block, so y
    // starts at 8193.
    EXPECT_EQ(Index(std::string(kTextRecordBlockBytes - 1, 'x') + "\r\ny", kPlain),
              (std::vector<int64_t>{0, kTextRecordBlockBytes + 1}));

    // 32,767 bytes fit; one more is too long and is never cut into two.
    const std::string fits(kTextRecordBufferBytes - 1, 'f');
    const std::string over(kTextRecordBufferBytes, 'o');
    records = Records(fits + "\r\n" + over + "\r\nafter", kPlain);
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0], (ImportRecord{0, fits}));
    EXPECT_EQ(records[1].result, kTextRecordTooLong);
    EXPECT_EQ(records[2], (ImportRecord{kTextRecordEndOfFile, "after"}));

    // Read one after another, the too-long record leaves the file at the next.
    Open("abcdef\r\ngh\r\n");
    char small[4];
    int32_t length = 0;
    // Four bytes hold abc and the NUL; def is read and dropped, so the next call starts at the
    // line feed before gh.
    EXPECT_EQ(ReadNextTextRecord(m_file, kPlain, small, 4, length), kTextRecordTooLong);
    EXPECT_EQ(length, 4);
    EXPECT_STREQ(small, "abc");
    EXPECT_EQ(ReadNextTextRecord(m_file, kPlain, small, 4, length), kTextRecordLineEnd);
    EXPECT_STREQ(small, "gh");
    // Only the line feed after the last CR is left, and it is dropped, so the end of the file
    // comes with an empty text and a length of 1.
    EXPECT_EQ(ReadNextTextRecord(m_file, kPlain, small, 4, length), kTextRecordEndOfFile);
    EXPECT_STREQ(small, "");
    EXPECT_EQ(length, 1);
}

TEST(ImportFilePreview, FieldsAreTrimmedStrippedAndCut) {
    std::string commas;
    for (int i = 0; i < 200; ++i) {
        commas += std::to_string(i) + ",";
    }
    std::vector<CNBString> fields =
        SplitTextRecordForPreview(commas.c_str(), static_cast<int32_t>(commas.size()), ',', false);
    // 128 cuts give 129 fields: 0 to 127 singly, then everything from 128 on in one field, cut to
    // 255 bytes.
    ASSERT_EQ(fields.size(), 129u);
    EXPECT_STREQ(fields[127].GetText(), "127");
    EXPECT_EQ(std::string(fields[128].GetText()), commas.substr(commas.find(",128,") + 1, 255));

    // Trimming first exposes the outer quotes for stripping; the comma is plain text as the
    // delimiter is a tab, and the unclosed quote before open is removed too.
    const std::string record = "  \"quoted, text\"  \t" + std::string(300, 'l') + "\t \"open";
    fields =
        SplitTextRecordForPreview(record.c_str(), static_cast<int32_t>(record.size()), '\t', true);
    ASSERT_EQ(fields.size(), 3u);
    EXPECT_STREQ(fields[0].GetText(), "quoted, text");
    EXPECT_EQ(fields[1].GetLength(), kTextPreviewFieldBytes);
    EXPECT_STREQ(fields[2].GetText(), "open");
}

TEST(ImportFileErrors, AFileThatCannotBeReadIsNotAnEmptyFile) {
    CNBFile closed;
    // The entry 7 and the length 5 below are there to show that a failure clears both.
    std::vector<int64_t> index{7};
    EXPECT_FALSE(IndexTextRecords(closed, kPlain, index));
    EXPECT_TRUE(index.empty());
    char buffer[8];
    int32_t length = 5;
    EXPECT_EQ(ReadTextRecordAt(closed, 0, kPlain, buffer, 8, length), kTextRecordReadError);
    EXPECT_EQ(length, 0);
}

}  // namespace

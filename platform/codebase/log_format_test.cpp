// The log's checksum against a bit-at-a-time reference, whole and chained.

#include "platform/codebase/log_format.h"

#include <gtest/gtest.h>

#include <string>

namespace nbcb::internal {
namespace {

// Works without tables, so a mistake in building or indexing them cannot show up on both sides of
// the comparison.
uint32_t BitwiseCrc32(const std::string& bytes) {
    uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char byte : bytes) {
        crc ^= byte;
        for (int k = 0; k < 8; ++k) {
            crc = (crc & 1) ? 0xEDB88320u ^ (crc >> 1) : crc >> 1;
        }
    }
    return ~crc;
}

TEST(LogFormatTest, Crc32MatchesTheReferenceAtEveryLengthAlignmentAndSplit) {
    // The well-known check value for CRC-32 pins the result to the standard and not just to the
    // reference above.
    EXPECT_EQ(Crc32("123456789", 9), 0xCBF43926u);
    std::string bytes;
    for (int i = 0; i < 80; ++i) {
        bytes.push_back(static_cast<char>(i * 37 + 11));
    }
    for (size_t from = 0; from < 9; ++from) {
        for (size_t n = 0; from + n <= bytes.size(); ++n) {
            const std::string part = bytes.substr(from, n);
            const uint32_t expected = BitwiseCrc32(part);
            ASSERT_EQ(Crc32(bytes.data() + from, n), expected) << from << " " << n;
            // With n = 20 the split is 6: the first call uses only the byte loop, the second takes
            // one eight-byte step and six single bytes.
            const size_t split = n / 3;
            ASSERT_EQ(Crc32(part.data() + split, n - split, Crc32(part.data(), split)), expected)
                << from << " " << n;
        }
    }
}

}  // namespace
}  // namespace nbcb::internal

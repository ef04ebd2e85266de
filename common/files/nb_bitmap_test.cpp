/*
 * Checks the picture's message form, its refusal of sizes that do not fit, and its loading and
 * copying. Expected messages are spelled out byte by byte, so a change of layout fails even if
 * reading and writing change together. Images that are read or copied into often start with other
 * contents, which shows that the old bytes and name are replaced and not merely added to.
 */
#include "common/files/nb_bitmap.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/archive.h"
#include "common/files/nb_file.h"
#include "common/req_buffer.h"
#include "common/test_support.h"
#include "tests/support/temp_folder.h"

namespace {

// Goes by the size and not by a terminator, so zero bytes in an image count; an image without a
// block gives an empty string.
std::string ImageBytes(const CNBBitmap& image) {
    return image.GetData() ? std::string(reinterpret_cast<const char*>(image.GetData()),
                                         static_cast<size_t>(image.GetSize()))
                           : std::string();
}

// A message body written out by hand.
CNBReqBuffer Message(const std::vector<uint8_t>& body) {
    CNBReqBuffer buffer;
    buffer.AppendBytes(body.data(), static_cast<int32_t>(body.size()));
    // Appending comes first; the rewind then lets the reader start at the body.
    buffer.RewindToBody();
    return buffer;
}

// The numbers are little-endian: 5 is sent as 5, 0, 0, 0. The body is 4 + 5 bytes of name, 4 of
// size and 3 of image, 16 in all, and reading must use up every one.
TEST(CNBBitmap, WireFormIsNameSizeAndRawBytes) {
    CNBBitmap image;
    image.SetName("a.bmp");
    image.Allocate(3);
    std::memcpy(image.GetData(), "\x01\x02\xFF", 3);
    CNBReqBuffer buffer;
    ASSERT_TRUE(image.WriteToReqBuffer(buffer));
    const std::vector<uint8_t> golden = {5,    0,    0,   0, 'a', '.', 'b', 'm', 'p',  // name
                                         3,    0,    0,   0,                           // size
                                         0x01, 0x02, 0xFF};                            // bytes
    EXPECT_EQ(NBBodyBytes(buffer), golden);

    CNBReqBuffer incoming = Message(golden);
    CNBBitmap read;
    ASSERT_TRUE(read.ReadFromReqBuffer(incoming));
    EXPECT_EQ(Text(read.GetName()), "a.bmp");
    EXPECT_EQ(read.GetSize(), 3);
    EXPECT_EQ(ImageBytes(read), "\x01\x02\xFF");
    EXPECT_EQ(incoming.GetRemaining(), 0);
    // The raw bytes are missing from the signature because Members hands them to the buffer
    // directly.
    EXPECT_EQ(NBMemberSignature(read), "text int32");
}

TEST(CNBBitmap, AnImageWithoutBytes) {
    CNBBitmap image;
    image.SetName("e");
    CNBReqBuffer buffer;
    ASSERT_TRUE(image.WriteToReqBuffer(buffer));
    const std::vector<uint8_t> golden = {1, 0, 0, 0, 'e', 0, 0, 0, 0};
    EXPECT_EQ(NBBodyBytes(buffer), golden);

    CNBBitmap read;
    // Gives the image a block beforehand, so the null pointer below proves that reading a size of
    // 0 frees it.
    read.Allocate(8);
    CNBReqBuffer incoming = Message(golden);
    ASSERT_TRUE(read.ReadFromReqBuffer(incoming));
    EXPECT_EQ(read.GetData(), nullptr);
    EXPECT_EQ(read.GetSize(), 0);
}

TEST(CNBBitmap, SizesTheMessageCannotHoldAreRefused) {
    // The first three fail in TakeBytes: 4 bytes announced with 3 left, 2147483647 with 1 left,
    // and -1. The last has only 2 of the size's 4 bytes, which Members notices before it reads the
    // size.
    const std::vector<std::vector<uint8_t>> hostile = {
        {1, 0, 0, 0, 'x', 4, 0, 0, 0, 1, 2, 3},           // one byte short
        {1, 0, 0, 0, 'x', 0xFF, 0xFF, 0xFF, 0x7F, 1},     // 2 GB announced
        {1, 0, 0, 0, 'x', 0xFF, 0xFF, 0xFF, 0xFF, 1, 2},  // negative
        {1, 0, 0, 0, 'x', 1, 0},                          // size cut off
    };
    for (const auto& body : hostile) {
        CNBReqBuffer incoming = Message(body);
        CNBBitmap read;
        read.SetName("old");
        read.Allocate(4);
        EXPECT_FALSE(read.ReadFromReqBuffer(incoming));
        EXPECT_EQ(read.GetData(), nullptr);
        EXPECT_TRUE(read.GetName().IsEmpty());
    }
}

// A record that holds an image, as the workflow event definitions do.
struct ImageHolder {
    template <class Ar>
    void Members(Ar& ar) {
        ar.Long(m_nId);
        ar.Record(m_image);
    }
    int32_t m_nId = 7;
    CNBBitmap m_image;
};

TEST(CNBBitmap, ARefusedImageFailsTheRecordThatHoldsIt) {
    // The id is 7, the name is empty and the size is 9, but no byte follows. The holder's own
    // field reads well, so the failure can only come from the image.
    CNBReqBuffer incoming = Message({7, 0, 0, 0, 0, 0, 0, 0, 9, 0, 0, 0});
    ImageHolder holder;
    EXPECT_FALSE(NBReadMembers(holder, incoming));
}

TEST(CNBBitmap, LoadFromFileTakesExactlyTheFilesBytes) {
    NBTempFolder folder;
    ASSERT_TRUE(folder.Ok());
    // The larger file is loaded first, so the size of 10 afterwards shows that nothing of the 100
    // bytes lingers.
    WriteWholeFile(folder.Path("big.png"), std::string(100, 'B'));
    WriteWholeFile(folder.Path("small.png"), std::string("0123456\0"
                                                         "89",
                                                         10));
    CNBBitmap image;
    ASSERT_TRUE(image.LoadFromPath(folder.Path("big.png").c_str()));
    EXPECT_EQ(image.GetSize(), 100);
    CNBFile small(folder.Path("small.png").c_str());
    ASSERT_TRUE(image.LoadFromFile(small));
    EXPECT_FALSE(small.IsOpen());
    EXPECT_EQ(image.GetSize(), 10);
    EXPECT_EQ(Text(image.GetName()), "small.png");
    CNBReqBuffer buffer;
    image.WriteToReqBuffer(buffer);
    // After the header come 4 + 9 bytes for the name "small.png" and 4 + 10 for the image.
    EXPECT_EQ(buffer.GetLength(), CNBReqBuffer::kHeaderSize + 4 + 9 + 4 + 10);

    CNBFile missing(folder.Path("missing.png").c_str());
    EXPECT_FALSE(image.LoadFromFile(missing));
    EXPECT_EQ(Text(image.GetName()), "small.png");  // unchanged
    EXPECT_EQ(image.GetSize(), 10);
    // LoadFromPath empties the name before it tries the file, so here the failure does cost the
    // name.
    EXPECT_FALSE(image.LoadFromPath(folder.Path("missing.png").c_str()));
    EXPECT_TRUE(image.GetName().IsEmpty());
}

TEST(CNBBitmap, CopyFromTakesNameAndExactBytes) {
    CNBBitmap source;
    source.SetName("s.gif");
    source.Allocate(2);
    std::memcpy(source.GetData(), "GI", 2);
    CNBBitmap copy;
    // Larger than the source, so a copy that kept the old size would show.
    copy.Allocate(50);
    ASSERT_TRUE(copy.CopyFrom(source));
    EXPECT_EQ(Text(copy.GetName()), "s.gif");
    EXPECT_EQ(ImageBytes(copy), "GI");

    CNBBitmap empty;
    ASSERT_TRUE(copy.CopyFrom(empty));
    EXPECT_EQ(copy.GetData(), nullptr);
    EXPECT_TRUE(copy.GetName().IsEmpty());
}

}  // namespace

// The event icon check and read on .bmp files built byte by byte here: the
// sizes, top-down pictures, cut and foreign files, small and large info
// headers, files that are no regular file, and the 64 KiB bound of the read.

#include "client/config/workflow/event_icon_bitmap.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "client/config/workflow/event_icon_test_support.h"
#include "common/files/nb_bitmap.h"
#include "common/nb_string.h"
#include "tests/support/temp_folder.h"

namespace nb_event_icon_bitmap_test {

using nb_event_icon_test::Bmp;

// Written out in full although the code assembles it from kEventIconSide, so a changed side or
// wording makes the tests fail.
constexpr char kSizeText[] =
    "The selected bitmap is not the right size. It must be 16 x 16 pixels.";

// Passes the length explicitly because bitmap data contains zero bytes, at which a plain C string
// would end. An icon without data gives an empty string.
std::string BitmapBytes(const CNBBitmap& bitmap) {
    return bitmap.GetData() != nullptr
               ? std::string(reinterpret_cast<const char*>(bitmap.GetData()),
                             static_cast<size_t>(bitmap.GetSize()))
               : std::string();
}

TEST(EventIconBitmapTest, HeadersDecideAndTheMessageNamesTheFault) {
    const std::string good = Bmp(16, 16);
    // Only the second letter differs, which shows that both bytes of the signature are compared.
    std::string wrongSignature = good;
    wrongSignature[1] = 'A';
    std::string hugeInfoHeader = good;
    // Bytes 14 to 17 hold the info header's size, lowest byte first, so this makes 0x7FFFFFFF.
    // Adding the 14 bytes of the file header would overflow 32 bits, and the refusal depends on
    // the wider sum.
    hugeInfoHeader[14] = '\xff';
    hugeInfoHeader[15] = '\xff';
    hugeInfoHeader[16] = '\xff';
    hugeInfoHeader[17] = '\x7f';
    struct Case {
        const char* what;
        std::string bytes;
        bool valid;
        const char* message;
    };
    // The cut files sit at the limits: 53 bytes is one short of 14 + 40, and 100 bytes is less
    // than the 14 + 124 that the larger header claims. "Headers only" is valid because the check
    // does not look for pixel data.
    const Case cases[] = {
        {"16 x 16", good, true, ""},
        {"16 x -16, top-down", Bmp(16, -16), true, ""},
        {"headers only", Bmp(16, 16, 40, false), true, ""},
        {"a 124-byte header", Bmp(16, 16, 124), true, ""},
        {"32 x 32", Bmp(32, 32), false, kSizeText},
        {"16 x 32", Bmp(16, 32), false, kSizeText},
        {"32 x 16", Bmp(32, 16), false, kSizeText},
        {"-16 x 16", Bmp(-16, 16), false, kSizeText},
        {"16 x 0", Bmp(16, 0), false, kSizeText},
        {"empty", "", false, kEventIconNotBitmapText},
        {"file header only", good.substr(0, 14), false, kEventIconNotBitmapText},
        {"one byte short of the info header", good.substr(0, 53), false, kEventIconNotBitmapText},
        {"not a bitmap", "GIF89a" + std::string(60, '\0'), false, kEventIconNotBitmapText},
        {"BA", wrongSignature, false, kEventIconNotBitmapText},
        {"a 12-byte core header", Bmp(16, 16, 12), false, kEventIconNotBitmapText},
        {"a 39-byte header", Bmp(16, 16, 39), false, kEventIconNotBitmapText},
        {"a 124-byte header cut at 100", Bmp(16, 16, 124, false).substr(0, 100), false,
         kEventIconNotBitmapText},
        {"a header larger than any file", hugeInfoHeader, false, kEventIconNotBitmapText},
    };
    NBTempFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = folder.Path("icon.bmp");
        WriteWholeFile(path, c.bytes);
        // Starts with old text to show that the message is replaced on failure and emptied on
        // success.
        CNBString message("left over");
        EXPECT_EQ(ValidateEventIconBitmap(path.c_str(), message), c.valid);
        EXPECT_STREQ(message.GetText(), c.message);
    }
}

TEST(EventIconBitmapTest, WhatIsNoRegularFileIsNoBitmap) {
    NBTempFolder folder;
    const std::string fifo = folder.Path("pipe.bmp");
    // Nobody writes to this pipe, so opening it for reading would hang the test instead of failing
    // it. The type has to be checked before the open.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& path : {folder.Path("missing.bmp"), folder.Root(), fifo}) {
        SCOPED_TRACE(path);
        CNBString message;
        EXPECT_FALSE(ValidateEventIconBitmap(path.c_str(), message));
        EXPECT_STREQ(message.GetText(), kEventIconNotBitmapText);
        CNBBitmap icon;
        EXPECT_FALSE(LoadEventIconBitmap(path.c_str(), icon));
    }
    CNBString message;
    // Neither names a file, and null must be caught before the path is read.
    EXPECT_FALSE(ValidateEventIconBitmap("", message));
    EXPECT_FALSE(ValidateEventIconBitmap(nullptr, message));
}

TEST(EventIconBitmapTest, TheReadTakesTheWholeFileUpTo64KiB) {
    NBTempFolder folder;
    const std::string path = folder.Path("deploy.bmp");
    // A top-down picture, to show that the load keeps the bytes as they are and does not turn the
    // rows round.
    const std::string good = Bmp(16, -16);
    WriteWholeFile(path, good);
    CNBBitmap icon;
    ASSERT_TRUE(LoadEventIconBitmap(path.c_str(), icon));
    EXPECT_EQ(BitmapBytes(icon), good);
    EXPECT_STREQ(icon.GetName().GetText(), "deploy.bmp");

    // Trailing bytes up to the bound are kept as they are; one more and
    // the read refuses, the icon as it was. The headers still pass.
    std::string padded = good;
    // Brings the file to exactly 65536 bytes, the largest size the load accepts.
    padded.resize(kEventIconMaxFileBytes, 'x');
    WriteWholeFile(path, padded);
    ASSERT_TRUE(LoadEventIconBitmap(path.c_str(), icon));
    EXPECT_EQ(BitmapBytes(icon), padded);
    padded.push_back('x');
    WriteWholeFile(folder.Path("large.bmp"), padded);
    CNBString message;
    // The check passes because the headers are intact and it has no upper size limit; only the
    // load refuses the 65537 bytes.
    EXPECT_TRUE(ValidateEventIconBitmap(folder.Path("large.bmp").c_str(), message));
    EXPECT_FALSE(LoadEventIconBitmap(folder.Path("large.bmp").c_str(), icon));
    // The string now has one byte more than the icon loaded before, so the comparison cuts it off.
    // Equal bytes and the old name show that the failed load changed nothing.
    EXPECT_EQ(BitmapBytes(icon), padded.substr(0, kEventIconMaxFileBytes));
    EXPECT_STREQ(icon.GetName().GetText(), "deploy.bmp");

    WriteWholeFile(folder.Path("empty.bmp"), "");
    // The file opens normally but the first read returns nothing, so the total stays 0 and the
    // load refuses it.
    EXPECT_FALSE(LoadEventIconBitmap(folder.Path("empty.bmp").c_str(), icon));
}

}  // namespace nb_event_icon_bitmap_test

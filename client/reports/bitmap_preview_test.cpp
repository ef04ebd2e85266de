// The picture viewer: the loader's answers on whole, cut and hostile files
// (built here byte by byte), the MDI window's size, the scroll steps and
// ends, and the modal form.

#include "client/reports/bitmap_preview.h"

#include <QImage>
#include <QScrollBar>

#include <cstdint>
#include <string>
#include <vector>

#include "client/reports/reports_test_frame.h"
#include "client/widgets/control_id.h"
#include "tests/support/scripted_modal_runner.h"

namespace nb_bitmap_preview_test {

// The low byte goes first, whatever the machine's own order: 2835 is 0x0B13 and comes out as 13 0B
// 00 00.
void Put32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        out += static_cast<char>((v >> (8 * i)) & 0xFF);
    }
}
void Put16(std::string& out, uint16_t v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>(v >> 8);
}

// A BI_RGB file: headers, the palette given, then the rows as given.
std::string BitmapFile(int32_t width, int32_t height, uint16_t bits,
                       const std::vector<uint32_t>& palette, const std::string& pixels,
                       uint32_t fileSizeOverride = 0) {
    // Where the pixels start: 14 bytes of file header, 40 of information header and four for each
    // palette entry. Without a palette that is 54; with 256 colours it is 54 + 1024 = 1078.
    const uint32_t offset = 14 + 40 + static_cast<uint32_t>(palette.size() * 4);
    std::string out = "BM";
    Put32(out,
          fileSizeOverride != 0 ? fileSizeOverride : offset + static_cast<uint32_t>(pixels.size()));
    Put32(out, 0);
    Put32(out, offset);
    Put32(out, 40);
    Put32(out, static_cast<uint32_t>(width));
    // A negative height marks rows stored top-down. The cast keeps its bits, so -2 is written as
    // 0xFFFFFFFE.
    Put32(out, static_cast<uint32_t>(height));
    Put16(out, 1);
    Put16(out, bits);
    // The compression field, zero for plain rows. It lies at byte 30 (14 + 4 + 4 + 4 + 2 + 2), the
    // byte that Compressed changes, so a field added or removed above would break that helper.
    Put32(out, 0);
    Put32(out, static_cast<uint32_t>(pixels.size()));
    Put32(out, 2835);
    Put32(out, 2835);
    // Zero colours used means the full palette for the depth: 2 entries at 1 bit, 256 at 8 bits.
    // With fewer given, the table as read would run into the pixels.
    Put32(out, 0);
    Put32(out, 0);
    for (uint32_t colour : palette) {
        Put32(out, colour);  // 0x00RRGGBB lies B, G, R, 0
    }
    return out + pixels;
}

// Every pixel the same blue-green-red, rows padded to four bytes.
std::string Rows24(int32_t width, int32_t height, char b, char g, char r) {
    std::string row;
    for (int32_t x = 0; x < width; ++x) {
        row += {b, g, r};
    }
    // A row in the file takes a multiple of four bytes. Two pixels are 6 bytes and grow to (6 + 3)
    // / 4 * 4 = 8; ten are 30 and grow to 32.
    row.resize((row.size() + 3) / 4 * 4, '\0');
    std::string all;
    for (int32_t y = 0; y < height; ++y) {
        all += row;
    }
    return all;
}

// The same file marked as run-length encoded.
std::string Compressed(std::string bytes) {
    // The lowest byte of the compression field; 1 there stands for 8-bit run-length encoding. The
    // argument is a copy, so the caller's string stays uncompressed.
    bytes[30] = 1;
    return bytes;
}

class BitmapPreviewTest : public CNBViewerTestFrame {};

TEST_F(BitmapPreviewTest, TheLoaderDecodesAndAnswersCutFilesWithTheirMessage) {
    // 2 x 2 at 24 bits, bottom-up: the first row in the file is the lowest.
    const std::string rows = std::string("\x00\x00\xFF\x00\xFF\x00\x00\x00", 8) +
                             std::string("\xFF\x00\x00\xFF\xFF\xFF\x00\x00", 8);
    // The rows above state their length of 8, since a string made from the literal alone would end
    // at its first zero byte. The whole file is 54 + 16 = 70 bytes.
    const std::string whole = BitmapFile(2, 2, 24, {}, rows);
    // 1 bit with a two-colour palette, top-down (negative height): 10 then 01.
    const std::string mono =
        BitmapFile(2, -2, 1, {0x000000, 0xFFFFFF}, std::string("\x80\0\0\0\x40\0\0\0", 8));
    const std::string eight =
        BitmapFile(1, 1, 8, std::vector<uint32_t>(256, 0x102030), std::string("\x05\0\0\0", 4));
    // Just over 2^24 pixels at one bit each: 2 MB of rows.
    const std::string bigMono =
        BitmapFile(8192, 2049, 1, {0, 0xFFFFFF}, std::string(size_t{1024} * 2049, '\x55'));
    struct Case {
        const char* what;
        std::string bytes;
        EBitmapRead read;
        QSize size;
    };
    // The cuts leave 9 of the 14 file header bytes, 30 of the 40 information bytes, 100 of the
    // 1024 palette bytes, or one of two pixel rows. The large mono picture is 8192 * 2049 =
    // 16785408 pixels, 8192 above 2^24, in rows of 1024 bytes; one missing row is enough to have
    // it refused, while the 2 x 2 picture is still drawn.
    const Case cases[] = {
        {"whole", whole, EBitmapRead::kPicture, {2, 2}},
        {"empty", "", EBitmapRead::kEmpty, {}},
        {"short file header", whole.substr(0, 9), EBitmapRead::kShortHeader, {}},
        {"short information header", whole.substr(0, 14 + 30), EBitmapRead::kShortHeader, {}},
        {"short colour table", eight.substr(0, 14 + 40 + 100), EBitmapRead::kShortHeader, {}},
        {"short pixels", whole.substr(0, whole.size() - 8), EBitmapRead::kShortPixels, {2, 2}},
        {"width 0", BitmapFile(0, 2, 24, {}, ""), EBitmapRead::kShortHeader, {}},
        // A header claiming a picture far larger than the file is refused
        // before anything is allocated for it.
        {"huge claim", BitmapFile(1 << 20, 1 << 20, 24, {}, "abcd"), EBitmapRead::kShortHeader, {}},
        // Within the cap, but a picture this large is drawn only from
        // pixels the file holds.
        {"large claim in 54 bytes",
         BitmapFile(8192, 8192, 24, {}, "", 54),
         EBitmapRead::kShortHeader,
         {}},
        {"large picture cut short",
         bigMono.substr(0, bigMono.size() - 1024),
         EBitmapRead::kShortHeader,
         {}},
        {"large picture whole", bigMono, EBitmapRead::kPicture, {8192, 2049}},
        {"run-length compression", Compressed(eight), EBitmapRead::kUnreadable, {}},
        {"mono", mono, EBitmapRead::kPicture, {2, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QImage image;
        EXPECT_EQ(NBReadWindowsBitmap(Write("c.bmp", c.bytes).c_str(), image), c.read);
        // A case without a picture has the default QSize, which is -1 x -1 and not valid, while a
        // null QImage reports 0 x 0; hence the translation.
        EXPECT_EQ(image.size(), c.size.isValid() ? c.size : QSize(0, 0));
    }
    QImage image;
    ASSERT_EQ(NBReadWindowsBitmap(Write("w.bmp", whole).c_str(), image), EBitmapRead::kPicture);
    // The bytes lie blue, green, red, so 00 00 FF is red. Red and green come first in the file and
    // belong to the lower line, y = 1.
    EXPECT_EQ(image.pixel(0, 1), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(1, 1), qRgb(0, 255, 0));
    EXPECT_EQ(image.pixel(0, 0), qRgb(0, 0, 255));
    EXPECT_EQ(image.pixel(1, 0), qRgb(255, 255, 255));
    // The lower row is all there was: the upper one stays black.
    ASSERT_EQ(NBReadWindowsBitmap(Write("s.bmp", whole.substr(0, whole.size() - 8)).c_str(), image),
              EBitmapRead::kShortPixels);
    EXPECT_EQ(image.pixel(0, 1), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(0, 0), qRgb(0, 0, 0));
    // 0x80 is binary 10000000: index 1, white, then index 0, black. 0x40 in the next row swaps
    // them. The negative height puts the file's first row on top, so white is at (0, 0) and (1,
    // 1).
    ASSERT_EQ(NBReadWindowsBitmap(Write("m.bmp", mono).c_str(), image), EBitmapRead::kPicture);
    EXPECT_EQ(image.pixel(0, 0), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(1, 0), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(1, 1), qRgb(255, 255, 255));
    ASSERT_EQ(NBReadWindowsBitmap(Write("e.bmp", eight).c_str(), image), EBitmapRead::kPicture);
    EXPECT_EQ(image.pixel(0, 0), qRgb(0x10, 0x20, 0x30));
    // 16 bits are five of each colour; 32 bits blue, green, red and a spare.
    const std::pair<std::string, QRgb> wide[] = {
        {BitmapFile(1, 1, 16, {}, std::string("\x00\x7C\0\0", 4)), qRgb(255, 0, 0)},
        {BitmapFile(1, 1, 16, {}, std::string("\x1F\x00\0\0", 4)), qRgb(0, 0, 255)},
        {BitmapFile(1, 1, 32, {}, std::string("\x10\x20\x30\x00", 4)), qRgb(0x30, 0x20, 0x10)},
    };
    // Bytes 00 7C make 0x7C00, bits 10 to 14 set: red is 31 of 31 and has to come out as the full
    // 255. QImage::pixel carries alpha and qRgb sets it to 255, so the 32-bit pixel must be opaque
    // although its spare byte is 0.
    for (const auto& [bytes, colour] : wide) {
        ASSERT_EQ(NBReadWindowsBitmap(Write("x.bmp", bytes).c_str(), image), EBitmapRead::kPicture);
        EXPECT_EQ(image.pixel(0, 0), colour);
    }
}

TEST_F(BitmapPreviewTest, TheViewerShowsEachMessageAndTheShortPictureStill) {
    const std::string whole = BitmapFile(2, 2, 24, {}, Rows24(2, 2, 1, 2, 3));
    struct Case {
        const char* what;
        std::string bytes;
        const char* message;
        bool picture;
    };
    const Case cases[] = {
        {"empty", "", kBitmapFileEmpty, false},
        {"short header", whole.substr(0, 20), kBitmapFileShort, false},
        {"short pixels", whole.substr(0, whole.size() - 4), kBitmapFileShort, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_boxes.Clear();
        CBMPPreviewWindow* window =
            OpenBitmapPreviewWindow("c.bmp", Write("c.bmp", c.bytes).c_str(), false);
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(m_boxes.Texts(), std::vector<std::string>{c.message});
        EXPECT_EQ(m_boxes.Boxes().front().style & kMbIconMask, kMbIconExclamation);
        // Cutting 4 of the 70 bytes leaves half the upper row, and the picture keeps its width of
        // 2. A cut header gives no picture, and the width stays 0.
        EXPECT_EQ(window->GetPreviewView().GetContent().GetBitmapWidth(), c.picture ? 2 : 0);
        delete window;
    }
}

TEST_F(BitmapPreviewTest, AFileHandedOverToBeDeletedGoesWhenNoPictureComesOut) {
    const std::string whole = BitmapFile(2, 2, 24, {}, Rows24(2, 2, 1, 2, 3));
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<std::string> messages;
    };
    // A file marked as run-length encoded brings up no box at all, so its list is empty; the other
    // two answer with one message each.
    const Case cases[] = {
        {"empty", "", {kBitmapFileEmpty}},
        {"short header", whole.substr(0, 20), {kBitmapFileShort}},
        {"compressed", Compressed(whole), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_boxes.Clear();
        const std::string path = Write("gone.bmp", c.bytes);
        CBMPPreviewWindow* window = OpenBitmapPreviewWindow("gone.bmp", path.c_str(), true);
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(m_boxes.Texts(), c.messages);
        EXPECT_EQ(window->GetPreviewView().GetContent().GetBitmapWidth(), 0);
        EXPECT_FALSE(PathExists(path));
        delete window;
    }
    // No MDI area: no window, and the file goes all the same.
    const std::string path = Write("unshown.bmp", whole);
    // Without a frame host there is no MDI area to open in. The old host is put back right after
    // the call, as later tests need it. The file is whole, so here its deletion does not hang on a
    // failed read.
    CNBFrameHost* host = NBSetFrameHost(nullptr);
    EXPECT_EQ(OpenBitmapPreviewWindow("unshown.bmp", path.c_str(), true), nullptr);
    NBSetFrameHost(host);
    EXPECT_FALSE(PathExists(path));
}

TEST_F(BitmapPreviewTest, ASmallPictureGivesTheSmallestWindowAndNoScrolling) {
    const std::string path =
        Write("small.bmp", BitmapFile(10, 10, 24, {}, Rows24(10, 10, 9, 9, 9)));
    CBMPPreviewWindow* window = OpenBitmapPreviewWindow("small.bmp", path.c_str(), true);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(m_boxes.Texts().empty());
    // Deleted once the picture was in memory.
    EXPECT_FALSE(PathExists(path));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("View Bitmap - small.bmp"));
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->size(), QSize(620, 430));
    CBitmapWnd* wnd = window->GetPreviewView().GetBitmapWnd();
    ASSERT_NE(wnd, nullptr);
    EXPECT_EQ(NBFindControl(window, kIdBitmapPreviewPage), wnd);
    EXPECT_EQ(wnd->horizontalScrollBar()->maximum(), 0);
    EXPECT_EQ(wnd->verticalScrollBar()->maximum(), 0);
    // The page keeps its distance from the view's edges.
    const QRect before = wnd->geometry();
    window->resize(window->size() + QSize(40, 30));
    EXPECT_EQ(wnd->geometry(), before.adjusted(0, 0, 40, 30));
}

TEST_F(BitmapPreviewTest, ALargePictureScrollsByArrowsPagesAndToItsEnds) {
    const std::string path =
        Write("large.bmp", BitmapFile(2000, 1500, 24, {}, Rows24(2000, 1500, 0, 0, 0)));
    CBMPPreviewWindow* window = OpenBitmapPreviewWindow("large.bmp", path.c_str(), false);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(PathExists(path));
    CBitmapWnd* wnd = window->GetPreviewView().GetBitmapWnd();
    ASSERT_NE(wnd, nullptr);
    const QSize client = wnd->viewport()->size();
    struct Axis {
        const char* what;
        QScrollBar* bar;
        int end;
        int page;
    };
    // For a client of, say, 600 x 400 the ends are 1400 and 1100. A page across is then 300, half
    // the client, and a page down the whole 400.
    const Axis axes[] = {
        {"across", wnd->horizontalScrollBar(), 2000 - client.width(), client.width() / 2},
        {"down", wnd->verticalScrollBar(), 1500 - client.height(), client.height()},
    };
    for (const Axis& a : axes) {
        SCOPED_TRACE(a.what);
        EXPECT_EQ(a.bar->maximum(), a.end);
        // Two arrows forward give 192 and one back 96. A page from there lands on 96 + page, or on
        // the end if that is nearer. An arrow at either end must not move past it.
        a.bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        a.bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        EXPECT_EQ(a.bar->value(), 2 * kBitmapLineStep);
        a.bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
        EXPECT_EQ(a.bar->value(), kBitmapLineStep);
        a.bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
        EXPECT_EQ(a.bar->value(), std::min(kBitmapLineStep + a.page, a.end));
        a.bar->triggerAction(QAbstractSlider::SliderToMaximum);
        EXPECT_EQ(a.bar->value(), a.end);
        a.bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        EXPECT_EQ(a.bar->value(), a.end);
        a.bar->triggerAction(QAbstractSlider::SliderToMinimum);
        EXPECT_EQ(a.bar->value(), 0);
        a.bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
        EXPECT_EQ(a.bar->value(), 0);
    }
    EXPECT_EQ(wnd->GetScrollX(), 0);
    // A wider window keeps the position, clamped to the shorter range.
    wnd->horizontalScrollBar()->triggerAction(QAbstractSlider::SliderToMaximum);
    window->resize(window->size() + QSize(100, 0));
    // The position was 2000 less the old client width. With 100 pixels more client the range is
    // 100 shorter and the position comes down with it: 1400 becomes 1300 when the client grows
    // from 600 to 700.
    EXPECT_EQ(wnd->GetScrollX(), 2000 - wnd->viewport()->width());
    // The window grew towards the picture, within the MDI client.
    EXPECT_GE(window->width(), 620);
}

TEST_F(BitmapPreviewTest, TheModalViewerShowsThePictureUnderItsTitle) {
    CNBScriptedModalRunner runner;
    int32_t width = -1;
    runner.Queue([&width](QDialog& dialog) {
        // This step runs while ShowBitmapPreview is still in its modal loop, so the dialog and its
        // picture exist. The cast to a reference throws if another dialog came up.
        auto& bmp = dynamic_cast<CBMPPreviewDialog&>(dialog);
        width = bmp.GetPreviewView().GetContent().GetBitmapWidth();
        // Escape goes to the focused control, as a user's key would, and has to reach the dialog
        // from there.
        nb_widget_input::KeyClick(dialog.focusWidget() != nullptr ? dialog.focusWidget() : &dialog,
                                  Qt::Key_Escape);
    });
    const std::string path = Write("d.bmp", BitmapFile(3, 3, 24, {}, Rows24(3, 3, 1, 1, 1)));
    ShowBitmapPreview("d.bmp", path.c_str(), true);
    EXPECT_EQ(runner.Titles(), std::vector<std::string>{"View Bitmap - d.bmp"});
    EXPECT_EQ(runner.LeftOpen(), 0);
    EXPECT_EQ(width, 3);
    EXPECT_FALSE(PathExists(path));
}

}  // namespace nb_bitmap_preview_test

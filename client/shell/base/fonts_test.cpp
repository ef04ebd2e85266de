#include "client/shell/base/fonts.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontInfo>
#include <QPainter>
#include <QPrinter>
#include <QScreen>

#include <string>

#include "client/widgets/desktop_services_recorder.h"
#include "tests/support/temp_folder.h"

namespace nb_fonts_test {

TEST(FontsTest, FacesMapToTheDesktopsFontsWithSizeAndStyle) {
    const int dpi = qRound(QGuiApplication::primaryScreen()->logicalDotsPerInchY());
    const std::string application = QApplication::font().family().toStdString();
    struct Case {
        const char* face;
        int32_t size;
        int32_t style;
        bool scale;
        std::string family;
        int pixels;
        bool bold, underline, italic;
    };
    const Case cases[] = {
        {"Helv", 13, 0, false, "DejaVu Sans", 13, false, false, false},
        {"MS Sans Serif", 16, kFontBold, false, "DejaVu Sans", 16, true, false, false},
        {"ARIAL", 10, kFontUnderline, true, "DejaVu Sans", (10 * dpi + 36) / 72, false, true,
         false},
        {"Times New Roman", 12, kFontItalic | kFontBold, true, "DejaVu Serif", (12 * dpi + 36) / 72,
         true, false, true},
        {"System", 9, kFontBold | kFontUnderline | kFontItalic, false, application, 9, true, true,
         true},
        {"DejaVu Sans Mono", 11, 0, false, "DejaVu Sans Mono", 11, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.face);
        const QFont font = CreateFontByName(c.face, c.size, c.style, c.scale);
        EXPECT_EQ(font.family().toStdString(), c.family);
        EXPECT_EQ(QFontInfo(font).family().toStdString(), c.family);
        EXPECT_EQ(font.pixelSize(), c.pixels);
        EXPECT_EQ(font.bold(), c.bold);
        EXPECT_EQ(font.underline(), c.underline);
        EXPECT_EQ(font.italic(), c.italic);
        EXPECT_FALSE(font.strikeOut());
    }
}

TEST(FontsTest, FamilyCodesNameTheirFaces) {
    const struct {
        int32_t family;
        const char* face;
    } cases[] = {
        {1, "Helv"}, {2, "Times New Roman"}, {3, "MS Sans Serif"}, {0, "System"}, {9, "System"}};
    for (const auto& c : cases) {
        EXPECT_EQ(CreateFontByFamily(c.family, 14, kFontItalic, false),
                  CreateFontByName(c.face, 14, kFontItalic, false))
            << c.family;
    }
    EXPECT_EQ(CreateFontByFamily(2, 14, 0, false).family().toStdString(), "DejaVu Serif");
}

TEST(FontsTest, TheDisplayDeviceHasTheScreensSizeAndResolution) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    std::unique_ptr<QPaintDevice> display = CreateDisplayDC();
    ASSERT_NE(display, nullptr);
    EXPECT_EQ(display->width(), screen->size().width());
    EXPECT_EQ(display->height(), screen->size().height());
    EXPECT_EQ(display->logicalDpiY(), qRound(screen->logicalDotsPerInchY()));
    EXPECT_EQ(GetDefaultGuiCharset(), 0);
}

TEST(FontsTest, ThePrinterIsTheDesktopsDefaultOneOrNone) {
    CNBDesktopServicesRecorder desktop;
    EXPECT_EQ(CreatePrinterDC(), nullptr);

    // A name no print system knows prints to PDF.
    desktop.m_strPrinter = QStringLiteral("Nimbra Test PDF");
    std::unique_ptr<QPrinter> printer = CreatePrinterDC();
    ASSERT_NE(printer, nullptr);
    NBTempFolder folder;
    const std::string path = folder.Path("page.pdf");
    printer->setOutputFileName(QString::fromStdString(path));
    {
        QPainter painter;
        ASSERT_TRUE(painter.begin(printer.get()));
        painter.setFont(CreateFontByName("Helv", 10, 0, true));
        painter.drawText(100, 100, QStringLiteral("Nimbra"));
    }
    EXPECT_EQ(ReadWholeFile(path).substr(0, 5), "%PDF-");
}

}  // namespace nb_fonts_test

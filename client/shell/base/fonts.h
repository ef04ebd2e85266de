#pragma once
// Fonts by face name or small family code, and the devices they are
// measured and drawn on: the screen and the default printer.
//
//     QFont title = CreateFontByName("Helv", 10, kFontBold, true);   // 10 points, bold
//     std::unique_ptr<QPrinter> printer = CreatePrinterDC();         // null: no printer
//
// The faces of the system's resources map to the fonts every desktop has:
// "Helv", "MS Sans Serif" and "Arial" to DejaVu Sans, "Times New Roman" to
// DejaVu Serif, "System" to the application's font; others go as named.

#include <cstdint>
#include <memory>

#include <QFont>

class QPaintDevice;
class QPrinter;

// Style bits.
enum : int32_t {
    kFontBold = 0x1,
    kFontUnderline = 0x2,
    kFontItalic = 0x4,
};

// A paint device of the primary screen's size and resolution; null without a
// screen.
std::unique_ptr<QPaintDevice> CreateDisplayDC();
// The default printer (the desktop seam's); null when there is none.
std::unique_ptr<QPrinter> CreatePrinterDC();
// Windows-1252, the one character set of the system's texts.
int32_t GetDefaultGuiCharset();

// size is the character height in pixels, or in points of the screen's
// logical resolution when scaleToScreen is set.
QFont CreateFontByName(const char* face, int32_t size, int32_t style, bool scaleToScreen);
// The face of GetFontFaceName (ui_utilities.h).
QFont CreateFontByFamily(int32_t family, int32_t size, int32_t style, bool scaleToScreen);

// The application's fonts, which a program's application object creates at
// start: "ARIAL" 8 points, then families 1 (8, 9, 9 bold, 12 bold) and 2 (8,
// 10), all scaled to the screen.
enum : int32_t { kAppFontCount = 7 };
void CreateAppFonts(QFont (&fonts)[kAppFontCount]);
// Maps the resources' faces for the widgets that name them directly, as
// their fonts are inherited; process-wide, so once at a program's start.
void SubstituteResourceFaces();

/*
 * Builds the program's fonts from Windows-style face names and point sizes, and creates the screen
 * and printer devices to draw on. Font requests pass through CreateFontByName, which maps the face
 * to an available family and turns points into pixels at the screen's resolution.
 */
#include "client/shell/base/fonts.h"

#include <QApplication>
#include <QPixmap>
#include <QPrinter>
#include <QScreen>
#include <QString>

#include "client/shell/base/ui_utilities.h"
#include "client/widgets/desktop_services.h"

namespace nb_fonts {

// The resolution fonts are scaled to without a screen.
constexpr int kDefaultDpi = 96;

// Compares without regard to case, so "ARIAL" maps like "Arial". Names outside the lists come back
// unchanged, and null becomes an empty name.
QString MappedFace(const char* face) {
    const QString name = QString::fromLatin1(face != nullptr ? face : "");
    static const char* const kSans[] = {"Helv", "MS Sans Serif", "Arial"};
    for (const char* sans : kSans) {
        if (name.compare(QLatin1String(sans), Qt::CaseInsensitive) == 0) {
            return QStringLiteral("DejaVu Sans");
        }
    }
    if (name.compare(QLatin1String("Times New Roman"), Qt::CaseInsensitive) == 0) {
        return QStringLiteral("DejaVu Serif");
    }
    if (name.compare(QLatin1String("System"), Qt::CaseInsensitive) == 0) {
        return QApplication::font().family();
    }
    return name;
}

int ScreenDpiY() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? qRound(screen->logicalDotsPerInchY()) : kDefaultDpi;
}

}  // namespace nb_fonts

using namespace nb_fonts;

std::unique_ptr<QPaintDevice> CreateDisplayDC() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        return nullptr;
    }
    return std::make_unique<QPixmap>(screen->size());
}

std::unique_ptr<QPrinter> CreatePrinterDC() {
    const QString name = NBDesktop().GetDefaultPrinterName();
    if (name.isEmpty()) {
        return nullptr;
    }
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setPrinterName(name);
    return printer;
}

int32_t GetDefaultGuiCharset() {
    return 0;
}

QFont CreateFontByName(const char* face, int32_t size, int32_t style, bool scaleToScreen) {
    QFont font(MappedFace(face));
    // Points to pixels rounded to the nearest, as the system scales them.
    const int32_t pixels = scaleToScreen ? (size * ScreenDpiY() + 36) / 72 : size;
    // At 96 dpi, 8 points give (768 + 36) / 72 = 11 pixels and 9 points give 12. Qt accepts only
    // pixel sizes above zero, so a size of 0 keeps the font's default.
    if (pixels > 0) {
        font.setPixelSize(pixels);
    }
    font.setBold((style & kFontBold) != 0);
    font.setUnderline((style & kFontUnderline) != 0);
    font.setItalic((style & kFontItalic) != 0);
    font.setStrikeOut(false);
    return font;
}

QFont CreateFontByFamily(int32_t family, int32_t size, int32_t style, bool scaleToScreen) {
    return CreateFontByName(GetFontFaceName(family), size, style, scaleToScreen);
}

void CreateAppFonts(QFont (&fonts)[kAppFontCount]) {
    fonts[0] = CreateFontByName("ARIAL", 8, 0, true);
    const struct {
        int32_t family;
        int32_t points;
        int32_t style;
    } kFamilyFonts[] = {{1, 8, 0},          {1, 9, 0}, {1, 9, kFontBold},
                        {1, 12, kFontBold}, {2, 8, 0}, {2, 10, 0}};
    // Slot 0 is filled above, so table entry i lands in slot i + 1. The table has six entries;
    // raising kAppFontCount above 7 needs new rows, or the loop reads past its end.
    for (int32_t i = 0; i < kAppFontCount - 1; ++i) {
        const auto& font = kFamilyFonts[i];
        fonts[i + 1] = CreateFontByFamily(font.family, font.points, font.style, true);
    }
}

void SubstituteResourceFaces() {
    // Covers fonts made by name without CreateFontByName. Qt consults a substitution only when the
    // named family is not installed, whereas MappedFace replaces the name outright.
    QFont::insertSubstitution(QStringLiteral("ARIAL"), QStringLiteral("DejaVu Sans"));
    QFont::insertSubstitution(QStringLiteral("Helv"), QStringLiteral("DejaVu Sans"));
    QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), QStringLiteral("DejaVu Sans"));
    QFont::insertSubstitution(QStringLiteral("Times New Roman"), QStringLiteral("DejaVu Serif"));
}

/*
 * Exercises CHVWindowsTheme against real widgets, palettes and images. Four of the five tests walk
 * a table or a list of steps: theme data is opened for a widget, one call is made on it, and both
 * the return value and the visible effect are compared. Magenta serves as the marker for
 * "untouched" in images and colour variables, because DistinctPalette sets no such colour in the
 * roles it fills. The last test goes through a CCustomTabCtrl instead, and reads the pixels of the
 * grabbed control.
 */
#include "client/widgets/controls/windows_theme.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <QImage>
#include <QPainter>
#include <QWidget>

#include "client/widgets/tabs/custom_tab_ctrl.h"

namespace windows_theme_test {

// Class names match whatever their case ("Header" opens kHeader), and unknown names in a list are
// passed over: "EDIT; COMBOBOX" skips EDIT and the blank after the separator and opens kComboBox.
TEST(HVWindowsTheme, OpensTheClassesTheControlsDraw) {
    struct Case {
        const char* classList;
        CHVThemeData::Kind kind;
    };
    const Case cases[] = {
        {"BUTTON", CHVThemeData::Kind::kButton},
        {"Header", CHVThemeData::Kind::kHeader},
        {"EDIT; COMBOBOX", CHVThemeData::Kind::kComboBox},
        {"TAB", CHVThemeData::Kind::kNone},
        {"", CHVThemeData::Kind::kNone},
    };
    QWidget widget;
    CHVWindowsTheme theme;
    EXPECT_TRUE(theme.IsAppThemed());
    for (const Case& c : cases) {
        const CHVThemeData data = theme.OpenThemeData(&widget, c.classList);
        EXPECT_EQ(data.GetKind(), c.kind) << c.classList;
        EXPECT_EQ(data.IsOpen(), c.kind != CHVThemeData::Kind::kNone) << c.classList;
    }
    // Without a widget or without a class list the result is closed data, which callers can test
    // with IsOpen as usual.
    EXPECT_FALSE(theme.OpenThemeData(nullptr, "BUTTON").IsOpen());
    EXPECT_FALSE(theme.OpenThemeData(&widget, nullptr).IsOpen());

    // Theme data does not outlive its widget.
    auto* shortLived = new QWidget;
    // CHVThemeData holds its widget in a QPointer, which Qt clears when the widget is destroyed.
    // The kind stays kButton, so it is the cleared pointer alone that makes IsOpen false here.
    const CHVThemeData data = theme.OpenThemeData(shortLived, "BUTTON");
    delete shortLived;
    EXPECT_FALSE(data.IsOpen());
}

// Each part the controls ask for paints; a part the class lacks, or a
// closed theme, paints nothing and says so.
TEST(HVWindowsTheme, DrawsKnownPartsOnly) {
    struct Case {
        const char* classList;
        int32_t part;
        int32_t state;
        bool drawn;
    };
    const Case cases[] = {
        {"BUTTON", kNBButtonPartPush, kNBPushButtonDefaulted, true},
        {"BUTTON", kNBButtonPartCheckBox, kNBCheckBoxCheckedNormal, true},
        {"HEADER", kNBHeaderPartItem, kNBThemeStatePressed, true},
        {"COMBOBOX", kNBComboPartBorder, kNBThemeStateNormal, true},
        {"COMBOBOX", kNBComboPartDropDownButton, kNBThemeStateHot, true},
        {"BUTTON", 2, kNBThemeStateNormal, false},
        {"HEADER", 7, kNBThemeStateNormal, false},
        {"TAB", 1, kNBThemeStateNormal, false},
    };
    QWidget widget;
    widget.resize(80, 24);
    CHVWindowsTheme theme;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.classList) + " " + std::to_string(c.part));
        QImage image(80, 24, QImage::Format_RGB32);
        image.fill(Qt::magenta);
        // The copy shares its pixels with image until the painter writes; image then detaches and
        // blank stays all magenta for the comparison below.
        const QImage blank = image;
        {
            // The inner scope ends the painter before the image is compared.
            QPainter painter(&image);
            const CHVThemeData data = theme.OpenThemeData(&widget, c.classList);
            EXPECT_EQ(theme.DrawThemeBackground(data, &painter, c.part, c.state, image.rect()),
                      c.drawn);
        }
        // The return value and the pixels are checked apart, so a part that paints but returns
        // false, or returns true and leaves the image alone, fails.
        EXPECT_EQ(image != blank, c.drawn);
    }
}

// A palette whose roles and groups all differ, so a colour names its source.
QPalette DistinctPalette() {
    // The seven roles get shades 10, 40, 70 and so on up to 190. Active and Inactive share the red
    // value, so results do not depend on whether the widget's window is active; Disabled has the
    // same shade in green. None has any blue, so none can equal magenta.
    QPalette palette;
    int shade = 10;
    for (const QPalette::ColorRole role :
         {QPalette::Button, QPalette::ButtonText, QPalette::Mid, QPalette::Light,
          QPalette::Midlight, QPalette::Dark, QPalette::Shadow}) {
        palette.setColor(QPalette::Active, role, QColor(shade, 0, 0));
        palette.setColor(QPalette::Inactive, role, QColor(shade, 0, 0));
        palette.setColor(QPalette::Disabled, role, QColor(0, shade, 0));
        shade += 30;
    }
    return palette;
}

TEST(HVWindowsTheme, ColoursComeFromThePaletteByPartAndState) {
    struct Case {
        const char* classList;
        int32_t part;
        int32_t state;
        int32_t property;
        bool found;
        // Group and role name the palette entry expected. They are read only when found is true,
        // which is why the failing rows leave them empty.
        QPalette::ColorGroup group;
        QPalette::ColorRole role;
    };
    const Case cases[] = {
        {"BUTTON", kNBButtonPartPush, kNBPushButtonNormal, kNBThemeColourFill, true,
         QPalette::Active, QPalette::Button},
        {"BUTTON", kNBButtonPartPush, kNBPushButtonDisabled, kNBThemeColourText, true,
         QPalette::Disabled, QPalette::ButtonText},
        // Check-box states repeat every four: 8 is checked and disabled.
        {"BUTTON", kNBButtonPartCheckBox, 8, kNBThemeColourBorder, true, QPalette::Disabled,
         QPalette::Mid},
        {"BUTTON", kNBButtonPartCheckBox, 6, kNBThemeColourBorder, true, QPalette::Active,
         QPalette::Mid},
        // A header item has no disabled look.
        {"HEADER", kNBHeaderPartItem, kNBThemeStateDisabled, kNBThemeColourEdgeShadow, true,
         QPalette::Active, QPalette::Dark},
        {"COMBOBOX", kNBComboPartBorder, kNBThemeStateDisabled, kNBThemeColourEdgeDarkShadow, true,
         QPalette::Disabled, QPalette::Shadow},
        {"COMBOBOX", kNBComboPartDropDownButton, kNBThemeStateHot, kNBThemeColourEdgeHighlight,
         true, QPalette::Active, QPalette::Light},
        {"HEADER", kNBHeaderPartItem, kNBThemeStateNormal, kNBThemeColourEdgeLight, true,
         QPalette::Active, QPalette::Midlight},
        {"BUTTON", 2, kNBThemeStateNormal, kNBThemeColourFill, false, {}, {}},
        {"HEADER", kNBHeaderPartItem, kNBThemeStateNormal, 3800, false, {}, {}},
        {"TAB", 1, kNBThemeStateNormal, kNBThemeColourFill, false, {}, {}},
    };
    QWidget widget;
    widget.setPalette(DistinctPalette());
    CHVWindowsTheme theme;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.classList) + " " + std::to_string(c.part) + "/" +
                     std::to_string(c.state) + " " + std::to_string(c.property));
        // Starting from magenta shows that a failed lookup leaves the caller's colour as it was.
        // Property 3800, one below the first known number, is such a case.
        QColor colour(Qt::magenta);
        const CHVThemeData data = theme.OpenThemeData(&widget, c.classList);
        EXPECT_EQ(theme.GetThemeColor(data, c.part, c.state, c.property, colour), c.found);
        EXPECT_EQ(colour, c.found ? widget.palette().color(c.group, c.role) : QColor(Qt::magenta));
    }
}

// The sides named get the edge's lines, outer line outside; the content
// rectangle is what the lines leave.
TEST(HVWindowsTheme, EdgesDrawTheirLinesAndHandBackTheContent) {
    struct Pixel {
        int x, y;
        QPalette::ColorRole role;  // NoRole: left as it was
    };
    struct Case {
        const char* name;
        uint32_t edge;
        uint32_t flags;
        // The rectangle left inside the lines. On the 40 by 20 rectangle, two lines on all four
        // sides take 2 from each edge, giving QRect(2, 2, 36, 16); one line at left and top only
        // gives QRect(1, 1, 39, 19).
        QRect content;
        std::vector<Pixel> pixels;
    };
    const QRect rect(0, 0, 40, 20);
    // The sunken case also fixes who owns a shared corner: pixel 39,0 lies on both the top and the
    // right side and must have the right side's Light, not the top's Dark.
    const Case cases[] = {
        {"sunken all round",
         kNBEdgeSunken,
         kNBEdgeRect | kNBEdgeAdjust,
         QRect(2, 2, 36, 16),
         {{0, 0, QPalette::Dark},
          {1, 1, QPalette::Shadow},
          {39, 19, QPalette::Light},
          {38, 18, QPalette::Midlight},
          {39, 0, QPalette::Light},
          {5, 5, QPalette::NoRole}}},
        {"raised inner, left and top",
         kNBEdgeRaisedInner,
         kNBEdgeLeft | kNBEdgeTop,
         QRect(1, 1, 39, 19),
         {{0, 10, QPalette::Light}, {10, 0, QPalette::Light}, {39, 19, QPalette::NoRole}}},
        {"raised outer, bottom",
         kNBEdgeRaisedOuter,
         kNBEdgeBottom,
         QRect(0, 0, 40, 19),
         {{10, 19, QPalette::Shadow}, {0, 0, QPalette::NoRole}}},
        // What the list header asks for: no side, nothing drawn.
        {"no side",
         kNBEdgeSunkenInner,
         kNBEdgeAdjust,
         rect,
         {{0, 0, QPalette::NoRole}, {39, 19, QPalette::NoRole}}},
    };
    QWidget widget;
    widget.setPalette(DistinctPalette());
    CHVWindowsTheme theme;
    // One header serves all cases, since only the edge and side flags vary.
    const CHVThemeData data = theme.OpenThemeData(&widget, "HEADER");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QImage image(rect.size(), QImage::Format_RGB32);
        image.fill(Qt::magenta);
        // A default QRect equals none of the expected rectangles, so a call that does not write
        // content is noticed.
        QRect content;
        {
            QPainter painter(&image);
            EXPECT_TRUE(theme.DrawThemeEdge(data, &painter, kNBHeaderPartItem, kNBThemeStateNormal,
                                            rect, c.edge, c.flags, &content));
        }
        EXPECT_EQ(content, c.content);
        for (const Pixel& p : c.pixels) {
            // The state drawn is normal, so the lines are expected in the Active group's colours.
            const QColor expected = p.role == QPalette::NoRole
                                        ? QColor(Qt::magenta)
                                        : widget.palette().color(QPalette::Active, p.role);
            EXPECT_EQ(image.pixelColor(p.x, p.y), expected) << p.x << "," << p.y;
        }
    }
    // A closed theme draws nothing and hands the rectangle back.
    QImage image(rect.size(), QImage::Format_RGB32);
    image.fill(Qt::magenta);
    QPainter painter(&image);
    QRect content;
    // Default theme data has kind kNone and is closed without any widget involved. Content must be
    // written even though the call fails, so callers can go on laying out with it.
    EXPECT_FALSE(theme.DrawThemeEdge(CHVThemeData(), &painter, kNBHeaderPartItem,
                                     kNBThemeStateNormal, rect, kNBEdgeSunken, kNBEdgeRect,
                                     &content));
    EXPECT_EQ(content, rect);
}

// With the tab texture a page lets the tab control's page background show;
// without it the page fills itself with its window colour.
TEST(HVWindowsTheme, TheDialogTextureGivesAPageTheTabBackground) {
    // The tab control gives its pages the texture as they come in; the
    // page is ours, the control lets it go at its end.
    auto owned = std::make_unique<QWidget>();
    QWidget* page = owned.get();
    // Turned on first, so that finding it off after AddPage shows that the control changed it.
    page->setAutoFillBackground(true);
    // Declared after owned and so destroyed before it: the control is gone by the time the page is
    // deleted.
    CCustomTabCtrl tabs;
    tabs.resize(200, 120);
    tabs.AddPage(1, "One", page);
    QPalette own = page->palette();
    // Only the page's own Window colour is magenta, so a magenta pixel in a grab means that the
    // page filled itself.
    own.setColor(QPalette::Window, Qt::magenta);
    page->setPalette(own);
    // Taken once, so that all three grabs are compared at the same point.
    const QPoint inside = page->geometry().center();
    CHVWindowsTheme theme;

    EXPECT_FALSE(page->autoFillBackground());
    // Kept as the reference: switching the texture off and on again must bring back exactly this
    // colour.
    const QColor textured = tabs.grab().toImage().pixelColor(inside);
    EXPECT_NE(textured, QColor(Qt::magenta));

    EXPECT_TRUE(theme.EnableThemeDialogTexture(page, kNBDialogTextureDisable));
    EXPECT_TRUE(page->autoFillBackground());
    EXPECT_EQ(page->backgroundRole(), QPalette::Window);
    EXPECT_EQ(tabs.grab().toImage().pixelColor(inside), QColor(Qt::magenta));

    EXPECT_TRUE(theme.EnableThemeDialogTexture(page, kNBDialogTextureTab));
    EXPECT_FALSE(page->autoFillBackground());
    EXPECT_EQ(tabs.grab().toImage().pixelColor(inside), textured);
    EXPECT_FALSE(theme.EnableThemeDialogTexture(nullptr, kNBDialogTextureTab));
}

}  // namespace windows_theme_test

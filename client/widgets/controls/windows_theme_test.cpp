#include "client/widgets/controls/windows_theme.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QWidget>

namespace windows_theme_test {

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
    EXPECT_FALSE(theme.OpenThemeData(nullptr, "BUTTON").IsOpen());
    EXPECT_FALSE(theme.OpenThemeData(&widget, nullptr).IsOpen());

    // Theme data does not outlive its widget.
    auto* shortLived = new QWidget;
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
        const QImage blank = image;
        {
            QPainter painter(&image);
            const CHVThemeData data = theme.OpenThemeData(&widget, c.classList);
            EXPECT_EQ(theme.DrawThemeBackground(data, &painter, c.part, c.state, image.rect()),
                      c.drawn);
        }
        EXPECT_EQ(image != blank, c.drawn);
    }
}

}  // namespace windows_theme_test

/*
 * Tests the colour choice twice: first as a plain function at its limits, then on screen, by
 * rendering a parent with its label and sorting each pixel into text, background or other.
 */
#include "client/widgets/controls/warn_static.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPixmap>

namespace warn_static_test {

TEST(NBWarnStatic, BlackOnlyOverAReddishBackground) {
    struct Case {
        QColor background;
        QColor text;
    };
    const QColor red(255, 0, 0), black(0, 0, 0);
    // The rows sit on both sides of each limit: 163 and 164 for red, 95 and 96 for green and blue.
    // One of the two low channels is enough for black.
    const Case cases[] = {
        {QColor(255, 255, 255), red},  {QColor(255, 0, 0), black},   {QColor(163, 0, 0), red},
        {QColor(164, 0, 0), black},    {QColor(164, 96, 96), red},   {QColor(164, 95, 200), black},
        {QColor(200, 200, 95), black}, {QColor(240, 240, 240), red},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CNBWarnStatic::WarningTextColour(c.background), c.text)
            << c.background.name().toStdString();
    }
}

// The parent paints its background; the label only its text, never a fill.
TEST(NBWarnStatic, RedOnWhiteAndBlackOnRed) {
    struct Case {
        const char* name;
        QColor background;
        QRgb text;
    };
    const Case cases[] = {
        {"white", QColor(255, 255, 255), qRgb(255, 0, 0)},
        {"red", QColor(255, 0, 0), qRgb(0, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget parent;
        parent.setFixedSize(200, 30);
        QPalette palette = parent.palette();
        // The label reads this same role from its parent, so the one setting drives both the fill
        // and the text colour.
        palette.setColor(QPalette::Window, c.background);
        parent.setPalette(palette);
        parent.setAutoFillBackground(true);
        auto* label = new CNBWarnStatic(&parent);
        QFont font = label->font();
        // Smoothed glyph edges would give blended colours and count as other pixels.
        font.setStyleStrategy(QFont::NoAntialias);
        label->setFont(font);
        label->setText(QStringLiteral("Warning: not saved"));
        label->setGeometry(5, 5, 190, 20);

        const QImage image = parent.grab().toImage().convertToFormat(QImage::Format_RGB32);
        int textPixels = 0, otherPixels = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QRgb pixel = image.pixel(x, y);
                if (pixel == c.text) {
                    ++textPixels;
                } else if (pixel != c.background.rgb()) {
                    ++otherPixels;
                }
            }
        }
        // Shows that text was drawn at all; without it, an empty label would pass the check below.
        EXPECT_GT(textPixels, 20);
        // Any fill of the label's own in a third colour would show up here.
        EXPECT_EQ(otherPixels, 0);
    }
}

}  // namespace warn_static_test

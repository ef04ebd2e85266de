#include "client/widgets/edits/hyperlink_edit.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>

#include <utility>
#include <vector>

#include "client/widgets/control_id.h"
#include "client/widgets/widget_test_input.h"

namespace {

using nb_widget_input::Mouse;

// The pixels of the colour inside the button's 2-px edge.
std::vector<std::pair<int, int>> PixelsOf(const QImage& button, const QColor& colour) {
    std::vector<std::pair<int, int>> found;
    for (int y = 2; y < button.height() - 2; ++y) {
        for (int x = 2; x < button.width() - 2; ++x) {
            if (button.pixel(x, y) == colour.rgb()) {
                found.emplace_back(x, y);
            }
        }
    }
    return found;
}

class HyperlinkEditTest : public ::testing::Test {
protected:
    HyperlinkEditTest() : m_pEdit(new CNBHyperlinkEdit(&m_parent)) {
        NBSetControlId(m_pEdit, 1144);
        m_pEdit->setFixedSize(200, 22);
        m_parent.show();
        QObject::connect(m_pEdit, &CNBHyperlinkEdit::Notify,
                         [this](int32_t id, int32_t code) { m_notes.emplace_back(id, code); });
    }

    QImage ButtonPixels() { return m_pEdit->grab().toImage().copy(m_pEdit->GetButtonRect()); }
    QColor Colour(QPalette::ColorRole role) const {
        return m_pEdit->palette().color(QPalette::Active, role);
    }

    QWidget m_parent;
    CNBHyperlinkEdit* m_pEdit;
    std::vector<std::pair<int32_t, int32_t>> m_notes;
};

TEST_F(HyperlinkEditTest, ButtonTakesTheRightEndInsideTheFrame) {
    // A 22-px edit has 20 px inside its 1-px frame.
    EXPECT_EQ(m_pEdit->GetButtonRect(), QRect(183, 1, 16, 20));
    EXPECT_EQ(m_pEdit->textMargins().right(), 16);

    QImage button = ButtonPixels();
    ASSERT_EQ(button.size(), QSize(16, 20));
    using Pixels = std::vector<std::pair<int, int>>;
    EXPECT_EQ(PixelsOf(button, Colour(QPalette::ButtonText)), (Pixels{{3, 10}, {7, 10}, {11, 10}}));
    EXPECT_EQ(button.pixel(8, 5), Colour(QPalette::Button).rgb());

    Mouse(m_pEdit, QEvent::MouseButtonPress, QPoint(190, 12));
    button = ButtonPixels();
    EXPECT_EQ(PixelsOf(button, Colour(QPalette::ButtonText)), (Pixels{{4, 11}, {8, 11}, {12, 11}}));
    EXPECT_EQ(button.pixel(0, 0), Colour(QPalette::Dark).rgb());
    EXPECT_EQ(button.pixel(15, 19), Colour(QPalette::Dark).rgb());
    EXPECT_EQ(button.pixel(1, 1), Colour(QPalette::Button).rgb());
    Mouse(m_pEdit, QEvent::MouseButtonRelease, QPoint(190, 12));

    // Disabled: engraved dots, highlight shifted under the shadow.
    m_pEdit->setEnabled(false);
    EXPECT_EQ(m_pEdit->GetButtonState(), CNBHyperlinkEdit::kButtonDisabled);
    button = ButtonPixels();
    EXPECT_TRUE(PixelsOf(button, Colour(QPalette::ButtonText)).empty() ||
                Colour(QPalette::ButtonText) == Colour(QPalette::Dark));
    EXPECT_EQ(button.pixel(3, 10), Colour(QPalette::Dark).rgb());
    EXPECT_EQ(button.pixel(4, 11), Colour(QPalette::Light).rgb());
    m_pEdit->setEnabled(true);
    EXPECT_EQ(m_pEdit->GetButtonState(), CNBHyperlinkEdit::kButtonNormal);
}

TEST(HyperlinkEditDotsTest, DotGeometryFollowsTheButtonWidth) {
    struct Case {
        QSize size;
        int x, y, spacing;
    };
    // Dots of one pixel below a width of 20, circles from there on.
    const Case cases[] = {
        {{16, 20}, 3, 10, 4},
        {{13, 17}, 3, 8, 3},  // width not a multiple of 4: no step left
        {{12, 15}, 2, 7, 3},
        {{24, 30}, 5, 14, 6},  // 2-px dots
    };
    CNBHyperlinkEdit edit;
    const QColor text = edit.palette().color(QPalette::Active, QPalette::ButtonText);
    for (const Case& c : cases) {
        QImage image(c.size, QImage::Format_ARGB32_Premultiplied);
        edit.DrawButton(image, CNBHyperlinkEdit::kButtonNormal);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(image.pixel(c.x + i * c.spacing, c.y), text.rgb())
                << c.size.width() << " dot " << i;
            EXPECT_NE(image.pixel(c.x + i * c.spacing - 1, c.y), text.rgb())
                << c.size.width() << " dot " << i;
        }
    }
    // Too small to draw: the image is left as it was.
    QImage tiny(2, 20, QImage::Format_ARGB32_Premultiplied);
    tiny.fill(Qt::magenta);
    edit.DrawButton(tiny, CNBHyperlinkEdit::kButtonNormal);
    EXPECT_EQ(tiny.pixelColor(1, 10), QColor(Qt::magenta));
}

TEST_F(HyperlinkEditTest, ClickOnTheButtonNotifiesTheParent) {
    const QPoint on(190, 12), off(100, 12);
    Mouse(m_pEdit, QEvent::MouseButtonPress, on);
    EXPECT_TRUE(m_pEdit->IsPressed());
    EXPECT_EQ(m_pEdit->GetButtonState(), CNBHyperlinkEdit::kButtonPushed);
    Mouse(m_pEdit, QEvent::MouseMove, off);
    EXPECT_EQ(m_pEdit->GetButtonState(), CNBHyperlinkEdit::kButtonNormal);
    Mouse(m_pEdit, QEvent::MouseMove, on);
    EXPECT_EQ(m_pEdit->GetButtonState(), CNBHyperlinkEdit::kButtonPushed);
    Mouse(m_pEdit, QEvent::MouseButtonRelease, on);
    EXPECT_FALSE(m_pEdit->IsPressed());
    EXPECT_EQ(m_notes, (std::vector<std::pair<int32_t, int32_t>>{{1144, 1}}));

    // Released off the button, or pressed on the text: no request.
    m_notes.clear();
    Mouse(m_pEdit, QEvent::MouseButtonPress, on);
    Mouse(m_pEdit, QEvent::MouseButtonRelease, off);
    nb_widget_input::MouseClick(m_pEdit, off);
    EXPECT_TRUE(m_notes.empty());
    EXPECT_EQ(m_pEdit->GetButtonState(), CNBHyperlinkEdit::kButtonNormal);

    // Losing the focus while pressed lets go.
    Mouse(m_pEdit, QEvent::MouseButtonPress, on);
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(m_pEdit, &out);
    EXPECT_FALSE(m_pEdit->IsPressed());
    EXPECT_EQ(m_pEdit->GetButtonState(), CNBHyperlinkEdit::kButtonNormal);
    Mouse(m_pEdit, QEvent::MouseButtonRelease, on);
    EXPECT_TRUE(m_notes.empty());
}

TEST_F(HyperlinkEditTest, CtrlPeriodNotifiesAndOtherKeysType) {
    nb_widget_input::KeyClick(m_pEdit, Qt::Key_Period, Qt::ControlModifier, ".");
    nb_widget_input::KeyClick(m_pEdit, Qt::Key_Period, Qt::ControlModifier | Qt::KeypadModifier,
                              ".");
    EXPECT_EQ(m_notes.size(), 2u);
    EXPECT_EQ(m_pEdit->text().toStdString(), "");
    nb_widget_input::KeyClicks(m_pEdit, "a.b");
    EXPECT_EQ(m_pEdit->text().toStdString(), "a.b");
    EXPECT_EQ(m_notes.size(), 2u);

    // Without a parent nobody hears.
    CNBHyperlinkEdit orphan;
    bool heard = false;
    QObject::connect(&orphan, &CNBHyperlinkEdit::Notify,
                     [&heard](int32_t, int32_t) { heard = true; });
    nb_widget_input::KeyClick(&orphan, Qt::Key_Period, Qt::ControlModifier, ".");
    EXPECT_FALSE(heard);
}

}  // namespace

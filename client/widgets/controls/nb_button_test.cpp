/*
 * Checks the button by rendering it into an image and looking at pixels, and by sending it made-up
 * mouse and key events. Small helpers supply a blue icon, find the rectangle around matching
 * pixels and fix size and font so that positions can be foretold. The tests of the administration
 * look switch a process-wide setting and have to put it back, or later tests would draw with it.
 * The tests of clicks, keys and state changes on a check box place it in a shown dialog.
 */
#include "client/widgets/controls/nb_button.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <functional>

#include <gtest/gtest.h>

#include <vector>

#include <QCoreApplication>
#include <QDialog>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPixmap>
#include <QStyleOption>

namespace nb_button_test {

// Full blue cannot be taken for caption text, because IsTextPixel wants blue below 80.
const QRgb kIconBlue = qRgb(0, 0, 255);

QIcon BlueIcon() {
    QPixmap pixmap(16, 16);
    pixmap.fill(QColor(kIconBlue));
    return QIcon(pixmap);
}

// Returns the smallest rectangle holding all matching pixels from column fromX on, in whole-image
// coordinates. With no match, right keeps its start value of -1 and the answer is a null
// rectangle, which callers test before using the edges.
QRect PixelBounds(const QImage& image, const std::function<bool(QRgb)>& matches, int fromX = 0) {
    int left = INT_MAX, top = INT_MAX, right = -1, bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = fromX; x < image.width(); ++x) {
            if (matches(image.pixel(x, y))) {
                left = std::min(left, x);
                top = std::min(top, y);
                right = std::max(right, x);
                bottom = std::max(bottom, y);
            }
        }
    }
    return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

// Through the application, so that an ignored key goes on to the parents.
void ClickKey(QWidget* widget, int key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &press);
    // Space clicks on the release, after the press has set the button down; Enter already acts on
    // the press. Sending both serves either key.
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &release);
}

void ClickMouse(QWidget* widget) {
    const QPointF at(widget->width() / 2, widget->height() / 2);
    const QPointF global = widget->mapToGlobal(at);
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &press);
    // The list of held buttons is empty here, since the left one has just been let go.
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &release);
}

bool IsTextPixel(QRgb pixel) {
    return qRed(pixel) < 80 && qGreen(pixel) < 80 && qBlue(pixel) < 80;
}

QImage Grab(CNBButton& button) {
    // RGB32 gives each pixel full alpha, as qRgb does, so pixels can be compared with plain ==.
    return button.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// A fixed 120 x 24 button with crisp text, so that pixels are text or not.
void SetUpButton(CNBButton& button, const QString& text) {
    // At this height a 16-pixel icon centred by the client look has its top at 4, which the
    // expected positions rely on.
    button.setFixedSize(120, 24);
    QFont font = button.font();
    font.setStyleStrategy(QFont::NoAntialias);
    button.setFont(font);
    button.setText(text);
}

TEST(NBButton, IconAndTextStandWhereIconButtonsNeedThem) {
    struct Case {
        const char* name;
        bool administrationLook;
        bool pushed;
        QPoint iconAt;
        int textFrom;
    };
    const Case cases[] = {
        {"client", false, false, QPoint(3, 4), 22},
        {"client pushed", false, true, QPoint(3, 4), 23},
        {"administration", true, false, QPoint(5, 3), 38},
        {"administration pushed", true, true, QPoint(6, 4), 39},
    };
    // Filled by the unpushed client case and read by the pushed one, so those two rows have to
    // stay in this order.
    QRect unpushedText;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CNBButton::SetAdministrationIconLook(c.administrationLook);
        CNBButton button;
        SetUpButton(button, QStringLiteral("Next"));
        button.SetIcon(BlueIcon());
        button.setDown(c.pushed);
        const QImage image = Grab(button);
        // Put back as soon as the picture is taken, because a failing ASSERT further down leaves
        // the test at once.
        CNBButton::SetAdministrationIconLook(false);

        const QRect icon = PixelBounds(image, [](QRgb p) { return p == kIconBlue; });
        // The administration look asks for 32 pixels, but QIcon does not enlarge a pixmap, so 16 x
        // 16 is right for all the cases.
        EXPECT_EQ(icon, QRect(c.iconAt, QSize(16, 16)));
        // Column 21 lies just before the smallest text start, 22, which keeps the button's left
        // edge out of the search.
        const QRect text = PixelBounds(image, IsTextPixel, 21);
        ASSERT_FALSE(text.isNull());
        // The glyph's own left bearing stands between the text origin and its ink.
        EXPECT_GE(text.left(), c.textFrom);
        EXPECT_LE(text.left(), c.textFrom + 3);
        if (!c.administrationLook) {
            if (!c.pushed) {
                unpushedText = text;
            } else {
                // Pushed: one pixel right and down, nothing else.
                EXPECT_EQ(text, unpushedText.translated(1, 1));
            }
        }
    }
}

TEST(NBButton, AnIconButtonAsksRoomForItsWholeTextPastTheIcon) {
    for (bool administrationLook : {false, true}) {
        SCOPED_TRACE(administrationLook ? "administration" : "client");
        CNBButton::SetAdministrationIconLook(administrationLook);
        CNBButton button;
        QFont font = button.font();
        font.setStyleStrategy(QFont::NoAntialias);
        button.setFont(font);
        button.setText(QStringLiteral("Previous Issue"));
        button.SetIcon(BlueIcon());
        const QSize hint = button.sizeHint();
        EXPECT_GE(hint.height(), 16 + 6);
        // At its hint the text is drawn as it is on a button with room to
        // spare: not cut short.
        button.resize(hint);
        // A caption that does not fit is shortened with an ellipsis, so its ink would differ in
        // width from that on the roomy button.
        const QRect atHint = PixelBounds(Grab(button), IsTextPixel, 21);
        button.resize(hint.width() + 200, hint.height());
        const QRect roomy = PixelBounds(Grab(button), IsTextPixel, 21);
        CNBButton::SetAdministrationIconLook(false);
        ASSERT_FALSE(roomy.isNull());
        EXPECT_EQ(atHint.width(), roomy.width());
        // The text has to end clear of the frame at the right edge, not merely inside the widget.
        EXPECT_LT(atHint.right(), hint.width() - 3);
    }
}

TEST(NBButton, TextWithoutIconIsCentred) {
    CNBButton button;
    SetUpButton(button, QStringLiteral("Cancel"));
    const QRect text = PixelBounds(Grab(button), IsTextPixel);
    ASSERT_FALSE(text.isNull());
    const int leftMargin = text.left();
    // right() is the last column with ink, hence the extra 1: ink from 40 to 78 leaves 40 pixels
    // on the left and 120 - 1 - 78 = 41 on the right.
    const int rightMargin = 120 - 1 - text.right();
    EXPECT_LE(std::abs(leftMargin - rightMargin), 2) << leftMargin << " " << rightMargin;
    const int topMargin = text.top();
    const int bottomMargin = 24 - 1 - text.bottom();
    // More slack than sideways: the line box is centred, not the ink, and this word has no
    // descenders to fill the lower part.
    EXPECT_LE(std::abs(topMargin - bottomMargin), 3) << topMargin << " " << bottomMargin;
}

TEST(NBButton, DisabledWinsOverHotAndPressed) {
    struct Case {
        bool enabled, focused, hot, pressed;
        int32_t state;
    };
    // The first five rows change one flag at a time, so each shows the newly changed flag beating
    // those before it.
    const Case cases[] = {
        {true, false, false, false, kNBPushButtonNormal},
        {true, true, false, false, kNBPushButtonDefaulted},
        {true, true, true, false, kNBPushButtonHot},
        {true, true, true, true, kNBPushButtonPressed},
        {false, true, true, true, kNBPushButtonDisabled},
        {false, false, true, false, kNBPushButtonDisabled},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CNBButton::PushButtonState(c.enabled, c.focused, c.hot, c.pressed), c.state)
            << c.enabled << c.focused << c.hot << c.pressed;
    }

    // And on the screen: a disabled button looks the same hot and pressed.
    // Without text, so the pushed text offset does not show.
    CNBButton plain;
    plain.setFixedSize(80, 24);
    plain.setEnabled(false);
    CNBButton busy;
    busy.setFixedSize(80, 24);
    busy.setEnabled(false);
    busy.setDown(true);
    QMouseEvent move(QEvent::MouseMove, QPointF(10, 10), QPointF(10, 10), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&busy, &move);
    EXPECT_EQ(Grab(busy), Grab(plain));
    // Enabled, the pressed panel is not the normal one.
    CNBButton normal;
    normal.setFixedSize(80, 24);
    CNBButton pressed;
    pressed.setFixedSize(80, 24);
    pressed.setDown(true);
    // Guards the equality above, which would also hold if the state were never drawn at all.
    EXPECT_NE(Grab(pressed), Grab(normal));
}

TEST(NBButton, HotFollowsTheMouse) {
    CNBButton button;
    button.setFixedSize(80, 24);
    EXPECT_FALSE(button.IsHot());
    // Sent straight to the button, so the result does not depend on where the real pointer is.
    QMouseEvent move(QEvent::MouseMove, QPointF(10, 10), QPointF(10, 10), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&button, &move);
    EXPECT_TRUE(button.IsHot());
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&button, &leave);
    EXPECT_FALSE(button.IsHot());
}

TEST(NBButton, AnUnknownIconIdLeavesNoIcon) {
    CNBButton button;
    // Starting with an icon shows that a failed load removes the old one and does not just report
    // false.
    button.SetIcon(BlueIcon());
    ASSERT_TRUE(button.HasIcon());
    EXPECT_FALSE(button.SetIcon(987654));
    EXPECT_FALSE(button.HasIcon());
}

TEST(NBButton, AMultiLineDefaultButtonBecomesPlain) {
    CNBButton button;
    // Set first, as otherwise the check below would pass without SetMultiLine doing anything.
    button.setDefault(true);
    button.SetMultiLine(true);
    EXPECT_FALSE(button.isDefault());
}

TEST(NBButton, CheckBoxKindTogglesAndLeavesEnterToTheDialog) {
    QDialog dialog;
    auto* ok = new CNBButton(&dialog);
    ok->setText(QStringLiteral("OK"));
    ok->setGeometry(10, 40, 80, 24);
    ok->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    auto* box = new CNBButton(&dialog, CNBButton::Kind::kCheckBox);
    box->setText(QStringLiteral("Remember me"));
    box->setGeometry(10, 10, 150, 20);
    dialog.show();
    box->setFocus();

    EXPECT_EQ(box->GetCheck(), 0);
    ClickMouse(box);
    EXPECT_EQ(box->GetCheck(), 1);
    ClickKey(box, Qt::Key_Space);
    EXPECT_EQ(box->GetCheck(), 0);

    // Connected after the clicks above, so it counts only what Enter brings about.
    int accepted = 0;
    QObject::connect(&dialog, &QDialog::accepted, [&accepted] { ++accepted; });
    // The box is not an auto-default button and ignores Enter; the key then travels to the dialog,
    // which clicks its default button, and that accepts.
    ClickKey(box, Qt::Key_Return);
    EXPECT_EQ(accepted, 1);
    EXPECT_EQ(box->GetCheck(), 0);
}

// Bulk pages start their boxes partly checked; a click or Space leaves that
// state for checked, and it is drawn apart from both others.
TEST(NBButton, PartlyCheckedBoxGoesToCheckedAndDrawsItsOwnState) {
    QDialog dialog;
    auto* box = new CNBButton(&dialog, CNBButton::Kind::kCheckBox);
    box->setGeometry(10, 10, 150, 20);
    dialog.show();
    // Taken before any change, as the reference for the unchecked look.
    const QImage unchecked = Grab(*box);
    box->SetCheck(2);
    EXPECT_EQ(box->GetCheck(), 2);
    const QImage partly = Grab(*box);
    box->SetCheck(1);
    const QImage checked = Grab(*box);
    EXPECT_NE(partly, unchecked);
    EXPECT_NE(partly, checked);

    box->SetCheck(2);
    ClickMouse(box);
    EXPECT_EQ(box->GetCheck(), 1);
    box->SetCheck(2);
    box->setFocus();
    ClickKey(box, Qt::Key_Space);
    EXPECT_EQ(box->GetCheck(), 1);
    // From checked, a click goes to unchecked: clicking never leads back to the partly checked
    // state.
    ClickMouse(box);
    EXPECT_EQ(box->GetCheck(), 0);
}

// Setting the state from code tells toggled once per real change, draws the
// new state, and leaves a click working as before.
TEST(NBButton, SetCheckTellsEachChangeOnceAndDrawsIt) {
    QDialog dialog;
    auto* box = new CNBButton(&dialog, CNBButton::Kind::kCheckBox);
    box->setGeometry(10, 10, 150, 20);
    dialog.show();
    const QImage unchecked = Grab(*box);
    std::vector<bool> told;
    QObject::connect(box, &QAbstractButton::toggled, [&](bool on) { told.push_back(on); });
    // The rows run on one box, each starting from the state the row before left. Going from 1 to 2
    // tells false, because Qt's own checked flag drops; going on from 2 to 0 tells nothing,
    // because that flag is already down.
    const struct {
        int32_t set;
        int32_t shown;
        std::vector<bool> told;
    } cases[] = {{1, 1, {true}}, {1, 1, {}},      {0, 0, {false}}, {0, 0, {}},
                 {1, 1, {true}}, {2, 2, {false}}, {0, 0, {}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.set);
        told.clear();
        box->SetCheck(c.set);
        EXPECT_EQ(box->GetCheck(), c.shown);
        EXPECT_EQ(told, c.told);
        // Unchecking passes through a moment in which the box is not checkable, and it must not be
        // left that way.
        EXPECT_TRUE(box->isCheckable());
    }
    // The last row ends at 0, so the picture has to match the first one, with no trace of the
    // partly checked mark.
    EXPECT_EQ(Grab(*box), unchecked);
    ClickMouse(box);
    EXPECT_EQ(box->GetCheck(), 1);
}

TEST(NBButton, CheckBoxKindDrawsACheckBoxBesideItsText) {
    CNBButton box(nullptr, CNBButton::Kind::kCheckBox);
    box.setFixedSize(150, 20);
    box.setText(QStringLiteral("Remember me"));
    const QImage unchecked = Grab(box);
    box.SetCheck(1);
    const QImage checked = Grab(box);

    QStyleOptionButton option;
    option.initFrom(&box);
    const QRect indicator =
        box.style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, &box);
    // Grows to enclose the pixels that differ between the two pictures. Lying inside the indicator
    // proves that checking changes the mark alone and leaves the text where it was.
    QRect differing;
    for (int y = 0; y < checked.height(); ++y) {
        for (int x = 0; x < checked.width(); ++x) {
            if (checked.pixel(x, y) != unchecked.pixel(x, y)) {
                differing |= QRect(x, y, 1, 1);
            }
        }
    }
    ASSERT_FALSE(differing.isNull());
    EXPECT_TRUE(indicator.contains(differing))
        << "indicator " << indicator.x() << "," << indicator.y() << " " << indicator.width();
    // The text stands right of the box.
    const QRect text = PixelBounds(checked, IsTextPixel, indicator.right() + 1);
    EXPECT_FALSE(text.isNull());
}

}  // namespace nb_button_test

/*
 * Runs CNBLocation against real child widgets and compares the geometry they end up with. The
 * table test pairs each way of attaching with a move and applies every pair to a fresh control of
 * the same starting size. The two later tests cover attaching a second time and having no control
 * at all. The widgets are not shown, since setGeometry updates geometry() on a hidden widget too.
 */
#include "client/widgets/layout/nb_location.h"

#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include <QWidget>

namespace nb_location_test {

// The control starts at (10, 20), 100 x 30, inside a 400 x 300 owner.
struct AnchorCase {
    const char* name;
    // Does both the attaching and the moving, so a case can choose its attach method and repeat
    // moves.
    std::function<void(CNBLocation&, QWidget*)> attachAndMove;
    QRect expected;
};

TEST(NBLocation, MovesAndStretchesFromTheRecordedRectangle) {
    const AnchorCase cases[] = {
        {"stretch both",
         [](CNBLocation& a, QWidget* c) {
             a.AttachControl(c);
             a.ResizeBy(50, 20, true, true);
         },
         QRect(10, 20, 150, 50)},
        {"stretch width only",
         [](CNBLocation& a, QWidget* c) {
             a.AttachControl(c);
             a.ResizeBy(50, 20, true, false);
         },
         QRect(10, 20, 150, 30)},
        {"button row stays at the bottom",
         [](CNBLocation& a, QWidget* c) {
             a.AttachControl(c);
             a.MoveBy(50, 20, false, true);
         },
         QRect(10, 40, 100, 30)},
        {"move both",
         [](CNBLocation& a, QWidget* c) {
             a.AttachControl(c);
             a.MoveBy(50, 20, true, true);
         },
         QRect(60, 40, 100, 30)},
        {"move down, stretch across",
         [](CNBLocation& a, QWidget* c) {
             // The vertical shift and the horizontal growth are switched on separately: top goes
             // from 20 to 40, while right goes from 110 to 160 and left stays.
             a.AttachControl(c);
             a.MoveAndResizeBy(50, 20, false, true, 50, 20, true, false);
         },
         QRect(10, 40, 150, 30)},
        {"shift and growth apart",
         [](CNBLocation& a, QWidget* c) {
             // Horizontally 10 + 10 = 20 and 110 + 10 + 30 = 150, so 130 wide; vertically 20 + 20
             // = 40 and 50 + 20 + 40 = 110, so 70 high.
             a.AttachControl(c);
             a.MoveAndResizeBy(10, 20, true, true, 30, 40, true, true);
         },
         QRect(20, 40, 130, 70)},
        {"limit 100 cuts dx 300",
         [](CNBLocation& a, QWidget* c) {
             a.AttachControlLimited(c, 100);
             a.ResizeBy(300, 0, true, false);
         },
         QRect(10, 20, 200, 30)},
        {"limit 100 passes dx -50",
         [](CNBLocation& a, QWidget* c) {
             a.AttachControlLimited(c, 100);
             a.ResizeBy(-50, 0, true, false);
         },
         QRect(10, 20, 50, 30)},
        {"limit cuts a move too",
         [](CNBLocation& a, QWidget* c) {
             // The cut shift of 100 goes to both edges, so the width stays 100.
             a.AttachControlLimited(c, 100);
             a.MoveBy(300, 0, true, false);
         },
         QRect(110, 20, 100, 30)},
        {"vertical is never limited",
         [](CNBLocation& a, QWidget* c) {
             a.AttachControlLimited(c, 100);
             a.ResizeBy(0, 300, false, true);
         },
         QRect(10, 20, 100, 330)},
        {"same dx twice, one rectangle",
         [](CNBLocation& a, QWidget* c) {
             a.AttachControl(c);
             a.ResizeBy(40, 10, true, true);
             // Starts again from the recorded right edge 110, giving 150 and a width of 140; an
             // accumulating anchor would give 180.
             a.ResizeBy(40, 10, true, true);
         },
         QRect(10, 20, 140, 40)},
        {"offset added, applied at the next move",
         [](CNBLocation& a, QWidget* c) {
             // Attaching with an offset does not touch the widget. The move's dy is switched off,
             // so the top of 18 comes from the offset alone.
             a.AttachControlOffset(c, 0, -2);
             a.MoveBy(5, 5, true, false);
         },
         QRect(15, 18, 100, 30)},
        {"offset and move places at once",
         [](CNBLocation& a, QWidget* c) { a.AttachControlOffsetAndMove(c, 3, -1); },
         QRect(13, 19, 100, 30)},
        {"shrunk past the left edge is empty",
         [](CNBLocation& a, QWidget* c) {
             // The right edge lands at 110 - 150 = -40, left of 10, and the width is held at 0.
             a.AttachControl(c);
             a.ResizeBy(-150, 0, true, false);
         },
         QRect(10, 20, 0, 30)},
        {"rule moves across and stretches down",
         [](CNBLocation& a, QWidget* c) {
             // The flags are move x, move y, stretch x, stretch y: dx 50 shifts the control and dy
             // 20 raises its height from 30 to 50.
             a.AttachControl(c, CNBLocationRule{true, false, false, true});
             a.Apply(50, 20);
         },
         QRect(60, 20, 100, 50)},
        {"without a rule Apply does nothing",
         [](CNBLocation& a, QWidget* c) {
             a.AttachControl(c);
             a.Apply(50, 20);
         },
         QRect(10, 20, 100, 30)},
    };
    for (const AnchorCase& anchorCase : cases) {
        SCOPED_TRACE(anchorCase.name);
        QWidget owner;
        owner.resize(400, 300);
        auto* control = new QWidget(&owner);
        control->setGeometry(10, 20, 100, 30);
        // A new anchor for each case keeps a limit or rule from reaching the next one.
        CNBLocation anchor;
        anchorCase.attachAndMove(anchor, control);
        EXPECT_EQ(control->geometry(), anchorCase.expected);
    }
}

TEST(NBLocation, ReattachingReplacesTheRecordedRectangle) {
    QWidget owner;
    auto* control = new QWidget(&owner);
    control->setGeometry(10, 20, 100, 30);
    CNBLocation anchor;
    anchor.AttachControl(control);
    anchor.MoveBy(50, 0, true, false);
    // Records the moved position, left 60, so the next shift of 50 ends at 110. Without this line
    // the control would stay at 60.
    anchor.AttachControl(control);
    anchor.MoveBy(50, 0, true, false);
    EXPECT_EQ(control->geometry(), QRect(110, 20, 100, 30));
}

TEST(NBLocation, WithoutAControlNothingMoves) {
    CNBLocation unattached;
    unattached.ResizeBy(10, 10, true, true);
    unattached.AttachControl(nullptr);
    unattached.MoveAndResizeBy(1, 1, true, true, 1, 1, true, true);
    EXPECT_EQ(unattached.GetControl(), nullptr);

    // An anchor outliving its control (a control deleted before its owner's
    // last resize) must not touch freed memory.
    QWidget owner;
    // Deleting a child widget removes it from its parent, so the owner does not delete it a second
    // time.
    auto control = std::make_unique<QWidget>(&owner);
    CNBLocation anchor;
    anchor.AttachControl(control.get());
    control.reset();
    anchor.ResizeBy(10, 10, true, true);
    EXPECT_EQ(anchor.GetControl(), nullptr);
}

}  // namespace nb_location_test

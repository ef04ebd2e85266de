/*
 * Checks that the anchored controls move and stretch through their own anchor, and that the labels
 * treat text as plain. One template runs the same geometry check on each class, so a new control
 * needs just one more line.
 */
#include "client/widgets/controls/anchored_controls.h"

#include <gtest/gtest.h>

#include "client/widgets/controls/nb_button.h"
#include "client/widgets/controls/warn_static.h"

namespace anchored_controls_test {

// Each control class carries its own anchor: the owner stretches it directly.
template <class Control>
void ExpectStretchesWithItsAnchor() {
    QWidget owner;
    owner.resize(400, 300);
    auto* control = new Control(&owner);
    control->setGeometry(10, 20, 100, 30);
    control->AttachControl(control);
    // The sideways change of 50 goes to the width and the downward change of 40 to the position:
    // width 100 + 50 = 150, top 20 + 40 = 60. Left edge 10 and height 30 stay.
    control->MoveAndResizeBy(50, 40, false, true, 50, 40, true, false);
    EXPECT_EQ(control->geometry(), QRect(10, 60, 150, 30)) << control->metaObject()->className();
}

TEST(AnchoredControls, EachFollowsItsOwner) {
    ExpectStretchesWithItsAnchor<CNBStatic>();
    ExpectStretchesWithItsAnchor<CNBGroupBox>();
    ExpectStretchesWithItsAnchor<CNBComboBox>();
    ExpectStretchesWithItsAnchor<CNBButton>();
    ExpectStretchesWithItsAnchor<CNBWarnStatic>();
}

TEST(AnchoredControls, LabelsShowOutsideTextAsItIs) {
    CNBStatic label;
    label.setText(QStringLiteral("<b>a</b>"));
    // Without this setting QLabel guesses the format, and the tags would turn into bold text
    // instead of being shown.
    EXPECT_EQ(label.textFormat(), Qt::PlainText);
    CNBWarnStatic warning;
    EXPECT_EQ(warning.textFormat(), Qt::PlainText);
}

}  // namespace anchored_controls_test

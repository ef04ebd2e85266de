/*
 * Lays out real widgets, some with room for their text and some without, shows them, and compares
 * the fault descriptions with the controls that were made too small or pushed out. Both tests run
 * the check through one helper that returns strings, so the wording of a description is tested
 * along with the control it names.
 */
#include "client/widgets/layout_check.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QTabBar>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <string>
#include <vector>

#include "client/widgets/control_id.h"
#include "client/widgets/widget_test_input.h"

namespace {

std::vector<std::string> Described(const QWidget& window) {
    std::vector<std::string> described;
    for (const NBLayoutFault& fault : NBCheckLayout(window)) {
        described.push_back(NBDescribeLayoutFault(fault).toStdString());
    }
    return described;
}

// Each control is placed to fit or not; only those that do not are named,
// with their id and text.
TEST(LayoutCheckTest, ACutTextOrAControlPastItsParentIsNamedWithItsIdAndText) {
    QWidget window;
    window.resize(400, 300);
    const auto place = [&](QWidget* control, int32_t id, QRect rect) {
        NBSetControlId(control, id);
        control->setGeometry(rect);
    };
    // The label that must fit is sized from the window's own font, with 2 and 4 pixels to spare,
    // so the case holds whatever font is in use.
    const int line = window.fontMetrics().height() + 2;
    const int wide = window.fontMetrics().horizontalAdvance(QStringLiteral("Number of items")) + 4;
    place(new QLabel(QStringLiteral("Number of items"), &window), 1001, QRect(5, 5, wide, line));
    place(new QLabel(QStringLiteral("Number of items"), &window), 1002, QRect(5, 30, 20, line));
    // Wide enough but only half a line high, so height alone makes this one a fault.
    place(new QLabel(QStringLiteral("Short"), &window), 1003, QRect(5, 55, wide, line / 2));
    place(new QPushButton(QStringLiteral("&Cancel"), &window), 1004, QRect(5, 80, 100, 26));
    place(new QPushButton(QStringLiteral("&Cancel"), &window), 1005, QRect(5, 110, 12, 26));
    place(new QCheckBox(QStringLiteral("Always"), &window), 1006, QRect(5, 140, 200, line));
    place(new QCheckBox(QStringLiteral("Always"), &window), 1007, QRect(5, 165, 30, line));
    // Spans 350 to 450 in a window 400 wide: the text has room, but the button runs 50 past the
    // right edge.
    place(new QPushButton(QStringLiteral("Far"), &window), 1008, QRect(350, 200, 100, 26));
    auto* tabs = new QTabBar(&window);
    for (const char* title : {"Description", "Workflow", "History", "Attachments"}) {
        tabs->addTab(QString::fromLatin1(title));
    }
    // Without scroll buttons the four titles have to share the 120 pixels instead of being
    // scrolled into view.
    tabs->setUsesScrollButtons(false);
    tabs->setExpanding(false);
    place(tabs, 1009, QRect(5, 240, 120, 30));
    // A hidden control may be cut: nobody sees it.
    place(new QLabel(QStringLiteral("Hidden and cut"), &window), 1010, QRect(5, 270, 10, line));
    // An explicit hide() before the window is shown keeps the child hidden; otherwise it would
    // appear with its parent.
    NBFindControl(&window, 1010)->hide();
    nb_widget_input::ShowNow(&window);

    const std::vector<std::string> faults = Described(window);
    // rfind with position 0 can match only at the start, so this counts prefixes. The blank after
    // an id keeps 1001 from also matching 10010.
    const auto named = [&](const std::string& start) {
        return std::count_if(faults.begin(), faults.end(),
                             [&](const std::string& fault) { return fault.rfind(start, 0) == 0; });
    };
    EXPECT_EQ(named("control 1001 "), 0);
    EXPECT_EQ(named("control 1002 (QLabel) \"Number of items\": needs "), 1);
    EXPECT_EQ(named("control 1003 (QLabel) \"Short\": needs "), 1);
    EXPECT_EQ(named("control 1004 "), 0);
    // The text is named without its mnemonic mark: "&Cancel" is reported as "Cancel".
    EXPECT_EQ(named("control 1005 (QPushButton) \"Cancel\": needs "), 1);
    EXPECT_EQ(named("control 1006 "), 0);
    EXPECT_EQ(named("control 1007 (QCheckBox) \"Always\": needs "), 1);
    EXPECT_EQ(named("control 1008 (QPushButton) \"Far\": lies outside its parent"), 1);
    EXPECT_GE(named("control 1009 (QTabBar) \"Attachments\": "), 1);
    EXPECT_EQ(named("control 1010 "), 0);
    // The total must equal the sum of the expected ones, so a fault on any other control fails
    // here.
    EXPECT_EQ(faults.size(), static_cast<size_t>(named("control 1002 ") + named("control 1003 ") +
                                                 named("control 1005 ") + named("control 1007 ") +
                                                 named("control 1008 ") + named("control 1009 ")))
        << ::testing::PrintToString(faults);
}

// A status bar's pane is a label like any other.
TEST(LayoutCheckTest, AStatusBarPaneTooNarrowForItsTextIsNamed) {
    QStatusBar bar;
    // No control id is set, so the expected description starts with the class name.
    auto* pane = new QLabel(QStringLiteral("Logged in as: System Administrator"));
    pane->setFixedWidth(60);
    bar.addPermanentWidget(pane);
    bar.resize(400, 24);
    nb_widget_input::ShowNow(&bar);
    const std::vector<std::string> faults = Described(bar);
    ASSERT_EQ(faults.size(), 1u) << ::testing::PrintToString(faults);
    EXPECT_EQ(faults[0].rfind("QLabel \"Logged in as: System Administrator\": needs ", 0), 0u)
        << faults[0];
}

}  // namespace

#include "client/widgets/layout/dialog_layout.h"

#include <memory>

#include <gtest/gtest.h>

#include <QWidget>

#include "client/widgets/control_id.h"
#include "common/log_test_support.h"

namespace dialog_layout_test {

QWidget* AddControlTo(QWidget* dialog, int32_t id, const QRect& geometry) {
    auto* control = new QWidget(dialog);
    NBSetControlId(control, id);
    control->setGeometry(geometry);
    return control;
}

// A 400 x 300 dialog whose controls are placed by id.
class DialogLayoutTest : public ::testing::Test {
protected:
    void SetUp() override { m_dialog.resize(400, 300); }

    QWidget* AddControl(int32_t id, const QRect& geometry) {
        return AddControlTo(&m_dialog, id, geometry);
    }

    QWidget m_dialog;
    CDialogLayout m_layout;
};

TEST_F(DialogLayoutTest, TypicalRowsFollowTheDialog) {
    static const CDialogLayoutRow kRows[] = {
        // A list stretching with the dialog.
        {10, {1, 0, 1}, {1, 0, 2}, {1, 0, 3}, {1, 0, 4}},
        // OK at the bottom right corner.
        {1, {1, 0, 3}, {1, 0, 4}, {1, 0, 3}, {1, 0, 4}},
        // A button column at the right, staying at the top.
        {20, {1, 0, 3}, {1, 0, 2}, {1, 0, 3}, {1, 0, 2}},
        // Keeps its distance to the list's right edge, and its size.
        {21, {1, 10, 3}, {1, 0, 2}, {3, 0, 0}, {4, 0, 0}},
        // Follows the dialog's horizontal centre.
        {40, {1, 0, 5}, {1, 0, 2}, {3, 0, 0}, {4, 0, 0}},
    };
    QWidget* list = AddControl(10, QRect(10, 40, 300, 220));
    QWidget* ok = AddControl(1, QRect(320, 270, 70, 20));
    QWidget* column = AddControl(20, QRect(320, 10, 70, 20));
    QWidget* besideList = AddControl(21, QRect(315, 40, 5, 5));
    QWidget* centred = AddControl(40, QRect(150, 10, 100, 20));
    ASSERT_TRUE(m_layout.Init(&m_dialog, nullptr, kRows, 5));

    m_dialog.resize(600, 600);
    m_layout.Apply();
    EXPECT_EQ(list->geometry(), QRect(10, 40, 500, 520));
    EXPECT_EQ(ok->geometry(), QRect(520, 570, 70, 20));
    EXPECT_EQ(column->geometry(), QRect(520, 10, 70, 20));
    EXPECT_EQ(besideList->geometry(), QRect(515, 40, 5, 5));
    EXPECT_EQ(centred->geometry(), QRect(250, 10, 100, 20));

    // Totals from the reference rectangle: back to the first size, back to the first places.
    m_dialog.resize(400, 300);
    m_layout.Apply();
    EXPECT_EQ(list->geometry(), QRect(10, 40, 300, 220));
    EXPECT_EQ(centred->geometry(), QRect(150, 10, 100, 20));
}

TEST_F(DialogLayoutTest, StackedListsShareTheHeight) {
    static const CDialogLayoutRow kRows[] = {
        {30, {1, 0, 1}, {1, 0, 2}, {1, 0, 3}, {2, 0, 4}},
        {31, {1, 0, 1}, {2, 0, 2}, {1, 0, 3}, {1, 0, 4}},
    };
    QWidget* upper = AddControl(30, QRect(10, 10, 380, 130));
    QWidget* lower = AddControl(31, QRect(10, 160, 380, 130));
    m_layout.Init(&m_dialog, nullptr, kRows, 2);
    m_dialog.resize(400, 600);
    m_layout.Apply();
    // Upper bottom: (140 - 300) * 600 / 300 + 600 = 280; lower top: 160 * 600 / 300 = 320.
    EXPECT_EQ(upper->geometry(), QRect(10, 10, 380, 270));
    EXPECT_EQ(lower->geometry(), QRect(10, 320, 380, 270));
}

TEST_F(DialogLayoutTest, ProportionalEdgesScaleWithTheReferenceExtent) {
    struct Case {
        const char* name;
        QRect reference;  // empty: the dialog's own client rectangle
        QRect control;
        int newWidth;
        QRect expected;
    };
    static const CDialogLayoutRow kRows[] = {
        {5, {2, 0, 3}, {1, 0, 2}, {3, 0, 0}, {4, 0, 0}},
    };
    const Case cases[] = {
        // 40 left of the right edge at 400 wide ends 80 left of it at 800.
        {"double width", QRect(), QRect(360, 10, 20, 20), 800, QRect(720, 10, 20, 20)},
        // (350 - 400) * 450 / 400 = -56.25, truncated toward zero to -56.
        {"truncates toward zero", QRect(), QRect(350, 10, 20, 20), 450, QRect(394, 10, 20, 20)},
        // A given reference 0 wide counts as 1: (10 - 0) * 400 / 1 + 400.
        {"extent 0 divides by 1", QRect(0, 0, 0, 300), QRect(10, 10, 20, 20), 400,
         QRect(4400, 10, 20, 20)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget dialog;
        dialog.resize(400, 300);
        QWidget* control = AddControlTo(&dialog, 5, c.control);
        CDialogLayout layout;
        layout.Init(&dialog, c.reference.isNull() ? nullptr : &c.reference, kRows, 1);
        dialog.resize(c.newWidth, 300);
        layout.Apply();
        EXPECT_EQ(control->geometry(), c.expected);
    }
}

TEST_F(DialogLayoutTest, OverlapCollapsesLaterVisibleControlsOnly) {
    // The upper list stays; the lower one's top keeps its distance to the
    // dialog's bottom, so shrinking by 100 pulls it over the upper list.
    static const CDialogLayoutRow kRows[] = {
        {1, {1, 0, 1}, {1, 0, 2}, {1, 0, 3}, {1, 0, 2}},
        {2, {1, 0, 1}, {1, 0, 4}, {1, 0, 3}, {1, 0, 4}},
        {3, {1, 0, 1}, {1, 0, 4}, {1, 0, 3}, {1, 0, 4}},
    };
    struct Case {
        const char* name;
        bool hideUpper, clipUpper, hideLower, clipLower;
        QRect lowerExpected;
        QRect lastExpected;
    };
    const QRect lowerMoved(10, 50, 380, 60);
    const QRect lastMoved(10, 100, 380, 40);
    const Case cases[] = {
        {"visible lower collapses", false, false, false, false, QRect(), lastMoved},
        {"hidden lower stays", false, false, true, false, lowerMoved, lastMoved},
        {"clip-siblings lower stays", false, false, false, true, lowerMoved, lastMoved},
        {"hidden upper collapses nothing", true, false, false, false, lowerMoved, QRect()},
        {"clip-siblings upper collapses nothing", false, true, false, false, lowerMoved, QRect()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget dialog;
        dialog.resize(400, 300);
        QWidget* upper = AddControlTo(&dialog, 1, QRect(10, 10, 380, 80));
        QWidget* lower = AddControlTo(&dialog, 2, QRect(10, 150, 380, 60));
        // The third meets the lower one but not the upper: it collapses only
        // when the lower one took part and was not emptied itself.
        QWidget* last = AddControlTo(&dialog, 3, QRect(10, 200, 380, 40));
        upper->setVisible(!c.hideUpper);
        NBSetClipSiblings(upper, c.clipUpper);
        lower->setVisible(!c.hideLower);
        NBSetClipSiblings(lower, c.clipLower);
        dialog.show();
        CDialogLayout layout;
        layout.Init(&dialog, nullptr, kRows, 3);
        dialog.resize(400, 200);
        layout.Apply();
        EXPECT_EQ(upper->geometry(), QRect(10, 10, 380, 80));
        EXPECT_EQ(lower->geometry(), c.lowerExpected);
        EXPECT_EQ(last->geometry(), c.lastExpected);
    }
}

TEST_F(DialogLayoutTest, UnknownModesEdgesAndReferences) {
    static const CDialogLayoutRow kRows[] = {
        // Mode 9 on the left and edge code 7 on the top give coordinate 0.
        {1, {9, 0, 1}, {1, 0, 7}, {3, 0, 0}, {4, 0, 0}},
        // Control 3 stands in a later row, control 99 in none: those edges stay.
        {2, {1, 3, 1}, {1, 99, 2}, {1, 0, 3}, {4, 0, 0}},
        {3, {1, 0, 1}, {1, 0, 2}, {1, 2, 3}, {4, 0, 0}},
    };
    QWidget* first = AddControl(1, QRect(50, 60, 20, 10));
    QWidget* second = AddControl(2, QRect(30, 40, 100, 10));
    QWidget* third = AddControl(3, QRect(200, 60, 50, 10));
    nb_log_test::LogCapture log;
    m_layout.Init(&m_dialog, nullptr, kRows, 3);
    m_dialog.resize(500, 300);
    m_layout.Apply();
    m_layout.Apply();
    // Edge code 7 reads 0 on both rectangles: the top keeps its distance to 0.
    EXPECT_EQ(first->geometry(), QRect(0, 60, 20, 10));
    EXPECT_EQ(second->geometry(), QRect(30, 40, 200, 10));
    // Right keeps its distance to control 2's new right edge.
    EXPECT_EQ(third->geometry(), QRect(200, 60, 150, 10));
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_NE(log.Lines()[0].find("control 3"), std::string::npos) << log.Lines()[0];
}

TEST_F(DialogLayoutTest, NothingMovesWithoutATable) {
    static const CDialogLayoutRow kRows[] = {
        {1, {1, 0, 3}, {1, 0, 4}, {1, 0, 3}, {1, 0, 4}},
    };
    QWidget* ok = AddControl(1, QRect(320, 270, 70, 20));
    m_layout.Apply();  // before Init
    m_layout.Init(&m_dialog, nullptr, kRows, 0);
    m_dialog.resize(500, 400);
    m_layout.Apply();
    EXPECT_EQ(ok->geometry(), QRect(320, 270, 70, 20));

    // After Reset too; the layout can be filled again afterwards.
    m_layout.Init(&m_dialog, nullptr, kRows, 1);
    m_layout.Reset();
    m_layout.Apply();
    EXPECT_EQ(ok->geometry(), QRect(320, 270, 70, 20));
}

TEST_F(DialogLayoutTest, ControlRectanglesAreInTheDialogsCoordinates) {
    auto* frame = new QWidget(&m_dialog);
    frame->setGeometry(20, 30, 200, 200);
    auto* inner = new QWidget(frame);
    NBSetControlId(inner, 7);
    inner->setGeometry(5, 6, 50, 40);
    const CDialogLayoutRect rect = [&] {
        m_layout.Init(&m_dialog, nullptr, nullptr, 0);
        return m_layout.GetControlRect(7);
    }();
    EXPECT_EQ(rect.ToQRect(), QRect(25, 36, 50, 40));
    EXPECT_EQ(m_layout.GetControlRect(0).ToQRect(), QRect(0, 0, 400, 300));
    EXPECT_EQ(m_layout.GetControlRect(12345).ToQRect(), QRect(0, 0, 0, 0));

    // Moved back into its own parent's coordinates.
    static const CDialogLayoutRow kRows[] = {
        {7, {1, 0, 3}, {1, 0, 2}, {3, 0, 0}, {4, 0, 0}},
    };
    m_layout.Init(&m_dialog, nullptr, kRows, 1);
    m_dialog.resize(450, 300);
    m_layout.Apply();
    EXPECT_EQ(inner->geometry(), QRect(55, 6, 50, 40));
}

}  // namespace dialog_layout_test

/*
 * Exercises the tab control through its public calls and through simulated clicks and keys, inside
 * a real dialog. The fixture registers three page templates, builds the control and records each
 * notification as text, so a test can compare both the resulting page and what the parent was
 * asked. Page controls are looked up from the dialog, since that is where AddPage moves them.
 * Template ids from 170 up are registered by the tests that need special pages. The last two tests
 * check tab geometry and painted pixels.
 */
#include "client/shell/base/tab_ctrl.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>

#include "client/shell/base/template_registry.h"
#include "client/widgets/control_id.h"
#include "client/widgets/message_box_recorder.h"
#include "client/widgets/widget_test_input.h"

namespace nb_tab_ctrl_test {

constexpr int32_t kTabsId = 1065;
// The left edge at 60 leaves room for the strip, because the control widens itself to the left of
// this rectangle.
const QRect kTemplateRect(60, 20, 300, 200);

// One control of a page template, in pixels of the page.
struct Control {
    // Any value but 0 is set on the widget, so -1 and 0xFFFF reach AddPage as ids that were really
    // assigned.
    int32_t id;  // 0: none
    // The position on the dialog is the template rectangle's corner plus this point minus the
    // placeholder's (8, 6): (18, 16) becomes (60 + 10, 20 + 10) = (70, 30).
    QPoint at;
    // A line edit takes the focus on Tab and a label does not, which the tab order test relies on.
    bool edit = false;
    bool hidden = false;
};

// Registers a page whose placeholder stands at (8, 6).
void RegisterPage(int32_t templateId, const char* caption, std::vector<Control> controls,
                  bool placeholder = true) {
    // The builder runs long after this call returns, so it captures by value. The caption is kept
    // as a bare pointer and must outlive the registration; the tests pass string literals.
    NBRegisterTemplate(templateId, {caption, QSize(100, 60), [=](QWidget& page) {
                                        if (placeholder) {
                                            auto* marker = new QLabel(&page);
                                            NBSetControlId(marker, kTabsId);
                                            marker->move(8, 6);
                                        }
                                        for (const Control& c : controls) {
                                            QWidget* made =
                                                c.edit ? static_cast<QWidget*>(new QLineEdit(&page))
                                                       : new QLabel("Text", &page);
                                            if (c.id != 0) {
                                                NBSetControlId(made, c.id);
                                            }
                                            made->move(c.at);
                                            made->setHidden(c.hidden);
                                        }
                                    }});
}

// Holds a dialog with an empty tab control and three registered templates: two fields (160), a
// field and a label hidden from the start (161), and three labels without a usable id (162). The
// dialog owns the control, so a test may delete and replace tabs but needs no clean-up of its own.
class TabCtrlTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The registry is shared by the whole process, so each test starts by emptying it of what
        // earlier code registered.
        NBClearTemplates();
        dialog.resize(420, 260);
        tabs = new CFTTabCtrl(&dialog, kTabsId, kTemplateRect);
        Listen();
        RegisterPage(160, "Reported By", {{2001, {18, 16}, true}, {2002, {18, 40}, true}});
        RegisterPage(161, "Contact", {{2011, {18, 16}, true}, {2012, {18, 40}, false, true}});
        RegisterPage(162, "Notes", {{0, {8, 30}}, {-1, {8, 50}}, {0xFFFF, {8, 70}}});
    }
    void TearDown() override { NBClearTemplates(); }

    void Listen() {
        // The control is both sender and context, so the slot runs directly inside the emit, and
        // clearing allow takes effect before the control reads it. The connection ends with the
        // control: a test that replaces tabs records nothing unless it calls Listen again.
        QObject::connect(tabs, &CFTTabCtrl::Notify, tabs,
                         [this](int32_t id, int32_t code, bool& allow) {
                             // Noted before the veto, so a refused change still leaves its 1037 in
                             // the list.
                             notes.push_back(std::to_string(id) + " " + std::to_string(code));
                             if (code == CFTTabCtrl::kNotifySelChanging && veto) {
                                 allow = false;
                             }
                         });
    }
    QWidget* Find(int32_t id) const { return NBFindControl(&dialog, id); }
    // isHidden reads the widget's own flag. isVisible would be false for every control while the
    // dialog itself has not been shown, as in most of these tests.
    bool Shown(int32_t id) const { return Find(id) != nullptr && !Find(id)->isHidden(); }
    QPoint TabCentre(int32_t index) const {
        const QRect tab = tabs->GetTabRect(index);
        // The x comes from the tab width and not from the rectangle, since tabs of later columns
        // start left of the control: QRect(-40, 21, 60, 30) has its centre at about x = -10, where
        // no click could land.
        return QPoint(tabs->GetTabWidth() / 2, tab.center().y());
    }

    QWidget dialog;
    CFTTabCtrl* tabs = nullptr;
    std::vector<std::string> notes;
    bool veto = false;
};

TEST_F(TabCtrlTest, AddPageAnswersTheIndexOrZeroOrANegativeCode) {
    CNBMessageBoxRecorder boxes;
    EXPECT_EQ(tabs->AddPage(160), 0) << "the first page";
    // Index 0 and an unknown template give the same answer. That the failed calls added nothing
    // shows when page 161 below gets index 1.
    EXPECT_EQ(tabs->AddPage(999), 0) << "no such template";
    EXPECT_EQ(tabs->AddPage(static_cast<const char*>(nullptr)), 0);
    EXPECT_EQ(tabs->AddPage(161), 1);
    EXPECT_EQ(tabs->GetCurrentPage(), 0) << "only the first page selects itself";
    EXPECT_TRUE(notes.empty());

    RegisterPage(170, "No marker", {{2101, {10, 10}}}, false);
    EXPECT_EQ(tabs->AddPage(170), CFTTabCtrl::kAddNoPlaceholder);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, "The page template has no placeholder control.");
    EXPECT_EQ(boxes.Boxes()[0].caption, "Error");
    EXPECT_EQ(boxes.Boxes()[0].style, kMbOk | kMbIconInformation);
    EXPECT_EQ(Find(2101), nullptr);

    // 2002 is on page 0 already: nothing of this page moves, 2201 neither.
    RegisterPage(171, "Clash", {{2201, {10, 10}}, {2002, {10, 30}}});
    // Counts all descendants, so a half-built page left behind in the dialog would show as well as
    // a moved control.
    const auto before = dialog.findChildren<QWidget*>().size();
    EXPECT_EQ(tabs->AddPage(171), CFTTabCtrl::kAddDuplicateId);
    EXPECT_EQ(Find(2201), nullptr);
    EXPECT_EQ(dialog.findChildren<QWidget*>().size(), before);
    EXPECT_EQ(tabs->GetPageCount(), 2);

    RegisterPage(172, "Empty", {});
    // Two pages exist, so 18 more fill the control to 20. One template can serve for all of them
    // because it has no controls whose ids could clash.
    for (int32_t i = 2; i < CFTTabCtrl::kMaxPages; ++i) {
        EXPECT_EQ(tabs->AddPage(172), i);
    }
    EXPECT_EQ(tabs->AddPage(172), CFTTabCtrl::kAddFull);
    EXPECT_EQ(tabs->GetPageCount(), CFTTabCtrl::kMaxPages);
}

TEST_F(TabCtrlTest, ControlsMoveToThePageOriginAndIdlessOnesGetIdsCountingDown) {
    ASSERT_EQ(tabs->AddPage(160), 0);
    ASSERT_EQ(tabs->AddPage(162), 1);
    const int32_t width = tabs->GetTabWidth();
    // Only the left edge moves; the right edge stays where the template put it.
    EXPECT_EQ(tabs->geometry(), kTemplateRect.adjusted(-width, 0, 0, 0));
    EXPECT_EQ(tabs->GetTabStripRect(), QRect(kTemplateRect.left() - width, 20, width, 200));
    EXPECT_EQ(tabs->GetPageOrigin(), kTemplateRect.topLeft());
    // Placed relative to the placeholder at (8, 6).
    EXPECT_EQ(Find(2001)->pos(), kTemplateRect.topLeft() + QPoint(10, 10));
    EXPECT_EQ(Find(2002)->parentWidget(), &dialog);
    EXPECT_EQ(Find(kTabsId), tabs) << "the placeholder stays behind";
    // 0, -1 and 0xFFFF all name no control.
    for (const int32_t id : {0xFFFE, 0xFFFD, 0xFFFC}) {
        ASSERT_NE(Find(id), nullptr) << id;
        EXPECT_TRUE(Find(id)->isHidden()) << "page 1 is not shown";
    }
    // (8, 30) less the placeholder's (8, 6) is (0, 24).
    EXPECT_EQ(Find(0xFFFE)->pos(), kTemplateRect.topLeft() + QPoint(0, 24));
}

TEST_F(TabCtrlTest, PagesShowTheirControlsAsRecordedAndHiddenOnesStayHidden) {
    ASSERT_EQ(tabs->AddPage(160), 0);
    ASSERT_EQ(tabs->AddPage(161), 1);
    EXPECT_TRUE(Shown(2001) && Shown(2002));
    EXPECT_FALSE(Shown(2011) || Shown(2012));

    EXPECT_EQ(tabs->SetCurrentPage(1), 1);
    EXPECT_TRUE(notes.empty()) << "selecting by call asks no one";
    EXPECT_FALSE(Shown(2001) || Shown(2002));
    EXPECT_TRUE(Shown(2011));
    EXPECT_FALSE(Shown(2012)) << "hidden on its template";

    tabs->SetControlVisibility(2012, 1, CFTTabCtrl::kShowCommandShow);
    EXPECT_TRUE(Shown(2012)) << "the current page changes at once";
    // Page 0 is not current, so this only changes the record; the effect is seen when page 0 is
    // selected again below.
    tabs->SetControlVisibility(2001, 0, 0);
    EXPECT_FALSE(Shown(2001));
    tabs->SetControlVisibility(2011, 0, 0);  // not on page 0: nothing
    EXPECT_EQ(tabs->SetCurrentPage(0), 1);
    EXPECT_FALSE(Shown(2001)) << "recorded hidden on page 0";
    EXPECT_TRUE(Shown(2002));
    EXPECT_EQ(tabs->SetCurrentPage(1), 1);
    // 2011 still shows because the call naming page 0 left page 1's record alone.
    EXPECT_TRUE(Shown(2011) && Shown(2012));
    EXPECT_EQ(tabs->SetCurrentPage(2), 0);
    EXPECT_EQ(tabs->SetCurrentPage(-1), 0);
    EXPECT_EQ(tabs->GetCurrentPage(), 1);
}

TEST_F(TabCtrlTest, ClicksAndArrowsAskTheParentWhichMayKeepThePage) {
    ASSERT_EQ(tabs->AddPage(160), 0);
    ASSERT_EQ(tabs->AddPage(161), 1);
    ASSERT_EQ(tabs->AddPage(162), 2);
    nb_widget_input::ShowNow(&dialog);

    struct Case {
        const char* what;
        int key;    // 0: a click
        QPoint at;  // the click's point
        bool veto;
        int32_t expected;
        std::vector<std::string> notes;
    };
    const std::string changing = "1065 1037";
    const std::string changed = "1065 1036";
    // The cases run in order on one control and each starts from the page the last one left: 0,
    // then 1 through the refused click, 2, round to 0, and back round to 2. Moving or dropping a
    // case changes what the later ones expect.
    const std::vector<Case> cases = {
        {"click on tab 1", 0, TabCentre(1), false, 1, {changing, changed}},
        {"click on the current tab", 0, TabCentre(1), false, 1, {}},
        {"click right of the strip",
         0,
         QPoint(tabs->GetTabWidth() + 4, TabCentre(0).y()),
         false,
         1,
         {}},
        {"refused click", 0, TabCentre(2), true, 1, {changing}},
        {"right arrow", Qt::Key_Right, {}, false, 2, {changing, changed}},
        {"right arrow from the last", Qt::Key_Right, {}, false, 0, {changing, changed}},
        {"left arrow from the first", Qt::Key_Left, {}, false, 2, {changing, changed}},
        {"refused left arrow", Qt::Key_Left, {}, true, 2, {changing}},
    };
    for (const Case& c : cases) {
        notes.clear();
        veto = c.veto;
        if (c.key == 0) {
            nb_widget_input::Click(tabs, c.at);
            // Holds for every click case, also when the page is refused, already current or the
            // point lies beside the strip.
            EXPECT_TRUE(tabs->hasFocus()) << c.what;
        } else {
            nb_widget_input::KeyClick(tabs, c.key);
        }
        EXPECT_EQ(tabs->GetCurrentPage(), c.expected) << c.what;
        EXPECT_EQ(notes, c.notes) << c.what;
    }
}

TEST_F(TabCtrlTest, TabWalksThePageControlsThenTheTabControl) {
    auto* before = new QLineEdit(&dialog);
    NBSetControlId(before, 3001);
    // Qt's focus chain follows creation order, so the control is made again to come after the
    // first edit and before the second.
    delete tabs;
    tabs = new CFTTabCtrl(&dialog, kTabsId, kTemplateRect);
    auto* after = new QLineEdit(&dialog);
    NBSetControlId(after, 3002);
    // The page's edits join the dialog after 3002 exists, yet Tab must reach them just before the
    // tab control; the control has to place them in the chain itself.
    ASSERT_EQ(tabs->AddPage(160), 0);
    ASSERT_EQ(tabs->AddPage(161), 1);
    nb_widget_input::ShowNow(&dialog);

    before->setFocus();
    std::vector<int32_t> visited;
    for (int i = 0; i < 4; ++i) {
        // Each key goes to whichever widget has the focus by then, so the loop walks the chain one
        // step at a time.
        nb_widget_input::KeyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited.push_back(NBGetControlId(QApplication::focusWidget()));
    }
    // Page 1's edits are hidden and skipped.
    EXPECT_EQ(visited, (std::vector<int32_t>{2001, 2002, kTabsId, 3002}));
}

TEST_F(TabCtrlTest, DeletingAPageKeepsOnePageShown) {
    CNBString title;
    EXPECT_EQ(tabs->DeletePage(0), 0);
    ASSERT_EQ(tabs->AddPage(160), 0);
    EXPECT_EQ(tabs->DeletePage(0), 1);
    EXPECT_EQ(tabs->GetCurrentPage(), -1) << "the only page";
    EXPECT_EQ(Find(2001), nullptr);
    EXPECT_EQ(tabs->GetColumnCount(), 0);

    // Adding template 160 again works only because deleting its page removed 2001 and 2002; left
    // behind, they would count as duplicate ids.
    ASSERT_EQ(tabs->AddPage(160), 0);
    ASSERT_EQ(tabs->AddPage(161), 1);
    ASSERT_EQ(tabs->AddPage(162), 2);
    ASSERT_EQ(tabs->SetCurrentPage(2), 1);
    EXPECT_EQ(tabs->DeletePage(2), 1) << "the current and last page";
    EXPECT_EQ(tabs->GetCurrentPage(), 1);
    EXPECT_TRUE(Shown(2011));
    EXPECT_EQ(Find(0xFFFE), nullptr);

    // A page before the current one goes: the current page stays current
    // and alone on show.
    EXPECT_EQ(tabs->DeletePage(0), 1);
    // The index drops from 1 to 0 while the page stays the same, as the title and the shown field
    // confirm.
    EXPECT_EQ(tabs->GetCurrentPage(), 0);
    ASSERT_EQ(tabs->GetPageTitle(0, title), 1);
    EXPECT_STREQ(title.GetText(), "Contact");
    EXPECT_TRUE(Shown(2011));
    EXPECT_EQ(Find(2001), nullptr);
}

TEST_F(TabCtrlTest, TitlesAreFoundIgnoringCaseAndInvalidIndexesAnswerZero) {
    ASSERT_EQ(tabs->AddPage(160), 0);
    ASSERT_EQ(tabs->AddPage(161), 1);
    EXPECT_EQ(tabs->FindPage("contact"), 1);
    EXPECT_EQ(tabs->FindPage("REPORTED BY"), 0);
    // The template is registered but no page was added from it: the search covers pages, not
    // templates.
    EXPECT_EQ(tabs->FindPage("Notes"), -1);
    EXPECT_EQ(tabs->GetPageTitleLength(0), 11);
    EXPECT_EQ(tabs->GetPageTitleLength(2), 0);
    // Starts with a text so that an untouched title can be told from one that was emptied.
    CNBString title("kept");
    EXPECT_EQ(tabs->GetPageTitle(-1, title), 0);
    EXPECT_STREQ(title.GetText(), "kept");
    tabs->SetPageIcon(5, QIcon());  // nothing
    EXPECT_EQ(tabs->GetPageCount(), 2);
}

TEST_F(TabCtrlTest, TabsFillColumnsStaggeredByHalfATab) {
    delete tabs;
    // The template width of 24 plus the tab width of 20 set below gives the control its 44 pixels.
    tabs = new CFTTabCtrl(&dialog, kTabsId, QRect(60, 20, 24, 200));
    tabs->SetTabWidth(20);
    tabs->SetTabHeight(30);
    RegisterPage(172, "Empty", {});
    for (int32_t i = 0; i < 5; ++i) {
        ASSERT_EQ(tabs->AddPage(172), i);
    }
    // The control is 44 wide: the first column holds two tabs (a third
    // would need 60), each later one a single tab (its stagger adds 10).
    EXPECT_EQ(tabs->GetColumnCount(), 4);
    EXPECT_EQ(tabs->GetStripExtent(), 120);
    // For column c, counted from 0, x is -20c, the width 20(c + 1) and the top 1 + 10c. The right
    // edge is thus 19 in every column, and later columns reach out further to the left from behind
    // the earlier ones.
    const std::vector<QRect> expected = {QRect(0, 1, 20, 30), QRect(0, 31, 20, 30),
                                         QRect(-20, 11, 40, 30), QRect(-40, 21, 60, 30),
                                         QRect(-60, 31, 80, 30)};
    for (int32_t i = 0; i < 5; ++i) {
        EXPECT_EQ(tabs->GetTabRect(i), expected[i]) << i;
    }
}

TEST_F(TabCtrlTest, TheCurrentTabOpensIntoThePage) {
    ASSERT_EQ(tabs->AddPage(160), 0);
    ASSERT_EQ(tabs->AddPage(161), 1);
    ASSERT_EQ(tabs->SetCurrentPage(1), 1);
    QPalette colours = tabs->palette();
    // Light, shadow and background get three clearly different colours, so that a single pixel
    // tells which of them was painted.
    colours.setColor(QPalette::Light, QColor(255, 255, 255));
    colours.setColor(QPalette::Shadow, QColor(0, 0, 0));
    colours.setColor(QPalette::Window, QColor(192, 192, 192));
    dialog.setPalette(colours);
    dialog.setAutoFillBackground(true);
    const QImage shot = dialog.grab().toImage();
    // The strip's last pixel column, where the page frame's light left edge runs. It is broken
    // only beside the current tab, where the background shows through. Tab rectangles are in the
    // control's coordinates, so its x and y are added to read the dialog's image.
    const int32_t edge = tabs->x() + tabs->GetTabWidth() - 1;
    const int32_t currentMiddle = tabs->y() + tabs->GetTabRect(1).center().y();
    const int32_t otherMiddle = tabs->y() + tabs->GetTabRect(0).center().y();
    EXPECT_EQ(shot.pixelColor(edge, otherMiddle), QColor(255, 255, 255)) << "closed";
    EXPECT_EQ(shot.pixelColor(edge, currentMiddle), QColor(192, 192, 192)) << "open";
    // The frame's dark right edge and light top.
    EXPECT_EQ(shot.pixelColor(tabs->geometry().right(), tabs->y() + 50), QColor(0, 0, 0));
    EXPECT_EQ(shot.pixelColor(tabs->x() + 100, tabs->y() + 1), QColor(255, 255, 255));
    // The current tab's bottom runs dark to its right end, the others stop short.
    const int32_t end = tabs->x() + tabs->GetTabWidth() - 1;
    EXPECT_EQ(shot.pixelColor(end, tabs->y() + tabs->GetTabRect(1).bottom()), QColor(0, 0, 0));
    EXPECT_NE(shot.pixelColor(end, tabs->y() + tabs->GetTabRect(0).bottom()), QColor(0, 0, 0));
}

}  // namespace nb_tab_ctrl_test

/*
 * Drives the display settings page as a user would and checks what reaches the owning view. The
 * fixture registers the template and holds a two-row list; a test builds the page's controls, with
 * AddPage or Create, before it fills them or acts on them. Act then clicks or types on one control
 * by id, and the page turns that into an OnPageNotify call on a view that records it. The last
 * test leaves events aside and compares the controls' texts, places and tab order with the
 * template's numbers.
 */
#include "client/windows/items/display_settings_tab.h"

#include <gtest/gtest.h>

#include <vector>

#include <QAbstractButton>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QLabel>

#include "client/shell/base/template_registry.h"
#include "client/widgets/control_id.h"
#include "client/widgets/dialog_units.h"
#include "client/widgets/dropdowns/dropdown_data_list_box.h"
#include "client/widgets/dropdowns/dropdown_data_menu.h"
#include "client/widgets/widget_test_input.h"
#include "client/windows/items/item_dlg_view.h"
#include "client/windows/items/item_tab_ctrl.h"
#include "client/windows/items/test_stub_item_view.h"
#include "common/dropdown_data.h"

namespace nb_display_settings_tab_test {

// Records every page event with the result as the page handed it over.
class NotedView : public NBStubItemView<CItemDlgView> {
public:
    // The incoming result is noted before it is overwritten, with -99 standing for a null pointer.
    // Writing 5 back makes a reused result visible: a page that did not clear it would hand over 5
    // with the next event instead of 0.
    void OnPageNotify(int32_t code, int32_t* result) override {
        m_events.push_back({code, result != nullptr ? *result : -99});
        if (result != nullptr) {
            *result = 5;
        }
    }

    std::vector<std::pair<int32_t, int32_t>> m_events;
};

class DisplaySettingsTabTest : public ::testing::Test {
protected:
    void SetUp() override {
        NBClearTemplates();
        NBRegisterDisplaySettingsTemplate();
        // Two rows are the least these tests can work with: Key Down on a drop-down needs a row
        // below the current one, and Act clicks row 1 of a list box.
        m_items.InsertItem(-1, 1, "Issues");
        m_items.InsertItem(-1, 2, "Customers");
        m_items.SetSelection(1);
    }
    void TearDown() override { NBClearTemplates(); }

    // The casts are used unchecked, so the page's controls must exist by now. The loaded rows
    // belong to the fixture, which outlives the page of each test.
    void Fill(CDisplaySettingsTab& page) {
        for (int32_t id : {kIdDisplayListWindow, kIdDisplayFilter}) {
            qobject_cast<CNBDropdownDataMenu*>(NBFindControl(&page, id))
                ->LoadDropdownData(&m_items);
        }
        for (int32_t id : {kIdDisplayAvailable, kIdDisplayColumns}) {
            qobject_cast<CNBDropdownDataListBox*>(NBFindControl(&page, id))
                ->LoadDropdownData(&m_items);
        }
    }

    CNBDropdownData m_items;
};

// The user's action on each control, by id.
void Act(CDisplaySettingsTab& page, int32_t id) {
    // The kind of control decides the gesture: a button is clicked, a drop-down gets Key Down, and
    // a list box is clicked in the middle of its row 1. The list is clicked on its viewport,
    // because visualRect gives viewport coordinates.
    QWidget* control = NBFindControl(&page, id);
    if (auto* button = qobject_cast<QAbstractButton*>(control)) {
        button->click();
    } else if (auto* menu = qobject_cast<QComboBox*>(control)) {
        nb_widget_input::KeyClick(menu, Qt::Key_Down);
    } else if (auto* list = qobject_cast<QAbstractItemView*>(control)) {
        const QRect row = list->visualRect(list->model()->index(1, 0));
        nb_widget_input::Click(list->viewport(), row.center());
    }
}

TEST_F(DisplaySettingsTabTest, EachEventReachesTheOwnerWithItsCodeAndAClearedResult) {
    NotedView view;
    CNBTabCtrl tabs;
    tabs.resize(700, 400);
    CDisplaySettingsTab page;
    page.SetOwnerView(&view);
    ASSERT_EQ(CNBTabCtrl::AddPage(&tabs, kDisplaySettingsTemplate, "Display Settings", &page),
              &page);
    // Loading the lists is no user action: nothing goes to the owner.
    Fill(page);
    tabs.show();
    EXPECT_TRUE(view.m_events.empty());

    const struct {
        int32_t id;
        int32_t code;
    } cases[] = {{kIdDisplayListWindow, 0}, {kIdDisplayFilter, 1}, {kIdDisplayAdd, 2},
                 {kIdDisplayRemove, 3},     {kIdDisplayUp, 4},     {kIdDisplayDown, 5},
                 {kIdDisplayAvailable, 6},  {kIdDisplayColumns, 7}};
    for (const auto& [id, code] : cases) {
        view.m_events.clear();
        Act(page, id);
        // The whole vector is compared, so an action that sent its code twice, or a second code
        // along with it, would not pass. Clicking Add must leave exactly {2, 0}.
        const std::vector<std::pair<int32_t, int32_t>> expected{{code, 0}};
        EXPECT_EQ(view.m_events, expected) << id;
    }
    // An owner selecting rows in its own handler hears nothing back.
    view.m_events.clear();
    for (int32_t id : {kIdDisplayAvailable, kIdDisplayColumns}) {
        auto* list = qobject_cast<QAbstractItemView*>(NBFindControl(&page, id));
        // Act left row 1 selected in both lists, so choosing row 0 is a real change of selection.
        // It comes from code and not from a click, and that difference is what the page has to
        // tell apart.
        list->selectionModel()->select(list->model()->index(0, 0),
                                       QItemSelectionModel::ClearAndSelect);
    }
    EXPECT_TRUE(view.m_events.empty());
    // The page is a local object, while a Qt parent deletes the children it still has. Detaching
    // it here leaves its lifetime to this function alone.
    page.setParent(nullptr);
}

TEST_F(DisplaySettingsTabTest, WithoutAnOwnerTheEventsGoNowhere) {
    CDisplaySettingsTab page;
    ASSERT_TRUE(page.Create());
    Fill(page);
    page.show();
    // One control of each kind, drop-down, button and list box, is enough to take each branch of
    // Act without an owner.
    for (int32_t id : {kIdDisplayListWindow, kIdDisplayAdd, kIdDisplayColumns}) {
        Act(page, id);
    }
    // An owner gone before the page leaves it without one.
    {
        NotedView view;
        // The page holds its owner in a QPointer, which turns null when the view is destroyed at
        // the end of this block. The Down click after it therefore finds no owner instead of a
        // dead one.
        page.SetOwnerView(&view);
    }
    Act(page, kIdDisplayDown);
    EXPECT_EQ(page.GetOwnerView(), nullptr);
}

TEST_F(DisplaySettingsTabTest, TheTemplateLaysOutItsControlsInDialogUnits) {
    CDisplaySettingsTab page;
    ASSERT_TRUE(page.Create());
    const CNBDialogUnits units(page.font());
    EXPECT_EQ(page.size(), QSize(units.ToPixelsX(322), units.ToPixelsY(120)));
    // Rectangles are in dialog units and are converted with the page's own font before comparing.
    // The list boxes carry no text, hence nullptr; the loop reads the text of labels and buttons
    // only.
    const struct {
        int32_t id;
        const char* text;
        QRect rect;
    } cases[] = {
        {kIdDisplayListWindowLabel, "List Window:", QRect(12, 23, 41, 8)},
        {kIdDisplayFilterLabel, "Filter:", QRect(181, 23, 27, 8)},
        {kIdDisplayAvailableLabel, "Available Columns:", QRect(11, 39, 63, 8)},
        {kIdDisplayAvailable, nullptr, QRect(10, 49, 100, 60)},
        {kIdDisplayAdd, "Add", QRect(116, 64, 42, 14)},
        {kIdDisplayRemove, "Remove", QRect(116, 82, 42, 14)},
        {kIdDisplayColumnsLabel, "Columns To Display:", QRect(165, 39, 65, 8)},
        {kIdDisplayColumns, nullptr, QRect(164, 49, 100, 60)},
        {kIdDisplayUp, "Up", QRect(269, 64, 42, 14)},
        {kIdDisplayDown, "Down", QRect(269, 82, 42, 14)},
        {kIdDisplayTitle, "Static", QRect(7, 2, 308, 16)},
    };
    for (const auto& [id, text, rect] : cases) {
        QWidget* control = NBFindControl(&page, id);
        ASSERT_NE(control, nullptr) << id;
        EXPECT_EQ(control->geometry(), units.ToPixels(rect)) << id;
        if (auto* label = qobject_cast<QLabel*>(control)) {
            EXPECT_EQ(label->text(), QString::fromLatin1(text)) << id;
        } else if (auto* button = qobject_cast<QAbstractButton*>(control)) {
            EXPECT_EQ(button->text(), QString::fromLatin1(text)) << id;
        }
    }
    EXPECT_TRUE(qobject_cast<QLabel*>(NBFindControl(&page, kIdDisplayFilterLabel))->alignment() &
                Qt::AlignRight);
    // The drop-downs stand at their place and width.
    for (const auto& [id, rect] : {std::pair{kIdDisplayListWindow, QRect(54, 21, 94, 96)},
                                   std::pair{kIdDisplayFilter, QRect(210, 21, 102, 96)}}) {
        // Only the top left corner and the width are compared; the 96 units of height in the table
        // are not checked.
        const QRect pixels = units.ToPixels(rect);
        const QRect geometry = NBFindControl(&page, id)->geometry();
        EXPECT_EQ(geometry.topLeft(), pixels.topLeft()) << id;
        EXPECT_EQ(geometry.width(), pixels.width()) << id;
    }
    // Tab order follows the template.
    std::vector<int32_t> order;
    QWidget* start = NBFindControl(&page, kIdDisplayListWindow);
    QWidget* widget = start;
    // The focus chain is a ring, so the walk ends when it comes back to its start, and the body
    // has to run once before that test. Widgets without a control id and those that Tab skips,
    // such as labels, are passed over.
    do {
        if (const int32_t id = NBGetControlId(widget);
            id != 0 && (widget->focusPolicy() & Qt::TabFocus)) {
            order.push_back(id);
        }
        widget = widget->nextInFocusChain();
    } while (widget != start && widget != nullptr);
    const std::vector<int32_t> expected{kIdDisplayListWindow, kIdDisplayFilter, kIdDisplayAvailable,
                                        kIdDisplayAdd,        kIdDisplayRemove, kIdDisplayColumns,
                                        kIdDisplayUp,         kIdDisplayDown};
    EXPECT_EQ(order, expected);
}

}  // namespace nb_display_settings_tab_test

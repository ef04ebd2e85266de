// The check list: fills, listed-value checks, clicks and the check mark.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>

#include "client/widgets/dropdowns/checkable_item_list.h"
#include "common/test_support.h"
#include "model/users/user.h"

namespace {

using CheckRows = std::vector<std::tuple<bool, std::string, int32_t>>;

// Reads a list back through its public methods. No getter gives a single row's data, so each row
// starts with 0 and gets its value in the second loop.
CheckRows RowsOf(const CCheckableItemList& list) {
    CheckRows rows;
    for (int32_t i = 1; i <= list.GetItemCount(); ++i) {
        CNBString text;
        list.GetItemText(i, text);
        rows.emplace_back(list.IsItemChecked(i), text.GetText(), 0);
    }
    LList data;
    LList unchecked;
    list.GetCheckedItems(data);
    list.GetUncheckedItems(unchecked);
    // The data in row order, from both reads merged back.
    ArrayIndexT c = 1;
    // Both arrays count from 1, like the rows.
    ArrayIndexT u = 1;
    for (auto& row : rows) {
        // Works because both reads keep row order: each row takes the next value from the array
        // that matches its tick. For ticked 4, unticked 8, ticked 7 the arrays are 4, 7 and 8, and
        // the rows get 4, 8, 7 again.
        std::get<2>(row) =
            static_cast<int32_t>(std::get<0>(row) ? data.ValueAt(c++) : unchecked.ValueAt(u++));
    }
    return rows;
}

TEST(CheckableItemListTest, FillsFromEachSource) {
    CNBDropdownData dropdown;
    // Index -1 appends, so the rows are expected in the order of these calls.
    dropdown.InsertItem(-1, 4, "four");
    dropdown.InsertItem(-1, 2, "two");
    CNBListboxData listbox;
    // The third argument is the kind, which decides the tick in the list.
    listbox.InsertItem(-1, 7, 1, "kind one");
    listbox.InsertItem(-1, 8, 0, "kind zero");
    CUserList users;
    auto addUser = [&users](int32_t id, const char* first, bool deleted) {
        auto* user = new CUser;
        user->SetRecordID(id);
        user->SetFirstName(first);
        user->SetLastName("Smith");
        user->SetDeleted(deleted);
        users.AddItem(user);
    };
    addUser(11, "Ann", false);
    // The deleted user must be missing from the expected rows, though the record is in the source.
    addUser(12, "Gone", true);
    addUser(13, "Ben", false);

    CCheckableItemList list;
    // A null text asks for the default wording of the not-set row; the records below pass their
    // own.
    list.FillFromDropdownData(&dropdown, true, true, nullptr);
    // Ticked is passed as true, yet "kind zero" is expected unticked, because the kind decides.
    list.FillFromListboxData(&listbox, true, false, nullptr);
    list.FillFromRecords(&users, false, true, "<none>");
    list.ShowListboxDataInPlace(&listbox);
    // Copied rows keep their texts; rows shown in place read the carrier's.
    listbox.ReplaceInTexts("kind zero", "renamed", true);
    EXPECT_EQ(RowsOf(list), (CheckRows{{true, "<<not set>>", 0},
                                       {true, "four", 4},
                                       {true, "two", 2},
                                       {true, "kind one", 7},
                                       {false, "kind zero", 8},
                                       {false, "<none>", 0},
                                       {false, "Ann Smith", 11},
                                       {false, "Ben Smith", 13},
                                       {true, "kind one", 7},
                                       {false, "renamed", 8}}));

    // Absent sources add nothing; an empty one with not-set gives that row alone.
    CCheckableItemList empty;
    // Each call asks for a not-set row where it can, to show that an absent source suppresses that
    // row too.
    empty.FillFromDropdownData(nullptr, true, true, nullptr);
    empty.FillFromRecords(nullptr, true, true, nullptr);
    empty.FillFromListboxData(nullptr, true, true, nullptr);
    empty.ShowListboxDataInPlace(nullptr);
    EXPECT_EQ(empty.GetItemCount(), 0);
    CNBDropdownData none;
    empty.FillFromDropdownData(&none, false, true, nullptr);
    EXPECT_EQ(RowsOf(empty), (CheckRows{{false, "<<not set>>", 0}}));

    list.DeleteAllItems();
    EXPECT_EQ(list.GetItemCount(), 0);
}

// Covers marking by value, where every row is set and not only the listed ones, and calls with row
// numbers that have no entry.
TEST(CheckableItemListTest, ListedValuesAndRowsOutsideTheList) {
    CCheckableItemList list;
    for (int32_t data : {5, 6, 7}) {
        list.AddItem("row", false, data);
    }
    // The cases run on the same list without a reset, so each one also has to overwrite the ticks
    // left by the one before. The value 99 matches no row and must have no effect.
    struct Case {
        bool check;
        std::vector<int32_t> values;
        std::vector<bool> expected;
    } cases[] = {
        {true, {7, 5, 99}, {true, false, true}},
        {true, {}, {false, false, false}},
        {false, {6}, {true, false, true}},
        {false, {}, {true, true, true}},
    };
    for (const auto& [check, values, expected] : cases) {
        auto listed = std::make_unique<CAdvDynamicArray>(4);
        for (int32_t value : values) {
            listed->AppendItem(static_cast<uint32_t>(value));
        }
        check ? list.CheckListedItems(*listed) : list.UncheckListedItems(*listed);
        std::vector<bool> checked;
        for (int32_t i = 1; i <= 3; ++i) {
            checked.push_back(list.IsItemChecked(i));
        }
        // The flag and the number of values name the failing case in the output.
        EXPECT_EQ(checked, expected) << check << values.size();
    }
    // The output list is emptied first.
    const auto out = NBIdArray({42, 43});
    list.UncheckAll();
    // Row 2 carries data 6, the single value expected back; 42 and 43 must be gone.
    list.SetItemChecked(2, true);
    list.GetCheckedItems(*out);
    ASSERT_EQ(out->GetCount(), 1u);
    EXPECT_EQ(out->GetValue(1), 6);

    // Rows without an entry: unticked, no text, nothing set.
    CNBString text("kept");
    // 0 and 4 lie just outside the valid rows 1 to 3.
    list.GetItemText(0, text);
    list.GetItemText(4, text);
    EXPECT_EQ(text, "kept");
    EXPECT_FALSE(list.IsItemChecked(4));
    list.SetItemChecked(4, true);
    list.SetItemChecked(0, true);
    EXPECT_EQ(list.GetItemCount(), 3);
}

// Three unticked rows in a shown list, with the first one current, so that a click which moved the
// selection would be noticed.
class CheckableItemListClickTest : public ::testing::Test {
protected:
    void SetUp() override {
        list.resize(200, 150);
        for (int32_t data : {1, 2, 3}) {
            list.AddItem("row", false, data);
        }
        // The tests take row positions from visualRect, so the list is shown and laid out first.
        list.show();
        list.setCurrentIndex(list.model()->index(0, 0));
    }
    // Sent to the viewport, where a view receives its mouse input. sendEvent returns after the
    // event is handled, so the result can be checked at once.
    void Click(QPoint at, QEvent::Type type = QEvent::MouseButtonPress) {
        QMouseEvent event(type, at, list.viewport()->mapToGlobal(at), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(list.viewport(), &event);
    }
    QPoint RowCentre(int row) { return list.visualRect(list.model()->index(row, 0)).center(); }

    CCheckableItemList list;
};

TEST_F(CheckableItemListClickTest, AClickTogglesTheRowAndNothingElse) {
    Click(RowCentre(1));
    EXPECT_TRUE(list.IsItemChecked(2));
    EXPECT_TRUE(list.IsModified());
    EXPECT_EQ(list.currentIndex().row(), 0);
    EXPECT_TRUE(list.selectionModel()->isRowSelected(0, QModelIndex()));
    EXPECT_FALSE(list.selectionModel()->isRowSelected(1, QModelIndex()));

    // A double click toggles once more for its first press only.
    Click(RowCentre(1));
    Click(RowCentre(1), QEvent::MouseButtonDblClick);
    EXPECT_FALSE(list.IsItemChecked(2));

    // Below the last row nothing changes.
    list.SetModified(false);
    // Two pixels above the viewport's bottom edge, an area the three rows are expected not to
    // reach.
    Click(QPoint(10, list.viewport()->height() - 2));
    EXPECT_FALSE(list.IsModified());
    EXPECT_FALSE(list.IsItemChecked(3));

    // Only while toggle-on-click is 1.
    list.SetToggleOnClick(0);
    Click(RowCentre(0));
    EXPECT_FALSE(list.IsItemChecked(1));
    // 2 shows that the setting is compared with 1 and not merely tested for being non-zero.
    list.SetToggleOnClick(2);
    Click(RowCentre(0));
    EXPECT_FALSE(list.IsItemChecked(1));
}

TEST_F(CheckableItemListClickTest, TheCheckMarkIsDrawnInTheTextColourOnTickedRowsOnly) {
    QPalette palette = list.palette();
    palette.setColor(QPalette::Text, QColor(200, 0, 0));
    // The two colour groups differ clearly, so a mark that was not rebuilt on disabling would
    // still be found red.
    palette.setColor(QPalette::Disabled, QPalette::Text, QColor(0, 0, 200));
    palette.setColor(QPalette::Base, Qt::white);
    list.setPalette(palette);
    // A highlighted or focused row would put other colours under the mark, so both are removed
    // before the pixels are read.
    list.clearSelection();
    list.setCurrentIndex(QModelIndex());
    list.SetItemChecked(1, true);
    // The limits accept a fully covered pixel, (200, 0, 0), but not a smooth edge: half mixed with
    // white it is about (228, 128, 128), whose green is too high.
    const auto red = [](const QColor& c) {
        return c.red() > 120 && c.green() < 90 && c.blue() < 90;
    };
    const auto blue = [](const QColor& c) {
        return c.blue() > 120 && c.red() < 90 && c.green() < 90;
    };
    // Grabs the viewport afresh on each call and scans only the 16 pixels of the mark. The text
    // starts at 20, so its pixels, in the same colour, cannot count.
    auto hasMark = [this](int row, auto inColour) {
        const QImage shot = list.viewport()->grab().toImage();
        const QRect rect = list.visualRect(list.model()->index(row, 0));
        for (int y = rect.top(); y <= rect.bottom(); ++y) {
            for (int x = rect.left(); x < rect.left() + 16; ++x) {
                if (inColour(shot.pixelColor(x, y))) {
                    return true;
                }
            }
        }
        return false;
    };
    EXPECT_TRUE(hasMark(0, red));
    EXPECT_FALSE(hasMark(1, red));

    // Disabled, the mark takes the disabled text colour as the texts do.
    list.setEnabled(false);
    // Nothing is rebuilt by hand here: setEnabled sends the change event that makes the list
    // redraw its mark.
    EXPECT_TRUE(hasMark(0, blue));
    EXPECT_FALSE(hasMark(0, red));
}

}  // namespace

// The multi-select pop-up: entries, checks in both modes, the summary and
// its separator, and clicks and keys in the open list.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

#include "client/widgets/dropdowns/multi_select_dropdown_menu.h"
#include "common/test_support.h"

namespace {

// Every test starts from the same four items: rows 0 to 3 with ids 10, 20, 30 and 20. The id 20
// stands at rows 1 and 3 on purpose, so that calls by id must reach every item with it and not
// just the first.
class MultiSelectDropdownTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The list separator is state shared beyond this fixture. It is saved here and put back in
        // TearDown, and the fixed comma keeps the expected summaries independent of what was set
        // before.
        m_savedSeparator = NBGetListSeparator();
        NBSetListSeparator(",");
        for (const auto& [id, text] :
             {std::pair<int32_t, const char*>{10, "A"}, {20, "B"}, {30, "C"}, {20, "B2"}}) {
            data.InsertItem(-1, id, text);
        }
        menu.resize(160, 24);
        menu.LoadDropdownData(&data);
    }
    void TearDown() override {
        // TearDown also runs after a failed ASSERT has left a test early, so a list still open
        // there is closed before the next test asks for the open control.
        menu.hidePopup();
        NBSetListSeparator(m_savedSeparator);
    }

    // The checked rows, 0-based and in ascending order, whatever the order in which they were
    // checked.
    std::vector<int> Checked() const {
        std::vector<int> rows;
        for (int i = 0; i < menu.count(); ++i) {
            if (menu.IsChecked(i)) {
                rows.push_back(i);
            }
        }
        return rows;
    }

    // Sends one half of a click to the middle of a row, so a full click takes a press and then a
    // release. Call showPopup first, so that the list is laid out and the row has a place.
    // visualRect answers in viewport coordinates, which is why the event goes to the viewport and
    // not to the view. On release the button that caused the event no longer counts as held, hence
    // NoButton.
    void ClickInList(int row, QEvent::Type type) {
        QAbstractItemView* list = menu.view();
        const QPoint at = list->visualRect(list->model()->index(row, 0)).center();
        QMouseEvent event(type, at, list->viewport()->mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(list->viewport(), &event);
    }

    // Declared before the menu: members are destroyed in reverse order, so the carrier outlives
    // the control that was loaded from it.
    CNBDropdownData data;
    CNBMultiSelectDropdownDataMenu menu;
    CNBString m_savedSeparator;
};

TEST_F(MultiSelectDropdownTest, EntriesFollowTheCarrier) {
    ASSERT_EQ(menu.count(), 4);
    EXPECT_EQ(menu.itemText(3), QStringLiteral("B2"));
    // Item data is the entry's 1-based position.
    EXPECT_EQ(menu.itemData(0).toInt(), 1);
    // Row 3 gives 4 and not its id 20, which row 1 has as well.
    EXPECT_EQ(menu.itemData(3).toInt(), 4);
    EXPECT_TRUE(Checked().empty());

    // An empty carrier changes nothing; ResetContent empties.
    menu.SetCheck(1, true);
    CNBDropdownData empty;
    menu.LoadDropdownData(&empty);
    EXPECT_EQ(menu.count(), 4);
    // The check set before the empty load survives it along with the items.
    EXPECT_EQ(Checked(), (std::vector<int>{1}));
    menu.ResetContent();
    EXPECT_EQ(menu.count(), 0);
    EXPECT_EQ(menu.GetWindowText(), "<not set>");
}

TEST_F(MultiSelectDropdownTest, SummaryJoinsCheckedTextsWithTheSeparator) {
    // The expected texts show how the separator is made. Blanks at its end give way to exactly one
    // space, so ";  \t" joins as "A; C", while the leading blank of " / " stays. An empty
    // separator falls back to ";". With nothing checked the summary is "<not set>", or empty when
    // showNotSet is off.
    struct Case {
        const char* separator;
        std::vector<int> checked;
        bool showNotSet;
        const char* expected;
    } cases[] = {
        {",", {0, 1}, true, "A, B"},
        {"", {0, 1}, true, "A; B"},
        {";  \t", {0, 2}, true, "A; C"},
        {" / ", {0, 1, 2}, true, "A / B / C"},
        {",", {2}, true, "C"},
        {",", {}, true, "<not set>"},
        {",", {}, false, ""},
    };
    for (const auto& [separator, checked, showNotSet, expected] : cases) {
        NBSetListSeparator(separator);
        // One menu serves all the cases, so the checks of the case before must go first.
        menu.SetAllChecks(false);
        menu.SetShowNotSet(showNotSet);
        for (int row : checked) {
            menu.SetCheck(row, true);
        }
        EXPECT_EQ(menu.GetWindowText(), expected) << separator;
        // The expected texts are plain ASCII, so their size in bytes is also their length in
        // characters.
        EXPECT_EQ(menu.GetWindowTextLength(), static_cast<int32_t>(std::string(expected).size()));
    }
}

TEST_F(MultiSelectDropdownTest, ChecksAndTheirQueries) {
    EXPECT_EQ(menu.SetCheck(2, true), 0);
    // Valid rows are 0 to 3: row 4, one past the end, and row -1 are both refused with -1, and
    // asking about row 4 answers false.
    EXPECT_EQ(menu.SetCheck(4, true), -1);
    EXPECT_EQ(menu.SetCheck(-1, true), -1);
    EXPECT_FALSE(menu.IsChecked(4));
    EXPECT_EQ(menu.GetCheckedIdAt(2), 30);
    // Row 1 exists with id 20 but is not checked, so the answer is 0 and not its id.
    EXPECT_EQ(menu.GetCheckedIdAt(1), 0);

    // Every item with the id; the ids appended after what the list holds.
    menu.SetCheckById(20, true);
    // Row 2 was checked already and id 20 adds rows 1 and 3, which makes three.
    EXPECT_EQ(menu.CountChecked(), 3);
    const auto ids = NBIdArray({99});
    // The result is the array's new size and not the number appended: 99 was there and 20, 30 and
    // 20 follow in row order, so 4. The repeated id is kept, and GetValue counts from 1.
    EXPECT_EQ(menu.GetCheckedIds(*ids), 4);
    EXPECT_EQ(ids->GetValue(1), 99);
    EXPECT_EQ(ids->GetValue(2), 20);
    EXPECT_EQ(ids->GetValue(3), 30);
    EXPECT_EQ(ids->GetValue(4), 20);
    EXPECT_EQ(menu.GetWindowText(), "B, C, B2");
}

TEST_F(MultiSelectDropdownTest, SingleModeKeepsOneCheck) {
    menu.SetMultiSelect(false);
    menu.SetCheck(0, true);
    menu.SetCheck(1, true);
    EXPECT_EQ(Checked(), (std::vector<int>{1}));
    EXPECT_EQ(menu.GetWindowText(), "B");
    menu.SetAllChecks(true);
    // In single mode a new check replaces the one before, so checking all rows ends with the last
    // one, row 3.
    EXPECT_EQ(Checked(), (std::vector<int>{3}));

    // Several to one with more than one check clears them all and selects the first.
    CNBMultiSelectDropdownDataMenu several;
    several.LoadDropdownData(&data);
    several.SetCheck(1, true);
    several.SetCheck(2, true);
    // The current item is moved away from 0 so that the jump back to the first item can be seen.
    several.setCurrentIndex(3);
    several.SetMultiSelect(false);
    EXPECT_EQ(several.CountChecked(), 0);
    EXPECT_EQ(several.currentIndex(), 0);
    EXPECT_EQ(several.GetWindowText(), "<not set>");

    CNBMultiSelectDropdownDataMenu one;
    one.LoadDropdownData(&data);
    one.SetCheck(2, true);
    one.SetMultiSelect(false);
    // A lone check survives the switch to single mode; only several at once are cleared.
    EXPECT_EQ(one.CountChecked(), 1);
}

// Compares SetChecksByIds with a plain loop over SetCheck, which serves as the definition of the
// right result. In single mode the order of the ids decides: 10 then 20 passes rows 0, 1 and 3 and
// ends at row 3, while 20 then 10 ends at row 0. The unknown id 99 leaves the check at row 2 alone
// unless clearFirst is set.
TEST_F(MultiSelectDropdownTest, ChecksByIdsMatchOneCallPerId) {
    struct Case {
        bool multiple;
        std::vector<int> before;
        std::vector<int32_t> ids;
        bool checked;
        bool clearFirst;
    } cases[] = {
        {true, {2}, {20, 99}, true, false},    {true, {2}, {20}, true, true},
        {true, {0, 1, 2}, {20}, false, false}, {true, {}, {}, true, false},
        {false, {2}, {10, 20}, true, false},   {false, {2}, {20, 10}, true, false},
        {false, {2}, {10}, false, false},      {false, {2}, {99}, true, false},
        {false, {2}, {99}, true, true},
    };
    for (const auto& [multiple, before, ids, checked, clearFirst] : cases) {
        CNBMultiSelectDropdownDataMenu batch;
        CNBMultiSelectDropdownDataMenu oneByOne;
        for (auto* control : {&batch, &oneByOne}) {
            control->LoadDropdownData(&data);
            // The mode comes before the checks, because switching to single mode with several
            // checked would clear them.
            control->SetMultiSelect(multiple);
            for (int row : before) {
                control->SetCheck(row, true);
            }
        }
        auto list = std::make_unique<CAdvDynamicArray>(4);
        for (int32_t id : ids) {
            list->AppendItem(static_cast<uint32_t>(id));
        }
        batch.SetChecksByIds(*list, checked, clearFirst);
        if (clearFirst) {
            // Does by hand what clearFirst asks of the batch call, before any id is applied.
            for (int i = 0; i < oneByOne.count(); ++i) {
                oneByOne.SetCheck(i, false);
            }
        }
        // SetCheck on every item whose entry has the id, id by id.
        for (int32_t id : ids) {
            for (int i = 0; i < oneByOne.count(); ++i) {
                // Carrier positions count from 1 and rows from 0, hence i + 1.
                if (data.GetItemId(i + 1) == id) {
                    oneByOne.SetCheck(i, checked);
                }
            }
        }
        for (int i = 0; i < batch.count(); ++i) {
            EXPECT_EQ(batch.IsChecked(i), oneByOne.IsChecked(i))
                << multiple << " row " << i << " first id " << (ids.empty() ? 0 : ids[0]);
        }
    }
}

// Ids are found through an index of the items: new items must not be
// checked through the old ones' places.
TEST_F(MultiSelectDropdownTest, ChecksByIdFollowNewItems) {
    // The lookup by id is used once before the reload, so that places of the old items are there
    // to go stale. Id 30 then moves from row 2 to row 0, and row 2 no longer exists.
    menu.SetCheckById(30, true);
    CNBDropdownData other;
    other.InsertItem(-1, 30, "C");
    other.InsertItem(-1, 40, "D");
    menu.LoadDropdownData(&other);
    menu.SetCheckById(40, true);
    menu.SetCheckById(30, true);
    EXPECT_EQ(Checked(), (std::vector<int>{0, 1}));
    menu.ResetContent();
    // After the reset, id 30 matches no item, and the call must neither check nor add anything.
    menu.SetCheckById(30, true);
    EXPECT_EQ(menu.count(), 0);
    EXPECT_EQ(menu.CountChecked(), 0);
}

TEST_F(MultiSelectDropdownTest, ClicksInTheOpenListToggleAndKeepItOpen) {
    int notified = 0;
    QObject::connect(&menu, &CNBMultiSelectDropdownDataMenu::selectionChanged,
                     [&notified] { ++notified; });
    menu.showPopup();
    ASSERT_TRUE(menu.view()->isVisible());
    EXPECT_EQ(CNBMultiSelectDropdownDataMenu::GetOpenControl(), &menu);

    ClickInList(1, QEvent::MouseButtonPress);
    ClickInList(1, QEvent::MouseButtonRelease);
    EXPECT_EQ(Checked(), (std::vector<int>{1}));
    EXPECT_TRUE(menu.view()->isVisible());
    ClickInList(2, QEvent::MouseButtonPress);
    ClickInList(2, QEvent::MouseButtonRelease);
    // The second click on row 1 takes its check away again, which leaves row 2 alone.
    ClickInList(1, QEvent::MouseButtonPress);
    ClickInList(1, QEvent::MouseButtonRelease);
    EXPECT_EQ(Checked(), (std::vector<int>{2}));
    // Three clicks of two events each give three signals, so a press and its release together
    // count once.
    EXPECT_EQ(notified, 3);
    EXPECT_EQ(menu.GetWindowText(), "C");

    // Space toggles the current item and goes no further.
    menu.view()->setCurrentIndex(menu.view()->model()->index(0, 0));
    QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QApplication::sendEvent(menu.view(), &space);
    EXPECT_EQ(Checked(), (std::vector<int>{0, 2}));
    EXPECT_TRUE(menu.view()->isVisible());
    // The combo's current item is never taken from the list.
    EXPECT_EQ(menu.currentIndex(), 0);

    menu.hidePopup();
    EXPECT_EQ(CNBMultiSelectDropdownDataMenu::GetOpenControl(), nullptr);
}

TEST_F(MultiSelectDropdownTest, ASingleModeClickChecksAndCloses) {
    menu.SetMultiSelect(false);
    menu.SetCheck(0, true);
    // A known current item, so that the last check can show that the click on row 2 did not move
    // it.
    menu.setCurrentIndex(0);
    menu.showPopup();
    ClickInList(2, QEvent::MouseButtonPress);
    ClickInList(2, QEvent::MouseButtonRelease);
    EXPECT_EQ(Checked(), (std::vector<int>{2}));
    EXPECT_FALSE(menu.view()->isVisible());
    EXPECT_EQ(menu.currentIndex(), 0);
}

// The control is deleted with its list still open and without hidePopup, so its destruction alone
// must clear the shared pointer that GetOpenControl returns. Otherwise that pointer would dangle.
TEST_F(MultiSelectDropdownTest, ADestroyedOpenControlIsForgotten) {
    auto* other = new CNBMultiSelectDropdownDataMenu;
    other->LoadDropdownData(&data);
    other->showPopup();
    EXPECT_EQ(CNBMultiSelectDropdownDataMenu::GetOpenControl(), other);
    delete other;
    EXPECT_EQ(CNBMultiSelectDropdownDataMenu::GetOpenControl(), nullptr);
}

}  // namespace

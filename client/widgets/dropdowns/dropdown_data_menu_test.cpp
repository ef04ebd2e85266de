// The pop-up and list box of a carrier: loading, selection, ids and the
// single-row operations.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include <QApplication>
#include <QKeyEvent>
#include <QWheelEvent>

#include "client/widgets/control_text.h"
#include "client/widgets/dropdowns/dropdown_data_list_box.h"
#include "client/widgets/dropdowns/dropdown_data_menu.h"
#include "client/widgets/dropdowns/id_text_model.h"
#include "common/test_support.h"
#include "model/fields/field_item_name.h"

namespace {

using Rows = std::vector<std::pair<int32_t, std::string>>;

// Index -1 appends, so the carrier holds the rows in the order given, and a repeated id stays a
// second item. The selection counts items from 1 and is set after the rows it refers to are in
// place.
void FillCarrier(CNBDropdownData& data, const Rows& rows, int32_t selection = -1) {
    for (const auto& [id, text] : rows) {
        data.InsertItem(-1, id, text.c_str());
    }
    data.SetSelection(selection);
}

// Reads the box back through its own accessors, so one comparison covers the ids, the texts and
// the order of the rows.
Rows RowsOf(const CNBDropdownDataListBox& box) {
    Rows rows;
    for (int32_t r = 0; r < box.GetCount(); ++r) {
        rows.emplace_back(box.GetItemId(r), box.GetItemText(r).GetText());
    }
    return rows;
}

// Reads through QComboBox's own calls: itemData defaults to Qt::UserRole, where the model answers
// with the id. The text is turned back into the carrier's byte string, so the result compares
// directly with the rows a carrier was filled from.
Rows RowsOf(const CNBDropdownDataMenu& menu) {
    Rows rows;
    for (int r = 0; r < menu.count(); ++r) {
        rows.emplace_back(menu.itemData(r).toInt(), NBFromQString(menu.itemText(r)).GetText());
    }
    return rows;
}

TEST(DropdownDataMenuTest, LoadsInCarrierOrderAndSelectsTheCarriersItem) {
    // Not sorted, texts in Windows-1252, the ids as item data.
    const Rows rows{{7, "zeta"}, {3, "Alpha"}, {9, "caf\xe9"}};
    // The carrier's selection counts from 1 and the combo's index from 0. Below 1 the first row is
    // taken, 3 becomes row 2, and 4 lies past the three items and so leaves the index at -1.
    struct Case {
        int32_t selection;
        int expected;
    } cases[] = {{0, 0}, {-1, 0}, {1, 0}, {3, 2}, {4, -1}};
    for (const auto& [selection, expected] : cases) {
        CNBDropdownData data;
        FillCarrier(data, rows, selection);
        CNBDropdownDataMenu menu;
        // Passes the second argument as true and expects the plain result, which shows that it has
        // no influence on the load.
        menu.LoadDropdownData(&data, true);
        EXPECT_EQ(RowsOf(menu), rows) << selection;
        EXPECT_EQ(menu.currentIndex(), expected) << selection;
    }
    CNBDropdownData data;
    FillCarrier(data, rows, 2);
    CNBDropdownDataMenu menu;
    menu.LoadDropdownData(&data);
    // Compares the decoded text itself. RowsOf converts back to bytes, so a mistake made the same
    // way in both directions would not show there.
    EXPECT_EQ(menu.itemText(2), QString::fromUtf8("caf\u00e9"));
    // Selection 2 is row 1, which carries id 3. The three numbers differ, so a mix-up of position,
    // row and id would fail here.
    EXPECT_EQ(menu.GetSelectedId(), 3);

    // An empty carrier empties the control and leaves nothing selected.
    CNBDropdownData empty;
    // The menu still holds three rows and a selection at this point, so the load has something to
    // clear.
    menu.LoadDropdownData(&empty);
    EXPECT_EQ(menu.count(), 0);
    EXPECT_EQ(menu.GetSelectedId(), -1);
}

TEST(DropdownDataMenuTest, SelectIdTakesTheFirstItemAndClearsOnAnUnknownId) {
    CNBDropdownData data;
    // Id 5 stands at rows 0 and 2 while the load selects row 1, so SelectId(5) has to move the
    // selection and has to choose between two rows.
    FillCarrier(data, {{5, "a"}, {6, "b"}, {5, "c"}}, 2);
    CNBDropdownDataMenu menu;
    menu.LoadDropdownData(&data);
    EXPECT_TRUE(menu.SelectId(5));
    EXPECT_EQ(menu.currentIndex(), 0);
    // FirstRowOfId gives -1 for an unknown id. SelectId hands that to setCurrentIndex, which
    // clears the selection, and so returns false.
    EXPECT_FALSE(menu.SelectId(42));
    EXPECT_EQ(menu.currentIndex(), -1);
    EXPECT_EQ(menu.GetSelectedId(), -1);

    // The id index follows rows added and removed through the combo's own API.
    menu.insertItem(0, QStringLiteral("new"), 42);
    // Id 42 was looked up in vain just above, so an answer kept from that look-up would fail here.
    EXPECT_TRUE(menu.SelectId(42));
    EXPECT_EQ(menu.currentIndex(), 0);
    // The rows are now 42, 5, 6, 5. Removing row 1 drops "a", and the first row with id 5 becomes
    // "c", which has moved to row 2.
    menu.removeItem(1);
    EXPECT_TRUE(menu.SelectId(5));
    EXPECT_EQ(menu.currentText(), QStringLiteral("c"));

    // Any combo's item data answers the same query.
    QComboBox plain;
    // Qt makes the first item added to an empty combo current, so id 11 is selected without a
    // further call.
    plain.addItem(QStringLiteral("x"), 11);
    EXPECT_EQ(CNBDropdownDataMenu::GetSelectedId(&plain), 11);
    plain.setCurrentIndex(-1);
    EXPECT_EQ(CNBDropdownDataMenu::GetSelectedId(&plain), -1);
}

// A list shown in place gives exactly the rows, selection, id look-ups and
// edits of a carrier copied from it.
TEST(DropdownDataMenuTest, BorrowedListActsAsTheCarrierCopiedFromIt) {
    // The lists cover no rows at all, a single row, and a mix with id 7 twice, a text outside
    // ASCII, and id 0 with an empty text.
    const Rows lists[] = {{}, {{4, "one"}}, {{7, "zeta"}, {3, "caf\xe9"}, {7, "again"}, {0, ""}}};
    for (const Rows& items : lists) {
        for (const bool lead : {false, true}) {
            // Declared before the menus and so destroyed after them. The borrowing model reads its
            // rows from this list and must not outlive it.
            CFieldItemNameList list(0, 0);
            CNBDropdownData data;
            for (size_t i = 0; i < items.size(); ++i) {
                const auto& [id, text] = items[i];
                list.AddNewItem(text.c_str(), static_cast<int32_t>(i + 1), id);
            }
            // List positions count from 1. The carrier is filled from the list and not from the
            // table, so both menus start from what the list really holds.
            for (ArrayIndexT i = 1; i <= list.GetCount(); ++i) {
                const CFieldItemName* item = list.GetItemNameAt(i);
                data.InsertItem(-1, item->GetRecordID(), item->GetName().GetText());
            }
            std::vector<CNBIdTextModel::Row> leadRows;
            if (lead) {
                // Carrier positions count from 1 as well, so this puts the lead item before the
                // others, where LoadBorrowedItems shows its lead rows.
                data.InsertItem(1, -1, "<lead>");
                leadRows.push_back({-1, QStringLiteral("<lead>")});
            }
            CNBDropdownDataMenu copied;
            copied.LoadDropdownData(&data);
            CNBDropdownDataMenu borrowed;
            borrowed.LoadBorrowedItems(std::move(leadRows), &list);
            const std::string what = std::to_string(items.size()) + (lead ? " lead" : "");
            // Stops the test when the rows differ, because the look-ups and edits below compare
            // the two menus row by row.
            ASSERT_EQ(RowsOf(borrowed), RowsOf(copied)) << what;
            // The carrier was given no selection, so both menus stand on row 0, or on -1 when
            // there is neither a lead nor an item.
            EXPECT_EQ(borrowed.currentIndex(), copied.currentIndex()) << what;
            // Holds for the empty list too: the model remembers which list it borrows even when
            // that list gives it no rows.
            EXPECT_EQ(borrowed.GetItemModel()->GetBorrowed(), &list) << what;
            // The ids take in the lead row's -1, the 0 that is a real id in the third list, the
            // repeated 7, and 42, which no row has yet. Without a lead, -1 is an unknown id and
            // clears the selection.
            for (const int32_t id : {-1, 0, 3, 4, 7, 42}) {
                EXPECT_EQ(borrowed.SelectId(id), copied.SelectId(id)) << what << " " << id;
                EXPECT_EQ(borrowed.currentIndex(), copied.currentIndex()) << what << " " << id;
                EXPECT_EQ(borrowed.currentText(), copied.currentText()) << what << " " << id;
            }
            // Edits through the combo take a copy first; the list stays as it was.
            for (CNBDropdownDataMenu* menu : {&copied, &borrowed}) {
                // Qt limits the insert position to the row count. With an empty list and no lead
                // the new row therefore lands at 0, the next call removes it, and the renaming
                // finds no row. With the single item "one" the new row goes to 1, moves up to 0
                // and is the one renamed, still with id 42.
                menu->insertItem(1, QStringLiteral("added"), 42);
                menu->removeItem(0);
                menu->setItemText(0, QStringLiteral("renamed"));
            }
            EXPECT_EQ(RowsOf(borrowed), RowsOf(copied)) << what;
            // Expected for the empty list as well, where the rows end up as they began: the first
            // edit alone ends the borrowing.
            EXPECT_EQ(borrowed.GetItemModel()->GetBorrowed(), nullptr) << what;
            EXPECT_EQ(borrowed.SelectId(42), copied.SelectId(42)) << what;
            EXPECT_EQ(list.GetCount(), static_cast<ArrayIndexT>(items.size())) << what;
        }
    }
}

TEST(DropdownDataMenuTest, TakeRowsMovesTheMarkedOutInOrderAndKeepsTheRest) {
    CFieldItemNameList list(0, 0);
    list.AddNewItem("three", 1, 3);
    list.AddNewItem("four", 2, 4);
    CNBDropdownDataMenu menu;
    menu.LoadBorrowedItems({{1, QStringLiteral("one")}, {2, QStringLiteral("two")}}, &list);
    // The rows are ids 1 and 2 from the lead, then 3 and 4 from the list. Looking up an id before
    // the take lets the checks below catch an answer left over from the old rows.
    ASSERT_EQ(menu.GetItemModel()->FirstRowOfId(4), 3);
    // Marks past the rows and a short mark list leave those rows alone.
    const std::vector<bool> marked = {false, true, false, true, true};
    // Marks rows 1 and 3, one from the lead and one from the borrowed list. The fifth mark has no
    // row behind it.
    const std::vector<CNBIdTextModel::Row> taken = menu.GetItemModel()->TakeRows(&marked);
    // The checks that follow index into the result, so a wrong size has to end the test here.
    ASSERT_EQ(taken.size(), 2u);
    EXPECT_EQ(taken[0].id, 2);
    EXPECT_EQ(taken[1].text, QStringLiteral("four"));
    EXPECT_EQ(RowsOf(menu), (Rows{{1, "one"}, {3, "three"}}));
    EXPECT_EQ(menu.GetItemModel()->FirstRowOfId(3), 1) << "the id index follows the rows";
    EXPECT_EQ(menu.GetItemModel()->FirstRowOfId(4), -1);
    EXPECT_EQ(list.GetCount(), 2) << "the borrowed list is copied, not edited";

    // Without a mark list the remaining rows, ids 1 and 3, are all taken.
    const std::vector<CNBIdTextModel::Row> rest = menu.GetItemModel()->TakeRows();
    EXPECT_EQ(rest.size(), 2u);
    EXPECT_EQ(menu.count(), 0);
}

TEST(DropdownDataMenuTest, CaseBlindOrderIsQtsOrder) {
    // Some pairs depend on the direction of folding: "[" lies between "Z" and "a" in code order,
    // so it sorts before a lower-cased "a" but after an upper-cased one. Others hold accents, a
    // combining mark, a sharp s next to "ss", and characters outside the 16-bit range.
    const std::pair<const char16_t*, const char16_t*> pairs[] = {
        {u"", u""},
        {u"", u"a"},
        {u"abc", u"ABC"},
        {u"abc", u"abd"},
        {u"Abc", u"abD"},
        {u"ab", u"abc"},
        {u"a_b", u"aZb"},
        {u"[", u"a"},
        {u"Z", u"a"},
        {u"Zoe", u"\u00c9mile"},
        {u"e\u0301", u"E"},
        {u"caf\u00e9", u"CAF\u00c9"},
        {u"caf\u00e9", u"cafz"},
        {u"\u00dfa", u"ssa"},
        {u"x\U0001F600", u"X\U0001F601"},
        {u"\u0130", u"i"},
    };
    for (const auto& [left, right] : pairs) {
        // Without a length fromUtf16 reads up to the terminating zero, so the empty literals give
        // empty strings.
        const QString a = QString::fromUtf16(left);
        const QString b = QString::fromUtf16(right);
        // The expected answer is taken from QString::compare at run time, so no order is written
        // down here that could drift from Qt's.
        EXPECT_EQ(NBTextBeforeIgnoringCase(a, b), a.compare(b, Qt::CaseInsensitive) < 0)
            << a.toStdString() << " / " << b.toStdString();
        // The reverse direction matters for equal texts: "abc" and "ABC" must give false both
        // ways, as a strict order for sorting requires.
        EXPECT_EQ(NBTextBeforeIgnoringCase(b, a), b.compare(a, Qt::CaseInsensitive) < 0)
            << b.toStdString() << " / " << a.toStdString();
    }
}

TEST(DropdownDataMenuTest, TypingSelectsByPrefixWithoutCase) {
    CNBDropdownData data;
    FillCarrier(data, {{1, "Apple"}, {2, "banana"}, {3, "Blueberry"}}, 1);
    CNBDropdownDataMenu menu;
    menu.LoadDropdownData(&data);
    // One event carries both letters. "b" alone would already fit "banana", while "bl" fits only
    // "Blueberry", and a single event does not depend on the time Qt allows between two
    // keystrokes.
    QKeyEvent key(QEvent::KeyPress, Qt::Key_B, Qt::NoModifier, QStringLiteral("bl"));
    QApplication::sendEvent(&menu, &key);
    EXPECT_EQ(menu.GetSelectedId(), 3);
}

TEST(DropdownDataMenuTest, WheelChangesTheSelectionOnlyWhileEnabled) {
    CNBDropdownData data;
    FillCarrier(data, {{1, "a"}, {2, "b"}, {3, "c"}}, 1);
    CNBDropdownDataMenu menu;
    menu.resize(120, 24);
    menu.LoadDropdownData(&data);
    auto wheel = [&menu] {
        // A vertical angle of -120 is one notch towards the user, which moves a combo to its next
        // item. The position lies inside the 120 by 24 control.
        QWheelEvent event(QPointF(10, 10), menu.mapToGlobal(QPointF(10, 10)), QPoint(),
                          QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&menu, &event);
        return event.isAccepted();
    };
    menu.SetMouseWheelEnabled(false);
    // The disabled wheel must still accept the event, since Qt would otherwise pass it on to the
    // parent, which might scroll.
    EXPECT_TRUE(wheel());
    EXPECT_EQ(menu.currentIndex(), 0);
    menu.SetMouseWheelEnabled(true);
    wheel();
    EXPECT_EQ(menu.currentIndex(), 1);
}

TEST(DropdownDataMenuTest, FitDropHeightShowsEveryItemAsFarAsTheParentAllows) {
    CNBDropdownData data;
    for (int32_t i = 1; i <= 30; ++i) {
        data.InsertItem(-1, i, "item");
    }
    QWidget tall;
    // The parent leaves 2000 - 24 = 1976 pixels, and thirty rows of height h need 24 + 30h + 8.
    // The limit stays out of play up to a row height of 64.
    tall.resize(300, 2000);
    auto* menu = new CNBDropdownDataMenu(&tall);
    menu->setGeometry(10, 10, 120, 24);
    menu->LoadDropdownData(&data);
    menu->FitDropHeight();
    EXPECT_EQ(menu->maxVisibleItems(), 30);
    // Fitting changes only the number of visible items; the closed control keeps its place and
    // size.
    EXPECT_EQ(menu->geometry(), QRect(10, 10, 120, 24));

    QWidget low;
    // Here 124 - 24 = 100 pixels remain, of which the field takes 24 and the edges 8. The other 68
    // hold four rows of 17 pixels, for example.
    low.resize(300, 124);
    auto* limited = new CNBDropdownDataMenu(&low);
    limited->setGeometry(10, 10, 120, 24);
    limited->LoadDropdownData(&data);
    limited->FitDropHeight();
    // The row height depends on font and style, so the test checks bounds and not an exact count.
    EXPECT_GE(limited->maxVisibleItems(), 1);
    EXPECT_LT(limited->maxVisibleItems(), 30);
}

// The hint never grows with the items' texts: it is what a combo that does
// not measure its contents asks for, editable or not.
TEST(DropdownDataMenuTest, SizeHintIgnoresTheTextsOfTheItems) {
    CNBDropdownData data;
    data.InsertItem(-1, 1, "a text far wider than any pop-up of a dialog would ever be");
    for (const bool editable : {false, true}) {
        SCOPED_TRACE(editable);
        CNBDropdownDataMenu menu;
        menu.setEditable(editable);
        menu.LoadDropdownData(&data);
        QComboBox plain;
        plain.setEditable(editable);
        // This policy gives Qt's own version of the hint that sizeHint computes by hand, so the
        // comparison shows when the two part.
        plain.setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        plain.addItem(menu.itemText(0));
        EXPECT_EQ(menu.sizeHint(), plain.sizeHint());
        EXPECT_EQ(menu.minimumSizeHint(), plain.minimumSizeHint());
        // Equal hints alone would also come out if both combos measured the text, so the width
        // must stay below that of the text.
        EXPECT_LT(menu.sizeHint().width(), menu.fontMetrics().horizontalAdvance(menu.itemText(0)));
    }
}

TEST(DropdownDataListBoxTest, LoadsWithSkipFirstAndExcludedIds) {
    CNBDropdownData data;
    FillCarrier(data, {{0, "<none>"}, {1, "a"}, {2, "b"}, {3, "c"}, {2, "b again"}});
    // Id 2 is in the carrier twice and both rows must go; 99 is in no row and must do no harm. The
    // box keeps the pointer, so the list is declared before it.
    const auto excluded = NBIdArray({2, 99});
    struct Case {
        bool skipFirst;
        bool exclude;
        Rows expected;
    } cases[] = {
        {false, false, {{0, "<none>"}, {1, "a"}, {2, "b"}, {3, "c"}, {2, "b again"}}},
        {true, false, {{1, "a"}, {2, "b"}, {3, "c"}, {2, "b again"}}},
        {false, true, {{0, "<none>"}, {1, "a"}, {3, "c"}}},
        {true, true, {{1, "a"}, {3, "c"}}},
    };
    for (const auto& [skipFirst, exclude, expected] : cases) {
        CNBDropdownDataListBox box;
        // The setter only stores the flag and the load reads it, so it has to come first. What is
        // skipped is the first item by position, whatever its id.
        box.SetSkipFirst(skipFirst);
        // The excluded ids are passed in all four cases, so the rows that stay while exclude is
        // false show that the flag decides and not the pointer.
        box.SetDropdownData(&data, excluded.get(), exclude);
        EXPECT_EQ(RowsOf(box), expected) << skipFirst << exclude;
        EXPECT_EQ(box.GetDropdownData(), &data);
    }

    // An empty carrier is remembered but leaves the rows as they were.
    CNBDropdownDataListBox box;
    box.LoadDropdownData(&data);
    CNBDropdownData empty;
    box.LoadDropdownData(&empty);
    // The five rows of the earlier load remain although the remembered carrier is now the empty
    // one.
    EXPECT_EQ(box.GetCount(), 5);
    EXPECT_EQ(box.GetDropdownData(), &empty);
}

TEST(DropdownDataListBoxTest, LoadIdListTakesTheCarriersTextForEachId) {
    // Id 2 twice: the carrier's look-up answers its last item.
    CNBDropdownData data;
    FillCarrier(data, {{1, "a"}, {2, "first b"}, {3, "c"}, {2, "last b"}});
    CNBString expected;
    ASSERT_TRUE(data.GetTextForId(2, expected));

    CNBDropdownDataListBox box;
    const auto ids = NBIdArray({3, 2, 77, 1});
    box.LoadIdList(&data, ids.get());
    EXPECT_EQ(RowsOf(box), (Rows{{3, "c"}, {2, expected.GetText()}, {77, ""}, {1, "a"}}));

    // Skipping applies to the first id of the list, here 3, and not to the carrier's first item,
    // so id 1 keeps its row.
    box.SetSkipFirst(true);
    box.LoadIdList(&data, ids.get());
    EXPECT_EQ(RowsOf(box), (Rows{{2, "last b"}, {77, ""}, {1, "a"}}));

    const auto none = NBIdArray({});
    box.LoadIdList(&data, none.get());
    // The three rows of the load before are still there, since an empty list does not clear the
    // box.
    EXPECT_EQ(box.GetCount(), 3);
}

TEST(DropdownDataListBoxTest, SingleRowsByIndexAndById) {
    CNBDropdownDataListBox box;
    box.AddItem(10, "ten");
    box.AddItem(30, "thirty");
    box.InsertItem(1, 20, "twenty");
    box.InsertItem(-1, 40, "forty");
    // Index 9 lies past the four rows, and -2 below is negative without being the -1 that appends.
    // Neither may add a row.
    box.InsertItem(9, 99, "nowhere");
    box.InsertItem(-2, 99, "nowhere");
    EXPECT_EQ(RowsOf(box), (Rows{{10, "ten"}, {20, "twenty"}, {30, "thirty"}, {40, "forty"}}));

    box.AddItem(20, "twenty again");
    // Two rows now have id 20. Only the first goes, and the one added last stays at the end.
    box.RemoveItemById(20);
    box.RemoveItemById(55);
    EXPECT_EQ(RowsOf(box),
              (Rows{{10, "ten"}, {30, "thirty"}, {40, "forty"}, {20, "twenty again"}}));
}

TEST(DropdownDataListBoxTest, InsertItemByDataKeepsRowsInIdOrder) {
    struct Case {
        std::vector<int32_t> present;
        int32_t id;
        std::vector<int32_t> expected;
    } cases[] = {
        {{}, 5, {5}},
        {{10, 20, 30}, 25, {10, 20, 25, 30}},
        {{10, 20, 30}, 5, {5, 10, 20, 30}},
        {{10, 20, 30}, 35, {10, 20, 30, 35}},
        {{10, 20, 30}, 20, {10, 20, 20, 30}},
    };
    for (const auto& [present, id, expected] : cases) {
        CNBDropdownDataListBox box;
        for (int32_t p : present) {
            // Added in ascending order, which InsertItemByData relies on to find its place.
            box.AddItem(p, "p");
        }
        // 25 goes after 20, the last smaller id; 5 has no smaller one and goes first; 35 goes to
        // the end. For an id already present only the sequence of ids is compared, which is the
        // same on either side of the old row.
        box.InsertItemByData(id, "new");
        std::vector<int32_t> ids;
        for (int32_t r = 0; r < box.GetCount(); ++r) {
            ids.push_back(box.GetItemId(r));
        }
        EXPECT_EQ(ids, expected) << id;
    }
}

TEST(DropdownDataListBoxTest, SelectionQueries) {
    CNBDropdownData data;
    FillCarrier(data, {{1, "a"}, {2, "b"}, {3, "c"}});
    CNBDropdownDataListBox box;
    box.setSelectionMode(QAbstractItemView::MultiSelection);
    box.LoadDropdownData(&data);
    EXPECT_FALSE(box.HasSelection());
    // The model counts rows from 0 and IsItemSelected from 1, so rows 0 and 2 are items 1 and 3
    // below.
    box.selectionModel()->select(box.model()->index(0, 0), QItemSelectionModel::Select);
    box.selectionModel()->select(box.model()->index(2, 0), QItemSelectionModel::Select);
    EXPECT_TRUE(box.HasSelection());
    EXPECT_TRUE(box.IsItemSelected(1));
    EXPECT_FALSE(box.IsItemSelected(2));
    EXPECT_TRUE(box.IsItemSelected(3));
    // 0 and 4 lie just outside the three items and answer false.
    EXPECT_FALSE(box.IsItemSelected(0));
    EXPECT_FALSE(box.IsItemSelected(4));
    box.ClearSelection();
    EXPECT_FALSE(box.HasSelection());
    EXPECT_FALSE(box.IsItemSelected(1));
}

}  // namespace

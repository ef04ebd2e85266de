// The owner-drawn list: selection by index and by item data, the looks of
// its rows on screen, the divider double-click and the header's sort mark;
// the plain list's divider rule.

#include "client/widgets/lists/custom_list_ctrl.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>

#include <QImage>

#include "client/widgets/message_box_recorder.h"
#include "client/widgets/widget_test_input.h"

namespace {

// Rows "row 0".."row n-1" with item data 100 + row.
void FillRows(CNBReportView& list, int32_t rows, int32_t columns = 1) {
    // Starts after the columns already there, so a caller's own columns stay. With 0 rows and 3
    // columns it adds just the columns.
    for (int32_t c = list.GetColumnCount(); c < columns; ++c) {
        list.InsertColumn(c, c == 0 ? "Name" : "Other", kListFormatLeft, 80);
    }
    for (int32_t row = 0; row < rows; ++row) {
        CNBString text("row ");
        text.AppendInt(row);
        list.InsertItem(row, text.GetText());
        list.SetItemData(row, static_cast<ListValue>(100 + row));
    }
}

// Asks row by row, so the result is ascending whatever order the rows were selected in.
std::vector<int32_t> SelectedRows(const CCustomListCtrl& list) {
    std::vector<int32_t> rows;
    for (int32_t row = 0; row < list.GetItemCount(); ++row) {
        if (list.selectionModel()->isRowSelected(row, QModelIndex())) {
            rows.push_back(row);
        }
    }
    return rows;
}

// Copies into a vector, which the expectations can compare and print; LList positions run from 1
// to the count.
std::vector<ListValue> Values(const LList& list) {
    std::vector<ListValue> values;
    for (ArrayIndexT i = 1; i <= list.GetCount(); ++i) {
        values.push_back(list.ValueAt(i));
    }
    return values;
}

TEST(CustomListSelection, SelectItemClampsToTheLastRowAndIgnoresOtherNegatives) {
    struct Case {
        int32_t index;
        std::vector<int32_t> selected;
    };
    // With four rows the last is 3: -2, 4 and 9 all land there, -1 and -7 select nothing, and 0
    // and 2 are taken as they are.
    const Case cases[] = {{-2, {3}}, {4 + 5, {3}}, {4, {3}}, {-1, {}},
                          {-7, {}},  {0, {0}},     {2, {2}}};
    for (const Case& c : cases) {
        CCustomListCtrl list;
        FillRows(list, 4);
        // Making row 1 current can also select it, so the selection is cleared afterwards. Row 1
        // stays current, which is what shows whether SelectItem moves it.
        list.setCurrentIndex(list.Model().index(1, 0));
        list.selectionModel()->clearSelection();
        list.SelectItem(c.index);
        EXPECT_EQ(SelectedRows(list), c.selected) << "index " << c.index;
        EXPECT_EQ(list.currentIndex().row(), 1) << "the focus row moved for " << c.index;
    }
    // Without rows there is no last row to clamp to, so both calls must leave the selection empty.
    CCustomListCtrl empty;
    empty.InsertColumn(0, "Name");
    empty.SelectItem(-2);
    empty.SelectItem(0);
    EXPECT_EQ(empty.GetSelectedIndex(), -1);
}

TEST(CustomListSelection, SelectedDataAppendsInRowOrderAndAnswersTheWholeCount) {
    CCustomListCtrl list;
    FillRows(list, 5);
    // Selected out of order on purpose: only a sorted result gives 100, 102, 103 below.
    for (const int32_t row : {3, 0, 2}) {
        list.SelectItem(row);
    }
    LList values;
    // The two values put in first must stay in front, and the answer counts them too: 2 + 3 = 5.
    values.AppendItem(7);
    values.AppendItem(8);
    EXPECT_EQ(list.GetSelectedItemData(values), 5u);
    EXPECT_EQ(Values(values), (std::vector<ListValue>{7, 8, 100, 102, 103}));
    EXPECT_EQ(list.GetSelectedIndex(), 0);
    // Row 0 is the first selected one, so its data 100 is answered and not the default 99.
    EXPECT_EQ(list.GetSelectedData(99), 100u);
}

TEST(CustomListSelection, OnlyTheFirstSelectedQueryComplains) {
    CCustomListCtrl list;
    FillRows(list, 3);
    CNBMessageBoxRecorder boxes;
    // Starts at 5 to show that a failed query overwrites the caller's value with -1.
    int32_t index = 5;
    EXPECT_FALSE(list.GetFirstSelectedItem(index));
    EXPECT_EQ(index, -1);
    EXPECT_TRUE(boxes.Boxes().empty());
    EXPECT_EQ(list.GetSelectedIndex(), -1);
    EXPECT_EQ(list.GetSelectedData(42), 42u);

    EXPECT_FALSE(list.GetFirstSelectedItem(index, true));
    EXPECT_FALSE(list.GetFirstSelectedItem(index, true, "Pick a state first."));
    ASSERT_EQ(boxes.Boxes().size(), 2u);
    EXPECT_EQ(boxes.Texts()[0], CCustomListCtrl::kNoSelectionMessage);
    EXPECT_EQ(boxes.Boxes()[0].style, kMbOk | kMbIconExclamation);
    EXPECT_EQ(boxes.Texts()[1], "Pick a state first.");

    // With a row selected, complain makes no difference: the count of boxes stays at 2.
    list.SelectItem(2);
    EXPECT_TRUE(list.GetFirstSelectedItem(index, true));
    EXPECT_EQ(index, 2);
    EXPECT_EQ(boxes.Boxes().size(), 2u);
}

// A list that owns its records deletes them with the row.
class OwningList : public CCustomListCtrl {
public:
    // Notes the value before the base looks for its row, so a value that matches no row is
    // recorded as well.
    bool DeleteItemByData(ListValue data) override {
        m_deleted.push_back(data);
        return CCustomListCtrl::DeleteItemByData(data);
    }
    std::vector<ListValue> m_deleted;
};

TEST(CustomListData, OperationsByDataGoThroughTheDerivedDelete) {
    OwningList list;
    FillRows(list, 5);
    list.SetItemData(4, 101);  // a second row with the same data
    // Rows 1 and 4 now both carry 101, and the search answers the upper one.
    EXPECT_EQ(list.FindItemByData(101), 1);
    EXPECT_EQ(list.FindItemByData(555), -1);

    EXPECT_FALSE(list.SelectItemByData(555));
    EXPECT_EQ(list.GetSelectedIndex(), -1);
    LList pick;
    pick.AppendItem(103);
    // Matches no row and stands between two that do, so the test shows that a miss does not stop
    // the rest.
    pick.AppendItem(555);
    pick.AppendItem(101);
    list.SelectItemsByData(pick);
    EXPECT_EQ(SelectedRows(list), (std::vector<int32_t>{1, 3}));

    // The values come back in row order, 101 then 103, not in the order they were picked. Each
    // delete removes one row, so the second row with 101 stays.
    EXPECT_EQ(list.RemoveSelectedRows(), 2);
    EXPECT_EQ(list.m_deleted, (std::vector<ListValue>{101, 103}));
    ASSERT_EQ(list.GetItemCount(), 3);
    // Rows 0, 2 and 4 are left, now at 0, 1 and 2; the last still carries 101.
    EXPECT_EQ(list.GetItemText(1, 0), CNBString("row 2"));
    EXPECT_EQ(list.GetItemData(2), 101u);

    LList gone;
    gone.AppendItem(555);
    gone.AppendItem(100);
    // 555 has no row and is not counted, so only the row with 100 goes and two of three remain.
    EXPECT_EQ(list.DeleteItemsByData(gone), 1);
    EXPECT_FALSE(list.DeleteItemByData(555));
    EXPECT_EQ(list.GetItemCount(), 2);
}

// Rows in every look, painted without antialiasing so that each text pixel
// is exactly the look's colour.
class LookList : public CCustomListCtrl {
public:
    // The looks repeat every five rows. Disabled comes twice so that one such row can be selected
    // and the other left plain.
    EListRowLook RowLook(int32_t row) const override {
        static const EListRowLook looks[] = {EListRowLook::kNormal, EListRowLook::kDisabled,
                                             EListRowLook::kWarning, EListRowLook::kDisabled,
                                             EListRowLook::kHidden};
        return looks[row % 5];
    }
};

// Alpha is forced to opaque so that the pixels compare equal to QColor::rgb(), which is opaque
// too.
std::set<QRgb> ColoursIn(const QImage& image, const QRect& rect) {
    std::set<QRgb> colours;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x) {
            colours.insert(image.pixel(x, y) | 0xFF000000u);
        }
    }
    return colours;
}

TEST(CustomListPaint, GreyAndRedRowsComeOutInTheirColours) {
    LookList list;
    QFont font(QStringLiteral("DejaVu Sans"), 9);
    font.setStyleStrategy(QFont::NoAntialias);
    list.setFont(font);
    list.setFixedSize(300, 200);
    list.InsertColumn(0, "Name", kListFormatLeft, 120);
    list.InsertColumn(1, "Count", kListFormatRight, 80);
    for (int32_t row = 0; row < 5; ++row) {
        list.InsertItem(row, "MMMM WWWW");
        list.SetItemText(row, 1, "88");
    }
    list.SelectItem(3);  // a disabled row that is selected shows the selection colours
    nb_widget_input::ShowNow(&list);
    // Only the viewport is grabbed, without the header, because visualRect answers in viewport
    // coordinates.
    const QImage image = list.viewport()->grab().toImage();

    const QPalette palette = list.palette();
    const QRgb base = palette.color(QPalette::Base).rgb();
    const QRgb highlight = palette.color(QPalette::Highlight).rgb();
    // One set for each row from 0 to 4. The sets must match exactly, so a stray colour fails as
    // well as a missing one; the hidden row may show only its background.
    const std::vector<std::set<QRgb>> expected = {
        {base, palette.color(QPalette::Text).rgb()},
        {base, list.DisabledTextColour().rgb()},
        {base, qRgb(255, 0, 0)},
        {highlight, palette.color(QPalette::HighlightedText).rgb()},
        {base},
    };
    // If grey and normal text were the same colour, the check of row 1 would prove nothing.
    ASSERT_NE(list.DisabledTextColour().rgb(), palette.color(QPalette::Text).rgb());
    for (int32_t row = 0; row < 5; ++row) {
        QRect rect = list.visualRect(list.Model().index(row, 0));
        // visualRect covers just the first cell. The columns take 200 of the list's 300, so
        // widening to the whole image also checks the fill past the last column.
        rect.setLeft(0);
        rect.setRight(image.width() - 1);
        EXPECT_EQ(ColoursIn(image, rect), expected[static_cast<size_t>(row)]) << "row " << row;
    }
}

// Shows a list of 20 rows in a viewport of a few, with the widest text of
// the first column in a row outside the page.
class DividerFixture : public ::testing::Test {
protected:
    void SetUp() override {
        m_list.setFixedSize(320, 120);
        m_list.InsertColumn(0, "Name", kListFormatLeft, 60);
        m_list.InsertColumn(1, "Last", kListFormatLeft, 60);
        for (int32_t row = 0; row < 20; ++row) {
            m_list.InsertItem(row, row == 1 ? "a visible longer name" : "short");
        }
        m_list.SetItemText(15, 0, "a name far below the visible page, longest of all");
        nb_widget_input::ShowNow(&m_list);
    }

    // Aims one pixel inside the column's right edge, where the header takes a press as meant for
    // the divider. The list widens its column only while painting, so grab() forces a paint before
    // the test reads the width.
    void DoubleClickDivider(int32_t column) {
        QHeaderView* header = m_list.header();
        const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) - 1,
                        header->height() / 2);
        nb_widget_input::DoubleClick(header->viewport(), at);
        m_list.grab();
    }

    int32_t Width(const char* text) const { return m_list.fontMetrics().horizontalAdvance(text); }

    CCustomListCtrl m_list;
};

TEST_F(DividerFixture, DoubleClickWidensToTheWidestVisibleTextOnly) {
    // Row 15 holds the longest text and must lie below the page, or it would count as visible and
    // change the expected width.
    ASSERT_LT(m_list.GetCountPerPage(), 15);
    DoubleClickDivider(0);
    EXPECT_EQ(m_list.GetColumnWidth(0), Width("a visible longer name") + 6);
    EXPECT_EQ(m_list.GetColumnWidth(1), 60);
}

TEST_F(DividerFixture, DoubleClickNeverNarrows) {
    m_list.SetColumnWidth(0, 400);
    DoubleClickDivider(0);
    EXPECT_EQ(m_list.GetColumnWidth(0), 400);
}

TEST_F(DividerFixture, DoubleClickFitsTheHeaderTextWithItsSortMark) {
    // The cells of this column were given no text, so the heading decides the width, and the
    // expected text includes the sort mark.
    m_list.Model().SetHeading(1, "A heading wider than its cells");
    m_list.Header().m_nSortColumn = 1;
    DoubleClickDivider(1);
    EXPECT_EQ(m_list.GetColumnWidth(1), Width("A heading wider than its cells '") + 6);
}

TEST(CustomListHeader, OnlyTheSortColumnCarriesTheMark) {
    CCustomListCtrl list;
    FillRows(list, 0, 3);
    EXPECT_EQ(list.Header().m_nSortColumn, -1);
    EXPECT_EQ(list.Header().ItemText(0), QStringLiteral("Name"));
    EXPECT_EQ(list.Header().ItemText(1), QStringLiteral("Other"));
    list.Header().m_nSortColumn = 1;
    EXPECT_EQ(list.Header().ItemText(0), QStringLiteral("Name"));
    EXPECT_EQ(list.Header().ItemText(1), QStringLiteral("Other '"));
    // There are three columns, so 7 is out of range and gives an empty text.
    EXPECT_EQ(list.Header().ItemText(7), QString());
}

TEST(CustomListFit, LastColumnFitsEveryRowFirstIncludedAndNeverNarrows) {
    CCustomListCtrl list;
    // A height of 60 shows only a few of the 40 rows, while the fit has to take in all of them.
    list.setFixedSize(200, 60);
    list.InsertColumn(0, "Name", kListFormatLeft, 50);
    list.InsertColumn(1, "Notes", kListFormatLeft, 30);
    list.InsertItem(0, "x");
    list.SetItemText(0, 1, "the first row holds the widest note");
    for (int32_t row = 1; row < 40; ++row) {
        list.InsertItem(row, "x");
        list.SetItemText(row, 1, "note");
    }
    list.SubclassHeader();
    // The cell's text starts 2 in: the column holds that too, or the text
    // is painted cut.
    const int32_t widest =
        list.fontMetrics().horizontalAdvance("the first row holds the widest note") + 2;
    EXPECT_EQ(list.GetColumnWidth(1), widest);
    list.SetItemText(0, 1, "n");
    // The widest note is gone and the column stands 40 wider than it needed; a second fit must
    // leave it alone.
    list.SetColumnWidth(1, widest + 40);
    list.FitLastColumn();
    EXPECT_EQ(list.GetColumnWidth(1), widest + 40);
    EXPECT_EQ(list.GetColumnWidth(0), 50);

    // Fewer characters can still be wider; repeated texts change nothing.
    list.DeleteAllItems();
    // Starts from 1 so that the width checked below can only come from the fit.
    list.SetColumnWidth(1, 1);
    // Twelve narrow letters come before seven wide ones, so a fit that skipped texts just for
    // having fewer characters would end too narrow. Each note appears twice to cover the path for
    // texts already measured.
    for (const char* note : {"iiiiiiiiiiii", "WWWWWWW", "iiiiiiiiiiii", "WWWWWWW"}) {
        list.SetItemText(list.InsertItem(list.GetItemCount(), "x"), 1, note);
    }
    list.FitLastColumn();
    const QFontMetrics metrics = list.fontMetrics();
    ASSERT_GT(metrics.horizontalAdvance("WWWWWWW"), metrics.horizontalAdvance("iiiiiiiiiiii"));
    EXPECT_EQ(list.GetColumnWidth(1), metrics.horizontalAdvance("WWWWWWW") + 2);
}

TEST(PlainList, DividerDoubleClickFitsHeadingAndCellsPlusTwelve) {
    CNBListCtrl list;
    list.setFixedSize(300, 100);
    list.InsertColumn(0, "", kListFormatLeft, 90);
    list.InsertColumn(1, "Heading", kListFormatLeft, 90);
    nb_widget_input::ShowNow(&list);
    QHeaderView* header = list.header();
    // The first section starts at 0, so its size less 1 is a point just inside its divider. With
    // an empty heading and no rows the column shrinks from 90 to the bare margin of 12.
    nb_widget_input::DoubleClick(header->viewport(),
                                 QPoint(header->sectionSize(0) - 1, header->height() / 2));
    EXPECT_EQ(list.GetColumnWidth(0), 12);

    list.InsertItem(0, "");
    list.SetItemText(0, 1, "a cell wider than the heading");
    // Called directly, since the click above has already shown that the signal reaches this
    // handler.
    list.OnDividerDblClick(1);
    EXPECT_EQ(list.GetColumnWidth(1),
              list.fontMetrics().horizontalAdvance("a cell wider than the heading") + 12);
}

}  // namespace

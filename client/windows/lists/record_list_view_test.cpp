/*
 * Runs the record list control against an in-memory document and checks what its columns, sorting,
 * selection, column menu and keys leave behind. A project description gives the display settings,
 * the test document holds those settings and the rows, and attaching ties the control to both.
 * Most changes are then read back from several places that must agree: the control, its header,
 * the settings and the record list. Rows count from 1 in the control and from 0 in the Qt model.
 * Columns count from 1 for widths and column commands, but from 0 for sort marks, cell texts and
 * header sections. A control whose settings were changed still carries a flag for that when it
 * goes, so the fixtures clear it first.
 */
#include "client/windows/lists/record_list_view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QMenu>
#include <QPixmap>
#include <QScrollBar>
#include <QTest>

#include "client/shell/frame/command_table.h"
#include "client/widgets/message_box_recorder.h"
#include "client/windows/lists/record_header_ctrl.h"
#include "client/windows/lists/record_list_model.h"
#include "client/windows/lists/record_list_test_fixture.h"
#include "common/adv_dynamic_array.h"
#include "model/items/record_identifier.h"

namespace {

using namespace nb_list_window_test;

// A kind whose list has no fixed first column, so its first settings column is list column 0.
// Tests use it where the offset of an issue list would get in the way.
const int32_t kScfg = NBKindCode("scfg");

// The array counts from 1, so the loop runs up to and including GetCount(). An empty array gives
// an empty vector.
std::vector<int32_t> Values(const CAdvDynamicArray& array) {
    std::vector<int32_t> values;
    for (ArrayIndexT at = 1; at <= array.GetCount(); ++at) {
        values.push_back(array.GetValue(at));
    }
    return values;
}

// Replaces whatever the array held. The ids go through an unsigned 32-bit type first, so a
// negative id keeps its 32-bit pattern instead of being sign-extended should the array's value
// type be wider.
void SetIds(CAdvDynamicArray& array, std::initializer_list<int32_t> ids) {
    array.RemoveAllItems();
    for (const int32_t id : ids) {
        array.AppendItem(static_cast<ListValue>(static_cast<uint32_t>(id)));
    }
}

// Reads the ids in the record list's present order, which is how the tests see what a sort did.
// The outputs not asked for are passed as null.
std::vector<int32_t> RowIds(const CRecordListView& list) {
    std::vector<int32_t> ids;
    for (int32_t row = 1; row <= list.GetRowCount(); ++row) {
        int32_t id = 0;
        list.GetRecordList()->GetRowInfo(row, &id, nullptr, nullptr, nullptr, nullptr);
        ids.push_back(id);
    }
    return ids;
}

// Takes a field's name from the document's own lookup, so the expected headings follow the names
// the control itself should be using.
std::string FieldName(CDBDoc& doc, int32_t kind, int32_t field) {
    CNBString name;
    doc.GetLookup()->GetFieldName(kind, field, name, false);
    return name.GetText();
}

// The texts give each sort its own order. The first text belongs to field 3 and sorts to ids 2, 1,
// 3 (Alpha, Beta, Gamma); the second belongs to field 2 and sorts to 1, 3, 2 (x, y, z). The order
// as loaded is 1, 2, 3.
const std::vector<ListRow> kThreeRows = {
    {1, {"Beta", "x"}}, {2, {"Alpha", "z"}}, {3, {"Gamma", "y"}}};

// A list control shown in a window that counts what it hears.
struct ListFixture {
    // The rows are put into the document before the control is attached to it, and the window
    // knows the document before it becomes the control's owner.
    explicit ListFixture(const ListProject& project = {}, int32_t kind = kItemKindDefect,
                         const std::vector<ListRow>& rows = kThreeRows)
        : doc(project, kind) {
        doc.PutList(kind, rows);
        doc.Attach(list, kind);
        window.UseDocument(doc.Doc(), kind);
        list.SetOwningWindow(&window);
        list.resize(600, 300);
    }
    ~ListFixture() {
        // Nothing of a test's sorting goes to a server.
        list.SetDisplaySettingsChanged(false);
    }

    // Members are destroyed in reverse order: the control first, then the window it points to,
    // then the document both use. Reordering them would leave the control with dangling pointers
    // while it is being destroyed.
    NBListTestDocument doc;
    NBCountingListWindow window;
    CRecordListView list;
};

// The settings columns land behind the fixed one in the order given, and each one's x is the sum
// of the widths before it: 28, then 28 + 100 = 128, then 128 + 64 = 192, then 192 + 80 = 272. The
// 64 stands for the width of 19, which is too small to keep.
TEST(RecordListView, BuildColumnsFollowsTheDisplaySettings) {
    // A field the list lacks and a width below 0 are taken as they come.
    ListFixture f(ListProject().Columns({{3, 100}, {2, 19}, {0, 80}, {9999, -5}}).Primary(2));
    const std::vector<CRecordListColumn>& columns = f.list.GetColumns();
    ASSERT_EQ(columns.size(), 5u);
    // The fixed first column of an issue list.
    EXPECT_EQ(columns[0].m_nFieldKey, -1);
    // The fixed column stands for no field, hence the key of -1. Its minimum equals its starting
    // width, so it can be widened but not narrowed.
    EXPECT_EQ(columns[0].m_nSortKey, 0);
    EXPECT_EQ(columns[0].m_nWidth, 28);
    EXPECT_EQ(columns[0].m_nMinWidth, 28);
    EXPECT_EQ(columns[0].m_nFlags, 1);
    EXPECT_EQ(columns[0].m_strHeading, "");
    struct Case {
        int32_t key;
        int16_t width;
        int16_t x;
        std::string heading;
    };
    // Field 0 is a column with no field chosen yet and reads as "<not set>". Field 9999 still gets
    // a column, but its cells stay empty.
    const Case cases[] = {{3, 100, 28, FieldName(f.doc.Doc(), kItemKindDefect, 3)},
                          {2, 64, 128, FieldName(f.doc.Doc(), kItemKindDefect, 2)},
                          {0, 80, 192, "<not set>"},
                          {9999, 64, 272, FieldName(f.doc.Doc(), kItemKindDefect, 9999)}};
    for (size_t at = 0; at < std::size(cases); ++at) {
        SCOPED_TRACE(at);
        const CRecordListColumn& column = columns[at + 1];
        EXPECT_EQ(column.m_nFieldKey, cases[at].key);
        EXPECT_EQ(column.m_nSortKey, cases[at].key);
        EXPECT_EQ(column.m_nWidth, cases[at].width) << "widths under 20 become 64";
        EXPECT_EQ(column.m_nMinWidth, 20);
        EXPECT_EQ(column.m_nMaxWidth, 400);
        EXPECT_EQ(column.m_nFormat, 129);
        EXPECT_EQ(column.m_nX, cases[at].x);
        EXPECT_EQ(column.m_strHeading, cases[at].heading);
        // The header keeps section sizes of its own, so they are checked beside the control's
        // columns to show that the two agree.
        EXPECT_EQ(f.list.horizontalHeader()->sectionSize(static_cast<int>(at + 1)),
                  cases[at].width);
    }
    // One name is checked as a literal, because comparing FieldName with the heading alone would
    // also pass if both were empty.
    EXPECT_EQ(cases[0].heading, "Product");
    EXPECT_EQ(f.list.GetCellText(1, 4), "") << "no such column in the list";
    EXPECT_EQ(f.list.GetCellText(1, 1), "Beta");
    // Field 2 is the second display column: list column 2 behind the fixed one.
    EXPECT_EQ(f.list.GetPrimarySortColumn(), 2);
    EXPECT_EQ(f.list.GetSecondarySortColumn(), -1);
    EXPECT_EQ(f.list.GetHeader()->GetPaintedText(2).toStdString(),
              FieldName(f.doc.Doc(), kItemKindDefect, 2) + " '");
    EXPECT_FALSE(f.list.IsDisplaySettingsChanged());

    // Building again keeps the fixed column's width.
    f.list.SetColumnWidth(1, 40);
    f.list.BuildColumns();
    // A rebuild takes the other widths from the settings, but this one is not stored there, so it
    // has to be carried over from the columns being replaced.
    EXPECT_EQ(f.list.GetColumns()[0].m_nWidth, 40);
}

// The marks are column positions from 0, not field ids. With field 3 shown first, its mark is 1 on
// an issue list, behind the fixed column, and 0 on a list without one. A sort field that is not
// shown, such as 99, gives -1.
TEST(RecordListView, SortMarksAndDisplayColumnsByKind) {
    struct Case {
        int32_t kind;
        int32_t primary;
        int32_t secondary;
        int16_t primaryMark;
        int16_t secondaryMark;
        int32_t column3;
    };
    const Case cases[] = {
        {kItemKindDefect, 3, 2, 1, 2, 2},
        {kItemKindTask, 2, 99, 2, -1, 2},
        {kScfg, 3, 2, 0, 1, 3},
        {kScfg, 99, -1, -1, -1, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        ListFixture f(ListProject().Primary(c.primary).Secondary(c.secondary), c.kind);
        EXPECT_EQ(f.list.GetPrimarySortColumn(), c.primaryMark);
        EXPECT_EQ(f.list.GetSecondarySortColumn(), c.secondaryMark);
        EXPECT_EQ(f.list.GetHeader()->GetPrimarySortColumn(), c.primaryMark);
        // List column 3, counted from 1, is display column 2 where a fixed column comes first and
        // display column 3 where none does.
        EXPECT_EQ(f.list.GetDisplayColumnIndex(3), c.column3);
        EXPECT_EQ(f.list.GetColumnCount(), c.kind == kScfg ? 2 : 3);
    }
}

// Setting a document, even the same one again, drops the columns, the sort and the changed flag.
// The list then has no columns until they are built again.
TEST(RecordListView, SetDocumentResetsEverything) {
    ListFixture f(ListProject().Primary(3).Secondary(2));
    f.list.SortByColumn(2, false);
    // The flag has to be set here, or finding it clear after the reset would prove nothing.
    ASSERT_TRUE(f.list.IsDisplaySettingsChanged());
    f.list.SetDocument(&f.doc.Doc());
    EXPECT_EQ(f.list.GetPrimarySortField(), -1);
    EXPECT_EQ(f.list.GetSecondarySortField(), -1);
    EXPECT_EQ(f.list.GetSortDirection(), 1);
    EXPECT_EQ(f.list.GetColumnCount(), 0);
    EXPECT_EQ(f.list.GetContextColumn(), 0);
    EXPECT_EQ(f.list.GetOwningWindow(), &f.window) << "the view's, set before the document";
    EXPECT_FALSE(f.list.IsDisplaySettingsChanged());
    EXPECT_EQ(f.list.GetHeader()->GetRecordKind(), kItemKindDefect);
}

TEST(RecordListView, HeaderClicksSortPrimaryAndSecondary) {
    ListFixture f(ListProject().Primary(2).Secondary(-1));
    CListWindowAttribute* settings = f.doc.Settings(kItemKindDefect);
    CNBRecordList* records = f.list.GetRecordList();
    // Column 1's heading is taken while the sort is on field 2 alone, so it carries no mark and
    // can serve later as the plain text to which one is added.
    const QString summary = f.list.GetHeader()->GetPaintedText(1);
    // Each step holds the click and the state expected after it. The steps build on one another,
    // so their order matters. Direction 1 is ascending and 2 is descending.
    struct Step {
        int column;
        bool shift;
        int32_t primary;
        int32_t secondary;
        int16_t direction;
        std::vector<int32_t> order;
    };
    const Step steps[] = {
        // A new primary column starts ascending.
        {1, false, 3, -1, 1, {2, 1, 3}},
        // The primary twice: descending, then ascending again.
        {1, false, 3, -1, 2, {3, 1, 2}},
        // Shift: the secondary, the direction left alone.
        {2, true, 3, 2, 2, {3, 1, 2}},
        {1, false, 3, 2, 1, {2, 1, 3}},
        // Another column while descending: primary and ascending.
        {1, false, 3, 2, 2, {3, 1, 2}},
        {2, false, 2, 2, 1, {1, 3, 2}},
    };
    for (size_t at = 0; at < std::size(steps); ++at) {
        SCOPED_TRACE(at);
        const Step& s = steps[at];
        f.list.SortByColumn(s.column, s.shift);
        EXPECT_EQ(f.list.GetPrimarySortField(), s.primary);
        EXPECT_EQ(f.list.GetSecondarySortField(), s.secondary);
        EXPECT_EQ(f.list.GetSortDirection(), s.direction);
        // The sort is kept in the control, in the settings and in the record list. A click has to
        // bring all three to the same state, or a later sort or rebuild would go back to old
        // fields.
        EXPECT_EQ(settings->GetPrimarySortField(), s.primary);
        EXPECT_EQ(settings->GetSecondarySortField(), s.secondary);
        EXPECT_EQ(settings->GetSortOrder(), s.direction);
        EXPECT_EQ(records->GetPrimarySortField(), s.primary);
        EXPECT_EQ(records->GetSortOrder(), s.direction);
        EXPECT_EQ(RowIds(f.list), s.order);
        EXPECT_TRUE(f.list.IsDisplaySettingsChanged());
    }
    // The marks: " '" and " ''", the direction never shown.
    // Column 2 is both: both marks.
    EXPECT_EQ(f.list.GetHeader()->GetPaintedText(2).toStdString(),
              FieldName(f.doc.Doc(), kItemKindDefect, 2) + " ' ''");
    // A shift-click moves the secondary mark from column 2 to column 1, while the primary stays on
    // field 2.
    f.list.SortByColumn(1, true);
    EXPECT_EQ(f.list.GetHeader()->GetPaintedText(1), summary + " ''");
    // This is a column position, not a field: column 1 shows field 3.
    EXPECT_EQ(f.list.GetSecondarySortColumn(), 1);
}

TEST(RecordListView, AClickKeepsTheSelectionAndTheFirstVisibleRow) {
    std::vector<ListRow> rows;
    for (int32_t id = 1; id <= 300; ++id) {
        // The texts run from 999 for id 1 down to 700 for id 300. All have three digits, so text
        // order equals number order, and an ascending sort reverses the ids.
        rows.push_back({id, {std::to_string(1000 - id), "x"}});
    }
    ListFixture f(ListProject().Primary(2), kItemKindDefect, rows);
    f.list.show();
    QApplication::processEvents();
    f.list.verticalScrollBar()->setValue(40);
    const int topRow = f.list.rowAt(0);
    // The list must really be scrolled. With row 0 on top, the later check of the scroll position
    // would pass even if a sort jumped back to the start.
    ASSERT_GT(topRow, 0);
    CAdvDynamicArray chosen(4);
    SetIds(chosen, {5, 200});
    f.list.SelectRecordIds(&chosen, false);
    // Selecting the two records has already sent a notice, so the count starts again here and
    // covers the clicks alone.
    f.window.m_nSelectionNotices = 0;

    // The fixed column only restores the selection.
    f.list.SortByColumn(0, false);
    EXPECT_FALSE(f.list.IsDisplaySettingsChanged());
    EXPECT_EQ(RowIds(f.list).front(), 1);

    // Shift+click through the header itself.
    const QRect second(f.list.horizontalHeader()->sectionViewportPosition(1), 0,
                       f.list.horizontalHeader()->sectionSize(1), 10);
    // A plain click comes first and makes field 3 the primary. It is sent to the header's
    // viewport, since that is the widget which receives mouse events in a Qt scroll area.
    QTest::mouseClick(f.list.horizontalHeader()->viewport(), Qt::LeftButton, Qt::NoModifier,
                      second.center());
    EXPECT_EQ(f.list.GetPrimarySortField(), 3);
    EXPECT_EQ(RowIds(f.list).front(), 300) << "sorted by the texts";
    // With shift held, the same column becomes the secondary as well, and the primary stays as it
    // was.
    QTest::mouseClick(f.list.horizontalHeader()->viewport(), Qt::LeftButton, Qt::ShiftModifier,
                      second.center());
    EXPECT_EQ(f.list.GetSecondarySortField(), 3);
    EXPECT_EQ(f.list.GetPrimarySortField(), 3);

    CAdvDynamicArray selected(4);
    f.list.GetSelectedIds(selected);
    // The same two records come back in their new row order: id 200 has the text 800 and now
    // stands before id 5 with 995.
    EXPECT_EQ(Values(selected), (std::vector<int32_t>{200, 5}));
    // The row position is what stays on top, not the record: the rows under it have been
    // reordered.
    EXPECT_EQ(f.list.rowAt(0), topRow) << "the reset keeps the scroll position";
    // Three clicks were made: one on the fixed column, one plain and one with shift. Restoring the
    // selection after the rows are reset must not add notices of its own.
    EXPECT_EQ(f.window.m_nSelectionNotices, 3) << "one notice a click";
}

// The rows arrive unsorted although the settings name field 3, descending. A shift-click changes
// just the secondary field, yet the sort that follows also picks up the primary and the direction
// from the settings, giving Gamma, Beta, Alpha.
TEST(RecordListView, ASortTakesBothFieldsFromTheSettings) {
    ListFixture f(ListProject().Primary(3).Order(2));
    CNBRecordList* records = f.list.GetRecordList();
    ASSERT_EQ(records->GetPrimarySortField(), 0) << "as the answer came";
    f.list.SortByColumn(2, true);
    EXPECT_EQ(records->GetPrimarySortField(), 3);
    EXPECT_EQ(records->GetSecondarySortField(), 2);
    EXPECT_EQ(records->GetSortOrder(), 2);
    EXPECT_EQ(RowIds(f.list), (std::vector<int32_t>{3, 1, 2}));
}

// Field 2 in the settings' descending direction gives z, y, x, which is ids 2, 3, 1. A value of -1
// clears a sort field. With no primary left the rows stay in their last order rather than going
// back to the loaded one.
TEST(RecordListView, SetSortColumnsClearsAndSetsBoth) {
    ListFixture f(ListProject().Primary(3).Secondary(2).Order(2));
    f.list.SetSortColumns(2, -1);
    CListWindowAttribute* settings = f.doc.Settings(kItemKindDefect);
    EXPECT_EQ(settings->GetPrimarySortField(), 2);
    EXPECT_EQ(settings->GetSecondarySortField(), -1);
    EXPECT_EQ(f.list.GetRecordList()->GetSortOrder(), 2) << "the settings' direction";
    EXPECT_EQ(f.list.GetPrimarySortColumn(), 2);
    EXPECT_EQ(f.list.GetSecondarySortColumn(), -1);
    EXPECT_EQ(RowIds(f.list), (std::vector<int32_t>{2, 3, 1}));
    f.list.SetSortColumns(-1, -1);
    EXPECT_EQ(settings->GetPrimarySortField(), -1);
    EXPECT_EQ(f.list.GetPrimarySortColumn(), -1);
    EXPECT_EQ(RowIds(f.list), (std::vector<int32_t>{2, 3, 1})) << "no primary: no sort";
}

// Column commands count list columns from 1 with the fixed one included, so on an issue list
// command column 2 is the first settings column. Each block has its own fixture, so no change
// carries over.
TEST(RecordListView, ColumnCommandsInsertAndRemove) {
    {
        SCOPED_TRACE("the last display column stays, on an issue list too");
        ListFixture f(ListProject().Columns({{3, 100}}));
        CNBMessageBoxRecorder boxes;
        // The list has two columns, but the fixed one does not count as a display column, so this
        // is the last one and the removal is refused with a message.
        f.list.ApplyColumnCommand(2, CRecordListView::kColumnRemove);
        EXPECT_EQ(boxes.Texts(), std::vector<std::string>{
                                     "Sorry, you cannot remove the last column in the list."});
        EXPECT_EQ(f.list.GetColumnCount(), 2);
        EXPECT_FALSE(f.list.IsDisplaySettingsChanged());
    }
    {
        SCOPED_TRACE("removing the primary promotes the secondary");
        ListFixture f(
            ListProject().Columns({{3, 100}, {2, 60}, {9001, 70}}).Primary(3).Secondary(9001));
        CAdvDynamicArray chosen(4);
        SetIds(chosen, {2});
        f.list.SelectRecordIds(&chosen, false);
        CNBMessageBoxRecorder boxes;
        // Field 3 is both the removed column and the primary sort. The secondary, field 9001,
        // takes its place and leaves the secondary empty.
        f.list.ApplyColumnCommand(2, CRecordListView::kColumnRemove);
        EXPECT_TRUE(boxes.Texts().empty());
        CAdvDynamicArray selected(4);
        f.list.GetSelectedIds(selected);
        EXPECT_EQ(Values(selected), std::vector<int32_t>{2}) << "the selection stays";
        CListWindowAttribute* settings = f.doc.Settings(kItemKindDefect);
        ASSERT_EQ(settings->GetColumnAttributeList().GetCount(), 2u);
        // The settings list counts from 1 as well and has no entry for the fixed column.
        EXPECT_EQ(settings->GetColumnAttributeList().GetAt(1)->GetColumnId(), 2);
        EXPECT_EQ(settings->GetPrimarySortField(), 9001);
        EXPECT_EQ(settings->GetSecondarySortField(), -1);
        // The columns left are the fixed one, field 2 and field 9001, so the new primary stands at
        // position 2, counted from 0.
        EXPECT_EQ(f.list.GetPrimarySortColumn(), 2);
        EXPECT_EQ(f.list.GetColumnCount(), 3);
        EXPECT_TRUE(f.list.IsDisplaySettingsChanged());
    }
    {
        SCOPED_TRACE("removing the secondary; the primary after it moves down");
        ListFixture f(
            ListProject().Columns({{3, 100}, {2, 60}, {9001, 70}}).Primary(9001).Secondary(3));
        f.list.ApplyColumnCommand(2, CRecordListView::kColumnRemove);
        EXPECT_EQ(f.doc.Settings(kItemKindDefect)->GetPrimarySortField(), 9001);
        EXPECT_EQ(f.doc.Settings(kItemKindDefect)->GetSecondarySortField(), -1);
        // Field 9001 stood at position 3 before the column in front of it went. A mark left at 3
        // would point past the last column.
        EXPECT_EQ(f.list.GetPrimarySortColumn(), 2);
    }
    {
        SCOPED_TRACE("inserting before the primary keeps the mark on its field");
        ListFixture f(ListProject().Columns({{3, 100}, {2, 60}}).Primary(2).Secondary(3));
        CAdvDynamicArray chosen(4);
        SetIds(chosen, {3});
        f.list.SelectRecordIds(&chosen, false);
        // The new column takes position 1 and pushes the others right, so the primary mark goes
        // from 2 to 3 and the secondary from 1 to 2.
        f.list.ApplyColumnCommand(2, CRecordListView::kColumnInsert);
        EXPECT_TRUE(f.list.IsRowSelected(3)) << "the selection stays";
        const std::vector<CRecordListColumn>& columns = f.list.GetColumns();
        ASSERT_EQ(columns.size(), 4u);
        EXPECT_EQ(columns[1].m_nFieldKey, 0);
        // A freshly inserted column has sort key -1, whereas a column built from a settings entry
        // with field 0 has sort key 0. Code that looks for unset columns should go by the field
        // key.
        EXPECT_EQ(columns[1].m_nSortKey, -1);
        EXPECT_EQ(columns[1].m_nWidth, 64);
        EXPECT_EQ(columns[1].m_strHeading, "<not set>");
        EXPECT_EQ(columns[2].m_nX, 28 + 64);
        EXPECT_EQ(f.list.GetPrimarySortColumn(), 3);
        EXPECT_EQ(f.list.GetSecondarySortColumn(), 2);
        EXPECT_EQ(f.list.GetColumns()[f.list.GetPrimarySortColumn()].m_nFieldKey, 2);
        // Taken by reference, so the checks after the second insertion see the settings as they
        // are then.
        const CColumnAttributeList& entries =
            f.doc.Settings(kItemKindDefect)->GetColumnAttributeList();
        ASSERT_EQ(entries.GetCount(), 3u);
        EXPECT_EQ(entries.GetAt(1)->GetColumnId(), 0);
        EXPECT_EQ(entries.GetAt(1)->GetWidth(), 64);
        EXPECT_TRUE(f.list.IsDisplaySettingsChanged());
        // Right of the last column: appended.
        f.list.ApplyColumnCommand(5, CRecordListView::kColumnInsert);
        // The list had four columns, so command column 5 is one past the end. That is accepted for
        // an insertion and adds the entry last.
        EXPECT_EQ(entries.GetCount(), 4u);
        EXPECT_EQ(entries.GetAt(4)->GetColumnId(), 0);
        EXPECT_EQ(f.list.GetColumnCount(), 5);
    }
}

// Width calls count columns from 1 with the fixed one included. On an issue list column 3 is
// therefore settings entry 2 and header section 2, and mixing up the three would resize a
// neighbour.
TEST(RecordListView, ColumnWidths) {
    ListFixture f(ListProject().Columns({{3, 100}, {2, 60}}));
    const CColumnAttributeList& entries = f.doc.Settings(kItemKindDefect)->GetColumnAttributeList();
    f.list.SetColumnWidth(1, 50);
    EXPECT_EQ(f.list.GetColumns()[0].m_nWidth, 50);
    EXPECT_EQ(entries.GetAt(1)->GetWidth(), 100) << "the fixed column is not the settings'";
    EXPECT_TRUE(f.list.IsDisplaySettingsChanged());
    f.list.SetColumnWidth(3, 90);
    EXPECT_EQ(entries.GetAt(2)->GetWidth(), 90) << "issue list column 3 is settings column 2";
    EXPECT_EQ(f.list.horizontalHeader()->sectionSize(2), 90);
    // Column positions follow a width change at once: 50 for the fixed column plus 100 for the
    // next puts this one at 150.
    EXPECT_EQ(f.list.GetColumns()[2].m_nX, 150);

    // A drag stops at the column's minimum and goes past the maximum.
    struct Drag {
        int section;
        int width;
        int16_t kept;
    };
    // The first two drags go under the minimum and are held at 20 and 28. The third passes the
    // column's maximum of 400 and is kept at 450, so that maximum does not bind a drag. The last
    // is just above the minimum and stays as it is.
    for (const Drag& d : {Drag{1, 5, 20}, Drag{0, 10, 28}, Drag{1, 450, 450}, Drag{2, 21, 21}}) {
        SCOPED_TRACE(d.width);
        f.list.horizontalHeader()->resizeSection(d.section, d.width);
        EXPECT_EQ(f.list.horizontalHeader()->sectionSize(d.section), d.kept);
        EXPECT_EQ(f.list.GetColumns()[d.section].m_nWidth, d.kept);
    }
    // Section 1 was dragged twice, and the settings hold the later width: a drag reaches them as
    // SetColumnWidth does.
    EXPECT_EQ(entries.GetAt(1)->GetWidth(), 450);

    // The best width: the widest text over all rows, never under the minimum.
    const QFontMetrics metrics(f.list.font());
    // Column 2 shows Beta, Alpha and Gamma, with Gamma taken as the widest. The width is measured
    // in the list's own font, so the check does not depend on which font is installed.
    EXPECT_EQ(f.list.GetBestColumnWidth(2),
              std::max(20, metrics.horizontalAdvance(QStringLiteral("Gamma"))));
    EXPECT_EQ(f.list.GetBestColumnWidth(3), 20) << "one-letter texts";
    EXPECT_EQ(f.list.GetBestColumnWidth(1), 28);
    f.list.FitColumnWidth(2);
    // Fitting adds 16 to the best width; GetBestColumnWidth itself returns the bare figure.
    EXPECT_EQ(f.list.GetColumns()[1].m_nWidth, f.list.GetBestColumnWidth(2) + 16);
    // The fixed column is left without that extra 16.
    f.list.FitColumnWidth(1);
    EXPECT_EQ(f.list.GetColumns()[0].m_nWidth, 28);

    // A double-click on the divider after column 3 fits it over all rows.
    f.list.show();
    // The header has to be shown and laid out before its section positions can be used as mouse
    // targets.
    QApplication::processEvents();
    QHeaderView* header = f.list.horizontalHeader();
    // This is the last pixel that belongs to the section, close enough to its right edge for the
    // header to treat the click as one on the divider.
    const int divider = header->sectionViewportPosition(2) + header->sectionSize(2) - 1;
    QTest::mouseDClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(divider, 5));
    EXPECT_EQ(header->sectionSize(2), f.list.GetBestColumnWidth(3) + 16);
    EXPECT_EQ(entries.GetAt(2)->GetWidth(), f.list.GetBestColumnWidth(3) + 16);
}

TEST(RecordListView, ColumnSetRowIconsAndDroppedTexts) {
    // Rows count from 1 here, so row 2 is row 1 of the model. A null icon has to come out of the
    // model as an invalid value, not as an empty picture.
    struct IconListView : CRecordListView {
        QIcon GetRowIcon(int32_t row) const override {
            if (row != 2) {
                return {};
            }
            QPixmap picture(8, 8);
            picture.fill(Qt::red);
            return QIcon(picture);
        }
    };
    // The document is declared before the control and so outlives it, in the same way as in the
    // fixture.
    NBListTestDocument doc;
    doc.PutList(kItemKindDefect, kThreeRows);
    IconListView list;
    doc.Attach(list, kItemKindDefect);
    // The set holds field keys in display order, the fixed column's -1 included.
    EXPECT_EQ(list.GetColumnSet(), (std::vector<int32_t>{-1, 3, 2}));
    CRecordListModel& model = *list.GetModel();
    EXPECT_FALSE(model.data(model.index(0, 0), Qt::DecorationRole).isValid());
    EXPECT_TRUE(model.data(model.index(1, 0), Qt::DecorationRole).isValid());
    EXPECT_FALSE(model.data(model.index(1, 1), Qt::DecorationRole).isValid());

    (void)model.CellText(0, 1);
    // Reading a single cell is enough to put its row into the cache.
    EXPECT_EQ(model.GetCachedRowCount(), 1u);
    list.RefreshDisplay(0);
    EXPECT_EQ(model.GetCachedRowCount(), 0u) << "a lookup change drops the texts";
    (void)model.CellText(0, 1);
    list.SortByColumn(2, false);
    // The cache was filled again just before the sort, so the 0 is the sort's doing. Texts kept by
    // row would otherwise show up beside the wrong records.
    EXPECT_EQ(model.GetCachedRowCount(), 0u) << "so does a sort";
    // No fixture guards this control, so the flag the sort raised is cleared by hand before the
    // control goes.
    list.SetDisplaySettingsChanged(false);
}

// A text is cut to 128 characters plus three dots, and each control character becomes one space:
// the pair \r\n gives two spaces and the tab gives one.
TEST(RecordListView, CellTexts) {
    const ListProject project = ListProject().Columns({{3, 100}, {2, 60}});
    ListFixture f(project, kScfg,
                  {{1, {std::string(200, 'a'), "two\r\nlines\there"}}, {2, {"short", ""}}});
    EXPECT_EQ(f.list.GetCellText(1, 0), std::string(128, 'a') + "...");
    EXPECT_EQ(f.list.GetCellText(1, 1), "two  lines here");
    EXPECT_EQ(f.list.GetCellText(2, 0), "short");
    // Out of range: nothing.
    for (const auto& [row, column] : {std::pair{0, 0}, {3, 0}, {1, 2}, {1, -1}}) {
        // With two rows and two columns the valid range is rows 1 to 2 and columns 0 to 1. The
        // four pairs step just outside it on each side.
        EXPECT_EQ(f.list.GetCellText(row, column), "");
    }
    CRecordListModel& model = *f.list.GetModel();
    EXPECT_FALSE(model.data(model.index(5, 0)).isValid());
    EXPECT_EQ(model.data(model.index(1, 0)).toString(), QStringLiteral("short"));
    EXPECT_EQ(model.data(model.index(1, 0), Qt::TextAlignmentRole).value<Qt::Alignment>(),
              Qt::AlignLeft | Qt::AlignVCenter);
    // A row without cells shows nothing; a column the list lacks neither.
    f.doc.Doc().GetCache()->GetListData(kScfg)->GetRecordList()->AddRow(9, 0, nullptr, true, 0, 0);
    // The row was added to the data behind the control's back. Setting the list data again makes
    // the control read the new row count.
    f.list.SetListData(f.doc.Doc().GetCache()->GetListData(kScfg));
    EXPECT_EQ(f.list.GetRowCount(), 3);
    EXPECT_EQ(f.list.GetCellText(3, 0), "");
    // There is no fixed column on this kind, so the new column goes to position 0 and the long
    // text moves to position 1.
    f.list.ApplyColumnCommand(1, CRecordListView::kColumnInsert);
    EXPECT_EQ(f.list.GetCellText(1, 0), "");
    EXPECT_EQ(f.list.GetCellText(1, 1), std::string(128, 'a') + "...");
}

// A row without cells answers nothing, not even its icon, and is not
// drawn: selected and current, it shows no highlight and no focus frame.
TEST(RecordListView, ARowWithoutCellsIsNotDrawn) {
    struct IconListView : CRecordListView {
        // Every row is given an icon, so a missing decoration on the last row can come only from
        // its lack of cells.
        QIcon GetRowIcon(int32_t row) const override {
            (void)row;
            QPixmap picture(8, 8);
            picture.fill(Qt::red);
            return QIcon(picture);
        }
    };
    NBListTestDocument doc(ListProject().Columns({{3, 100}, {2, 60}}), kScfg);
    // The row goes in before the control is attached, so the control needs no second SetListData
    // to see it.
    doc.PutList(kScfg, kThreeRows)->GetRecordList()->AddRow(9, 0, nullptr, true, 0, 0);
    IconListView list;
    doc.Attach(list, kScfg);
    CRecordListModel& model = *list.GetModel();
    ASSERT_EQ(model.rowCount(), 4);
    for (const int role :
         {int(Qt::DisplayRole), int(Qt::DecorationRole), int(Qt::TextAlignmentRole)}) {
        EXPECT_TRUE(model.data(model.index(0, 0), role).isValid()) << role;
        for (int column = 0; column < model.columnCount(); ++column) {
            EXPECT_FALSE(model.data(model.index(3, column), role).isValid()) << role;
        }
    }
    list.resize(400, 200);
    list.show();
    list.SelectAll();
    // NoUpdate makes the last row current and leaves the selection of all rows alone, so the row
    // is selected and current at once.
    list.selectionModel()->setCurrentIndex(model.index(3, 0), QItemSelectionModel::NoUpdate);
    list.setFocus();
    QApplication::processEvents();
    const QImage image = list.viewport()->grab().toImage();
    const QRgb base = list.palette().color(QPalette::Base).rgb();
    // Takes the part of the image covered by both cells of a row and returns how many pixels
    // differ from the plain background, together with the area. The rectangle is clipped to the
    // image so that no pixel outside it is read.
    const auto differing = [&](int row) {
        const QRect rect = list.visualRect(model.index(row, 0))
                               .united(list.visualRect(model.index(row, 1)))
                               .intersected(image.rect());
        int count = 0;
        for (int y = rect.top(); y <= rect.bottom(); ++y) {
            for (int x = rect.left(); x <= rect.right(); ++x) {
                count += image.pixel(x, y) != base ? 1 : 0;
            }
        }
        return std::pair{count, rect.width() * rect.height()};
    };
    const auto [shown, shownArea] = differing(0);
    // This row is the control sample: it shows that a highlight is visible in the image at all,
    // without which the 0 for the empty row would mean nothing.
    EXPECT_GT(shown, shownArea / 2) << "a selected row with cells is highlighted";
    // The count must be exactly 0, so even a thin focus frame would fail here.
    EXPECT_EQ(differing(3).first, 0);
}

// The selection as one mark per row, from its ranges; RemoveRowsAt takes it.
TEST(RecordListView, SelectedRowMarksComeFromTheRanges) {
    std::vector<ListRow> rows;
    for (int32_t id = 1; id <= 8; ++id) {
        rows.push_back({id, {"Row " + std::to_string(id), "t"}});
    }
    ListFixture f(ListProject(), kItemKindDefect, rows);
    // There is one mark per row even with nothing selected, so callers can index by row without
    // checking the size against the selection.
    EXPECT_EQ(f.list.GetSelectedRowMarks(), std::vector<uint8_t>(8, 0));
    CAdvDynamicArray ids(4);
    SetIds(ids, {2, 3, 6, 8});
    // The ids equal the row numbers here, so these form three ranges: rows 2 to 3, row 6 and row
    // 8.
    f.list.SelectRecordIds(&ids, false);
    const std::vector<uint8_t> marked = f.list.GetSelectedRowMarks();
    ASSERT_EQ(marked.size(), 8u);
    for (int32_t row = 1; row <= 8; ++row) {
        // Marks are indexed from 0 and rows from 1, hence the subtraction.
        EXPECT_EQ(marked[static_cast<size_t>(row - 1)] != 0, f.list.IsRowSelected(row)) << row;
    }
    EXPECT_EQ(std::count(marked.begin(), marked.end(), 1), 4);
    // What a print of the selected rows keeps of a copy.
    std::vector<uint8_t> unselected = marked;
    // RemoveRowsAt drops the rows whose mark is set, so keeping the selected ones takes the
    // opposite marks: rows 1, 4, 5 and 7 go.
    for (uint8_t& mark : unselected) {
        mark = mark != 0 ? 0 : 1;
    }
    CNBRecordList* list = f.list.GetRecordList();
    std::vector<int32_t> kept;
    for (int32_t row = 1; row <= list->GetRowCount(); ++row) {
        if (marked[static_cast<size_t>(row - 1)] != 0) {
            int32_t id = 0;
            list->GetRowInfo(row, &id, nullptr, nullptr, nullptr, nullptr);
            kept.push_back(id);
        }
    }
    // Selection ranges name row positions, and the removal shifts those, so the selection is
    // cleared first.
    f.list.ClearSelection(true);
    EXPECT_EQ(list->RemoveRowsAt(unselected), 4);
    // The same list data is set again because the rows were removed from the record list directly,
    // and the control has to take up the new count.
    f.list.SetListData(f.list.GetListData());
    EXPECT_EQ(RowIds(f.list), kept);
}

// Columns built from the settings have format 129 and are left-aligned, so a column with format
// 130 is added by hand to reach the right-aligned case.
TEST(RecordListView, RightAlignedFormat) {
    ListFixture f(ListProject().Columns({{3, 100}}), kScfg);
    CRecordListColumn column;
    column.m_nFieldKey = 3;
    column.m_nSortKey = 3;
    column.m_nFormat = 130;
    f.list.AddColumn(column);
    // AddColumn came after the list was already set up, so the rows are reset before the model is
    // asked about the new column.
    f.list.ResetRows();
    CRecordListModel& model = *f.list.GetModel();
    EXPECT_EQ(model.data(model.index(0, 1), Qt::TextAlignmentRole).value<Qt::Alignment>(),
              Qt::AlignRight | Qt::AlignVCenter);
    EXPECT_EQ(f.list.GetColumns()[1].m_nX, 100);
}

// The last value in each row is its flags number. The ids include 0 and -1, which the calls below
// treat differently from ordinary ids.
TEST(RecordListView, SelectionOperations) {
    ListFixture f({}, kItemKindDefect,
                  {{4, {"a"}, 0x7}, {0, {"b"}, 0x3}, {-1, {"c"}, 0x6}, {8, {"d"}, 0x5}});
    EXPECT_FALSE(f.list.HasSelection());
    EXPECT_EQ(f.list.GetFirstSelectedRow(), 0);
    // The combination starts from all bits and clears those a selected row lacks. An empty
    // selection therefore looks as if every flag were set, so callers must check for a selection
    // first.
    EXPECT_EQ(f.list.GetSelectedFlagsAnd(), -1) << "all bits with nothing selected";

    f.list.SelectAll();
    EXPECT_EQ(f.window.m_nSelectionNotices, 1);
    EXPECT_EQ(f.list.GetSelectedCount(), 4);
    CAdvDynamicArray ids(4);
    f.list.GetSelectedIds(ids);
    EXPECT_EQ(Values(ids), (std::vector<int32_t>{4, -1, 8})) << "0 skipped, -1 kept";
    f.list.GetSelectedNumbers(ids);
    // The row with id 0 is counted here although GetSelectedIds skips it, so the two results
    // cannot be matched up by position. The array is also emptied first: the three ids from the
    // call before are gone.
    EXPECT_EQ(Values(ids), (std::vector<int32_t>{7, 3, 6, 5}));
    // Step by step, 7 & 3 is 3, 3 & 6 is 2 and 2 & 5 is 0: no single flag is common to all four
    // rows.
    EXPECT_EQ(f.list.GetSelectedFlagsAnd(), 0x7 & 0x3 & 0x6 & 0x5);
    CHalvornRecordIdentifierList records;
    f.list.GetSelectedRecords(records);
    ASSERT_EQ(records.GetCount(), 3u);
    EXPECT_EQ(records.GetAt(1)->GetItemKind(), kItemKindDefect);
    EXPECT_EQ(records.GetAt(3)->GetRecordID(), 8);

    CAdvDynamicArray wanted(4);
    // Id 99 stands in no row and is passed over. The ids' order does not matter, and the rows
    // selected before are let go rather than added to.
    SetIds(wanted, {8, 4, 99});
    f.list.SelectRecordIds(&wanted, true);
    EXPECT_EQ(f.window.m_nSelectionNotices, 2);
    EXPECT_TRUE(f.list.IsRowSelected(1));
    EXPECT_FALSE(f.list.IsRowSelected(2));
    EXPECT_TRUE(f.list.IsRowSelected(4));
    EXPECT_EQ(f.list.GetSelectedCount(), 2);
    EXPECT_EQ(f.list.GetFirstSelectedRow(), 1);
    std::vector<int32_t> flags;
    f.list.GetSelectedFlags(flags);
    // The flags come in row order, not in the order the ids were asked for.
    EXPECT_EQ(flags, (std::vector<int32_t>{0x7, 0x5}));

    // Nothing happens for an empty or missing list.
    CAdvDynamicArray none(4);
    f.list.SelectRecordIds(&none, false);
    f.list.SelectRecordIds(nullptr, false);
    EXPECT_EQ(f.list.GetSelectedCount(), 2);
    // An empty or null list leaves the selection as it was; it does not clear it.
    EXPECT_EQ(f.window.m_nSelectionNotices, 2);

    f.list.ClearSelection(false);
    EXPECT_EQ(f.window.m_nSelectionNotices, 3) << "a plain change is one notice too";
    f.list.SelectAll();
    f.list.ClearSelection(true);
    // SelectAll and ClearSelection add one notice each to the three before.
    EXPECT_EQ(f.window.m_nSelectionNotices, 5);
    EXPECT_FALSE(f.list.HasSelection());
}

// Rows with id -1 are left out of the returned list, so a position in it is not a row number: id 8
// stands in row 4 but at position 2. GetSelectedIds, by contrast, keeps -1.
TEST(RecordListView, AllIdsGiveThePositionInTheReturnedList) {
    ListFixture f({}, kItemKindDefect,
                  {{4, {"a"}}, {-1, {"b"}}, {-1, {"c"}}, {8, {"d"}}, {9, {"e"}}});
    struct Case {
        int32_t id;
        int32_t position;
    };
    for (const Case& c : {Case{4, 1}, Case{8, 2}, Case{9, 3}, Case{77, 0}}) {
        SCOPED_TRACE(c.id);
        CAdvDynamicArray ids(4);
        // A start value that no result can have shows that the position is written even when the
        // id is not found, where it becomes 0.
        int32_t position = -5;
        f.list.GetAllIds(ids, c.id, &position);
        EXPECT_EQ(Values(ids), (std::vector<int32_t>{4, 8, 9}));
        EXPECT_EQ(position, c.position);
        if (c.position > 0) {
            EXPECT_EQ(ids.GetValue(static_cast<ArrayIndexT>(position)), c.id);
        }
        CHalvornRecordIdentifierList records;
        position = -5;
        f.list.GetNavigationList(records, c.id, &position);
        // The navigation list leaves out the same rows, so its positions match those of GetAllIds.
        ASSERT_EQ(records.GetCount(), 3u);
        EXPECT_EQ(records.GetAt(2)->GetRecordID(), 8);
        EXPECT_EQ(position, c.position);
    }
}

// The count a selection by ids leaves holds only until the selection or the
// rows change: after each later step it is what the ranges add up to.
TEST(RecordListView, TheCountOfASelectionByIdsFollowsEveryLaterChange) {
    // Counts the selected rows from Qt's selection ranges, independently of any count the control
    // keeps.
    const auto ranges = [](CRecordListView& list) {
        int32_t rows = 0;
        for (const QItemSelectionRange& range : list.selectionModel()->selection()) {
            rows += range.height();
        }
        return rows;
    };
    // The count is the one expected after the change, starting from three selected rows.
    struct Step {
        const char* name;
        std::function<void(CRecordListView&)> change;
        int32_t count;
    };
    const std::vector<Step> steps = {
        {"one more row clicked",
         [](CRecordListView& list) {
             // Model row 4 holds id 5, which was not selected, so the three rows become four. The
             // change goes straight to Qt's selection model, as a mouse click would, and passes
             // none of the control's own calls.
             list.selectionModel()->select(list.model()->index(4, 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
         },
         4},
        {"a row clicked alone",
         [](CRecordListView& list) {
             // This replaces the selection instead of adding to it, so a count remembered from the
             // selection by ids would be 3 where 1 is right.
             list.selectionModel()->select(
                 list.model()->index(0, 0),
                 QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
         },
         1},
        {"the rows read again", [](CRecordListView& list) { list.ResetRows(); }, 0},
        {"cleared", [](CRecordListView& list) { list.ClearSelection(false); }, 0},
        {"every row", [](CRecordListView& list) { list.SelectAll(); }, 6},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        // Id 3 stands in two rows: both are selected.
        ListFixture f({}, kScfg,
                      {{1, {"a"}}, {3, {"b"}}, {2, {"c"}}, {3, {"d"}}, {5, {"e"}}, {6, {"f"}}});
        CAdvDynamicArray wanted(4);
        // Id 3 is asked for twice and stands in rows 2 and 4, and id 6 in row 6. That makes three
        // rows: a repeated id does not count twice, and 99 matches nothing.
        SetIds(wanted, {3, 6, 3, 99});
        f.list.SelectRecordIds(&wanted, false);
        EXPECT_EQ(f.list.GetSelectedCount(), 3);
        step.change(f.list);
        EXPECT_EQ(f.list.GetSelectedCount(), step.count);
        EXPECT_EQ(f.list.GetSelectedCount(), ranges(f.list));
    }
}

TEST(RecordListView, BulkSelectionOfManyRowsIsOneRangePerRun) {
    std::vector<ListRow> rows;
    for (int32_t id = 1; id <= 20000; ++id) {
        rows.push_back({id, {"r"}});
    }
    ListFixture f({}, kScfg, rows);
    CAdvDynamicArray wanted(4);
    for (int32_t id = 1; id <= 20000; ++id) {
        // Leaving out each thousandth id makes 20 gaps. The last gap is the final row, so the rest
        // falls into 20 runs, not 21.
        if (id % 1000 != 0) {
            wanted.AppendItem(static_cast<ListValue>(static_cast<uint32_t>(id)));
        }
    }
    f.list.SelectRecordIds(&wanted, false);
    EXPECT_EQ(f.window.m_nSelectionNotices, 1);
    EXPECT_EQ(f.list.GetSelectedCount(), 20000 - 20);
    // One range per run keeps the selection small. A range for each row would make it hold 19980
    // entries.
    EXPECT_EQ(f.list.selectionModel()->selection().size(), 20);
}

// A concrete control with a column menu of two fields.
class MenuListView : public CRecordListView {
public:
    static constexpr int32_t kCmdProduct = 40001;
    static constexpr int32_t kCmdSummary = 40002;

    MenuListView() {
        // The menu id must not be 0, for with 0 CreateColumnMenu returns nothing.
        SetColumnMenu(222);
        // Pairs each field id with the command that chooses it. The control uses this to go from a
        // triggered command back to its field.
        SetFieldCommandMap({{3, kCmdProduct}, {2, kCmdSummary}});
    }
    bool BuildColumnMenu(QMenu& menu) override {
        // Each action carries its command id as a property, and that id is how the tests find an
        // entry again.
        for (const int32_t id : {kCmdInsertColumn, kCmdRemoveColumn}) {
            menu.addAction(id == kCmdInsertColumn ? "Insert Column" : "Remove Column")
                ->setProperty(kNBCommandProperty, id);
        }
        QMenu* fields = menu.addMenu("Show Field");
        // The lowercase texts are placeholders: the entry's text becomes the field's name when the
        // menu is created.
        fields->addAction("product")->setProperty(kNBCommandProperty, kCmdProduct);
        fields->addAction("summary")->setProperty(kNBCommandProperty, kCmdSummary);
        return true;
    }
    void PrepareColumnMenu(QMenu& menu) override {
        (void)menu;
        ++m_nPrepared;
    }
    int m_nPrepared = 0;
};

// Searches submenus depth first and returns null if no entry has the id. An action that opens a
// submenu is not compared itself. One without the property reads as 0, so 0 is no use as an id to
// look for.
QAction* FindCommand(QMenu& menu, int32_t id) {
    for (QAction* action : menu.actions()) {
        if (action->menu() != nullptr) {
            if (QAction* found = FindCommand(*action->menu(), id)) {
                return found;
            }
        } else if (action->property(kNBCommandProperty).toInt() == id) {
            return action;
        }
    }
    return nullptr;
}

struct MenuFixture {
    explicit MenuFixture(const ListProject& project = ListProject().Columns({{3, 100}, {2, 60}}))
        : doc(project) {
        doc.PutList(kItemKindDefect, kThreeRows);
        doc.Attach(list, kItemKindDefect);
        window.UseDocument(doc.Doc(), kItemKindDefect);
        list.SetOwningWindow(&window);
        list.resize(600, 300);
    }
    ~MenuFixture() { list.SetDisplaySettingsChanged(false); }

    // Declared in the same order as in ListFixture, so the control goes before the window and
    // document it points to.
    NBListTestDocument doc;
    NBCountingListWindow window;
    MenuListView list;
};

TEST(RecordListView, ColumnMenuWhereTheClickFalls) {
    MenuFixture f;
    // Columns: fixed 0..28, field 3 28..128, field 2 128..188.
    struct Case {
        int x;
        int y;
        bool menu;
        int32_t context;
    };
    // Three pixels on either side of a divider belong to resizing and give no menu. For the column
    // from 28 to 128, 30 is still too close and 31 is not; for the one ending at 188, 184 works
    // and 185 does not. The fixed column gives none, nor does a point as low as y 16. Right of the
    // last column the context is 4, one past the end.
    const Case cases[] = {
        {31, 5, true, 2},  {60, 5, true, 2},   {131, 5, true, 3},  {184, 5, true, 3},
        {30, 5, false, 0}, {126, 5, false, 0}, {130, 5, false, 0}, {185, 5, false, 0},
        {10, 5, false, 0}, {60, 16, false, 0}, {190, 5, false, 0}, {250, 5, true, 4},
        {191, 5, true, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        std::unique_ptr<QMenu> menu = f.list.CreateColumnMenu(QPoint(c.x, c.y));
        EXPECT_EQ(menu != nullptr, c.menu);
        if (menu != nullptr) {
            EXPECT_EQ(f.list.GetContextColumn(), c.context);
        }
    }
    std::unique_ptr<QMenu> end = f.list.CreateColumnMenu(QPoint(250, 5));
    // There is no column under the click, so Insert is the one command offered.
    ASSERT_EQ(end->actions().size(), 1);
    EXPECT_EQ(end->actions()[0]->text(), QStringLiteral("Insert Column"));
    end->actions()[0]->trigger();
    EXPECT_EQ(f.list.GetColumnCount(), 4);
    EXPECT_EQ(f.list.GetColumns()[3].m_strHeading, "<not set>");
}

TEST(RecordListView, ColumnMenuCommandsActOnTheContextColumn) {
    MenuFixture f;
    // x 140 lies in the column from 128 to 188, so list column 3, showing field 2, is the one the
    // commands act on.
    std::unique_ptr<QMenu> menu = f.list.CreateColumnMenu(QPoint(140, 5));
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(f.list.m_nPrepared, 1);
    // The field entries read the fields' names.
    EXPECT_EQ(FindCommand(*menu, MenuListView::kCmdProduct)->text().toStdString(),
              FieldName(f.doc.Doc(), kItemKindDefect, 3));
    EXPECT_EQ(FindCommand(*menu, MenuListView::kCmdSummary)->text().toStdString(),
              FieldName(f.doc.Doc(), kItemKindDefect, 2));
    EXPECT_EQ(f.list.GetColumnFieldId(MenuListView::kCmdSummary), 2);
    EXPECT_EQ(f.list.GetColumnFieldId(12345), 0);
    // The two lookups report an unknown command differently: GetColumnFieldId returns 0, while
    // FindColumnField returns false and leaves the caller's value untouched.
    int32_t field = -1;
    EXPECT_FALSE(f.list.FindColumnField(12345, &field));
    EXPECT_EQ(field, -1);

    // The menu's commands come to this control, not the command map.
    CNBMessageBoxRecorder boxes;
    FindCommand(*menu, CRecordListView::kCmdRemoveColumn)->trigger();
    EXPECT_EQ(f.list.GetColumnCount(), 2);
    EXPECT_EQ(f.doc.Settings(kItemKindDefect)->GetColumnAttributeList().GetCount(), 1u);
    // The first removal left a single display column. This menu is opened on that one, so the same
    // command is now refused with a message.
    menu = f.list.CreateColumnMenu(QPoint(60, 5));
    FindCommand(*menu, CRecordListView::kCmdRemoveColumn)->trigger();
    EXPECT_EQ(boxes.Texts(),
              std::vector<std::string>{"Sorry, you cannot remove the last column in the list."});
    EXPECT_FALSE(f.list.OnColumnMenuCommand(12345));
}

TEST(RecordListView, AFieldFromTheMenuReplacesTheContextColumnsField) {
    MenuFixture f;
    std::unique_ptr<QMenu> menu = f.list.CreateColumnMenu(QPoint(140, 5));
    ASSERT_NE(menu, nullptr);
    // Without a server the reload shows its failure; the settings changed.
    CNBMessageBoxRecorder boxes;
    // The column of field 2 is switched to field 3, which column 1 already shows. The same field
    // may stand in two columns.
    FindCommand(*menu, MenuListView::kCmdProduct)->trigger();
    const CColumnAttributeList& entries = f.doc.Settings(kItemKindDefect)->GetColumnAttributeList();
    EXPECT_EQ(entries.GetAt(2)->GetColumnId(), 3);
    EXPECT_EQ(entries.GetAt(1)->GetColumnId(), 3);
    EXPECT_TRUE(f.list.IsDisplaySettingsChanged()) << "the quiet save sends nothing offline";
    // With an owning window the control leaves the refill to it, and it must ask for that just
    // once.
    EXPECT_EQ(f.window.m_nFills, 1) << "the window refills";

    // Without a window the control rebuilds its columns itself.
    f.list.SetOwningWindow(nullptr);
    menu = f.list.CreateColumnMenu(QPoint(60, 5));
    FindCommand(*menu, MenuListView::kCmdSummary)->trigger();
    // Both entries held field 3 by now. The click at x 60 falls in the first column, so just that
    // entry changes.
    EXPECT_EQ(entries.GetAt(1)->GetColumnId(), 2);
    EXPECT_EQ(f.list.GetColumns()[1].m_nFieldKey, 2);
    EXPECT_EQ(f.list.GetColumns()[2].m_nFieldKey, 3);
}

TEST(RecordListView, NoColumnMenuWithoutTheRightOrAMenu) {
    {
        MenuFixture f(ListProject().Columns({{3, 100}}).Deny({116}));
        // Right 116 governs the whole menu, over a column and to the right of the last one alike.
        // The next block shows that losing 115 and 117 does not hide it.
        EXPECT_EQ(f.list.CreateColumnMenu(QPoint(60, 5)), nullptr);
        EXPECT_EQ(f.list.CreateColumnMenu(QPoint(250, 5)), nullptr);
    }
    {
        MenuFixture f(ListProject().Columns({{3, 100}}).Deny({115, 117}));
        EXPECT_NE(f.list.CreateColumnMenu(QPoint(60, 5)), nullptr);
        f.list.SetColumnMenu(0);
        EXPECT_EQ(f.list.CreateColumnMenu(QPoint(60, 5)), nullptr);
        EXPECT_EQ(f.list.CreateColumnMenu(QPoint(250, 5)), nullptr);
    }
    {
        // The header's horizontal scroll counts.
        MenuFixture f(ListProject().Columns({{3, 300}, {2, 300}, {9001, 300}}));
        f.list.show();
        f.list.horizontalScrollBar()->setValue(200);
        QApplication::processEvents();
        // Makes sure the scroll took effect in pixels, since the next click relies on an offset of
        // 200.
        ASSERT_EQ(f.list.GetHeader()->offset(), 200);
        ASSERT_NE(f.list.CreateColumnMenu(QPoint(150, 5)), nullptr);
        // x 150 plus the scroll of 200 is 350, which lies in the second settings column, from 328
        // to 628. Ignoring the scroll would give column 2.
        EXPECT_EQ(f.list.GetContextColumn(), 3);
    }
}

TEST(RecordListView, EnterReturnAndDoubleClickOpenTheRecord) {
    ListFixture f;
    f.list.show();
    QApplication::processEvents();
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
        QTest::keyClick(&f.list, key);
    }
    const QRect cell = f.list.visualRect(f.list.GetModel()->index(1, 1));
    QTest::mouseDClick(f.list.viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    // The control's key handler also takes the plain code 13, which is not the value of
    // Qt::Key_Return.
    f.list.OnKey(13, 1, Qt::NoModifier);
    using Command = std::pair<int32_t, int32_t>;
    // Two keys, one double-click and the direct call make four identical commands, each sent to
    // the window rather than handled by the control.
    EXPECT_EQ(f.window.m_viewCommands, (std::vector<Command>(4, Command{9002, 0})));
    // Below the rows nothing opens, nor does another key.
    QTest::mouseDClick(f.list.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(50, 280));
    // Down may move the current row, but it must not open a record.
    QTest::keyClick(&f.list, Qt::Key_Down);
    f.list.OnKey(Qt::Key_Space, 1, Qt::NoModifier);
    EXPECT_EQ(f.window.m_viewCommands.size(), 4u);
}

TEST(RecordListView, ChangedSettingsOfAGoneControlAreNotSentWithoutAConnection) {
    NBListTestDocument doc;
    doc.PutList(kItemKindDefect, kThreeRows);
    CNBMessageBoxRecorder boxes;
    {
        CRecordListView list;
        doc.Attach(list, kItemKindDefect);
        list.SortByColumn(1, false);
        // Unlike in the fixtures, the flag is left set on purpose, so that the control is
        // destroyed with unsaved changes.
        ASSERT_TRUE(list.IsDisplaySettingsChanged());
    }
    // The recorder was made before the control and outlives it, so it would catch a message shown
    // during destruction.
    EXPECT_TRUE(boxes.Texts().empty()) << "quiet, and nothing tried without a connection";
    EXPECT_FALSE(doc.Doc().SaveDisplaySettingsQuietly(kItemKindDefect));
}

TEST(RecordListView, APaintFormatsOnlyVisibleRowsOfALongList) {
    std::vector<ListRow> rows;
    rows.reserve(100000);
    for (int32_t id = 1; id <= 100000; ++id) {
        rows.push_back({id, {"Row " + std::to_string(id), "t"}});
    }
    ListFixture f(ListProject().Columns({{3, 100}, {2, 60}}).Primary(3).Secondary(2),
                  kItemKindDefect, rows);
    f.list.resize(400, 300);
    // Counted before scrolling and painting, to show later that rows are painted rather than given
    // widgets of their own.
    const int children = static_cast<int>(f.list.findChildren<QWidget*>().size());
    f.list.verticalScrollBar()->setValue(50000);
    (void)f.list.grab();
    CRecordListModel& model = *f.list.GetModel();
    EXPECT_GT(model.GetFormatCount(), 0u);
    // A list 300 pixels high shows only a few rows, so the bound leaves room for more than one
    // column and pass yet fails if formatting ever grows with the number of rows.
    EXPECT_LT(model.GetFormatCount(), 200u);
    EXPECT_LE(model.GetCachedRowCount(), CRecordListModel::kCachedRows);
    EXPECT_EQ(static_cast<int>(f.list.findChildren<QWidget*>().size()), children);
    // Mid-scroll, both marks stand in the header.
    EXPECT_TRUE(f.list.GetHeader()->GetPaintedText(1).endsWith(" '"));
    EXPECT_TRUE(f.list.GetHeader()->GetPaintedText(2).endsWith(" ''"));
    f.list.verticalScrollBar()->setValue(f.list.verticalScrollBar()->maximum());
    (void)f.list.grab();
    // Scrolled to the end, the last pixel of the viewport must lie on the last row, which is 99999
    // counted from 0. No empty strip may remain below it.
    EXPECT_EQ(f.list.rowAt(f.list.viewport()->height() - 1), 99999);
}

}  // namespace

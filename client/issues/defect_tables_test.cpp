// The issue window's tables over a document opened without a server: the
// texts of each column, the rows as views of the issue's own records,
// the history's sorting and the divider auto-fit.
#include "client/issues/defect_tables.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QTest>

#include "client/issues/defect_tables_test_support.h"
#include "client/shell/db_doc.h"
#include "client/widgets/lists/custom_list_ctrl.h"
#include "common/time/time_zone_test_support.h"
#include "messages/session/logon_messages.h"
#include "model/defects/defect.h"
#include "model/events/defect_event.h"
#include "model/fields/field_display_name.h"
#include "model/fields/field_security.h"
#include "model/items/defect_history_event.h"
#include "model/items/file_attachment.h"
#include "model/items/reported_by.h"
#include "model/lookup/lookup_test_support.h"
#include "model/workflow/defect_workflow.h"
#include "model/workflow/workflow_records.h"

namespace nb_defect_tables_test_cases {

using nb_defect_tables_test::AddIssueEvent;
using nb_defect_tables_test::kTableAssign;
using nb_defect_tables_test::kTableResolve;
using nb_defect_tables_test::TablesDocument;

// Reads the model directly, so an expected text is the whole one, untouched by column width or the
// delegate's eliding.
std::string Cell(const CDefectTable& table, int32_t row, int32_t column) {
    return table.TableModel().CellText(row, column).GetText();
}

// Rows hold bare pointers into the issue, so the issue must outlive the table. A table that is
// local to a test body is destroyed before these members.
class DefectTablesTest : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so the tests can rely on an open
    // document for lookups and workflow.
    void SetUp() override { ASSERT_TRUE(project.Opened()); }

    TablesDocument project;
    CDefect issue;
};

TEST_F(DefectTablesTest, EventRowsShowTheIssuesOwnEvents) {
    CDefectEventTable table;
    table.InitColumns(&project.Doc());
    // The third argument is the user: 1 reads as Ada Lovelace and 2 as Bob Stone, while 99 below
    // has no user and reads as "Unknown".
    AddIssueEvent(issue, kTableAssign, 1, CHVDate(2026, 6, 1));
    CDefectEvent* child = AddIssueEvent(issue, kTableAssign, 2, CHVDate(2026, 6, 2));
    // A nonzero parent puts "__" before the event name. The number itself does not matter: the
    // auto-fit test passes 5 and gets the same prefix.
    child->SetMultiUserParent(100);
    CDefectEvent* resolve = AddIssueEvent(issue, kTableResolve, 99, CHVDate(2026, 6, 3));
    resolve->SetTimeSpent(1.5);
    resolve->SetResultingState(2);
    // The workflow has no event 55, yet the event still gets a row. Its name and details fall back
    // to fixed texts, and its date and user show as usual.
    AddIssueEvent(issue, 55, 1, CHVDate(2026, 6, 4));
    resolve->AddFileAttachment(std::make_unique<CFileAttachment>());
    table.FillEvents(&issue);

    ASSERT_EQ(table.GetItemCount(), 4);
    // Expected texts of columns 1 to 4. Column 0 is checked apart from these because it has an
    // icon and its text is empty in every row.
    struct Row {
        const char* event;
        const char* date;
        const char* who;
        const char* other;
    };
    // The hidden date of Resolve leaves its cell empty; the others keep theirs.
    const Row rows[] = {
        {"Assign", "6/1/2026", "Ada Lovelace", " Cause: <not set>"},
        {"__Assign", "6/2/2026", "Bob Stone", " Cause: <not set>"},
        {"Resolve", "", "Unknown", " Hours: 1.5 : Assigned"},
        {"Unknown Event", "6/4/2026", "Ada Lovelace", "Undefined event type"},
    };
    for (int32_t row = 0; row < 4; ++row) {
        EXPECT_EQ(Cell(table, row, 0), "") << row;
        EXPECT_EQ(Cell(table, row, 1), rows[row].event) << row;
        EXPECT_EQ(Cell(table, row, 2), rows[row].date) << row;
        EXPECT_EQ(Cell(table, row, 3), rows[row].who) << row;
        EXPECT_EQ(Cell(table, row, 4), rows[row].other) << row;
    }
    // Only an event with attachments shows the clip in column 0.
    for (int32_t row = 0; row < 4; ++row) {
        // The icon comes from data() under the decoration role, not from CellText. A row without
        // attachments yields a null icon, so only row 2, the Resolve event, may differ.
        const QIcon icon = table.TableModel()
                               .data(table.TableModel().index(row, 0), Qt::DecorationRole)
                               .value<QIcon>();
        EXPECT_EQ(icon.isNull(), row != 2) << row;
    }
    // The last event is selected; its row is the issue's event itself.
    EXPECT_EQ(table.GetSelectedIndex(), 3);
    EXPECT_EQ(table.GetEventAt(2), resolve);

    // In the add modes the date shows and the user field is the hidden one.
    table.SetSettingKind(1);
    // The setting kind is consulted whenever a cell is read, so no refill is needed after changing
    // it. Row 0 keeps its user below, which shows that hiding depends on the event's type and not
    // on the column alone.
    EXPECT_EQ(Cell(table, 2, 2), "6/3/2026");
    EXPECT_EQ(Cell(table, 2, 3), "");
    EXPECT_EQ(Cell(table, 0, 3), "Ada Lovelace");

    // A change made to the issue's event shows without a refill.
    resolve->SetTimeSpent(2.0);
    EXPECT_EQ(Cell(table, 2, 4), " Hours: 2 : Assigned");
}

TEST_F(DefectTablesTest, EventRowsAreRebuiltWhenTheIssueChanges) {
    CDefectEventTable table;
    table.InitColumns(&project.Doc());
    // An issue without events must leave the selection at -1, since there is no last row to
    // select.
    table.FillEvents(&issue);
    EXPECT_EQ(table.GetItemCount(), 0);
    EXPECT_EQ(table.GetSelectedIndex(), -1);

    CDefectEvent* first = AddIssueEvent(issue, kTableAssign, 1, CHVDate(2026, 6, 1));
    table.FillEvents(&issue);
    CDefectEvent* second = AddIssueEvent(issue, kTableAssign, 2, CHVDate(2026, 6, 2));
    // Selects the older event on purpose, so that the next fill has a selection to override: the
    // refill must move it to the new last event and not restore this one.
    table.SelectEvent(first);
    EXPECT_EQ(table.GetSelectedEvent(), first);
    table.FillEvents(&issue);
    ASSERT_EQ(table.GetItemCount(), 2);
    EXPECT_EQ(table.GetSelectedEvent(), second);

    // Another issue in the window: nothing of the first one stays.
    CDefect other;
    AddIssueEvent(other, kTableResolve, 1, CHVDate(2026, 7, 1));
    // The other issue is declared after the table and so is destroyed first. The Clear at the end
    // of the test drops the row that points into it before that happens.
    table.FillEvents(&other);
    ASSERT_EQ(table.GetItemCount(), 1);
    EXPECT_EQ(Cell(table, 0, 1), "Resolve");
    // Events are matched by pointer against the current rows, so one from the previous issue is
    // not found and the call returns false.
    EXPECT_FALSE(table.SelectEvent(first));
    table.Clear();
    EXPECT_EQ(table.GetItemCount(), 0);
}

CDefectHistoryEvent* AddHistory(CDefectHistoryList& history, int32_t user, CHVDateTime when,
                                const char* text) {
    auto entry = std::make_unique<CDefectHistoryEvent>();
    entry->SetUserId(user);
    entry->SetDate(when);
    entry->SetText(text);
    // The plain pointer is taken before release(), which empties the unique_ptr. The list takes
    // its items as ListValue, hence the cast on the next line.
    CDefectHistoryEvent* raw = entry.get();
    history.AppendItem(reinterpret_cast<ListValue>(entry.release()));
    return raw;
}

// A time in June 2026 on the full hour, so At(1, 14) is shown as "6/1/2026 2:00 PM".
CHVDateTime At(int16_t day, int16_t hour) {
    CHVDateTime when;
    when.SetDateTime(2026, 6, day, hour, 0, 0);
    return when;
}

TEST_F(DefectTablesTest, HistoryKeepsTheIssuesOrderUntilAHeaderClick) {
    // Fixes the time zone before any entry is made or shown, so the expected hours do not depend
    // on the machine running the test.
    CNBScopedTimeZone zone("UTC0");
    CDefectHistoryList& history = issue.GetHistoryList();
    // The issue's own order: neither by date, nor by user, nor by text.
    AddHistory(history, 2, At(2, 9), "b changed");
    AddHistory(history, 1, At(3, 9), "c changed");
    AddHistory(history, 7, At(1, 14), "a changed");
    CDefectLogTable table;
    table.InitColumns(&project.Doc());
    table.SetHistory(&history);

    // Joins one column over all rows, top to bottom, so a single comparison checks both the order
    // and the number of rows.
    auto column = [&](int32_t c) {
        std::string all;
        for (int32_t row = 0; row < table.GetItemCount(); ++row) {
            all += Cell(table, row, c) + "|";
        }
        return all;
    };
    EXPECT_EQ(column(2), "b changed|c changed|a changed|");
    EXPECT_EQ(column(0), "6/2/2026 9:00 AM|6/3/2026 9:00 AM|6/1/2026 2:00 PM|");
    EXPECT_EQ(column(1), "Bob Stone|Ada Lovelace|Unknown|");
    EXPECT_EQ(table.GetSortColumn(), CDefectLogTable::kSortNone);
    // The header counts columns from 0 and uses -1 for no sort, while the table counts from 1 and
    // uses 0. The clicks below therefore expect column + 1 from the table and the plain column
    // from the header.
    EXPECT_EQ(table.Header().m_nSortColumn, -1);

    // The direction starts at 0 and runs 1, 2, 1, 2 over the four clicks, even where the column
    // changes. In the ascending user sort, unknown user 7 comes before Ada and Bob, although 7 is
    // the largest id and "Unknown" the last name shown.
    struct Click {
        int32_t column;
        int16_t direction;
        const char* texts;
    };
    // One direction for the table: it flips on every click, whichever column.
    const Click clicks[] = {
        {0, 1, "a changed|b changed|c changed|"},
        {0, 2, "c changed|b changed|a changed|"},
        {1, 1, "a changed|c changed|b changed|"},
        {2, 2, "c changed|b changed|a changed|"},
    };
    for (const Click& click : clicks) {
        table.OnHeaderClick(click.column);
        EXPECT_EQ(table.GetSortColumn(), click.column + 1);
        EXPECT_EQ(table.GetSortDirection(), click.direction) << click.column;
        EXPECT_EQ(table.Header().m_nSortColumn, click.column);
        EXPECT_EQ(column(2), click.texts) << click.column;
    }
    // The sort holds for a new history; the lookup went back.
    AddHistory(history, 1, At(4, 9), "d changed");
    // The last click left the text column descending. The new entry was appended at the end of the
    // list, so finding "d changed" first proves that setting the history sorts again.
    table.SetHistory(&history);
    EXPECT_EQ(column(2), "d changed|c changed|b changed|a changed|");
    table.Clear();
    EXPECT_EQ(table.GetItemCount(), 0);
}

TEST_F(DefectTablesTest, AttachmentRowsNamesAndSizes) {
    CReportedByRecord record;
    struct Case {
        const char* stored;
        uint32_t size;
        const char* name;
        const char* shown;
    };
    // Sizes sit on both sides of each limit and are cut, not rounded: 100000 / 1024 is 97.6 and
    // shows as 97K, and 10000000 / 1048576 is 9.5 and shows as 9MB. Names are cut after the last
    // separator of either kind, so "folder\" leaves an empty name.
    const Case cases[] = {
        {"C:\\Logs\\crash.log", 99999, "crash.log", "99999"},
        {"/home/ann/trace.txt", 100000, "trace.txt", "97K"},
        {"plain.bin", 9999999, "plain.bin", "9765K"},
        {"D:\\mixed/dir\\core", 10000000, "core", "9MB"},
        {"big.iso", 4294967295u, "big.iso", "4095MB"},
        {"folder\\", 0, "", "0"},
    };
    for (const Case& c : cases) {
        auto attachment = std::make_unique<CFileAttachment>();
        attachment->SetFileName(c.stored);
        attachment->SetFileSize(c.size);
        attachment->SetDateModified(CHVDate(2026, 3, 2));
        record.AddFileAttachment(std::move(attachment));
    }
    auto gone = std::make_unique<CFileAttachment>();
    gone->SetFileName("deleted.log");
    gone->SetDeleted(true);
    // Taken before the move below, which leaves the unique_ptr empty. The pointer is needed later
    // to prove that no row shows this record.
    CFileAttachment* deleted = gone.get();
    record.AddFileAttachment(std::move(gone));

    CFileAttachmentTable table;
    table.InitColumns(&project.Doc());
    // The record holds seven attachments, and the deleted one gets no row.
    EXPECT_EQ(table.ShowAttachments(&record), 6);
    EXPECT_EQ(table.GetSelectedIndex(), -1);
    for (int32_t row = 0; row < 6; ++row) {
        EXPECT_EQ(Cell(table, row, 0), cases[row].name) << row;
        EXPECT_EQ(Cell(table, row, 1), "3/2/2026") << row;
        EXPECT_EQ(Cell(table, row, 2), cases[row].shown) << row;
    }
    for (int32_t row = 0; row < table.GetItemCount(); ++row) {
        EXPECT_NE(table.GetAttachmentAt(row), deleted) << row;
    }

    // The record counts its attachments from 1, so this is crash.log, shown in row 0.
    CFileAttachment* first = record.GetFileAttachment(1);
    // Only the row goes; the record keeps the attachment. That is why the same pointer can be
    // appended again below, where it lands after the five remaining rows, at index 5.
    EXPECT_TRUE(table.DeleteRowByData(first));
    EXPECT_FALSE(table.DeleteRowByData(first));
    EXPECT_EQ(table.GetItemCount(), 5);
    EXPECT_EQ(Cell(table, 0, 0), "trace.txt");
    table.AppendAttachment(first);
    EXPECT_EQ(table.GetAttachmentAt(5), first);
    EXPECT_EQ(table.ShowAttachments(nullptr), 0);
}

// ---------------------------------------------------------------- auto-fit

class DefectTableAutoFitTest : public DefectTablesTest {
protected:
    void SetUp() override {
        DefectTablesTest::SetUp();
        table.InitColumns(&project.Doc());
        table.resize(700, 140);
        // The table must be shown and its events processed before the viewport height is read,
        // because the layout settles only then.
        table.show();
        QApplication::processEvents();
        // Exactly five whole rows: a part-shown row is not measured.
        const int32_t rowHeight = table.verticalHeader()->defaultSectionSize();
        // Table height minus viewport height is what the header and frame take. With 30 px of
        // those and rows of 24 px, the new height would be 30 + 120 = 150.
        table.resize(700, table.height() - table.viewport()->height() + 5 * rowHeight);
        QApplication::processEvents();
    }
    // The width an auto-fit should give: the text measured in the table's own font plus the
    // margin. The 2 px text inset is not added on top.
    int32_t Wanted(const std::string& text) const {
        return QFontMetrics(table.font()).horizontalAdvance(QString::fromStdString(text)) +
               kDefectAutoFitMargin;
    }

    CDefectEventTable table;
};

TEST_F(DefectTableAutoFitTest, WidensToTheWidestVisibleTextAndNeverNarrows) {
    AddIssueEvent(issue, kTableAssign, 1, CHVDate(2026, 6, 1));
    AddIssueEvent(issue, kTableAssign, 2, CHVDate(2026, 6, 2))->SetMultiUserParent(5);
    // These 28 events make 30 short-named rows in all, so the long name added next sits at index
    // 30, well outside a five-row page.
    for (int16_t day = 3; day <= 30; ++day) {
        AddIssueEvent(issue, kTableAssign, 1, CHVDate(2026, 6, day));
    }
    // Far below the visible rows, a longer name does not count.
    AddIssueEvent(issue, 77, 1, CHVDate(2026, 6, 30));
    table.FillEvents(&issue);
    QApplication::processEvents();
    // Filling selects the last event and scrolls to it, so the view has to go back to the top
    // before the visible rows are measured.
    table.scrollToTop();
    ASSERT_EQ(table.GetTopIndex(), 0);
    ASSERT_LT(table.GetCountPerPage(), 30);

    const int32_t before = table.columnWidth(1);
    // If the column already had room for "__Assign", the fit would change nothing and the width
    // check below would prove nothing.
    ASSERT_GT(Wanted("__Assign"), before) << "the fixture must show a widening";
    // A double-click on the divider right of "Event".
    CCustomHdrCtrl& header = table.Header();
    // The last pixel inside section 1, where its resize handle is: a section starting at 20 with
    // width 80 gives 99.
    const int divider = header.sectionViewportPosition(1) + header.sectionSize(1) - 1;
    QTest::mouseDClick(header.viewport(), Qt::LeftButton, Qt::NoModifier,
                       QPoint(divider, header.height() / 2));
    EXPECT_EQ(table.columnWidth(1), Wanted("__Assign"));
    EXPECT_EQ(table.Header().m_nAutosizeColumn, 1);
    // The header still remembers which column was double-clicked, while the table's own marker is
    // back at -1 once the fit has finished.
    EXPECT_EQ(table.GetAutoFitColumn(), -1);

    // Scrolled to the end, the long name is visible and counts.
    table.scrollToBottom();
    // With 31 rows and five in view, the top row is near 26, so row 30 with "Unknown Event" is now
    // among those measured.
    ASSERT_GT(table.GetTopIndex(), 20);
    table.AutoFitColumn(1);
    EXPECT_EQ(table.columnWidth(1), Wanted("Unknown Event"));

    // Texts narrower than the column leave it as it is.
    table.setColumnWidth(3, 400);
    table.AutoFitColumn(3);
    EXPECT_EQ(table.columnWidth(3), 400);
    // The icon column is never measured, and a bad column changes nothing.
    table.setColumnWidth(0, 3);
    table.AutoFitColumn(0);
    // The table has columns 0 to 4, so 9 is out of range and must be ignored.
    table.AutoFitColumn(9);
    EXPECT_EQ(table.columnWidth(0), 3);
}

TEST_F(DefectTableAutoFitTest, RowsDrawInTheHighlightOrWindowColour) {
    AddIssueEvent(issue, kTableAssign, 1, CHVDate(2026, 6, 1));
    AddIssueEvent(issue, kTableAssign, 2, CHVDate(2026, 6, 2));
    table.FillEvents(&issue);
    ASSERT_EQ(table.GetSelectedIndex(), 1);
    QApplication::processEvents();
    const QImage image = table.viewport()->grab().toImage();
    // The right end of column 4 holds no text: the fill alone shows there.
    auto fill = [&](int32_t row) {
        // Samples 3 px inside the right edge, away from the cell's border, at mid-height. The
        // details text starts at the left and is too short to reach this point.
        const QRect cell = table.visualRect(table.TableModel().index(row, 4));
        return image.pixelColor(cell.right() - 3, cell.center().y());
    };
    EXPECT_EQ(fill(1), table.palette().color(QPalette::Active, QPalette::Highlight));
    EXPECT_EQ(fill(0), table.palette().color(QPalette::Active, QPalette::Base));
}

}  // namespace nb_defect_tables_test_cases

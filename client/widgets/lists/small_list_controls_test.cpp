// The lists built on the owner-drawn list (hyperlinks, allowed events), the
// draggable table, the sort confirmation, the HTML view's link rules and its
// pictures.

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QPrintDialog>
#include <QRadioButton>
#include <QScrollBar>

#include "client/widgets/control_context.h"
#include "client/widgets/control_id.h"
#include "client/widgets/desktop_services_recorder.h"
#include "client/widgets/lists/allowed_events_list_ctrl.h"
#include "client/widgets/lists/draggable_string_table.h"
#include "client/widgets/lists/html_ctrl.h"
#include "client/widgets/lists/hyperlink_list_ctrl.h"
#include "client/widgets/lists/sort_dialog.h"
#include "client/widgets/message_box_recorder.h"
#include "client/widgets/widget_test_input.h"
#include "model/items/defect_hyperlink.h"
#include "model/lookup/lookup_test_support.h"
#include "model/workflow/defect_workflow_edit.h"
#include "tests/support/scripted_modal_runner.h"
#include "tests/support/temp_folder.h"

namespace {

// Hands out a lookup it does not own, which may be null: that is how a test gets a document
// without a lookup.
class LookupContext : public CNBControlContext {
public:
    explicit LookupContext(const CNBLookup* lookup) : m_pLookup(lookup) {}
    const CNBLookup* GetLookup() const override { return m_pLookup; }
    nbspell::CNBSpellSession* GetSpellSession() override { return nullptr; }
    nbspell::CNBSpellLexicon* GetUserLexicon() override { return nullptr; }
    bool SendLexiconWords(const CLexiconWordList&) override { return false; }

private:
    const CNBLookup* m_pLookup;
};

// One column's texts from top to bottom, so a test can compare row order in a single expectation.
// Each text is copied while the temporary CNBString it comes from still exists.
std::vector<std::string> Column(const CNBReportView& list, int32_t column) {
    std::vector<std::string> texts;
    for (int32_t row = 0; row < list.GetItemCount(); ++row) {
        texts.emplace_back(list.GetItemText(row, column).GetText());
    }
    return texts;
}

// Hyperlinks 11 (Bob), 12 (Ada, used), 13 (Carla) and a deleted 14.
class HyperlinkListFixture : public ::testing::Test {
protected:
    // The size is fixed before SetupColumns, which divides the viewport's width among the columns.
    // The rows are left to the tests, each of which calls FillList itself when it wants them.
    void SetUp() override {
        Add(11, 2, 0, false);
        Add(12, 1, 3, true);
        Add(13, 3, 0, false);
        // Record 14 stays in the list of hyperlinks but is marked deleted, so the fill has
        // something to skip.
        Add(14, 1, 0, false)->SetDeleted();
        m_list.setFixedSize(500, 200);
        m_list.SetDocument(&m_context);
        m_list.SetHyperlinkList(&m_links);
        m_list.SetupColumns();
    }

    // The id also serves as the day in March 2024, so it must be from 1 to 31; 12 gives 12 March.
    // Without the used flag the last use stays at the maximum date, whatever the count says. The
    // link is returned so that a caller can still change it once it is in the list.
    CDefectHyperlink* Add(int32_t id, int32_t user, int32_t timesUsed, bool used) {
        auto* link = new CDefectHyperlink;
        link->SetRecordID(id);
        link->SetUserId(user);
        link->SetTimesUsed(timesUsed);
        link->SetCreated(CHVDate(2024, 3, static_cast<int16_t>(id)));
        CHVDateTime last(CHVBaseDateTime::kKindMaxDate);
        if (used) {
            last = CHVDate(2024, 5, 1);
        }
        link->SetLastLogon(last);
        m_links.AddItem(link);
        return link;
    }

    void ClickHeading(int32_t column) {
        // Clicks the middle of the heading in the header viewport's coordinates, which allow for
        // scrolling: a section starting at 100 and 200 wide is hit at x 200. The list has to be
        // shown first, so that the sections have their places.
        QHeaderView& header = m_list.Header();
        nb_widget_input::Click(header.viewport(), QPoint(header.sectionViewportPosition(column) +
                                                             header.sectionSize(column) / 2,
                                                         header.height() / 2));
    }

    // The order matters: members are destroyed from the last to the first, so the list goes before
    // the links and the context it points to, and the context before the project whose lookup it
    // hands out.
    nb_lookup_test::NBTestProject m_project;
    LookupContext m_context{&m_project.lookup};
    CDefectHyperlinkList m_links;
    CHyperlinkListCtrl m_list;
};

TEST_F(HyperlinkListFixture, RowsShowLiveHyperlinksWithNeverForUnusedOnes) {
    m_list.FillList(false);
    ASSERT_EQ(m_list.GetColumnCount(), 5);
    EXPECT_EQ(m_list.Model().Heading(0), QStringLiteral("Notify Date"));
    EXPECT_EQ(m_list.Model().Heading(4), QStringLiteral("Last Used"));
    EXPECT_EQ(m_list.Header().ItemText(2), QStringLiteral("Hyperlink ID '"));
    const int32_t width = m_list.viewport()->width();
    // Multiplied before dividing, in whole numbers: a viewport of 498 gives 19920 / 100 = 199.
    // Dividing first would give 0 for 40 / 100.
    EXPECT_EQ(m_list.GetColumnWidth(1), width * 40 / 100);
    int32_t total = 0;
    for (int32_t column = 0; column < 5; ++column) {
        total += m_list.GetColumnWidth(column);
    }
    // The widths must add up to the pixel, so what the rounding of the shares loses has to be
    // given to some column; otherwise a gap or a scroll bar would appear.
    EXPECT_EQ(total, width);

    EXPECT_EQ(Column(m_list, 2), (std::vector<std::string>{"11", "12", "13"}));
    EXPECT_EQ(Column(m_list, 3), (std::vector<std::string>{"0", "3", "0"}));
    EXPECT_EQ(Column(m_list, 4)[0], "Never");
    EXPECT_EQ(Column(m_list, 4)[2], "Never");
    EXPECT_NE(Column(m_list, 4)[1], "Never");
    EXPECT_FALSE(Column(m_list, 4)[1].empty());
    // The expected name comes from the lookup itself, so the test does not depend on how the
    // lookup puts a user's name together.
    CNBString bob;
    m_project.lookup.GetUserName(bob, 2);
    EXPECT_EQ(Column(m_list, 1)[0], bob.GetText());
    EXPECT_EQ(m_list.GetItemData(1), CHyperlinkListCtrl::DataOfKey(12));
}

TEST_F(HyperlinkListFixture, NothingIsFilledWithoutADocumentOrItsLookup) {
    LookupContext noLookup(nullptr);
    m_list.SetDocument(&noLookup);
    m_list.FillList(false);
    EXPECT_EQ(m_list.GetItemCount(), 0);
    // Takes the place of the local context as well, so the list no longer points to it when it
    // goes out of scope. FillList is tried with both values of its argument across the two cases.
    m_list.SetDocument(nullptr);
    m_list.FillList(true);
    EXPECT_EQ(m_list.GetItemCount(), 0);
}

TEST_F(HyperlinkListFixture, UserColumnClickedTwiceSortsBothWaysKeepingTheSelection) {
    m_list.FillList(false);
    // Shown before the first click, because ClickHeading needs headings that are laid out.
    nb_widget_input::ShowNow(&m_list);
    // Selected by its data and not by its row: 13 starts in row 2, moves to row 0 with the first
    // sort and back to row 2 with the second, and must stay the selected one throughout.
    m_list.SelectItemByData(CHyperlinkListCtrl::DataOfKey(13));

    ClickHeading(CHyperlinkListCtrl::kColumnUser);
    EXPECT_EQ(m_links.GetSortKind(), CDefectHyperlinkList::kSortByUser);
    EXPECT_EQ(m_list.Header().m_nSortColumn, CHyperlinkListCtrl::kColumnUser);
    // The direction flips from the list's 1: Carla, Bob, Ada.
    EXPECT_EQ(m_links.GetSortDirection(), 2);
    EXPECT_EQ(Column(m_list, 2), (std::vector<std::string>{"13", "11", "12"}));
    EXPECT_EQ(m_list.GetSelectedData(), CHyperlinkListCtrl::DataOfKey(13));
    // Sorting must not leave the list with its repainting switched off.
    EXPECT_TRUE(m_list.updatesEnabled());

    ClickHeading(CHyperlinkListCtrl::kColumnUser);
    // The second click turns the direction back: Ada, Bob, Carla, which are records 12, 11 and 13.
    EXPECT_EQ(Column(m_list, 2), (std::vector<std::string>{"12", "11", "13"}));
    LList selected;
    // Exactly one entry, so no second row was left selected where the record used to be. LList
    // counts from 1, hence ValueAt(1) for the first value.
    EXPECT_EQ(m_list.GetSelectedItemData(selected), 1u);
    EXPECT_EQ(selected.ValueAt(1), CHyperlinkListCtrl::DataOfKey(13));
}

TEST_F(HyperlinkListFixture, DeletingByDataRemovesRecordAndRow) {
    m_list.FillList(false);
    EXPECT_TRUE(m_list.DeleteItemByData(CHyperlinkListCtrl::DataOfKey(12)));
    EXPECT_EQ(m_links.FindByRecordId(12), nullptr);
    EXPECT_EQ(Column(m_list, 2), (std::vector<std::string>{"11", "13"}));
    // The deleted record 14 has no row: the record goes, the answer is false.
    EXPECT_FALSE(m_list.DeleteItemByData(CHyperlinkListCtrl::DataOfKey(14)));
    EXPECT_EQ(m_links.FindByRecordId(14), nullptr);
    // No record has the id 99, so neither the links nor the rows change.
    EXPECT_FALSE(m_list.DeleteItemByData(CHyperlinkListCtrl::DataOfKey(99)));
    EXPECT_EQ(m_list.GetItemCount(), 2);
}

// The look of a row follows from its item data, taken as the record id of an event: 21 is found
// active, 22 is found inactive, and 23 is not in the list at all.
TEST(AllowedEventsList, InactiveEventsGreyAndUnknownOnesHidden) {
    CDefectEventDefinitionListEditObj events;
    events.AddEventFromValues("Assign", "", true, 1, false, false, false, 0, 0, "", false)
        ->SetRecordID(21);
    events.AddEventFromValues("Retire", "", false, 2, false, false, false, 0, 0, "", false)
        ->SetRecordID(22);
    CTransitionsAllowedEventsListCtrl list;
    list.InsertColumn(0, "Event");
    for (const int32_t id : {21, 22, 23}) {
        const int32_t row = list.InsertItem(list.GetItemCount(), "event");
        list.SetItemData(row, static_cast<ListValue>(id));
    }
    // Before a list of events is set no id can be found, so even 21 is hidden. The rows are not
    // filled again afterwards: RowLook finds the new list the next time it is asked.
    EXPECT_EQ(list.RowLook(0), EListRowLook::kHidden);
    list.SetEventList(&events);
    EXPECT_EQ(list.RowLook(0), EListRowLook::kNormal);
    EXPECT_EQ(list.RowLook(1), EListRowLook::kDisabled);
    EXPECT_EQ(list.RowLook(2), EListRowLook::kHidden);
}

// One row per entry of the texts, shown.
void ShowTable(CDraggableStringTable& table, LList& entries, const std::vector<std::string>& texts,
               int32_t height) {
    // The entries are addresses inside the caller's strings. The vector must therefore be complete
    // before this call, and must outlive the table's use of it: adding a string later could move
    // the others and leave the entries dangling.
    for (const std::string& text : texts) {
        entries.AppendItem(reinterpret_cast<ListValue>(text.c_str()));
    }
    table.SetTextList(&entries);
    table.setFixedSize(200, height);
    table.InsertColumn(0, "", kListFormatLeft, 120);
    // The rows carry no text of their own; they only give the table a place to draw each entry.
    for (size_t row = 0; row < texts.size(); ++row) {
        table.InsertItem(static_cast<int32_t>(row), "");
    }
    nb_widget_input::ShowNow(&table);
}

// Rows A..F over the caller's text list.
class DragFixture : public ::testing::Test {
protected:
    // At this height the six rows fit without scrolling, so At gives a usable point for each of
    // them.
    void SetUp() override { ShowTable(m_table, m_list, m_texts, 300); }

    // The middle of the row in viewport coordinates. The x decides what a press means: below
    // kGripWidth it takes hold of the grip, from there on it selects.
    QPoint At(int32_t row, int32_t x) const {
        return QPoint(x, m_table.visualRect(m_table.Model().index(row, 0)).center().y());
    }

    // Needs an entry for each of the six rows: RowText answers null for a row without one, and a
    // null pointer must not be appended to a string.
    std::string Order() const {
        std::string order;
        for (int32_t row = 0; row < 6; ++row) {
            order += m_table.RowText(row);
        }
        return order;
    }

    // Declared first so that it is destroyed last: the list holds addresses into these strings,
    // and the table points to the list.
    const std::vector<std::string> m_texts = {"A", "B", "C", "D", "E", "F"};
    LList m_list;
    CDraggableStringTable m_table;
};

TEST_F(DragFixture, AJumpExchangesTwoEntriesAndASlowDragMovesOneDown) {
    QWidget* viewport = m_table.viewport();
    nb_widget_input::Press(viewport, At(0, 5));
    EXPECT_TRUE(m_table.IsDragging());
    // The marker is there from the press on, before the pointer has moved.
    EXPECT_TRUE(m_table.IsDragMarkDrawn());
    // One move straight from row 0 to row 3 exchanges A and D and leaves B and C where they are.
    // The x of 60 is well to the right of the grip, which counts only for the press.
    nb_widget_input::MoveHeld(viewport, At(3, 60));
    nb_widget_input::Release(viewport, At(3, 60));
    EXPECT_EQ(Order(), "DBCAEF");
    EXPECT_FALSE(m_table.IsDragging());
    EXPECT_FALSE(m_table.IsDragMarkDrawn());

    nb_widget_input::Press(viewport, At(0, 5));
    // Passing over each row exchanges neighbours step by step: DBCAEF becomes BDCAEF, then BCDAEF,
    // then BCADEF. D has moved down three rows and the others have closed up.
    for (const int32_t row : {1, 2, 3}) {
        nb_widget_input::MoveHeld(viewport, At(row, 8));
    }
    nb_widget_input::Release(viewport, At(3, 8));
    EXPECT_EQ(Order(), "BCADEF");
}

// The dotted marker frames the dragged row from the column's right end to
// the viewport's edge, on every style, and goes with the drag.
TEST_F(DragFixture, TheMarkerFramesTheDraggedRowOnlyWhileDragging) {
    QWidget* viewport = m_table.viewport();
    const QColor ink = m_table.palette().color(QPalette::Text);
    // Counts the pixels in the text colour along the top line of a row, painted anew for each
    // call. It starts at x 120, the column width ShowTable sets, so the letters in the cell are
    // not counted.
    const auto inkOnTopEdge = [&](int32_t row) {
        const QImage shot = viewport->grab().toImage();
        const int32_t y = m_table.visualRect(m_table.Model().index(row, 0)).top();
        int32_t count = 0;
        for (int32_t x = 120; x < shot.width(); ++x) {
            count += shot.pixelColor(x, y) == ink ? 1 : 0;
        }
        return count;
    };
    nb_widget_input::Press(viewport, At(0, 5));
    nb_widget_input::MoveHeld(viewport, At(2, 5));
    // The marker is dotted, so the test asks for some ink and not for an exact number of pixels.
    EXPECT_GT(inkOnTopEdge(2), 0);
    EXPECT_EQ(inkOnTopEdge(0), 0);
    nb_widget_input::Release(viewport, At(2, 5));
    EXPECT_EQ(inkOnTopEdge(2), 0);
}

TEST_F(DragFixture, AClickRightOfTheGripSelectsAndStartsNoDrag) {
    QWidget* viewport = m_table.viewport();
    // The first pixel outside the grip, which reaches from 0 to kGripWidth - 1.
    nb_widget_input::Press(viewport, At(2, CDraggableStringTable::kGripWidth));
    EXPECT_FALSE(m_table.IsDragging());
    nb_widget_input::Release(viewport, At(2, CDraggableStringTable::kGripWidth));
    EXPECT_EQ(Order(), "ABCDEF");
    EXPECT_TRUE(m_table.selectionModel()->isRowSelected(2, QModelIndex()));

    // With no button held, a move only changes the pointer's shape: x 3 lies on the grip and x 30
    // beyond it.
    nb_widget_input::Mouse(viewport, QEvent::MouseMove, At(1, 3), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(viewport->cursor().shape(), Qt::SizeVerCursor);
    nb_widget_input::Mouse(viewport, QEvent::MouseMove, At(1, 30), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(viewport->cursor().shape(), Qt::ArrowCursor);
}

TEST_F(DragFixture, RowsWithoutAnEntryShowNothingAndAreNotExchanged) {
    // Takes two entries away from the fifth on, counted from 1. The table's rows are not touched,
    // so rows 4 and 5 have nothing to show.
    m_list.RemoveItems(2, 5);  // E and F gone; rows 4 and 5 stay
    EXPECT_EQ(m_table.RowText(4), nullptr);
    QWidget* viewport = m_table.viewport();
    nb_widget_input::Press(viewport, At(1, 5));
    // Row 5 is there to be hit but has no entry to exchange with, so B must stay in row 1.
    nb_widget_input::MoveHeld(viewport, At(5, 5));
    nb_widget_input::Release(viewport, At(5, 5));
    EXPECT_EQ(std::string(m_table.RowText(1)), "B");
    // The picture itself is not needed: grabbing it makes the table paint, including the two rows
    // without an entry.
    m_table.grab();
}

TEST(DraggableStringTable, HoldingThePointerAtTheBottomEdgeScrollsAndCarriesTheEntry) {
    std::vector<std::string> texts;
    LList entries;
    // The texts are complete before ShowTable takes their addresses.
    for (int32_t row = 0; row < 40; ++row) {
        texts.push_back("entry " + std::to_string(row));
    }
    CDraggableStringTable table;
    ShowTable(table, entries, texts, 120);
    QWidget* viewport = table.viewport();
    const QRect first = table.visualRect(table.Model().index(0, 0));
    nb_widget_input::Press(viewport, QPoint(4, first.center().y()));
    const QPoint nearBottom(4, viewport->height() - 2);
    // The first move is itself a jump: the entry changes places with the one in the row near the
    // bottom edge. The scrolling then carries it on from there.
    nb_widget_input::MoveHeld(viewport, nearBottom);
    // The pointer stays put; the drag's timer scrolls row by row.
    QElapsedTimer waited;
    waited.start();
    // The timer fires only while events are processed. The five seconds bound the wait, so a table
    // that does not scroll fails the expectation below instead of hanging the test.
    while (table.verticalScrollBar()->value() < 3 && waited.elapsed() < 5000) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    nb_widget_input::Release(viewport, nearBottom);
    EXPECT_GE(table.verticalScrollBar()->value(), 3);
    // The entry went down with the pointer, within a row of it (the step
    // that scrolls exchanges with the row hit before the scroll), and no
    // entry was lost on the way.
    const int32_t underPointer = table.indexAt(nearBottom).row();
    // Stays -1 if the entry is found nowhere, which then fails the comparison with the page size.
    int32_t carried = -1;
    std::set<std::string> shown;
    for (int32_t row = 0; row < 40; ++row) {
        shown.insert(table.RowText(row));
        if (std::string(table.RowText(row)) == "entry 0") {
            carried = row;
        }
    }
    // Exchanges keep the forty different texts. Had one entry been written over another, a text
    // would appear twice and the set would be smaller.
    EXPECT_EQ(shown.size(), 40u);
    EXPECT_GE(carried, underPointer - 1);
    EXPECT_LE(carried, underPointer);
    // Shows that the entry left the first page: if six whole rows fit, rows 0 to 5 are on it, and
    // a row after 6 is reached only by scrolling.
    EXPECT_GT(carried, table.GetCountPerPage());
}

class SortDialogFixture : public ::testing::Test {
protected:
    void SetUp() override { nb_widget_input::ShowNow(&m_dialog); }

    // The dialog's own focus child, which Qt keeps even when the window is not the active one. The
    // tests ask again for each key because the key before may have moved the focus.
    QWidget* Focus() const { return m_dialog.focusWidget(); }
    QRadioButton* Radio(int32_t id) const {
        return qobject_cast<QRadioButton*>(NBFindControl(&m_dialog, id));
    }

    // Declared before the dialog, so the recorder is in place before the dialog exists and until
    // after it is gone.
    CNBDesktopServicesRecorder m_desktop;
    CSortDialog m_dialog;
};

TEST_F(SortDialogFixture, EnterConfirmsAscendingUnchanged) {
    EXPECT_EQ(m_dialog.windowTitle(), QStringLiteral("Sort Confirmation"));
    // Asserted and not merely expected, because the rest of the test is about confirming an
    // untouched choice.
    ASSERT_TRUE(Radio(CSortDialog::kAscendingId)->isChecked());
    EXPECT_EQ(Focus(), Radio(CSortDialog::kAscendingId));
    nb_widget_input::KeyClick(Focus(), Qt::Key_Return);
    EXPECT_EQ(m_dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(m_dialog.m_bAscending);
}

TEST_F(SortDialogFixture, ArrowDownThenEnterAnswersDescending) {
    // In a group of radio buttons an arrow key moves the focus and the check mark together, so one
    // key is enough to choose.
    nb_widget_input::KeyClick(Focus(), Qt::Key_Down);
    EXPECT_TRUE(Radio(CSortDialog::kDescendingId)->isChecked());
    // The Enter key of the number pad is a key of its own in Qt, apart from the Return key used in
    // the test before.
    nb_widget_input::KeyClick(Focus(), Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(m_dialog.result(), QDialog::Accepted);
    EXPECT_FALSE(m_dialog.m_bAscending);
}

TEST_F(SortDialogFixture, EscapeCancelsAndTabReachesTheButtons) {
    nb_widget_input::KeyClick(Focus(), Qt::Key_Down);
    // The two radio buttons are a single stop for Tab, which therefore goes from "Descending"
    // straight to OK and next to Cancel.
    nb_widget_input::KeyClick(Focus(), Qt::Key_Tab);
    EXPECT_EQ(NBGetControlId(Focus()), kIdOk);
    nb_widget_input::KeyClick(Focus(), Qt::Key_Tab);
    EXPECT_EQ(NBGetControlId(Focus()), kIdCancel);
    nb_widget_input::KeyClick(Focus(), Qt::Key_Escape);
    EXPECT_EQ(m_dialog.result(), QDialog::Rejected);
    // Descending was checked, yet the answer still holds its first value: cancelling must not
    // carry the choice over into m_bAscending.
    EXPECT_TRUE(m_dialog.m_bAscending);
}

TEST_F(SortDialogFixture, F1OpensTheTopicOnlyWhenOneIsSet) {
    nb_widget_input::KeyClick(Focus(), Qt::Key_F1);
    EXPECT_TRUE(m_desktop.m_helpTopics.empty());
    m_dialog.m_pszHelpTopic = "Sorting_values.html";
    nb_widget_input::KeyClick(Focus(), Qt::Key_F1);
    EXPECT_EQ(m_desktop.m_helpTopics, std::vector<QString>{QStringLiteral("Sorting_values.html")});
    // Asking for help does not close the dialog.
    EXPECT_TRUE(m_dialog.isVisible());
}

// Keeps the commands in the order they arrive, so a test can see both what was passed on and that
// nothing else was.
class RecordingHtml : public CHtmlCtrl {
public:
    void OnAppCmd(const CNBString& command) override { m_commands.emplace_back(command.GetText()); }
    std::vector<std::string> m_commands;
};

// A preview folder with a page, and a secret file beside it.
class HtmlFixture : public ::testing::Test {
protected:
    // The folder and its pages are written first, then the folder is allowed and the first page
    // opened. Each test thus starts on "Preview page", and a refused link shows by that text
    // staying.
    void SetUp() override {
        QDir(Root()).mkpath(QStringLiteral("preview"));
        Write("preview/page.html", "<html><body><p>Preview page</p></body></html>");
        Write("preview/second.html", "<html><body><p>Second page</p></body></html>");
        Write("secret.html", "<html><body><p>Secret</p></body></html>");
        m_html.SetAllowedFolder(Root() + QStringLiteral("/preview"));
        m_html.Navigate(Root() + QStringLiteral("/preview/page.html"));
    }

    QString Root() const { return QString::fromStdString(m_folder.Root()); }
    // The name is relative to the temporary folder, and a file already there is replaced. The file
    // is closed when the function returns, so the view can read the page right after.
    void Write(const char* name, const char* text) {
        QFile file(Root() + QLatin1Char('/') + QLatin1String(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    QString Shown() const { return m_html.toPlainText().trimmed(); }

    NBTempFolder m_folder;
    CNBDesktopServicesRecorder m_desktop;
    RecordingHtml m_html;
};

TEST_F(HtmlFixture, AppLinksGoToTheCommandAndOpenNothing) {
    ASSERT_EQ(Shown(), QStringLiteral("Preview page"));
    // The scheme counts in either case, but what follows it is passed on as written: "%20" is not
    // turned into a space, and the part from the question mark on stays with the command.
    for (const char* link : {"app:refresh", "APP:Open%20Issue?id=7"}) {
        m_html.setSource(QUrl(QString::fromLatin1(link)));
    }
    EXPECT_EQ(m_html.m_commands, (std::vector<std::string>{"refresh", "Open%20Issue?id=7"}));
    EXPECT_EQ(Shown(), QStringLiteral("Preview page"));
    EXPECT_TRUE(m_desktop.m_openedUrls.empty());
}

TEST_F(HtmlFixture, ALinkFollowedFromTheKeyboardKeepsTheRules) {
    Write("preview/links.html",
          "<html><body><a href=\"APP:refresh\">Refresh</a> <a href=\"../secret.html\">Out</a> "
          "<a href=\"second.html\">Next</a></body></html>");
    m_html.Navigate(Root() + QStringLiteral("/preview/links.html"));
    nb_widget_input::ShowNow(&m_html);
    m_html.setFocus();
    // Tab goes to the next link and Return follows it. The first gives a command and the second is
    // refused. Both leave the page standing, so the third Tab reaches "Next", which opens the
    // second page.
    for (int32_t link = 0; link < 3; ++link) {
        nb_widget_input::KeyClick(&m_html, Qt::Key_Tab);
        nb_widget_input::KeyClick(&m_html, Qt::Key_Return);
    }
    EXPECT_EQ(m_html.m_commands, std::vector<std::string>{"refresh"});
    EXPECT_EQ(Shown(), QStringLiteral("Second page"));
}

TEST_F(HtmlFixture, WebLinksGoToTheBrowserAndOtherSchemesNowhere) {
    m_html.setSource(QUrl(QStringLiteral("https://example.org/help")));
    m_html.setSource(QUrl(QStringLiteral("mailto:someone@example.org")));
    m_html.setSource(QUrl(QStringLiteral("ftp://example.org/file")));
    m_html.setSource(QUrl(QStringLiteral("javascript:alert(1)")));
    // Of the four, only the https address reaches the browser. The other three are dropped without
    // a trace, and the page stays.
    EXPECT_EQ(m_desktop.m_openedUrls,
              std::vector<QUrl>{QUrl(QStringLiteral("https://example.org/help"))});
    EXPECT_EQ(Shown(), QStringLiteral("Preview page"));
    EXPECT_TRUE(m_desktop.m_openedFiles.empty());
}

TEST_F(HtmlFixture, OnlyFilesBelowThePreviewFolderAreShown) {
    // A bare name is resolved against the page being shown, so it means the file beside page.html.
    m_html.setSource(QUrl(QStringLiteral("second.html")));
    EXPECT_EQ(Shown(), QStringLiteral("Second page"));
    // The ways out of the folder: a relative climb, a full path, a file address that starts inside
    // the folder and climbs, and a file of the system. The last name lies inside the folder but
    // does not exist. The page shown before must stay in each case.
    for (const QString& outside :
         {QStringLiteral("../secret.html"), Root() + QStringLiteral("/secret.html"),
          QUrl::fromLocalFile(Root() + QStringLiteral("/preview/../secret.html")).toString(),
          QStringLiteral("file:///etc/passwd"), QStringLiteral("missing.html")}) {
        m_html.setSource(QUrl(outside));
        EXPECT_EQ(Shown(), QStringLiteral("Second page")) << outside.toStdString();
    }
    // The folder itself is not a page, although its path is the allowed one.
    EXPECT_FALSE(m_html.IsAllowedFile(Root() + QStringLiteral("/preview")));
}

TEST_F(HtmlFixture, ResourcesLoadOnlyFromThePreviewFolder) {
    Write("preview/style.css", "p { }");
    Write("outside.css", "p { }");
    const QString base = Root() + QStringLiteral("/preview/");
    // The counterpart to the refusals below: without it, a view that loaded nothing at all would
    // pass.
    EXPECT_TRUE(m_html
                    .loadResource(QTextDocument::StyleSheetResource,
                                  QUrl::fromLocalFile(base + QStringLiteral("style.css")))
                    .isValid());
    // An invalid value is the refusal. It must come for web addresses, even on the local machine,
    // for files outside by full or relative path, and for the program's built-in resources.
    for (const QUrl& refused :
         {QUrl(QStringLiteral("https://example.org/track.png")),
          QUrl(QStringLiteral("http://127.0.0.1/x.png")),
          QUrl::fromLocalFile(Root() + QStringLiteral("/outside.css")),
          QUrl(QStringLiteral("../outside.css")), QUrl(QStringLiteral("qrc:/x.png"))}) {
        EXPECT_FALSE(m_html.loadResource(QTextDocument::ImageResource, refused).isValid())
            << refused.toString().toStdString();
    }
}

// A PNG that claims a size whose pixels need far more memory than the
// decoding limit, with valid chunk checksums so only the size stops it.
QByteArray OversizedPng(uint32_t width, uint32_t height) {
    // The CRC-32 that PNG prescribes, one bit at a time: it starts with all bits set and is
    // inverted at the end.
    const auto crc = [](const QByteArray& bytes) {
        uint32_t value = 0xFFFFFFFFu;
        for (const char c : bytes) {
            // The cast keeps a char with its top bit set from being widened with ones: as a signed
            // char, 0x89 would become 0xFFFFFF89 and spoil the upper bytes.
            value ^= static_cast<uint8_t>(c);
            for (int bit = 0; bit < 8; ++bit) {
                // The subtraction makes a mask of the lowest bit: 1 gives all ones and applies the
                // polynomial, 0 gives zero and leaves just the shift.
                value = (value >> 1) ^ (0xEDB88320u & (0u - (value & 1u)));
            }
        }
        return ~value;
    };
    // PNG stores numbers with the highest byte first: 20000 is 0x4E20 and becomes 00 00 4E 20. The
    // length is passed along because a zero byte would otherwise end the text.
    const auto be32 = [](uint32_t v) {
        const char bytes[4] = {static_cast<char>(v >> 24), static_cast<char>(v >> 16),
                               static_cast<char>(v >> 8), static_cast<char>(v)};
        return QByteArray(bytes, 4);
    };
    // The length counts the data alone, while the checksum also covers the four letters of the
    // type. For the header below that is a length of 13 and a checksum over 17 bytes.
    const auto chunk = [&](const char* type, const QByteArray& data) {
        const QByteArray body = QByteArray(type) + data;
        return be32(static_cast<uint32_t>(data.size())) + body + be32(crc(body));
    };
    // 8-bit RGBA, deflate, no filter, no interlace.
    const QByteArray header = be32(width) + be32(height) + QByteArray("\x08\x06\x00\x00\x00", 5);
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) +
           chunk("IDAT", QByteArray("\x78\x9c\x03\x00\x00\x00\x00\x01", 8)) + chunk("IEND", {});
}

TEST_F(HtmlFixture, APictureFileShowsAsAPageHoldingThatPicture) {
    struct Case {
        const char* name;
        const char* format;
        QColor colour;
    };
    // By content: a picture under an ending that names no format shows too.
    const Case cases[] = {
        {"preview/photo.jpg", "JPEG", QColor(220, 30, 30)},
        {"preview/chart.png", "PNG", QColor(30, 40, 210)},
        {"preview/download.dat", "PNG", QColor(20, 190, 40)},
    };
    // Larger than the 120 x 90 picture, so the whole of it can be in view when its pixels are
    // counted.
    m_html.resize(220, 160);
    nb_widget_input::ShowNow(&m_html);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = Root() + QLatin1Char('/') + QLatin1String(c.name);
        QImage picture(120, 90, QImage::Format_RGB32);
        picture.fill(c.colour);
        // The format is named because Qt would otherwise choose it by the ending, and ".dat"
        // stands for none.
        ASSERT_TRUE(picture.save(path, c.format));
        m_html.Navigate(path);
        // The source is the picture's own file, though what is shown is a page around it. The
        // canonical path is compared because the temporary folder may be reached through a link.
        EXPECT_EQ(m_html.source(), QUrl::fromLocalFile(QFileInfo(path).canonicalFilePath()));
        // No bytes of the file show as text.
        EXPECT_TRUE(Shown().isEmpty() || Shown() == QString(QChar::ObjectReplacementCharacter));
        const QImage shot = m_html.grab().toImage();
        int32_t painted = 0;
        for (int32_t y = 0; y < shot.height(); ++y) {
            for (int32_t x = 0; x < shot.width(); ++x) {
                const QColor pixel = shot.pixelColor(x, y);
                // JPEG does not keep colours exactly, so each channel may be off by up to 23: for
                // a red of 220, values from 197 to 243 count.
                painted += std::abs(pixel.red() - c.colour.red()) < 24 &&
                                   std::abs(pixel.green() - c.colour.green()) < 24 &&
                                   std::abs(pixel.blue() - c.colour.blue()) < 24
                               ? 1
                               : 0;
            }
        }
        // Nearly the whole picture, at its own size.
        EXPECT_GT(painted, 110 * 80);
        EXPECT_LE(painted, 120 * 90);
    }
}

TEST_F(HtmlFixture, APictureThatCannotBeDecodedShowsAnEmptyPage) {
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QByteArray png;
    {
        QBuffer buffer(&png);
        ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
        ASSERT_TRUE(picture.save(&buffer, "PNG"));
    }
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    // The first case holds markup on purpose: read as a page instead of a picture, it would show
    // words. The second begins like a proper PNG but ends half-way through.
    const Case cases[] = {
        {"preview/garbage.jpg", QByteArray("<p>not a picture</p> just some bytes\n")},
        {"preview/cut.png", png.left(png.size() / 2)},
        // 20000 x 20000 RGBA needs 1.6 GB.
        {"preview/huge.png", OversizedPng(20000, 20000)},
    };
    const int previousLimit = QImageReader::allocationLimit();
    // In Qt, 0 means no limit. The huge picture must then be stopped by the limit the view applies
    // itself, not by one the process happens to have.
    QImageReader::setAllocationLimit(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile file(Root() + QLatin1Char('/') + QLatin1String(c.name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.bytes);
        file.close();
        // Returns to a page with text before each case, so that the empty page below can only come
        // from this picture and not from the one before it.
        m_html.Navigate(Root() + QStringLiteral("/preview/page.html"));
        ASSERT_EQ(Shown(), QStringLiteral("Preview page"));
        m_html.Navigate(file.fileName());
        EXPECT_TRUE(Shown().isEmpty());
        EXPECT_EQ(m_html.source(),
                  QUrl::fromLocalFile(QFileInfo(file.fileName()).canonicalFilePath()));
        // Painting the empty page has to work as well, not just loading it.
        nb_widget_input::ShowNow(&m_html);
        EXPECT_FALSE(m_html.grab().isNull());
    }
    // The process's own limit (here none) is back after each picture.
    EXPECT_EQ(QImageReader::allocationLimit(), 0);
    // The limit belongs to the whole process, so the tests that follow must get it back.
    QImageReader::setAllocationLimit(previousLimit);
}

TEST_F(HtmlFixture, PagesThatPictureReadersWouldClaimShowAsPages) {
    struct Case {
        const char* name;
        const char* text;
    };
    // Vector and text picture formats recognise these beginnings; the
    // defines are a whole one-pixel-high bitmap to the text format.
    static const char kDefines[] =
        "#define x_width 8\n#define x_height 1\nstatic char x_bits[] = { 0x00 };\n<p>Shown</p>";
    const Case cases[] = {
        {"preview/feed.html", "<?xml version=\"1.0\"?>\n<html><body><p>Shown</p></body></html>"},
        {"preview/note.htm", "<!-- saved -->\n<html><body><p>Shown</p></body></html>"},
        {"preview/defs.html", kDefines},
        {"preview/defs.dat", kDefines},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Write(c.name, c.text);
        const QString path = Root() + QLatin1Char('/') + QLatin1String(c.name);
        // Decided by content, not by ending: the defines are no picture as ".html" and none as
        // ".dat" either.
        EXPECT_FALSE(CHtmlCtrl::IsPictureFile(path));
        // This page does not contain the word "Shown", so finding it below proves that the second
        // navigation took effect.
        m_html.Navigate(Root() + QStringLiteral("/preview/page.html"));
        m_html.Navigate(path);
        // Contained and not equal, because the define lines appear as text in front of the
        // paragraph.
        EXPECT_TRUE(Shown().contains(QStringLiteral("Shown"))) << Shown().toStdString();
    }
}

TEST_F(HtmlFixture, APrinterThatCannotWriteIsAFailureSaid) {
    CNBMessageBoxRecorder boxes;
    CNBScriptedModalRunner runner;
    // Queues the answer to the next dialog, so it must be called before Print, which waits in that
    // dialog. The path is captured by value because the script runs after this call has returned.
    // Printing to a PDF file makes the test independent of installed printers.
    const auto printTo = [&](const QString& pdf) {
        runner.Queue([pdf](QDialog& dialog) {
            auto* print = qobject_cast<QPrintDialog*>(&dialog);
            ASSERT_NE(print, nullptr);
            print->printer()->setOutputFormat(QPrinter::PdfFormat);
            print->printer()->setOutputFileName(pdf);
            print->done(QDialog::Accepted);
        });
    };
    printTo(Root() + QStringLiteral("/page.pdf"));
    EXPECT_TRUE(m_html.Print());
    EXPECT_TRUE(QFileInfo(Root() + QStringLiteral("/page.pdf")).size() > 0);
    EXPECT_TRUE(boxes.Texts().empty());

    // The folders in this path do not exist, so the output file cannot be created although the
    // dialog was accepted.
    printTo(Root() + QStringLiteral("/no/such/folder/page.pdf"));
    EXPECT_FALSE(m_html.Print());
    // One message in total: the failure speaks exactly once, and the successful print before it
    // said nothing.
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{kHtmlPrintFailed});

    // Cancelled: nothing said.
    boxes.Clear();
    runner.Queue([](QDialog& dialog) { dialog.reject(); });
    EXPECT_FALSE(m_html.Print());
    EXPECT_TRUE(boxes.Texts().empty());
}

TEST(HtmlCtrl, TakesThePlaceOfItsPlaceholder) {
    QWidget dialog;
    auto* placeholder = new QWidget(&dialog);
    placeholder->setGeometry(12, 34, 200, 100);
    NBSetControlId(placeholder, 2268);
    CHtmlCtrl missing;
    // No control of the dialog has the id 2269, so there is no place to take and the answer is
    // false.
    EXPECT_FALSE(missing.CreateFromStatic(2269, &dialog));
    // Created with new because it becomes a child of the dialog, which deletes its children when
    // it is destroyed.
    auto* html = new CHtmlCtrl;
    ASSERT_TRUE(html->CreateFromStatic(2268, &dialog));
    // The view is now what the id leads to, so code that looks the control up by its number gets
    // the view and no longer the placeholder.
    EXPECT_EQ(NBFindControl(&dialog, 2268), html);
    EXPECT_EQ(html->geometry(), QRect(12, 34, 200, 100));
    EXPECT_EQ(html->parentWidget(), &dialog);
}

}  // namespace

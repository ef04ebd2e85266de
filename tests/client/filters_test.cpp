// The filter window, the filter list and Advanced Find against both servers:
// client A in the window manager, B on its own connection.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

#include <memory>
#include <string>
#include <vector>

#include "client/issues/defect_list_window.h"
#include "client/issues/filter_editors.h"
#include "client/issues/filter_grid.h"
#include "client/issues/filter_list_window.h"
#include "client/issues/filter_restriction_dlg.h"
#include "client/issues/filter_view.h"
#include "client/reports/item_report_body.h"
#include "client/shell/commands/dialog_entries.h"
#include "client/shell/manager/nb_window_manager.h"
#include "client/widgets/desktop_services_recorder.h"
#include "client/widgets/dropdowns/dropdown_data_menu.h"
#include "client/widgets/edits/nb_edit.h"
#include "client/widgets/grid/grid_cells.h"
#include "client/widgets/lists/html_ctrl.h"
#include "client/widgets/message_box_recorder.h"
#include "client/windows/lists/print_list_dialog.h"
#include "client/windows/lists/test_list_windows.h"
#include "common/adv_dynamic_array.h"
#include "common/req_buffer.h"
#include "messages/lists/record_list_messages.h"
#include "model/fields/field_security.h"
#include "model/filters/defect_filter.h"
#include "model/items/security.h"
#include "model/lookup/nb_lookup.h"
#include "model/users/display_settings.h"
#include "tests/client/two_client_window_suite.h"
#include "tests/support/pdf_text.h"

namespace nb_filters_client_test {

// The tests build restrictions with the helpers, put them into a filter window of client A and
// press its buttons by control id. Message boxes land in m_pBoxes instead of waiting for a user,
// and what was stored is checked through B's own connection. Filter rows are numbered from 1 in
// CDefectFilter but from 0 in the grid, so GetRow(1) and SelectRow(0) mean the same row.
class FiltersTest : public NBTwoClientWindowSuite {
protected:
    FiltersTest() : NBTwoClientWindowSuite("flt") {}
    // After the suite's own seams, so the boxes come here.
    void SetUp() override {
        NBTwoClientWindowSuite::SetUp();
        m_pBoxes = std::make_unique<CNBMessageBoxRecorder>();
    }
    void TearDown() override {
        // The recorder was set up last and goes first, before the suite takes down its own seams.
        m_pBoxes.reset();
        NBTwoClientWindowSuite::TearDown();
    }
    void RegisterWindows() override {
        NBRegisterFilterWindows();
        NBRegisterIssueListWindow();
    }

    std::unique_ptr<CFieldRestriction> Restriction(int32_t field, int32_t code, const char* text) {
        // The filter here serves only to make a restriction of the class that suits the field; the
        // result outlives it. When none can be made, null is returned. The helpers below use field
        // 6 for status, 5 for priority and 2 for the summary, and the tests look for these keys
        // again in the rows.
        CDefectFilter maker;
        auto made = maker.CreateRestrictionForField(field, Doc().GetLookup());
        if (made != nullptr) {
            made->SetFieldKey(field);
            made->SetAttribute(code, CNBString(text));
        }
        return made;
    }
    std::unique_ptr<CFieldRestriction> Status() {
        return Restriction(6, kRestrictionCodeList, "1");
    }
    std::unique_ptr<CFieldRestriction> Priority() {
        return Restriction(5, kRestrictionCodeList, "3");
    }
    std::unique_ptr<CFieldRestriction> SummaryContains(const char* text) {
        return Restriction(2, kRestrictionCodeContains, text);
    }

    // A filter window of the kind, opened as the window manager opens one.
    CFilterViewWindow* OpenWindow(int32_t kind, int32_t mode, const CDefectFilter* filter) {
        auto* window = new CFilterViewWindow(Doc(), kind);
        EXPECT_TRUE(window->Open());
        // A null filter gives a window without rows. The window is opened before it is set up, and
        // is handed to the window manager last, so the tests keep a plain pointer and do not
        // delete it.
        window->Setup(Doc(), mode, nullptr, 1, false, const_cast<CDefectFilter*>(filter));
        Doc().GetWindowManager()->AddWindow(window);
        return window;
    }
    static void Click(QWidget* view, int32_t id) {
        auto* button = qobject_cast<QAbstractButton*>(NBFindControl(view, id));
        ASSERT_NE(button, nullptr) << id;
        button->click();
    }
    // A control that does not exist counts as disabled, so a false result alone does not prove
    // that the control is there.
    static bool Enabled(QWidget* view, int32_t id) {
        QWidget* control = NBFindControl(view, id);
        return control != nullptr && control->isEnabled();
    }
    // Serializes the members of the record, so that two filters can be compared in everything they
    // would send and not field by field.
    static std::string Bytes(const CItemToZaziz& record) {
        CNBReqBuffer buffer;
        record.WriteMembersToReqBuffer(buffer);
        return std::string(reinterpret_cast<const char*>(buffer.GetData()),
                           static_cast<size_t>(buffer.GetLength()));
    }
    // Sets the whole list of denied rights rather than adding to it: after Deny({18}), Deny({})
    // denies nothing.
    void Deny(std::initializer_list<int32_t> rights) {
        CAdvDynamicArray denied(4);
        for (const int32_t right : rights) {
            denied.AppendItem(static_cast<ListValue>(right));
        }
        Doc().GetSecurity()->SetDeniedCommands(&denied);
    }

    // A runner step: the restriction dialog on Summary contains the text, OK.
    static CNBScriptedModalRunner::Step SummaryStep(const char* text) {
        // The field is chosen before the text control is looked up, because that control belongs
        // to the part of the dialog for a \"contains\" restriction. The step holds only the
        // pointer to the text, so the string must still exist when the dialog opens.
        return [text](QDialog& dialog) {
            auto* fields = qobject_cast<CNBDropdownDataMenu*>(
                NBFindControl(&dialog, CFilterRestrictionDlg::kIdField));
            ASSERT_NE(fields, nullptr);
            ASSERT_TRUE(fields->SelectId(2));
            auto* edit =
                qobject_cast<CNBEdit*>(NBFindControl(&dialog, CFilterTextContainsView::kIdText));
            ASSERT_NE(edit, nullptr);
            edit->SetText(CNBString(text));
            Click(&dialog, CFilterRestrictionDlg::kIdOk);
        };
    }
    // The row is counted from 1. The result is empty for a row that is not there, for one without
    // a restriction and for a restriction of another kind, so an empty text does not tell these
    // apart.
    static std::string RowText(const CDefectFilter& filter, int32_t row) {
        const CFilterRow* held = filter.GetRow(row);
        const auto* contains = dynamic_cast<const CStringContainsRestriction*>(
            held != nullptr ? held->m_pRestriction.get() : nullptr);
        return contains != nullptr ? contains->GetSearchText().GetText() : "";
    }

    std::unique_ptr<CNBMessageBoxRecorder> m_pBoxes;
};

// The three-row filter built through the window's rows and edit row, saved
// with 63, is stored byte for byte as built, and B lists it.
TEST_F(FiltersTest, BuiltFilterSavesReopensIdenticalAndBListsIt) {
    std::vector<int32_t> before;
    ASSERT_TRUE(m_b.ListRecords(kItemKindDefectFilter, before)) << m_b.Failure();
    CFilterViewWindow* window = OpenWindow(kFilterWindowKindFilter, kItemModeAddOnce, nullptr);
    CDefectFilterView& view = window->View();
    view.AddRestriction(Status());
    view.AddRestriction(Priority());
    view.AddRestriction(SummaryContains("x"));
    CFilterGridView& grid = *view.GetGrid();
    // The pop-ups belong to the one edit row, which stands over the selected row, so each row is
    // selected, changed and then committed. Row 0 gets \"(\" and OR, row 1 gets \")\" and keeps
    // the default AND, and row 2 gets NOT. With the rows counted from 1 that reads ([1]|[2])&![3].
    grid.SelectRow(0);
    grid.OpenPopup()->setCurrentIndex(1);
    grid.ConnectorPopup()->setCurrentIndex(1);
    grid.CommitEditRow();
    grid.SelectRow(1);
    grid.ClosePopup()->setCurrentIndex(1);
    grid.CommitEditRow();
    grid.SelectRow(2);
    grid.NotCheck()->setChecked(true);
    grid.CommitEditRow();
    CNBString expression;
    view.GetFilter()->BuildExpression(expression);
    EXPECT_STREQ(expression.GetText(), "([1]|[2])&![3]");
    // The last row shows no AND/OR.
    EXPECT_FALSE(grid.Cell(CFilterGridView::kConnector, 2)->isVisible());
    EXPECT_EQ(grid.Cell(CFilterGridView::kNot, 1)->text(), QString());
    const std::string name = "Open or high " + m_strLogin;
    // Names in these tests are cut to 32 characters. \"Open or high \" takes 13 of them, which
    // leaves 19 for the login that tells one run's filter from another's.
    view.NameEdit()->setText(QString::fromStdString(name.substr(0, 32)));
    // Shared, so that B sees it.
    ASSERT_TRUE(view.SharePopup()->SelectId(kFilterSharedWithEveryone));
    // Name and sharing are still only in the controls at this point. Collecting writes them into
    // the filter, so that the clone taken next holds what Save is about to send.
    view.CollectRecord(view.GetFilter());
    std::unique_ptr<CItemToZaziz> built = view.GetFilter()->Clone();
    Click(&view, kIdItemSave);
    // The streamed text is evaluated only when the expectation fails, that is, when there is a
    // box, so front() is not called on an empty list.
    EXPECT_TRUE(m_pBoxes->Boxes().empty()) << m_pBoxes->Boxes().front().text;
    EXPECT_TRUE(view.IsSaved());
    std::vector<int32_t> after;
    ASSERT_TRUE(m_b.ListRecords(kItemKindDefectFilter, after)) << m_b.Failure();
    // B's lists from before and after the save differ by the new filter, and 0 means that none
    // appeared. A's window is not asked for the id, so this also shows that the shared filter
    // reached B.
    const int32_t saved = NewOf(before, after);
    ASSERT_NE(saved, 0) << "B does not list the new filter";
    std::unique_ptr<CNBRequest> answer;
    const auto* stored =
        dynamic_cast<const CDefectFilter*>(m_b.GetRecord(kItemKindDefectFilter, saved, answer));
    ASSERT_NE(stored, nullptr) << m_b.Failure();
    auto* mine = dynamic_cast<CDefectFilter*>(built.get());
    // The clone dates from before the save and lacks the id the server gave. Without this line the
    // two byte strings would differ in that alone.
    mine->SetRecordID(saved);
    CNBString storedExpression;
    stored->BuildExpression(storedExpression);
    EXPECT_STREQ(storedExpression.GetText(), "([1]|[2])&![3]");
    EXPECT_EQ(Bytes(*stored), Bytes(*mine));
    m_b.UnlockRecord(kItemKindDefectFilter, saved);
}

// Add and Insert stop at 12 rows; View, Edit and Delete need a selection;
// Insert puts the new row before the selected one, which stays selected.
TEST_F(FiltersTest, RestrictionButtonsFollowRowsAndSelection) {
    CFilterViewWindow* window = OpenWindow(kFilterWindowKindFilter, kItemModeAdd, nullptr);
    CDefectFilterView& view = window->View();
    for (const int32_t id : {kIdFilterView, kIdFilterInsert, kIdFilterEdit, kIdFilterDelete}) {
        EXPECT_FALSE(Enabled(&view, id)) << id;
    }
    EXPECT_TRUE(Enabled(&view, kIdFilterAdd));
    // Eleven rows leave room for exactly one more, so the insert below reaches the limit of 12 and
    // both Add and Insert go dead.
    for (int32_t row = 0; row < 11; ++row) {
        view.AddRestriction(SummaryContains("long text of the criteria that will not fit"));
    }
    view.GetGrid()->SelectRow(0);
    view.InsertRestriction(Priority());
    EXPECT_EQ(view.GetFilter()->GetRowCount(), 12);
    // The row that was selected at index 0 has moved down to 1, and the selection moved with it.
    // In the filter, which counts from 1, row 1 is therefore the new priority restriction.
    EXPECT_EQ(view.GetGrid()->GetSelectedRow(), 1);
    EXPECT_EQ(view.GetFilter()->GetRow(1)->m_pRestriction->GetFieldKey(), 5);
    EXPECT_EQ(view.GetFilter()->GetRow(1)->m_nConnector, kFilterConnectorAnd);
    EXPECT_FALSE(Enabled(&view, kIdFilterAdd));
    EXPECT_FALSE(Enabled(&view, kIdFilterInsert));
    for (const int32_t id : {kIdFilterView, kIdFilterEdit, kIdFilterDelete}) {
        EXPECT_TRUE(Enabled(&view, id)) << id;
    }
    // A full refresh cuts the long criteria with ":".
    EXPECT_TRUE(view.GetGrid()->Cell(CFilterGridView::kCriteria, 5)->text().endsWith(':'));
    // The scroll position stays on whole rows.
    CFilterGridView& grid = *view.GetGrid();
    // Asks for two and a half rows. With a row height of 20, for example, that is 50, and the grid
    // has to settle on a multiple of 20 such as 40 or 60; the test accepts either direction.
    grid.ScrollTo(grid.GetRowHeight() * 2 + grid.GetRowHeight() / 2);
    EXPECT_EQ(grid.GetScrollPosition() % grid.GetRowHeight(), 0);
    // Delete takes the selected row without asking, which brings the count from 12 to 11 and makes
    // Add available again. Clear then removes the rest, also without a question, and with no row
    // left to select View is disabled.
    Click(&view, kIdFilterDelete);
    EXPECT_TRUE(m_pBoxes->Boxes().empty());
    EXPECT_EQ(view.GetFilter()->GetRowCount(), 11);
    EXPECT_TRUE(Enabled(&view, kIdFilterAdd));
    Click(&view, kIdFilterClear);
    EXPECT_EQ(view.GetFilter()->GetRowCount(), 0);
    EXPECT_TRUE(m_pBoxes->Boxes().empty());
    EXPECT_FALSE(Enabled(&view, kIdFilterView));
}

// Validate's texts, in the order the rows are walked, and the name check.
TEST_F(FiltersTest, ValidateAndSaveSayWhatIsWrong) {
    // How many parentheses open and close at each of the two rows, and the message Validate should
    // give. In the last case the first row opens one and the second closes it, which is balanced
    // in order as well as in total.
    struct Case {
        int16_t open1, close1, open2, close2;
        const char* text;
    } cases[] = {
        {1, 0, 0, 0, kFilterUnclosedParenthesis},
        // The totals balance, but the first row closes what is not open.
        {0, 1, 1, 0, kFilterUnopenedParenthesis},
        {1, 0, 0, 1, kFilterCriteriaValid},
    };
    CFilterViewWindow* window = OpenWindow(kFilterWindowKindFilter, kItemModeAdd, nullptr);
    CDefectFilterView& view = window->View();
    view.AddRestriction(Status());
    view.AddRestriction(Priority());
    for (const Case& each : cases) {
        view.GetFilter()->GetRow(1)->m_nOpenParen = each.open1;
        view.GetFilter()->GetRow(1)->m_nCloseParen = each.close1;
        view.GetFilter()->GetRow(2)->m_nOpenParen = each.open2;
        view.GetFilter()->GetRow(2)->m_nCloseParen = each.close2;
        // The counts were written straight into the filter, past the grid, so the grid has to be
        // refreshed before the button is pressed.
        view.GetGrid()->RefreshGrid();
        m_pBoxes->Clear();
        Click(&view, kIdFilterValidate);
        // Validate answers with one box in every case, including the valid one, so silence would
        // be a failure too.
        ASSERT_EQ(m_pBoxes->Boxes().size(), 1u);
        EXPECT_EQ(m_pBoxes->Boxes()[0].text, each.text);
    }
    // Row 1 is followed by another row and so needs a connector. It is put back before the
    // restriction of row 2 is taken away, so that the next check can fail for the missing
    // restriction alone.
    view.GetFilter()->GetRow(1)->m_nConnector = 0;
    m_pBoxes->Clear();
    EXPECT_FALSE(view.CheckRows(false));
    EXPECT_EQ(m_pBoxes->Boxes().at(0).text, kFilterMissingConnector);
    view.GetFilter()->GetRow(1)->m_nConnector = kFilterConnectorAnd;
    view.GetFilter()->GetRow(2)->m_pRestriction.reset();
    m_pBoxes->Clear();
    EXPECT_FALSE(view.CheckRows(false));
    EXPECT_EQ(m_pBoxes->Boxes().at(0).text, kFilterMissingRestriction);
    // The last case left \"(\" on row 1 and \")\" on row 2. Removing row 2 leaves the \"(\"
    // unclosed, so it is reset as well; after that the rows are valid and only the name can stop
    // the save.
    view.GetFilter()->RemoveRow(2);
    view.GetFilter()->GetRow(1)->m_nOpenParen = 0;
    view.GetGrid()->RefreshGrid();
    // A name of blanks is no name; nothing is sent.
    std::vector<int32_t> before;
    ASSERT_TRUE(m_b.ListRecords(kItemKindDefectFilter, before));
    view.NameEdit()->setText(QStringLiteral("   "));
    m_pBoxes->Clear();
    Click(&view, kIdItemSave);
    ASSERT_EQ(m_pBoxes->Boxes().size(), 1u);
    EXPECT_EQ(m_pBoxes->Boxes()[0].text, kFilterNameMissing);
    std::vector<int32_t> after;
    ASSERT_TRUE(m_b.ListRecords(kItemKindDefectFilter, after));
    // B's list keeps its length, which shows that the refusal came before anything was stored.
    EXPECT_EQ(after.size(), before.size());
}

// Execute shows the result as "Find Results"; the next Advanced Find starts
// from those criteria, and while a find window is open it only comes back.
TEST_F(FiltersTest, AdvancedFindRunsShowsFindResultsAndKeepsOneWindow) {
    ASSERT_TRUE(static_cast<bool>(NBGetDialogEntries().m_openAdvancedFind));
    NBOpenAdvancedFind(Doc());
    auto* windows = dynamic_cast<CNBWindowManager*>(Doc().GetWindowManager());
    auto* find = dynamic_cast<CFilterViewWindow*>(windows->FindSearchFilterWindow());
    ASSERT_NE(find, nullptr);
    EXPECT_EQ(find->View().GetFilter()->GetRowCount(), 0);
    EXPECT_FALSE(find->View().NameEdit()->isVisible());
    // With a find window already open, the second call brings that one back, so the manager still
    // finds the same pointer.
    NBOpenAdvancedFind(Doc());
    EXPECT_EQ(windows->FindSearchFilterWindow(), find);
    find->View().AddRestriction(SummaryContains("x"));
    QPointer<CFilterViewWindow> alive(find);
    Click(&find->View(), kIdItemSave);
    // The window is closed through a deferred delete, which ordinary event processing may leave
    // pending while the test is still running. Sending those events explicitly lets the QPointer
    // show whether the window is really gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull());
    EXPECT_EQ(Doc().GetUserDisplaySettings()->GetFilterID(kItemKindDefect), -2);
    // The criteria of a search live in the document, not on the server. The user's display
    // settings and the open issue list both refer to them by the filter id -2.
    ASSERT_NE(Doc().GetSearchFilter(), nullptr);
    auto* list = dynamic_cast<CDefectListWindow*>(windows->GetListWindow(kItemKindDefect));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetAppliedFilter(), -2);
    NBOpenAdvancedFind(Doc());
    find = dynamic_cast<CFilterViewWindow*>(windows->FindSearchFilterWindow());
    ASSERT_NE(find, nullptr);
    // The new find window starts from the criteria kept in the document: the single summary
    // restriction from the search before. Its record id is still -1, so it has not turned into a
    // stored filter.
    ASSERT_EQ(find->View().GetFilter()->GetRowCount(), 1);
    EXPECT_EQ(find->View().GetFilter()->GetRow(1)->m_pRestriction->GetFieldKey(), 2);
    EXPECT_EQ(find->View().GetFilter()->GetRecordID(), -1);
}

TEST_F(FiltersTest, MakeFilterNeedsAddRightAndTurnsFindIntoAdd) {
    Deny({18});
    CFilterViewWindow* denied = OpenWindow(kFilterWindowKindFind, kItemModeAdd, nullptr);
    EXPECT_FALSE(Enabled(&denied->View(), kIdFilterMakeFilter));
    Deny({});
    // A second window is opened after the right is given back, so the test does not depend on an
    // open window noticing the change.
    CFilterViewWindow* window = OpenWindow(kFilterWindowKindFind, kItemModeAdd, nullptr);
    CDefectFilterView& view = window->View();
    view.AddRestriction(Status());
    ASSERT_TRUE(Enabled(&view, kIdFilterMakeFilter));
    Click(&view, kIdFilterMakeFilter);
    // The same window changes its kind in place: the restriction stays, the mode becomes that of
    // adding one filter, and the name field appears. isHidden is asked because it reports the
    // field's own state, whereas isVisible would also need the parents to be shown.
    EXPECT_EQ(view.GetWindowKind(), kFilterWindowKindFilter);
    EXPECT_EQ(view.GetMode(), kItemModeAddOnce);
    EXPECT_FALSE(window->IsAdHocFind());
    EXPECT_EQ(view.GetFilter()->GetRowCount(), 1);
    EXPECT_FALSE(view.NameEdit()->isHidden());
}

// Add and Insert take the dialog's restriction into the grid and the saved
// filter, which B's issue list offers; an Edit left unchanged leaves the
// filter's bytes alone and the window closes without a question, while the
// grid's double-click edits the row.
TEST_F(FiltersTest, RowsComeFromTheRestrictionDialogAndAnUnchangedEditChangesNothing) {
    std::vector<int32_t> before;
    ASSERT_TRUE(m_b.ListRecords(kItemKindDefectFilter, before)) << m_b.Failure();
    CFilterViewWindow* window = OpenWindow(kFilterWindowKindFilter, kItemModeAddOnce, nullptr);
    CDefectFilterView& view = window->View();
    {
        CNBScriptedModalRunner runner;
        // Steps are taken in the order queued, one for each dialog. Add takes \"second\" while the
        // grid is empty, then Insert puts \"first\" before it, so the filter reads first, second
        // although the texts were entered the other way round.
        runner.Queue(SummaryStep("second"));
        runner.Queue(SummaryStep("first"));
        Click(&view, kIdFilterAdd);
        view.GetGrid()->SelectRow(0);
        Click(&view, kIdFilterInsert);
        EXPECT_EQ(runner.Titles(), (std::vector<std::string>{"Restriction", "Restriction"}));
        EXPECT_EQ(runner.LeftOpen(), 0);
    }
    ASSERT_EQ(view.GetFilter()->GetRowCount(), 2);
    EXPECT_EQ(RowText(*view.GetFilter(), 1), "first");
    EXPECT_EQ(RowText(*view.GetFilter(), 2), "second");
    EXPECT_EQ(view.GetGrid()->GetSelectedRow(), 1);
    EXPECT_TRUE(view.GetGrid()->Cell(CFilterGridView::kCriteria, 0)->text().contains("first"));
    EXPECT_TRUE(view.SummaryLabel()->text().contains(" AND "))
        << view.SummaryLabel()->text().toStdString();
    // Cancel adds nothing.
    {
        CNBScriptedModalRunner runner;
        // The runner in this block gets a single step, and the Cancel in it must leave the two
        // rows as they were.
        runner.Queue([](QDialog& dialog) { Click(&dialog, CFilterRestrictionDlg::kIdCancel); });
        Click(&view, kIdFilterAdd);
    }
    EXPECT_EQ(view.GetFilter()->GetRowCount(), 2);
    const std::string name = ("Dialog rows " + m_strLogin).substr(0, 32);
    view.NameEdit()->setText(QString::fromStdString(name));
    ASSERT_TRUE(view.SharePopup()->SelectId(kFilterSharedWithEveryone));
    Click(&view, kIdItemSave);
    EXPECT_TRUE(m_pBoxes->Boxes().empty()) << m_pBoxes->Boxes().front().text;
    std::vector<int32_t> after;
    ASSERT_TRUE(m_b.ListRecords(kItemKindDefectFilter, after)) << m_b.Failure();
    const int32_t saved = NewOf(before, after);
    ASSERT_NE(saved, 0);
    {
        std::unique_ptr<CNBRequest> answer;
        const auto* stored =
            dynamic_cast<const CDefectFilter*>(m_b.GetRecord(kItemKindDefectFilter, saved, answer));
        ASSERT_NE(stored, nullptr) << m_b.Failure();
        EXPECT_EQ(RowText(*stored, 1), "first");
        EXPECT_EQ(RowText(*stored, 2), "second");
        m_b.UnlockRecord(kItemKindDefectFilter, saved);
    }
    // B's issue list offers it in its filter choice.
    {
        // Asks for the issue list as B's window would and looks for the new filter in the choice
        // that comes with it. The text must be the saved name, and a drop-down loaded from the
        // same data must be able to select the id.
        CNBRequestGetRecordList issues;
        issues.m_nListKind = kItemKindDefect;
        std::unique_ptr<CNBRequest> answer;
        ASSERT_TRUE(m_b.Ask(issues, answer, "issue list")) << m_b.Failure();
        auto* rows = dynamic_cast<CNBRequestGetRecordListResp*>(answer.get());
        ASSERT_NE(rows, nullptr);
        CNBString offered;
        ASSERT_TRUE(rows->m_filters.GetTextForId(saved, offered));
        EXPECT_EQ(std::string(offered.GetText()), name);
        CNBDropdownDataMenu choice;
        choice.LoadDropdownData(&rows->m_filters);
        EXPECT_TRUE(choice.SelectId(saved));
    }

    auto* edit = dynamic_cast<CFilterViewWindow*>(Opened([&] {
        auto* ids = new CAdvDynamicArray(4);
        ids->AppendItem(static_cast<ListValue>(saved));
        Doc().OpenItemWindow(kItemKindDefectFilter, kItemModeEdit, ids, 1, true, nullptr);
    }));
    ASSERT_NE(edit, nullptr);
    CDefectFilterView& editing = edit->View();
    ASSERT_EQ(editing.GetFilter()->GetRowCount(), 2);
    // Taken before the dialogs are opened, so it is the state the edit window loaded. The
    // comparison further down is against this and not against the filter as first built.
    const std::string shown = Bytes(*editing.GetFilter());
    editing.GetGrid()->SelectRow(1);
    {
        CNBScriptedModalRunner runner;
        // The first step belongs to Edit and the second to View, matching the order of the two
        // clicks. Both end with OK and without a change.
        runner.Queue([](QDialog& dialog) { Click(&dialog, CFilterRestrictionDlg::kIdOk); });
        // View: the field cannot change, and OK builds nothing.
        runner.Queue([](QDialog& dialog) {
            EXPECT_FALSE(NBFindControl(&dialog, CFilterRestrictionDlg::kIdField)->isEnabled());
            Click(&dialog, CFilterRestrictionDlg::kIdOk);
        });
        Click(&editing, kIdFilterEdit);
        Click(&editing, kIdFilterView);
        EXPECT_EQ(runner.LeftOpen(), 0);
    }
    // Collecting first brings the name, the sharing and the description back from the controls as
    // well, so the byte comparison would also catch a control that alters a value merely by
    // showing it.
    editing.CollectRecord(editing.GetFilter());
    EXPECT_EQ(Bytes(*editing.GetFilter()), shown);
    EXPECT_FALSE(editing.IsRecordChanged());
    // The double-click edits the row; now there is something to ask about.
    {
        CNBScriptedModalRunner runner;
        runner.Queue(SummaryStep("changed"));
        // Calls what the grid's double-click leads to. Grid row 1 is still selected, so it is
        // filter row 2 that gets the new text.
        editing.OnOpenRestriction();
    }
    EXPECT_EQ(RowText(*editing.GetFilter(), 2), "changed");
    EXPECT_TRUE(editing.IsRecordChanged());
    // The answer is queued before Cancel is clicked because the question appears within the click.
    // The count of one box below also covers everything before it: neither the save nor the
    // dialogs raised a message.
    m_pBoxes->QueueAnswer(kIdNo);
    QPointer<CFilterViewWindow> alive(edit);
    Click(&editing, kIdItemCancel);
    ASSERT_EQ(m_pBoxes->Boxes().size(), 1u);
    EXPECT_EQ(m_pBoxes->Boxes()[0].text.rfind("Changes have been made.", 0), 0u)
        << m_pBoxes->Boxes()[0].text;
}

// With a row on a field the user may not see, the filter window says so and
// shows no rows, read-only; a find window drops those rows and is editable.
TEST_F(FiltersTest, HiddenFieldRowsAreNotShownAndAFindDropsThem) {
    auto* security = const_cast<CFieldSecurityList*>(Doc().GetFieldSecurity());
    ASSERT_NE(security, nullptr);
    // Hides the summary, field 2, in A's own copy of the field security. The last line of the test
    // sets the level back to 0.
    security->SetAccessLevel(2, kFieldSecurityEdit, kFieldAccessHidden);
    CDefectFilter filter;
    filter.SetName("Hidden");
    auto row = std::make_unique<CFilterRow>();
    row->m_pRestriction = SummaryContains("x");
    filter.InsertRow(1, std::move(row));
    row = std::make_unique<CFilterRow>();
    row->m_pRestriction = Status();
    filter.InsertRow(2, std::move(row));

    CFilterViewWindow* window = OpenWindow(kFilterWindowKindFilter, kItemModeEdit, &filter);
    CDefectFilterView& view = window->View();
    EXPECT_EQ(m_pBoxes->Texts(), std::vector<std::string>{kFilterHiddenFields});
    EXPECT_TRUE(view.HasHiddenFields());
    // The grid is given no filter at all, while the record keeps both rows. A later expectation
    // checks that count, so hiding the rows from view does not remove them from the filter.
    EXPECT_EQ(view.GetGrid()->GetFilter(), nullptr);
    EXPECT_TRUE(view.SummaryLabel()->text().isEmpty());
    EXPECT_FALSE(view.NameEdit()->isEnabled());
    EXPECT_FALSE(view.DescriptionEdit()->isEnabled());
    EXPECT_FALSE(NBFindControl(&view, kIdFilterValidate)->isVisible());
    for (const int32_t id :
         {kIdFilterView, kIdFilterAdd, kIdFilterInsert, kIdFilterEdit, kIdFilterDelete}) {
        EXPECT_FALSE(Enabled(&view, id)) << id;
    }
    // The rows stay in the record: nothing was changed.
    EXPECT_EQ(view.GetFilter()->GetRowCount(), 2);
    EXPECT_FALSE(view.IsRecordChanged());

    m_pBoxes->Clear();
    CFilterViewWindow* find = OpenWindow(kFilterWindowKindFind, kItemModeEdit, &filter);
    EXPECT_EQ(m_pBoxes->Texts(), std::vector<std::string>{kFilterHiddenFields});
    // Both rows are gone, the status row included, although only the summary is hidden. With
    // nothing hidden left in it, the find window can be edited again.
    EXPECT_EQ(find->View().GetFilter()->GetRowCount(), 0);
    EXPECT_FALSE(find->View().HasHiddenFields());
    EXPECT_TRUE(Enabled(&find->View(), kIdFilterAdd));
    security->SetAccessLevel(2, kFieldSecurityEdit, 0);
}

// The modal twin: Execute hands back the criteria with result 1 and runs no
// search; Cancel ends with 2 and nothing.
TEST_F(FiltersTest, TheModalTwinHandsBackTheCriteriaAndSendsNothing) {
    CDefectFilter filter;
    auto row = std::make_unique<CFilterRow>();
    row->m_pRestriction = Status();
    filter.InsertRow(1, std::move(row));
    const int32_t applied = Doc().GetUserDisplaySettings()->GetFilterID(kItemKindDefect);
    // Both passes start from the same filter, and the step expects one row each time. The row
    // added in the first pass must therefore stay in the dialog's own copy and not reach the
    // filter passed in.
    for (const bool execute : {true, false}) {
        SCOPED_TRACE(execute ? "Execute" : "Cancel");
        CFilterViewDialogWindow dialog(Doc(), kFilterWindowKindFind);
        dialog.SetOpenParameters(&Doc(), kItemKindDefectFilter, kItemModeEdit, nullptr, 1, false,
                                 &filter);
        CNBScriptedModalRunner runner;
        runner.Queue([this, execute](QDialog& shown) {
            auto& view = static_cast<CFilterViewDialogWindow&>(shown).View();
            ASSERT_EQ(view.GetFilter()->GetRowCount(), 1);
            // The row is added in the Cancel pass too, so that there are changed criteria for
            // Cancel to drop.
            view.AddRestriction(SummaryContains("y"));
            Click(&view, execute ? kIdItemSave : kIdItemCancel);
        });
        EXPECT_EQ(dialog.DoModal(), execute ? 1 : 2);
        EXPECT_EQ(dialog.GetResultCode(), execute ? 1 : 2);
        // Takes the result over from the dialog. After Execute it holds the status row and the
        // added summary row, two in all; after Cancel it is null.
        std::unique_ptr<CItemToZaziz> result = dialog.TakeResultObject();
        if (execute) {
            const auto* criteria = dynamic_cast<const CDefectFilter*>(result.get());
            ASSERT_NE(criteria, nullptr);
            ASSERT_EQ(criteria->GetRowCount(), 2);
            EXPECT_EQ(criteria->GetRow(1)->m_pRestriction->GetFieldKey(), 6);
        } else {
            EXPECT_EQ(result, nullptr);
        }
        EXPECT_EQ(runner.LeftOpen(), 0);
    }
    // An ordinary Execute leaves criteria in the document and switches the issue list's filter.
    // Neither has happened here, so the caller alone decides what to do with the result.
    EXPECT_EQ(Doc().GetSearchFilter(), nullptr);
    EXPECT_EQ(Doc().GetUserDisplaySettings()->GetFilterID(kItemKindDefect), applied);
    EXPECT_TRUE(m_pBoxes->Boxes().empty());
}

// Print asks the print options with choice 2 and prints the stored filter
// as a one-item detail report; Preview shows it under "Filters".
TEST_F(FiltersTest, PrintAndPreviewShowTheStoredFilter) {
    // Gives the window factory something to build when Preview is chosen in the second half of the
    // test.
    NBGetWindowFactory().SetPreviewCreator([](CHVDoc&) -> TWindow* { return new CItemReportBody; });
    std::vector<int32_t> before;
    ASSERT_TRUE(m_b.ListRecords(kItemKindDefectFilter, before)) << m_b.Failure();
    CFilterViewWindow* adding = OpenWindow(kFilterWindowKindFilter, kItemModeAdd, nullptr);
    adding->View().AddRestriction(SummaryContains("x"));
    const std::string name = ("Printed " + m_strLogin).substr(0, 32);
    adding->View().NameEdit()->setText(QString::fromStdString(name));
    ASSERT_TRUE(adding->View().SharePopup()->SelectId(kFilterSharedWithEveryone));
    Click(&adding->View(), kIdItemSave);
    std::vector<int32_t> after;
    ASSERT_TRUE(m_b.ListRecords(kItemKindDefectFilter, after)) << m_b.Failure();
    const int32_t saved = NewOf(before, after);
    ASSERT_NE(saved, 0);
    auto* window = dynamic_cast<CFilterViewWindow*>(Opened([&] {
        auto* ids = new CAdvDynamicArray(4);
        ids->AppendItem(static_cast<ListValue>(saved));
        Doc().OpenItemWindow(kItemKindDefectFilter, kItemModeView, ids, 1, true, nullptr);
    }));
    ASSERT_NE(window, nullptr);
    // An unsaved change is not what prints.
    window->View().NameEdit()->setText(QStringLiteral("not saved"));

    NBTempFolder folder;
    CNBDesktopServicesRecorder desktop;
    const std::string pdf = folder.Path("filter.pdf");
    // The recorder stands in for the desktop, and the printed output goes to this file in the
    // temporary folder, where its text can be read back.
    desktop.m_strPdfPath = QString::fromStdString(pdf);
    CNBScriptedModalRunner runner;
    // Starts at a value the dialog is not expected to give, so a step that did not run cannot pass
    // for choice 2.
    int32_t choice = -1;
    runner.Queue([&choice](QDialog& ask) {
        choice = static_cast<CPrintListWindowDlg&>(ask).m_nPrintKind;
        ask.done(CPrintListWindowDlg::kIdPrint);
    });
    window->View().PrintRecord();
    EXPECT_EQ(choice, 2);
    const std::string text = NBPdfText(pdf);
    // The PDF's text joins "fl" into one glyph: the name is found from its number.
    EXPECT_NE(text.find(name.substr(std::string("Printed flt").size())), std::string::npos) << text;
    // The name typed after opening was not saved, so its absence shows that the report is made
    // from the stored record and not from the controls.
    EXPECT_EQ(text.find("not saved"), std::string::npos);

    // The same runner serves the second print dialog, so its step is queued only after the first
    // has been taken. This time the dialog ends with Preview, and the window that opens is caught
    // by Opened.
    runner.Queue([](QDialog& ask) { ask.done(CPrintListWindowDlg::kIdPreview); });
    QMdiSubWindow* preview = Opened([&] { window->View().PrintRecord(); });
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->windowTitle(), QStringLiteral("Print Preview [Filters]"));
    auto* html = qobject_cast<CHtmlCtrl*>(NBFindControl(preview, kIdHtmlPreviewArea));
    ASSERT_NE(html, nullptr);
    EXPECT_TRUE(html->toPlainText().contains(QString::fromStdString(name)));
    EXPECT_EQ(runner.LeftOpen(), 0);
}

// The filter list keeps only the rows whose bits allow the step.
TEST_F(FiltersTest, FilterListPermissionsAndMessages) {
    // Rows 1 (view only), 2 (everything), 3 (view and edit).
    nb_list_window_test::NBSetTestListData(Doc(), kItemKindDefectFilter, [](CNBRecordList& list) {
        list.SetRecordType(kItemKindDefectFilter);
        list.AddColumn(1, kRecordListKindText);
        // Each row's bits, for ids 1 to 3. Row 2 alone allows delete and duplicate, since 0x3
        // covers viewing and editing only.
        const int32_t bits[] = {0x1, 0xF, 0x3};
        for (int32_t id = 1; id <= 3; ++id) {
            auto cells = std::make_unique<CNBRecordListCells>();
            cells->push_back(CNBRecordListCell::Own(std::make_unique<CNBString>("F")));
            list.AddRow(id, bits[id - 1], std::move(cells), true, 0, 0);
        }
    });
    Doc().GetWindowManager()->CreateListWindow(kItemKindDefectFilter);
    auto* windows = dynamic_cast<CNBWindowManager*>(Doc().GetWindowManager());
    auto* list = dynamic_cast<CFilterListWindow*>(windows->GetListWindow(kItemKindDefectFilter));
    ASSERT_NE(list, nullptr);
    // Selecting also clears the recorded boxes, so that the first box after it belongs to the step
    // under test.
    const auto select = [&](std::initializer_list<int32_t> ids) {
        CAdvDynamicArray chosen(4);
        for (const int32_t id : ids) {
            chosen.AppendItem(static_cast<ListValue>(id));
        }
        list->m_view.m_list.SelectRecordIds(&chosen, false);
        m_pBoxes->Clear();
    };
    // Which text appears depends on how many different rows are selected and how many allow the
    // step. {1, 1} is one row named twice and gets the text for one; {1, 3} has no row that may be
    // deleted and gets the text for several; {1, 2} has one that may be duplicated, so the partial
    // question comes.
    struct Case {
        std::initializer_list<int32_t> ids;
        int32_t step;  // 1 edit, 3 delete, 4 duplicate
        const char* text;
    } cases[] = {
        {{1}, 1, kFilterNoEditOne},        {{1, 1}, 1, kFilterNoEditOne},
        {{1}, 3, kFilterNoDeleteOne},      {{1, 3}, 3, kFilterNoDeleteAny},
        {{1}, 4, kFilterNoDuplicateOne},   {{1, 3}, 4, kFilterNoDuplicateAny},
        {{1, 2}, 4, kFilterDuplicateSome},
    };
    for (const Case& each : cases) {
        select(each.ids);
        // Cancel is ready for whichever box appears, so the partial question in the last case does
        // not go on to duplicate anything.
        m_pBoxes->QueueAnswer(kIdCancel);
        if (each.step == 1) {
            list->EditSelected();
        } else if (each.step == 3) {
            list->DeleteSelected();
        } else {
            list->DuplicateSelected();
        }
        ASSERT_FALSE(m_pBoxes->Boxes().empty()) << each.text;
        EXPECT_EQ(m_pBoxes->Boxes()[0].text, each.text);
    }
    // Three filters, one deletable: the partial question, then only that one.
    select({1, 2, 3});
    m_pBoxes->QueueAnswer(kIdCancel);
    list->DeleteSelected();
    ASSERT_EQ(m_pBoxes->Boxes().size(), 1u);
    EXPECT_EQ(m_pBoxes->Boxes()[0].text, kFilterDeleteSome);
    // The second button is the default, so pressing Enter does not choose the first.
    EXPECT_EQ(m_pBoxes->Boxes()[0].style & kMbDefButtonMask, kMbDefButton2);
    CAdvDynamicArray selected(4);
    list->GetSelectedIds(selected);
    CAdvDynamicArray kept(4);
    // Calls the filtering step directly on the same three ids, because the cancelled question
    // stopped before it could have an effect. Of 1, 2 and 3 only row 2 has the delete bit, and the
    // array counts from 1.
    list->KeepPermitted(selected, kFilterRowDelete, kept);
    ASSERT_EQ(kept.GetCount(), 1u);
    EXPECT_EQ(kept.GetValue(1), 2);
}

}  // namespace nb_filters_client_test

// The workbook and the task window against both servers as make run starts
// them, offscreen: the workbook lists the user's tasks and the issues
// assigned to the user, follows a task added in the task window through the
// change list, opens and refuses issue rows by the issue rights, keeps issue
// rows from being deleted, and the task window stores Done as done or not
// done and leaves an unset need-by date unset.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMdiSubWindow>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "client/issues/defect_view_window.h"
#include "client/shell/base/field_labels.h"
#include "client/shell/manager/nb_window_manager.h"
#include "client/views/tasks/task_list_window.h"
#include "client/views/tasks/task_view_window.h"
#include "client/widgets/control_id.h"
#include "client/widgets/dates/date_time_ctrl.h"
#include "client/widgets/dropdowns/dropdown_data_menu.h"
#include "client/widgets/edits/spell_edit.h"
#include "client/widgets/message_box_recorder.h"
#include "common/adv_dynamic_array.h"
#include "model/defects/defect.h"
#include "model/events/defect_event.h"
#include "model/items/record_identifier.h"
#include "model/items/security.h"
#include "model/items/tracked_item.h"
#include "model/tasks/task.h"
#include "model/workflow/defect_workflow.h"
#include "tests/client/two_client_window_suite.h"

namespace nb_workbook_test {

// Cases that need records seed them through A's document, open a window on them, work its controls
// or commands, and judge the outcome by ids listed for A, by a task fetched over B's session, or
// by the message boxes the recorder took down. Row ids tie the parts together: a task row carries
// the task's id and an issue row the negated issue id, so a selection such as {-second, task}
// mixes both kinds. Rights, selection and queued box answers stay in force from one step to the
// next, so the steps inside a case depend on their order.
std::vector<int32_t> Ids(const CAdvDynamicArray& array) {
    std::vector<int32_t> ids;
    // Positions run from 1 through GetCount() inclusive; an empty array skips the loop and gives
    // an empty vector.
    for (ArrayIndexT i = 1; i <= array.GetCount(); ++i) {
        ids.push_back(array.GetValue(i));
    }
    return ids;
}

// Lets a case ask for one id without depending on what else the list holds.
bool Has(const std::vector<int32_t>& ids, int32_t id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// The default workflow's "Assign" event.
constexpr int32_t kAssignEvent = 1;

// Writes go through A's document and stored tasks are read back over m_b, so a check on a stored
// task sees what another session gets and not what A's window still holds in memory.
class WorkbookTest : public NBTwoClientWindowSuite {
protected:
    WorkbookTest() : NBTwoClientWindowSuite("task") {}
    // Both kinds of window are needed, since an issue row in the workbook opens an issue window
    // and not a task window.
    void RegisterWindows() override {
        NBRegisterIssueWindows();
        NBRegisterTaskWindows();
    }
    CNBMessageBoxRecorder& Boxes() { return m_client->m_boxes; }

    // A saves an issue assigned to A; its id, 0 when none came.
    int32_t AddAssignedIssue(const char* summary) {
        // The listing has to be taken before the save: NewOf finds the id by comparing it with the
        // listing taken afterwards, and a later one would already hold the new issue.
        const std::vector<int32_t> before = ListedByA(kItemKindDefect);
        std::unique_ptr<CItemToZaziz> made = Doc().CreateNewItem(kItemKindDefect);
        auto* issue = dynamic_cast<CDefect*>(made.get());
        if (issue == nullptr) {
            return 0;
        }
        issue->SetSummary(summary);
        CAdvDynamicArray assigned(4);
        assigned.AddUnique(Doc().GetUserID());
        // The assignment is entered as an event with a user, a date and the assignee list, and is
        // not set on the issue directly. AddEvent takes the event over and gets the workflow that
        // defines it.
        auto event = std::make_unique<CDefectEvent>();
        event->SetEventDefinitionID(kAssignEvent);
        event->SetUserID(Doc().GetUserID());
        CHVDate today;
        today.SetToday();
        event->SetDate(today);
        event->SetAssignedUsers(assigned);
        issue->AddEvent(std::move(event), true, Doc().GetWorkflow());
        // release() hands the record over before the result is known, so issue must not be used
        // after this call, whether it succeeds or not.
        if (!Doc().SaveItem(kItemKindDefect, made.release(), true, false, nullptr)) {
            return 0;
        }
        return NewOf(before, ListedByA(kItemKindDefect));
    }
    // A saves a task of its own with the status; no need-by date.
    int32_t AddTask(const char* summary, int16_t status) {
        const std::vector<int32_t> before = ListedByA(kItemKindTask);
        std::unique_ptr<CItemToZaziz> made = Doc().CreateNewItem(kItemKindTask);
        auto* task = dynamic_cast<CTask*>(made.get());
        if (task == nullptr) {
            return 0;
        }
        task->SetRecordID(-1);
        task->SetType(CTask::kTypeReminder);
        task->SetSummary(summary);
        // The due date is left alone here; the status case relies on that when it expects "<not
        // set>" in the window and an unset due date after the save.
        task->SetStatus(status);
        if (!Doc().SaveItem(kItemKindTask, made.release(), true, false, nullptr)) {
            return 0;
        }
        return NewOf(before, ListedByA(kItemKindTask));
    }
    // Fetches the task over B's session and hands out a copy, because the answer that GetRecord
    // fills in is destroyed on return. The result is null when the fetch fails or brings another
    // kind of record, and callers then print m_b.Failure().
    std::unique_ptr<CTask> StoredTask(int32_t id) {
        std::unique_ptr<CNBRequest> answer;
        const auto* task = dynamic_cast<const CTask*>(m_b.GetRecord(kItemKindTask, id, answer));
        return task != nullptr ? task->CreateCopy() : nullptr;
    }

    // Creates the list window for tasks, lets pending events run, and then asks the manager for
    // the window of that kind. A case that calls this again takes the returned pointer in place of
    // its earlier one. The cast to a reference throws std::bad_cast if the manager has another
    // class, while the cast of the window gives null.
    CTaskListWindow* OpenWorkbook() {
        auto& manager = dynamic_cast<CNBWindowManager&>(*Doc().GetWindowManager());
        manager.CreateListWindow(kItemKindTask);
        QApplication::processEvents();
        return dynamic_cast<CTaskListWindow*>(manager.GetListWindow(kItemKindTask));
    }
    // An id of 0 means that no id list is passed, as when adding; any other id goes in as a list
    // of one. The list is made with new and handed to OpenItemWindow, so it is not deleted here.
    // The result is null when no window opened or when it is not a task window.
    CTaskViewWindow* OpenTask(int16_t mode, int32_t id) {
        return dynamic_cast<CTaskViewWindow*>(Opened([&] {
            CAdvDynamicArray* ids = nullptr;
            if (id != 0) {
                ids = new CAdvDynamicArray(4);
                ids->AppendItem(static_cast<ListValue>(static_cast<uint32_t>(id)));
            }
            Doc().OpenItemWindow(kItemKindTask, mode, ids, 1, ids != nullptr, nullptr);
        }));
    }
    // Takes row ids and not record ids, so the caller negates the ids of issues. Pending events
    // are run before returning, so that the next step works on the settled selection.
    static void SelectRowIds(CTaskListWindow& window, const std::vector<int32_t>& rowIds) {
        CAdvDynamicArray ids(4);
        for (const int32_t id : rowIds) {
            // Going through uint32_t keeps the 32-bit pattern of a negative id: -7 becomes
            // 4294967289 and is not sign-extended should ListValue be wider.
            ids.AppendItem(static_cast<ListValue>(static_cast<uint32_t>(id)));
        }
        window.m_view.m_list.SelectRecordIds(&ids, false);
        QApplication::processEvents();
    }
    // A's session holds every right but those given.
    void DenyOnly(const std::vector<int32_t>& rights) {
        // The list replaces the earlier denials and does not add to them: DenyOnly({2, 3}) after
        // DenyOnly({3}) denies two rights, and DenyOnly({}) gives all of them back.
        auto denied = std::make_unique<CAdvDynamicArray>(4);
        for (const int32_t number : rights) {
            denied->AppendItem(static_cast<ListValue>(number));
        }
        Doc().SetUserSecurity(std::move(denied), std::make_unique<CAdvDynamicArray>(4),
                              std::make_unique<CAdvDynamicArray>(4));
    }
    // Expected texts hold placeholders such as %DFLP_L% and are expanded with A's own labels, so
    // they match whatever the project calls its issues. If expansion did nothing, both sides would
    // still agree, which is why some checks also look for a left-over '%'.
    std::string Expanded(const char* text) {
        CNBString expanded(text);
        ExpandDocFieldLabels(&Doc(), expanded);
        return expanded.GetText();
    }
    // Null when the window has no control with the id or when the control is of another class.
    template <class T>
    static T* Control(CTaskViewWindow& window, int32_t id) {
        return qobject_cast<T*>(NBFindControl(&window.View(), id));
    }
};

// The issue exists before the workbook opens and the task is added while it stands open, so the
// first filling of the list and its later update are tested apart.
TEST_F(WorkbookTest, ListsTheUsersIssuesAndFollowsATaskAddedInTheTaskWindow) {
    const int32_t issue = AddAssignedIssue("workbook issue");
    ASSERT_NE(issue, 0) << Boxes().Texts().size();
    CTaskListWindow* workbook = OpenWorkbook();
    ASSERT_NE(workbook, nullptr);
    // The same list is read again after the save; reopening the workbook instead would hide a list
    // that does not follow changes.
    CTaskListView& list = workbook->m_view.m_list;
    CAdvDynamicArray issues(4);
    list.GetAllIdsOfKind(issues, kItemKindDefect, 0, nullptr);
    EXPECT_TRUE(Has(Ids(issues), issue)) << "the issue row turned back to the issue's id";

    CTaskViewWindow* window = OpenTask(kItemModeAdd, 0);
    ASSERT_NE(window, nullptr);
    // rfind with position 0 is a test for the start of the title: "Add Task 1" gives 0, while
    // "Cannot Add Task" gives npos.
    EXPECT_EQ(window->windowTitle().toStdString().rfind("Add Task", 0), 0u)
        << window->windowTitle().toStdString();
    CHVDate today;
    today.SetToday();
    auto* date = Control<CHVDateTimeCtrl>(*window, kIdTaskDate);
    auto* needBy = Control<CHVDateTimeCtrl>(*window, kIdTaskNeedByDate);
    ASSERT_NE(date, nullptr);
    ASSERT_NE(needBy, nullptr);
    EXPECT_TRUE(date->GetDateValue().IsSameDay(today));
    EXPECT_EQ(needBy->GetDisplayText().toStdString(), "<not set>");
    Control<CNBSpellEdit>(*window, kIdTaskSummary)->SetText(CNBString("call the printer man"));
    window->View().OnSaveButton();
    // The new row arrives some time after the save, so the client is ticked until a task is
    // listed. If none comes, the count below fails.
    TickUntil([&] {
        CAdvDynamicArray tasks(4);
        list.GetAllIdsOfKind(tasks, kItemKindTask, 0, nullptr);
        return tasks.GetCount() > 0;
    });
    CAdvDynamicArray tasks(4);
    list.GetAllIdsOfKind(tasks, kItemKindTask, 0, nullptr);
    // Exactly one row also requires that A had no task before this case.
    ASSERT_EQ(tasks.GetCount(), 1u);
    const int32_t task = tasks.GetValue(1);
    const std::unique_ptr<CTask> stored = StoredTask(task);
    ASSERT_NE(stored, nullptr) << m_b.Failure();
    // Only the summary was typed. The type, the date and the assignee are what the window
    // supplied, and the due date must not have been filled in along with them.
    EXPECT_EQ(stored->GetType(), CTask::kTypeReminder);
    EXPECT_TRUE(stored->GetAssignedDate().IsSameDay(today));
    EXPECT_FALSE(stored->GetDueDate().IsSet());
    EXPECT_EQ(stored->GetAssignedToUserID(), Doc().GetUserID());
}

// Row ids of issues are negative: every operation by kind turns them back,
// and the issue rights decide what an issue row opens.
TEST_F(WorkbookTest, IssueRowsOpenByTheIssueRightsAndAreNotDeleted) {
    // Two issues are needed so that the navigation checks can tell the selected row from another
    // one of the same kind.
    const int32_t first = AddAssignedIssue("workbook first");
    const int32_t second = AddAssignedIssue("workbook second");
    const int32_t task = AddTask("workbook task", CTask::kStatusOpen);
    ASSERT_NE(first, 0);
    ASSERT_NE(second, 0);
    ASSERT_NE(task, 0);
    CTaskListWindow* workbook = OpenWorkbook();
    ASSERT_NE(workbook, nullptr);
    CTaskListView& list = workbook->m_view.m_list;

    // With one row of each kind selected, asking for either kind must give that one alone, and as
    // a positive record id.
    SelectRowIds(*workbook, {-second, task});
    CAdvDynamicArray ids(4);
    list.GetSelectedIdsOfKind(ids, kItemKindDefect);
    EXPECT_EQ(Ids(ids), std::vector<int32_t>{second});
    // ids still holds the issue from the call before; the comparison with {task} alone shows that
    // the list is replaced and not extended.
    list.GetSelectedIdsOfKind(ids, kItemKindTask);
    EXPECT_EQ(Ids(ids), std::vector<int32_t>{task});
    CHalvornRecordIdentifierList records;
    // Without a kind the record list holds the issue alone, although a task row is selected as
    // well.
    list.GetSelectedRecords(records);
    ASSERT_EQ(records.GetCount(), 1u);
    EXPECT_EQ(records.GetAt(1)->GetItemKind(), kItemKindDefect);
    EXPECT_EQ(records.GetAt(1)->GetRecordID(), second);
    list.GetSelectedRecordsOfKind(records, kItemKindTask);
    EXPECT_EQ(records.GetCount(), 0u);
    // Positions count from 1, so a value still at 0 shows that the row was not found.
    int32_t position = 0;
    // The starting row is named by its row id, -second, but the records hold positive ids. If
    // second stands third, position is 3 and records.GetAt(3) must carry second.
    list.GetNavigationListOfKind(records, kItemKindDefect, -second, &position);
    CAdvDynamicArray all(4);
    list.GetAllIdsOfKind(all, kItemKindDefect, -second, nullptr);
    ASSERT_EQ(records.GetCount(), all.GetCount());
    ASSERT_GE(position, 1);
    EXPECT_EQ(records.GetAt(static_cast<ArrayIndexT>(position))->GetRecordID(), second);
    EXPECT_TRUE(Has(Ids(all), first));

    // Edit with right 2 but not 3: the issue window in view mode, walking
    // every issue row.
    DenyOnly({3});
    SelectRowIds(*workbook, {-second});
    QMdiSubWindow* opened = Opened([&] { workbook->OpenItem(kItemModeEdit); });
    auto* issueWindow = dynamic_cast<CDefectViewWindow*>(opened);
    // The last message is printed only when there is one, because back() on an empty vector is
    // undefined.
    ASSERT_NE(issueWindow, nullptr) << (Boxes().Texts().empty() ? "" : Boxes().Texts().back());
    EXPECT_EQ(issueWindow->GetMode(), kItemModeView);
    EXPECT_EQ(issueWindow->GetRecordId(), second);
    ASSERT_NE(issueWindow->View().GetNavigationList(), nullptr);
    // One row is selected but the window walks the full list of issue rows, which holds at least
    // first and second.
    EXPECT_EQ(issueWindow->View().GetNavigationList()->GetCount(), all.GetCount());

    // Neither right: the message and no window.
    DenyOnly({2, 3});
    // Box counts from here on are relative to this one. If it is 0, the refused opening makes 1,
    // the refused delete 2, and the mixed delete 4, whose two texts stand at index 2 and 3.
    const size_t boxes = Boxes().Boxes().size();
    EXPECT_EQ(Opened([&] { workbook->OpenItem(kItemModeView); }), nullptr);
    ASSERT_EQ(Boxes().Boxes().size(), boxes + 1);
    EXPECT_EQ(Boxes().Texts().back(),
              Expanded("Items can not be viewed/edited because they are %DFLP_L%, and you don't "
                       "have permission to view/edit them."));
    EXPECT_EQ(Boxes().Texts().back().find('%'), std::string::npos) << "labels expanded";

    // Deleting only issue rows: the message, no question, nothing sent, the
    // selection kept.
    DenyOnly({});
    SelectRowIds(*workbook, {-first, -second});
    std::map<int32_t, int32_t> sent;
    // The watcher holds a reference to the local map, so it is replaced by an empty one right
    // after the delete, which also keeps later requests out of the count.
    Doc().SetRequestWatcher([&sent](int32_t type) { ++sent[type]; });
    workbook->DeleteSelected();
    Doc().SetRequestWatcher({});
    // The streamed value is evaluated only when the check fails, and then the map has a first
    // entry.
    EXPECT_TRUE(sent.empty()) << sent.begin()->first;
    EXPECT_EQ(workbook->GetSelectedCount(), 2);
    ASSERT_EQ(Boxes().Boxes().size(), boxes + 2);
    EXPECT_EQ(Boxes().Texts().back(),
              Expanded("You cannot delete %DFLP_L% from the workbook. %DFUP_L% can only be "
                       "deleted from the %DFUP_L% list window."));
    EXPECT_EQ(Boxes().Texts().back().find('%'), std::string::npos);
    EXPECT_TRUE(Has(ListedByA(kItemKindDefect), first));

    // A mixed delete warns, asks, and Cancel keeps the task.
    workbook = OpenWorkbook();
    ASSERT_NE(workbook, nullptr);
    SelectRowIds(*workbook, {-first, task});
    // Answers are used in the order they are queued: OK closes the warning and Cancel answers the
    // question. Swapped, the question would get OK and the task would be deleted.
    Boxes().QueueAnswer(kIdOk);
    Boxes().QueueAnswer(kIdCancel);
    workbook->DeleteSelected();
    ASSERT_EQ(Boxes().Boxes().size(), boxes + 4);
    EXPECT_EQ(Boxes().Texts()[boxes + 2],
              Expanded("One or more tasks will not be deleted because they are %DFLP_L%. You "
                       "must delete %DFLP_L% from the %DFLS_L% list window."));
    EXPECT_EQ(Boxes().Texts()[boxes + 3],
              "Are you sure you want to delete the selected item(s)? There is no undo "
              "available.");
    EXPECT_EQ(workbook->GetSelectedCount(), 0) << "cleared whatever the answer";
    EXPECT_TRUE(Has(ListedByA(kItemKindTask), task));
}

// Done stores done or not done whatever the status was; an unset need-by
// date shows "<not set>", and an untouched task is not changed.
TEST_F(WorkbookTest, DoneStoresItsStatusAndAnUnsetDateStaysUnset) {
    // On hold is the telling status: its box starts unchecked, and leaving it unchecked still
    // stores open, as the last row expects.
    struct Case {
        int16_t before;
        bool done;
        int16_t stored;
    } const cases[] = {
        {CTask::kStatusOpen, true, CTask::kStatusDone},
        {CTask::kStatusDone, false, CTask::kStatusOpen},
        {CTask::kStatusOnHold, true, CTask::kStatusDone},
        {CTask::kStatusOnHold, false, CTask::kStatusOpen},
    };
    for (const Case& c : cases) {
        // The trace number joins both inputs: a status with value 2 and done set gives 21, without
        // done 20.
        SCOPED_TRACE(c.before * 10 + (c.done ? 1 : 0));
        const int32_t id = AddTask("status task", c.before);
        ASSERT_NE(id, 0);
        CTaskViewWindow* window = OpenTask(kItemModeEdit, id);
        ASSERT_NE(window, nullptr);
        CTaskView& view = window->View();
        EXPECT_EQ(
            Control<CHVDateTimeCtrl>(*window, kIdTaskNeedByDate)->GetDisplayText().toStdString(),
            "<not set>");
        // This has to run before a control is touched. It holds for an on-hold task too, although
        // saving would store another status for it, so the unchecked box alone must not count as a
        // change.
        EXPECT_FALSE(view.CollectAndCompare()) << "an untouched task is unchanged";
        auto* done = Control<QCheckBox>(*window, kIdTaskDone);
        ASSERT_NE(done, nullptr);
        // Only a done task shows a checked box; open and on hold look the same here.
        EXPECT_EQ(done->isChecked(), c.before == CTask::kStatusDone);
        done->setChecked(c.done);
        // Another change, so that an untouched box is saved too.
        Control<QLineEdit>(*window, kIdTaskNeedByVersion)->setText("2.1");
        EXPECT_TRUE(view.CollectAndCompare());
        view.OnSaveButton();
        QApplication::processEvents();
        const std::unique_ptr<CTask> stored = StoredTask(id);
        ASSERT_NE(stored, nullptr) << m_b.Failure();
        EXPECT_EQ(stored->GetStatus(), c.stored);
        EXPECT_FALSE(stored->GetDueDate().IsSet());
        EXPECT_STREQ(stored->GetVersionDue().GetText(), "2.1");
        // Closes this round's window so that the next round starts without it.
        CloseWindows();
    }
}

// The priority drop-down keeps its choice when the priorities change, and
// an assigned-user list that starts with -1 gets the logged-on user.
TEST_F(WorkbookTest, PrioritiesRefillKeepingTheChoiceAndAnUnnamedAssigneeIsTheUser) {
    CTaskViewWindow* window = OpenTask(kItemModeAdd, 0);
    ASSERT_NE(window, nullptr);
    auto* priority = Control<CNBDropdownDataMenu>(*window, kIdTaskPriority);
    ASSERT_NE(priority, nullptr);
    // With a single priority, the last entry would also be the first, and a refill that fell back
    // to the first would go unnoticed.
    ASSERT_GE(priority->count(), 2) << "the project's priorities";
    priority->setCurrentIndex(priority->count() - 1);
    const int32_t chosen = priority->GetSelectedId();
    // Called directly, as if the priorities had changed, with no change made on the server.
    window->View().OnLookupsChanged(CTaskView::kLookupPriorities);
    EXPECT_EQ(priority->GetSelectedId(), chosen);

    CTask task;
    CAdvDynamicArray users(4);
    users.AppendItem(static_cast<ListValue>(static_cast<uint32_t>(-1)));
    users.AppendItem(static_cast<ListValue>(5));
    task.SetAssignedUsers(users);
    // Collects the controls into a bare task that was never saved. Only the leading -1 is
    // replaced: {-1, 5} becomes {user, 5}, with the second entry in its place.
    window->View().CollectRecord(&task);
    ASSERT_EQ(task.GetAssignedUsers().GetCount(), 2u);
    EXPECT_EQ(task.GetAssignedUsers().GetValue(1), Doc().GetUserID());
    EXPECT_EQ(task.GetAssignedUsers().GetValue(2), 5);
    EXPECT_EQ(task.GetPriorityID(), chosen);
}

// Duplicate needs a task row and the Add Tasks right; issue rows are left
// out with their message.
TEST_F(WorkbookTest, DuplicateNeedsATaskRowAndTheAddTasksRight) {
    const int32_t issue = AddAssignedIssue("duplicate issue");
    const int32_t task = AddTask("duplicate task", CTask::kStatusOpen);
    ASSERT_NE(issue, 0);
    ASSERT_NE(task, 0);
    CTaskListWindow* workbook = OpenWorkbook();
    ASSERT_NE(workbook, nullptr);
    // A fresh rule for each question keeps an earlier answer from carrying over. The return value
    // says that the window knows the command at all, and bEnabled whether it may be used now.
    const auto enabled = [&] {
        CNBCommandRule rule;
        EXPECT_TRUE(workbook->OnUpdateCommand(CRecordToZazizBaseWindow::kCmdDuplicate, rule));
        return rule.bEnabled;
    };
    SelectRowIds(*workbook, {-issue});
    EXPECT_FALSE(enabled()) << "issue rows are not duplicated";
    // One task row is enough to enable the command, even beside an issue row.
    SelectRowIds(*workbook, {-issue, task});
    EXPECT_TRUE(enabled());
    // The selection stays as it was, so the changed answer can come from the right alone.
    DenyOnly({42});
    EXPECT_FALSE(enabled());
    DenyOnly({});

    // The issue row gets its message (two blanks after the first point),
    // the task is duplicated.
    const std::vector<int32_t> before = ListedByA(kItemKindTask);
    workbook = OpenWorkbook();
    SelectRowIds(*workbook, {-issue, task});
    const size_t boxes = Boxes().Boxes().size();
    workbook->DuplicateSelected();
    // More boxes than one are allowed here, but the message about issue rows must be the first new
    // one: with 3 boxes before, it stands at index 3.
    ASSERT_GT(Boxes().Boxes().size(), boxes);
    EXPECT_EQ(Boxes().Texts()[boxes],
              Expanded("One or more tasks will not be duplicated because they are %DFLP_L%.  You "
                       "must duplicate %DFLP_L% from the %DFLS_L% list window."));
    // A nonzero id means that a task is listed now that was not there before the command.
    EXPECT_NE(NewOf(before, ListedByA(kItemKindTask)), 0);
}

}  // namespace nb_workbook_test

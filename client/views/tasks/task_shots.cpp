// The workbook over tasks and the issues assigned to the user, done and
// closed rows marked and grey, one row selected; and the task window editing
// a task, over the test project the customer window's shots open without a
// server.

#include <memory>

#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>

#include "client/gallery/shot_registry.h"
#include "client/issues/event_test_document.h"
#include "client/shell/bases/test_frame_host.h"
#include "client/shell/db_doc.h"
#include "client/views/tasks/task_list_window.h"
#include "client/views/tasks/task_view_window.h"
#include "client/widgets/dialog_units.h"
#include "client/widgets/message_box_recorder.h"
#include "client/windows/lists/test_list_windows.h"
#include "common/adv_dynamic_array.h"
#include "model/reports/record_list.h"
#include "model/tasks/task.h"
#include "model/users/display_settings.h"

namespace nb_customer_view_shots {
// The gallery's offline test project, shared with the customer window's shots.
CDBDoc& ShotDocument();
}  // namespace nb_customer_view_shots

namespace nb_task_shots {

// Registers two gallery shots, one of the workbook and one of the window editing a task. Both
// build a main window around an MDI area and leave the rest to an afterShow callback, which makes
// a frame host over that area current, prepares a document, opens the window and lets pending
// events run. The workbook gets its rows from kShotRows through FillShotTasks, which is handed
// over before the list is filled. The task window gets the task made by ShotTask, stored in the
// document's cache first and looked up there again.
struct ShotRow {
    int32_t id;
    int32_t type;
    const char* status;
    const char* priority;
    const char* summary;
    const char* needBy;
    bool closed;
};

// Issue rows have negated ids that match the number in their summary (-12 for #12) and type 1;
// task rows have positive ids and type 2. WorkbookShot selects the row with id 4, so that id has
// to stay. The last row shows an empty need-by date.
constexpr ShotRow kShotRows[] = {
    {-12, 1, "Open", "High", "#12 - Crash when a filter holds an empty date", "12/03/2026", false},
    {4, 2, "Open", "Low", "Call the printer vendor about the duplex fault", "01/15/2027", false},
    {-31, 1, "Closed", "Low", "#31 - Report preview cuts the last column", "11/20/2026", true},
    {7, 2, "Done", "High", "Review the release notes for 6.2", "12/18/2026", true},
    {-44, 1, "Open", "Low", "#44 - Spell check misses words after a dash", "12/29/2026", false},
    {9, 2, "Open", "High", "Prepare the test configurations for the new laptops", "", false},
};

// Status, type, priority, summary, need-by date and assigned to.
void FillShotTasks(CNBRecordList& list) {
    // Cells are matched to columns by position, so the rows below push them in the order the
    // columns are added here: 1, 2, 3, 4, 5, 8. Column 2 takes a plain value, the others text that
    // the cell owns.
    list.SetRecordType(kItemKindTask);
    list.AddColumn(1, kRecordListKindText);
    list.AddColumn(2, 0);
    list.AddColumn(3, kRecordListKindText);
    list.AddColumn(4, kRecordListKindText);
    list.AddColumn(5, kRecordListKindText);
    list.AddColumn(8, kRecordListKindText);
    for (const ShotRow& row : kShotRows) {
        auto cells = std::make_unique<CNBRecordListCells>();
        // Holds the cells by reference, so it may be called until they are moved into AddRow and
        // not after.
        const auto text = [&cells](const char* value) {
            cells->push_back(CNBRecordListCell::Own(std::make_unique<CNBString>(value)));
        };
        text(row.status);
        cells->push_back(CNBRecordListCell::FromValue(row.type));
        text(row.priority);
        text(row.summary);
        text(row.needBy);
        text("Berg, Hanna");
        list.AddRow(row.id, row.closed ? CTaskListView::kTaskRowClosed : 0, std::move(cells), true,
                    0, 0);
    }
}

NBShotWidget WorkbookShot() {
    auto main = std::make_unique<QMainWindow>();
    // The main window owns the area once it is the central widget, so the raw pointer the callback
    // captures lasts as long as that window.
    auto* area = new QMdiArea;
    main->setCentralWidget(area);
    main->resize(860, 360);
    NBShotWidget shot(std::move(main));
    shot.afterShow = [area](QWidget&) {
        // Live as long as the gallery: the window shows their rows.
        static auto* frame = new CNBTestFrameHost;
        static auto* project = new nb_issue_event_test::EventDocument;
        // The host outlives a single run while the area belongs to this shot's window, so it is
        // pointed at the current area before it is installed.
        frame->m_pArea = area;
        NBSetFrameHost(frame);
        CDBDoc& document = project->Doc();
        // Works on a copy that starts from the document's settings, if it has them; the document
        // sees the changes when the copy is applied below.
        CUserDisplaySettings settings;
        if (const CUserDisplaySettings* held = document.GetUserDisplaySettings()) {
            held->CopyTo(settings);
        }
        if (CColumnAttributeList* columns = settings.GetColumnAttributeList(kItemKindTask)) {
            // Emptied first, so that the shot shows just these six columns whatever the settings
            // held before.
            columns->EmptyListAndDeleteContents();
            columns->AddColumn(1, 60);
            columns->AddColumn(2, 40);
            columns->AddColumn(3, 60);
            columns->AddColumn(4, 320);
            columns->AddColumn(5, 90);
            columns->AddColumn(8, 100);
        }
        settings.SetPrimarySortField(kItemKindTask, -1);
        settings.SetSecondarySortField(kItemKindTask, -1);
        settings.SetGreyClosed(true);
        document.ApplyUserDisplaySettings(settings);
        // Has to come before FillList, which shows the rows this call supplies.
        nb_list_window_test::NBSetTestListData(document, kItemKindTask, FillShotTasks);
        NBRegisterTaskWindows();
        auto* window = new CTaskListWindow;
        window->InitListWindow(document);
        window->resize(820, 300);
        window->PlaceWindow();
        window->FillList();
        QApplication::processEvents();
        // Selects by row id, once the list is filled: 4 is a task, as an issue's row id would be
        // negative.
        CAdvDynamicArray ids(4);
        ids.AppendItem(static_cast<ListValue>(4));
        window->m_view.m_list.SelectRecordIds(&ids, false);
        QApplication::processEvents();
    };
    return shot;
}

// Ties together the task's record id, the cache lookup and the navigation list; all three must
// name the same task.
constexpr int32_t kShotTaskId = 7;

std::unique_ptr<CTask> ShotTask() {
    auto task = std::make_unique<CTask>(CHVDate(2026, 12, 2));
    task->SetRecordID(kShotTaskId);
    task->SetType(CTask::kTypeReminder);
    task->SetStatus(CTask::kStatusOpen);
    task->SetPriorityID(1);
    task->SetSummary("Review the release notes for 6.2");
    task->SetDescription(
        "Read the notes against the fixed issues of the release and check that every "
        "customer-visible change is named.\r\nAsk the support team for their list first.");
    task->SetVersionDue("6.2");
    task->SetAssignedToUserID(1);
    return task;
}

// Unlike the workbook shot, this one uses the project shared with the customer window's shots.
NBShotWidget TaskShot() {
    auto main = std::make_unique<QMainWindow>();
    auto* area = new QMdiArea;
    main->setCentralWidget(area);
    // Sized in dialog units, so it follows the application font, and somewhat larger than the
    // view's 300 by 202 template.
    main->resize(CNBDialogUnits(QApplication::font()).ToPixels(QRect(0, 0, 330, 250)).size());
    NBShotWidget shot(std::move(main));
    shot.afterShow = [area](QWidget&) {
        static auto* frame = new CNBTestFrameHost;
        frame->m_pArea = area;
        NBSetFrameHost(frame);
        NBRegisterTaskItemWindow();
        CDBDoc& document = nb_customer_view_shots::ShotDocument();
        // Ownership of the task passes to the document here; the window is given a pointer to the
        // cached task.
        document.StoreCachedItem(kItemKindTask, ShotTask());
        CItemToZaziz* task = document.FindCachedItem(kItemKindTask, kShotTaskId);
        // The navigation list holds this one task, so the position 1 given to Setup names it.
        auto* ids = new CAdvDynamicArray(4);
        ids->AppendItem(kShotTaskId);
        // Nothing here may reach for a server; a box would hold the gallery.
        CNBMessageBoxRecorder quiet;
        auto* window = new CTaskViewWindow(document);
        // When the window cannot be opened the shot stays an empty area.
        if (!window->Open()) {
            delete window;
            return;
        }
        window->Setup(document, kItemModeEdit, ids, 1, true, task);
        window->PlaceWindow();
        window->showMaximized();
        QApplication::processEvents();
    };
    return shot;
}

// The registrars are built during static initialization, so they take lambdas: widgets need a
// QApplication and can be made only when the gallery asks for the shot.
const NBShotRegistrar kMixed("views", "CTaskListWindow", "mixed", [] { return WorkbookShot(); });
const NBShotRegistrar kEdit("views", "CTaskViewWindow", "edit", [] { return TaskShot(); });

}  // namespace nb_task_shots

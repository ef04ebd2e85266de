// The client's issue list, issue window and workbook as the add-ins run
// them, each the only child of its dialog, on the gallery's project: the
// issue list with the add-ins' row menu, the issue window with its event
// toolbar above the view, the workbook.

#include <cstdint>
#include <memory>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QMenu>

#include "addins/addin_defect_view_window.h"
#include "addins/addin_list_windows.h"
#include "client/gallery/shot_logon.h"
#include "client/gallery/shot_registry.h"
#include "client/issues/defect_list_window.h"
#include "client/issues/defect_view_window.h"
#include "client/shell/db_doc.h"
#include "client/shell/manager/window_factory.h"
#include "client/views/tasks/task_list_window.h"
#include "client/windows/items/item_dlg_base.h"
#include "client/windows/lists/record_list_view.h"
#include "common/adv_dynamic_array.h"
#include "common/files/nb_bitmap.h"
#include "model/defects/defect.h"
#include "model/events/defect_event.h"
#include "model/workflow/defect_workflow.h"
#include "model/workflow/workflow_records.h"

namespace nb_addin_windows_shots {

// The project's Assign event.
constexpr int32_t kAssignEvent = 1;

// A 2 x 2 picture for the events that carry none: each shows a button.
CNBBitmap ShotIcon() {
    const unsigned char bytes[] = {
        'B',  'M',  70,   0,    0, 0, 0,    0,    0,    0,    54,   0,    0,    0,
        40,   0,    0,    0,    2, 0, 0,    0,    2,    0,    0,    0,    1,    0,
        24,   0,    0,    0,    0, 0, 16,   0,    0,    0,    0x13, 0x0b, 0,    0,
        0x13, 0x0b, 0,    0,    0, 0, 0,    0,    0,    0,    0,    0,    0x00, 0x80,
        0x00, 0x00, 0x80, 0x00, 0, 0, 0xff, 0x00, 0xff, 0x00, 0x80, 0x00, 0,    0,
    };
    CNBBitmap bitmap;
    bitmap.SetName("event.bmp");
    bitmap.Append(bytes, static_cast<int32_t>(sizeof(bytes)));
    return bitmap;
}

// A few issues for the lists, added once for the gallery.
void AddShotIssues(CDBDoc& document) {
    static bool added = false;
    if (added) {
        return;
    }
    added = true;
    for (const char* summary : {"Build fails when the workspace path holds a space",
                                "Toolbar forgets its row after the host restarts",
                                "Opening the solution logs on to the wrong project"}) {
        std::unique_ptr<CItemToZaziz> made = document.CreateNewItem(kItemKindDefect);
        auto* issue = dynamic_cast<CDefect*>(made.get());
        if (issue == nullptr) {
            continue;
        }
        issue->SetSummary(summary);
        // Assigned to the user, so that the workbook lists them too.
        CAdvDynamicArray assigned(4);
        assigned.AddUnique(document.GetUserID());
        auto event = std::make_unique<CDefectEvent>();
        event->SetEventDefinitionID(kAssignEvent);
        event->SetUserID(document.GetUserID());
        CHVDate today;
        today.SetToday();
        event->SetDate(today);
        event->SetAssignedUsers(assigned);
        issue->AddEvent(std::move(event), true, document.GetWorkflow());
        document.SaveItem(kItemKindDefect, made.release(), true, false, nullptr);
    }
}

// The kind's list window initialised in a new dialog, as the add-ins'
// window manager runs it; null without a server.
NBShotWidget ListDialog(int32_t kind, std::unique_ptr<QMenu> (*menuOf)(CRecordListView&)) {
    CDBDoc* document = NBShotProject();
    if (document == nullptr) {
        return NBShotWidget(nullptr);
    }
    NBRegisterIssueListWindow();
    NBRegisterTaskWindows();
    AddShotIssues(*document);
    auto dialog = std::make_unique<QDialog>();
    TWindow* window = NBGetWindowFactory().CreateListWindow(kind, *document);
    if (window == nullptr || !window->InitInDialog(*dialog, document)) {
        delete window;
        return NBShotWidget(nullptr);
    }
    QDialog* shown = dialog.get();
    NBShotWidget shot(std::move(dialog));
    shot.afterShow = [window, shown, menuOf](QWidget&) {
        auto* list = dynamic_cast<CRecordToZazizBaseWindow*>(window);
        CRecordListView* rows = list != nullptr ? list->GetListControl() : nullptr;
        if (rows == nullptr || menuOf == nullptr) {
            return;
        }
        rows->SelectAll();
        // Room for the whole menu below the rows.
        shown->resize(shown->width(), 600);
        QApplication::processEvents();
        // The menu drawn into the dialog, where a right-click would open it.
        QMenu* menu = menuOf(*rows).release();
        if (menu == nullptr) {
            return;
        }
        emit menu->aboutToShow();
        menu->setParent(shown, Qt::Widget);
        menu->ensurePolished();
        menu->resize(menu->sizeHint());
        menu->move(180, 60);
        menu->show();
        menu->raise();
    };
    return shot;
}

const NBShotRegistrar kIssueList("addins", "CDefectListWindow", "addin", [] {
    return ListDialog(kItemKindDefect, &NBCreateAddInIssueMenu);
});

const NBShotRegistrar kWorkbook("addins", "CTaskListWindow", "addin",
                                [] { return ListDialog(kItemKindTask, nullptr); });

const NBShotRegistrar kIssueWindow("addins", "CDefectViewWindow", "addin", [] {
    CDBDoc* document = NBShotProject();
    if (document == nullptr || document->GetWorkflow() == nullptr) {
        return NBShotWidget(nullptr);
    }
    NBRegisterIssueWindows();
    if (const CEventDefinitionList* events = document->GetWorkflow()->GetEventList()) {
        for (uint32_t i = 1; i <= events->GetCount(); ++i) {
            auto* event = const_cast<CEventDefinition*>(
                static_cast<const CEventDefinition*>(events->GetAt(static_cast<int32_t>(i))));
            if (event->GetIcon().GetSize() <= 0) {
                event->SetIncludeEventIcon(true);
                event->GetIcon() = ShotIcon();
            }
        }
    }
    auto dialog = std::make_unique<QDialog>();
    TWindow* window = NBGetWindowFactory().CreateItemWindow(kItemKindDefect, *document, 0);
    auto* issue = dynamic_cast<CDefectViewWindow*>(window);
    if (issue == nullptr) {
        delete window;
        return NBShotWidget(nullptr);
    }
    issue->SetDialogSetup(kItemModeAdd, nullptr, 1, false, nullptr);
    if (!window->InitInDialog(*dialog, document) ||
        CNBAddInDefectViewWindow::Attach(*issue) == nullptr) {
        delete window;
        return NBShotWidget(nullptr);
    }
    return NBShotWidget(std::move(dialog));
});

}  // namespace nb_addin_windows_shots

// Screenshots of the issue window in an MDI client of its own, over the test
// project opened without a server: adding, editing (two custom fields on the
// main window, the Detail page on the second of two reports), viewing, an
// edit while another user holds the lock, the Workflow and History pages,
// and the Detail page's attachments.

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QTabBar>

#include "client/gallery/shot_registry.h"
#include "client/issues/defect_tables.h"
#include "client/issues/defect_view_window.h"
#include "client/shell/base/tab_ctrl.h"
#include "client/shell/bases/test_frame_host.h"
#include "client/shell/client_cache.h"
#include "client/shell/db_doc.h"
#include "client/widgets/control_id.h"
#include "client/widgets/dialog_units.h"
#include "client/widgets/message_box_recorder.h"
#include "client/widgets/tabs/custom_tab_ctrl.h"
#include "common/adv_dynamic_array.h"
#include "common/req_buffer.h"
#include "messages/session/logon_messages.h"
#include "model/defects/defect.h"
#include "model/defects/defect_test_support.h"
#include "model/events/event_test_support.h"
#include "model/items/defect_history_event.h"
#include "model/items/file_attachment.h"
#include "model/items/record_lock.h"
#include "model/items/reported_by.h"
#include "model/lookup/lookup_test_support.h"
#include "model/options/db_options.h"
#include "model/users/display_settings.h"
#include "model/users/user.h"
#include "model/workflow/defect_workflow.h"
#include "model/workflow/workflow_records.h"

namespace nb_issues_shots {

constexpr int32_t kShotIssueId = 7;

// The test project as a logon answer carries it; lives as long as the
// gallery, as the windows read it.
CDBDoc& ShotDocument(int32_t customFieldsOnMain) {
    static auto* project = new nb_lookup_test::NBTestProject;
    static auto* documents = new std::vector<CDBDoc*>;
    auto* document = new CDBDoc;
    documents->push_back(document);
    CNBRequestLogonResp logon;
    logon.m_nUserId = 1;
    CNBReqBuffer wire;
    project->lookup.WriteToReqBuffer(wire);
    wire.RewindToBody();
    logon.m_lookup.Make().ReadFromReqBuffer(wire);
    logon.m_options.Make().SetNumber(kOptCustomFieldsOnMain, customFieldsOnMain);
    logon.m_displaySettings.Make();
    logon.m_deniedCommands.Make(4);
    logon.m_deniedEvents.Make(4);
    logon.m_deniedGlobalRights.Make(4);
    logon.m_fieldSecurity.Make();
    {
        // The test project has no lexicon folder; its note is no part of the shot.
        CNBMessageBoxRecorder quiet;
        document->OpenDocument(1, logon, nullptr);
    }
    // The shot issue's events and states are the event workflow's.
    static auto* workflow = new nb_event_test::NBEventWorkflow;
    document->GetLookup()->SetWorkflow(&workflow->b.Workflow());
    // The Workflow page names events from the document's own workflow.
    auto events = std::make_unique<CDefectWorkflow>();
    const std::pair<int32_t, const char*> names[] = {{nb_event_test::kAssign, "Assign"},
                                                     {nb_event_test::kFix, "Fix"},
                                                     {nb_event_test::kComment, "Comment"}};
    for (const auto& [id, name] : names) {
        auto event = std::make_unique<CDefectEventDefinition>();
        event->SetRecordID(id);
        event->SetName(name);
        events->GetEventList()->AddDefinition(std::move(event), true, false);
    }
    for (const auto& [id, name] : {std::pair<int32_t, const char*>{nb_event_test::kOpen, "Open"},
                                   {nb_event_test::kAssigned, "Assigned"},
                                   {nb_event_test::kFixed, "Fixed"}}) {
        auto state = std::make_unique<CDefectStateDefinition>();
        state->SetRecordID(id);
        state->SetName(name);
        events->GetStateList()->AddDefinition(std::move(state), true, false);
    }
    document->SetWorkflow(std::move(events));
    // The logged-on user, as a new issue's defaults ask for it.
    auto me = std::make_unique<CUser>();
    me->SetRecordID(1);
    me->SetFirstName("Ann");
    me->SetLastName("Lee");
    document->StoreCachedItem(kItemKindUser, std::move(me));
    return *document;
}

std::unique_ptr<CDefect> ShotIssue() {
    std::unique_ptr<CDefect> issue = nb_defect_test::MakeFullDefect();
    issue->SetRecordID(kShotIssueId);
    issue->SetDefectNum(42);
    issue->SetSummary("Crash when saving a report with an empty title");
    issue->GetCustomValueList()->SetValue(301, "2");
    issue->GetCustomValueList()->SetValue(302, "Y");
    // Three files on the first report: the log the test issue brings, a
    // picture and a large text.
    const struct {
        int32_t id;
        const char* name;
        uint32_t size;
    } files[] = {{601, "login-screen.png", 48213}, {602, "install-trace.txt", 2400000}};
    for (const auto& file : files) {
        auto attachment = nb_defect_test::MakeAttachment(file.id, file.name);
        attachment->SetFileSize(file.size);
        attachment->SetDateModified(CHVDate(2026, 3, 2));
        issue->GetReportedByRecord(1)->AddFileAttachment(std::move(attachment));
    }
    const char* changes[] = {"Priority changed from \"Low\" to \"High\"", "Assigned to Ann Lee",
                             "Summary changed"};
    for (const char* text : changes) {
        auto entry = std::make_unique<CDefectHistoryEvent>();
        entry->SetText(text);
        entry->SetUserId(1);
        issue->AddHistoryEvent(std::move(entry));
    }
    return issue;
}

struct ShotSetup {
    int32_t mode = kItemModeEdit;
    int32_t customFieldsOnMain = 0;
    bool lockedByOther = false;
    std::function<void(CDefectView&)> after;
};

ShotSetup Shot(int32_t mode, std::function<void(CDefectView&)> after = {}) {
    ShotSetup setup;
    setup.mode = mode;
    setup.after = std::move(after);
    return setup;
}

NBShotWidget IssueWindowShot(ShotSetup setup) {
    auto main = std::make_unique<QMainWindow>();
    auto* area = new QMdiArea;
    main->setCentralWidget(area);
    // 780 by 720 pixels at the default font, and as much larger as the
    // font makes the window's units.
    main->resize(CNBDialogUnits(QApplication::font()).ToPixels(QRect(0, 0, 421, 411)).size());
    NBShotWidget shot(std::move(main));
    shot.afterShow = [area, setup](QWidget&) {
        static auto* frame = new CNBTestFrameHost;
        frame->m_pArea = area;
        NBSetFrameHost(frame);
        NBRegisterIssueWindows();
        CDBDoc& document = ShotDocument(setup.customFieldsOnMain);
        const bool adding = setup.mode == kItemModeAdd || setup.mode == kItemModeAddOnce;
        CAdvDynamicArray* ids = nullptr;
        CItemToZaziz* issue = nullptr;
        if (!adding) {
            document.StoreCachedItem(kItemKindDefect, ShotIssue());
            issue = document.FindCachedItem(kItemKindDefect, kShotIssueId);
            ids = new CAdvDynamicArray(4);
            ids->AppendItem(kShotIssueId);
            ids->AppendItem(kShotIssueId + 1);
        }
        if (setup.lockedByOther) {
            document.GetCache()->GetRecordLockList().Append(
                std::make_unique<CRecordLock>(kShotIssueId, kItemKindDefect, 7, 4711));
        }
        // Nothing here may reach for a server; a box would hold the gallery.
        CNBMessageBoxRecorder quiet;
        auto* window = new CDefectViewWindow(document);
        if (!window->Open()) {
            delete window;
            return;
        }
        window->Setup(document, setup.mode, ids, 1, true, issue);
        window->PlaceWindow();
        window->showMaximized();
        if (setup.after) {
            setup.after(window->View());
        }
        QApplication::processEvents();
    };
    return shot;
}

// Selects the page whose tab reads the label.
void ShowPage(CDefectView& view, const char* label) {
    CCustomTabCtrl* tabs = view.GetTabCtrl();
    for (int32_t i = 0; tabs != nullptr && i < tabs->GetItemCount(); ++i) {
        if (tabs->GetTabBar()->tabText(i) == QString::fromLatin1(label)) {
            tabs->GetTabBar()->setCurrentIndex(i);
            return;
        }
    }
}

const NBShotRegistrar kAdd("issues", "CDefectViewWindow", "add",
                           [] { return IssueWindowShot(Shot(kItemModeAdd)); });

const NBShotRegistrar kEdit("issues", "CDefectViewWindow", "edit", [] {
    ShotSetup setup = Shot(kItemModeEdit, [](CDefectView& view) { view.ShowReportedByRecord(2); });
    setup.customFieldsOnMain = 2;
    return IssueWindowShot(setup);
});

const NBShotRegistrar kView("issues", "CDefectViewWindow", "view",
                            [] { return IssueWindowShot(Shot(kItemModeView)); });

const NBShotRegistrar kLocked("issues", "CDefectViewWindow", "locked", [] {
    ShotSetup setup = Shot(kItemModeEdit);
    setup.lockedByOther = true;
    return IssueWindowShot(setup);
});

const NBShotRegistrar kWorkflow("issues", "CDefectViewWindow", "workflow", [] {
    return IssueWindowShot(
        Shot(kItemModeEdit, [](CDefectView& view) { ShowPage(view, "Workflow"); }));
});

const NBShotRegistrar kHistory("issues", "CDefectViewWindow", "history", [] {
    return IssueWindowShot(
        Shot(kItemModeView, [](CDefectView& view) { ShowPage(view, "History"); }));
});

const NBShotRegistrar kAttachments("issues", "CDefectView", "attachments", [] {
    return IssueWindowShot(Shot(kItemModeEdit, [](CDefectView& view) {
        ShowPage(view, "Detail");
        if (auto* tabs = qobject_cast<CFTTabCtrl*>(NBFindControl(&view, kIdDefectDetailTabs))) {
            tabs->SetCurrentPage(view.GetInnerAttachmentsIndex());
        }
        if (auto* table = qobject_cast<CFileAttachmentTable*>(
                NBFindControl(&view, kIdDefectAttachmentTable))) {
            table->SelectRow(1);
        }
        view.UpdateAttachmentButtons();
    }));
});

}  // namespace nb_issues_shots

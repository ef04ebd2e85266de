// Screenshots of the event dialog on a project opened without a server:
// adding an assigning event, a system event's read-only form, and a comment
// with its Attachments tab.

#include <memory>

#include "client/gallery/shot_registry.h"
#include "client/issues/defect_event_dlg.h"
#include "client/issues/event_test_document.h"
#include "client/issues/file_attachments_tab.h"
#include "model/events/defect_event.h"
#include "model/items/file_attachment.h"

namespace nb_event_shots {

using namespace nb_issue_event_test;

// Lives as long as the gallery, with the events the dialogs edit.
EventDocument& ShotProject() {
    // Built on the first call, so the registrars below can be set up without opening a document.
    // Nothing deletes it, so the document pointers handed to the dialogs stay good until the
    // process ends.
    static EventDocument* project = new EventDocument;
    return *project;
}

const NBShotRegistrar kEventAdd("issues", "CDefectEventDlg", "add", [] {
    // The dialog is given a plain pointer to the event, so the event has to outlive this lambda.
    // Running the shot again destroys the event of the run before, and a dialog left from that run
    // must not be used afterwards.
    static std::unique_ptr<CDefectEvent> event;
    event = ShotProject().NewEvent(kAssign);
    event->SetNotes("Ready for the release build.");
    auto dialog = std::make_unique<CDefectEventDlg>(nullptr);
    dialog->SetupDefectEvent(&ShotProject().Doc(), kEventDlgAdd, &ShotProject().Workflow(), 0,
                             event.get(), false, nullptr, nullptr, nullptr);
    return NBShotWidget(std::move(dialog));
});

const NBShotRegistrar kEventSystem("issues", "CDefectEventDlg", "system", [] {
    static std::unique_ptr<CDefectEvent> event;
    event = ShotProject().NewEvent(kResolve);
    event->SetRecordID(41);
    event->SetUserID(-2);
    event->SetTimeSpent(1.5);
    event->SetResultingState(kClosed);
    event->SetNotes("Closed by the nightly rule: no activity for 90 days.");
    auto dialog = std::make_unique<CDefectEventDlg>(nullptr);
    dialog->SetupDefectEvent(&ShotProject().Doc(), kEventDlgView, &ShotProject().Workflow(), 0,
                             event.get(), true, nullptr, nullptr, nullptr);
    return NBShotWidget(std::move(dialog));
});

const NBShotRegistrar kEventAttachments("issues", "CAddEditEventDlg", "attachments", [] {
    static std::unique_ptr<CDefectEvent> event;
    // Alters the shared project's own definition, so the setting stays on for later shots. It
    // comes before NewEvent so that the event is made from a definition that already allows
    // attachments.
    ShotProject().Definition(kComment)->SetAllowAttachments(true);
    event = ShotProject().NewEvent(kComment);
    event->SetRecordID(42);
    event->SetUserID(1);
    event->SetNotes("Logs and a screenshot from the failing build.");
    const struct {
        const char* name;
        int32_t recordId;
        uint32_t size;
    } files[] = {{"build-farm-crash.log", 301, 48213},
                 {"installer-screenshot.png", 302, 1843200},
                 {"steps to reproduce.txt", -1, 912}};
    for (const auto& file : files) {
        auto attachment = std::make_unique<CFileAttachment>();
        attachment->SetFileName(file.name);
        attachment->SetRecordID(file.recordId);
        attachment->SetFileSize(file.size);
        attachment->SetDateModified(CHVDateTime(CHVDate(2026, 11, 28)));
        // The third file keeps record ID -1 and gets no archive file. With it selected, the page
        // leaves Extract and Open disabled.
        if (file.recordId != -1) {
            attachment->SetArchiveFile("A0000301");
        }
        event->AddFileAttachment(std::move(attachment));
    }
    auto dialog = std::make_unique<CDefectEventDlg>(nullptr);
    dialog->SetupDefectEvent(&ShotProject().Doc(), kEventDlgEdit, &ShotProject().Workflow(), 0,
                             event.get(), false, nullptr, nullptr, nullptr);
    // Called here because the attachments page is needed before the dialog is returned to the
    // gallery.
    dialog->OnInitDialog();
    if (CFileAttachmentsTab* page = dialog->GetAttachmentsPage()) {
        // Rows count from 0, so this selects the crash log. Its record ID 301 lets Extract and
        // Open be enabled if the view right is there.
        page->GetTable()->SelectRow(0);
    }
    return NBShotWidget(std::move(dialog));
});

}  // namespace nb_event_shots

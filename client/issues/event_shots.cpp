// Screenshots of the event dialog on a project opened without a server:
// adding an assigning event, and a system event's read-only form.

#include <memory>

#include "client/gallery/shot_registry.h"
#include "client/issues/defect_event_dlg.h"
#include "client/issues/event_test_document.h"
#include "model/events/defect_event.h"

namespace nb_event_shots {

using namespace nb_issue_event_test;

// Lives as long as the gallery, with the events the dialogs edit.
EventDocument& ShotProject() {
    static EventDocument* project = new EventDocument;
    return *project;
}

const NBShotRegistrar kEventAdd("issues", "CDefectEventDlg", "add", [] {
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

}  // namespace nb_event_shots

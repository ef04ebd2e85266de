// Screenshots of the event definition editor on a stored event of a small
// hand-built workflow: "Resolve" leads to Fixed or Verified, assigns, tracks
// time, goes into the release notes and has a toolbar icon. They need no
// server.

#include <memory>
#include <string>
#include <vector>

#include <QTabBar>

#include "client/config/workflow/edit_event_definition_dlg.h"
#include "client/config/workflow/event_icon_test_support.h"
#include "client/gallery/shot_registry.h"
#include "client/issues/defect_links_test_support.h"
#include "model/workflow/defect_workflow_edit.h"

namespace nb_edit_event_definition_shots {

// The document is built on the first call and handed out again on later calls. release() gives up
// its owner, so nothing here deletes it and it outlives the dialogs that point at it.
CDBDoc* EventShotDocument() {
    static CDBDoc* document = nb_defect_links_test::LinkProject({}).release();
    return document;
}

// A fresh workflow per shot: the editor changes the event in place. The
// gallery keeps them to its end, as its dialogs point at them.
CDefectWorkflowEditObj* EventShotWorkflow() {
    // Growth of the vector moves the unique_ptrs, not the workflows behind them, so pointers given
    // to earlier dialogs stay valid.
    static std::vector<std::unique_ptr<CDefectWorkflowEditObj>> kept;
    CDefectWorkflowEditObj* workflow =
        kept.emplace_back(std::make_unique<CDefectWorkflowEditObj>()).get();
    int32_t id = 1;
    // The ids follow the order of the names: New 1, Assigned 2, Fixed 3, Verified 4, Closed 5. The
    // event's resulting states below rely on this order.
    for (const char* name : {"New", "Assigned", "Fixed", "Verified", "Closed"}) {
        std::unique_ptr<CWorkflowDefinition> made =
            workflow->GetStateEditList()->CreateDefinition();
        auto* state = static_cast<CStateDefinitionEditObj*>(made.release());
        state->SetRecordID(id);
        state->SetName(name);
        workflow->GetStateEditList()->AddDefinition(std::unique_ptr<CStateDefinition>(state), true,
                                                    false);
        workflow->GetTransitionEditList()->AddNewTransition(id, id == 1);
        ++id;
    }
    std::unique_ptr<CWorkflowDefinition> made = workflow->GetEventEditList()->CreateDefinition();
    auto* event = static_cast<CEventDefinitionEditObj*>(made.release());
    // EventShot looks the event up by this id, so both places must change together.
    event->SetRecordID(31);
    // The qualified calls run the base class's setters, even where the edit class declares its own
    // under the same name.
    event->CWorkflowDefinition::SetName("Resolve");
    event->SetDescription("The assigned developer has fixed the problem");
    event->CEventDefinition::SetAssignmentEffect(kAssignEffectAssigns);
    event->CEventDefinition::SetTimeTracking(true);
    event->SetTimeTrackingOption(kTimeTrackingSum);
    event->CEventDefinition::SetIncludeInReleaseNotes(true);
    event->SetAllowAttachments(true);
    event->SetQuickLinkIconPath("resolve.gif");
    event->GetResultingStates().AppendItem(3);
    event->GetResultingStates().AppendItem(4);
    const std::string icon = nb_event_icon_test::Bmp(16, 16);
    // The size is passed along because bitmap bytes can include zeros, which would end a plain C
    // string early.
    event->GetIcon().Append(icon.data(), static_cast<int32_t>(icon.size()));
    event->GetIcon().SetName("resolve.bmp");
    // This comes after the name and the options, since the standard fields depend on the options
    // and carry the event's name.
    event->CreateEventFields();
    workflow->GetEventEditList()->AddDefinition(std::unique_ptr<CEventDefinition>(event), true,
                                                false);
    return workflow;
}

NBShotWidget EventShot(int tab) {
    CDefectWorkflowEditObj* workflow = EventShotWorkflow();
    auto dialog = std::make_unique<CEditEventDefinitionDlg>();
    dialog->Init(kConfigModeEdit, workflow, EventShotDocument(),
                 workflow->GetEventEditList()->FindEditEvent(31));
    NBShotWidget shot(std::move(dialog));
    // The hook runs after EventShot has returned, so it captures the tab by value. The cast relies
    // on the shown widget being the dialog moved into this shot.
    shot.afterShow = [tab](QWidget& shown) {
        static_cast<CEditEventDefinitionDlg&>(shown).GetTabs()->GetTabBar()->setCurrentIndex(tab);
    };
    return shot;
}

// The lambda keeps the dialog out of static initialisation, when no QApplication exists yet for
// widgets.
const NBShotRegistrar kDetails("config", "CEditEventDefinitionDlg", "details",
                               [] { return EventShot(0); });

const NBShotRegistrar kCustom("config", "CEditEventDefinitionDlg", "custom",
                              [] { return EventShot(1); });

const NBShotRegistrar kFields("config", "CEditEventDefinitionDlg", "fields",
                              [] { return EventShot(2); });

}  // namespace nb_edit_event_definition_shots

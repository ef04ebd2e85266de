// Screenshots of the user options sheet over a hand-built project: its
// General page, and its Email page for a user without an address, the
// trigger list of the user's own rules above the reason. They need no
// server.

#include <memory>

#include "client/config/config_entries.h"
#include "client/config/options/mail_options_test_support.h"
#include "client/config/options/user_options_sheet.h"
#include "client/config/rules/rule_config_sel_event_sub_dlg.h"
#include "client/gallery/shot_registry.h"
#include "client/shell/commands/dialog_entries.h"
#include "model/users/display_settings.h"
#include "model/users/user.h"
#include "model/workflow/workflow_test_fixture.h"

namespace nb_user_options_shots {

// The workflow is declared before the document and is therefore destroyed after it, which suits
// the address of the workflow that the lookup is given below.
struct UserOptionsShotProject {
    CWorkflowBuilder workflow;
    std::unique_ptr<CDBDoc> document;
    CUser user;

    UserOptionsShotProject() {
        workflow.State(1, "Open");
        workflow.State(4, "Fixed");
        workflow.State(8, "Closed", kStateAttributeClosed);
        document = nb_mail_options_test::MailProject({});
        document->GetLookup()->SetWorkflow(&workflow.Workflow());
        user.SetRecordID(1);
        user.SetFirstName("Ada");
        user.SetLastName("Lovelace");
        user.SetLoginName("ada");
        CUserDisplaySettings& settings = user.GetDisplaySettings();
        settings.SetPlaySound(true);
        settings.SetGreyClosed(true);
        settings.SetWarnFieldRelation(true);
        settings.SetAfterAdd(1);
    }
};

// Built at the first shot and kept until the process ends, so no destructor runs at exit. The
// shots share one user, and the sheet edits it in place: a change made in one shot would show in
// the next.
UserOptionsShotProject& ShotProject() {
    static UserOptionsShotProject* project = new UserOptionsShotProject;
    return *project;
}

NBShotWidget UserOptionsShot(int32_t page) {
    // The trigger list comes from the rules library's entry.
    CNBDialogEntries& entries = NBGetDialogEntries();
    if (!entries.m_ruleEventSelector) {
        NBRegisterConfigDialogEntries();
    }
    // Registering may still leave the entry empty, for instance when the rules library is not
    // linked in. The selector set here then stays in the shared entries for later shots, which
    // skip both steps.
    if (!entries.m_ruleEventSelector) {
        entries.m_ruleEventSelector = [](CDBDoc& document, QWidget* placeholder,
                                         CNotifyRulesManager& rules, int32_t, int32_t,
                                         int16_t mode) -> QWidget* {
            auto* selector = new CRuleConfigSelEventSubDlg(3, placeholder->parentWidget());
            selector->Init(&rules, &document, mode);
            // The list is a child of the placeholder's parent and is laid over the placeholder,
            // rather than being put inside it.
            selector->CreateOver(placeholder, placeholder->parentWidget());
            return selector;
        };
    }
    UserOptionsShotProject& project = ShotProject();
    auto sheet = std::make_unique<CUserOptionsSheet>(project.document.get());
    sheet->SetUser(&project.user, kConfigModeEdit);
    sheet->Prepare();
    NBShotWidget shot(std::move(sheet));
    if (page != 0) {
        // Page 0 is active from the start and needs no step. The page number is captured by value
        // because the callback runs after this function has returned.
        shot.afterShow = [page](QWidget& shown) {
            static_cast<CUserOptionsSheet&>(shown).SetActivePage(page);
        };
    }
    return shot;
}

// These constants register their shots during static initialisation. The lambda puts off building
// the sheet until the shot is asked for, since widgets need a running QApplication.
const NBShotRegistrar kGeneral("config", "CUserOptionsSheet", "general",
                               [] { return UserOptionsShot(0); });
const NBShotRegistrar kEmail("config", "CUserOptionsSheet", "email",
                             [] { return UserOptionsShot(1); });

}  // namespace nb_user_options_shots

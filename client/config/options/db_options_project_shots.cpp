// Screenshots of the project options sheet over options built here, one per
// project page and one read-only: relational, so that the attachment
// settings show, but for the compliance page, whose archive limit only a
// native project has. They need no server.

#include <memory>

#include "client/config/config_dialog.h"
#include "client/config/options/db_options_sheet.h"
#include "client/gallery/shot_registry.h"
#include "client/issues/defect_links_test_support.h"
#include "model/options/db_options.h"

namespace nb_db_options_project_shots {

// Made on the first call and kept until the process ends: release() gives up ownership and nothing
// here deletes the document, so the raw pointers the sheets hold to it stay good.
CDBDoc* ProjectOptionsShotDocument() {
    static CDBDoc* document = nb_defect_links_test::LinkProject({}).release();
    return document;
}

// One set of options serves every shot. An edit-mode sheet writes into it when a page is left, so
// a shot that changed a value would pass the change on to the next.
CNBDbOptions* ProjectOptionsShotOptions() {
    static CNBDbOptions* options = [] {
        auto* made = new CNBDbOptions;
        made->SetText(kOptProjectName, "Brake Controller");
        made->SetText(kOptProjectDescription, "Firmware and test rigs of the brake controller.");
        CHVDateTime created;
        created.SetDateTime(2024, 3, 14, 9, 30, 0);
        made->SetDate(kOptCreationDate, created);
        made->SetFlag(kOptShowInactiveStates, true);
        made->SetFlag(kOptAttachmentsInDatabase, true);
        made->SetNumber(kOptNextDefectNumber, 1482);
        made->SetNumber(kOptNextSequenceNumber, 1530);
        made->SetNumber(kOptVersionFormat, 1);
        made->SetFlag(kOptEditForceRelNotSet, true);
        // A position in the compliance page's archive drop-down, not a number of rows: 3 shows as
        // "10,000".
        made->SetNumber(kOptMaxAuditRows, 3);
        made->SetFlag(kOptAuditTrailEnabled, true);
        made->SetFlag(kOptSignaturesRequired, true);
        made->SetFlag(kOptSignatureMeaningRequired, true);
        return made;
    }();
    return options;
}

// The options and mode go in before Prepare, as in the sheet's own DoModal, because OnInitDialog
// reads the mode to choose the buttons.
NBShotWidget ProjectOptionsShot(int32_t tab, int32_t mode, bool relational = true) {
    auto sheet = std::make_unique<CDBOptionsSheet>(ProjectOptionsShotDocument());
    sheet->SetOptions(ProjectOptionsShotOptions(), relational, mode);
    sheet->Prepare();
    NBShotWidget shot(std::move(sheet));
    // Runs after this function has returned, so tab is captured by value. The cast relies on the
    // shown widget being the sheet moved into the shot above.
    shot.afterShow = [tab](QWidget& shown) {
        static_cast<CDBOptionsSheet&>(shown).SetActivePage(tab);
    };
    return shot;
}

// These constants are built at program start, before a QApplication exists, so each holds a lambda
// and its sheet is made only when the shot is taken.
const NBShotRegistrar kGeneral("config", "CDBOptionsSheet", "general",
                               [] { return ProjectOptionsShot(0, kConfigModeEdit); });
const NBShotRegistrar kIssues("config", "CDBOptionsSheet", "issues",
                              [] { return ProjectOptionsShot(1, kConfigModeEdit); });
const NBShotRegistrar kRelationships("config", "CDBOptionsSheet", "relationships",
                                     [] { return ProjectOptionsShot(2, kConfigModeEdit); });
const NBShotRegistrar kReports("config", "CDBOptionsSheet", "reports",
                               [] { return ProjectOptionsShot(3, kConfigModeEdit); });
const NBShotRegistrar kCompliance("config", "CDBOptionsSheet", "compliance",
                                  [] { return ProjectOptionsShot(4, kConfigModeEdit, false); });
const NBShotRegistrar kView("config", "CDBOptionsSheet", "view",
                            [] { return ProjectOptionsShot(0, kConfigModeView); });

}  // namespace nb_db_options_project_shots

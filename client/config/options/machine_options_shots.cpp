// Screenshots of the local options sheet over a hand-built project: its
// General page, and its Stylesheets page on a report type with a chosen
// server sheet. They need no server.

#include <memory>

#include "client/config/options/machine_options_sheet.h"
#include "client/gallery/shot_registry.h"
#include "client/issues/defect_links_test_support.h"
#include "client/shell/db_doc.h"
#include "model/lookup/lookup_test_support.h"
#include "model/lookup/nb_lookup.h"

namespace nb_machine_options_shots {

// Builds one document and one set of options on first use and shares them between two shots of the
// sheet. Both objects are never freed, so the pointers a sheet holds stay valid however long the
// shot lives. MachineOptionsShot makes a new sheet over them, and the registrars at the end offer
// it with and without the turn to the Stylesheets page.
CDBDoc* MachineOptionsShotDocument() {
    static CDBDoc* document = [] {
        CDBDoc* made = nb_defect_links_test::LinkProject({}).release();
        auto* detail = new CDetailStyleSheetList;
        for (const char* name : {"Issue Summary", "Issue With History"}) {
            nb_lookup_test::AddTestSheet(*detail, name, kStyleReportDetail)
                ->SetDataProvider(kStyleProviderDefects);
        }
        made->GetLookup()->SetList(kStyleSheetCodeDetail, detail, true);
        return made;
    }();
    return document;
}

CLocalOptions* MachineOptionsShotOptions() {
    static CLocalOptions* options = [] {
        auto* made = new CLocalOptions;
        made->m_nAutoLogin = 1;
        // The name matches a sheet in the document and the scope is the server's, so the page can
        // show it as the chosen entry.
        CStyleSheet& defect = made->GetStyleSheet(CLocalOptions::kDefect);
        defect.SetStyleName("Issue With History");
        defect.SetScope(kStyleScopeServer);
        return made;
    }();
    return options;
}

NBShotWidget MachineOptionsShot(bool styleSheets) {
    auto sheet = std::make_unique<CMachineOptionsSheet>(MachineOptionsShotDocument(),
                                                        MachineOptionsShotOptions());
    // Sets up the pages without DoModal, so that page 1 is there for afterShow.
    sheet->PrepareOptions();
    NBShotWidget shot(std::move(sheet));
    if (styleSheets) {
        shot.afterShow = [](QWidget& shown) {
            auto& sheet = static_cast<CMachineOptionsSheet&>(shown);
            sheet.SetActivePage(1);
            sheet.GetStyleSheetsPage().SelectReportType(kStyleProviderDefects);
        };
    }
    return shot;
}

// The lambda puts off building widgets: registrars are constructed during static initialization,
// before main could create the application.
const NBShotRegistrar kGeneral("config", "CMachineOptionsSheet", "general",
                               [] { return MachineOptionsShot(false); });
const NBShotRegistrar kReports("config", "CMachineOptionsSheet", "reports",
                               [] { return MachineOptionsShot(true); });

}  // namespace nb_machine_options_shots

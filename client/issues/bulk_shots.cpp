// Screenshots of the find, go-to and renumber dialogs, the bulk change
// sheet on its Events page and its error list, over the small test project
// (no server).

#include <memory>

#include <QRadioButton>

#include "client/gallery/shot_registry.h"
#include "client/issues/bulk_change_messages.h"
#include "client/issues/bulk_change_sheet.h"
#include "client/issues/find_defect_dlg.h"
#include "client/issues/goto_defect_dlg.h"
#include "client/issues/renumber_dlg.h"
#include "client/shell/db_doc.h"
#include "client/widgets/control_id.h"
#include "client/widgets/dropdowns/dropdown_data_menu.h"
#include "client/widgets/edits/nb_edit.h"
#include "model/lookup/lookup_test_support.h"

namespace nb_bulk_shots {

// The test project's document; lives as long as the gallery.
class CBulkShotDocument : public CDBDoc {
public:
    // Registers a picture of the bulk change sheet, its message list and the find, go-to and
    // renumber dialogs with the shot gallery. Each registrar holds a function that builds one
    // dialog, fills in sample values and hands it over as an NBShotWidget. The dialogs that need
    // project data take it from the one document behind ShotDocument, which borrows the test
    // project's lookup.
    explicit CBulkShotDocument(CNBLookup& lookup) {
        m_pLookup.reset(&lookup);
        m_userID = 1;
    }
    // The lookup is a part of the test project, not of this document, so the pointer is released;
    // otherwise the base class would delete an object it does not own.
    ~CBulkShotDocument() override { (void)m_pLookup.release(); }
};

// Both objects are made on the first call and then shared by all shots. The project comes first
// because the document points into it, and neither is deleted here.
CDBDoc& ShotDocument() {
    static auto* project = new nb_lookup_test::NBTestProject;
    static auto* document = new CBulkShotDocument(project->lookup);
    return *document;
}

const NBShotRegistrar kSheetEvents("issues", "BulkChangeSheet", "events", [] {
    auto sheet = std::make_unique<BulkChangeSheet>(nullptr);
    sheet->SetDocument(&ShotDocument());
    sheet->CreatePages();
    NBShotWidget shot(std::move(sheet));
    // Runs once the sheet is shown. The tab has to be switched before the lookups below, since the
    // Events page gets its controls when its tab opens.
    shot.afterShow = [](QWidget& shown) {
        auto& sheet = static_cast<BulkChangeSheet&>(shown);
        sheet.GetTabs()->setCurrentIndex(4);
        qobject_cast<CNBEdit*>(NBFindControl(&shown, BulkChangeDefectActionsPage::kIdNotes))
            ->SetText("Reassigned for the 2.1 release.");
        qobject_cast<CNBDropdownDataMenu*>(
            NBFindControl(&shown, BulkChangeDefectActionsPage::kIdEventBy))
            ->SelectId(1);
        qobject_cast<QRadioButton*>(
            NBFindControl(&shown, BulkChangeDefectActionsPage::kIdFollowingUsers))
            ->click();
    };
    return shot;
});

const NBShotRegistrar kMessages("issues", "CBulkChangeMessages", "", [] {
    auto messages = std::make_unique<CBulkChangeMessages>(nullptr);
    messages->SetText(
        CNBString("Defect 12 was not changed because it is locked by another user.\r\n"
                  "Defect 17 was not changed because it is locked by another user.\r\n"
                  "Defect 31: you may not change the field Priority.\r\n"));
    return NBShotWidget(std::move(messages));
});

const NBShotRegistrar kFind("issues", "CFindDefectDlg", "", [] {
    auto find = std::make_unique<CFindDefectDlg>(&ShotDocument(), nullptr);
    find->SetSearchText("crash on start");
    // The option is switched off together with the note that explains why, so the picture shows
    // the dialog in its restricted state.
    find->SetBasedOnFilterEnabled(false);
    find->SetNoteText(
        "This cannot be applied to the current filter since it contains the maximum number of "
        "restrictions.");
    return NBShotWidget(std::move(find));
});

const NBShotRegistrar kGoto("issues", "CGotoDefectNumberDlg", "", [] {
    auto go = std::make_unique<CGotoDefectNumberDlg>(ShotDocument().GetLookup(), nullptr);
    go->SetNumber(42);
    return NBShotWidget(std::move(go));
});

const NBShotRegistrar kRenumber("issues", "CRenumberDefectsDlg", "", [] {
    auto renumber = std::make_unique<CRenumberDefectsDlg>(&ShotDocument(), nullptr);
    renumber->SetStartNumber(1001);
    return NBShotWidget(std::move(renumber));
});

}  // namespace nb_bulk_shots

// The required fields dialog over the test project's fields, on its custom
// fields: a pop-up with a default, a required date, the check box that
// cannot be required. It needs no server.

#include <memory>

#include "client/config/required/req_field_row.h"
#include "client/config/required/required_dlg.h"
#include "client/config/required/required_rows_view.h"
#include "client/gallery/shot_registry.h"
#include "model/lookup/lookup_test_support.h"

namespace nb_required_shots {

// Built on the first call and shared by later ones; the object is never deleted, so the returned
// reference holds until the process ends.
nb_lookup_test::NBTestProject& RequiredShotProject() {
    static auto* project = [] {
        auto* made = new nb_lookup_test::NBTestProject;
        CNBFieldDefinitionList* fields = nb_lookup_test::MakeTestProjectFields();
        const char* more[][2] = {{"Customer Impact", "CIMP"},
                                 {"Build Number", "BNUM"},
                                 {"Found In Branch", "BRAN"},
                                 {"Review Notes", "RNOT"}};
        // Counting on from 6 gives the four fields the numbers 9006 to 9009 and 306 to 309.
        int32_t position = 6;
        for (const auto& [name, code] : more) {
            nb_lookup_test::AddTestField(*fields, 9000 + position, 0,
                                         static_cast<int16_t>(300 + position), code, name, name,
                                         kFieldControlEdit, kFieldValueText, position);
            ++position;
        }
        // Definitions are counted from 1, so the last index is GetCount() itself.
        for (ArrayIndexT i = 1; i <= fields->GetCount(); ++i) {
            CNBFieldDefinition* field = fields->GetDefinitionAt(i);
            if (field->IsCustomField()) {
                field->SetEdtReqDflt(true);
                field->SetAllowDeflt(true);
            }
            if (field->GetFieldType() == kFieldControlEdit) {
                field->SetDefaultVal(kFieldDefaultNoDefault);
            }
        }
        // The exceptions follow the loop, which would otherwise allow a default again on a custom
        // field. FindField's result is used unchecked, so the test project has to contain 301, 302
        // and 303.
        fields->FindField(kRecordKindDefect, 0, 301)->SetDefaultVal(2);
        // A check box has no default to choose.
        fields->FindField(kRecordKindDefect, 0, 302)->SetAllowDeflt(false);
        fields->FindField(kRecordKindDefect, 0, 303)->SetRequired(true);
        made->lookup.SetFieldDefinitions(fields, true);
        return made;
    }();
    return *project;
}

const NBShotRegistrar kCustomFields("config", "CRequiredDlg", "custom-fields", [] {
    const CNBLookup& lookup = RequiredShotProject().lookup;
    // The dialog takes over this list, while the lookup is passed by address and lives on in the
    // static project.
    auto definitions = std::make_unique<CNBFieldDefinitionListEditObj>();
    definitions->CopyAllDefinitions(*lookup.GetFieldDefinitions());
    auto dialog = std::make_unique<CRequiredDlg>(nullptr);
    dialog->SetDefinitions(std::move(definitions), &lookup);
    NBShotWidget shot(std::move(dialog));
    // The dialog pointer has been moved from by now, so the hook reaches the dialog through the
    // shown widget.
    shot.afterShow = [](QWidget& shown) { static_cast<CRequiredDlg&>(shown).SelectGroup(3); };
    return shot;
});

}  // namespace nb_required_shots

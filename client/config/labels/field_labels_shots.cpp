// Screenshots of the field label dialogs over a hand-built label list: the
// whole list with a few renamed labels, and one label being edited. They
// need no server.

#include <memory>

#include "client/config/labels/edit_field_label_value_dlg.h"
#include "client/config/labels/edit_field_labels_dlg.h"
#include "client/gallery/shot_registry.h"
#include "client/widgets/lists/custom_list_ctrl.h"
#include "model/fields/field_display_name.h"

namespace nb_field_labels_shots {

const NBShotRegistrar kLabels("config", "CEditFieldLabelsDlg", "", [] {
    // Built on the first call and reused by later ones. The pointer is released and never deleted,
    // because the dialog only borrows the list and the list has to outlive it.
    static CFieldDisplayNameList* labels = [] {
        std::unique_ptr<CFieldDisplayNameList> made = CFieldDisplayNameList::CreateDefaults();
        for (const auto& [id, text] : {std::pair<int32_t, const char*>{26001, "Bug"},
                                       {26002, "bug"},
                                       {26003, "Bugs"},
                                       {26004, "bugs"},
                                       {26005, "Bug(s)"},
                                       {26006, "bug(s)"},
                                       {26021, "Found in Build"}}) {
            // Labels are found by record id, since their position in the default list is not known
            // here. Positions count from 1.
            for (ArrayIndexT i = 1; i <= made->GetCount(); ++i) {
                if (made->GetLabelAt(i)->GetRecordID() == id) {
                    made->GetLabelAt(i)->SetText(text);
                }
            }
        }
        return made.release();
    }();
    auto dialog = std::make_unique<CEditFieldLabelsDlg>();
    // Has to come before the dialog is shown, because the rows are filled at the first show event.
    dialog->SetLabels(*labels);
    NBShotWidget shot(std::move(dialog));
    // The renamed "Version Found" among the rows with an asterisk.
    shot.afterShow = [](QWidget& shown) {
        CCustomListCtrl* list = static_cast<CEditFieldLabelsDlg&>(shown).GetListCtrl();
        for (int32_t row = 0; row < list->GetItemCount(); ++row) {
            // The list appends the asterisk to the built-in text, so the comparison needs it too.
            // The description keeps its built-in text even though the label beside it now reads
            // "Found in Build".
            if (list->GetItemText(row, 0) == "Version Found*") {
                list->clearSelection();
                list->SelectItem(row);
                list->scrollTo(list->Model().index(row, 0));
            }
        }
    };
    return shot;
});

const NBShotRegistrar kValue("config", "CEditFieldLabelValueDlg", "", [] {
    // The value dialog needs just these two texts, so no label list stands behind it.
    auto dialog = std::make_unique<CEditFieldLabelValueDlg>();
    dialog->SetDescription("Version Found");
    dialog->SetLabel("Found in Build");
    return NBShotWidget(std::move(dialog));
});

}  // namespace nb_field_labels_shots

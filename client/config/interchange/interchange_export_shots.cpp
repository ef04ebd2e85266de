// Screenshots of the export dialogs over a project built without a server.

#include <memory>
#include <utility>

#include "client/config/interchange/export_dlg.h"
#include "client/config/interchange/export_xml_dlg.h"
#include "client/config/interchange/template_field_table.h"
#include "client/gallery/shot_registry.h"
#include "client/issues/defect_links_test_support.h"
#include "client/widgets/control_id.h"
#include "client/widgets/controls/nb_button.h"
#include "client/widgets/dropdowns/dropdown_data_list_box.h"
#include "common/adv_dynamic_array.h"

namespace nb_interchange_export_shots {

// The document is built on the first call, and its owner gives it up, so both shots share one
// document that stays valid however long a dialog keeps the pointer.
CDBDoc* ExportShotDocument() {
    static CDBDoc* document = nb_defect_links_test::LinkProject({}).release();
    return document;
}

// From the main menu, with issues and customers picked and their history.
const NBShotRegistrar kXml("config", "CExportXMLDlg", "", [] {
    auto dialog = std::make_unique<CExportXMLDlg>();
    dialog->SetContext(ExportShotDocument(), nullptr, 0);
    NBShotWidget shot(std::move(dialog));
    shot.afterShow = [](QWidget& shown) {
        auto* kinds =
            qobject_cast<CNBDropdownDataListBox*>(NBFindControl(&shown, CExportXMLDlg::kIdKinds));
        // Select adds to the selection without clearing it, so row 0 is still picked when row 2
        // joins it.
        for (const int32_t row : {0, 2}) {
            kinds->selectionModel()->select(kinds->model()->index(row, 0),
                                            QItemSelectionModel::Select);
        }
        auto& dialog = static_cast<CExportXMLDlg&>(shown);
        // Called once both rows are picked and before the history button is checked, so the option
        // is worked out from the final selection.
        dialog.UpdateHistoryOption();
        qobject_cast<CNBButton*>(NBFindControl(&shown, CExportXMLDlg::kIdHistory))->SetCheck(1);
    };
    return shot;
});

// A users' export from a list with a selection: a few fields unticked and
// one dragged up, a row selected.
const NBShotRegistrar kText("config", "CExportDlg", "", [] {
    // Static because the dialog is handed the bare pointer: the array, holding the single id 3,
    // outlives every dialog built here.
    static CAdvDynamicArray* selection = [] {
        auto* ids = new CAdvDynamicArray(4);
        ids->AppendItem(static_cast<ListValue>(3));
        return ids;
    }();
    auto dialog = std::make_unique<CExportDlg>(ExportShotDocument(), selection, kItemKindUser);
    NBShotWidget shot(std::move(dialog));
    shot.afterShow = [](QWidget& shown) {
        auto& dialog = static_cast<CExportDlg&>(shown);
        if (CImportExportTemplate* shownTemplate = dialog.GetTemplate()) {
            CNBTemplateEntries& entries = shownTemplate->GetEntries();
            // Positions 1, 2 and 4 are used without a size check, so the template needs at least
            // five entries. The swap exchanges two places only; those between keep theirs.
            std::swap(entries[1], entries[4]);
            entries[2].m_nSelected = 0;
        }
        CExportTable* table = dialog.GetFieldTable();
        table->setCurrentIndex(table->Model().index(1, 0));
        // The selection is set explicitly for the whole row, which is what the row's highlight is
        // drawn from; the focus set below adds the focus frame.
        table->selectionModel()->select(
            table->Model().index(1, 0),
            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        table->setFocus();
        // The entries were changed behind the table's back, so it has to be told to repaint.
        table->viewport()->update();
    };
    return shot;
});

}  // namespace nb_interchange_export_shots

// Screenshots of the export dialogs over a project built without a server.

#include <memory>

#include "client/config/interchange/export_xml_dlg.h"
#include "client/gallery/shot_registry.h"
#include "client/issues/defect_links_test_support.h"
#include "client/widgets/control_id.h"
#include "client/widgets/controls/nb_button.h"
#include "client/widgets/dropdowns/dropdown_data_list_box.h"

namespace nb_interchange_export_shots {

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
        for (const int32_t row : {0, 2}) {
            kinds->selectionModel()->select(kinds->model()->index(row, 0),
                                            QItemSelectionModel::Select);
        }
        auto& dialog = static_cast<CExportXMLDlg&>(shown);
        dialog.UpdateHistoryOption();
        qobject_cast<CNBButton*>(NBFindControl(&shown, CExportXMLDlg::kIdHistory))->SetCheck(1);
    };
    return shot;
});

}  // namespace nb_interchange_export_shots

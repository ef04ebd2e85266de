// Screenshots of the print options dialog in its three choices, with a
// default printer present and rows selected.

#include <memory>

#include <QDir>

#include "client/gallery/shot_registry.h"
#include "client/widgets/desktop_services_recorder.h"
#include "client/windows/lists/print_list_dialog.h"

namespace nb_print_list_shots {

NBShotWidget PrintOptions(int32_t kind) {
    // The dialog asks for the printer once, when it is made.
    CNBDesktopServicesRecorder printer;
    printer.m_strPdfPath = QDir::temp().filePath(QStringLiteral("nimbra-print-shot.pdf"));
    auto dialog = std::make_unique<CPrintListWindowDlg>();
    dialog->m_nPrintKind = kind;
    dialog->m_bRowsSelected = true;
    dialog->m_bSelectedOnly = kind == CPrintListWindowDlg::kDetail;
    dialog->OnInitDialog();
    return NBShotWidget(std::move(dialog));
}

const NBShotRegistrar kList("lists", "CPrintListWindowDlg", "list",
                            [] { return PrintOptions(CPrintListWindowDlg::kList); });
const NBShotRegistrar kDetail("lists", "CPrintListWindowDlg", "detail",
                              [] { return PrintOptions(CPrintListWindowDlg::kDetail); });
const NBShotRegistrar kTemplate("lists", "CPrintListWindowDlg", "template",
                                [] { return PrintOptions(CPrintListWindowDlg::kTemplate); });

}  // namespace nb_print_list_shots

#include "client/reports/item_report_body.h"

#include <exception>

#include <QPrinter>

#include "client/shell/base/desktop_seams.h"
#include "client/widgets/desktop_services.h"
#include "client/widgets/message_box.h"
#include "model/reports/data/report_data.h"

bool CItemReportBody::PrepareReport() {
    std::unique_ptr<QPrinter> printer = NBDesktop().CreateDefaultPrinter();
    if (printer == nullptr) {
        return false;
    }
    std::unique_ptr<CNBProgressDialog> progress = CreateProgressDialog(kReportPreparing);
    try {
        RunIntoLists();
        const bool printed = PrintAndDeleteFiles(printer.get());
        progress.reset();
        return printed;
    } catch (const std::exception&) {
        progress.reset();
        NBMessageBox(kReportPrintFailed, kMbIconExclamation);
        return false;
    }
}

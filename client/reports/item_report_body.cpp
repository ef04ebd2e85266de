/*
 * Runs the report on the default printer, which stays owned here until RunAndPrint has returned.
 */
#include "client/reports/item_report_body.h"

#include <QPrinter>

#include "client/widgets/desktop_services.h"

bool CItemReportBody::PrepareReport() {
    std::unique_ptr<QPrinter> printer = NBDesktop().CreateDefaultPrinter();
    if (printer == nullptr) {
        return false;
    }
    return RunAndPrint(printer.get());
}

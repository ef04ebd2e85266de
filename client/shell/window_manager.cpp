/*
 * Discards report data unopened; destroying it needs the complete type included here.
 */
#include "client/shell/window_manager.h"

#include "model/reports/data/report_data.h"

CWindowManager::~CWindowManager() = default;

void CWindowManager::OpenReportWindow(std::unique_ptr<CNBReportData> data) {
    (void)data;
}

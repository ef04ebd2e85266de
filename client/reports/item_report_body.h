#pragma once
// CItemReportBody: the report body a list window prints its rows through
// (a list or detail report of the rows). It previews like every report
// window; its print goes to the default printer without a dialog, on the
// user-interface thread behind the progress box, and deletes the report
// files afterwards.
//
//     auto body = std::make_unique<CItemReportBody>();
//     body->SetReportData(std::move(data));
//     body->SetUpReport(document, "Issues");
//     body->PrepareReport();                  // false: nothing was printed

#include "client/reports/report_body.h"

class CItemReportBody : public CReportBody {
public:
    // False without a default printer or a page.
    bool PrepareReport() override;
};

/*
 * Compares a style sheet with the report it was picked for and builds the refusal text when they
 * do not match. The report kind is compared before the record type, and the first mismatch picks
 * the template whose placeholders are then filled.
 */
#include "client/shell/report_style_sheet_fit.h"

#include "client/shell/hv_doc.h"
#include "model/reports/style_sheet.h"

namespace nb_style_sheet_fit {

// In the templates %s1 takes the sheet's name and %s2 the records word.
constexpr char kSheetIsDetail[] =
    "The stylesheet selected is for a detail report.\nPlease select a stylesheet for a "
    "non-detail report.\n%s1\n";
constexpr char kSheetIsNotDetail[] =
    "The stylesheet selected is for a non-detail report.\nPlease select a stylesheet for a "
    "detail report.\n%s1\n";
constexpr char kSheetOtherRecords[] =
    "The stylesheet selected is for a detail report based on %s2.\nPlease select another "
    "stylesheet.\n%s1\n";

}  // namespace nb_style_sheet_fit

const char* NBStyleSheetRecordsWord(int16_t provider) {
    switch (provider) {
        case kStyleProviderDefects:
            return "%DFUP_L%";
        case kStyleProviderUsers:
            return "Users";
        case kStyleProviderUserGroups:
            return "Security Groups";
        case kStyleProviderTestConfigs:
            return "%TCFG_L%";
        case kStyleProviderCustomers:
            return "Customers";
        case kStyleProviderFilters:
            return "Filters";
        case kStyleProviderReports:
            return "Reports";
        case kStyleProviderTasks:
            return "Tasks";
        // With an unknown provider the refusal reads "based on ." with nothing named.
        default:
            return "";
    }
}

bool NBStyleSheetMisfitText(const CHVDoc* document, const CStyleSheet& sheet, bool detailReport,
                            int32_t recordType, CNBString& text) {
    using namespace nb_style_sheet_fit;
    const bool detailSheet = sheet.GetReportKind() == kStyleReportDetail;
    if (!detailReport && detailSheet) {
        text = kSheetIsDetail;
    } else if (detailReport && !detailSheet) {
        text = kSheetIsNotDetail;
    } else if (detailReport && sheet.GetDataProvider() != recordType) {
        // Both are detail here; for a non-detail report recordType is never looked at.
        CNBString records(NBStyleSheetRecordsWord(sheet.GetDataProvider()));
        // Expanded on its own, so that label expansion never touches the sheet's name.
        ExpandDocFieldLabels(document, records);
        text = kSheetOtherRecords;
        text.Replace("%s2", records.GetText());
    } else {
        // The caller's text is left as it was.
        return false;
    }
    text.Replace("%s1", sheet.GetStyleName().GetText());
    return true;
}

/*
 * Puts the report and diagram messages back to their starting values, so that an object used again
 * keeps nothing from its last use. The Init methods repeat the defaults given at the member
 * declarations, and a new member needs its line here as well as in Members.
 */
#include "messages/reports/report_messages.h"

bool CNBRequestLoadEditReport::Init() {
    m_nRecordId = 0;
    m_nMode = kReportOpenAdd;
    m_nReportKind = 0;
    return true;
}

bool CNBRequestLoadEditReportResp::Init() {
    m_nItemWindowFlags = 0;
    m_nLockState = 0;
    m_strLockHolder.Empty();
    m_bMayChangeSharing = false;
    m_report.Reset();
    m_reportOn.RemoveAll();
    m_filters.RemoveAll();
    m_fields.RemoveAll();
    m_columns.RemoveAll();
    // Empties the lists but leaves the array as it is, so the kChoice positions stay valid.
    for (CNBDropdownData& list : m_choices) {
        list.RemoveAll();
    }
    m_formatElements.RemoveAll();
    for (CNBDropdownData& list : m_formats) {
        list.RemoveAll();
    }
    m_displayNames.EmptyListAndDeleteContents();
    return true;
}

bool CNBRequestModifyReportField::Init() {
    // Zero would not be neutral here: it is kReportColumnsRemove.
    m_nAction = kReportColumnsNoAction;
    m_nRecordId = 0;
    m_nUnused = 0;
    m_strFieldKeys.Empty();
    return true;
}

bool CNBRequestUpdateReport::Init() {
    m_nRecordId = 0;
    m_bExisting = false;
    m_nUnused = 0;
    m_bResetStyleSettings = false;
    m_nFieldGroup = 0;
    m_values.RemoveAll();
    return true;
}

bool CNBRequestRunReportHTML::Init() {
    m_reportIds.RemoveAllItems();
    m_strCookie.Empty();
    m_strCommandPage.Empty();
    m_nStyleSheetId = 0;
    return true;
}

bool CNBRequestRunReportHTMLResp::Init() {
    m_nUnused = 0;
    m_strHtml.Empty();
    m_displayNames.EmptyListAndDeleteContents();
    m_styleSheets.RemoveAll();
    return true;
}

bool CNBRequestRunReportHTMLFiles::Init() {
    m_data.Reset();
    m_strChartPrefix.Empty();
    return true;
}

bool CNBRequestRunReportHTMLFilesResp::Init() {
    m_htmlFiles.DeleteAll();
    m_imageFiles.DeleteAll();
    return true;
}

bool CNBRequestGenerateLinkDiagram::Init() {
    m_nStyle = 0;
    m_nRecordKind = 0;
    // Starts at -1, not at 0 like the other record ids here.
    m_nRecordId = -1;
    return true;
}

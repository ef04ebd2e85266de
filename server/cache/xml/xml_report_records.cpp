// The report-data-only records: security groups, filters, reports, workbook
// tasks and the totals. Until they are written each kind writes nothing.

#include "server/cache/xml/xml_output_file.h"

int32_t CXMLOutputFile::WriteUserGroups() {
    return CountOrFailure(0);
}

int32_t CXMLOutputFile::WriteFilters() {
    return CountOrFailure(0);
}

int32_t CXMLOutputFile::WriteReports() {
    return CountOrFailure(0);
}

int32_t CXMLOutputFile::WriteTasks() {
    return CountOrFailure(0);
}

int32_t CXMLOutputFile::WriteTotals() {
    return CountOrFailure(0);
}

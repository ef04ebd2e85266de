#pragma once
// The "Filter:" pop-up of the report options pages.

#include <cstdint>

class CDBDoc;
class CNBDropdownData;

// "Not Filtered" (0) and the filters the document's user may see, the kept
// filter always listed.
void NBFillReportFilterDropdown(CDBDoc* document, CNBDropdownData& data, int32_t keptId);

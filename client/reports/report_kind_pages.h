#pragma once
// What the kinds' own pages share beside the page controls: their check
// boxes and their "Filter:" pop-ups.
//
//     NBAddReportCheckBox(page, units, 1184, "Print items on separate pages", QRect(7, 48, 160,
//     10)); NBFillReportFilterPopup(GetDocument(), m_pFilter);

#include <cstdint>

#include <QRect>

class CDBDoc;
class CNBDialogUnits;
class CNBDropdownDataMenu;
class QCheckBox;
class QWidget;

QCheckBox* NBAddReportCheckBox(QWidget& page, const CNBDialogUnits& units, int32_t id,
                               const char* text, const QRect& rect);

// The filters the logged-on user may see, after "Not Filtered" (0), with
// no selection of their own. A report's filter the user may not see is not
// named, so the caller's choice falls back to an entry that is listed.
void NBFillReportFilterPopup(CDBDoc* document, CNBDropdownDataMenu* menu);

#pragma once
// Whether a style sheet fits a report, and the refusal when it does not: a
// detail sheet for a report that is not a detail report, another sheet for
// a detail report, or a detail sheet of other records. The document's check
// before a run and the options pages' Browse say the same.
//
//     CNBString text;
//     if (NBStyleSheetMisfitText(document, sheet, detail, recordType, text)) {
//         NBMessageBox(text, kMbOk | kMbIconExclamation);
//     }

#include <cstdint>

#include "common/nb_string.h"

class CHVDoc;
class CStyleSheet;

// The records a detail sheet presents, by its data provider, label macros
// unexpanded; empty for a provider outside the list.
const char* NBStyleSheetRecordsWord(int16_t provider);

// False when the sheet fits a report of the kind (recordType: the records of
// a detail report). Otherwise the refusal with the records word expanded by
// the document's labels and the sheet's name last, so that nothing in the
// name is taken for a placeholder.
bool NBStyleSheetMisfitText(const CHVDoc* document, const CStyleSheet& sheet, bool detailReport,
                            int32_t recordType, CNBString& text);

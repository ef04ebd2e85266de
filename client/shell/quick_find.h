#pragma once
// The find dialog's answer as a filter row: the issue list's quick find and
// every search that builds its own filter from the same dialog.
//
//     bool wrap = false;
//     query.bCanBaseOnFilter = NBCheckQuickFind(filter, query.nFieldChoice, wrap) == 0;
//     if (findDialog(document, query)) { NBPrependQuickFind(filter, query, wrap); }

#include <cstdint>

class CDefectFilter;
struct NBFindDefectQuery;

// The field searched for the dialog's choice: 0 the summary (2), 1 the
// description (54), any other the notes (87).
int32_t NBQuickFindField(int32_t choice);
// Why the find cannot be based on a filter, for a CheckPrependRestriction
// code; empty for 0.
const char* NBQuickFindReason(int32_t code);
// CheckPrependRestriction's code for the find's row in front of the filter
// (0: it fits), and whether the rows then go in parentheses.
int32_t NBCheckQuickFind(const CDefectFilter& filter, int32_t fieldChoice, bool& wrap);
// The answered find's contains-row in front of the filter's rows, joined to
// them by the answer's connector.
void NBPrependQuickFind(CDefectFilter& filter, const NBFindDefectQuery& query, bool wrap);

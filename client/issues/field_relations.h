#pragma once
// What the issue window and the event dialog share of the field
// relationships: the walk down from a changed parent when values its new
// value no longer allows are forced to not set, the note that names the
// forced fields, and the version list's choice after a refill.
//
//     const std::vector<int32_t> forced = NBWalkForcedChildFields(
//         *relations, field, [&](const CRelationalFieldRecord& relation) {
//             return RefillAndClear(relation);   // true: the child was forced
//         });
//     NBReportForcedNotSet(document, forced);

#include <cstdint>
#include <functional>
#include <vector>

#include "common/nb_string.h"

class CHVDoc;
class CHVLookup;
class CRelationalFieldRecord;
class CRelationalFieldRecordList;
class QComboBox;
class QString;

// Each relationship below the field goes to refill, which refills the
// child's list and answers whether it forced the child to not set; only a
// forced child's own children follow. Each field is walked once, so a cycle
// among the relationships ends. The forced fields, in the order forced.
std::vector<int32_t> NBWalkForcedChildFields(
    const CRelationalFieldRecordList& relations, int32_t field,
    const std::function<bool(const CRelationalFieldRecord&)>& refill);

// "The field %s has been forced to not set." for one field, else the list
// of the fields' labels; empty for none.
CNBString NBForcedNotSetText(const CHVLookup* lookup, const std::vector<int32_t>& fields);

// The note above, with the information icon, when the person's preference
// "Warn me when values are changed due to field relationship rules" is on.
void NBReportForcedNotSet(CHVDoc* document, const std::vector<int32_t>& fields);

// After a version list was refilled: the text shown before is selected
// again. A text the list lacks is added and selected when versions are
// typed, or in a pick list whose child values are kept; otherwise the first
// entry is selected. True when that reset the field (forced to not set).
bool NBReselectVersionText(QComboBox& control, const QString& text, bool pickList,
                           bool keepChildValue);

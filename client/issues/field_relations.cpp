/*
 * Walks the relationships below a changed field, words and shows the note about the fields that
 * were forced, and restores a version list's choice after a refill. The walk yields field keys
 * only; the report turns them into labels through the document's lookup, so one box can cover the
 * whole walk. Nothing is stored between calls: the controls change only in the caller's refill and
 * in the version function.
 */
#include "client/issues/field_relations.h"

#include <algorithm>

#include <QComboBox>
#include <QString>

#include "client/shell/hv_doc.h"
#include "client/widgets/message_box.h"
#include "model/fields/field_definition.h"
#include "model/fields/hv_lookup.h"
#include "model/fields/relational_field_record.h"
#include "model/lookup/nb_lookup.h"
#include "model/users/display_settings.h"

namespace {

constexpr char kRelationsForcedOne[] = "The field %s has been forced to not set.";
constexpr char kRelationsForcedMany[] = "The following fields have been forced to not set: ";

bool RelationsWalkHolds(const std::vector<int32_t>& fields, int32_t field) {
    return std::find(fields.begin(), fields.end(), field) != fields.end();
}

}  // namespace

std::vector<int32_t> NBWalkForcedChildFields(
    const CRelationalFieldRecordList& relations, int32_t field,
    const std::function<bool(const CRelationalFieldRecord&)>& refill) {
    std::vector<int32_t> work{field};
    std::vector<int32_t> forced;
    // An index, because push_back inside the loop may move the vector's storage. Fields are taken
    // in the order found, so all children of one field come before any grandchildren.
    for (size_t head = 0; head < work.size(); ++head) {
        const auto children = relations.GetRelationsForParentField(work[head]);
        // The list counts from 1, and null stands for a field without children.
        for (ArrayIndexT i = 1; children != nullptr && i <= children->GetCount(); ++i) {
            const CRelationalFieldRecord* relation = children->GetAt(i);
            const int32_t child = relation->GetChildFieldKey();
            // Asked for each relationship, so a child with two walked parents is refilled twice
            // but listed once.
            if (!refill(*relation)) {
                continue;
            }
            if (!RelationsWalkHolds(forced, child)) {
                forced.push_back(child);
            }
            // The start field is in work but not in forced. If A forces B and B forces A, the
            // result is B, A and the walk ends, as A is not queued again.
            if (!RelationsWalkHolds(work, child)) {
                work.push_back(child);
            }
        }
    }
    return forced;
}

CNBString NBForcedNotSetText(const CHVLookup* lookup, const std::vector<int32_t>& fields) {
    const auto nameOf = [lookup](int32_t field) {
        CNBString name;
        if (lookup != nullptr) {
            lookup->GetFieldName(kRecordKindDefect, field, name, false);
        }
        return name;
    };
    CNBString text;
    if (fields.size() == 1) {
        const CNBString name = nameOf(fields.front());
        // sizeof counts the terminating null and the two characters of %s, so the size is three
        // more than the finished text needs.
        text.Format(static_cast<int32_t>(sizeof(kRelationsForcedOne)) + name.GetLength(),
                    kRelationsForcedOne, name.GetText());
    } else if (!fields.empty()) {
        text.Assign(kRelationsForcedMany);
        for (size_t at = 0; at < fields.size(); ++at) {
            if (at > 0) {
                text.Append(", ");
            }
            text.AppendString(nameOf(fields[at]));
        }
        text.Append(".");
    }
    return text;
}

void NBReportForcedNotSet(CHVDoc* document, const std::vector<int32_t>& fields) {
    const CUserDisplaySettings* settings =
        document != nullptr ? document->GetUserDisplaySettings() : nullptr;
    // Without a document the settings are null, so the line that uses document is not reached.
    if (fields.empty() || settings == nullptr || !settings->GetWarnFieldRelation()) {
        return;
    }
    NBMessageBox(NBForcedNotSetText(document->GetLookup(), fields), kMbOk | kMbIconInformation);
}

bool NBReselectVersionText(QComboBox& control, const QString& text, bool pickList,
                           bool keepChildValue) {
    // The whole text must match, case included: "1.1" does not find "1.10", nor "V2" the entry
    // "v2".
    const int found = control.findText(text, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    bool reset = false;
    if (found >= 0) {
        control.setCurrentIndex(found);
    } else if (!text.isEmpty() && (!pickList || keepChildValue)) {
        control.addItem(text, QVariant(-1));
        control.setCurrentIndex(control.count() - 1);
    } else {
        // An emptied list ends with no selection. An empty text that the list lacks also lands
        // here and counts as a reset.
        control.setCurrentIndex(control.count() > 0 ? 0 : -1);
        reset = true;
    }
    if (!pickList) {
        control.setEditText(control.currentText());
    }
    return reset;
}

// Screenshots of the Restriction dialog: a date condition "in the last" and
// an item list of users, over the small test project (no server).

#include <memory>

#include "client/gallery/shot_registry.h"
#include "client/issues/filter_restriction_dlg.h"
#include "client/shell/db_doc.h"
#include "model/filters/defect_filter.h"

namespace nb_bulk_shots {
// The bulk change shots' document over the test project.
CDBDoc& ShotDocument();
}  // namespace nb_bulk_shots

namespace nb_filter_restriction_shots {

std::unique_ptr<CDefectFilterRestrictionDlg> Restriction(
    int16_t kind, int32_t field, std::initializer_list<std::pair<int32_t, const char*>> sets) {
    std::unique_ptr<CFieldRestriction> held = NBCreateDefectRestriction(kind);
    held->SetFieldKey(field);
    for (const auto& [code, text] : sets) {
        held->SetAttribute(code, CNBString(text));
    }
    return std::make_unique<CDefectFilterRestrictionDlg>(nb_bulk_shots::ShotDocument(), held.get(),
                                                         false, nullptr);
}

const NBShotRegistrar kDate("issues", "CDefectFilterRestrictionDlg", "date", [] {
    // Date Found (8), the last 14 weeks.
    return NBShotWidget(Restriction(kRestrictionDateRange, 8,
                                    {{kRestrictionCodeButton, "3"},
                                     {kRestrictionCodeLast, "14"},
                                     {kRestrictionCodePeriod, "2"}}));
});

const NBShotRegistrar kItems("issues", "CDefectFilterRestrictionDlg", "items", [] {
    // Found By (9): two users checked.
    return NBShotWidget(Restriction(kRestrictionItems, 9, {{kRestrictionCodeList, "1,3"}}));
});

}  // namespace nb_filter_restriction_shots

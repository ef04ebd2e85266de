// The style-sheet pop-ups of the report forms. Their ids are the sheets'
// places in the project's lists, so a session keeps the pop-up it showed and
// later finds the sheet a client picked by the entry's name: the detail
// pop-up is built afresh on each use, the other three once per session.

#include <memory>

#include "common/dropdown_data.h"
#include "model/reports/style_sheet.h"
#include "server/sessions/user_session.h"

namespace nb_session_style_sheets {

// The lookup's code of a report kind's sheets; 0 for another kind.
int32_t StyleSheetCodeOf(int16_t reportKind) {
    switch (reportKind) {
        case kStyleReportDetail:
            return kStyleSheetCodeDetail;
        case kStyleReportDistrib:
            return kStyleSheetCodeDistrib;
        case kStyleReportList:
            return kStyleSheetCodeList;
        case kStyleReportTrend:
            return kStyleSheetCodeTrend;
        default:
            return 0;
    }
}

// Leaves selection untouched in the lookup's fillers.
constexpr int32_t kNoSelection = -2;
// Every detail sheet, whatever records it presents.
constexpr int32_t kAllDetailSheets = -1;

}  // namespace nb_session_style_sheets

using namespace nb_session_style_sheets;

void CNBUserSession::GetStyleSheetDropdown(CNBDropdownData& carrier, bool& done, int16_t reportKind,
                                           int32_t selectedId) {
    const int32_t code = StyleSheetCodeOf(reportKind);
    if (!SetUpLookup() || code == 0) {
        return;
    }
    std::unique_ptr<CNBDropdownData>& cached = m_styleSheetLists[reportKind - 1];
    if (reportKind == kStyleReportDetail || cached == nullptr) {
        auto built = std::make_unique<CNBDropdownData>();
        m_lookup.FillItemDropdown(code, *built,
                                  reportKind == kStyleReportDetail ? selectedId : kNoSelection,
                                  false, false, kAllDetailSheets);
        cached = std::move(built);
    }
    cached->CopyTo(carrier);
    done = true;
}

CStyleSheet* CNBUserSession::FindStyleSheetForReportKind(int16_t reportKind, int32_t styleSheetId) {
    if (!SetUpLookup() || StyleSheetCodeOf(reportKind) == 0) {
        return nullptr;
    }
    const std::unique_ptr<CNBDropdownData>& cached = m_styleSheetLists[reportKind - 1];
    CItemToZazizList* sheets = m_lookup.GetStyleSheetList(reportKind);
    if (cached == nullptr || sheets == nullptr) {
        return nullptr;
    }
    CNBString name;
    cached->GetTextForId(styleSheetId, name);
    return static_cast<CStyleSheet*>(sheets->FindItemByName(name.GetText()));
}

// Helpers that more than one of the lookup's filler files uses: list codes, fixed ids and
// texts, fixed choices and the walk over a record list.

#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "common/adv_dynamic_array.h"
#include "common/dropdown_data.h"
#include "common/l_array.h"
#include "common/nb_string.h"
#include "model/items/tracked_item.h"
#include "model/lookup/nb_lookup.h"
#include "model/reports/style_sheet.h"
#include "model/users/user_base.h"

namespace nb_lookup_fill {

// These codes are the keys CNBLookup::GetListByCode takes, so a filler names a list by its code
// and never by its slot.
inline constexpr int32_t kCodeTestConfigs = NBKindCode("scfg");
inline constexpr int32_t kCodeGroups = NBKindCode("ugrp");
inline constexpr int32_t kCodeUsers = NBKindCode("user");
inline constexpr int32_t kCodeCustomers = NBKindCode("cust");
inline constexpr int32_t kCodeFilters = NBKindCode("dflt");
inline constexpr int32_t kCodeVersions = NBKindCode("vrsn");

inline constexpr int32_t kIdDoNotChange = -1;
inline constexpr int32_t kIdCurrentUser = -2;

inline constexpr const char* kTextDoNotChange = "<Do not change>";
inline constexpr const char* kTextLiteralNotSet = "<not set>";
inline constexpr const char* kTextFoundByUser = "Found by User";

inline bool IsStyleSheetCode(int32_t code) {
    return code == kStyleSheetCodeDetail || code == kStyleSheetCodeTrend ||
           code == kStyleSheetCodeDistrib || code == kStyleSheetCodeList;
}

// A null selection means that nothing is selected. FindValue's 0 stands for "not in the array", so
// any other answer gives 1.
inline int16_t SelectionKind(const CAdvDynamicArray* selection, int32_t id) {
    return selection && selection->FindValue(id) != 0 ? 1 : 0;
}

// The selection is made by index, so the dropdown must be filled before this is called.
inline void SelectId(CNBDropdownData& dropdown, int32_t id) {
    dropdown.SetSelection(dropdown.FindIndexById(id));
}

struct CFixedChoice {
    int32_t m_nId;
    const char* m_pszText;
};

// Items are added in array order, so the order of the choices is the order the user sees.
template <size_t N>
inline void AppendChoices(CNBDropdownData& dropdown, const std::array<CFixedChoice, N>& choices) {
    for (const CFixedChoice& choice : choices) {
        dropdown.InsertItem(-1, choice.m_nId, choice.m_pszText);
    }
}

// Each choice's selected mark comes from looking its id up in the selection, so the marks do not
// depend on the selection's order.
template <size_t N>
inline void AppendChoices(CNBListboxData& listbox, const std::array<CFixedChoice, N>& choices,
                          const CAdvDynamicArray* selection) {
    for (const CFixedChoice& choice : choices) {
        listbox.InsertItem(-1, choice.m_nId, SelectionKind(selection, choice.m_nId),
                           choice.m_pszText);
    }
}

// The list code of a fixed issue field whose values are a project list; 0 otherwise.
inline int32_t ListCodeOfFixedField(int32_t fieldId) {
    // Field 12, for example, gives kCodeVersions, which GetListByCode turns into the version list.
    // The 0 matches no list code, so passing it on gives no list.
    switch (fieldId) {
        case 3:
            return NBKindCode("prod");
        case 4:
            return NBKindCode("type");
        case 5:
            return NBKindCode("prio");
        case 11:
            return NBKindCode("rpro");
        case 12:
            return kCodeVersions;
        case 13:
            return kCodeTestConfigs;
        case 24:
            return NBKindCode("comp");
        case 33:
            return NBKindCode("sevr");
        case 43:
            return NBKindCode("usta");
        default:
            return 0;
    }
}

}  // namespace nb_lookup_fill

// Defined here because the record-list and report fillers both instantiate it.
template <class AddFn>
void CNBLookup::ForEachListItem(int32_t code, bool skipDeleted, bool includeCustomers,
                                int32_t styleKind, AddFn add) const {
    // The customer code answers the user list too, so both people codes walk the same records and
    // the test below tells them apart.
    const CItemToZazizList* list = GetListByCode(code);
    if (!list) {
        return;
    }
    const bool people =
        code == nb_lookup_fill::kCodeUsers || code == nb_lookup_fill::kCodeCustomers;
    const bool sheets = nb_lookup_fill::IsStyleSheetCode(code);
    // List positions run from 1 to the count. A skipped record still uses up its position.
    for (ArrayIndexT i = 1; i <= list->GetCount(); ++i) {
        const CItemToZaziz* item = list->GetItemAt(i);
        if (!item || (skipDeleted && item->IsDeleted())) {
            continue;
        }
        CNBString name;
        if (people) {
            const auto* person = static_cast<const CUserBase*>(item);
            // Under the customer code only customers pass and includeCustomers has no effect.
            // Under the user code customers pass only when includeCustomers is set.
            if (code == nb_lookup_fill::kCodeCustomers
                    ? !person->IsCustomer()
                    : person->IsCustomer() && !includeCustomers) {
                continue;
            }
            person->GetFullName(name, GetNameFormat());
        } else {
            item->GetDisplayName(name);
        }
        int32_t id = item->GetRecordID();
        if (sheets) {
            // A sheet is named by its place in its list.
            id = static_cast<int32_t>(i);
            // A styleKind of -1 turns this test off, and it applies to detail sheets alone. With
            // sheets of kinds 1 and 2 and styleKind 2, add gets id 2, not 1, because the refused
            // sheet keeps its place.
            if (code == kStyleSheetCodeDetail && styleKind != -1 &&
                static_cast<const CStyleSheet*>(item)->GetReportKind() != styleKind) {
                continue;
            }
        }
        // The name lives for this pass only, so a callback that keeps it has to copy it.
        add(id, name);
    }
}

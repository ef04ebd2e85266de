/*
 * Picks the global accounts a project can still take and puts them in list order. The project's
 * logins and each account's login pass through the same folding, so names that differ only in case
 * count as equal.
 */
#include "client/shell/dialogs/global_user_choice.h"

#include "common/codepage.h"
#include "common/nb_string.h"
#include "model/items/tracked_item.h"
#include "model/lookup/nb_lookup.h"
#include "model/users/hv_user.h"
#include "model/users/user_base.h"

CNBProjectLoginSet::CNBProjectLoginSet(const CNBLookup* lookup) {
    const CItemToZazizList* users =
        lookup != nullptr ? lookup->GetListInSlot(CNBLookup::kListUsers) : nullptr;
    if (users == nullptr) {
        return;
    }
    m_logins.reserve(static_cast<size_t>(users->GetCount()));
    // List positions start at 1, so the last item sits at GetCount() itself.
    for (ArrayIndexT i = 1; i <= users->GetCount(); ++i) {
        if (const auto* user = dynamic_cast<const CUserBase*>(users->GetItemAt(i))) {
            m_logins.insert(Fold(user->GetLoginName()));
        }
    }
}

bool CNBProjectLoginSet::Contains(const CNBString& login) const {
    return m_logins.count(Fold(login)) != 0;
}

std::string CNBProjectLoginSet::Fold(const CNBString& login) {
    std::string folded(login.GetText());
    for (char& c : folded) {
        // The byte goes in unsigned, so 0xC9 arrives as 201 rather than as a negative char, and
        // folds to 0xE9.
        c = static_cast<char>(Cp1252ToLower(static_cast<unsigned char>(c)));
    }
    return folded;
}

bool NBIsGlobalUserOffered(const CHVUser& global, int32_t kind, const CNBProjectLoginSet& taken) {
    if (global.IsDeleted() || global.IsCustomer() != (kind == kItemKindCustomer)) {
        return false;
    }
    return !taken.Contains(global.GetLoginName());
}

void NBSortGlobalUsers(CHVUserList& globals, CHVLookup* lookup) {
    globals.SetLookup(lookup);
    bool ordered = true;
    for (ArrayIndexT i = 1; ordered && i < globals.GetCount(); ++i) {
        ordered = globals.CompareValues(globals.ValueAt(i), globals.ValueAt(i + 1)) <= 0;
    }
    // The lookup is attached only for the comparisons above; SortWithLookup is handed its own.
    // Equal neighbours count as ordered.
    globals.SetLookup(nullptr);
    if (!ordered) {
        globals.SortWithLookup(lookup);
    }
}

#pragma once
// Fixed choices and texts of the filter windows, byte for byte as clients
// show them. Field-label macros (%DFUS_L%) are replaced by the client.

#include <array>

#include "model/filters/filter.h"
#include "model/lookup/lookup_filler_support.h"

namespace nb_filter_texts {

using nb_lookup_fill::CFixedChoice;

// The sharing choices of a filter, in the order offered; the three shared
// ones only to a user who may change the sharing.
inline constexpr std::array<CFixedChoice, 4> kSharingChoices = {{
    {kFilterPrivate, "Private"},
    {kFilterSharedWithEveryone, "Shared With Everyone"},
    {kFilterSharedWithUsers, "Shared With Users"},
    {kFilterSharedWithCustomers, "Shared With Customers"},
}};

// The named periods of a date range.
inline constexpr std::array<CFixedChoice, 11> kDatePeriods = {{
    {1, "Today"},
    {2, "This Week"},
    {3, "This Month"},
    {4, "This Year"},
    {5, "Yesterday"},
    {6, "Last Week"},
    {7, "Last Week to Date"},
    {8, "Last Month"},
    {9, "Last Month to Date"},
    {10, "Last Year"},
    {11, "Last Year to Date"},
}};

// The units of "the last n units".
inline constexpr std::array<CFixedChoice, 4> kDateUnits = {{
    {1, "Days"},
    {2, "Weeks"},
    {3, "Months"},
    {4, "Years"},
}};

// The lock state of a filter opened read-only for its hidden fields.
inline constexpr uint8_t kLockStateHiddenFields = 72;
inline constexpr const char* kHiddenFields = "Contains hidden field(s)";
inline constexpr const char* kRestrictionsNotDisplayed =
    "Restrictions not displayed due to field security.";

inline constexpr const char* kTitleAdvancedFind = "Advanced Find %DFUP_L%";
inline constexpr const char* kTitleAdd = "Add %DFUS_L% Filter";
inline constexpr const char* kTitleEdit = "Edit %DFUS_L% Filter";
inline constexpr const char* kTitleView = "View %DFUS_L% Filter";

// A quick find that cannot go in front of the current filter.
inline constexpr const char* kFindHiddenFields =
    "This cannot be applied to the current filter since the filter contains hidden fields.";
inline constexpr const char* kFindTooManyRows =
    "This cannot be applied to the current filter since it contains the maximum number of "
    "restrictions.";
inline constexpr const char* kFindNeedsParentheses =
    "This cannot be applied to the current filter since parentheses need to be added, resulting "
    "in an invalid filter.";

inline constexpr const char* kActiveFilterRestricted = "Active filter contained restricted fields.";
inline constexpr const char* kAdvancedFindMissing = "Advanced find defects not found.";
inline constexpr const char* kNoRestrictionRights =
    "You do not have permission to add any filter restrictions.";
inline constexpr const char* kFieldNotAccessible =
    "You do not have permission to access this field item.";
inline constexpr const char* kTooManyRestrictions = "You may only have 12 restrictions.";

// What a restriction that does not check out answers.
inline constexpr const char* kInvalidNumberRange = "Error: Invalid number range.";
inline constexpr const char* kInvalidString = "Error: Invalid string.";
inline constexpr const char* kInvalidDateRange = "Error: Invalid date range.";
inline constexpr const char* kInvalidStringRange = "Error: Invalid string range.";
inline constexpr const char* kNoItemSelected =
    "Error: At least one item must be selected in the list.";
inline constexpr const char* kUnknownRestrictionError =
    "An unknown restriction error has occurred.";

}  // namespace nb_filter_texts

#pragma once
// Fixed texts of the filter windows, byte for byte as clients show them;
// the client replaces the field-label macros (%DFUS_L%). The sharing, period
// and unit choices are the lookups' fills.

#include <cstdint>

namespace nb_filter_texts {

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

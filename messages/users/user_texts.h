#pragma once
// Fixed choices and texts of the user, group and issue-list edits, byte for
// byte as clients show them.

#include <array>
#include <cstdint>

namespace nb_user_texts {

// The field groups of a security group's field-security page; one
// kEventFieldGroup per workflow event with fields follows them.
inline constexpr std::array<const char*, 4> kFieldGroups = {"General Fields", "%FNDB_L% Fields",
                                                            "Custom Fields", "Link Fields"};
// The event's name is an argument, never part of the format.
inline constexpr const char* kEventFieldGroup = "%s Fields";

// The most entries an issue's notification list holds.
inline constexpr int32_t kMaxNotifyEntries = 363;
inline constexpr const char* kNotifyListFull =
    "The maximum number of notify entries has been reached for this defect.";

inline constexpr const char* kInvalidHistoryDate = "The specified date is invalid";
inline constexpr const char* kNoViewAccess =
    "You do not have security access to view the specified record.";
inline constexpr const char* kNoDbLock = "Error getting DB Lock.";

}  // namespace nb_user_texts

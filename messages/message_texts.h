#pragma once
// The fixed texts of the message handlers, byte for byte as clients show
// them, in one place: status and failure texts, progress formats. The client
// replaces the field-label macros (%DFUS_L%); a format's arguments are
// numbers or names, never part of the format.

#include <array>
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

// Texts of the numbering, bug-report and import handlers.
inline constexpr const char kMergeConflictsText[] = "Conflicts during merge.";
inline constexpr const char kRenumberInUseText[] = "Renumber values already in use.";
inline constexpr const char kProjectLockedByAdminText[] =
    "The selected project is currently locked by an administrator.";
inline constexpr const char kReportBugPageDisabledText[] = "Postrill not enabled.";
inline constexpr const char kImportEmptyRecordText[] = "Empty record.";

// Detail reports.
inline constexpr const char kReportTooManyItemsText[] =
    "The maximum number of items that a detail report may contain is %d.";
inline constexpr const char kReportHiddenFieldsText[] = "Contains hidden field(s)";

// Progress texts of a report run.
inline constexpr const char kReportPreparingText[] = "Preparing report data.";
inline constexpr const char kReportGeneratingXmlText[] = "Generating XML.";
inline constexpr const char kReportTransformingText[] = "Transforming XML....";
inline constexpr const char kReportTransformingBlankText[] = "Transforming XML    ";

// A bulk change's progress: the share of issues done.
inline constexpr const char kBulkSaveProgressFormat[] =
    "Processing Bulk Field Changes ... %3.0f%% complete";

// Server options, the server-database location and its conversion.
namespace nb_server_admin_texts {

inline constexpr const char* kSaveOptionsFailed =
    "An error occurred on the server while saving the server options.";
inline constexpr const char* kSaveConnectionsFailed =
    "An error occurred on the server while saving the RDBMS connections.";
// Logged as unusual activity, with the session's user name.
inline constexpr const char* kTestConnectionFailed =
    "Nimbra Pro server could not establish a test connection with the keyholm.";
// Precedes the validator's explanation of a refused location.
inline constexpr const char* kLocationProblem =
    "There is a problem with the server database configuration.";
inline constexpr const char* kCreateTablesFailed =
    "There was an error in creating the server database tables on the configured RDBMS.";
inline constexpr const char* kConvertWhileLoggedIn =
    "You cannot convert the server database while other users are logged in.";
inline constexpr const char* kConvertSessionLockFailed =
    "The server was unable to get the user session manager lock for validation related to "
    "conversion.";

// The choices of the options pages, by id.
inline constexpr std::array<const char*, 6> kLogLevels = {
    "No Logging", "Severe Error", "Error", "Warning", "Unusual Activity", "Information"};
inline constexpr std::array<const char*, 2> kMailKinds = {"Internet", "MAPI"};
inline constexpr std::array<const char*, 5> kIntervals = {"1 minute", "5 minutes", "10 minutes",
                                                          "30 minutes", "1 hour"};

}  // namespace nb_server_admin_texts

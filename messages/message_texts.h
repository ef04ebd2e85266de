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

// Workflow editing and the global users. The first item of a promote list.
inline constexpr const char kNewGlobalUserItemText[] = "<New Global User>";
inline constexpr const char kNewGlobalCustomerItemText[] = "<New Global Customer>";
inline constexpr const char kAddGlobalUsersProgressFormat[] =
    "Adding global users... %3.0f%% complete.";
inline constexpr const char kAddGlobalUsersStoppedFormat[] =
    "Adding global users stopped at %3.0f%% complete because the client connection was closed.";

// The web gateway's workflow pages. The model gives the texts of a refused
// reset (ResetToDefaultState) and of the informational-event warning
// (GetInformationalEventNotice); an event without an icon shows
// nb_lookup_fill::kTextLiteralNotSet.
inline constexpr const char kWorkflowObjectNotFoundText[] =
    "The object that this action was requested on was not found on the server.";
inline constexpr const char kWorkflowEditObjectMissingText[] =
    "The workflow editing object was unable to be retrieved";
// The spelling is the one clients match.
inline constexpr const char kEventDefinitionNotFoundText[] =
    "The event defintion was not found on the server.";
inline constexpr const char kUnhandledRequestText[] = "Unhandled Request!.";
inline constexpr const char kNoneDefinedItemText[] = "<None Defined>";
inline constexpr const char kWorkflowOthersLoggedInText[] =
    "You cannot configure the workflow because other users are logged in to Nimbra Pro.";
inline constexpr const char kWorkflowNoPotentialIssuesText[] =
    "The customized workflow does not contain any potential issues.";
inline constexpr const char kTransitionTooManyEventsText[] =
    "The maximum number of allowed events is %d.";
inline constexpr const char kAssignRuleNeedsFirstUserText[] =
    "If only assigned users are allowed to enter an event when the %DFLS_L% is in this state is "
    "not selected, then the only valid multi-user assignment rule option is to use the state "
    "entered by the first user to respond.";

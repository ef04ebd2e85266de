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

// The advanced search run before any find made its filter.
inline constexpr const char* kSearchFilterMissing = "Search filter does not exist.";
// The two choices of a yes/no restriction's editor, by issue field.
struct SYesNoChoice {
    int32_t field;
    const char* yes;
    const char* no;
};
inline constexpr std::array<SYesNoChoice, 11> kYesNoChoices = {{
    {34, "%DFUS_L% has a workaround", "%DFUS_L% does not have a workaround"},
    {35, "%DFUS_L% has release notes", "%DFUS_L% does not have release notes"},
    {45, "%DFUS_L% has attachments", "%DFUS_L% does not have attachments"},
    {86, "Found by user", "Found by customer"},
    {88, "%DFUS_L% has SCC files", "%DFUS_L% does not have SCC files"},
    {99, "Customer is a Beta Test Site", "Customer is not a Beta Test Site"},
    {100, "Open", "Closed"},
    {107, "%DFUS_L% has links", "%DFUS_L% does not have links"},
    {108, "%DFUS_L% has broken links", "%DFUS_L% does not have broken links"},
    {109, "%DFUS_L% is a parent in a link", "%DFUS_L% is not a parent in a link"},
    {110, "%DFUS_L% is a child in a link", "%DFUS_L% is not a child in a link"},
}};
// Link-definition fields by the key's low half; "%s" takes the definition's
// name, put in as text after the label macros were replaced.
inline constexpr std::array<SYesNoChoice, 4> kLinkYesNoChoices = {{
    {1, "%DFUS_L% has %s links", "%DFUS_L% does not have %s links"},
    {2, "%DFUS_L% has broken %s links", "%DFUS_L% does not have broken %s links"},
    {3, "%DFUS_L% is a %s link parent", "%DFUS_L% is not a %s link parent"},
    {4, "%DFUS_L% is a %s link child", "%DFUS_L% is not a %s link child"},
}};
inline constexpr const char* kCheckBoxChecked = " is checked";
inline constexpr const char* kCheckBoxNotChecked = " is not checked";
inline constexpr const char* kLoadFilterBusy =
    "Unable to load a filter record because the server was busy.";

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

// The issue window's event pieces and the user saves that reach the account
// server.
namespace nb_edit_piece_texts {

inline constexpr const char* kDeleteEventFailed =
    "Exception encountered while deleting a defect action.";
inline constexpr const char* kCancelEventFailed =
    "Exception encountered while canceling the add/edit of a defect action.";
// The login name is the argument.
inline constexpr const char* kAccountServerUserRestored =
    "The project did not save user %s after the account server had; the account server's record "
    "was put back.";
inline constexpr const char* kAccountServerUserKept =
    "The project did not save user %s after the account server had; the account server kept the "
    "change.";

}  // namespace nb_edit_piece_texts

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
// A bulk change without issues; the lines naming each issue a bulk save left
// unchanged (the issue number, or the client's record id, goes between the
// head and the tail; a failed save's error text follows its tail).
inline constexpr const char kBulkNoIssuesText[] = "You must select one or more %DFLP_L%.";
inline constexpr const char kBulkIssueHead[] = "%DFUS_L% #";
inline constexpr const char kBulkLockedTail[] =
    " was not changed because it is locked by another user.";
inline constexpr const char kBulkRefusedTail[] = " was not changed because you may not change it.";
inline constexpr const char kBulkSaveFailedTail[] = " was not changed: ";
inline constexpr const char kBulkMissingHead[] = "%DFUS_L% with record id ";
inline constexpr const char kBulkMissingTail[] = " was not changed because it could not be found.";
// Logged with the user's login name.
inline constexpr const char kBulkSignatureLogFormat[] =
    "User %s tried to bulk change defect(s) with an invalid electronic signature.";

// A request no handler answers (status 16), or a type id without a handler
// (status 15).
inline constexpr const char kUnhandledRequestText[] = "Unhandled Request!.";
// A page request (or a field position) names an object that is not there.
inline constexpr const char kObjectNotFoundText[] =
    "The object that this action was requested on was not found on the server.";

namespace nb_rule_texts {

inline constexpr const char* kServerBusy = "Unable to setup the rule because the server was busy.";
// HTML-encoded by the handler before it is sent.
inline constexpr const char* kNoAutoAssignStates =
    "Auto-assignment rules cannot be configured because no states are in transition with an "
    "active event that results in a new assignment and only allows <No State Change> as the "
    "resulting state.";
// The problems of a rule that does not validate follow the header, joined by
// the separator.
inline constexpr const char* kProblemsHeader =
    "The following problem(s) were found with this rule configuration:<br><br>&nbsp;&nbsp;*"
    "&nbsp;";
inline constexpr const char* kProblemSeparator = "<br>&nbsp;&nbsp;*&nbsp;";

// One last-user choice per workflow event: prefix, the event's name, suffix.
inline constexpr const char* kAssignToLastUser = "Assign to the last user(s) to enter a(n) ";
inline constexpr const char* kSendToLastUser = "Send to the last user(s) to enter a(n) ";
inline constexpr const char* kLastUserSuffix = " event";

// A rule's entry on the list page: its name, the bracketed descriptions,
// then these.
inline constexpr const char* kRuleActive = "[Active]";
inline constexpr const char* kRuleInactive = "[Inactive]";
inline constexpr const char* kRuleInvalid = "  [invalid]";
// The title of a state-change list whose state is gone.
inline constexpr const char* kUnknownState = "Unknown";

}  // namespace nb_rule_texts

namespace nb_link_texts {

// "\n" a line feed.
inline constexpr const char* kOnlyAddAndReorder =
    "You can only add and re-order link definitions while other users are logged into Nimbra "
    "Pro.\nOther users must logout if you want to edit, delete, or inactivate link definitions.";
inline constexpr const char* kInUse =
    "The link definition is currently in use and cannot be deleted.";
inline constexpr const char* kNameBlank = "The link definition name cannot be blank.";
inline constexpr const char* kNameNotUnique = "The link definition name is not unique.";
inline constexpr const char* kParentRestrictsNeedsRestriction =
    "Choosing 'Parent restricts workflow' requires selecting at least one workflow restriction.";
inline constexpr const char* kChildRestrictsNeedsRestriction =
    "Choosing 'Child restricts workflow' requires selecting at least one workflow restriction.";

// A definition's entry on the list page: name, " [", description, "][",
// then one of these.
inline constexpr const char* kDefinitionActive = "Active]";
inline constexpr const char* kDefinitionInactive = "Inactive]";

}  // namespace nb_link_texts

// Custom fields, field defaults and pop-up lists. 133's field groups are
// nb_user_texts::kFieldGroups (less "Link Fields") and kEventFieldGroup.
namespace nb_field_texts {

// 166, 168 and 241 answer it with status 12, 240 with status 7.
inline constexpr uint8_t kFieldNotFoundStatus = 12;
inline constexpr uint8_t kEditFieldNotFoundStatus = 7;

// 151's titles of the fixed lists; 'sevr' and 'stat' have none.
inline constexpr const char* kTitleComponents = "%COMP_L% Names";
inline constexpr const char* kTitleFixedResolutions = "Fixed Resolutions";
inline constexpr const char* kTitlePriorities = "%DFUS_L% Priorities";
inline constexpr const char* kTitleProducts = "%PROD_L% Names";
inline constexpr const char* kTitleClosedResolutions = "Closed Resolutions";
inline constexpr const char* kTitleReproducibility = "%REPR_L% Levels";
inline constexpr const char* kTitleTypes = "%DFUS_L% Types";
inline constexpr const char* kTitleDispositions = "%DISP_L% Names";
inline constexpr const char* kTitleVersions = "%VERS_L% Names";

}  // namespace nb_field_texts

// The project options dialog and the release notes.
namespace nb_option_texts {

// One item of a fixed choice list: its id and its text.
struct NBChoiceText {
    int32_t nId;
    const char* pszText;
};

// The lock holder's text follows.
inline constexpr const char* kRecordLockedBy = "Record locked by: ";

inline constexpr std::array<NBChoiceText, 3> kPersonKinds = {
    {{1, "User"}, {2, "Customer"}, {3, "User or Customer"}}};
inline constexpr std::array<NBChoiceText, 10> kMailImportIntervals = {{{10, "Never"},
                                                                       {1, "5 minutes"},
                                                                       {2, "10 minutes"},
                                                                       {3, "30 minutes"},
                                                                       {4, "1 hour"},
                                                                       {5, "2 hours"},
                                                                       {6, "4 hours"},
                                                                       {7, "6 hours"},
                                                                       {8, "8 hours"},
                                                                       {9, "12 hours"}}};
// Item 2 is what the options make of it: 30 seconds.
inline constexpr std::array<NBChoiceText, 9> kFenlarkImportIntervals = {{{9, "Never"},
                                                                         {1, "10 seconds"},
                                                                         {2, "30 seconds"},
                                                                         {3, "1 minute"},
                                                                         {4, "2 minutes"},
                                                                         {5, "5 minutes"},
                                                                         {6, "10 minutes"},
                                                                         {7, "30 minutes"},
                                                                         {8, "1 hour"}}};
inline constexpr std::array<NBChoiceText, 3> kFenlarkAfterImport = {
    {{1, "leave files in directory"}, {2, "move files to another directory"}, {3, "delete files"}}};
inline constexpr std::array<NBChoiceText, 5> kStyleSheetIntervals = {
    {{1, "10 seconds"}, {2, "5 minutes"}, {3, "10 minutes"}, {4, "30 minutes"}, {5, "1 hour"}}};

inline constexpr const char* kNoReleaseNoteIssues =
    "No %DFLP_L% were selected to generate release notes for.";
// Before the notes of each new version; the version follows.
inline constexpr const char* kReleaseNoteVersion = "version ";

}  // namespace nb_option_texts

// The web pages of the field relationships.
namespace nb_relation_texts {

// Between the parent and the child label of a relationship's title.
inline constexpr const char* kTitleArrow = "&nbsp;-&gt;&nbsp;";
inline constexpr const char* kRulesTableHeading = "Current Field Relationships";
// The header row of a relationship's rules: parent label, child label.
inline constexpr const char* kRulesHeaderStart = "<tr><td>'";
inline constexpr const char* kRulesHeaderMiddle = "' Field Value</td><td>Valid '";
inline constexpr const char* kRulesHeaderEnd = "' Field Value</td></tr>";

}  // namespace nb_relation_texts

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
inline constexpr const char kWorkflowEditObjectMissingText[] =
    "The workflow editing object was unable to be retrieved";
// The spelling is the one clients match.
inline constexpr const char kEventDefinitionNotFoundText[] =
    "The event defintion was not found on the server.";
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

namespace nb_link_texts {

inline constexpr const char* kLinkDefinitionMissing =
    "The link definition object is missing from the link.";
inline constexpr const char* kLinkNeedsDefinition = "The link must have a valid definition.";
// 342's refusals of a search the current filter cannot take are the quick
// find's: nb_filter_texts::kFindHiddenFields, kFindTooManyRows and
// kFindNeedsParentheses.

}  // namespace nb_link_texts

namespace nb_hyperlink_texts {

inline constexpr const char* kHyperlinkCacheLockFailed =
    "Server was unable to lock down the cache in order to make hyperlink list copy for editing.";
// Followed by the reason; the arguments are the client's address and the user.
inline constexpr const char* kHyperlinkLogonFailedFormat =
    "Hyperlink login failed for client at %s and for user %s because ";
inline constexpr const char* kHyperlinkDeleteFailedFormat =
    "Hyperlink login failed to delete hyperlink after logon for client at %s.";
inline constexpr const char* kHyperlinkUpdateFailedFormat =
    "Hyperlink login failed to update hyperlink after logon for client at %s.";

}  // namespace nb_hyperlink_texts

namespace nb_project_texts {

inline constexpr const char* kSignatureAttemptsExceededFormat =
    "User %s exceeded the maximum number of electronic signature attempts.";
// Marks after a project's name in the project list.
inline constexpr const char* kProjectWaitingMark = " (Waiting...)";
inline constexpr const char* kProjectLoadingMark = " (Loading...)";

}  // namespace nb_project_texts

// The server log and the project definitions of the administration program.
inline constexpr const char kAdminInvalidDateText[] = "Invalid Date";
inline constexpr const char kAdminProjectNameExistsText[] =
    "A project with the specified name already exists on the server.";
inline constexpr const char kAdminTemplateNotFoundText[] =
    "The specified project template record was not found.";
inline constexpr const char kAdminTemplateNeedsUpgradeText[] =
    "The selected project must be upgraded before it can be used as a template.";
inline constexpr const char kAdminRDBMSFromNativeTemplateText[] =
    "You cannot create an RDBMS project from a non-RDBMS project template.";
inline constexpr const char kAdminNativeFromRDBMSTemplateText[] =
    "You cannot create a native project from a non-native project template.";

// The log kinds and filter modes of the filtered log page, by id.
inline constexpr std::array<const char*, 5> kAdminLogKindTexts = {
    "Severe Error", "Error", "Warning", "Unusual Activity", "Information"};
inline constexpr std::array<const char*, 3> kAdminLogFilterModeTexts = {"and More Severe",
                                                                        "and Less Severe", "Only"};

// RDBMS connection definitions.
inline constexpr const char kAdminConnectionIsServerDbText[] =
    "The server database is already configured to use the specified connection information.  "
    "You cannot create an RDBMS connection to the same RDBMS as the server database.";
inline constexpr const char kAdminConnectionExistsText[] =
    "An RDMBS connection already exists with the specified connection information.  RDBMS "
    "connections must be unique.";
inline constexpr const char kAdminConnectionSucceededText[] =
    "The RDBMS connection was successful.\r\n";

namespace nb_upgrade_texts {

// Checking an RDBMS connection for a project's tables; the missing tables'
// names follow.
inline constexpr const char kTablesMissing[] =
    "The specified connection is not valid, the following tables are missing: ";
// Making a project's tables: the statement files of the vendor's folder
// inside the server's own directory.
inline constexpr const char kOracleFolder[] = "Oracle\\";
inline constexpr const char kSQLServerFolder[] = "SQLServer\\";
inline constexpr const char kProjectTablesScript[] = "NBProjDB.sql";
inline constexpr const char kProjectTablesRollbackScript[] = "NBProjDBRollback.sql";
// A destination directory with a forbidden character; the placeholder lists
// the forbidden characters separated by blanks.
inline constexpr const char kDirectoryNameCharacters[] =
    "A directory name cannot contain any of the following characters:<BR>&nbsp;&nbsp;&nbsp;%s";
inline constexpr const char kPathNameCharacters[] =
    "A path name cannot contain any of the following characters:<BR>&nbsp;&nbsp;&nbsp;%s";

}  // namespace nb_upgrade_texts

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

// Attachments and archive files.
namespace nb_archive_file_texts {

inline constexpr const char* kInvalidFileName = "Invalid/empty filename.";
// Followed by the file's error text, " [", its path and " ]".
inline constexpr const char* kArchiveFileError = "Archive file error: ";
inline constexpr const char* kRemoveEventAttachmentFailed =
    "Exception encountered while removing an attachment for a defect action.";
inline constexpr const char* kDownloadEventAttachmentFailed =
    "Exception encountered while downloading an attachment for a defect action.";
// Logged at start when "$NIMBRA_HOME/tmp" cannot be made private and empty.
inline constexpr const char* kTempFolderFailed =
    "The server's temporary folder could not be prepared; received files go to the system's "
    "temporary folder.";

}  // namespace nb_archive_file_texts

// Report definitions, release notes and the help-desk report.
namespace nb_report_edit_texts {

inline constexpr int32_t kMaxReportItems = 363;
// %s1 and %s2 stand for the bounds.
inline constexpr const char* kChartHeight =
    "&nbsp;&nbsp;&nbsp;The chart height must be between %s1 and %s2.<br/>";
inline constexpr const char* kChartWidth =
    "&nbsp;&nbsp;&nbsp;The chart width must be between %s1 and %s2.<br/>";
inline constexpr const char* kChartLabelPosition =
    "&nbsp;&nbsp;&nbsp;The chart label position must be between %s1 and %s2.<br/>";
inline constexpr const char* kChartLabelSpacing =
    "&nbsp;&nbsp;&nbsp;The chart label spacing must be between %s1 and %s2.<br/>";
inline constexpr const char* kChartLabelDensity =
    "&nbsp;&nbsp;&nbsp;The chart label density must be between %s1 and %s2.<br/>";
inline constexpr const char* kChartNoData =
    "&nbsp;&nbsp;&nbsp;You must select a value for the Data to Chart field.<br/>";
inline constexpr const char* kChartTotalsWithOthers =
    "&nbsp;&nbsp;&nbsp;The Data to Chart field cannot have column totals selected in "
    "combination with any other field.<br/>";
inline constexpr const char* kChartTooManyData =
    "&nbsp;&nbsp;&nbsp;The maximum number of data provider fields that may be specified is "
    "%d.<br/>";

// Under each version's heading.
inline constexpr const char* kReleaseNotesRule = "--------------\r\n";

inline constexpr const char* kLoadReportBusy =
    "Unable to load a report record because the server was busy.";
inline constexpr const char* kAllowedReportTypesBusy =
    "Unable to load the allowed report type list because the server was busy.";
inline constexpr const char* kReleaseNotesBusy =
    "Unable to create release notes because the server was busy.";

inline constexpr const char* kIntegrationNotEnabled = "Integration not enabled.";
inline constexpr const char* kHelpDeskConnectFailed = "Error connecting to Wendmere Server.";
inline constexpr const char* kHiddenFieldText = "<hidden field>";
}  // namespace nb_report_edit_texts

// The submission page.
namespace nb_submission_texts {

inline constexpr const char* kSubmissionBusy =
    "Unable to handle a postrill request because the server was busy.";
inline constexpr const char* kDescriptionRequired = "Description of problem is required.";
inline constexpr const char* kNoSummaryOrDescription = "---No summary or description provided---";
inline constexpr const char* kRequiredFieldsHead = "The following field(s) are required:";
inline constexpr const char* kRequiredDescriptionOrSummary = " <BR> Description or Summary";
// The reported-by record's own text comes first under its label.
inline constexpr const char* kHardwareFirstLine = "%%HWSW_L%%: %s\r";
// The issue server's setting naming the address that gets each submission.
inline constexpr const char* kSpecialMailSetting = "SpecialPostrillEmail";
inline constexpr const char* kSubmissionSender = "Postrill";
inline constexpr const char* kSubmissionRecipient = "Halvorn Support";
// Followed by the first name.
inline constexpr const char* kSubmissionMailHead =
    "This defect was reported via the Postrill page on the Halvorn web site.\n\nFirst Name: ";
inline constexpr const char* kSubmissionMailAttached =
    "\n\nA FILE WAS ATTACHED and it's in the project.";

}  // namespace nb_submission_texts

// Running reports and handing out their files.
namespace nb_report_run_texts {

inline constexpr const char* kReportDataFailed = "Unable to generate the data for the report.";
inline constexpr const char* kPreparingReportData = "Preparing report data.";
inline constexpr const char* kGeneratingXml = "Generating XML.";
// The two progress texts alternate while the style sheet runs.
inline constexpr const char* kTransformingXml = "Transforming XML    ";
inline constexpr const char* kTransformingXmlDots = "Transforming XML....";
inline constexpr const char* kInvalidReportType = "Invalid Report Type";
inline constexpr const char* kNoPagesToPrint = "Report contained no pages to print.";
inline constexpr const char* kReportNotImplemented = "Report not implemented.";
inline constexpr const char* kResultFileMissing =
    "Nimbra was unable to locate one or more images included in this report's XSLT file.";
inline constexpr const char* kDetailReportName = "Detail Report";
inline constexpr const char* kListReportName = "List Report";

}  // namespace nb_report_run_texts

// Diagrams, links and issue hyperlinks.
namespace nb_diagram_texts {

inline constexpr const char* kWorkflowGraphFailed =
    "Unable to draw the workflow graph because the drawing program failed.";
inline constexpr const char* kLinkDiagramFailed =
    "Unable to draw the link diagram because the drawing program failed.";
// Logged; followed by the runner's status text, ": " and dot's error output.
inline constexpr const char* kDrawingFailedLog = "The drawing program failed: ";

}  // namespace nb_diagram_texts

namespace nb_link_texts {

inline constexpr const char* kDefinitionMissing =
    "The link definition object is missing from the link.";
inline constexpr const char* kNeedsValidDefinition = "The link must have a valid definition.";
inline constexpr const char* kHyperlinkCopyFailed =
    "Server was unable to lock down the cache in order to make hyperlink list copy for editing.";

}  // namespace nb_link_texts

// Spelling, signatures, the submission page and bug-file imports.
namespace nb_signature_texts {

// Logged with the login name ("Unknown" without a user record).
inline constexpr const char* kSignatureAttemptsExceeded =
    "User %s exceeded the maximum number of electronic signature attempts.";
// 103's signature check, with the login name.
inline constexpr const char* kBugFileImportSignatureLog =
    "User %s tried to manually import fenlark(s) with an invalid electronic signature.";

}  // namespace nb_signature_texts

namespace nb_bug_file_texts {

inline constexpr const char* kNotValidFormat = "Fenlark file is not in a valid format.";
// Followed by the file's name and kCorruptTail.
inline constexpr const char* kCorruptHead = "Fenlark file ";
inline constexpr const char* kCorruptTail = " is corrupt.";
inline constexpr const char* kUnexpectedInLoad = "Unexpected error in LoadBugInfo";
inline constexpr const char* kUnexpectedInImport =
    "An unexpected error occurred in ImportBugReport.";
inline constexpr const char* kAttachmentTooLarge = "Insufficient memory to load attachment.";
inline constexpr const char* kNoReadLock = "Unable to get a read lock from database cache.";
inline constexpr const char* kNoCache = "Invalid database cache pointer.";
inline constexpr const char* kNoArchiveName =
    "Unable to obtain an archive filename for a Fenlark file attachment.";
inline constexpr const char* kArchiveNotWritten =
    "Could not create the attachment file for a Fenlark file.";
inline constexpr const char* kMailBodyNoLock =
    "Saving the information about an e-mail attachment failed, unable to get cache write lock.";
inline constexpr const char* kMailBodyNotWritten =
    "Unable to write the email message body contexts to the created attachment file.";
inline constexpr const char* kUserNotSaved =
    "An error occurred saving the user information to the database.";
inline constexpr const char* kIssueNotSaved =
    "An error occurred saving the defect information to the database.";
// The prefixes of a reported error by where the file came from.
inline constexpr const char* kSessionOrFolderPrefix = "Error importing Fenlark file.  ";
inline constexpr const char* kMailPrefix =
    "Error importing Fenlark received as an email attachment.  ";
// Lines put before the description for names no list item has.
inline constexpr const char* kTypeLine = "Type: ";
inline constexpr const char* kSeverityLine = "Severity: ";
inline constexpr const char* kProductLine = "Product: ";
inline constexpr const char* kComponentLine = "Component: ";
inline constexpr const char* kReproducibleLine = "Reproducible: ";
inline constexpr const char* kMailBodyFileName = "Emailbody.txt";
// The computer description's labels.
inline constexpr const char* kComputerModelLine = "Computer Model: ";
inline constexpr const char* kComputerBrandLine = "Computer Brand: ";
inline constexpr const char* kOperatingSystemLine = "Operating System: ";
inline constexpr const char* kOsVersionLine = "OS Version: ";
inline constexpr const char* kCpuTypeLine = "CPU Type: ";
inline constexpr const char* kCpuSpeedLine = "CPU Speed: ";
inline constexpr const char* kRamLine = "RAM: ";
inline constexpr const char* kVideoLine = "Video Controller: ";
inline constexpr const char* kHardDiskTypeLine = "Hard Disk Type: ";
inline constexpr const char* kHardDiskSizeLine = "Hard Disk Size: ";
inline constexpr const char* kCdRomLine = "CD-ROM: ";
inline constexpr const char* kModemLine = "Modem: ";
inline constexpr const char* kPrinterLine = "Printer: ";
inline constexpr const char* kScannerLine = "Scanner: ";

}  // namespace nb_bug_file_texts

// Value lists, pop-up list editing and labels.

// Custom field definitions.

// Required fields, defaults and field relationships.
namespace nb_relationship_texts {

inline constexpr const char* kLoadDefaultsBusy =
    "Unable to load the field defaults list because the server was busy.";
inline constexpr const char* kUpdateDefaultsBusy =
    "Unable to update the field defaults list because the server was busy.";
inline constexpr const char* kLoadFormBusy =
    "Unable to load the field relationships list because the server was busy.";
inline constexpr const char* kEditRelationshipsBusy =
    "Unable to edit the field relationships list because the server was busy.";
inline constexpr const char* kReportRelationshipsBusy =
    "Unable to load the report field relationships list because the server was busy.";
inline constexpr const char* kUpdateRelationshipsBusy =
    "Unable to update the field relationships list because the server was busy.";
inline constexpr const char* kUpdateValueRelationshipsBusy =
    "Unable to update the field value relationships list because the server was busy.";

// Between a relationship's two field names.
inline constexpr const char* kTitleArrow = "&nbsp;-&gt;&nbsp;";
inline constexpr const char* kNotSetLabel = "&lt;not set&gt;";
inline constexpr const char* kAllFields = "All Fields";
// A choice text starting so allows every child value.
inline constexpr const char* kSelectChoice = "Select";
// The rules table of the value rules page, around the header row and rows.
inline constexpr const char* kTableStart =
    "<table cellpadding=\"5\" cellspacing=\"0\" border=\"0\" width=\"100%\" "
    "class='listheader'>"
    "<tr><td colspan=\"2\"><SPAN CLASS='dlgtitle'>Current Field Relationships</span><br><tr><td>"
    "<table cellpadding=\"4\" cellspacing=\"0\" border=\"0\" width=\"100%\" "
    "class='listborder'>";
inline constexpr const char* kTableEnd = "</table></td></tr></table>";
// The header row: parent name, kColumnHeadMiddle, child name, kColumnHeadEnd.
inline constexpr const char* kColumnHeadStart = "<tr><td><SPAN CLASS='colhead'>'";
inline constexpr const char* kColumnHeadMiddle =
    "' Field Value</SPAN></td><td><SPAN CLASS='colhead'>Valid '";
inline constexpr const char* kColumnHeadEnd = "' Field Value</SPAN></td></tr>";
// The report's header row, built the same way.
inline constexpr const char* kReportHeadStart = "<tr><td>'";
inline constexpr const char* kReportHeadMiddle = "' Field Value</td><td>Valid '";
inline constexpr const char* kReportHeadEnd = "' Field Value</td></tr>";

}  // namespace nb_relationship_texts

// Session administration, mail to users, import and export.
namespace nb_import_export_texts {

inline constexpr int32_t kMaxRecordLength = 32767;
inline constexpr const char* kRecordTooLong =
    "Unable to import the record because it is longer than 32767 characters.";
inline constexpr const char* kGeneralServerError = "General server error.";
inline constexpr const char* kCustomFieldMissing = "Custom field doesn't exist.";
inline constexpr const char* kNoRecordLock = "Could not obtain record lock.";
inline constexpr const char* kEmptyRecord = "Empty record.";
// The user and customer column rules.
inline constexpr const char* kNoUserName = "No username specified.";
inline constexpr const char* kCompanyForUser = "Attempt to set Company name for user.";
inline constexpr const char* kAddressForUser = "Attempt to set Address for user.";
inline constexpr const char* kBetaSiteForUser = "Attempt to set BetaSite flag for a user.";
inline constexpr const char* kBetaSiteUnknown = "Cannot determine if customer is a beta-site.";
inline constexpr const char* kActiveUnknown = "Cannot determine if active state is set.";
inline constexpr const char* kCustomerNotUnique = "Customer name is not unique.";
inline constexpr const char* kUserNotUnique = "Username is not unique.";
inline constexpr const char* kCustomerBlank = "Customer name is blank.";
inline constexpr const char* kUserBlank = "Username is blank.";
// The text import of one issue; label macros are expanded.
inline constexpr const char* kFailedNewItem = "Failed to create new item.";
inline constexpr const char* kInvalidUser = "Invalid user record.";
inline constexpr const char* kNumberInProject = "%DFUS_L% number is already in project.";
inline constexpr const char* kCustomFieldNotFound = "Custom field not found.";
inline constexpr const char* kInvalidCustomFieldType = "Invalid custom field type.";
inline constexpr const char* kFailedCustomValue = "Failed to add custom field object.";
inline constexpr const char* kFailedEvent =
    "Failed to add an event to the %DFLS_L%. Possible invalid event.";
inline constexpr const char* kSummaryNotSet = "%SUMM_L% or %DESC_L% not set";
inline constexpr const char* kFailedSave = "Failed to add %DFLS_L%.";
inline constexpr const char* kInvalidSignatureLog =
    "User %s tried to text import defect(s) with an invalid electronic signature.";
// The export.
inline constexpr const char* kNoSelectedTable = "At least one table must be specified for export.";
inline constexpr const char* kSeveralSelectedTables =
    "More than one table was selected for exporting selected records.";
inline constexpr const char* kNoSelectedRecords = "No records were selected for export.";
inline constexpr const char* kNoTables = "No tables were selected to export.";
inline constexpr const char* kNoTempName = "Error generating temp file name.";
inline constexpr const char* kTempNotOpened = "Error opening temp file.";
inline constexpr const char* kNothingExported = "There were no records to export.";
inline constexpr const char* kExportFailed =
    "An error occurred while processing the export record request.";

}  // namespace nb_import_export_texts

// The workflow from the web gateway.
namespace nb_web_workflow_texts {

inline constexpr const char* kIconTooLarge = "The icon file is too large.";

}  // namespace nb_web_workflow_texts

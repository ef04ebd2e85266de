/*
 * Decides whether a menu or toolbar command is enabled, and carries it out, from one static table
 * of rows. FindRow turns an id into its row, and ApplyRow works out the row's rule, its entry test
 * and its label text. OnUpdateCommand and OnCommand both go through ApplyRow, so a command runs
 * only when the test that enables it passes. Two id ranges of field items lie outside the table
 * and have their own branch in both. Most handlers at the end rely on this gate and use
 * m_pDocument without asking whether it is null.
 */
#include "client/shell/commands/command_handler.h"

#include <QApplication>
#include <QGuiApplication>
#include <QWidget>

#include <algorithm>
#include <initializer_list>
#include <vector>

#include "client/shell/app/nimbra_app.h"
#include "client/shell/base/app_base.h"
#include "client/shell/base/desktop_seams.h"
#include "client/shell/client_cache.h"
#include "client/shell/commands/command_inputs.h"
#include "client/shell/commands/dialog_entries.h"
#include "client/shell/db_doc.h"
#include "client/shell/dialogs/active_users_dialog.h"
#include "client/shell/dialogs/send_mail_dialog.h"
#include "client/shell/frame/command_table.h"
#include "client/shell/frame/main_frame.h"
#include "client/shell/manager/window_factory.h"
#include "client/shell/manager/window_manager.h"
#include "client/shell/project_info_dialog.h"
#include "client/widgets/dialogs/modal_run.h"
#include "client/widgets/message_box.h"
#include "common/adv_dynamic_array.h"
#include "messages/items/item_messages.h"
#include "model/fields/field_security.h"
#include "model/items/security.h"
#include "model/items/tracked_item.h"
#include "model/lookup/nb_lookup.h"
#include "model/options/db_options.h"
#include "model/users/display_settings.h"
#include "model/users/user_base.h"

namespace nb_command_handler {

using Handler = CNimbraCommandHandler;
using EntryTest = bool (*)(const CNBDialogEntries&);

// Each member pointer makes a separate function of the plain EntryTest type. Its address can
// therefore be stored in a row, and ReadInputs can compare it with the address in the row before.
template <auto Member>
bool HasEntry(const CNBDialogEntries& entries) {
    return static_cast<bool>(entries.*Member);
}

// The list and record windows come from the window factory, which main()
// fills like the dialog table.
template <int32_t Kind>
bool HasListWindow(const CNBDialogEntries&) {
    // The entries parameter goes unused; it is there so that the function fits EntryTest.
    return NBGetWindowFactory().HasListCreator(Kind);
}

template <int32_t Kind>
bool HasItemWindow(const CNBDialogEntries&) {
    return NBGetWindowFactory().HasItemCreator(Kind);
}

// A row's entry test, and whether it reads the window factory alone: the
// factory's serial then stands for its answer among the pass's inputs.
struct Entry {
    constexpr Entry() = default;
    // Not explicit on purpose: a row can write &HasEntry<...> where an Entry is wanted, and
    // windowOnly then stays false.
    constexpr Entry(EntryTest given, bool window = false) : test(given), windowOnly(window) {}
    EntryTest test = nullptr;
    bool windowOnly = false;
};

// The true marks a test that ReadInputs may skip, since the factory's serial covers it.
template <int32_t Kind>
constexpr Entry kListWindow{&HasListWindow<Kind>, true};
template <int32_t Kind>
constexpr Entry kItemWindow{&HasItemWindow<Kind>, true};

// Going to a number needs both the dialog that asks for it and a window to show the issue in. As
// it reads the dialog table too, it is not marked as reading the factory alone.
bool HasGoTo(const CNBDialogEntries& entries) {
    return HasEntry<&CNBDialogEntries::m_gotoDefectNumberDlg>(entries) &&
           HasItemWindow<kItemKindDefect>(entries);
}

// The rule is the first test of a row. A row's entry test comes after it and can only take the
// permission away, so even a kAlways command stays disabled while its dialog is not there.
enum class Rule : uint8_t {
    kNever,    // always disabled here
    kAlways,   // also without a project
    kProject,  // P
    kAnyOf,    // P and one of the rights, in the order given
    kAllOf,    // P and every right
    kOwn,      // the row's own update handler
};

// The issue fields the Find command searches: summary, description, notes.
constexpr int32_t kFindFields[] = {2, 54, 87};
// Creating a record report: the kinds a person may view, any of them.
constexpr int16_t kViewRecordRights[] = {2, 6, 10, 15, 57};
// The longest lists in the table, those of the filter and report lists, name seven rights. Make
// copies a list into an array of this size, so a longer list needs a larger number here.
constexpr int32_t kMaxRights = 7;
constexpr int16_t kRightNewReport = 22;
constexpr int16_t kRightFind = 2;
// Does not decide whether the logged-in users command is enabled; that row asks for right 30. This
// one is only handed to the dialog.
constexpr int16_t kRightLogOutOthers = 75;
// The same right that the custom fields row names.
constexpr int16_t kRightCustomFieldItems = 29;
// The same right that the workflow row names.
constexpr int16_t kRightEventFieldItems = 125;

}  // namespace nb_command_handler

// One command with all that is needed to enable, label and run it. The rows are built once by the
// functions below and are only read afterwards.
struct CNimbraCommandHandler::Row {
    int32_t id = 0;
    // Null: the command is not carried out here.
    void (CNimbraCommandHandler::*command)() = nullptr;
    // A row that is not filled in stays disabled.
    nb_command_handler::Rule rule = nb_command_handler::Rule::kNever;
    int16_t rights[nb_command_handler::kMaxRights] = {};
    // Zero for rows that name no rights, which HoldsCommandRights takes as nothing to refuse.
    int32_t rightCount = 0;
    // The command's text is then run through the project's field labels by LabelText.
    bool labels = false;
    // Null: the command needs no dialog of a later library.
    nb_command_handler::EntryTest entry = nullptr;
    // The entry test reads the window factory alone.
    bool windowEntry = false;
    // Set for kOwn rows, where ApplyRow calls it without asking for null.
    void (CNimbraCommandHandler::*update)(CNBCommandRule&) = nullptr;
};

namespace nb_command_handler {

using Row = CNimbraCommandHandler::Row;
using Command = void (CNimbraCommandHandler::*)();
using Update = void (CNimbraCommandHandler::*)(CNBCommandRule&);

// The one place where a row is filled; the shorter functions below fix some of the arguments for
// the common shapes of row.
Row Make(int32_t id, Command command, Rule rule, std::initializer_list<int16_t> rights,
         bool labels = false, Entry entry = {}, Update update = nullptr) {
    Row row;
    row.id = id;
    row.command = command;
    row.rule = rule;
    for (const int16_t right : rights) {
        // rightCount is both the place to write and the final count: {2, 121} fills places 0 and 1
        // and leaves 2.
        row.rights[row.rightCount++] = right;
    }
    row.labels = labels;
    row.entry = entry.test;
    row.windowEntry = entry.windowOnly;
    row.update = update;
    return row;
}
Row Any(int32_t id, Command command, std::initializer_list<int16_t> rights, bool labels = false,
        Entry entry = {}) {
    return Make(id, command, Rule::kAnyOf, rights, labels, entry);
}
// A single right is a kAnyOf list of one. The entry comes before the labels flag here, the other
// way round from Any.
Row Right(int32_t id, Command command, int16_t right, Entry entry = {}, bool labels = false) {
    return Make(id, command, Rule::kAnyOf, {right}, labels, entry);
}
Row Project(int32_t id, Command command, Entry entry = {}) {
    return Make(id, command, Rule::kProject, {}, false, entry);
}
// The null command makes OnCommand return false for the id, while OnUpdateCommand still answers
// for it and disables it.
Row Never(int32_t id, bool labels = false) {
    return Make(id, nullptr, Rule::kNever, {}, labels);
}
// Own rows name no rights in the table; their update handler asks for them itself.
Row Own(int32_t id, Command command, Update update, bool labels = false, Entry entry = {}) {
    return Make(id, command, Rule::kOwn, {}, labels, entry, update);
}

using E = CNBDialogEntries;

// Built at the first call and never changed after that. FindRow keeps pointers to the rows, and
// ReadInputs uses a row's position as its bit number, so both need the table to stay as it was
// built.
const std::vector<Row>& Rows() {
    static const std::vector<Row> rows = {
        // ---- File
        Right(kCmdImportXML, &Handler::OnImportXML, 106, &HasEntry<&E::m_importXMLDlg>),
        Right(kCmdImportText, &Handler::OnImportText, 71, &HasEntry<&E::m_importDlg>),
        Right(kCmdLoadFenlarkFiles, &Handler::OnLoadFenlarkFiles, 1),
        Right(kCmdPerformServerImport, &Handler::OnPerformServerImport, 1),
        Right(kCmdExportXML, &Handler::OnExportXML, 107, &HasEntry<&E::m_exportXMLDlg>),
        Right(kCmdExportText, &Handler::OnExportText, 72, &HasEntry<&E::m_exportDlg>),
        Make(kCmdBuildReleaseNotes, &Handler::OnBuildReleaseNotes, Rule::kAllOf, {2, 121}, false,
             &HasEntry<&E::m_generateReleaseNotes>),
        // ---- Edit and finding
        Own(kCmdFind, &Handler::OnFind, &Handler::OnUpdateFind, true,
            &HasEntry<&E::m_findDefectDlg>),
        Own(kCmdFindButton, &Handler::OnFind, &Handler::OnUpdateFind, true,
            &HasEntry<&E::m_findDefectDlg>),
        Any(kCmdAdvancedFind, &Handler::OnAdvancedFind, {1, 2, 3, 4}, true,
            &HasEntry<&E::m_openAdvancedFind>),
        Any(kCmdAdvancedFindButton, &Handler::OnAdvancedFind, {1, 2, 3, 4}, true,
            &HasEntry<&E::m_openAdvancedFind>),
        Right(kCmdGoToNumber, &Handler::OnGoToNumber, 2, &HasGoTo, true),
        // ---- View: the list windows, menu and toolbar
        Any(kCmdDefectList, &Handler::OnDefectList, {1, 2, 3, 4}, true,
            kListWindow<kItemKindDefect>),
        Any(kCmdDefectListButton, &Handler::OnDefectList, {1, 2, 3, 4}, true,
            kListWindow<kItemKindDefect>),
        Any(kCmdWorkbook, &Handler::OnWorkbook, {42, 43, 44, 45}, false,
            kListWindow<kItemKindTask>),
        Any(kCmdWorkbookButton, &Handler::OnWorkbook, {42, 43, 44, 45}, false,
            kListWindow<kItemKindTask>),
        Any(kCmdCustomerList, &Handler::OnCustomerList, {56, 57, 58, 59}, false,
            kListWindow<kItemKindCustomer>),
        Any(kCmdCustomerListButton, &Handler::OnCustomerList, {56, 57, 58, 59}, false,
            kListWindow<kItemKindCustomer>),
        Any(kCmdUserList, &Handler::OnUserList, {5, 6, 7, 8}, false, kListWindow<kItemKindUser>),
        Any(kCmdUserListButton, &Handler::OnUserList, {5, 6, 7, 8}, false,
            kListWindow<kItemKindUser>),
        Any(kCmdGroupList, &Handler::OnGroupList, {9, 10, 11, 12}, false,
            kListWindow<kItemKindUserGroup>),
        Any(kCmdGroupListButton, &Handler::OnGroupList, {9, 10, 11, 12}, false,
            kListWindow<kItemKindUserGroup>),
        Any(kCmdTestConfigList, &Handler::OnTestConfigList, {14, 15, 16, 17}, false,
            kListWindow<kItemKindSystem>),
        Any(kCmdTestConfigListButton, &Handler::OnTestConfigList, {14, 15, 16, 17}, false,
            kListWindow<kItemKindSystem>),
        Any(kCmdFilterList, &Handler::OnFilterList, {18, 19, 20, 21, 83, 84, 85}, false,
            kListWindow<kItemKindDefectFilter>),
        Any(kCmdFilterListButton, &Handler::OnFilterList, {18, 19, 20, 21, 83, 84, 85}, false,
            kListWindow<kItemKindDefectFilter>),
        Any(kCmdReportList, &Handler::OnReportList, {22, 23, 24, 25, 88, 89, 90}, false,
            kListWindow<kItemKindReport>),
        Any(kCmdReportListButton, &Handler::OnReportList, {22, 23, 24, 25, 88, 89, 90}, false,
            kListWindow<kItemKindReport>),
        Right(kCmdShowLoggedInUsers, &Handler::OnShowLoggedInUsers, 30),
        Project(kCmdProjectInfo, &Handler::OnProjectInfo),
        // The list windows take it while they are active.
        Never(kCmdRefresh),
        // ---- Create
        Right(kCmdNewDefect, &Handler::OnNewDefect, 1, kItemWindow<kItemKindDefect>, true),
        Right(kCmdNewTask, &Handler::OnNewTask, 42, kItemWindow<kItemKindTask>),
        Right(kCmdNewCustomer, &Handler::OnNewCustomer, 56, kItemWindow<kItemKindCustomer>),
        Right(kCmdNewUser, &Handler::OnNewUser, 5, kItemWindow<kItemKindUser>),
        Right(kCmdNewGroup, &Handler::OnNewGroup, 9, kItemWindow<kItemKindUserGroup>),
        Right(kCmdNewTestConfig, &Handler::OnNewTestConfig, 14, kItemWindow<kItemKindSystem>),
        Right(kCmdNewFilter, &Handler::OnNewFilter, 18, kItemWindow<kItemKindDefectFilter>),
        Own(kCmdNewDetailReport, &Handler::OnNewDetailReport, &Handler::OnUpdateNewReportOfRecords,
            false, kItemWindow<kItemKindReport>),
        Own(kCmdNewListReport, &Handler::OnNewListReport, &Handler::OnUpdateNewReportOfRecords,
            false, kItemWindow<kItemKindReport>),
        Right(kCmdNewDistributionReport, &Handler::OnNewDistributionReport, kRightNewReport,
              kItemWindow<kItemKindReport>),
        Right(kCmdNewTrendReport, &Handler::OnNewTrendReport, kRightNewReport,
              kItemWindow<kItemKindReport>),
        // ---- Activities (the selected records' windows carry these out)
        Never(kCmdAssignNumbers, true),
        Never(kCmdRenumber, true),
        Right(kCmdAddLink, &Handler::OnAddLink, 138, &HasEntry<&E::m_linkViewDlg>),
        Never(kCmdDiagramLinks),
        // ---- E-mail
        Own(kCmdSendEmail, &Handler::OnSendEmail, &Handler::OnUpdateSendEmail),
        // ---- Tools, Administration
        Right(kCmdFieldRelationships, &Handler::OnFieldRelationships, 105,
              &HasEntry<&E::m_fieldRelationshipsDlg>),
        Right(kCmdCustomFields, &Handler::OnCustomFields, 29, &HasEntry<&E::m_customFieldsDialog>),
        Right(kCmdRequiredFields, &Handler::OnRequiredFields, 119, &HasEntry<&E::m_requiredDlg>),
        Right(kCmdRenameFieldLabels, &Handler::OnRenameFieldLabels, 118,
              &HasEntry<&E::m_editFieldLabelsDlg>),
        Right(kCmdWorkflow, &Handler::OnWorkflow, 125, &HasEntry<&E::m_configWorkflowDlg>),
        Right(kCmdAutoAssignRules, &Handler::OnAutoAssignRules, 123,
              &HasEntry<&E::m_configRulesMainDlg>),
        Right(kCmdNotificationRules, &Handler::OnNotificationRules, 126,
              &HasEntry<&E::m_configRulesMainDlg>),
        Right(kCmdLinkDefinitions, &Handler::OnLinkDefinitions, 136,
              &HasEntry<&E::m_configLinkDefinitionDlg>),
        Right(kCmdNotificationHyperlinks, &Handler::OnNotificationHyperlinks, 75,
              &HasEntry<&E::m_editHyperlinkListDlg>),
        Right(kCmdEmailTemplates, &Handler::OnEmailTemplates, 120,
              &HasEntry<&E::m_editEmailTemplates>),
        Right(kCmdDeleteHistory, &Handler::OnDeleteHistory, 108,
              &HasEntry<&E::m_deleteDefectHistoryDlg>, true),
        Project(kCmdCustomizeFenlark, &Handler::OnCustomizeFenlark,
                &HasEntry<&E::m_customizeFenlarkDlg>),
        Project(kCmdCustomizePalmFenlark, &Handler::OnCustomizePalmFenlark,
                &HasEntry<&E::m_customizePalmFenlarkDlg>),
        Right(kCmdProjectOptions, &Handler::OnProjectOptions, 28, &HasEntry<&E::m_dbOptionsSheet>),
        // ---- Tools, Configure List Values
        Right(kCmdTypeNames, &Handler::OnTypeNames, 29, &HasEntry<&E::m_setupItemListDialog>, true),
        Right(kCmdPriorityNames, &Handler::OnPriorityNames, 29,
              &HasEntry<&E::m_setupItemListDialog>, true),
        Right(kCmdSeverityNames, &Handler::OnSeverityNames, 29,
              &HasEntry<&E::m_setupItemListDialog>, true),
        Right(kCmdProductNames, &Handler::OnProductNames, 29, &HasEntry<&E::m_setupItemListDialog>,
              true),
        Right(kCmdComponentNames, &Handler::OnComponentNames, 29,
              &HasEntry<&E::m_setupItemListDialog>, true),
        Right(kCmdDispositionNames, &Handler::OnDispositionNames, 29,
              &HasEntry<&E::m_setupItemListDialog>, true),
        Right(kCmdReproducedNames, &Handler::OnReproducedNames, 29,
              &HasEntry<&E::m_setupItemListDialog>, true),
        Right(kCmdVersionNames, &Handler::OnVersionNames, 93, &HasEntry<&E::m_setupItemListDialog>,
              true),
        // ---- Tools
        Any(kCmdSCCIntegration, &Handler::OnSCCIntegration, {102, 103}, false,
            &HasEntry<&E::m_configureSCCISheet>),
        Own(kCmdChangePassword, &Handler::OnChangePassword, &Handler::OnUpdateChangePassword, false,
            &HasEntry<&E::m_setPasswordDialog>),
        Make(kCmdLocalOptions, &Handler::OnLocalOptions, Rule::kAlways, {}, false,
             &HasEntry<&E::m_machineOptionsSheet>),
        Project(kCmdUserOptions, &Handler::OnUserOptions, &HasEntry<&E::m_userOptionsSheet>),
        // ---- Window
        Project(kCmdCloseAll, &Handler::OnCloseAll),
    };
    return rows;
}

// Most rows lie in one short run of ids, found by index; the few others
// by a scan. The update pass asks for every command several times a second.
constexpr int32_t kDenseFirst = 32770;
// Both ends belong to the range, which gives 33080 - 32770 + 1 = 311 places.
constexpr int32_t kDenseLast = 33080;

// Returns null for an id without a row. The index is built at the first call, from the table that
// Rows keeps for the life of the program.
const Row* FindRow(int32_t id) {
    struct Index {
        std::vector<const Row*> dense;
        std::vector<const Row*> others;
    };
    static const Index index = [] {
        Index built;
        // A place left null is an id in the range that has no row.
        built.dense.resize(kDenseLast - kDenseFirst + 1, nullptr);
        for (const Row& row : Rows()) {
            if (row.id >= kDenseFirst && row.id <= kDenseLast) {
                // Id 32770 goes to place 0 and 32800 to place 30. Ids must be unique: a second row
                // with the same id would take the place of the first here.
                built.dense[row.id - kDenseFirst] = &row;
            } else {
                built.others.push_back(&row);
            }
        }
        return built;
    }();
    // An id in the range is settled by its place alone, null included; the scan is only for ids
    // outside it.
    if (id >= kDenseFirst && id <= kDenseLast) {
        return index.dense[id - kDenseFirst];
    }
    for (const Row* row : index.others) {
        if (row->id == id) {
            return row;
        }
    }
    return nullptr;
}

// The rights a row names, one of them or all as its rule asks.
bool RowRightsHeld(const Row& row, const CSecurity& security) {
    // IsCommandEnabled answers with a number, and anything but zero counts as held.
    const auto held = [&security](int16_t right) { return security.IsCommandEnabled(right) != 0; };
    const int16_t* end = row.rights + row.rightCount;
    // With {2, 121} under kAllOf both rights are needed; with {1, 2, 3, 4} under kAnyOf right 3
    // alone is enough. For an empty list all_of gives true and any_of false, so a caller with a
    // row that names no rights must look at rightCount first.
    return row.rule == Rule::kAllOf ? std::all_of(row.rights, end, held)
                                    : std::any_of(row.rights, end, held);
}

bool IsCustomFieldItem(int32_t id) {
    return id >= kCmdCustomFieldItemsFirst && id <= kCmdCustomFieldItemsLast;
}
bool IsEventFieldItem(int32_t id) {
    return id >= kCmdEventFieldItemsFirst && id <= kCmdEventFieldItemsLast;
}

// Shared by all handler objects, and not reset by SetDocument, so the number outlives the project
// it was typed in.
int32_t g_nLastGoToNumber = 0;

}  // namespace nb_command_handler

namespace nbch = nb_command_handler;

CNimbraCommandHandler::CNimbraCommandHandler() = default;

CNimbraCommandHandler::~CNimbraCommandHandler() {
    // Wait cursors still open are closed here, or the application would keep the wait cursor after
    // this object is gone. Each call lowers the count by one, so the loop ends: from 3, two calls
    // only count down and the third restores the cursor.
    while (m_nBusy > 0) {
        EndWaitCursor();
    }
}

// The application may be null: OnLocalOptions then turns to NBGetAppBase, and DialogParent to the
// active window.
void CNimbraCommandHandler::SetApp(CHVWinAppBase* app, CNBBackendServer* backend) {
    m_pApp = app;
    m_pBackend = backend;
}

// Takes up a new project, or none when the document is null. What was remembered for the last one
// is dropped before the new one is asked for anything.
void CNimbraCommandHandler::SetDocument(CDBDoc* document) {
    m_pDocument = document;
    // Counts each call, even one with the same pointer. A fetch queued earlier sees from it that
    // its document is no longer the current one, and ReadInputs passes it on, since a new document
    // could lie at an old address.
    ++m_nDocumentSerial;
    // The texts hold the field labels of the last project. Clearing the lookup pointer as well
    // leaves LabelText nothing old to compare with.
    m_labelTexts.clear();
    m_pLabelLookup = nullptr;
    ++m_nLabelSerial;
    m_bOwnRecordHeld = false;
    // A fetch still waiting in the queue finds this false and does nothing.
    m_bOwnRecordFetchQueued = false;
    if (document == nullptr) {
        // ReadInputs copies rights through this pointer whenever it is not null, so it must not
        // stay behind when the project is gone.
        m_pSecurity = nullptr;
        return;
    }
    // Fetched now, so that the update pass can answer for the password command from the cache.
    FetchOwnRecord();
}

void CNimbraCommandHandler::BeginWaitCursor() {
    // Calls may nest, and only the first one sets the cursor. Qt keeps override cursors on a
    // stack, so one set has to be matched by exactly one restore.
    if (m_nBusy++ == 0) {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    }
}

void CNimbraCommandHandler::EndWaitCursor() {
    // The first test lets a surplus call pass without effect; otherwise the count would fall below
    // zero and the next BeginWaitCursor would set no cursor.
    if (m_nBusy > 0 && --m_nBusy == 0) {
        QGuiApplication::restoreOverrideCursor();
    }
}

int32_t CNimbraCommandHandler::GetLastGoToNumber() {
    return nbch::g_nLastGoToNumber;
}

void CNimbraCommandHandler::SetLastGoToNumber(int32_t number) {
    nbch::g_nLastGoToNumber = number;
}

// ---- the route --------------------------------------------------------------

bool CNimbraCommandHandler::HasRight(int32_t right) const {
    // The project test comes first, because m_pSecurity is used right after it.
    return IsProjectOpen() && m_pSecurity->IsCommandEnabled(right) != 0;
}

// Fills the caller's rule for one row and returns whether the command is enabled. The order is
// fixed: rule, then entry test, then the result, then the text.
bool CNimbraCommandHandler::ApplyRow(const Row& row, CNBCommandRule& rule) {
    bool enabled = false;
    switch (row.rule) {
        case nbch::Rule::kNever:
            break;
        case nbch::Rule::kAlways:
            enabled = true;
            break;
        case nbch::Rule::kProject:
            // Asks only for a document, where the rules with rights ask IsProjectOpen.
            enabled = m_pDocument != nullptr;
            break;
        case nbch::Rule::kAnyOf:
        case nbch::Rule::kAllOf:
            enabled = IsProjectOpen() && nbch::RowRightsHeld(row, *m_pSecurity);
            break;
        case nbch::Rule::kOwn:
            (this->*row.update)(rule);
            // The row's handler leaves its answer in the caller's rule. It is read back here so
            // that the entry test below can still turn it off.
            enabled = rule.bEnabled;
            break;
    }
    // Asked last and only if the rule allowed the command, so it never enables anything by itself.
    if (enabled && row.entry != nullptr) {
        enabled = row.entry(NBGetDialogEntries());
    }
    // Written for every rule, so whatever the caller's rule held before does not matter.
    rule.bEnabled = enabled;
    // A disabled command gets its text too, since its menu item still shows the project's labels.
    if (row.labels) {
        rule.strText = LabelText(row.id);
    }
    return enabled;
}

// Returns the command's text with the project's field labels put in, made at the first request and
// kept by id. The reference points into m_labelTexts, which is emptied when the project or its
// lookup changes, so a caller who needs the text for longer must copy it.
const std::string& CNimbraCommandHandler::LabelText(int32_t id) {
    // A lookup fetched whole replaces the one the texts were made with.
    const CNBLookup* lookup = m_pDocument != nullptr ? m_pDocument->GetLookup() : nullptr;
    // Comparing pointers is enough to notice a replaced lookup. Without a document the lookup is
    // null, which counts as one more value to compare.
    if (lookup != m_pLabelLookup) {
        m_labelTexts.clear();
        m_pLabelLookup = lookup;
    }
    auto found = m_labelTexts.find(id);
    if (found == m_labelTexts.end()) {
        const NBCommand* command = NBFindCommand(id);
        // An id missing from the command table gives an empty text, and that is kept like the
        // others.
        CNBString text(command != nullptr ? command->text : "");
        ExpandDocFieldLabels(m_pDocument, text);
        found = m_labelTexts.emplace(id, text.GetText()).first;
    }
    return found->second;
}

// Collects the values that the answers of the update pass depend on, so that one pass can be
// compared with another without asking every row. A rule that starts to read something new needs
// that value added here, or a change in it would go unnoticed.
void CNimbraCommandHandler::ReadInputs(CNBCommandInputs& inputs) const {
    // Rights are counted from 1, so the array has one place more than there are commands.
    static_assert(std::tuple_size_v<decltype(inputs.rights)> == CSecurity::kCommandCount + 1);
    inputs.pDocument = m_pDocument;
    inputs.nDocumentSerial = m_nDocumentSerial;
    inputs.pSecurity = m_pSecurity;
    // Without security all rights read as zero, not as what the last pass left in the array.
    inputs.rights.fill(0);
    if (m_pSecurity != nullptr) {
        const uint8_t* rights = m_pSecurity->GetCommandRights();
        // Place 0 belongs to no right. It is left at zero, so that whatever lies there in the
        // source cannot make two passes look different.
        std::copy(rights + 1, rights + inputs.rights.size(), inputs.rights.begin() + 1);
    }
    const CNBDialogEntries& entries = NBGetDialogEntries();
    // The loop below only sets bits, so they must all start at zero.
    inputs.entries.fill(0);
    const std::vector<Row>& rows = nbch::Rows();
    inputs.nWindowSerial = NBGetWindowFactory().GetSerial();
    // A menu command and its toolbar button sit side by side and share
    // their test.
    bool held = false;
    for (size_t i = 0; i < rows.size(); ++i) {
        // Such a row keeps a zero bit. For a window test the serial read above tells of a change
        // instead.
        if (rows[i].entry == nullptr || rows[i].windowEntry) {
            continue;
        }
        // The last answer is used again when the row before has the same test, as with Find and
        // its button. A skipped row in between does no harm: it has another test or none, so the
        // next row asks anew.
        if (i == 0 || rows[i].entry != rows[i - 1].entry) {
            held = rows[i].entry(entries);
        }
        if (held) {
            // The row's position picks the word and the bit: row 70 is bit 6 of word 1.
            inputs.entries[i / 64] |= uint64_t{1} << (i % 64);
        }
    }
    // The field item commands have no row, so their dialog gets a value of its own.
    inputs.bFieldItemEntry = static_cast<bool>(entries.m_setupCustomDropDownItems);
    inputs.bFindFieldsHidden = FindFieldsHidden();
    inputs.bMailOn = IsMailOn();
    const CUserBase* me = OwnRecord();
    // 0 means no record in the cache, 1 a record whose password may not be changed, 2 one where it
    // may. A record dropped from the cache thus shows as a change, and the pass that follows can
    // queue the fetch.
    inputs.nOwnRecord = me == nullptr ? 0 : (MayChangePassword(me) ? 2 : 1);
    inputs.pLabelLookup = m_pDocument != nullptr ? m_pDocument->GetLookup() : nullptr;
    inputs.nLabelSerial = m_nLabelSerial;
}

// Looks at the rights alone, against the security given, without asking for an open project or a
// dialog. The answer is false for an id that has no row.
bool CNimbraCommandHandler::HoldsCommandRights(int32_t id, const CSecurity* security) {
    const Row* row = nbch::FindRow(id);
    if (row == nullptr || security == nullptr) {
        return false;
    }
    // Rows without rights of their own pass here, and these include the disabled kCmdRefresh as
    // well as kOwn rows such as kCmdFind, whose handlers ask for more.
    return row->rightCount == 0 || nbch::RowRightsHeld(*row, *security);
}

// The returned value says whether the id is known here, not whether the command is enabled; that
// is in the rule.
bool CNimbraCommandHandler::OnUpdateCommand(int32_t id, CNBCommandRule& rule) {
    if (const Row* row = nbch::FindRow(id)) {
        ApplyRow(*row, rule);
        return true;
    }
    if (nbch::IsCustomFieldItem(id) || nbch::IsEventFieldItem(id)) {
        // Both ranges need their right and the same dialog. The right differs: 29 for the custom
        // fields, 125 for the event fields.
        rule.bEnabled = HasRight(nbch::IsCustomFieldItem(id) ? nbch::kRightCustomFieldItems
                                                             : nbch::kRightEventFieldItems) &&
                        NBGetDialogEntries().m_setupCustomDropDownItems;
        return true;
    }
    return false;
}

// Returns true when the command belongs here, whether or not it ran.
bool CNimbraCommandHandler::OnCommand(int32_t id) {
    CNBCommandRule rule;
    if (const Row* row = nbch::FindRow(id)) {
        // Tested before the rule: a row without a command must come back as not handled, while a
        // disabled one counts as handled.
        if (row->command == nullptr) {
            return false;
        }
        // A disabled command is ours, but nothing runs (a key or a script
        // may reach it past its dimmed item).
        if (ApplyRow(*row, rule)) {
            (this->*row->command)();
        }
        return true;
    }
    if (nbch::IsCustomFieldItem(id) || nbch::IsEventFieldItem(id)) {
        // Asks the update branch again, so these commands too run only under the conditions that
        // enable them.
        if (OnUpdateCommand(id, rule) && rule.bEnabled) {
            if (nbch::IsCustomFieldItem(id)) {
                OnCustomFieldItems(id);
            } else {
                OnEventCustomFieldItems(id);
            }
        }
        return true;
    }
    return false;
}

QWidget* CNimbraCommandHandler::DialogParent() const {
    // A null application fails the cast as well and leads to the active window, which is null when
    // no window of the application has the focus.
    if (auto* app = dynamic_cast<CNimbraApp*>(m_pApp)) {
        return app->GetMainFrame();
    }
    return QApplication::activeWindow();
}

// ---- the rules that are more than rights -------------------------------------

bool CNimbraCommandHandler::FindFieldsHidden() const {
    // Without a document or a security list nothing counts as hidden, so this alone does not
    // disable Find.
    const CFieldSecurityList* fields =
        m_pDocument != nullptr ? m_pDocument->GetFieldSecurity() : nullptr;
    // All three fields have to be hidden. With 2 and 54 hidden and 87 visible there is still
    // something to search, and the answer is false.
    return fields != nullptr &&
           std::all_of(std::begin(nbch::kFindFields), std::end(nbch::kFindFields),
                       [fields](int32_t field) { return fields->IsFieldHidden(field); });
}

void CNimbraCommandHandler::OnUpdateFind(CNBCommandRule& rule) {
    rule.bEnabled = HasRight(nbch::kRightFind) && !FindFieldsHidden();
}

void CNimbraCommandHandler::OnUpdateNewReportOfRecords(CNBCommandRule& rule) {
    // A report of records needs the right to create it and something to report on. Rights 22 and
    // 57 together are enough; 22 alone is not.
    rule.bEnabled =
        HasRight(nbch::kRightNewReport) &&
        std::any_of(std::begin(nbch::kViewRecordRights), std::end(nbch::kViewRecordRights),
                    [this](int16_t right) { return HasRight(right); });
}

bool CNimbraCommandHandler::IsMailOn() const {
    const CNBLookup* lookup = m_pDocument != nullptr ? m_pDocument->GetLookup() : nullptr;
    const CNBDbOptions* options =
        m_pDocument != nullptr ? m_pDocument->GetProjectOptions() : nullptr;
    // Mail takes two settings: the server's mail set-up, known from the lookup, and the project's
    // own option. If either object is absent, mail counts as off.
    return lookup != nullptr && lookup->IsServerMailConfigured() && options != nullptr &&
           options->GetFlag(kOptMailEnabled);
}

void CNimbraCommandHandler::OnUpdateSendEmail(CNBCommandRule& rule) {
    // No right is asked for. IsMailOn is false without a document, which also keeps OnSendEmail
    // from running without one.
    rule.bEnabled = IsMailOn();
}

void CNimbraCommandHandler::OnUpdateChangePassword(CNBCommandRule& rule) {
    const CUserBase* me = OwnRecord();
    // Only the step from held to gone queues a fetch. The flag is lowered below in the same call,
    // so a record that can't be fetched is not asked for again at each pass.
    if (me == nullptr && m_bOwnRecordHeld) {
        // A change notice dropped it: fetched again, outside this pass.
        QueueOwnRecordFetch();
    }
    m_bOwnRecordHeld = me != nullptr;
    rule.bEnabled = MayChangePassword(me);
}

bool CNimbraCommandHandler::MayChangePassword(const CUserBase* me) {
    // A global user's password can't be changed from here, whatever the record itself allows.
    return me != nullptr && !me->IsGlobal() && me->CanChangePassword();
}

// ---- the person's own record -----------------------------------------------

const CUserBase* CNimbraCommandHandler::OwnRecord() const {
    // The record is looked up in the cache at each call and no request is sent. The pointer is the
    // cache's own and may not outlive the next change notice, so it must not be stored.
    if (m_pDocument == nullptr || m_pDocument->GetCache() == nullptr) {
        return nullptr;
    }
    // The cast gives null both when nothing is cached and when the item is not a user record.
    return dynamic_cast<const CUserBase*>(
        m_pDocument->FindCachedItem(kItemKindUser, m_pDocument->GetUserID()));
}

// Asks the server for the record of the logged-on user and puts it into the cache, where OwnRecord
// finds it. It sends a request, so the update pass reaches it only through the queue.
void CNimbraCommandHandler::FetchOwnRecord() {
    // Lowered first, so that a fetch still in the queue does nothing when its turn comes.
    m_bOwnRecordFetchQueued = false;
    if (m_pDocument == nullptr || m_pDocument->GetCache() == nullptr) {
        return;
    }
    CNBRequestGetItemToZaziz request;
    request.SetRecordKind(kItemKindUser);
    request.SetRecordId(m_pDocument->GetUserID());
    // The record is only read, so it is asked for without a lock.
    request.SetLock(false);
    std::unique_ptr<CNBRequest> response;
    if (m_pDocument->SendRequest(&request, response, {}, 0, true)) {
        auto* answer = dynamic_cast<CNBRequestGetItemToZazizResp*>(response.get());
        // A reply of another type, or one without an item, leaves the cache as it is.
        if (answer != nullptr && answer->m_item.IsOwned()) {
            // Release hands the item over, and the reply no longer owns it when it is destroyed at
            // the end.
            m_pDocument->StoreCachedItem(kItemKindUser, answer->m_item.Release());
        }
    }
    // Read back from the cache and not taken from the request's result, so a failure at any step
    // ends as not held and OnUpdateChangePassword does not queue again.
    m_bOwnRecordHeld = OwnRecord() != nullptr;
}

void CNimbraCommandHandler::QueueOwnRecordFetch() {
    // At most one fetch waits at a time, however many passes ask for it.
    if (m_bOwnRecordFetchQueued) {
        return;
    }
    m_bOwnRecordFetchQueued = true;
    // Kept by value in the queued call: if SetDocument runs before its turn, the numbers differ
    // and the fetch is dropped.
    const uint32_t serial = m_nDocumentSerial;
    // m_queue is the context of the call. Qt discards the call when that object is destroyed, and
    // as it is a member, the captured this can't be used after the handler is gone.
    QMetaObject::invokeMethod(
        &m_queue,
        [this, serial] {
            // Fetched by someone else meanwhile: a window may hold it.
            if (serial == m_nDocumentSerial && m_bOwnRecordFetchQueued) {
                // With the record back in the cache only the flags are put right and no request is
                // sent.
                if (OwnRecord() != nullptr) {
                    m_bOwnRecordFetchQueued = false;
                    m_bOwnRecordHeld = true;
                } else {
                    FetchOwnRecord();
                }
            }
        },
        Qt::QueuedConnection);
}

// ---- File ----------------------------------------------------------------------

void CNimbraCommandHandler::OnImportXML() {
    // The handlers from here on are reached through OnCommand. For this row the rule has already
    // asked for an open project and the entry test for the dialog, so neither is tested again.
    NBGetDialogEntries().m_importXMLDlg(*m_pDocument);
}

void CNimbraCommandHandler::OnImportText() {
    NBGetDialogEntries().m_importDlg(*m_pDocument);
}

void CNimbraCommandHandler::OnLoadFenlarkFiles() {
    // No dialog entry is used, and the row names none.
    m_pDocument->ImportFenlarkFiles();
}

void CNimbraCommandHandler::OnPerformServerImport() {
    m_pDocument->PerformServerImport();
}

void CNimbraCommandHandler::OnExportXML() {
    NBGetDialogEntries().m_exportXMLDlg(*m_pDocument);
}

void CNimbraCommandHandler::OnExportText() {
    // The export dialog is told which kind of record to export; from this command that is the
    // issues.
    NBGetDialogEntries().m_exportDlg(*m_pDocument, kItemKindDefect);
}

void CNimbraCommandHandler::OnBuildReleaseNotes() {
    NBGetDialogEntries().m_generateReleaseNotes(*m_pDocument);
}

// ---- Edit ----------------------------------------------------------------------

void CNimbraCommandHandler::OnFind() {
    // The document runs the search, but the row still waits for m_findDefectDlg and stays disabled
    // while that entry is not set.
    m_pDocument->QuickFind();
}

void CNimbraCommandHandler::OnAdvancedFind() {
    NBGetDialogEntries().m_openAdvancedFind(*m_pDocument);
}

void CNimbraCommandHandler::OnGoToNumber() {
    // Works on a copy that starts from the last number, so a cancelled dialog leaves the
    // remembered one as it was.
    int32_t number = nbch::g_nLastGoToNumber;
    if (!NBGetDialogEntries().m_gotoDefectNumberDlg(*m_pDocument, number)) {
        return;
    }
    // Stored before the search. With 120 remembered and 45 typed, 45 is offered the next time even
    // if no such issue is found.
    nbch::g_nLastGoToNumber = number;
    // A number not found: the document shows its text with its sound.
    m_pDocument->GoToIssue(number, GetGoToMode());
}

int32_t CNimbraCommandHandler::GetGoToMode() const {
    const CUserDisplaySettings* settings =
        m_pDocument != nullptr ? m_pDocument->GetUserDisplaySettings() : nullptr;
    // The whole condition comes before the question mark, so missing settings give view mode and
    // only a person whose double click edits gets edit mode.
    return settings != nullptr && settings->GetDoubleClickEdits() ? kItemModeEdit : kItemModeView;
}

// ---- View ----------------------------------------------------------------------

void CNimbraCommandHandler::OnDefectList() {
    // The menu command and the toolbar button have separate rows that lead to this one handler, as
    // do the list commands below.
    m_pDocument->ShowDefectList();
}

void CNimbraCommandHandler::OnWorkbook() {
    // The workbook is the list of tasks, which is why its rows wait for the task list window.
    m_pDocument->ShowTaskList();
}

void CNimbraCommandHandler::OnCustomerList() {
    m_pDocument->ShowCustomerList();
}

void CNimbraCommandHandler::OnUserList() {
    m_pDocument->ShowUserList();
}

void CNimbraCommandHandler::OnGroupList() {
    m_pDocument->ShowGroupList();
}

void CNimbraCommandHandler::OnTestConfigList() {
    m_pDocument->ShowTestConfigList();
}

void CNimbraCommandHandler::OnFilterList() {
    m_pDocument->ShowFilterList();
}

void CNimbraCommandHandler::OnReportList() {
    m_pDocument->ShowReportList();
}

void CNimbraCommandHandler::OnShowLoggedInUsers() {
    CActiveUsersDialog dialog(DialogParent());
    dialog.SetDocument(m_pDocument);
    // Seeing the list takes right 30, logging others out right 75. A person with the first alone
    // gets the dialog without the second, so the right has to be passed before the dialog runs.
    dialog.SetLogoutRight(HasRight(nbch::kRightLogOutOthers));
    NBRunModal(dialog);
}

void CNimbraCommandHandler::OnProjectInfo() {
    CProjectInfoDialog dialog(DialogParent());
    dialog.SetDocument(m_pDocument);
    dialog.DoModal();
}

// ---- Create --------------------------------------------------------------------

void CNimbraCommandHandler::OnNewDefect() {
    m_pDocument->NewDefect();
}

void CNimbraCommandHandler::OnNewTask() {
    m_pDocument->NewTask();
}

void CNimbraCommandHandler::OnNewCustomer() {
    m_pDocument->NewCustomer();
}

void CNimbraCommandHandler::OnNewUser() {
    m_pDocument->NewUser();
}

void CNimbraCommandHandler::OnNewGroup() {
    m_pDocument->NewGroup();
}

void CNimbraCommandHandler::OnNewTestConfig() {
    m_pDocument->NewTestConfig();
}

void CNimbraCommandHandler::OnNewFilter() {
    m_pDocument->NewFilter();
}

void CNimbraCommandHandler::OnNewDetailReport() {
    // The number is the report's type. The types do not follow the order of the commands: detail
    // is 1, list 3, distribution 2 and trend 4.
    m_pDocument->NewReport(1);
}

void CNimbraCommandHandler::OnNewListReport() {
    m_pDocument->NewReport(3);
}

void CNimbraCommandHandler::OnNewDistributionReport() {
    m_pDocument->NewReport(2);
}

void CNimbraCommandHandler::OnNewTrendReport() {
    m_pDocument->NewReport(4);
}

// ---- Activities, E-mail ----------------------------------------------------------

void CNimbraCommandHandler::OnAddLink() {
    m_pDocument->ShowLinkViewDialog(nullptr);
}

void CNimbraCommandHandler::OnSendEmail() {
    // Each element is a 32-bit integer. The dialog and the document are given the address of this
    // one array, so it is declared before the dialog and outlives it.
    CAdvDynamicArray recipients(sizeof(int32_t));
    CSendMailDlg dialog(DialogParent());
    dialog.SetTarget(m_pDocument, &recipients);
    // Anything but OK sends nothing. The subject and the message are read from the dialog after it
    // has closed but before it is destroyed.
    if (dialog.DoModal() == kIdOk) {
        m_pDocument->SendEmail(&recipients, dialog.GetSubject(), dialog.GetMessage());
    }
}

// ---- Tools ---------------------------------------------------------------------

void CNimbraCommandHandler::OnFieldRelationships() {
    NBGetDialogEntries().m_fieldRelationshipsDlg(*m_pDocument);
}

void CNimbraCommandHandler::OnCustomFields() {
    // Goes through the document, while the row's test still asks the dialog table for
    // m_customFieldsDialog.
    m_pDocument->EditCustomFields();
}

void CNimbraCommandHandler::OnRequiredFields() {
    NBGetDialogEntries().m_requiredDlg(*m_pDocument);
}

void CNimbraCommandHandler::OnRenameFieldLabels() {
    NBGetDialogEntries().m_editFieldLabelsDlg(*m_pDocument);
}

void CNimbraCommandHandler::OnWorkflow() {
    m_pDocument->ConfigureWorkflow();
}

void CNimbraCommandHandler::OnAutoAssignRules() {
    // This row and the notification rules row wait for the same dialog entry; the document's two
    // methods keep the two sets of rules apart.
    m_pDocument->EditAutoAssignRules();
}

void CNimbraCommandHandler::OnNotificationRules() {
    m_pDocument->EditNotificationRules();
}

void CNimbraCommandHandler::OnLinkDefinitions() {
    m_pDocument->ConfigureLinkDefinitions();
}

void CNimbraCommandHandler::OnNotificationHyperlinks() {
    m_pDocument->EditHyperlinks();
}

void CNimbraCommandHandler::OnEmailTemplates() {
    NBGetDialogEntries().m_editEmailTemplates(*m_pDocument);
}

void CNimbraCommandHandler::OnDeleteHistory() {
    NBGetDialogEntries().m_deleteDefectHistoryDlg(*m_pDocument);
}

void CNimbraCommandHandler::OnCustomizeFenlark() {
    NBGetDialogEntries().m_customizeFenlarkDlg(*m_pDocument);
}

void CNimbraCommandHandler::OnCustomizePalmFenlark() {
    NBGetDialogEntries().m_customizePalmFenlarkDlg(*m_pDocument);
}

void CNimbraCommandHandler::OnProjectOptions() {
    NBGetDialogEntries().m_dbOptionsSheet(*m_pDocument);
}

void CNimbraCommandHandler::RunListValues(int32_t listCode) {
    // One dialog serves all the list value commands, and the code tells it which list to edit. A
    // new list needs a row, a handler and its own code.
    NBGetDialogEntries().m_setupItemListDialog(*m_pDocument, listCode);
}

void CNimbraCommandHandler::OnTypeNames() {
    RunListValues(NBKindCode("type"));
}

void CNimbraCommandHandler::OnPriorityNames() {
    RunListValues(NBKindCode("prio"));
}

void CNimbraCommandHandler::OnSeverityNames() {
    RunListValues(NBKindCode("sevr"));
}

void CNimbraCommandHandler::OnProductNames() {
    RunListValues(NBKindCode("prod"));
}

void CNimbraCommandHandler::OnComponentNames() {
    RunListValues(NBKindCode("comp"));
}

void CNimbraCommandHandler::OnDispositionNames() {
    // The code for this list does not resemble the command's name, so it can't be worked out from
    // the handlers around it.
    RunListValues(NBKindCode("usta"));
}

void CNimbraCommandHandler::OnReproducedNames() {
    RunListValues(NBKindCode("rpro"));
}

void CNimbraCommandHandler::OnVersionNames() {
    // This row asks for right 93, where the other list value rows ask for 29.
    RunListValues(NBKindCode("vrsn"));
}

void CNimbraCommandHandler::OnCustomFieldItems(int32_t id) {
    // The id itself is passed on, as one handler serves the whole range and only the id tells its
    // commands apart.
    m_pDocument->EditCustomFieldItems(id);
}

void CNimbraCommandHandler::OnEventCustomFieldItems(int32_t id) {
    m_pDocument->EditEventCustomFieldItems(id);
}

void CNimbraCommandHandler::OnSCCIntegration() {
    NBGetDialogEntries().m_configureSCCISheet(*m_pDocument);
}

void CNimbraCommandHandler::OnChangePassword() {
    // A copy: a change notice may drop the cache's record while the
    // dialog runs.
    if (const CUserBase* me = OwnRecord()) {
        // The dialog works on the copy alone, which lives until the call returns. With no record
        // in the cache nothing opens.
        const std::unique_ptr<CUserBase> copy = me->CreateCopy();
        NBGetDialogEntries().m_setPasswordDialog(*m_pDocument, *copy);
    }
}

void CNimbraCommandHandler::OnLocalOptions() {
    // The application given to SetApp comes first, the global one is the fallback, and with
    // neither the command does nothing.
    CHVWinAppBase* app = m_pApp != nullptr ? m_pApp : NBGetAppBase();
    if (app != nullptr) {
        // The document goes in as a pointer and not as a reference, because this command is also
        // enabled without a project and the pointer may then be null.
        NBGetDialogEntries().m_machineOptionsSheet(m_pDocument, app->GetPrefs().GetLocalOptions());
    }
}

void CNimbraCommandHandler::OnUserOptions() {
    NBGetDialogEntries().m_userOptionsSheet(*m_pDocument);
}

// ---- Window --------------------------------------------------------------------

void CNimbraCommandHandler::OnCloseAll() {
    // The row makes sure of the document but not of its window manager, so that one is tested
    // here.
    if (CWindowManager* windows = m_pDocument->GetWindowManager()) {
        windows->CloseAllWindows();
    }
}

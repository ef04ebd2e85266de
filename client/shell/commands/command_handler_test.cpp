// The command handler over a project document whose rights, field security,
// lookup and own user record the test sets: the enabling table, every dialog
// entry present and absent, the labels and their cache, the custom-field
// ranges, Go To, and the commands that run the shell's own dialogs.

#include "client/shell/commands/command_handler.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QToolBar>

#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "client/shell/app/nimbra_app.h"
#include "client/shell/base/desktop_seam_recorder.h"
#include "client/shell/client_cache.h"
#include "client/shell/commands/dialog_entries.h"
#include "client/shell/db_doc.h"
#include "client/shell/dialogs/active_users_dialog.h"
#include "client/shell/frame/command_table.h"
#include "client/shell/frame/main_frame.h"
#include "client/shell/project_info_dialog.h"
#include "client/widgets/message_box_recorder.h"
#include "common/adv_dynamic_array.h"
#include "common/wire/backend.h"
#include "messages/session/logon_messages.h"
#include "model/fields/field_display_name.h"
#include "model/fields/field_security.h"
#include "model/items/change_notification.h"
#include "model/items/security.h"
#include "model/lookup/lookup_test_support.h"
#include "model/lookup/nb_lookup.h"
#include "model/options/db_options.h"
#include "model/users/display_settings.h"
#include "model/users/user.h"
#include "tests/support/dialog_entry_fakes.h"
#include "tests/support/headless_client.h"
#include "tests/support/hostile_input_probes.h"
#include "tests/support/scripted_modal_runner.h"
#include "tests/support/temp_folder.h"

namespace nb_command_handler_test {

// The logon and the cached user record must carry the same id, or the handler would not find the
// person's own record. The password fake prints it, hence "password 4".
constexpr int32_t kUserId = 4;
using E = CNBDialogEntries;

// Every entry a fake; those the handler runs itself note their name (and
// their argument where one tells).
void FillEntries(std::vector<std::string>& calls) {
    // The general fakes come first; the assignments below then replace those whose calls the tests
    // read back.
    NBFillDialogEntryFakes();
    E& e = NBGetDialogEntries();
    // The lambda holds a reference to the caller's vector, and the entries below copy that lambda.
    // The vector must therefore outlive the entries, which is why the fixture empties them in its
    // destructor, while m_calls still lives.
    auto note = [&calls](const char* name) { calls.emplace_back(name); };
    e.m_importXMLDlg = [=](CDBDoc&) { note("importXML"); };
    e.m_importDlg = [=](CDBDoc&) { note("import"); };
    e.m_exportXMLDlg = [=](CDBDoc&) { note("exportXML"); };
    // The kind is noted as a plain decimal number, so a test can tell which export was asked for
    // and not just that one ran.
    e.m_exportDlg = [&calls](CDBDoc&, int32_t kind) {
        calls.push_back("export " + std::to_string(kind));
    };
    e.m_generateReleaseNotes = [=](CDBDoc&) { note("releaseNotes"); };
    e.m_openAdvancedFind = [=](CDBDoc&) { note("advancedFind"); };
    // Answers false, which counts as cancelled, so the command ends at the dialog and the last
    // number stays as it was. The Go To test puts its own fake here to give answers.
    e.m_gotoDefectNumberDlg = [=](CDBDoc&, int32_t&) {
        note("goto");
        return false;
    };
    e.m_fieldRelationshipsDlg = [=](CDBDoc&) { note("fieldRelationships"); };
    e.m_requiredDlg = [=](CDBDoc&) { note("required"); };
    e.m_editFieldLabelsDlg = [=](CDBDoc&) { note("fieldLabels"); };
    e.m_editEmailTemplates = [=](CDBDoc&) { note("emailTemplates"); };
    e.m_deleteDefectHistoryDlg = [=](CDBDoc&) { note("deleteHistory"); };
    e.m_customizeFenlarkDlg = [=](CDBDoc&) { note("customizeFenlark"); };
    e.m_customizePalmFenlarkDlg = [=](CDBDoc&) { note("customizePalm"); };
    e.m_dbOptionsSheet = [=](CDBDoc&) { note("projectOptions"); };
    e.m_setupItemListDialog = [&calls](CDBDoc&, int32_t code) {
        // Takes the list code apart into its four characters, highest byte first: 0x74797065
        // becomes 't', 'y', 'p', 'e' and is noted as "list type". The closing 0 ends the string.
        const char letters[5] = {static_cast<char>(code >> 24), static_cast<char>(code >> 16),
                                 static_cast<char>(code >> 8), static_cast<char>(code), 0};
        calls.push_back(std::string("list ") + letters);
    };
    e.m_configureSCCISheet = [=](CDBDoc&) { note("scc"); };
    // Noting the record's id shows that the handler passed the person's own record and not just
    // some user.
    e.m_setPasswordDialog = [&calls](CDBDoc&, const CUserBase& user) {
        calls.push_back("password " + std::to_string(user.GetRecordID()));
    };
    // This entry takes a pointer where the others take a reference, because the local options also
    // open without a project. The two texts tell the cases apart.
    e.m_machineOptionsSheet = [&calls](CDBDoc* document, CLocalOptions&) {
        calls.push_back(document != nullptr ? "localOptions project" : "localOptions none");
    };
    e.m_userOptionsSheet = [=](CDBDoc&) { note("userOptions"); };
}

// What the project gives: the granted rights (all when not given), the
// issue fields the group hides, the mail flags.
struct Project {
    // Read only when allRights is false. A default Project thus grants everything, while an empty
    // list with allRights false grants nothing.
    std::vector<int16_t> granted;
    bool allRights = true;
    std::vector<int32_t> hiddenFields;
    bool smtp = false;
    bool mailOption = false;
    bool doubleClickEdits = false;
};

// Builds a project with exactly these rights. Only({}) denies all of them, which differs from a
// default Project; commands still enabled under it need an open project but no right.
Project Only(std::vector<int16_t> granted) {
    Project project;
    project.granted = std::move(granted);
    project.allRights = false;
    return project;
}

// Drives one handler over a document that Open builds from a made-up logon. A test opens a
// project, may put the own record in the cache, then asks Rule or Enabled, or runs OnCommand and
// reads m_calls. The backend is null, so whatever needs a server ends without one.
class CommandHandlerTest : public ::testing::Test {
protected:
    CommandHandlerTest() : m_app(m_prefs.Root()) {
        FillEntries(m_calls);
        m_handler.SetApp(&m_app, nullptr);
    }
    ~CommandHandlerTest() override {
        // The handler lets go of the document while both still exist.
        m_handler.SetDocument(nullptr);
        // The entries are shared by the whole process and refer to this fixture's m_calls, so they
        // must not survive it.
        NBClearDialogEntryFakes();
    }

    // Replaces the open project with a fresh one, so a test can call it once per table row.
    // Nothing cached in the previous document carries over, the own record included.
    void Open(const Project& project = {}) {
        // The assignment on the next line destroys the previous document, so the handler must drop
        // its pointer first.
        m_handler.SetDocument(nullptr);
        m_document = std::make_unique<CDBDoc>();
        CNBRequestLogonResp logon;
        logon.m_nUserId = kUserId;
        CNBLookup& lookup = logon.m_lookup.Make();
        lookup.SetSmtpConfigured(project.smtp);
        // Server mail sits in the lookup and the project's mail option in the options; they are
        // set apart so a test can give one without the other.
        logon.m_options.Make().SetFlag(kOptMailEnabled, project.mailOption);
        logon.m_displaySettings.Make().SetDoubleClickEdits(project.doubleClickEdits);
        CAdvDynamicArray& denied = logon.m_deniedCommands.Make(4);
        if (!project.allRights) {
            const std::set<int16_t> granted(project.granted.begin(), project.granted.end());
            // The logon lists denied rights, so the granted set is turned round: Only({2, 121})
            // denies every number from 1 to kCommandCount except those two. The loop starts at 1
            // because right 0 counts as granted and stands for "no right needed".
            for (int32_t right = 1; right <= CSecurity::kCommandCount; ++right) {
                if (granted.count(static_cast<int16_t>(right)) == 0) {
                    denied.AddUnique(right);
                }
            }
        }
        CFieldSecurityList& fields = logon.m_fieldSecurity.Make();
        for (const int32_t field : project.hiddenFields) {
            fields.SetAccessLevel(field, kFieldSecurityEdit, kFieldAccessHidden);
        }
        // These two lists are made but left empty, so no event and no global right is denied.
        logon.m_deniedEvents.Make(4);
        logon.m_deniedGlobalRights.Make(4);
        // A failed ASSERT in a helper leaves just the helper, and the test goes on. The handler
        // then still has a null document, so its project commands read as disabled.
        ASSERT_TRUE(m_document->OpenDocument(1, logon, nullptr));
        // The rules count a project as open only when both the document and the security object
        // are set, so both calls are needed.
        m_handler.SetDocument(m_document.get());
        m_handler.SetSecurity(m_document->GetSecurity());
    }
    // The person's own record in the cache.
    void HoldOwnRecord(bool global, bool canChange) {
        // Needs an open project, since the record goes into that document's cache. Storing it here
        // stands in for the fetch, which finds nothing without a server.
        auto me = std::make_unique<CUser>();
        me->SetRecordID(kUserId);
        me->SetGlobal(global);
        me->SetCanChangePassword(canChange);
        // The cache takes the record over; a test that wants other flags stores a new one.
        m_document->StoreCachedItem(kItemKindUser, std::move(me));
    }
    // Null: the handler does not take the id.
    std::unique_ptr<CNBCommandRule> Rule(int32_t id) {
        // The rule is returned through a pointer so that "not taken" (null) stays distinct from
        // "taken but disabled" (a rule with bEnabled false).
        auto rule = std::make_unique<CNBCommandRule>();
        return m_handler.OnUpdateCommand(id, *rule) ? std::move(rule) : nullptr;
    }
    // False both for a disabled command and for one the handler declines. Tests that care about
    // the difference call Rule instead.
    bool Enabled(int32_t id) {
        std::unique_ptr<CNBCommandRule> rule = Rule(id);
        return rule != nullptr && rule->bEnabled;
    }
    // Every id of the table the handler takes.
    std::vector<int32_t> HandledIds() {
        // Walks the command table, so ids outside it do not turn up here; the custom-field ranges
        // are therefore asked for separately.
        std::vector<int32_t> ids;
        for (const NBCommand& command : NBCommands()) {
            if (Rule(command.id) != nullptr) {
                ids.push_back(command.id);
            }
        }
        return ids;
    }

    // Declared before m_app, whose constructor reads the folder's root.
    NBTempFolder m_prefs;
    CNBHeadlessClient m_app;
    CNBMessageBoxRecorder m_boxes;
    CNBDesktopRecorder m_desktop;
    std::vector<std::string> m_calls;
    std::unique_ptr<CDBDoc> m_document;
    // Declared last, so it is destroyed first, before the document and the application it points
    // to.
    CNimbraCommandHandler m_handler;
};

TEST_F(CommandHandlerTest, WithoutAProjectOnlyLocalOptionsIsEnabled) {
    const std::vector<int32_t> ids = HandledIds();
    // A lower bound, so the loop below cannot pass merely because the handler took few commands or
    // none.
    EXPECT_GE(ids.size(), 74u);
    for (const int32_t id : ids) {
        SCOPED_TRACE(id);
        // Checks both directions at once: the local options must be enabled, and each other
        // handled command must be disabled.
        EXPECT_EQ(Enabled(id), id == kCmdLocalOptions);
    }
    for (const int32_t id : {kCmdCustomFieldItemsFirst + 1, kCmdEventFieldItemsFirst + 1}) {
        EXPECT_FALSE(Enabled(id)) << id;
    }
    // The frame's and the application's own are not the handler's.
    for (const int32_t id :
         std::vector<int32_t>{kCmdConnectToServer, kCmdExit, kCmdEventToolbar, kCmdEditCopy}) {
        // Null and not just disabled: a declined command is left for others to answer.
        EXPECT_EQ(Rule(id), nullptr) << id;
    }
    // Runs with no document, so the options sheet gets a null pointer and its fake notes "none".
    EXPECT_TRUE(m_handler.OnCommand(kCmdLocalOptions));
    EXPECT_EQ(m_calls, std::vector<std::string>{"localOptions none"});
    m_calls.clear();
    // A disabled command is taken and does nothing.
    EXPECT_TRUE(m_handler.OnCommand(kCmdImportXML));
    // OnCommand tests the rule itself before acting, so a caller that skipped the update pass
    // still cannot start a disabled command.
    EXPECT_TRUE(m_calls.empty());
}

// The dialog entries are all filled here, so apart from the last four rows the rights alone
// decide. Rows come in pairs where a near neighbour could be confused: right 106 enables the XML
// import and 71 does not, while 71 enables the text import.
TEST_F(CommandHandlerTest, TheRightsTable) {
    const struct {
        int32_t id;
        Project project;
        bool enabled;
    } kCases[] = {
        {kCmdImportXML, Only({106}), true},
        {kCmdImportXML, Only({71}), false},
        {kCmdImportText, Only({71}), true},
        {kCmdLoadFenlarkFiles, Only({1}), true},
        {kCmdPerformServerImport, Only({2}), false},
        {kCmdExportXML, Only({107}), true},
        {kCmdExportText, Only({72}), true},
        // Both rights, not one.
        {kCmdBuildReleaseNotes, Only({2}), false},
        {kCmdBuildReleaseNotes, Only({121}), false},
        {kCmdBuildReleaseNotes, Only({2, 121}), true},
        // Any of 1-4 opens the list and the advanced find.
        {kCmdDefectList, Only({4}), true},
        {kCmdDefectListButton, Only({3}), true},
        {kCmdDefectList, Only({5, 6, 7, 8}), false},
        {kCmdAdvancedFind, Only({1}), true},
        {kCmdAdvancedFindButton, Only({5}), false},
        {kCmdGoToNumber, Only({2}), true},
        {kCmdGoToNumber, Only({1, 3, 4}), false},
        {kCmdWorkbook, Only({45}), true},
        {kCmdCustomerListButton, Only({59}), true},
        {kCmdUserList, Only({8}), true},
        {kCmdGroupListButton, Only({12}), true},
        {kCmdTestConfigList, Only({17}), true},
        {kCmdTestConfigList, Only({13}), false},
        // Right 21 alone is enough for the filter list.
        {kCmdFilterList, Only({21}), true},
        {kCmdFilterListButton, Only({85}), true},
        {kCmdFilterList, Only({22}), false},
        {kCmdReportList, Only({90}), true},
        {kCmdShowLoggedInUsers, Only({30}), true},
        {kCmdShowLoggedInUsers, Only({75}), false},
        {kCmdProjectInfo, Only({}), true},
        {kCmdCloseAll, Only({}), true},
        {kCmdUserOptions, Only({}), true},
        {kCmdCustomizeFenlark, Only({}), true},
        {kCmdNewDefect, Only({1}), true},
        {kCmdNewTask, Only({42}), true},
        {kCmdNewCustomer, Only({56}), true},
        {kCmdNewUser, Only({5}), true},
        {kCmdNewGroup, Only({9}), true},
        {kCmdNewTestConfig, Only({14}), true},
        {kCmdNewFilter, Only({18}), true},
        {kCmdNewFilter, Only({19}), false},
        // A detail or list report needs a kind the person may view.
        {kCmdNewDetailReport, Only({22}), false},
        {kCmdNewDetailReport, Only({22, 57}), true},
        {kCmdNewListReport, Only({22, 15}), true},
        {kCmdNewListReport, Only({2}), false},
        {kCmdNewDistributionReport, Only({22}), true},
        {kCmdNewTrendReport, Only({22}), true},
        {kCmdAddLink, Only({138}), true},
        {kCmdFieldRelationships, Only({105}), true},
        {kCmdCustomFields, Only({29}), true},
        {kCmdRequiredFields, Only({119}), true},
        {kCmdRenameFieldLabels, Only({118}), true},
        {kCmdWorkflow, Only({125}), true},
        {kCmdAutoAssignRules, Only({123}), true},
        {kCmdNotificationRules, Only({126}), true},
        {kCmdLinkDefinitions, Only({136}), true},
        {kCmdNotificationHyperlinks, Only({75}), true},
        {kCmdEmailTemplates, Only({120}), true},
        {kCmdDeleteHistory, Only({108}), true},
        {kCmdProjectOptions, Only({28}), true},
        {kCmdProjectOptions, Only({29}), false},
        {kCmdTypeNames, Only({29}), true},
        {kCmdReproducedNames, Only({29}), true},
        // Versions have a right of their own.
        {kCmdVersionNames, Only({29}), false},
        {kCmdVersionNames, Only({93}), true},
        {kCmdSCCIntegration, Only({103}), true},
        {kCmdSCCIntegration, Only({102}), true},
        {kCmdSCCIntegration, Only({101}), false},
        {kCmdCustomFieldItemsFirst + 1, Only({29}), true},
        {kCmdCustomFieldItemsLast, Only({125}), false},
        {kCmdEventFieldItemsFirst + 1, Only({125}), true},
        {kCmdEventFieldItemsLast, Only({29}), false},
        // Always disabled here, whatever the rights.
        {kCmdRefresh, {}, false},
        {kCmdAssignNumbers, {}, false},
        {kCmdRenumber, {}, false},
        {kCmdDiagramLinks, {}, false},
    };
    for (const auto& c : kCases) {
        // Several rows share an id, so the trace names the command; the rights in question have to
        // be looked up in the table.
        SCOPED_TRACE(c.id);
        // Each row gets a new document, so the rights of the previous row cannot leak into it.
        Open(c.project);
        EXPECT_EQ(Enabled(c.id), c.enabled);
    }
}

// Find searches fields 2, 54 and 87 and is disabled once the group hides all three. Hiding 2 and
// 54 still leaves 87 in sight, so the command stays enabled. Right 2 is needed as well; 1, 3 and 4
// do not replace it, though they do open the list.
TEST_F(CommandHandlerTest, FindNeedsRightTwoAndOneSearchedFieldInSight) {
    const struct {
        Project project;
        bool enabled;
    } kCases[] = {
        {Only({2}), true},
        {Only({1, 3, 4}), false},
        {[] {
             // The row needs a Project with both rights and hidden fields. Only sets just the
             // rights, so a lambda called on the spot adds the rest.
             Project p = Only({2});
             p.hiddenFields = {2, 54};
             return p;
         }(),
         true},
        {[] {
             Project p = Only({2});
             p.hiddenFields = {2, 54, 87};
             return p;
         }(),
         false},
    };
    for (const auto& c : kCases) {
        Open(c.project);
        EXPECT_EQ(Enabled(kCmdFind), c.enabled);
        // The toolbar button has an id of its own and must follow the same rule as the menu item.
        EXPECT_EQ(Enabled(kCmdFindButton), c.enabled);
    }
}

// The default project grants every right, so the two mail flags decide alone, and both must be
// set.
TEST_F(CommandHandlerTest, SendEmailNeedsServerMailAndTheProjectsMailOption) {
    const struct {
        bool smtp;
        bool option;
        bool enabled;
    } kCases[] = {{true, true, true}, {false, true, false}, {true, false, false}};
    for (const auto& c : kCases) {
        Project project;
        project.smtp = c.smtp;
        project.mailOption = c.option;
        Open(project);
        EXPECT_EQ(Enabled(kCmdSendEmail), c.enabled) << c.smtp << c.option;
    }
}

// The rule needs the record in the cache, not global, and with the right to change the password.
// Each of the first three rows breaks one of these conditions; the last meets them all.
TEST_F(CommandHandlerTest, ChangePasswordReadsTheOwnRecordFromTheCache) {
    const struct {
        bool held;
        bool global;
        bool canChange;
        bool enabled;
    } kCases[] = {
        {false, false, true, false},
        {true, true, true, false},
        {true, false, false, false},
        {true, false, true, true},
    };
    for (const auto& c : kCases) {
        // The new document starts with an empty cache, so a row with held false really has no
        // record, even after a row that stored one.
        Open();
        if (c.held) {
            HoldOwnRecord(c.global, c.canChange);
        }
        EXPECT_EQ(Enabled(kCmdChangePassword), c.enabled) << c.held << c.global << c.canChange;
    }
    // Goes on with the project of the last row, where the record is held and the command is
    // enabled.
    m_calls.clear();
    EXPECT_TRUE(m_handler.OnCommand(kCmdChangePassword));
    EXPECT_EQ(m_calls, std::vector<std::string>{"password 4"});

    // A change notice drops the record: disabled until it is fetched anew
    // (without a server the fetch finds nothing).
    CChangeNotificationList changes;
    // The notice names the person's own user record, which makes the cache drop it. Asking the
    // rule right afterwards must give "disabled", not the earlier answer.
    changes.AddNotification(kUserId, kItemKindUser, kChangeChanged);
    m_document->GetCache()->ApplyChangeNotifications(changes);
    EXPECT_FALSE(Enabled(kCmdChangePassword));
    // Gives the event loop a turn, in which a fetch queued by the drop can run. With no backend it
    // brings no record, so the command stays disabled.
    QApplication::processEvents();
    EXPECT_FALSE(Enabled(kCmdChangePassword));
    EXPECT_TRUE(m_boxes.Texts().empty()) << "the fetch is quiet";
}

// Shows for one command after another that it depends on its own dialog entry: with the entry it
// is enabled and runs, without it it is disabled and runs nothing. Rights, project and own record
// stay the same throughout, so the entry is the sole difference.
TEST_F(CommandHandlerTest, EveryDialogEntryPresentAndAbsent) {
    // Several commands share one entry, as the value lists do. For these the expected call also
    // checks the list code passed, so "list prio" and "list sevr" cannot be swapped unnoticed.
    const struct {
        int32_t id;
        std::function<void(E&)> clear;
        const char* call;  // what the command runs; null: the document's operation
    } kCases[] = {
        {kCmdImportXML, [](E& e) { e.m_importXMLDlg = nullptr; }, "importXML"},
        {kCmdImportText, [](E& e) { e.m_importDlg = nullptr; }, "import"},
        {kCmdExportXML, [](E& e) { e.m_exportXMLDlg = nullptr; }, "exportXML"},
        {kCmdExportText, [](E& e) { e.m_exportDlg = nullptr; }, "export 1684431732"},
        {kCmdBuildReleaseNotes, [](E& e) { e.m_generateReleaseNotes = nullptr; }, "releaseNotes"},
        {kCmdFind, [](E& e) { e.m_findDefectDlg = nullptr; }, nullptr},
        {kCmdFindButton, [](E& e) { e.m_findDefectDlg = nullptr; }, nullptr},
        {kCmdAdvancedFind, [](E& e) { e.m_openAdvancedFind = nullptr; }, "advancedFind"},
        {kCmdAdvancedFindButton, [](E& e) { e.m_openAdvancedFind = nullptr; }, "advancedFind"},
        {kCmdGoToNumber, [](E& e) { e.m_gotoDefectNumberDlg = nullptr; }, "goto"},
        {kCmdAddLink, [](E& e) { e.m_linkViewDlg = nullptr; }, nullptr},
        {kCmdFieldRelationships, [](E& e) { e.m_fieldRelationshipsDlg = nullptr; },
         "fieldRelationships"},
        {kCmdCustomFields, [](E& e) { e.m_customFieldsDialog = nullptr; }, nullptr},
        {kCmdRequiredFields, [](E& e) { e.m_requiredDlg = nullptr; }, "required"},
        {kCmdRenameFieldLabels, [](E& e) { e.m_editFieldLabelsDlg = nullptr; }, "fieldLabels"},
        {kCmdWorkflow, [](E& e) { e.m_configWorkflowDlg = nullptr; }, nullptr},
        {kCmdAutoAssignRules, [](E& e) { e.m_configRulesMainDlg = nullptr; }, nullptr},
        {kCmdNotificationRules, [](E& e) { e.m_configRulesMainDlg = nullptr; }, nullptr},
        {kCmdLinkDefinitions, [](E& e) { e.m_configLinkDefinitionDlg = nullptr; }, nullptr},
        {kCmdNotificationHyperlinks, [](E& e) { e.m_editHyperlinkListDlg = nullptr; }, nullptr},
        {kCmdEmailTemplates, [](E& e) { e.m_editEmailTemplates = nullptr; }, "emailTemplates"},
        {kCmdDeleteHistory, [](E& e) { e.m_deleteDefectHistoryDlg = nullptr; }, "deleteHistory"},
        {kCmdCustomizeFenlark, [](E& e) { e.m_customizeFenlarkDlg = nullptr; }, "customizeFenlark"},
        {kCmdCustomizePalmFenlark, [](E& e) { e.m_customizePalmFenlarkDlg = nullptr; },
         "customizePalm"},
        {kCmdProjectOptions, [](E& e) { e.m_dbOptionsSheet = nullptr; }, "projectOptions"},
        {kCmdTypeNames, [](E& e) { e.m_setupItemListDialog = nullptr; }, "list type"},
        {kCmdPriorityNames, [](E& e) { e.m_setupItemListDialog = nullptr; }, "list prio"},
        {kCmdSeverityNames, [](E& e) { e.m_setupItemListDialog = nullptr; }, "list sevr"},
        {kCmdProductNames, [](E& e) { e.m_setupItemListDialog = nullptr; }, "list prod"},
        {kCmdComponentNames, [](E& e) { e.m_setupItemListDialog = nullptr; }, "list comp"},
        {kCmdDispositionNames, [](E& e) { e.m_setupItemListDialog = nullptr; }, "list usta"},
        {kCmdReproducedNames, [](E& e) { e.m_setupItemListDialog = nullptr; }, "list rpro"},
        {kCmdVersionNames, [](E& e) { e.m_setupItemListDialog = nullptr; }, "list vrsn"},
        {kCmdCustomFieldItemsFirst + 1, [](E& e) { e.m_setupCustomDropDownItems = nullptr; },
         nullptr},
        {kCmdEventFieldItemsFirst + 1, [](E& e) { e.m_setupCustomDropDownItems = nullptr; },
         nullptr},
        {kCmdSCCIntegration, [](E& e) { e.m_configureSCCISheet = nullptr; }, "scc"},
        {kCmdChangePassword, [](E& e) { e.m_setPasswordDialog = nullptr; }, "password 4"},
        {kCmdLocalOptions, [](E& e) { e.m_machineOptionsSheet = nullptr; }, "localOptions project"},
        {kCmdUserOptions, [](E& e) { e.m_userOptionsSheet = nullptr; }, "userOptions"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.id);
        // The previous row emptied an entry that this row may need, so they are all filled again
        // first.
        FillEntries(m_calls);
        Open();
        // Needed by the Change Password row, which would be disabled without it.
        HoldOwnRecord(false, true);
        m_calls.clear();
        EXPECT_TRUE(Enabled(c.id));
        EXPECT_TRUE(m_handler.OnCommand(c.id));
        // Compares the whole list, so a second call would fail too. A row with a null call expects
        // an empty list, which shows that none of the noting fakes ran.
        EXPECT_EQ(m_calls, c.call != nullptr ? std::vector<std::string>{c.call}
                                             : std::vector<std::string>{});
        // Only the entry changes; the project stays open, so the rule must read the entry afresh
        // and not remember that it was there.
        c.clear(NBGetDialogEntries());
        m_calls.clear();
        EXPECT_FALSE(Enabled(c.id));
        EXPECT_TRUE(m_handler.OnCommand(c.id)) << "taken, and nothing runs";
        EXPECT_TRUE(m_calls.empty());
    }
}

TEST_F(CommandHandlerTest, ListAndRecordCommandsWaitForTheirWindows) {
    Open();
    // Go To is in this list although it has a dialog entry of its own: after the number is entered
    // it has a record window to open, so it needs both.
    const int32_t kWindowCommands[] = {kCmdDefectList,       kCmdDefectListButton, kCmdUserList,
                                       kCmdReportListButton, kCmdNewDefect,        kCmdNewUser,
                                       kCmdNewDetailReport,  kCmdNewTrendReport,   kCmdGoToNumber};
    for (const int32_t id : kWindowCommands) {
        EXPECT_TRUE(Enabled(id)) << id;
    }
    // Takes away the window creators while rights and dialog entries stay, so the disabling below
    // can come from nothing else.
    NBGetWindowFactory().Clear();
    for (const int32_t id : kWindowCommands) {
        EXPECT_FALSE(Enabled(id)) << id;
    }
}

TEST_F(CommandHandlerTest, LabelRowsShowTheProjectsLabelsCachedUntilTheLookupsChange) {
    Open();
    auto* labels = new CFieldDisplayNameList;
    // The cases below show where each label goes: 26001 is the single form ("&Bug..."), 26003 the
    // plural ("&Bugs") and 26022 the word used for versions ("&Release Names...").
    labels->AddLabel(26001, "Bug");
    labels->AddLabel(26003, "Bugs");
    labels->AddLabel(26022, "Release");
    m_document->GetLookup()->SetLabels(labels, true);
    const struct {
        int32_t id;
        const char* text;  // null: the menu keeps its text
    } kCases[] = {
        {kCmdNewDefect, "&Bug...\tCtrl+B"},
        {kCmdDefectList, "&Bugs"},
        {kCmdDefectListButton, "&Bugs"},
        {kCmdFind, "&Find Bugs\tCtrl+F"},
        {kCmdAdvancedFind, "&Advanced Find Bugs\tShift+Ctrl+F"},
        {kCmdGoToNumber, "&Go To Bug Number...\tCtrl+,"},
        {kCmdAssignNumbers, "Assign Bug Numbers"},
        {kCmdRenumber, "Ren&umber Bugs..."},
        {kCmdDeleteHistory, "Delete &Historical Bug Info..."},
        {kCmdVersionNames, "&Release Names..."},
        {kCmdNewTask, nullptr},
        {kCmdUserList, nullptr},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.id);
        // An empty strText tells the menu to keep the text it has. Rule's result is used without a
        // null test, so the table may hold only ids the handler takes, disabled ones such as
        // kCmdRenumber included.
        EXPECT_EQ(Rule(c.id)->strText, c.text != nullptr ? c.text : "");
    }
    // Setting labels on the lookup does not tell the handler, so it goes on giving the text it
    // expanded earlier. Whoever changes the labels has to call OnLookupsChanged, as the lines
    // below show.
    auto* renamed = new CFieldDisplayNameList;
    renamed->AddLabel(26001, "Ticket");
    m_document->GetLookup()->SetLabels(renamed, true);
    EXPECT_EQ(Rule(kCmdNewDefect)->strText, "&Bug...\tCtrl+B") << "cached";
    m_handler.OnLookupsChanged();
    EXPECT_EQ(Rule(kCmdNewDefect)->strText, "&Ticket...\tCtrl+B");
    // A disabled row is labelled as well.
    Open(Only({}));
    // The newly opened project has no labels. That the macro shows instead of "Ticket" proves that
    // the cached texts went with the previous project.
    EXPECT_FALSE(Rule(kCmdNewDefect)->bEnabled);
    EXPECT_EQ(Rule(kCmdNewDefect)->strText, "&%DFUS_L%...\tCtrl+B")
        << "a lookup without labels leaves the macros";
}

TEST_F(CommandHandlerTest, FieldItemRangesAreTakenWholeWithTheirIds) {
    Open();
    // Runs through both ranges in one loop and so relies on the event range following the
    // custom-field range without a gap. Ids with no field behind them are enabled and taken as
    // well.
    for (int32_t id = kCmdCustomFieldItemsFirst; id <= kCmdEventFieldItemsLast; ++id) {
        EXPECT_TRUE(Enabled(id)) << id;
        EXPECT_TRUE(m_handler.OnCommand(id)) << id;
    }
    // The first id past the end must be declined, which pins the upper bound.
    EXPECT_EQ(Rule(kCmdEventFieldItemsLast + 1), nullptr);
    Open(Only({29}));
    // Right 29 opens the custom-field range but not the event range, so an id must be matched to
    // its own range and not to the two together.
    EXPECT_TRUE(Enabled(kCmdFirstCustomFieldItem + 99));
    EXPECT_FALSE(Enabled(kCmdFirstEventFieldItem));
}

TEST_F(CommandHandlerTest, GoToStartsWithTheLastNumberAndItsModeFollowsTheDisplaySetting) {
    // The last number belongs to the process, not to the handler, so one left by an earlier test
    // has to be cleared.
    CNimbraCommandHandler::SetLastGoToNumber(0);
    std::vector<int32_t> shown;
    int32_t answer = 0;
    bool ok = true;
    // Records the number the dialog starts with, then overwrites it with the planned answer. The
    // fake refers to local variables, so it may be called only while this test's body runs. Open
    // leaves the entries alone, so the fake outlasts the reopening below.
    NBGetDialogEntries().m_gotoDefectNumberDlg = [&](CDBDoc&, int32_t& number) {
        shown.push_back(number);
        number = answer;
        return ok;
    };
    Open();
    answer = 17;
    EXPECT_TRUE(m_handler.OnCommand(kCmdGoToNumber));
    answer = 99;
    ok = false;  // cancelled: the number is not kept, nothing is looked up
    // The dialog has already written 99 into the number it was given, although it was cancelled.
    // The handler must look at the result before it keeps the number.
    m_handler.OnCommand(kCmdGoToNumber);
    ok = true;
    answer = 23;
    m_handler.OnCommand(kCmdGoToNumber);
    // The first dialog starts with 0 and keeps 17, the second starts with 17 and is cancelled, so
    // the third starts with 17 again and keeps 23.
    EXPECT_EQ(shown, (std::vector<int32_t>{0, 17, 17}));
    EXPECT_EQ(CNimbraCommandHandler::GetLastGoToNumber(), 23);
    // Without a server nothing is looked up: the no-connection text, no
    // not-found sound.
    EXPECT_TRUE(m_desktop.m_events.empty());
    // The last number outlives the project.
    Open();
    m_handler.OnCommand(kCmdGoToNumber);
    EXPECT_EQ(shown.back(), 23);

    for (const bool edits : {false, true}) {
        Project project;
        project.doubleClickEdits = edits;
        Open(project);
        // The setting comes with the logon, so each value needs a project opened anew.
        EXPECT_EQ(m_handler.GetGoToMode(), edits ? kItemModeEdit : kItemModeView);
    }
}

TEST_F(CommandHandlerTest, TheShellsOwnDialogsRunOverTheDocument) {
    Open();
    // Takes the place of the modal loop, which would otherwise wait for a person. Each queued step
    // is run for one dialog in the order they open, so there must be one step per dialog.
    CNBScriptedModalRunner runner;
    std::vector<std::string> ran;
    // The dialog's type shows which one was opened; anything unexpected is noted as "other" and
    // fails the comparison below.
    const auto note = [&ran](QDialog& dialog) {
        ran.push_back(dynamic_cast<CActiveUsersDialog*>(&dialog) != nullptr   ? "users"
                      : dynamic_cast<CProjectInfoDialog*>(&dialog) != nullptr ? "info"
                                                                              : "other");
    };
    runner.Queue(note);
    runner.Queue(note);
    EXPECT_TRUE(m_handler.OnCommand(kCmdShowLoggedInUsers));
    EXPECT_TRUE(m_handler.OnCommand(kCmdProjectInfo));
    EXPECT_EQ(ran, (std::vector<std::string>{"users", "info"}));
    // Enabled by an open project alone; here it only has to be taken, as no list or record window
    // is open.
    EXPECT_TRUE(m_handler.OnCommand(kCmdCloseAll));
    EXPECT_EQ(runner.LeftOpen(), 2) << "the runner closed them";
    // Without a server the logged-in list only says so.
    for (const std::string& text : m_boxes.Texts()) {
        EXPECT_EQ(text, "There is not a connection with the server.");
    }
}

// The count goes 1, 2, 1, 0, and the cursor returns to normal at 0 and not at the first End. The
// third End finds the count already at 0 and must leave the normal cursor in place.
TEST_F(CommandHandlerTest, TheWaitCursorCountsNestedCalls) {
    m_handler.BeginWaitCursor();
    m_handler.BeginWaitCursor();
    EXPECT_NE(QGuiApplication::overrideCursor(), nullptr);
    m_handler.EndWaitCursor();
    EXPECT_NE(QGuiApplication::overrideCursor(), nullptr);
    m_handler.EndWaitCursor();
    m_handler.EndWaitCursor();
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

// The application started with its logon cancelled, every dialog entry and
// window creator a fake.
class CommandHandlerAppTest : public ::testing::Test {
protected:
    // The entries are filled before a test body creates the application, so its first update pass
    // already finds them.
    CommandHandlerAppTest() { NBFillDialogEntryFakes(); }
    ~CommandHandlerAppTest() override { NBClearDialogEntryFakes(); }

    // Declared before the two environment settings, which take their paths from it. The
    // application is a local of the test body, so it is gone before these are undone and the
    // folder removed.
    NBTempFolder m_folder;
    NBScopedEnv m_home{"NIMBRA_HOME", m_folder.Path("home")};
    NBScopedEnv m_registry{"NIMBRA_REGISTRY_USER", m_folder.Path("registry")};
    // The spelling set-up without lexicons says so in a box.
    CNBMessageBoxRecorder m_boxes;
    CNBScriptedModalRunner m_runner;  // the logon is cancelled
};

// A project with the test fields, every right granted, installed in the
// application with its submenus.
void InstallProject(CNimbraApp& app, bool mailOption) {
    auto document = std::make_unique<CDBDoc>();
    CNBRequestLogonResp logon;
    logon.m_nUserId = kUserId;
    // The field definitions are what the custom-field submenu is built from; without them it would
    // have no items to test.
    logon.m_lookup.Make().SetFieldDefinitions(nb_lookup_test::MakeTestProjectFields(), true);
    logon.m_options.Make().SetFlag(kOptMailEnabled, mailOption);
    logon.m_displaySettings.Make();
    logon.m_deniedCommands.Make(4);
    logon.m_deniedEvents.Make(4);
    logon.m_deniedGlobalRights.Make(4);
    logon.m_fieldSecurity.Make();
    // On failure this returns before the application has been given anything, and the caller's
    // later checks fail in turn.
    ASSERT_TRUE(document->OpenDocument(1, logon, nullptr));
    // The application owns the document from here on and the local pointer is empty; callers get
    // at it through GetDBDoc.
    app.InstallDocument(std::move(document));
    // Comes after the installation because the submenus are made from the project's fields.
    app.RebuildProjectMenus();
}

// Finds the submenu by its shown text, so renaming that menu item breaks the tests that use it.
// Gives null when there is none; callers check before using it.
QMenu* CustomFieldItemsMenu(CMainFrame& frame) {
    for (QAction* action : frame.FindMainMenu("&Tools/Configure &List Values")->actions()) {
        if (action->menu() != nullptr && action->text() == QStringLiteral("C&ustom Field Items")) {
            return action->menu();
        }
    }
    return nullptr;
}

// The application hands the handler the project and takes it back, and the
// custom-field submenu's items take the handler's rules when it opens.
TEST_F(CommandHandlerAppTest, TheApplicationWiresTheHandlerToTheProjectAndItsSubmenus) {
    CNimbraApp app;
    ASSERT_TRUE(app.InitInstance());
    CNimbraCommandHandler& handler = app.GetCommandHandler();
    // The logon was cancelled, so the application has started without a project.
    EXPECT_EQ(handler.GetDocument(), nullptr);

    InstallProject(app, false);
    EXPECT_EQ(handler.GetDocument(), app.GetDBDoc());
    EXPECT_EQ(handler.GetSecurity(), app.GetDBDoc()->GetSecurity());

    QMenu* items = CustomFieldItemsMenu(*app.GetMainFrame());
    ASSERT_NE(items, nullptr);
    ASSERT_FALSE(items->actions().isEmpty());
    // Reads the states as they stand without refreshing them, so aboutToShow has to be sent first.
    const auto states = [items] {
        std::vector<bool> enabled;
        for (QAction* action : items->actions()) {
            enabled.push_back(action->isEnabled());
        }
        return enabled;
    };
    // The items take their rules when the menu is about to open. Sending the signal by hand does
    // this without showing a menu.
    Q_EMIT items->aboutToShow();
    EXPECT_EQ(states(), std::vector<bool>(items->actions().size(), true));
    // Taking the entry away does not touch the items by itself; they follow at the next opening,
    // hence the second signal.
    NBGetDialogEntries().m_setupCustomDropDownItems = nullptr;
    Q_EMIT items->aboutToShow();
    EXPECT_EQ(states(), std::vector<bool>(items->actions().size(), false));

    // The submenu goes with the project, so the items pointer must not be used after this.
    ASSERT_TRUE(app.CloseProject());
    EXPECT_EQ(handler.GetDocument(), nullptr);
    EXPECT_EQ(handler.GetSecurity(), nullptr);
    app.ExitInstance();
}

// The frame's pass reads the rules' inputs once and sets nothing when they
// have not changed: after each change of an input, every action shows what
// the route answers now and what a pass that asks every rule sets.
class CPassChild : public QMdiSubWindow, public CNBCommandTarget {
public:
    // Takes a single command and enables it whatever the project allows. As the active window is
    // asked before the handler, its answer and its text must win while it is open.
    bool OnUpdateCommand(int32_t id, CNBCommandRule& rule) override {
        if (id != kCmdImportXML) {
            return false;
        }
        rule.bEnabled = true;
        rule.strText = "&Import of the child";
        return true;
    }
};

// What a person can see of one action. Comparing texts and prompts too catches a pass that gets
// the enabling right but leaves an outdated label.
struct Shown {
    bool enabled = false;
    bool checked = false;
    std::string text;
    std::string prompt;
    bool operator==(const Shown&) const = default;
};

// The items' menu goes with the project.
std::map<int32_t, Shown> ShownStates(CMainFrame& frame, const QPointer<QMenu>& items) {
    std::map<int32_t, Shown> shown;
    for (const NBCommand& command : NBCommands()) {
        // Used without a null test, so the frame must have an action for every command in the
        // table.
        const QAction* action = frame.FindAction(command.id);
        shown[command.id] = {action->isEnabled(), action->isChecked(), action->text().toStdString(),
                             action->statusTip().toStdString()};
    }
    // The pointer becomes null by itself when the menu is destroyed. The map then holds the
    // table's commands alone and is smaller than before.
    if (items == nullptr) {
        return shown;
    }
    Q_EMIT items->aboutToShow();
    // Raised before use, so the first item gets base + 1 and the second base + 2. Only the enabled
    // state is recorded for these.
    int32_t id = kCmdCustomFieldItemBase;
    for (const QAction* action : items->actions()) {
        shown[++id] = {action->isEnabled(), false, {}, {}};
    }
    return shown;
}

// The pass just run agrees with the route and with a pass that asks every
// rule again (a routed command makes the next pass ask them).
void ExpectPassFollowsTheRoute(CMainFrame& frame, const QPointer<QMenu>& items) {
    // Taken before anything else is asked, so it holds exactly what the last pass left on the
    // actions.
    const std::map<int32_t, Shown> shown = ShownStates(frame, items);
    for (const auto& [id, state] : shown) {
        SCOPED_TRACE(id);
        const CNBCommandRule rule = frame.QueryCommand(id);
        EXPECT_EQ(state.enabled, rule.bEnabled);
        EXPECT_EQ(state.checked, rule.bChecked);
    }
    frame.RouteCommand(1);
    frame.UpdateCommands();
    // Compares the full states, so the texts and prompts, which the loop above leaves out, are
    // checked here.
    EXPECT_EQ(ShownStates(frame, items), shown);
}

TEST_F(CommandHandlerAppTest, TheFramesPassFollowsEveryInputItsRulesReadAndSkipsWhenNoneChanged) {
    CNimbraApp app;
    ASSERT_TRUE(app.InitInstance());
    InstallProject(app, true);
    CDBDoc& doc = *app.GetDBDoc();
    CMainFrame& frame = *app.GetMainFrame();
    const QPointer<QMenu> items = CustomFieldItemsMenu(frame);
    ASSERT_NE(items, nullptr);
    ASSERT_FALSE(items->actions().isEmpty());
    // Gives the "connected" row a port on this machine to connect to.
    NBLoopbackProbe port;
    ASSERT_NE(port.Port(), 0);
    QPointer<CPassChild> child;
    QPointer<QMdiSubWindow> plain;
    // The window is made active because the route asks the active window; adding it alone would
    // not bring its rules in. The widget and the window come from plain new, and the area takes
    // the window as its child.
    const auto addChild = [&frame](QMdiSubWindow* window) {
        window->setWidget(new QWidget);
        frame.GetMdiArea()->addSubWindow(window);
        window->show();
        frame.GetMdiArea()->setActiveSubWindow(window);
    };
    // Replaces the whole list and does not add to it: denying 29 gives right 1 back, and an empty
    // list grants everything again.
    const auto denyRights = [&doc](std::initializer_list<int32_t> rights) {
        auto denied = std::make_unique<CAdvDynamicArray>(4);
        for (const int32_t right : rights) {
            denied->AddUnique(right);
        }
        doc.SetUserSecurity(std::move(denied), std::make_unique<CAdvDynamicArray>(4),
                            std::make_unique<CAdvDynamicArray>(4));
    };
    // Storing under the same id replaces the record held, so a call with false changes an enabled
    // Change Password to disabled.
    const auto holdOwnRecord = [&doc](bool canChange) {
        auto me = std::make_unique<CUser>();
        me->SetRecordID(kUserId);
        me->SetCanChangePassword(canChange);
        doc.StoreCachedItem(kItemKindUser, std::move(me));
    };
    const auto dropOwnRecord = [&doc] {
        CChangeNotificationList changes;
        changes.AddNotification(kUserId, kItemKindUser, kChangeChanged);
        doc.GetCache()->ApplyChangeNotifications(changes);
    };
    const auto hideFindFields = [&doc] {
        // As a change of the group's field rights leaves the list in place.
        auto* fields = const_cast<CFieldSecurityList*>(doc.GetFieldSecurity());
        for (const int32_t field : {2, 54, 87}) {
            fields->SetAccessLevel(field, kFieldSecurityEdit, kFieldAccessHidden);
        }
    };
    const auto relabel = [&app, &doc](const char* single) {
        auto* labels = new CFieldDisplayNameList;
        labels->AddLabel(26001, single);
        doc.GetLookup()->SetLabels(labels, true);
        // Setting the labels alone would leave the old texts cached; rebuilding the menus is the
        // application's way to pass the change on.
        app.RebuildProjectMenus();
    };
    // The rows run in order on one project and each starts from the state the earlier ones left.
    // The import entry is gone by the time the child window opens, for example, so Import can be
    // enabled only by that window, and goes back to disabled when it closes.
    const struct {
        const char* input;
        std::function<void()> change;
        // A command the change must show on.
        int32_t shows;
    } kCases[] = {
        {"a right denied in place", [&] { denyRights({1}); }, kCmdNewDefect},
        {"the custom-field items' right", [&] { denyRights({29}); }, kCmdCustomFieldItemBase + 1},
        {"every right given again", [&] { denyRights({}); }, kCmdCustomFieldItemBase + 1},
        {"a dialog entry taken away", [] { NBGetDialogEntries().m_importXMLDlg = nullptr; },
         kCmdImportXML},
        {"the field-items dialog taken away",
         [] { NBGetDialogEntries().m_setupCustomDropDownItems = nullptr; },
         kCmdCustomFieldItemBase + 1},
        {"a list window's creator taken away",
         [] { NBGetWindowFactory().SetListCreator(kItemKindUser, nullptr); }, kCmdUserList},
        {"the searched fields hidden", hideFindFields, kCmdFind},
        {"server mail configured", [&] { doc.GetLookup()->SetSmtpConfigured(true); },
         kCmdSendEmail},
        {"the own record held", [&] { holdOwnRecord(true); }, kCmdChangePassword},
        {"the own record dropped", dropOwnRecord, kCmdChangePassword},
        {"the own record held again", [&] { holdOwnRecord(true); }, kCmdChangePassword},
        {"its password fixed", [&] { holdOwnRecord(false); }, kCmdChangePassword},
        {"the labels renamed", [&] { relabel("Ticket"); }, kCmdNewDefect},
        {"connected", [&] { app.GetBackend().Connect("127.0.0.1", port.Port()); },
         kCmdSwitchProject},
        {"disconnected", [&] { app.GetBackend().Disconnect(); }, kCmdSwitchProject},
        {"the event toolbar shown", [&] { frame.GetEventToolbar()->show(); }, kCmdEventToolbar},
        {"a window that takes no commands", [&] { addChild(plain = new QMdiSubWindow); },
         kCmdCloseWindow},
        {"a window that takes one", [&] { addChild(child = new CPassChild); }, kCmdImportXML},
        {"that window closed", [&] { delete child; }, kCmdImportXML},
        {"the other closed too", [&] { delete plain; }, kCmdCloseWindow},
        {"the project closed", [&] { ASSERT_TRUE(app.CloseProject()); }, kCmdFind},
    };
    frame.show();
    // Settles the starting state, so that the first pass inside the loop has nothing new to find.
    frame.UpdateCommands();
    ExpectPassFollowsTheRoute(frame, items);
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.input);
        const std::map<int32_t, Shown> before = ShownStates(frame, items);
        // Nothing changed: the pass sets nothing, and the states hold. A
        // window's own rules are asked on every pass.
        const uint64_t skipped = frame.GetPassesSkipped();
        frame.UpdateCommands();
        // The count goes up by one when the pass found its inputs unchanged. While the child that
        // takes commands is open it must not go up, because the frame cannot know what that
        // window's rules read. The plain window takes no commands, so passes are skipped with it
        // open.
        EXPECT_EQ(frame.GetPassesSkipped(), skipped + (child == nullptr ? 1 : 0));
        EXPECT_EQ(ShownStates(frame, items), before);
        c.change();
        // One ordinary pass must be enough to notice the change; nothing tells the frame about it
        // here.
        frame.UpdateCommands();
        ExpectPassFollowsTheRoute(frame, items);
        const std::map<int32_t, Shown> after = ShownStates(frame, items);
        if (after.count(c.shows) != 0 && before.count(c.shows) != 0) {
            // Guards against a row that tests nothing. The difference need not be the enabling:
            // renaming the labels changes just New's text, and Find is already disabled by its
            // hidden fields when the project closes, so that row has to show in something else.
            EXPECT_NE(after.at(c.shows), before.at(c.shows)) << "the input changed nothing";
        } else {
            // Reached when the row's id is not in both maps, which happens for an item of the
            // submenu once that menu is gone. The number of entries must then differ.
            EXPECT_NE(after.size(), before.size()) << "the items went with the project";
        }
    }
    app.ExitInstance();
}

// A handler given in place of the application's own reads what the frame
// cannot see: its rules are asked on every pass.
class CFlagHandler : public CNBCommandTarget {
public:
    // Writes the rule before it decides whether to take the command, so for other ids the answer
    // false is what counts.
    bool OnUpdateCommand(int32_t id, CNBCommandRule& rule) override {
        rule.bEnabled = m_bOn;
        return id == kCmdNewDefect;
    }
    // Set directly by the test, with no signal to the frame; only asking the rule again can reveal
    // a change.
    bool m_bOn = false;
};

TEST_F(CommandHandlerAppTest, AHandlerGivenInsteadIsAskedOnEveryPass) {
    CNimbraApp app;
    ASSERT_TRUE(app.InitInstance());
    CFlagHandler handler;
    app.SetCommandHandler(&handler);
    CMainFrame& frame = *app.GetMainFrame();
    // Turns the flag both ways, so a pass that was skipped would leave the action in its previous
    // state and fail the check.
    for (const bool on : {true, false, true}) {
        handler.m_bOn = on;
        frame.UpdateCommands();
        EXPECT_EQ(frame.FindAction(kCmdNewDefect)->isEnabled(), on);
    }
    // The local handler is destroyed before the application, so the application gets its own
    // handler back first.
    app.SetCommandHandler(&app.GetCommandHandler());
    app.ExitInstance();
}

}  // namespace nb_command_handler_test

// The document's configuration edits against the account server and the
// issue server as make run starts them, the later dialogs played by
// scripted entries: link definitions, rules, the workflow and custom fields
// edited and saved or cancelled, with the lock given back either way; a lock
// held by a second client shown to the person; report pages, the link
// diagram and the workflow graph fetched into the private folder; and a
// hostile result-file name from a scripted peer kept inside that folder.

#include <unistd.h>

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLineEdit>

#include <filesystem>
#include <string>
#include <vector>

#include "client/config/config_entries.h"
#include "client/config/fields/add_edit_name_dialog.h"
#include "client/config/fields/setup_values_template.h"
#include "client/shell/app/nimbra_app.h"
#include "client/shell/base/general_prefs.h"
#include "client/shell/base/server_list.h"
#include "client/shell/bases/view.h"
#include "client/shell/bases/window.h"
#include "client/shell/commands/dialog_entries.h"
#include "client/shell/db_doc.h"
#include "client/shell/locked_dlg.h"
#include "client/shell/manager/window_factory.h"
#include "client/shell/manager/window_manager.h"
#include "client/shell/report_run_target.h"
#include "client/widgets/control_id.h"
#include "client/widgets/lists/custom_list_ctrl.h"
#include "client/widgets/message_box_recorder.h"
#include "common/adv_dynamic_array.h"
#include "common/wire/backend.h"
#include "common/wire/socket.h"
#include "messages/fields/custom_field_messages.h"
#include "messages/files/report_file_messages.h"
#include "messages/links/link_definition_messages.h"
#include "messages/links/link_messages.h"
#include "messages/message_registry.h"
#include "messages/projects/project_messages.h"
#include "messages/reports/report_messages.h"
#include "messages/rules/rule_messages.h"
#include "messages/session/logon_messages.h"
#include "messages/session/session_messages.h"
#include "messages/workflow/workflow_messages.h"
#include "model/fields/field_definition.h"
#include "model/fields/field_item_name.h"
#include "model/items/defect_hyperlink.h"
#include "model/items/record_lock.h"
#include "model/links/link_definition.h"
#include "model/lookup/nb_lookup.h"
#include "model/reports/data/list_report_data.h"
#include "model/reports/report.h"
#include "model/reports/style_sheet.h"
#include "model/rules/auto_assign_rule.h"
#include "model/rules/notify_rule.h"
#include "model/users/user.h"
#include "model/workflow/defect_workflow.h"
#include "model/workflow/defect_workflow_edit.h"
#include "model/workflow/workflow_edit.h"
#include "model/workflow/workflow_records.h"
#include "tests/server/record_road_client.h"
#include "tests/support/headless_client.h"
#include "tests/support/run_helper_suite.h"
#include "tests/support/scripted_modal_runner.h"
#include "tests/support/scripted_peer.h"
#include "tests/support/temp_folder.h"

namespace nb_document_config_requests_test {

using nb_record_road_client::CClient;

// The tests compare this with the titles the scripted runner noted, which shows that the lock
// dialog came up and no other did.
constexpr char kLockedTitle[] = "Locked by";

// The process's dialog table, empty for the test and put back after it.
class CEntriesScope {
public:
    // The restore sits in the destructor, so an ASSERT that leaves the test early still puts the
    // table back. It also removes the test's lambdas, which capture locals by reference and must
    // not be called once the test has ended.
    CEntriesScope() : m_saved(NBGetDialogEntries()) { NBGetDialogEntries() = CNBDialogEntries(); }
    ~CEntriesScope() { NBGetDialogEntries() = m_saved; }
    // Both operators reach the live table and not the saved copy, so an entry set through them is
    // used by the next document call.
    CNBDialogEntries& operator*() { return NBGetDialogEntries(); }
    CNBDialogEntries* operator->() { return &NBGetDialogEntries(); }

private:
    CNBDialogEntries m_saved;
};

// An issue window the window manager counts while it lives.
class CIssueWindowStandIn : public TWindow, public CNBItemWindow {
public:
    // Adding happens in the constructor and removing in the destructor, so a test opens and closes
    // the "window" by its scope alone. The document is held by reference and has to outlive this
    // object, because the destructor still asks it for its window manager.
    explicit CIssueWindowStandIn(CHVDoc& document) : m_document(document) {
        m_document.GetWindowManager()->AddWindow(this);
    }
    ~CIssueWindowStandIn() override { m_document.GetWindowManager()->RemoveWindow(this); }
    TView* GetView() override { return &m_view; }
    void Setup(CHVDoc&, int32_t, const CAdvDynamicArray*, int32_t, bool, CItemToZaziz*) override {}
    bool CanClose() override { return true; }
    void ClearModified() override {}
    void OnLookupsChanged(int32_t) override {}
    void OnRecordsChanged(const CChangeNotificationList&) override {}
    // The issue kind is what this window has to report for the tests that need an open
    // Add/View/Edit issue window; no issue is loaded behind it.
    int32_t GetRecordKind() const override { return kItemKindDefect; }
    int32_t GetRecordId() const override { return -1; }
    bool IsRecordLoaded() const override { return false; }
    int32_t GetMode() const override { return kItemModeView; }

private:
    class CBareView : public TView {
    public:
        void AttachToFrame(TViewFrame*) override {}
    };
    CHVDoc& m_document;
    CBareView m_view;
};

class CRecordingReportWindow : public CNBReportRunTarget {
public:
    // Takes over the report data, and GetReportData only lends it out, so that pointer is good as
    // long as this object lives. The document's report run reads the data from here and hands each
    // fetched file back through the two Add methods, where the paths are kept for the checks.
    explicit CRecordingReportWindow(std::unique_ptr<CNBReportData> data)
        : m_pData(std::move(data)) {}
    CNBReportData* GetReportData() const override { return m_pData.get(); }
    void AddHtmlFile(const CNBString& path) override { m_pages.push_back(path.GetText()); }
    void AddGraphicFile(const CNBString& path) override { m_images.push_back(path.GetText()); }

    std::unique_ptr<CNBReportData> m_pData;
    std::vector<std::string> m_pages;
    std::vector<std::string> m_images;
};

// Directly in the folder (which may end in "/").
bool IsInside(const std::string& path, std::string folder) {
    // One trailing slash is dropped so that the prefix below has exactly one. With folder
    // "/tmp/a/", "/tmp/a/x.png" is inside, "/tmp/ab/x.png" fails the prefix, and "/tmp/a/b/x.png"
    // fails because another slash follows. Only the text is compared; the disk is not asked.
    if (!folder.empty() && folder.back() == '/') {
        folder.pop_back();
    }
    return path.rfind(folder + "/", 0) == 0 &&
           path.find('/', folder.size() + 1) == std::string::npos;
}

// A second client: a user of its own like the document's, made through the
// document (a user logs on once at a time).
void LogOnSecondClient(CDBDoc& document, int32_t port, CClient& second) {
    // The process id and the counter make each login new, such as "second4711-1" and then
    // "second4711-2", so repeated calls and later runs do not meet an existing user. The function
    // returns void because the ASSERT macros need that.
    static int32_t s_nCount = 0;
    const std::string login =
        "second" + std::to_string(getpid()) + "-" + std::to_string(++s_nCount);
    const auto* me = dynamic_cast<const CUser*>(
        document.GetItem(kItemKindUser, document.GetUserID(), kItemModeView, nullptr));
    ASSERT_NE(me, nullptr);
    // The copy keeps everything that is not set below, so the second user resembles the document's
    // own. The record id of -1 marks it as a new record, so that saving does not write over the
    // user it was copied from.
    std::unique_ptr<CUser> user = me->CreateCopy();
    user->SetRecordID(-1);
    user->SetLoginName(login.c_str());
    user->SetFirstName("Second");
    user->SetLastName(login.c_str());
    user->SetPassword("second-pass");
    user->SetGlobal(true);
    user->SetActive(true);
    user->SetEnabled(true);
    // The raw pointer goes to SaveItem and the unique_ptr lets go of it, so the user must not be
    // touched after this call. The logon below needs the saved user and therefore comes second.
    ASSERT_TRUE(document.SaveItem(kItemKindUser, user.release(), true, false, nullptr));
    ASSERT_TRUE(second.ConnectAndLogOn(port, login, "second-pass")) << second.Failure();
}

// Whether the second client gets the custom fields without a lock (and
// gives them back at once): no edit session holds them.
bool CustomFieldsFree(CClient& second) {
    CNBRequestGetCustomFieldDefinitionEditObjList load;
    std::unique_ptr<CNBRequest> answer;
    if (!second.Ask(load, answer, "custom fields")) {
        return false;
    }
    auto* loaded = dynamic_cast<CNBRequestGetCustomFieldDefinitionEditObjListResp*>(answer.get());
    // Worked out before the unlock is sent: Ask fills the same answer again, and loaded points
    // into the one it replaces. A set m_lock means that another session holds the fields. A
    // request that fails counts as not free.
    const bool free = loaded != nullptr && !loaded->m_lock;
    CNBRequestUnlockItemToZaziz unlock;
    unlock.SetRecordType(kLockCodeCustomFields);
    unlock.SetRecordId(1);
    second.Ask(unlock, answer, "unlock");
    return free;
}

class DocumentConfigRequestsTest : public NBRunHelperSuite {
protected:
    // The base class goes first, since the port and the password come from its servers. A failed
    // logon is a fatal failure in SetUp, so gtest skips the test body but still runs TearDown.
    void SetUp() override {
        NBRunHelperSuite::SetUp();
        m_client = std::make_unique<CNBHeadlessClient>(m_prefs.Root());
        ASSERT_TRUE(m_client->ConnectAndLogOn(Port(), "Administrator", AdminPassword()))
            << m_client->Failure();
    }
    void TearDown() override {
        // The client goes before the base class is torn down, and so also before the preferences
        // folder it was given.
        m_client.reset();
        NBRunHelperSuite::TearDown();
    }

    static int32_t Port() { return Servers().GetIssueServerPort(); }
    static const std::string& AdminPassword() { return Servers().GetAdminPassword(); }
    CDBDoc& Doc() { return *m_client->GetDBDoc(); }
    // Returned by value, so the result is a snapshot. In checks such as
    // EXPECT_TRUE(Boxes().empty()) << Boxes().front(), gtest evaluates the streamed part only on
    // failure, when there is at least one text to show.
    std::vector<std::string> Boxes() const { return m_client->m_boxes.Texts(); }
    static std::string Unique(const char* what) {
        static int32_t s_nCount = 0;
        return what + std::to_string(getpid()) + "-" + std::to_string(++s_nCount);
    }
    // Placeholders such as %DFUP_L% are filled in from the given document, so the expected texts
    // follow the project's own labels instead of a fixed word.
    static std::string Expanded(const CHVDoc& document, const char* text) {
        CNBString expanded(text);
        ExpandDocFieldLabels(&document, expanded);
        return expanded.GetText();
    }

    // Boxes shown up to here are thrown away after the logon. A test that cares about earlier
    // texts has to check them before it calls this.
    void LogOnSecond(CClient& second) {
        LogOnSecondClient(Doc(), Port(), second);
        m_client->m_boxes.Clear();
    }

    // Whether the second client gets the link definitions for editing
    // without a lock: nobody holds them. It gives them back at once.
    static bool LinkDefinitionsFree(CClient& second) {
        // Loading for editing is itself what takes the lock, so a free answer means that this
        // client now holds it, and the unlock below has to follow. As in CustomFieldsFree, the
        // result is read before answer is used again, and a failed request counts as not free.
        CNBRequestRetrieveLinkDefinitionList load;
        load.SetForEditing(true);
        std::unique_ptr<CNBRequest> answer;
        if (!second.Ask(load, answer, "link definitions")) {
            return false;
        }
        auto* loaded = dynamic_cast<CNBRequestRetrieveLinkDefinitionListResp*>(answer.get());
        const bool free = loaded != nullptr && loaded->GetLock() == nullptr;
        CNBRequestUnlockLinkDefinitionList unlock;
        second.Ask(unlock, answer, "unlock");
        return free;
    }

    // The definitions' names as the dialog sees them, the edit cancelled.
    std::vector<std::string> LinkDefinitionNames() {
        // Runs a whole edit session and reads the list from inside the dialog entry, where
        // returning false cancels. The entry stays in the table and refers to the local names, so
        // a test sets its own entry before it configures again. Boxes that the session shows stay
        // recorded.
        std::vector<std::string> names;
        NBGetDialogEntries().m_configLinkDefinitionDlg = [&](CDBDoc&, bool,
                                                             CLinkDefinitionList& list) {
            for (ArrayIndexT i = 1; i <= list.GetCount(); ++i) {
                names.push_back(list.GetDefinitionAt(i)->GetName().GetText());
            }
            return false;
        };
        Doc().ConfigureLinkDefinitions();
        return names;
    }

    // Declared before the client so that the folder is destroyed after it.
    NBTempFolder m_prefs;
    std::unique_ptr<CNBHeadlessClient> m_client;
};

TEST_F(DocumentConfigRequestsTest, LinkDefinitionsAreSavedOrCancelledAndTheLockAlwaysGoesBack) {
    CEntriesScope entries;
    // No dialog: nothing is fetched, so nothing stays locked.
    Doc().ConfigureLinkDefinitions();
    EXPECT_TRUE(Boxes().empty());

    const std::string name = Unique("Blocks");
    bool editable = false;
    // The new definition goes behind the live ones: with three of them it gets order 4. release()
    // hands it to the list, and returning true stands for OK, so the document saves.
    entries->m_configLinkDefinitionDlg = [&](CDBDoc&, bool canEdit, CLinkDefinitionList& list) {
        editable = canEdit;
        auto added = std::make_unique<CLinkDefinition>();
        added->SetName(CNBString(name.c_str()));
        added->SetOrder(list.CountLiveItems() + 1);
        list.AddSortedItem(added.release());
        return true;
    };
    Doc().ConfigureLinkDefinitions();
    EXPECT_TRUE(editable) << "alone on the project";
    EXPECT_TRUE(Boxes().empty()) << Boxes().front();
    // The names come from a new edit session, so the new one is found only if the save above
    // reached the server.
    std::vector<std::string> names = LinkDefinitionNames();
    EXPECT_NE(std::find(names.begin(), names.end(), name), names.end());

    CClient second;
    LogOnSecond(second);
    EXPECT_TRUE(LinkDefinitionsFree(second)) << "the save and the cancel gave the lock back";

    // With another user on the project only adding and reordering are left.
    names = LinkDefinitionNames();
    // Exactly one text is expected, because LogOnSecond emptied the recorder and the second
    // client's own requests show no boxes. The dialog still ran, with the smaller set of edits.
    EXPECT_EQ(Boxes(), std::vector<std::string>{
                           "You can only add and re-order link definitions while other users are "
                           "logged into Nimbra Pro.\nOther users must logout if you want to edit, "
                           "delete, or inactivate link definitions."});
    EXPECT_TRUE(LinkDefinitionsFree(second));

    // Held by the second client: the holder is shown and no dialog runs.
    CNBRequestRetrieveLinkDefinitionList hold;
    hold.SetForEditing(true);
    std::unique_ptr<CNBRequest> answer;
    // From here the second client holds the lock, until its unlock further down.
    ASSERT_TRUE(second.Ask(hold, answer, "hold the definitions")) << second.Failure();
    m_client->m_boxes.Clear();
    CNBScriptedModalRunner runner;
    bool ran = false;
    // The assignment is also the return value, so this entry would both leave its mark and ask for
    // a save if it ever ran.
    entries->m_configLinkDefinitionDlg = [&](CDBDoc&, bool, CLinkDefinitionList&) {
        return ran = true;
    };
    Doc().ConfigureLinkDefinitions();
    EXPECT_FALSE(ran);
    // Nothing is queued in the runner; the title it noted is all this check needs. The holder is
    // shown in a dialog of its own and not in a message box, hence the empty Boxes() below.
    EXPECT_EQ(runner.Titles(), std::vector<std::string>{kLockedTitle});
    EXPECT_TRUE(Boxes().empty());
    CNBRequestUnlockLinkDefinitionList unlock;
    EXPECT_TRUE(second.Ask(unlock, answer, "unlock")) << second.Failure();
    EXPECT_TRUE(second.LogOff());
}

TEST_F(DocumentConfigRequestsTest, NotificationRulesAreSavedOrCancelledAndAHeldLockIsShown) {
    CEntriesScope entries;
    // A manager without a list for this rule type counts as zero rules, so the comparison also
    // works on a project that has none yet.
    auto createdRules = [](const CFilterRulesManager& manager) {
        const CFilterRuleList* list = manager.FindRuleList(kRuleTypeCreated, 0);
        return list != nullptr ? list->GetCount() : 0;
    };
    // The count is never negative, so a value still at -1 after the call means that the dialog
    // entry did not run; the ASSERT_GE below relies on that.
    int32_t before = -1;
    entries->m_configRulesMainDlg = [&](CDBDoc&, CFilterRulesManager& manager) {
        // Notification and auto-assignment rules share one dialog entry, and the manager's type is
        // what tells them apart.
        EXPECT_NE(dynamic_cast<CNotifyRulesManager*>(&manager), nullptr);
        before = createdRules(manager);
        auto rule = std::make_unique<CNotifyRule>();
        rule->SetRuleType(kRuleTypeCreated);
        manager.AddRule(std::move(rule));
        return true;
    };
    Doc().EditNotificationRules();
    EXPECT_TRUE(Boxes().empty()) << Boxes().front();
    ASSERT_GE(before, 0);

    int32_t after = -1;
    // The second session loads the rules again and only counts them: with two rules before, the
    // save must make this three. Returning false cancels, which has to end the session as well.
    entries->m_configRulesMainDlg = [&](CDBDoc&, CFilterRulesManager& manager) {
        after = createdRules(manager);
        return false;
    };
    Doc().EditNotificationRules();
    EXPECT_EQ(after, before + 1);
    EXPECT_TRUE(Boxes().empty()) << Boxes().front();

    // The cancel ended the session: the second client takes the rules.
    CClient second;
    LogOnSecond(second);
    // Another name for the same session, not a third client.
    CClient& admin = second;
    CNBReqGetNotifyRulesManagerForEdit hold;
    hold.SetOwnerId(0);
    std::unique_ptr<CNBRequest> answer;
    ASSERT_TRUE(admin.Ask(hold, answer, "hold the rules")) << admin.Failure();
    auto* held = dynamic_cast<CNBReqGetNotifyRulesManagerForEditResp*>(answer.get());
    ASSERT_NE(held, nullptr);
    // A null lock means that the load was granted, so the second client now holds the rules. That
    // is what the next edit has to run into. The end message further down names the same owner id
    // as this load.
    EXPECT_EQ(held->GetLock(), nullptr) << "free after the cancel";
    ASSERT_NE(held->GetManager(), nullptr);

    bool ran = false;
    entries->m_configRulesMainDlg = [&](CDBDoc&, CFilterRulesManager&) { return ran = true; };
    CNBScriptedModalRunner runner;
    Doc().EditNotificationRules();
    EXPECT_FALSE(ran);
    EXPECT_EQ(runner.Titles(), std::vector<std::string>{kLockedTitle});
    CNBReqEndEditOfNotifyRulesManager end;
    end.SetOwnerId(0);
    EXPECT_TRUE(admin.Ask(end, answer, "give the rules back")) << admin.Failure();
    EXPECT_TRUE(second.LogOff());
}

TEST_F(DocumentConfigRequestsTest, AutoAssignmentRulesNeedAStateThatUsesThem) {
    CEntriesScope entries;
    int32_t runs = 0;
    // Returns true on the first run and false on the second, so the two calls below go through the
    // save and then the cancel.
    entries->m_configRulesMainDlg = [&](CDBDoc&, CFilterRulesManager& manager) {
        EXPECT_NE(dynamic_cast<CAutoAssignRulesManager*>(&manager), nullptr);
        ++runs;
        return runs == 1;
    };
    // Whether a state uses auto-assignment depends on the project's workflow, so the test accepts
    // both. Without such a state each call shows the message and opens no dialog, which gives the
    // text twice for two calls.
    const bool usable = Doc().GetLookup()->HasAutoAssignStates();
    Doc().EditAutoAssignRules();
    Doc().EditAutoAssignRules();
    if (!usable) {
        EXPECT_EQ(runs, 0);
        EXPECT_EQ(Boxes(), (std::vector<std::string>{CNBLookup::GetNoAutoAssignStatesMessage(),
                                                     CNBLookup::GetNoAutoAssignStatesMessage()}));
        return;
    }
    // Saved, then cancelled: both ended the session.
    EXPECT_EQ(runs, 2);
    EXPECT_TRUE(Boxes().empty()) << Boxes().front();
    CClient admin;
    LogOnSecond(admin);
    CNBReqEditAutoAssignRulesManager hold;
    hold.SetForEditing(true);
    std::unique_ptr<CNBRequest> answer;
    ASSERT_TRUE(admin.Ask(hold, answer, "hold the rules")) << admin.Failure();
    auto* held = dynamic_cast<CNBReqEditAutoAssignRulesManagerResp*>(answer.get());
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->GetLock(), nullptr);
    // Ends the session that the load above was granted, before the client logs off.
    CNBReqSaveCancelAutoAssignRulesManager end;
    EXPECT_TRUE(admin.Ask(end, answer, "give the rules back"));
    EXPECT_TRUE(admin.LogOff());
}

TEST_F(DocumentConfigRequestsTest, ASavedWorkflowBecomesTheProjectsAndAnOpenIssueWindowOnlyViews) {
    CEntriesScope entries;
    const std::string description = Unique("Reviewed");
    // One entry for each run of the dialog, so the vector proves both how often it ran and in
    // which mode.
    std::vector<bool> modes;
    entries->m_configWorkflowDlg = [&](CDBDoc&, CDefectWorkflowEditObj& workflow, bool edit) {
        modes.push_back(edit);
        // The edit checks event fields against the issue fields.
        EXPECT_EQ(workflow.GetFieldDefinitions() != nullptr, edit);
        // The model's lists count from 1, so this is the first state; the check after the save
        // reads the same one.
        workflow.GetStateList()->GetAt(1)->SetDescription(description.c_str());
        return true;
    };
    Doc().ConfigureWorkflow();
    EXPECT_EQ(modes, std::vector<bool>{true});
    EXPECT_TRUE(Boxes().empty()) << Boxes().front();
    // Read from the document without a refresh in between: saving has to bring the document's own
    // workflow up to date too.
    EXPECT_STREQ(Doc().GetWorkflow()->GetStateList()->GetAt(1)->GetDescription().GetText(),
                 description.c_str());

    // An issue window open: only the view, after the question.
    {
        // The block decides how long the window counts as open. At its closing brace the window
        // takes itself off the manager, so the last call of the test can edit again.
        CIssueWindowStandIn window(Doc());
        // OK to the question opens the dialog for viewing, and Cancel opens nothing. So two calls
        // add one false to modes but two questions to the boxes.
        m_client->m_boxes.QueueAnswer(kIdOk);
        Doc().ConfigureWorkflow();
        m_client->m_boxes.QueueAnswer(kIdCancel);
        Doc().ConfigureWorkflow();
    }
    EXPECT_EQ(modes, (std::vector<bool>{true, false}));
    const std::string question = Expanded(
        Doc(),
        "You cannot configure the workflow because the Add/View/Edit %DFUP_L% window is open. Do "
        "you want to view the configured workflow?");
    EXPECT_EQ(Boxes(), (std::vector<std::string>{question, question}));
    EXPECT_EQ(m_client->m_boxes.Boxes()[0].style, kMbOkCancel | kMbIconExclamation);

    // Nothing stayed held: a second load for edit is granted.
    m_client->m_boxes.Clear();
    modes.clear();
    entries->m_configWorkflowDlg = [&](CDBDoc&, CDefectWorkflowEditObj&, bool edit) {
        modes.push_back(edit);
        return false;
    };
    Doc().ConfigureWorkflow();
    EXPECT_EQ(modes, std::vector<bool>{true});
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(DocumentConfigRequestsTest, CustomFieldsAreSavedOrCancelledWithTheTextOfEachCase) {
    CEntriesScope entries;
    const std::string label = Unique("Zone");
    // The first session runs alone, without an issue window, so structure changes are allowed and
    // no windows are reported. The entry then adds one text field the way the dialog would and
    // returns true to save it.
    entries->m_customFieldsDialog = [&](CDBDoc&, int32_t kind,
                                        CNBFieldDefinitionListEditObj& definitions, bool structure,
                                        bool windows, int32_t most, int16_t& mainPage) {
        EXPECT_EQ(kind, kItemKindDefect);
        EXPECT_TRUE(structure);
        EXPECT_FALSE(windows);
        EXPECT_EQ(most, 100);
        (void)mainPage;
        const auto id = static_cast<int16_t>(definitions.NextCustomFieldId(kFirstCustomFieldId));
        // The new field goes behind the last custom field with entity id 0: positions 1, 2 and 5
        // give 6, and a project without such a field gives 1. Fields with another entity id are
        // left out of the count.
        int32_t position = 1;
        for (ArrayIndexT i = 1; i <= definitions.GetCount(); ++i) {
            const CNBFieldDefinition* field = definitions.GetDefinitionAt(i);
            if (field->IsCustomField() && field->GetEntityRID() == 0) {
                position = std::max(position, field->GetPosition() + 1);
            }
        }
        // Built from the new id, so the code differs from field to field as the ids do.
        const std::string code = "Z_" + std::to_string(id);
        definitions.CreateDefinition(kRecordKindDefect, 0, id, code.c_str(), 15, label.c_str(),
                                     (label + " label").c_str(), "", kFieldControlEdit,
                                     kFieldValueText, true, false, true, -1, 40, position, true);
        return true;
    };
    Doc().EditCustomFields();
    EXPECT_TRUE(Boxes().empty()) << Boxes().front();
    // This call loads the fields for editing and so takes the lock itself when it is granted. A
    // lock object is filled in only if somebody else holds them, which would mean that the save
    // above had not ended its session.
    std::unique_ptr<CRecordLock> lock;
    std::unique_ptr<CNBFieldDefinitionListEditObj> stored =
        Doc().GetCustomFieldDefinitions(kItemKindDefect, nullptr, nullptr, &lock);
    ASSERT_NE(stored, nullptr) << "the save gave the lock back";
    EXPECT_EQ(lock, nullptr);
    bool found = false;
    for (ArrayIndexT i = 1; i <= stored->GetCount(); ++i) {
        found = found || stored->GetDefinitionAt(i)->GetShortName() == label.c_str();
    }
    EXPECT_TRUE(found);
    // Gives back the lock from the load just above; otherwise the sessions in the loop below would
    // find the fields taken.
    Doc().UnlockItem(kLockCodeCustomFields, 1);

    // The texts by case; each cancel gives the lock back for the next.
    struct Case {
        // The two flags say what to set up before the call, and texts lists the boxes expected
        // from it; an empty list means that none may appear.
        const char* what;
        bool otherUser;
        bool issueWindow;
        std::vector<std::string> texts;
    };
    const Case cases[] = {
        {"alone", false, false, {}},
        {"an issue window open",
         false,
         true,
         {Expanded(Doc(),
                   "You cannot add, delete, or sort custom fields while you have %DFLS_L% "
                   "windows open.\nYou also cannot change display location options. You will "
                   "only be able to edit pop-up menu items.")}},
        {"another user logged on",
         true,
         false,
         {"You cannot add, delete, or sort custom fields while other users are logged in.\nYou "
          "also cannot change display location options.\nYou will only be able to edit pop-up "
          "menu items."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The second client and the window are made anew in each round and used only where the
        // case asks for them. Both are gone at the end of the round, so one case does not affect
        // the next.
        CClient second;
        if (c.otherUser) {
            LogOnSecond(second);
        }
        std::unique_ptr<CIssueWindowStandIn> window;
        if (c.issueWindow) {
            window = std::make_unique<CIssueWindowStandIn>(Doc());
        }
        // Cleared after the setup, so only the boxes of the edit itself are compared.
        m_client->m_boxes.Clear();
        std::vector<bool> seen;
        entries->m_customFieldsDialog = [&](CDBDoc&, int32_t, CNBFieldDefinitionListEditObj&,
                                            bool structure, bool windows, int32_t, int16_t&) {
            seen = {structure, windows};
            return false;
        };
        Doc().EditCustomFields();
        EXPECT_EQ(Boxes(), c.texts);
        // The two flags are independent: another user takes away the structure right, while an
        // open issue window leaves it true and sets the second flag. So the case with the window
        // gives {true, true}.
        EXPECT_EQ(seen, (std::vector<bool>{!c.otherUser, c.issueWindow}));
        if (c.otherUser) {
            EXPECT_TRUE(second.LogOff());
        }
    }
    // The last cancel left nothing held for another session.
    CClient second;
    LogOnSecond(second);
    EXPECT_TRUE(CustomFieldsFree(second));
    EXPECT_TRUE(second.LogOff());
}

TEST_F(DocumentConfigRequestsTest, TheHyperlinkDialogGetsTheListAndDeletingNothingSendsNothing) {
    CEntriesScope entries;
    int32_t runs = 0;
    // This entry returns nothing, so there is no save or cancel to tell apart; the count shows
    // that the dialog was reached once.
    entries->m_editHyperlinkListDlg = [&](CDBDoc&, CDefectHyperlinkList&) { ++runs; };
    Doc().EditHyperlinks();
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(Boxes().empty()) << Boxes().front();
    // The only id here is -1, which names no stored hyperlink. Nothing is left to delete, and the
    // call returns false.
    CAdvDynamicArray placeholders(4);
    placeholders.AppendItem(static_cast<ListValue>(static_cast<uint32_t>(-1)));
    EXPECT_FALSE(Doc().DeleteDefectHyperlink(placeholders));
}

TEST_F(DocumentConfigRequestsTest,
       ReportPagesTheWorkflowGraphAndTheLinkDiagramLandInThePrivateFolder) {
    // Two new issues linked by a second client, so the diagram has a link.
    CClient author;
    LogOnSecond(author);
    std::vector<int32_t> before;
    std::vector<int32_t> ids;
    // AddIssue gives back no id, so the new issues are found by comparing two listings: with {1,
    // 2} before and {1, 2, 7, 8} after, the erase leaves {7, 8}. The size check below stops the
    // test before ids[0] and ids[1] are used.
    ASSERT_TRUE(author.ListIssues(before)) << author.Failure();
    ASSERT_TRUE(author.AddIssue("Reported") && author.AddIssue("Linked")) << author.Failure();
    ASSERT_TRUE(author.ListIssues(ids)) << author.Failure();
    std::erase_if(ids, [&](int32_t id) {
        return std::find(before.begin(), before.end(), id) != before.end();
    });
    ASSERT_EQ(ids.size(), 2u);
    const CLinkDefinitionList* definitions = Doc().GetLookup()->GetLinkDefinitions();
    ASSERT_NE(definitions, nullptr);
    ASSERT_GE(definitions->GetCount(), 1);
    std::unique_ptr<CNBRequest> answer;
    // A link is made in three messages over one connection, in this order: open a new link with
    // its issues, choose the definition, save. The && below stops at the first that fails, so a
    // later step is not sent without the earlier one.
    CNBRequestLoadEditLink open;
    open.m_nMode = kLinkEditNew;
    open.m_issueIds.AppendItem(static_cast<ListValue>(ids[0]));
    open.m_issueIds.AppendItem(static_cast<ListValue>(ids[1]));
    CNBRequestUpdateEditLink define;
    define.m_nDefinitionId = definitions->GetDefinitionAt(1)->GetRecordID();
    CNBRequestSaveEditLink save;
    ASSERT_TRUE(author.Ask(open, answer, "open a link") && author.Ask(define, answer, "define") &&
                author.Ask(save, answer, "save the link"))
        << author.Failure();
    EXPECT_TRUE(author.LogOff());
    const std::string folder = Doc().GetTempFolder();

    // A report made only in memory: it has no stored record behind its id of -1. Owner and type
    // are filled in by hand.
    auto report = std::make_unique<CListReport>();
    report->SetRecordID(-1);
    report->SetName("issues");
    report->SetOwnerId(Doc().GetUserID());
    report->SetAccessStat(kReportPrivate);
    report->SetTypeToShow(kReportShowDefects);
    auto columns = std::make_unique<CAdvDynamicArray>(4);
    columns->AppendItem(1);
    columns->AppendItem(2);
    report->SetShowList(std::move(columns));
    // With the default sheet the run has no reason to ask for another one, and the emptied dialog
    // table has no entry that could answer.
    report->ApplyDefaultStyleSheet();
    // Ownership goes in a chain: the window owns the data and the data owns the report, so
    // everything lives until the end of the test.
    CRecordingReportWindow window(std::make_unique<CNBItemListReportData>(std::move(report)));
    Doc().RunReportHTMLFiles(window);
    EXPECT_TRUE(Boxes().empty()) << Boxes().front();
    ASSERT_EQ(window.m_pages.size(), 1u);
    EXPECT_TRUE(IsInside(window.m_pages[0], folder)) << window.m_pages[0];
    // The page has to hold the summary of an issue added above, which shows that it came from this
    // project's data and is not just any file in the right place.
    EXPECT_NE(ReadWholeFile(window.m_pages[0]).find("Reported"), std::string::npos);
    // A report may come without images, so their number is not checked; those that are handed over
    // have to exist in the folder.
    for (const std::string& image : window.m_images) {
        EXPECT_TRUE(IsInside(image, folder)) << image;
        EXPECT_TRUE(std::filesystem::exists(image)) << image;
    }

    CNBString graph;
    CNBString message;
    ASSERT_TRUE(Doc().RunWorkflowGraph("", graph, message)) << Boxes().size();
    EXPECT_TRUE(IsInside(graph.GetText(), folder)) << graph.GetText();
    EXPECT_GT(std::filesystem::file_size(graph.GetText()), 0u);

    CNBString diagram;
    // ids[0] is one end of the link saved above, so the diagram is drawn for an issue that has
    // something to show.
    ASSERT_TRUE(Doc().GenerateLinkDiagram(0, kItemKindDefect, ids[0], diagram))
        << (Boxes().empty() ? "" : Boxes().front());
    EXPECT_TRUE(IsInside(diagram.GetText(), folder)) << diagram.GetText();
    EXPECT_GT(std::filesystem::file_size(diagram.GetText()), 0u);
}

TEST_F(DocumentConfigRequestsTest, AMissingStyleSheetIsExplainedInTheOrderOfItsTests) {
    CEntriesScope entries;
    // Filled by the dialog entry and compared after each call. The next case overwrites all three
    // members.
    struct Seen {
        std::string text;
        int32_t kind = 0;
        int32_t recordType = 0;
    } seen;
    // Plays a person who picks another sheet: the name is written into the report, and true tells
    // the document that a choice was made.
    entries->m_reportMissingStylesheetDlg = [&](CDBDoc&, const char* text, int32_t kind,
                                                int32_t recordType, CReport& report) {
        seen = {text, kind, recordType};
        report.GetStyleSheet().SetStyleName("chosen.xsl");
        return true;
    };
    struct Case {
        const char* what;
        bool detailReport;
        int16_t typeToShow;
        const char* sheet;
        int16_t sheetKind;
        int16_t provider;
        std::string text;
    };
    // The rows follow the order of the tests: no name, wrong kind, wrong provider, then no longer
    // available. The second row has a provider set too, yet gets the text about the kind. One name
    // starts with %s, so a text that used the name as a format would differ, and labels are
    // expanded before the name is added.
    const Case cases[] = {
        {"no sheet named", false, 0, "", kStyleReportList, -1,
         "The selected report does not have a specified stylesheet."},
        {"a detail sheet on a list report", false, 0, "one.xsl", kStyleReportDetail, 0,
         "The stylesheet selected is for a detail report.\nPlease select a stylesheet for a "
         "non-detail report.\none.xsl\n"},
        {"a list sheet on a detail report", true, 0, "two.xsl", kStyleReportList, -1,
         "The stylesheet selected is for a non-detail report.\nPlease select a stylesheet for a "
         "detail report.\ntwo.xsl\n"},
        {"a users sheet on an issue detail report", true, kStyleProviderDefects, "users.xsl",
         kStyleReportDetail, kStyleProviderUsers,
         "The stylesheet selected is for a detail report based on Users.\nPlease select another "
         "stylesheet.\nusers.xsl\n"},
        {"an issues sheet on a user detail report", true, kStyleProviderUsers, "%s2.xsl",
         kStyleReportDetail, kStyleProviderDefects,
         Expanded(Doc(),
                  "The stylesheet selected is for a detail report based on %DFUP_L%.\n"
                  "Please select another stylesheet.\n") +
             "%s2.xsl\n"},
        {"a provider outside the list", true, kStyleProviderUsers, "odd.xsl", kStyleReportDetail, 5,
         "The stylesheet selected is for a detail report based on .\nPlease select another "
         "stylesheet.\nodd.xsl\n"},
        {"a fitting sheet the project lost", false, 0, "gone.xsl", kStyleReportList, -1,
         "The stylesheet specified for the selected report is no longer available.\nPlease "
         "select another stylesheet.\ngone.xsl\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<CReport> report;
        // Only a detail report has a type to show here. A list report has none, which is why the
        // record type expected from the dialog below is -1 for it.
        if (c.detailReport) {
            auto detail = std::make_unique<CDetailReport>();
            detail->SetTypeToShow(c.typeToShow);
            report = std::move(detail);
        } else {
            report = std::make_unique<CListReport>();
        }
        CStyleSheet& sheet = report->GetStyleSheet();
        sheet.SetStyleName(c.sheet);
        sheet.SetReportKind(c.sheetKind);
        sheet.SetScope(kStyleScopeServer);
        sheet.SetDataProvider(c.provider);
        // Calls the choice directly, without the availability test that ResolveReportStyleSheet
        // makes first, so each row reaches the text it is meant for.
        EXPECT_TRUE(Doc().ChooseMissingStyleSheet(*report));
        EXPECT_EQ(seen.text, c.text);
        EXPECT_EQ(seen.kind, report->GetReportKind());
        EXPECT_EQ(seen.recordType, c.detailReport ? c.typeToShow : -1);
        EXPECT_STREQ(report->GetStyleSheet().GetStyleName().GetText(), "chosen.xsl");
    }

    // A server sheet the project does not list is not run; giving up ends it.
    entries->m_reportMissingStylesheetDlg = [&](CDBDoc&, const char* text, int32_t, int32_t,
                                                CReport&) {
        seen.text = text;
        return false;
    };
    // Name and kind are both in order here, so the only thing left to object to is that the
    // project does not list the sheet. The dialog gives up, and so does the resolving.
    CListReport lost;
    lost.GetStyleSheet().SetStyleName("nowhere.xsl");
    lost.GetStyleSheet().SetScope(kStyleScopeServer);
    lost.GetStyleSheet().SetReportKind(kStyleReportList);
    EXPECT_FALSE(Doc().ResolveReportStyleSheet(lost));
    EXPECT_EQ(seen.text.rfind("The stylesheet specified for the selected report is no longer", 0),
              0u);
    CListReport standard;
    standard.ApplyDefaultStyleSheet();
    // Emptied first, because the entry fills it only when it runs: a text still empty afterwards
    // means that the default sheet was accepted without asking.
    seen.text.clear();
    EXPECT_TRUE(Doc().ResolveReportStyleSheet(standard));
    EXPECT_TRUE(seen.text.empty()) << seen.text;
}

TEST_F(DocumentConfigRequestsTest, ALocalSheetIsJudgedByTheTextItHoldsNow) {
    CEntriesScope entries;
    std::vector<std::string> asked;
    // Collects the texts instead of keeping the last one, so asking twice would show up in the
    // size. It always gives up, so a sheet that is not accepted makes the resolving fail.
    entries->m_reportMissingStylesheetDlg = [&](CDBDoc&, const char* text, int32_t, int32_t,
                                                CReport&) {
        asked.emplace_back(text);
        return false;
    };
    NBTempFolder work;
    // The first two files carry a root name from which the sheet's kind can be read: a list sheet,
    // and a detail sheet about users. The third names no such root, so nothing in its text speaks
    // for either kind.
    WriteWholeFile(work.Path("list.xslt"), "<xsl:template match=\"/HalvornReport\"/>");
    WriteWholeFile(work.Path("users.xslt"), "<xsl:template match=\"NimbraData\" x=\"user\"/>");
    WriteWholeFile(work.Path("plain.xslt"), "<xsl:template match=\"/\"/>");
    // Begins as a fitting list sheet and is filled with blanks to one byte over the cap, so its
    // size is the only reason left to refuse it.
    std::string huge = "<xsl:template match=\"/HalvornReport\"/>";
    huge.resize(static_cast<size_t>(CStyleSheet::kMaxFileBytes) + 1, ' ');
    WriteWholeFile(work.Path("huge.xslt"), huge);
    struct Case {
        const char* what;
        bool detailReport;
        const char* file;
        int16_t storedKind;
        bool runs;
        const char* text;  // the start of the dialog's text
    };
    // The stored kind contradicts the file in several rows. In the first it says detail while the
    // file is a list sheet, and the list report still runs, so the text decides. Only the file
    // without a root name falls back on the stored kind.
    const Case cases[] = {
        {"a list sheet stored as detail", false, "list.xslt", kStyleReportDetail, true, ""},
        {"a detail sheet stored as list", false, "users.xslt", kStyleReportList, false,
         "The stylesheet selected is for a detail report."},
        {"a users sheet on a users detail report", true, "users.xslt", kStyleReportList, true, ""},
        {"a list sheet on a detail report", true, "list.xslt", kStyleReportDetail, false,
         "The stylesheet selected is for a non-detail report."},
        {"no root name keeps the stored kind", false, "plain.xslt", kStyleReportList, true, ""},
        {"a missing file", false, "gone.xslt", kStyleReportList, false,
         "The stylesheet specified for the selected report is no longer available."},
        {"a file over the cap", false, "huge.xslt", kStyleReportList, false,
         "The stylesheet specified for the selected report is no longer available."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<CReport> report;
        if (c.detailReport) {
            auto detail = std::make_unique<CDetailReport>();
            detail->SetTypeToShow(kStyleProviderUsers);
            report = std::move(detail);
        } else {
            report = std::make_unique<CListReport>();
        }
        CStyleSheet& sheet = report->GetStyleSheet();
        // For this scope the style name is the full path of a file on this machine, not the name
        // of a sheet on the server. "gone.xslt" is never written, which makes the missing-file
        // case.
        sheet.SetStyleName(work.Path(c.file).c_str());
        sheet.SetScope(kStyleScopeWithData);
        sheet.SetReportKind(c.storedKind);
        asked.clear();
        EXPECT_EQ(Doc().ResolveReportStyleSheet(*report), c.runs);
        if (c.runs) {
            EXPECT_TRUE(asked.empty()) << asked.front();
        } else {
            ASSERT_EQ(asked.size(), 1u);
            // The text is matched at its start only, because the dialog's text goes on after it,
            // as in the server sheet cases.
            EXPECT_EQ(asked[0].rfind(c.text, 0), 0u) << asked[0];
        }
    }
}

// ---- a scripted peer for the names the real server never sends

// A document over the peer's connection, without an application.
class CPeerDocument : public CDBDoc {
public:
    // Only stores the pointer to the test's connection. The test keeps the backend on its stack,
    // outside the block that holds the document, so the backend outlives it.
    explicit CPeerDocument(CNBBackendServer* server) { m_pServer = server; }
};

TEST(DocumentResultFileTest, AHostileNameIsRefusedOrCutToItsLastPartAndNothingLeavesTheFolder) {
    NBTempFolder work;
    // Two places are kept apart: served.png is the peer's source file, and received is where the
    // client's socket puts incoming files. The document then has a temporary folder of its own for
    // what it keeps.
    const std::string received = work.Path("received");
    const std::string served = work.Path("served.png");
    std::filesystem::create_directory(received);
    WriteWholeFile(served, "picture");
    // The caption the peer sends back is the diagram's name it was asked for.
    CNBScriptedPeer peer;
    // Plays both steps of a diagram: the first answer names the image, and the second sends the
    // file when the client asks for that name. Other requests get a reply without messages from
    // here.
    ASSERT_TRUE(peer.Start([served](CNBRequest& request, const CNBScriptedPeer::Note&) {
        CNBScriptedPeer::Reply reply;
        if (request.GetType() == kMsgTypeGenerateLinkDiagram) {
            auto& ask = static_cast<CNBRequestGenerateLinkDiagram&>(request);
            static const char* const kNames[] = {
                "../../escape.png", "..", ".", "", "folder/", "a\\..\\b.png", "/etc/passwd"};
            auto drawn = std::make_unique<CNBRequestGenerateLinkDiagramResp>(request);
            drawn->CopyHeaderFrom(request);
            // The record id of the request picks the name, so the test chooses one by the id it
            // passes: 5 gives "a\\..\\b.png". The ids have to stay within 0 to 6.
            drawn->GetImageFile() = kNames[ask.m_nRecordId];
            reply.m_messages.push_back(std::move(drawn));
        } else if (request.GetType() == kMsgTypeReportResultFile) {
            auto& fetch = static_cast<CNBRequestReportResultFile&>(request);
            auto file = std::make_unique<CNBRequestReportResultFileResp>(request);
            file->CopyHeaderFrom(request);
            file->GetTransfer().SetPath(served.c_str());
            file->GetTransfer().GetCaption() = fetch.GetPath();
            file->Validate();
            reply.m_messages.push_back(std::move(file));
        }
        return reply;
    }));
    CNBBackendServer backend(&GetClientMessageFactory());
    ASSERT_TRUE(backend.Init(true));
    ASSERT_TRUE(backend.Connect("127.0.0.1", peer.GetPort()));
    // Set before any file is transferred, so that incoming files land in the folder whose
    // emptiness is checked after each case.
    backend.GetSocket()->SetTempFolder(received.c_str());
    CNBRequestLogon logon;
    std::unique_ptr<CNBRequest> response;
    ASSERT_TRUE(backend.TransactDefault(&logon, response));
    CNBMessageBoxRecorder boxes;
    {
        // The inner block ends the document before the connection below is closed.
        CPeerDocument document(&backend);
        const std::string folder = document.GetTempFolder();
        struct Case {
            int32_t index;
            const char* kept;  // null: refused
        };
        // Names are cut at slashes and backslashes alike and the last part is kept, so index 0
        // gives "escape.png" and index 5 "b.png". Index 4 ends in a slash and leaves an empty last
        // part. It is refused like the empty name and the two made only of dots.
        const Case cases[] = {{0, "escape.png"}, {1, nullptr}, {2, nullptr}, {3, nullptr},
                              {4, nullptr},      {5, "b.png"}, {6, "passwd"}};
        for (const Case& c : cases) {
            SCOPED_TRACE(c.index);
            CNBString path;
            EXPECT_EQ(document.GenerateLinkDiagram(0, kItemKindDefect, c.index, path),
                      c.kept != nullptr);
            if (c.kept != nullptr) {
                EXPECT_TRUE(IsInside(path.GetText(), folder)) << path.GetText();
                EXPECT_EQ(std::filesystem::path(path.GetText()).filename(), c.kept);
                // The served content has to arrive under the shortened name, so a kept name stands
                // for a real transfer. The file is removed afterwards so that a later case cannot
                // find it.
                EXPECT_EQ(ReadWholeFile(path.GetText()), "picture");
                std::filesystem::remove(path.GetText());
            } else {
                EXPECT_TRUE(path.IsEmpty());
            }
            // What was not kept is gone; nothing went beside the folders.
            EXPECT_TRUE(std::filesystem::is_empty(received));
        }
        // Looks in the folder above each of the two receiving folders, where a name that kept a
        // leading "../" could have put the file.
        EXPECT_FALSE(std::filesystem::exists(work.Path("escape.png")));
        EXPECT_FALSE(
            std::filesystem::exists(std::filesystem::path(folder).parent_path() / "escape.png"));
    }
    backend.Disconnect();
    EXPECT_TRUE(peer.Stop());
}

// ---- the values of one custom field, through the application's submenus

// The test's own preferences name the test's issue server and a stored
// logon with AutoLogin, so the application logs on by itself.
bool StoreAutoLogon(int32_t port, const std::string& password) {
    // The entry is called "Local", and the same name is stored below as the last server; that ties
    // the automatic logon to this address and port. It must run before the application's
    // InitInstance, which reads what is saved here.
    CServerList servers;
    auto local = std::make_unique<CServerEntry>();
    local->m_strServerName = "Local";
    local->m_strAddress = "127.0.0.1";
    local->m_nPort = port;
    CGeneralPrefs prefs;
    // The conditions run from left to right and stop at the first failure. The preferences are
    // loaded before anything is set, because a later Load could replace the new values, and Save
    // then writes the loaded and the changed ones together.
    if (!servers.Add(std::move(local)) || !prefs.Load() ||
        !prefs.SetStoredLogin("Administrator", password.c_str(), 1)) {
        return false;
    }
    prefs.m_strLastServer = "Local";
    prefs.GetLocalOptions().m_nAutoLogin = 1;
    return prefs.Save();
}

// The client application with a program folder of its own.
class CFieldItemsApp : public CNimbraApp {
public:
    // The folder and its lexicon file are made in the constructor, so they are there before
    // InitInstance runs. m_strFolder ends in a slash, which lets file names be added to it
    // directly.
    explicit CFieldItemsApp(const std::string& folder) : m_strFolder(folder + "/") {
        std::filesystem::create_directories(m_strFolder + "lexicons");
        WriteWholeFile(m_strFolder + "lexicons/" + CNBHeadlessClient::kAmericanLexicon,
                       std::string(CNBHeadlessClient::kDictionary) + "\n");
    }
    std::string GetModuleFolder() const override { return m_strFolder; }
    CWindowManager* CreateWindowManager(CHVDoc& document) override {
        return new CNBRecordingWindowManager(&document);
    }

private:
    std::string m_strFolder;
};

class DocumentFieldItemsTest : public NBRunHelperSuite {
protected:
    DocumentFieldItemsTest()
        : m_home("NIMBRA_HOME", m_folder.Path("home")),
          m_registry("NIMBRA_REGISTRY_USER", m_folder.Path("registry")) {}
    // A failed ASSERT here leaves only this function and not the test that called it, so the tests
    // check HasProject() right afterwards.
    void StartLoggedOn() {
        ASSERT_TRUE(StoreAutoLogon(Servers().GetIssueServerPort(), Servers().GetAdminPassword()));
        m_pApp = std::make_unique<CFieldItemsApp>(m_folder.Path("program"));
        ASSERT_TRUE(m_pApp->InitInstance());
    }
    // The submenu commands of the fields under the label (an event's field
    // shows after its event's name), in menu order, after the lookups and
    // the menus are fetched anew.
    std::vector<std::pair<int32_t, int32_t>> CommandsOf(const std::string& label) {
        // The lookups come first because the menus are built from them; the other way round a
        // field added just now would have no command.
        m_pApp->GetDBDoc()->RefreshLookups(false, 0);
        m_pApp->RebuildProjectMenus();
        std::vector<std::pair<int32_t, int32_t>> found;
        for (const auto& [id, key] : m_pApp->GetFieldItemCommands()) {
            CNBString name;
            m_pApp->GetDBDoc()->GetLookup()->GetFieldName(kItemKindDefect, key, name, false);
            const std::string shown = name.GetText();
            // Matches the label itself or a name that ends in a blank and the label. For "Cause
            // 4711" the name "Found Cause 4711" has 16 characters, so the end is cut at 16 - 10 -
            // 1 = 5 and gives " Cause 4711". The size test keeps that subtraction from going below
            // zero.
            if (shown == label || (shown.size() > label.size() &&
                                   shown.substr(shown.size() - label.size() - 1) == " " + label)) {
                found.emplace_back(id, key);
            }
        }
        return found;
    }
    // Issue custom pop-up fields under the label, added through the custom
    // fields session; their keys.
    std::vector<int32_t> AddPopupFields(const std::string& label, int count) {
        std::vector<int32_t> keys;
        CNBDialogEntries& entries = NBGetDialogEntries();
        // The entry set below captures this function's locals by reference, so the former one is
        // put back before the return, and a test's own entry survives the call.
        const auto kept = entries.m_customFieldsDialog;
        entries.m_customFieldsDialog = [&](CDBDoc&, int32_t, CNBFieldDefinitionListEditObj& fields,
                                           bool, bool, int32_t, int16_t&) {
            // New fields follow the last custom field with entity id 0: if that has position 3,
            // two new ones get 4 and 5 through position + n.
            int32_t position = 1;
            for (ArrayIndexT i = 1; i <= fields.GetCount(); ++i) {
                const CNBFieldDefinition* field = fields.GetDefinitionAt(i);
                if (field->IsCustomField() && field->GetEntityRID() == 0) {
                    position = std::max(position, field->GetPosition() + 1);
                }
            }
            for (int n = 0; n < count; ++n) {
                // Asked for again in each round, after the former field is already in the list, so
                // that two fields of one call get different ids.
                const auto id = static_cast<int16_t>(fields.NextCustomFieldId(kFirstCustomFieldId));
                const std::string code = "Z_" + std::to_string(id);
                fields.CreateDefinition(kRecordKindDefect, 0, id, code.c_str(), 15, label.c_str(),
                                        label.c_str(), "", kFieldControlPopup, kFieldValueText,
                                        true, false, true, -1, 40, position + n, true);
                keys.push_back(MakeFieldKey(0, id));
            }
            return true;
        };
        m_pApp->GetDBDoc()->EditCustomFields();
        entries.m_customFieldsDialog = kept;
        return keys;
    }
    void TearDown() override {
        // The application is null when a test stopped before it was made. Otherwise it ends its
        // session and is destroyed while the servers of the base class are still there.
        if (m_pApp != nullptr) {
            m_pApp->ExitInstance();
            m_pApp.reset();
        }
        NBRunHelperSuite::TearDown();
    }

    // The order of these members matters. The two environment settings take their paths from
    // m_folder, and the box recorder and the modal runner are in place before any application is
    // made and are destroyed after it.
    NBTempFolder m_folder;
    NBScopedEnv m_home;
    NBScopedEnv m_registry;
    CNBMessageBoxRecorder m_boxes;
    CNBScriptedModalRunner m_runner;
    std::unique_ptr<CFieldItemsApp> m_pApp;
};

TEST_F(DocumentFieldItemsTest, TheCommandsFieldIsEditedByItsKeyNotItsLabel) {
    StartLoggedOn();
    ASSERT_TRUE(m_pApp->HasProject()) << ::testing::PrintToString(m_boxes.Texts());
    CDBDoc& doc = *m_pApp->GetDBDoc();
    CEntriesScope entries;

    // Two pop-up fields under one label with an ampersand.
    const std::string label = "R&D " + std::to_string(getpid());
    std::vector<int32_t> keys = AddPopupFields(label, 2);
    ASSERT_EQ(keys.size(), 2u);
    ASSERT_TRUE(m_boxes.Texts().empty()) << m_boxes.Texts().front();
    // The server numbers new fields itself: they are found by their label.
    const auto commands = CommandsOf(label);
    ASSERT_EQ(commands.size(), 2u) << "each field has its own command";
    // The keys worked out on the client are replaced by those of the menu commands, which come
    // from the server's numbering.
    keys = {commands[0].second, commands[1].second};
    // The second of two fields with the same label is edited on purpose: a search by label could
    // stop at the first one, and the key checked below would then be wrong.
    const int32_t command = commands[1].first;

    struct Seen {
        int32_t key = 0;
        int32_t code = 0;
        std::string name;
    } seen;
    entries->m_setupCustomDropDownItems = [&](CDBDoc&, CFieldItemNameEditObjList& values,
                                              bool exclusive, int32_t windows, int32_t key,
                                              int32_t code, const char* name) {
        EXPECT_EQ(windows, 0);
        // The only session may delete stored values.
        EXPECT_TRUE(exclusive);
        // Keeps what the dialog was given, then adds one value as a person would. release() hands
        // the value to the list, and true saves it.
        seen = {key, code, name};
        auto value = std::make_unique<CFieldItemNameEditObj>();
        value->SetName("Lab");
        values.AddSorted(value.release());
        return true;
    };
    doc.EditCustomFieldItems(command);
    EXPECT_TRUE(m_boxes.Texts().empty()) << m_boxes.Texts().front();
    EXPECT_EQ(seen.key, keys[1]);
    EXPECT_EQ(seen.code, NBKindCode("zddc"));
    // The name reaches the dialog with its single ampersand, just as the field was labelled.
    EXPECT_EQ(seen.name, label);

    // The value went to the second field alone, and the lock went back.
    std::unique_ptr<CRecordLock> lock;
    std::unique_ptr<CNBFieldDefinitionListEditObj> stored =
        doc.GetCustomFieldDefinitions(kItemKindDefect, nullptr, nullptr, &lock);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(lock, nullptr);
    // Reads from the definitions loaded once above and sends nothing. A field without an item list
    // simply has no names.
    auto values = [&](int32_t key) {
        std::vector<std::string> names;
        const CNBFieldDefinition* field = stored->FindFieldByKey(kItemKindDefect, key);
        const CFieldItemNameList* items = field != nullptr ? field->GetItemList() : nullptr;
        for (ArrayIndexT i = 1; items != nullptr && i <= items->GetCount(); ++i) {
            names.push_back(items->GetItemNameAt(i)->GetName().GetText());
        }
        return names;
    };
    EXPECT_TRUE(values(keys[0]).empty());
    EXPECT_EQ(values(keys[1]), std::vector<std::string>{"Lab"});
    // The load above was granted and so holds the lock; it has to go back before the next edit
    // session starts.
    doc.UnlockItem(kLockCodeCustomFields, 1);

    // A cancel gives the lock back for another session.
    entries->m_setupCustomDropDownItems = [](CDBDoc&, CFieldItemNameEditObjList&, bool, int32_t,
                                             int32_t, int32_t, const char*) { return false; };
    doc.EditCustomFieldItems(command);
    CClient second;
    LogOnSecondClient(doc, Servers().GetIssueServerPort(), second);
    EXPECT_TRUE(CustomFieldsFree(second));
    EXPECT_TRUE(second.LogOff());

    // A command no submenu holds sends nothing.
    seen = {};
    doc.EditCustomFieldItems(command + 500);
    EXPECT_EQ(seen.key, 0);
}

TEST_F(DocumentFieldItemsTest, AnEventFieldsValuesAreEditedUnderTheirOwnCodeAndTheLockGoesBack) {
    StartLoggedOn();
    ASSERT_TRUE(m_pApp->HasProject()) << ::testing::PrintToString(m_boxes.Texts());
    CDBDoc& doc = *m_pApp->GetDBDoc();
    CEntriesScope entries;
    const std::string label = "Cause " + std::to_string(getpid());
    // Adds a pop-up field to the workflow's first event. If there is no such event or the field
    // cannot be made, the entry returns false and the workflow is not saved; the test then stops
    // at the number of commands.
    entries->m_configWorkflowDlg = [&](CDBDoc&, CDefectWorkflowEditObj& workflow, bool) {
        auto* event = dynamic_cast<CEventDefinitionEditObj*>(workflow.GetEventList()->GetAt(1));
        CNBFieldDefinitionEditObj* field = nullptr;
        return event != nullptr &&
               event->CreateCustomField(&field, label.c_str(), kFieldControlPopup, kFieldValueText,
                                        0, false, false, 40, false, "");
    };
    doc.ConfigureWorkflow();
    ASSERT_TRUE(m_boxes.Texts().empty()) << m_boxes.Texts().front();
    const auto commands = CommandsOf(label);
    ASSERT_EQ(commands.size(), 1u);
    const auto [command, key] = commands[0];

    int32_t code = 0;
    // Steers the entry below in two ways at once: which name is added, and whether the edit ends
    // as a save or as a cancel. "Dropped" must therefore never reach the server.
    bool keep = true;
    entries->m_setupCustomDropDownItems = [&](CDBDoc&, CFieldItemNameEditObjList& values, bool,
                                              int32_t, int32_t, int32_t dialogCode, const char*) {
        code = dialogCode;
        auto value = std::make_unique<CFieldItemNameEditObj>();
        value->SetName(keep ? "Wiring" : "Dropped");
        values.AddSorted(value.release());
        return keep;
    };
    // Whether the edit before gave the lock back: another session gets the
    // field without one, and with the values the server keeps.
    CClient second;
    LogOnSecondClient(doc, Servers().GetIssueServerPort(), second);
    std::vector<std::string> stored;
    // key comes from a structured binding, so it is copied into the lambda under its own name;
    // before C++20 a lambda cannot capture such a binding directly.
    auto lockFree = [&, key = key] {
        stored.clear();
        CNBReqGetEventDropdownFieldDefForItemListEdit load;
        // A field key holds two parts, the owner and the field id. Here the owner is the event's
        // definition id, while AddPopupFields builds the keys of plain issue fields with owner 0.
        load.m_nEventDefinitionId = FieldKeyOwner(key);
        load.m_nFieldId = static_cast<int16_t>(FieldKeyFieldId(key));
        std::unique_ptr<CNBRequest> answer;
        if (!second.Ask(load, answer, "the event field")) {
            return false;
        }
        auto* loaded =
            dynamic_cast<CNBReqGetEventDropdownFieldDefForItemListEditResp*>(answer.get());
        const bool free = loaded != nullptr && loaded->m_field && !loaded->m_lock;
        // The values are copied out before the unlock, because that request reuses answer and the
        // items live inside it. When the field came with a lock, stored stays empty.
        const CFieldItemNameList* items = free ? loaded->m_field->GetItemList() : nullptr;
        for (ArrayIndexT i = 1; items != nullptr && i <= items->GetCount(); ++i) {
            stored.push_back(items->GetItemNameAt(i)->GetName().GetText());
        }
        CNBRequestUnlockItemToZaziz unlock;
        // Event fields have a lock of their own: the type and the record id both differ from those
        // that CustomFieldsFree gives back.
        unlock.SetRecordType(kLockTypeEventDropdowns);
        unlock.SetRecordId(kEventDropdownLockRecordId);
        second.Ask(unlock, answer, "unlock");
        return free;
    };
    doc.EditEventCustomFieldItems(command);
    EXPECT_EQ(code, kLockTypeEventDropdowns);
    EXPECT_TRUE(lockFree()) << "after the save";
    EXPECT_EQ(stored, std::vector<std::string>{"Wiring"});
    keep = false;
    // The same command is run again as a cancel: the lock has to come back, and the stored values
    // have to stay at the one saved before.
    doc.EditEventCustomFieldItems(command);
    EXPECT_TRUE(lockFree()) << "after the cancel";
    EXPECT_EQ(stored, std::vector<std::string>{"Wiring"});
    EXPECT_TRUE(second.LogOff());
    EXPECT_TRUE(m_boxes.Texts().empty()) << m_boxes.Texts().front();
}

// The pop-up items dialog itself through the field's command: what OK
// keeps is saved with the definitions and read by a second client, and OK
// without a change and Cancel both end the session.
TEST_F(DocumentFieldItemsTest, TheItemsDialogsValuesAreSavedAndEverySessionEnds) {
    StartLoggedOn();
    ASSERT_TRUE(m_pApp->HasProject()) << ::testing::PrintToString(m_boxes.Texts());
    CDBDoc& doc = *m_pApp->GetDBDoc();
    CEntriesScope entries;
    // Fills the table that the scope has just emptied with the real dialogs, so it has to come
    // after the scope. AddPopupFields replaces the custom fields dialog only for its own call and
    // puts the real one back.
    NBRegisterConfigDialogEntries();
    const std::string label = "Grade " + std::to_string(getpid());
    ASSERT_EQ(AddPopupFields(label, 1).size(), 1u);
    const auto commands = CommandsOf(label);
    ASSERT_EQ(commands.size(), 1u);
    const auto [command, key] = commands[0];

    // The field's items as a second client reads them; false when the
    // definitions came with a lock.
    CClient second;
    LogOnSecondClient(doc, Servers().GetIssueServerPort(), second);
    std::vector<std::string> seen;
    auto readByB = [&, key = key] {
        seen.clear();
        CNBRequestGetCustomFieldDefinitionEditObjList load;
        std::unique_ptr<CNBRequest> answer;
        if (!second.Ask(load, answer, "custom fields")) {
            return false;
        }
        auto* loaded =
            dynamic_cast<CNBRequestGetCustomFieldDefinitionEditObjListResp*>(answer.get());
        // As in lockFree above, the result and the items are read before the unlock reuses answer.
        // Here all the issue fields are loaded and the one under test is picked out by its key.
        const bool free = loaded != nullptr && loaded->m_definitions && !loaded->m_lock;
        const CNBFieldDefinition* field =
            free ? loaded->m_definitions->FindFieldByKey(kItemKindDefect, key) : nullptr;
        const CFieldItemNameList* items = field != nullptr ? field->GetItemList() : nullptr;
        for (ArrayIndexT i = 1; items != nullptr && i <= items->GetCount(); ++i) {
            seen.push_back(items->GetItemNameAt(i)->GetName().GetText());
        }
        CNBRequestUnlockItemToZaziz unlock;
        unlock.SetRecordType(kLockCodeCustomFields);
        unlock.SetRecordId(1);
        second.Ask(unlock, answer, "unlock");
        return free;
    };
    auto click = [](QWidget* dialog, int32_t id) {
        qobject_cast<QAbstractButton*>(NBFindControl(dialog, id))->click();
    };
    // Makes an entry for the small name dialog: it types the name and clicks OK. name is captured
    // by value, because the parameter is gone by the time the dialog opens.
    auto answer = [&](const char* name) {
        return [&, name](QDialog& ask) {
            auto* edit = qobject_cast<QLineEdit*>(NBFindControl(&ask, CAddEditNameDialog::kIdName));
            ASSERT_NE(edit, nullptr);
            edit->setText(QString::fromLatin1(name));
            click(&ask, kIdOk);
        };
    };

    // B is logged on, so stored items could not go; new ones are saved.
    bool deletesStored = true;
    // Entries are used in the order in which dialogs open. Each Add click opens a name dialog
    // inside this entry, so the two answers queued after it are played before its final OK: first
    // "High", then "high".
    m_runner.Queue([&](QDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle().toStdString(), "Setup " + label + " Pop-up Menu");
        click(&dialog, CSetupValuesTemplate::kIdAdd);
        click(&dialog, CSetupValuesTemplate::kIdAdd);
        click(&dialog, kIdOk);
    });
    m_runner.Queue(answer("High"));
    m_runner.Queue(answer("high"));
    doc.EditCustomFieldItems(command);
    EXPECT_EQ(m_boxes.Texts(), std::vector<std::string>{"Someone else is currently using the "
                                                        "project.\r\nYou will not be able to "
                                                        "delete any existing items."});
    EXPECT_TRUE(readByB()) << "the save ended the session";
    // The two names differ only in case and both are stored, so they do not count as duplicates.
    EXPECT_EQ(seen, (std::vector<std::string>{"High", "high"}));

    // The first item is stored on the server by now, so Delete has to be disabled for it while B
    // is logged on. deletesStored began as true, so finding it false also proves that this entry
    // ran. The list control counts its rows from 0, unlike the model's lists.
    m_runner.Queue([&](QDialog& dialog) {
        auto* list =
            qobject_cast<CCustomListCtrl*>(NBFindControl(&dialog, CSetupValuesTemplate::kIdList));
        list->clearSelection();
        list->SelectItem(0);
        deletesStored = NBFindControl(&dialog, CSetupValuesTemplate::kIdDelete)->isEnabled();
        click(&dialog, kIdOk);
    });
    doc.EditCustomFieldItems(command);
    EXPECT_FALSE(deletesStored);
    EXPECT_TRUE(readByB()) << "OK without a change";
    EXPECT_EQ(seen, (std::vector<std::string>{"High", "high"}));

    // Cancel after an added value asks a question first, so the Yes is queued right before the
    // click. The name for the Add is queued further down, but still before the command that opens
    // the dialog.
    m_runner.Queue([&](QDialog& dialog) {
        click(&dialog, CSetupValuesTemplate::kIdAdd);
        m_boxes.QueueAnswer(kIdYes);
        click(&dialog, kIdCancel);
    });
    m_runner.Queue(answer("Dropped"));
    doc.EditCustomFieldItems(command);
    EXPECT_TRUE(readByB()) << "Cancel";
    // "Dropped" was entered but then given up, so B still reads the two values of the first save.
    EXPECT_EQ(seen, (std::vector<std::string>{"High", "high"}));
    EXPECT_EQ(m_runner.LeftOpen(), 0);
    EXPECT_TRUE(second.LogOff());
}

}  // namespace nb_document_config_requests_test

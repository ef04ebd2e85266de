// Global accounts against the account server and the issue server as make
// run starts them: a local user promoted to a new global account and one
// joining an existing account, a promotion without a username that sends
// nothing, a global account taken into the project through the add dialog,
// users and customers swapped, and the customer search.

#include <unistd.h>

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <memory>
#include <string>

#include "client/shell/db_doc.h"
#include "client/shell/dialogs/add_global_users_dlg.h"
#include "client/shell/dialogs/promote_user_dialog.h"
#include "client/widgets/control_id.h"
#include "common/adv_dynamic_array.h"
#include "model/lookup/nb_lookup.h"
#include "model/users/hv_user.h"
#include "model/users/user.h"
#include "tests/support/headless_client.h"
#include "tests/support/run_helper_suite.h"
#include "tests/support/scripted_modal_runner.h"
#include "tests/support/temp_folder.h"

namespace nb_global_users_test {

// Runs a logged-on headless client against live servers and checks how local users, customers and
// global accounts turn into one another. Each test gets a fresh client and builds its own records
// through the document. Dialogs are answered by handlers queued on a modal runner before the call
// that opens them, since that call blocks until the dialog ends. Results are then checked against
// the refreshed lookup or against a record fetched again, not against pointers taken earlier. The
// detached accounts outlive a single test, and making them replaces the client, so they must be
// asked for before anything is taken from the document.
class GlobalUsersTest : public NBRunHelperSuite {
protected:
    // The base suite goes first because the port and password used for the logon come from its
    // servers.
    void SetUp() override {
        NBRunHelperSuite::SetUp();
        m_client = std::make_unique<CNBHeadlessClient>(m_prefs.Root());
        ASSERT_TRUE(m_client->ConnectAndLogOn(Servers().GetIssueServerPort(), "Administrator",
                                              Servers().GetAdminPassword()))
            << m_client->Failure();
    }
    // The client goes before the base suite's teardown, the reverse of the order in SetUp.
    void TearDown() override {
        m_client.reset();
        NBRunHelperSuite::TearDown();
    }

    CDBDoc& Doc() { return *m_client->GetDBDoc(); }

    // A name of this run's own.
    static std::string Unique(const char* stem) {
        // The process id separates parallel or repeated runs, the counter separates names within
        // one run. In process 4321 the third name, with stem "swap", is "swap4321x3". The x keeps
        // the two numbers apart: without it process 12 with count 31 and process 123 with count 1
        // would both end in 1231.
        static int32_t s_nNames = 0;
        return stem + std::to_string(getpid()) + "x" + std::to_string(++s_nNames);
    }

    // A local user (or customer) made by the administrator; its record id.
    int32_t MakeLocal(const std::string& login, const char* first, const std::string& last,
                      bool customer) {
        // The administrator's own record serves as the template, so fields not set below keep the
        // values of a record that already exists.
        const auto* me = dynamic_cast<const CUser*>(
            Doc().GetItem(kItemKindUser, Doc().GetUserID(), kItemModeView, nullptr));
        // An ASSERT cannot be used in a function that returns a value, so the failure is recorded
        // here and the function leaves by hand with -1.
        EXPECT_NE(me, nullptr);
        if (me == nullptr) {
            return -1;
        }
        std::unique_ptr<CUser> user = me->CreateCopy();
        // The copy still carries the administrator's id; -1 takes it off so that the save does not
        // name that record.
        user->SetRecordID(-1);
        user->SetLoginName(login.c_str());
        user->SetFirstName(first);
        user->SetLastName(last.c_str());
        user->SetPassword("local-pass");
        user->SetGlobal(false);
        user->SetCustomer(customer);
        user->SetActive(true);
        user->SetEnabled(true);
        // release() gives up ownership before the call, so nothing here may touch or delete the
        // record afterwards, whatever the save returns.
        EXPECT_TRUE(Doc().SaveItem(customer ? kItemKindCustomer : kItemKindUser, user.release(),
                                   true, false, nullptr));
        // The id is read back by login because the saved object is no longer at hand. -1 tells the
        // caller that the login did not turn up.
        const CUserBase* made = ProjectUser(login);
        EXPECT_NE(made, nullptr) << login;
        return made != nullptr ? made->GetRecordID() : -1;
    }

    // The project's user or customer of that login, from the lookup.
    const CUserBase* ProjectUser(const std::string& login) {
        // Pulls in pending changes first, so that a save or promotion made just before is seen in
        // the lookup.
        Doc().CheckForChanges();
        // This slot serves customers as well as users: MakeLocal finds both kinds through it.
        const auto* users = dynamic_cast<const CUserBaseList*>(
            Doc().GetLookup()->GetListInSlot(CNBLookup::kListUsers));
        // Null means either no list or no such login. The pointer is borrowed from the list, so
        // take what is needed from it before the client is replaced.
        return users != nullptr ? users->FindUserByLoginName(login.c_str()) : nullptr;
    }

    // The record fresh from the server.
    std::unique_ptr<CUserBase> Fetch(int32_t kind, int32_t id) {
        CAdvDynamicArray ids(4);
        ids.AppendItem(static_cast<ListValue>(static_cast<uint32_t>(id)));
        std::unique_ptr<CItemToZazizList> list = Doc().GetItemList(kind, &ids);
        // Exactly one record has to come back for the one id; none or several give null, which
        // callers assert on.
        if (list == nullptr || list->GetCount() != 1) {
            return nullptr;
        }
        // Item lists count from 1. The copy is needed because the list, a local, is destroyed on
        // return.
        return dynamic_cast<CUserBase*>(list->GetItemAt(1))->CreateCopy();
    }

    // A global account that no user of the project holds: a local user
    // promoted to it, then deleted from the project.
    std::string MakeDetachedGlobal(const char* first, const std::string& last) {
        const std::string local = Unique("detach");
        const int32_t id = MakeLocal(local, first, last, false);
        const std::string global = Unique("g");
        CNBScriptedModalRunner runner;
        // The handler holds references to locals of this function, so it has to run before the
        // function returns; the promotion below opens the dialog while they still live.
        runner.Queue([&](QDialog& promote) {
            qobject_cast<QLineEdit*>(NBFindControl(&promote, CPromoteUserDialog::kIdUsername))
                ->setText(QString::fromStdString(global));
            qobject_cast<QPushButton*>(NBFindControl(&promote, CPromoteUserDialog::kIdOk))->click();
        });
        const auto* user =
            dynamic_cast<const CUser*>(Doc().GetItem(kItemKindUser, id, kItemModeView, nullptr));
        EXPECT_NE(user, nullptr);
        if (user == nullptr) {
            return global;
        }
        EXPECT_EQ(Doc().PromoteToGlobal(kItemKindUser, *user), 0);
        CAdvDynamicArray ids(4);
        ids.AppendItem(static_cast<ListValue>(static_cast<uint32_t>(id)));
        Doc().DeleteRecords(kItemKindUser, &ids, nullptr);
        // Looked up by the global username, since promotion replaces the login. A search for the
        // old local name would find nothing even if the user were still in the project.
        EXPECT_EQ(ProjectUser(global), nullptr) << "still in the project";
        return global;
    }

    // Two detached accounts, for joining and for adding, made once. The
    // issue server takes accounts made elsewhere from the account server at
    // start and then only every few minutes: it is started again.
    struct DetachedGlobals {
        std::string m_strJoinLast;
        std::string m_strJoin;
        std::string m_strAddLast;
        std::string m_strAdd;
    };
    // The static keeps the names across tests, while the fixture and its client are new for each
    // one. The first call does the work and later calls return at once. That first call destroys
    // the current client, so a document reference or user pointer obtained earlier is dangling
    // afterwards.
    const DetachedGlobals& Detached() {
        static DetachedGlobals s_globals;
        if (s_globals.m_strJoin.empty()) {
            s_globals.m_strJoinLast = Unique("Joiner");
            s_globals.m_strJoin = MakeDetachedGlobal("Joan", s_globals.m_strJoinLast);
            s_globals.m_strAddLast = Unique("Added");
            s_globals.m_strAdd = MakeDetachedGlobal("Ada", s_globals.m_strAddLast);
            // The old client is closed before its server goes down; a new one is connected once
            // the server is up again.
            m_client.reset();
            Servers().Restart();
            EXPECT_TRUE(Servers().IsRunning()) << Servers().Output();
            m_client = std::make_unique<CNBHeadlessClient>(m_prefs.Root());
            EXPECT_TRUE(m_client->ConnectAndLogOn(Servers().GetIssueServerPort(), "Administrator",
                                                  Servers().GetAdminPassword()))
                << m_client->Failure();
        }
        return s_globals;
    }

    // Declared before the client and therefore destroyed after it, so the folder outlasts the
    // client that was given its path.
    NBTempFolder m_prefs;
    std::unique_ptr<CNBHeadlessClient> m_client;
};

TEST_F(GlobalUsersTest, ALocalUserBecomesANewGlobalAccountUnderItsUsername) {
    const std::string local = Unique("local");
    const int32_t id = MakeLocal(local, "Nell", Unique("Newacct"), false);
    const std::string global = Unique("gnew");
    CNBScriptedModalRunner runner;
    std::string title;
    int32_t entries = 0;
    runner.Queue([&](QDialog& promote) {
        auto* promoteAs =
            qobject_cast<QComboBox*>(NBFindControl(&promote, CPromoteUserDialog::kIdPromoteAs));
        entries = promoteAs->count();
        title = promoteAs->currentText().toStdString();
        qobject_cast<QLineEdit*>(NBFindControl(&promote, CPromoteUserDialog::kIdUsername))
            ->setText(QString::fromStdString(global));
        qobject_cast<QPushButton*>(NBFindControl(&promote, CPromoteUserDialog::kIdOk))->click();
    });
    // Takes the cached record when there is one and otherwise refreshes and searches by login.
    const CUserBase* user =
        Doc().FindCachedItem(kItemKindUser, id) != nullptr
            ? dynamic_cast<const CUserBase*>(Doc().FindCachedItem(kItemKindUser, id))
            : ProjectUser(local);
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(Doc().PromoteToGlobal(kItemKindUser, *user), 0);
    EXPECT_EQ(runner.Titles(), std::vector<std::string>{"Promote to Global User"});
    // This is the entry preselected in the combo box, not the window title checked above.
    EXPECT_EQ(title, "<New Global User>");
    EXPECT_GE(entries, 1);

    // Fetched again by id: the promotion keeps the record and changes its login and global flag.
    std::unique_ptr<CUserBase> promoted = Fetch(kItemKindUser, id);
    ASSERT_NE(promoted, nullptr);
    EXPECT_TRUE(promoted->IsGlobal());
    EXPECT_EQ(promoted->GetLoginName(), CNBString(global.c_str()));
    // The account server's copy reaches the issue server's list later.
    EXPECT_NE(Doc().GetGlobalUserList(), nullptr);
}

TEST_F(GlobalUsersTest, WithoutAUsernameNothingIsSentAndTheAnswerIs23) {
    const std::string local = Unique("nameless");
    const int32_t id = MakeLocal(local, "Otto", Unique("Nameless"), false);
    const CUserBase* user = ProjectUser(local);
    ASSERT_NE(user, nullptr);
    CNBScriptedModalRunner runner;
    // The dialog's own check refuses it first: it stays open.
    runner.Queue([&](QDialog& promote) {
        // The username is left empty, so the click must not close the dialog.
        qobject_cast<QPushButton*>(NBFindControl(&promote, CPromoteUserDialog::kIdOk))->click();
        EXPECT_TRUE(promote.isVisible());
        // Past the check, the document still refuses.
        promote.accept();
    });
    // Cleared so that the count below covers this promotion alone: one box in all, although the
    // click and the document both refuse.
    m_client->m_boxes.Clear();
    EXPECT_EQ(Doc().PromoteToGlobal(kItemKindUser, *user), 23);
    ASSERT_EQ(m_client->m_boxes.Texts().size(), 1u);
    // rfind with position 0 matches only at the start, so this is a prefix test; the size
    // assertion above makes index 0 valid.
    EXPECT_EQ(m_client->m_boxes.Texts()[0].rfind("To promote the user as a new global user", 0),
              0u);
    std::unique_ptr<CUserBase> still = Fetch(kItemKindUser, id);
    ASSERT_NE(still, nullptr);
    EXPECT_FALSE(still->IsGlobal());
    EXPECT_EQ(still->GetLoginName(), CNBString(local.c_str()));
}

TEST_F(GlobalUsersTest, ALocalUserJoinsTheExistingAccountOfItsName) {
    // Comes before MakeLocal because the first call may restart the issue server and replace the
    // client.
    const std::string last = Detached().m_strJoinLast;
    const std::string global = Detached().m_strJoin;
    const std::string local = Unique("joining");
    // First and last name equal those of the detached account, which is what the dialog matches
    // on; the login differs on purpose.
    const int32_t id = MakeLocal(local, "Joan", last, false);
    const CUserBase* user = ProjectUser(local);
    ASSERT_NE(user, nullptr);
    CNBScriptedModalRunner runner;
    std::string shown;
    bool usernameEnabled = true;
    runner.Queue([&](QDialog& promote) {
        shown = qobject_cast<QComboBox*>(NBFindControl(&promote, CPromoteUserDialog::kIdPromoteAs))
                    ->currentText()
                    .toStdString();
        // Joining takes the username from the existing account, so the field is expected to be
        // disabled and the handler types nothing.
        usernameEnabled = NBFindControl(&promote, CPromoteUserDialog::kIdUsername)->isEnabled();
        qobject_cast<QPushButton*>(NBFindControl(&promote, CPromoteUserDialog::kIdOk))->click();
    });
    EXPECT_EQ(Doc().PromoteToGlobal(kItemKindUser, *user), 0);
    // The person's name order: last name first unless the setting says otherwise.
    EXPECT_EQ(shown, last + ", Joan") << "the account of the same name is preselected";
    EXPECT_FALSE(usernameEnabled);
    std::unique_ptr<CUserBase> joined = Fetch(kItemKindUser, id);
    ASSERT_NE(joined, nullptr);
    EXPECT_TRUE(joined->IsGlobal());
    EXPECT_EQ(joined->GetLoginName(), CNBString(global.c_str()));
}

TEST_F(GlobalUsersTest, AGlobalAccountIsTakenIntoTheProjectThroughTheAddDialog) {
    const std::string last = Detached().m_strAddLast;
    const std::string global = Detached().m_strAdd;
    CNBScriptedModalRunner runner;
    bool listed = false;
    runner.Queue([&](QDialog& shown) {
        auto& add = static_cast<CAddGlobalUsersDlg&>(shown);
        CGlobalUserListCtrl& list = add.List();
        // Rows of this control count from 0, unlike the item lists; column 1 holds the login.
        for (int32_t row = 0; row < list.GetItemCount(); ++row) {
            if (list.GetItemText(row, 1) == CNBString(global.c_str())) {
                listed = true;
                list.SelectItem(row);
            }
        }
        // Every project login is left out.
        for (int32_t row = 0; row < list.GetItemCount(); ++row) {
            EXPECT_EQ(ProjectUser(list.GetItemText(row, 1).GetText()), nullptr);
        }
        // The button's state is brought up to date with the selection first, because click() does
        // nothing on a disabled button.
        add.UpdateAddButton();
        qobject_cast<QPushButton*>(NBFindControl(&add, CAddGlobalUsersDlg::kIdAdd))->click();
    });
    CAddGlobalUsersDlg add;
    add.SetTarget(&Doc(), kItemKindUser);
    EXPECT_EQ(add.DoModal(), 1);
    EXPECT_TRUE(listed);
    const CUserBase* taken = ProjectUser(global);
    ASSERT_NE(taken, nullptr);
    EXPECT_TRUE(taken->IsGlobal());
    EXPECT_EQ(taken->GetLastName(), CNBString(last.c_str()));
}

TEST_F(GlobalUsersTest, UsersBecomeCustomersAndBack) {
    const std::string login = Unique("swap");
    const int32_t id = MakeLocal(login, "Sam", Unique("Swap"), false);
    CAdvDynamicArray ids(4);
    ids.AppendItem(static_cast<ListValue>(static_cast<uint32_t>(id)));
    Doc().ToggleUserCustomer(&ids, true);
    // The id stays the same across the swap; the kind it is fetched under changes.
    std::unique_ptr<CUserBase> record = Fetch(kItemKindCustomer, id);
    ASSERT_NE(record, nullptr);
    EXPECT_TRUE(record->IsCustomer());
    Doc().ToggleUserCustomer(&ids, false);
    record = Fetch(kItemKindUser, id);
    ASSERT_NE(record, nullptr);
    EXPECT_FALSE(record->IsCustomer());
    // Only the placeholder id: nothing goes.
    CAdvDynamicArray none(4);
    // The cast through uint32_t turns -1 into 4294967295 before it becomes a list value.
    none.AppendItem(static_cast<ListValue>(static_cast<uint32_t>(-1)));
    m_client->m_boxes.Clear();
    Doc().ToggleUserCustomer(&none, true);
    EXPECT_TRUE(m_client->m_boxes.Texts().empty());
}

TEST_F(GlobalUsersTest, TheCustomerSearchFindsByNameAndKind) {
    // A surname unique to this run keeps customers left by other tests or runs out of the exact
    // counts below.
    const std::string last = Unique("Quimby");
    const int32_t id = MakeLocal(Unique("cust"), "Quentin", last, true);
    struct Case {
        bool customers;
        bool users;
        size_t found;
    };
    // The one match is a customer, so it is found whenever customers are searched: {true, true}
    // gives 1, traced as "11", and {false, true} gives 0, traced as "01".
    const Case cases[] = {{true, false, 1}, {true, true, 1}, {false, true, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.customers) + std::to_string(c.users));
        std::unique_ptr<CUserList> found;
        ASSERT_TRUE(Doc().FindCustomer("", last.c_str(), "", c.customers, c.users, true, &found));
        // A search without a match may leave the list null, which counts as 0.
        const size_t count = found != nullptr ? static_cast<size_t>(found->GetCount()) : 0;
        ASSERT_EQ(count, c.found);
        if (count == 1) {
            EXPECT_EQ(found->GetUserAt(1)->GetRecordID(), id);
        }
    }
}

}  // namespace nb_global_users_test

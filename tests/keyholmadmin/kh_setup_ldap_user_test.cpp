// The LDAP users dialog against the real account server and a real slapd:
// the search's rows, adding several users (a question over an existing
// non-LDAP user, No, Cancel), associating, re-associating a renamed entry,
// disassociating, entries without a user name, and failed searches. Each
// test works on directory people of its own, since the servers live for
// the whole suite.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include "accountserver/admin/kh_list_items.h"
#include "accountserver/admin/kh_progress_dlg.h"
#include "accountserver/admin/kh_setup_ldap_user_dlg.h"
#include "accountserver/admin/kh_user_view_dlg.h"
#include "accountserver/protocol/kh_db_options.h"
#include "accountserver/protocol/ldap_server.h"
#include "tests/keyholmadmin/kh_ldap_suite.h"
#include "tests/support/slapd_fixture.h"

namespace nb_kh_setup_ldap_user_test {

std::string Person(const char* uid, const char* given, const char* surname) {
    return std::string("dn: uid=") + uid + ",ou=people,dc=nimbra,dc=test\n" +
           "objectClass: inetOrgPerson\ncn: " + given + " " + surname + "\nsn: " + surname +
           "\ngivenName: " + given + "\nuid: " + uid + "\nmail: " + uid +
           "@nimbra.test\nuserPassword: pw\n\n";
}

std::string People() {
    std::string ldif =
        "dn: uid=svc,ou=people,dc=nimbra,dc=test\nobjectClass: inetOrgPerson\ncn: Service\n"
        "sn: Account\nuid: svc\nuserPassword: svc pw\n\n";
    const char* const people[][3] = {
        {"alee", "Ann", "Lee"},   {"bking", "Bob", "King"}, {"no1", "Nora", "One"},
        {"no2", "Nora", "Two"},   {"no3", "Nora", "Three"}, {"cx1", "Cass", "One"},
        {"cx2", "Cass", "Two"},   {"cx3", "Cass", "Three"}, {"eli", "Eli", "Ott"},
        {"gus", "Gus", "Quinn"},  {"hal", "Hal", "Rees"},   {"ivy", "Ivy", "Sand"},
        {"adv1", "Ada", "Vance"}, {"adv2", "Abe", "Vance"},
    };
    for (const auto& person : people) {
        ldif += Person(person[0], person[1], person[2]);
    }
    return ldif;
}

// Records the boxes and, at each question, what the progress dialog shows.
class CProgressRecorder : public CNBMessageBoxRecorder {
public:
    explicit CProgressRecorder(QWidget* dialog) : m_pDialog(dialog) {}
    int32_t ShowWithButtons(const char* text, int32_t icon, const char* caption,
                            const std::vector<std::string>& buttons, int32_t defaultIndex,
                            int32_t escapeIndex) override {
        auto* progress = m_pDialog->findChild<CHVProgressDlg*>();
        if (progress != nullptr) {
            m_progress.push_back(progress->windowTitle().toStdString() + "|" +
                                 progress->GetLabel()->text().toStdString() + "|" +
                                 std::to_string(progress->value()) + "/" +
                                 std::to_string(progress->maximum()));
            if (m_bCancelAtQuestion) {
                progress->cancel();
            }
        }
        return CNBMessageBoxRecorder::ShowWithButtons(text, icon, caption, buttons, defaultIndex,
                                                      escapeIndex);
    }

    QWidget* m_pDialog;
    bool m_bCancelAtQuestion = false;
    std::vector<std::string> m_progress;
};

class KHSetupLDAPUserTest : public NBKeyholmLDAPSuite {
protected:
    static void SetUpTestSuite() { SetUpLDAPSuite(People()); }
    void SetUp() override {
        NBKeyholmLDAPSuite::SetUp();
        // Users may be global and from LDAP alike.
        SetLDAPSupport(kKHLDAPSupportBoth);
        m_nServerId = SaveServers({{"Fixture", s_pSlapd->Port(), "uid"}});
        ASSERT_NE(m_nServerId, -1);
    }

    struct SServer {
        const char* name;
        int port;
        const char* userNameAttribute;
    };
    // The servers as the account server's LDAP configuration; the first's
    // id.
    int32_t SaveServers(const std::vector<SServer>& servers) {
        CHVLDAPServerList list;
        for (const SServer& s : servers) {
            std::unique_ptr<CHVLDAPServer> server = FixtureServer(s.name);
            server->SetPort(static_cast<int16_t>(s.port));
            server->SetUserNameAttribute(s.userNameAttribute);
            list.AddItem(server.release());
        }
        EXPECT_TRUE(Comms().SaveLDAPServerList(list)) << Comms().GetLastErrorText().GetText();
        EXPECT_TRUE(Doc().RefreshLDAPServerList());
        const CHVLDAPServerList* saved = Doc().GetLDAPServerList();
        if (saved == nullptr || saved->GetCount() < 1) {
            return -1;
        }
        for (ArrayIndexT i = 1; i <= saved->GetCount(); ++i) {
            if (saved->GetServerAt(i)->GetName() == servers.front().name) {
                return saved->GetServerAt(i)->GetRecordID();
            }
        }
        return -1;
    }
    // A global user of the fixture's directory, saved as associated.
    std::unique_ptr<CHVUser> AddAssociatedUser(const char* login, const char* first,
                                               const char* last, const char* denied = "1,2") {
        CHVUser user;
        user.SetLoginName(login);
        user.SetFirstName(first);
        user.SetLastName(last);
        user.SetCommandsDenied(denied);
        user.SetEnabled(true);
        user.SetGlobal(true);
        user.SetLdapServerId(m_nServerId);
        user.SetReserved(1);
        int32_t recordId = -1;
        EXPECT_TRUE(Comms().AddEditUser(user, recordId, nullptr))
            << login << ": " << Comms().GetLastErrorText().GetText();
        return FetchUser(login);
    }

    template <class W>
    static W* Find(QWidget& dialog, const char* name) {
        W* widget = dialog.findChild<W*>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    static QTreeWidget* Results(QWidget& dialog) {
        return Find<QTreeWidget>(dialog, "m_plistviewResults");
    }
    static void Query(QWidget& dialog, const char* name, const char* login) {
        Find<QLineEdit>(dialog, "m_peditFilterName")->setText(name);
        Find<QLineEdit>(dialog, "m_peditFilterUsername")->setText(login);
        Find<QPushButton>(dialog, "m_pbuttonQuery")->click();
    }
    // "login" or "login*" for a grayed row, in the order shown.
    static std::string Rows(QWidget& dialog) {
        std::string rows;
        QTreeWidget* list = Results(dialog);
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            auto* row = static_cast<CHVListViewItem*>(list->topLevelItem(i));
            rows += (i > 0 ? "," : "") + row->text(1).toStdString() + (row->IsGrayed() ? "*" : "");
        }
        return rows;
    }
    static void SelectLogins(QWidget& dialog, const std::vector<std::string>& logins) {
        QTreeWidget* list = Results(dialog);
        list->clearSelection();
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            QTreeWidgetItem* row = list->topLevelItem(i);
            for (const std::string& login : logins) {
                if (row->text(1).toStdString() == login) {
                    row->setSelected(true);
                    list->setCurrentItem(row, 0, QItemSelectionModel::NoUpdate);
                }
            }
        }
    }
    static int Run(CKHSetupLDAPUserDlg& dialog, CNBScriptedModalRunner::Step step) {
        CNBScriptedModalRunner runner;
        runner.Queue(std::move(step));
        return dialog.exec();
    }

    int32_t m_nServerId = -1;
};

TEST_F(KHSetupLDAPUserTest, AddingTwoAsksOverTheNonLDAPUserOfTheSameLoginAndGraysBoth) {
    const int32_t bobId = AddGlobalUserId("bking", "Bob", "King", "Bob#pw2027");
    ASSERT_NE(bobId, -1);
    ASSERT_TRUE(Doc().RefreshUserList());

    CKHSetupLDAPUserDlg add(nullptr, &Doc(), nullptr, nullptr);
    CProgressRecorder boxes(&add);
    boxes.QueueAnswer(0);  // Yes
    EXPECT_EQ(Run(add,
                  [&](QDialog& d) {
                      QTreeWidget* list = Results(d);
                      EXPECT_EQ(list->headerItem()->text(0), "Name");
                      EXPECT_EQ(list->headerItem()->text(1), "Username");
                      EXPECT_EQ(list->headerItem()->text(2), "Server");
                      Query(d, "", "");
                      // Every person, by name.
                      EXPECT_EQ(Rows(d),
                                "adv2,adv1,alee,bking,cx1,cx3,cx2,eli,gus,hal,ivy,no1,no3,no2,svc");
                      ASSERT_GE(list->topLevelItemCount(), 3);
                      EXPECT_EQ(list->topLevelItem(2)->text(0), "Ann Lee");
                      EXPECT_EQ(list->topLevelItem(2)->text(2), "Fixture");
                      SelectLogins(d, {"bking", "alee"});
                      Find<QPushButton>(d, "m_pbuttonAdd")->click();
                      EXPECT_TRUE(d.isVisible());
                      EXPECT_EQ(Rows(d).substr(0, 23), "adv2,adv1,alee*,bking*,");
                      // Again, once the document's users are fetched again: now he is
                      // an LDAP user (No, the default, keeps him).
                      ASSERT_TRUE(Doc().RefreshUserList());
                      SelectLogins(d, {"alee"});
                      Find<QPushButton>(d, "m_pbuttonAdd")->click();
                      // Existing users left out: both now exist.
                      Find<QCheckBox>(d, "m_pcheckboxExcludeExistingUsers")->setChecked(true);
                      Query(d, "", "*k*");
                      EXPECT_EQ(Rows(d), "");
                      Find<QPushButton>(d, "m_pbuttonClose")->click();
                  }),
              1);
    EXPECT_EQ(boxes.Texts(),
              (std::vector<std::string>{
                  "A non-LDAP user with the username 'bking' already exists. The non-LDAP \nuser "
                  "will be associated with the selected LDAP record. Do you want to continue?",
                  "A LDAP user with the username 'alee' already exists. Proceeding will \n"
                  "re-associate that Keyholm user with the selected LDAP record. \nAre you sure "
                  "this is what you want?"}));
    EXPECT_EQ(boxes.Boxes()[0].caption, "Add LDAP Users");
    EXPECT_EQ(boxes.Boxes()[0].defaultIndex, 1);
    EXPECT_EQ(boxes.m_progress,
              (std::vector<std::string>{"Adding users to Keyholm|Adding user bking|1/2",
                                        "Adding users to Keyholm|Adding user alee|0/1"}));
    EXPECT_TRUE(add.m_bUsersChanged);
    EXPECT_STREQ(add.m_strLastLoginName.GetText(), "bking");

    std::unique_ptr<CHVUser> ann = FetchUser("alee");
    ASSERT_NE(ann, nullptr);
    EXPECT_EQ(ann->GetLdapServerId(), m_nServerId);
    EXPECT_STREQ(ann->GetFirstName().GetText(), "Ann");
    EXPECT_TRUE(ann->IsEnabled());
    std::unique_ptr<CHVUser> bob = FetchUser("bking");
    ASSERT_NE(bob, nullptr);
    EXPECT_EQ(bob->GetRecordID(), bobId);
    EXPECT_EQ(bob->GetLdapServerId(), m_nServerId);

    CKHUserViewDlg users(&Doc(), nullptr);
    EXPECT_NE(users.FindRow("alee"), nullptr);
    EXPECT_NE(users.FindRow("bking"), nullptr);
}

// A deleted user keeps his login in the cached list: he is no existing user.
TEST_F(KHSetupLDAPUserTest, ADeletedUserOfTheSameLoginAsksNothing) {
    ASSERT_TRUE(Doc().RefreshUserList());
    auto* gone = new CHVUser;
    gone->SetLoginName("no1");
    gone->SetFirstName("Old");
    gone->SetLastName("One");
    gone->SetRecordID(987654);
    gone->SetDeleted(true);
    Doc().GetUserList()->AddItem(gone);

    CKHSetupLDAPUserDlg add(nullptr, &Doc(), nullptr, nullptr);
    CProgressRecorder boxes(&add);
    Run(add, [&](QDialog& d) {
        Query(d, "", "no1");
        SelectLogins(d, {"no1"});
        Find<QPushButton>(d, "m_pbuttonAdd")->click();
        Find<QPushButton>(d, "m_pbuttonClose")->click();
    });
    EXPECT_TRUE(boxes.Texts().empty());
    std::unique_ptr<CHVUser> nora = FetchUser("no1");
    ASSERT_NE(nora, nullptr);
    EXPECT_NE(nora->GetRecordID(), 987654);
    EXPECT_STREQ(nora->GetFirstName().GetText(), "Nora");
    EXPECT_EQ(nora->GetLdapServerId(), m_nServerId);
    // Other tests of the suite add her again.
    EXPECT_TRUE(Comms().DeleteUser(nora->GetRecordID())) << Comms().GetLastErrorText().GetText();
}

// Advanced Add opens the user dialog on the filled user, which saves him
// itself; cancelling it saves nothing.
TEST_F(KHSetupLDAPUserTest, AdvancedAddSavesThroughTheUserDialog) {
    CKHSetupLDAPUserDlg add(nullptr, &Doc(), nullptr, nullptr);
    CNBScriptedModalRunner runner;
    runner.Queue([&](QDialog& d) {
        Query(d, "", "adv*");
        ASSERT_EQ(Rows(d), "adv2,adv1");
        auto* advanced = Find<QPushButton>(d, "m_pbuttonAddAdvanced");
        Results(d)->selectAll();
        EXPECT_FALSE(advanced->isEnabled());
        SelectLogins(d, {"adv1"});
        EXPECT_TRUE(advanced->isEnabled());
        advanced->click();
        SelectLogins(d, {"adv2"});
        advanced->click();
        EXPECT_EQ(Rows(d), "adv2,adv1*");
    });
    runner.Queue([&](QDialog& edit) {
        EXPECT_EQ(Find<QLineEdit>(edit, "m_lineeditFirstName")->text(), "Ada");
        EXPECT_EQ(Find<QLineEdit>(edit, "m_lineeditUsername")->text(), "adv1");
        Find<QPushButton>(edit, "m_buttonOk")->click();
    });
    runner.Queue([&](QDialog& edit) { Find<QPushButton>(edit, "m_buttonCancel")->click(); });
    add.exec();
    EXPECT_EQ(runner.Titles(),
              (std::vector<std::string>{"Add LDAP Users", "Edit User", "Edit User"}));
    EXPECT_TRUE(add.m_bUsersChanged);
    EXPECT_STREQ(add.m_strLastLoginName.GetText(), "adv1");
    std::unique_ptr<CHVUser> ada = FetchUser("adv1");
    ASSERT_NE(ada, nullptr);
    EXPECT_EQ(ada->GetLdapServerId(), m_nServerId);
    EXPECT_EQ(FetchUser("adv2"), nullptr);
}

// No skips that row and the loop goes on; Cancel stops after the user
// being added, who stays added.
TEST_F(KHSetupLDAPUserTest, NoSkipsARowAndCancelStopsAfterTheUserBeingAdded) {
    ASSERT_TRUE(AddGlobalUser("no3", "Nora", "Three", "Nora#pw2027"));
    ASSERT_TRUE(AddGlobalUser("cx3", "Cass", "Three", "Cass#pw2027"));
    ASSERT_TRUE(Doc().RefreshUserList());
    struct Case {
        const char* filter;
        int answer;
        bool cancel;
        const char* rows;
        const char* added;
        const char* notAdded;
    } cases[] = {
        {"no*", 1, false, "no1*,no3,no2*", "no2", nullptr},
        {"cx*", 0, true, "cx1*,cx3*,cx2", "cx3", "cx2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filter);
        CKHSetupLDAPUserDlg add(nullptr, &Doc(), nullptr, nullptr);
        CProgressRecorder boxes(&add);
        boxes.m_bCancelAtQuestion = c.cancel;
        boxes.QueueAnswer(c.answer);
        Run(add, [&](QDialog& d) {
            Query(d, "", c.filter);
            Results(d)->selectAll();
            Find<QPushButton>(d, "m_pbuttonAdd")->click();
            EXPECT_EQ(Rows(d), c.rows);
        });
        EXPECT_EQ(boxes.Texts().size(), 1u);
        std::unique_ptr<CHVUser> added = FetchUser(c.added);
        ASSERT_NE(added, nullptr);
        EXPECT_EQ(added->GetLdapServerId(), m_nServerId);
        if (c.notAdded != nullptr) {
            EXPECT_EQ(FetchUser(c.notAdded), nullptr);
        }
    }
    // The skipped one is still the non-LDAP user.
    std::unique_ptr<CHVUser> skipped = FetchUser("no3");
    ASSERT_NE(skipped, nullptr);
    EXPECT_EQ(skipped->GetLdapServerId(), -1);
}

// The exclude box is on, yet the user's own entry is found: his login is
// sent to be spared.
TEST_F(KHSetupLDAPUserTest, AssociateFindsTheUsersOwnEntryAndJoinsIt) {
    const int32_t id = AddGlobalUserId("eli", "Eli", "Ott", "Eli#pw2027");
    ASSERT_NE(id, -1);
    std::unique_ptr<CHVUser> eli = FetchUser("eli");
    ASSERT_NE(eli, nullptr);
    CKHSetupLDAPUserDlg associate(nullptr, &Doc(), eli.get(), nullptr);
    EXPECT_EQ(
        Run(associate,
            [&](QDialog& d) {
                EXPECT_TRUE(Find<QCheckBox>(d, "m_pcheckboxExcludeExistingUsers")->isChecked());
                Find<QPushButton>(d, "m_pbuttonQuery")->click();
                ASSERT_EQ(Rows(d), "eli");
                SelectLogins(d, {"eli"});
                Find<QPushButton>(d, "m_pbuttonAdd")->click();
            }),
        1);
    EXPECT_EQ(Boxes().Texts(),
              std::vector<std::string>{
                  "The user has been successfully associated with the selected LDAP record"});
    EXPECT_TRUE(associate.m_bUsersChanged);
    std::unique_ptr<CHVUser> after = FetchUser("eli");
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(after->GetRecordID(), id);
    EXPECT_EQ(after->GetLdapServerId(), m_nServerId);
}

// The entry now has another login: the user keeps his record, takes the
// new login and keeps the old one among his former names.
TEST_F(KHSetupLDAPUserTest, ReassociatingARenamedEntryKeepsTheOldLoginAndTheRecord) {
    std::unique_ptr<CHVUser> old = AddAssociatedUser("gus.old", "Gus", "Quinn");
    ASSERT_NE(old, nullptr);
    CKHSetupLDAPUserDlg reassociate(nullptr, &Doc(), old.get(), "Not found in 'Fixture'");
    EXPECT_EQ(Run(reassociate,
                  [&](QDialog& d) {
                      EXPECT_EQ(Find<QLineEdit>(d, "m_peditExistingUsername")->text(), "gus.old");
                      Query(d, "Gus Quinn", "");
                      ASSERT_EQ(Rows(d), "gus");
                      SelectLogins(d, {"gus"});
                      // A double click on the row does what the button does.
                      QTreeWidget* list = Results(d);
                      emit list->itemDoubleClicked(list->topLevelItem(0), 0);
                  }),
              1);
    EXPECT_EQ(Boxes().Texts().size(), 1u);
    EXPECT_STREQ(reassociate.m_strLastLoginName.GetText(), "gus");
    std::unique_ptr<CHVUser> gus = FetchUser("gus");
    ASSERT_NE(gus, nullptr);
    EXPECT_EQ(gus->GetRecordID(), old->GetRecordID());
    EXPECT_TRUE(gus->HasOldUsername("gus.old"));
    EXPECT_EQ(gus->GetReserved() & 1, 0);
    EXPECT_EQ(FetchUser("gus.old"), nullptr);
}

TEST_F(KHSetupLDAPUserTest, DisassociateSavesANonLDAPUserAndARefusedSaveKeepsTheDialogOpen) {
    std::unique_ptr<CHVUser> hal = AddAssociatedUser("hal", "Hal", "Rees");
    ASSERT_NE(hal, nullptr);
    CKHSetupLDAPUserDlg dialog(nullptr, &Doc(), hal.get(), "gone");
    Boxes().QueueAnswer(1);  // No: nothing is sent
    Boxes().QueueAnswer(0);  // Yes
    EXPECT_EQ(Run(dialog,
                  [&](QDialog& d) {
                      auto* disassociate = Find<QPushButton>(d, "m_pbuttonDisassociate");
                      disassociate->click();
                      EXPECT_TRUE(d.isVisible());
                      EXPECT_EQ(FetchUser("hal")->GetLdapServerId(), m_nServerId);
                      disassociate->click();
                  }),
              1);
    const std::string question =
        "You are about to change this user to become a global non-LDAP user. This means \nthe "
        "user will no longer be associated with a LDAP server in any way. \nDo you want to "
        "proceed?";
    EXPECT_EQ(Boxes().Texts(),
              (std::vector<std::string>{question, question,
                                        "The user is no longer associated with an LDAP server "
                                        "and is now a non-LDAP global user."}));
    EXPECT_EQ(Boxes().Boxes()[0].defaultIndex, 1);
    EXPECT_TRUE(dialog.m_bUsersChanged);
    std::unique_ptr<CHVUser> after = FetchUser("hal");
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(after->GetLdapServerId(), -1);
    EXPECT_EQ(after->GetReserved() & 1, 0);
    // The caller's user is left as it was.
    EXPECT_EQ(hal->GetLdapServerId(), m_nServerId);

    // An administrator of users alone may not change one with every right.
    std::unique_ptr<CHVUser> ivy = AddAssociatedUser("ivy", "Ivy", "Sand", "");
    ASSERT_NE(ivy, nullptr);
    CKHSetupLDAPUserDlg refused(nullptr, &Doc(), ivy.get(), "gone");
    CNBMessageBoxRecorder boxes;
    boxes.QueueAnswer(0);
    ASSERT_TRUE(AddGlobalUser("useradmin", "User", "Admin", "Users#pw2027", "2"));
    PointAt("127.0.0.1", KeyholmPort(), "useradmin", "Users#pw2027");
    Run(refused, [&](QDialog& d) {
        Find<QPushButton>(d, "m_pbuttonDisassociate")->click();
        EXPECT_TRUE(d.isVisible());
    });
    ASSERT_EQ(boxes.Boxes().size(), 2u);
    EXPECT_EQ(boxes.Boxes()[1].caption, "Re-associate LDAP User");
    EXPECT_FALSE(boxes.Boxes()[1].text.empty());
    ASSERT_TRUE(LogOnAsAdministrator());
    EXPECT_EQ(FetchUser("ivy")->GetLdapServerId(), m_nServerId);
    EXPECT_FALSE(refused.m_bUsersChanged);
}

// A server whose user-name attribute no entry has: the rows come, once
// said; adding one says why with its name.
TEST_F(KHSetupLDAPUserTest, EntriesWithoutTheUserNameAttributeAreListedButNotAdded) {
    ASSERT_NE(SaveServers({{"Fixture", s_pSlapd->Port(), "employeeNumber"}}), -1);
    CKHSetupLDAPUserDlg add(nullptr, &Doc(), nullptr, nullptr);
    Run(add, [&](QDialog& d) {
        Query(d, "Ann Lee", "");
        EXPECT_EQ(Results(d)->topLevelItemCount(), 1);
        EXPECT_EQ(Rows(d), "");
        Results(d)->selectAll();
        Find<QPushButton>(d, "m_pbuttonAdd")->click();
        EXPECT_EQ(Rows(d), "");
    });
    EXPECT_EQ(Boxes().Texts(),
              (std::vector<std::string>{
                  "The username cannot be determined for any of the LDAP users. Make sure the \n"
                  "username and email custom attribute fields are configured correctly on the "
                  "LDAP \nserver(s). Note: The LDAP server(s) must support the 'username' field "
                  "for each record in its directory.",
                  "The selected LDAP user Ann Lee cannot be added to the keyholm because \nthe "
                  "username cannot be determined. Make sure the username and email custom \n"
                  "attribute fields are configured correctly on the LDAP server. Note: The LDAP "
                  "\nserver must support the 'username' field for each record in its "
                  "directory."}));
    EXPECT_FALSE(add.m_bUsersChanged);
}

// A server that cannot be reached gives its text while the other's
// entries come; a search with no server configured says so.
TEST_F(KHSetupLDAPUserTest, SearchFailuresAreShownInBoxes) {
    ASSERT_NE(SaveServers({{"Fixture", s_pSlapd->Port(), "uid"},
                           {"Closed", NBSlapdFixture::ClosedPort(), "uid"}}),
              -1);
    CKHSetupLDAPUserDlg add(nullptr, &Doc(), nullptr, nullptr);
    Run(add, [&](QDialog& d) { Query(d, "", "alee"); });
    ASSERT_EQ(Boxes().Boxes().size(), 1u);
    EXPECT_EQ(Boxes().Boxes()[0].text.rfind("LDAP Server 'Closed' returned the LDAP error code", 0),
              0u)
        << Boxes().Boxes()[0].text;
    EXPECT_EQ(Boxes().Boxes()[0].caption, "Add LDAP Users");

    ASSERT_TRUE(Comms().SaveLDAPServerList(*std::make_unique<CHVLDAPServerList>()));
    CNBMessageBoxRecorder boxes;
    CKHSetupLDAPUserDlg none(nullptr, &Doc(), nullptr, nullptr);
    Run(none, [&](QDialog& d) {
        Query(d, "", "");
        EXPECT_EQ(Results(d)->topLevelItemCount(), 0);
    });
    EXPECT_EQ(boxes.Texts(),
              std::vector<std::string>{"No LDAP Servers have been configured for this Keyholm"});
}

}  // namespace nb_kh_setup_ldap_user_test

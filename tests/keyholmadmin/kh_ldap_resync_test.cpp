// Re-syncing LDAP users and associating them, against the real account
// server and a real slapd: every entry found, entries gone or of a deleted
// configuration listed in the results window, a save the server refuses
// kept among the failures, and the user dialog's Associate.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QTreeWidget>

#include "accountserver/admin/kh_edit_user_dlg.h"
#include "accountserver/admin/kh_list_items.h"
#include "accountserver/admin/kh_resync_ldap_user_results_dlg.h"
#include "accountserver/admin/kh_setup_ldap_user_dlg.h"
#include "accountserver/admin/kh_user_view_dlg.h"
#include "accountserver/protocol/kh_db_options.h"
#include "accountserver/protocol/ldap_server.h"
#include "tests/keyholmadmin/kh_ldap_suite.h"
#include "tests/support/slapd_fixture.h"
#include "tests/support/slapd_people.h"

namespace kh_ldap_resync_test {

constexpr char kPassword[] = "Rs#2027secret";
constexpr char kAllResynced[] = "All LDAP Users have been successfully re-synced.";
constexpr char kErrors[] = "There were errors encountered while re-syncing LDAP users.";
constexpr char kNotFound[] = "LDAP Server configuration not found";

// Ann Lee and the service account, and four more people.
const std::string kPeople = std::string(kNBSlapdServiceAndAnnLee) + R"ldif(
dn: uid=zward,ou=people,dc=nimbra,dc=test
objectClass: inetOrgPerson
cn: Zoe Ward
sn: Ward
givenName: Zoe
uid: zward

dn: uid=bek,ou=people,dc=nimbra,dc=test
objectClass: inetOrgPerson
cn: Bo Ek
sn: Ek
givenName: Bo
uid: bek

dn: uid=nia,ou=people,dc=nimbra,dc=test
objectClass: inetOrgPerson
cn: Nia Hale
sn: Hale
givenName: Nia
uid: nia

dn: uid=full,ou=people,dc=nimbra,dc=test
objectClass: inetOrgPerson
cn: Fay Full
sn: Full
givenName: Fay
uid: full
)ldif";

template <class W>
W* Find(QWidget& parent, const char* name) {
    W* widget = parent.findChild<W*>(QString::fromLatin1(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
}

std::vector<std::vector<std::string>> Rows(QTreeWidget* list) {
    std::vector<std::vector<std::string>> rows;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        std::vector<std::string> texts;
        for (int column = 0; column < list->columnCount(); ++column) {
            texts.push_back(list->topLevelItem(i)->text(column).toStdString());
        }
        rows.push_back(texts);
    }
    return rows;
}

QTreeWidgetItem* RowOf(QTreeWidget* list, const char* text) {
    const QList<QTreeWidgetItem*> found =
        list->findItems(QString::fromLatin1(text), Qt::MatchExactly, 0);
    return found.isEmpty() ? nullptr : found.first();
}

// The LDAP users dialog run: it reports that it associated the user.
void ReportAssociated(QDialog& dialog) {
    auto* search = dynamic_cast<CKHSetupLDAPUserDlg*>(&dialog);
    ASSERT_NE(search, nullptr) << dialog.windowTitle().toStdString();
    search->m_bUsersChanged = true;
    dialog.reject();
}

class KHLDAPResyncTest : public NBKeyholmLDAPSuite {
protected:
    static void SetUpTestSuite() { SetUpLDAPSuite(kPeople); }
    void SetUp() override {
        NBKeyholmLDAPSuite::SetUp();
        ASSERT_NO_FATAL_FAILURE(SetLDAPSupport(kKHLDAPSupportBoth));
        m_nServerId = SaveFixtureServer();
        ASSERT_NE(m_nServerId, -1);
    }
    void TearDown() override {
        // The suite shares the server: each test's users go with it, so a
        // re-sync of every LDAP user meets only its own.
        if (LogOnAsAdministrator()) {
            for (const int32_t id : m_added) {
                EXPECT_TRUE(Comms().DeleteUser(id)) << Comms().GetLastErrorText().GetText();
            }
        }
        NBKeyholmAdminSuite::TearDown();
    }

    // A user of the server id (-1: a plain user) named "<login> Name", with the
    // missing-entry mark unless reserved flags are given, deleted when the
    // test ends.
    bool AddUser(const char* login, int32_t serverId, const char* commandsDenied = "1,2",
                 const char* password = "", int32_t reserved = -1) {
        CHVUser user;
        user.SetLoginName(login);
        user.SetFirstName(login);
        user.SetLastName("Name");
        user.SetPassword(password);
        user.SetCommandsDenied(commandsDenied);
        user.SetEnabled(true);
        user.SetGlobal(true);
        user.SetLdapServerId(serverId);
        user.SetReserved(reserved != -1 ? reserved : (serverId != -1 ? 1 : 0));
        int32_t recordId = -1;
        const bool saved = Comms().AddEditUser(user, recordId, nullptr);
        EXPECT_TRUE(saved) << login << ": " << Comms().GetLastErrorText().GetText();
        if (saved) {
            m_added.push_back(recordId);
        }
        return saved && Doc().RefreshUserList();
    }
    std::unique_ptr<CKHUserViewDlg> OpenWindow() {
        auto window = std::make_unique<CKHUserViewDlg>(&Doc(), nullptr);
        nb_widget_input::ShowNow(window.get());
        return window;
    }
    static QTreeWidget* Users(CKHUserViewDlg& window) {
        return Find<QTreeWidget>(window, "m_listviewUsers");
    }

    int32_t m_nServerId = -1;
    std::vector<int32_t> m_added;
};

TEST_F(KHLDAPResyncTest, WithNothingSelectedEveryLDAPUserIsBroughtUpToDate) {
    ASSERT_TRUE(AddUser("alee", m_nServerId));
    ASSERT_TRUE(AddUser("bek", m_nServerId));
    ASSERT_TRUE(AddUser("plain.rs1", -1));
    auto window = OpenWindow();
    QPushButton* resync = Find<QPushButton>(*window, "m_pbuttonResyncLDAPUsers");
    EXPECT_TRUE(resync->isVisible());
    EXPECT_TRUE(Find<QPushButton>(*window, "m_pbuttonAddLDAPUser")->isVisible());
    EXPECT_EQ(Users(*window)->selectedItems().size(), 0);
    EXPECT_EQ(window->FindRow("alee")->text(kKHUserColumnStatus), "LDAP Issue");

    CNBScriptedModalRunner runner;
    resync->click();
    EXPECT_TRUE(runner.Titles().empty());
    EXPECT_EQ(Boxes().Texts(), std::vector<std::string>{kAllResynced});
    EXPECT_EQ(Boxes().Boxes()[0].caption, "Global Users");
    // The rows and the server show the directory's names, the mark gone.
    for (const char* login : {"alee", "bek"}) {
        CHVListViewItem* row = window->FindRow(login);
        ASSERT_NE(row, nullptr) << login;
        EXPECT_EQ(row->text(kKHUserColumnStatus), "Active") << login;
        std::unique_ptr<CHVUser> saved = FetchUser(login);
        ASSERT_NE(saved, nullptr);
        EXPECT_EQ(saved->GetReserved() & 1, 0) << login;
        EXPECT_EQ(saved->GetLdapServerId(), m_nServerId);
    }
    EXPECT_EQ(window->FindRow("alee")->text(kKHUserColumnName), "Lee, Ann");
    EXPECT_EQ(window->FindRow("bek")->text(kKHUserColumnName), "Ek, Bo");
    EXPECT_EQ(window->FindRow("plain.rs1")->text(kKHUserColumnName), "Name, plain.rs1");
}

TEST_F(KHLDAPResyncTest, WithoutLDAPUsersTheEmptyRequestSucceeds) {
    ASSERT_TRUE(AddUser("plain.rs3", -1));
    auto window = OpenWindow();
    // A selected user without LDAP counts as no selection.
    window->FindRow("plain.rs3")->setSelected(true);
    CNBScriptedModalRunner runner;
    Find<QPushButton>(*window, "m_pbuttonResyncLDAPUsers")->click();
    EXPECT_TRUE(runner.Titles().empty());
    EXPECT_EQ(Boxes().Texts(), std::vector<std::string>{kAllResynced});
    EXPECT_TRUE(window->FindRow("plain.rs3")->isSelected());
}

TEST_F(KHLDAPResyncTest, AFailedRequestIsToldAndNothingIsCalledReSynced) {
    ASSERT_TRUE(AddUser("alee", m_nServerId));
    auto window = OpenWindow();
    // The account server out of reach from here on.
    PointAt("127.0.0.1", NBSlapdFixture::ClosedPort(), kAdministrator, AdminPassword());
    CNBScriptedModalRunner runner;
    Find<QPushButton>(*window, "m_pbuttonResyncLDAPUsers")->click();
    EXPECT_TRUE(runner.Titles().empty());
    EXPECT_EQ(Boxes().Texts(),
              std::vector<std::string>{
                  "Unknown error occurred while trying to re-sync selected LDAP user records"});
    EXPECT_EQ(Boxes().Boxes()[0].caption, "Global Users");
    // The refill failed too: the rows are those of the last list.
    EXPECT_NE(window->FindRow("alee"), nullptr);
}

TEST_F(KHLDAPResyncTest, AddLDAPUserSelectsTheUserItSaved) {
    auto window = OpenWindow();
    CNBScriptedModalRunner runner;
    runner.Queue([](QDialog& search) {
        EXPECT_EQ(search.windowTitle(), "Add LDAP Users");
        Find<QLineEdit>(search, "m_peditFilterUsername")->setText("nia");
        Find<QPushButton>(search, "m_pbuttonQuery")->click();
        auto* list = Find<QTreeWidget>(search, "m_plistviewResults");
        ASSERT_EQ(list->topLevelItemCount(), 1);
        list->topLevelItem(0)->setSelected(true);
        Find<QPushButton>(search, "m_pbuttonAdd")->click();
        Find<QPushButton>(search, "m_pbuttonClose")->click();
    });
    Find<QPushButton>(*window, "m_pbuttonAddLDAPUser")->click();
    std::unique_ptr<CHVUser> saved = FetchUser("nia");
    ASSERT_NE(saved, nullptr);
    m_added.push_back(saved->GetKey());
    EXPECT_EQ(saved->GetLdapServerId(), m_nServerId);
    CHVListViewItem* row = window->FindRow("nia");
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(row->isSelected());
    EXPECT_EQ(Users(*window)->currentItem(), row);
    EXPECT_EQ(Users(*window)->selectedItems().size(), 1);
}

TEST_F(KHLDAPResyncTest, EntriesGoneAreListedAndReassociateDropsOnlyThatRow) {
    ASSERT_TRUE(AddUser("alee", m_nServerId));
    ASSERT_TRUE(AddUser("zed", m_nServerId));
    ASSERT_TRUE(AddUser("orphan", m_nServerId + 1000));
    auto window = OpenWindow();
    // A selected LDAP user limits the re-sync to the selection.
    for (const char* login : {"zed", "orphan", "alee"}) {
        window->FindRow(login)->setSelected(true);
    }

    CNBScriptedModalRunner runner;
    runner.Queue([&](QDialog& results) {
        EXPECT_GE(results.width(), 692);
        EXPECT_GE(results.height(), 173);
        auto* list = Find<QTreeWidget>(results, "m_plistviewResults");
        EXPECT_EQ(list->headerItem()->text(0), "User");
        EXPECT_EQ(list->headerItem()->text(1), "Server");
        EXPECT_EQ(list->headerItem()->text(2), "Error");
        ASSERT_EQ(list->topLevelItemCount(), 2);
        QTreeWidgetItem* zed = RowOf(list, "zed");
        QTreeWidgetItem* orphan = RowOf(list, "orphan");
        ASSERT_NE(zed, nullptr);
        ASSERT_NE(orphan, nullptr);
        EXPECT_EQ(zed->text(1), "Fixture");
        EXPECT_EQ(zed->text(2),
                  "Unable to validate this user against the associated LDAP Server "
                  "configuration 'Fixture'.");
        EXPECT_EQ(orphan->text(1), kNotFound);
        EXPECT_FALSE(orphan->text(2).isEmpty());

        // Re-associate hands the row's user and text to the LDAP users
        // dialog; a user it associated leaves the list.
        list->setCurrentItem(zed);
        Find<QPushButton>(results, "m_pbuttonReassociate")->click();
        EXPECT_EQ(Rows(list), (std::vector<std::vector<std::string>>{
                                  {"orphan", kNotFound, orphan->text(2).toStdString()}}));
        // Without association the row stays.
        list->setCurrentItem(orphan);
        Find<QPushButton>(results, "m_pbuttonReassociate")->click();
        EXPECT_EQ(list->topLevelItemCount(), 1);
        Find<QPushButton>(results, "m_pbuttonClose")->click();
    });
    runner.Queue(ReportAssociated);
    runner.Queue([](QDialog& search) { search.reject(); });
    Find<QPushButton>(*window, "m_pbuttonResyncLDAPUsers")->click();

    EXPECT_EQ(runner.Titles().size(), 3u);
    EXPECT_EQ(runner.Titles()[0], "Re-sync LDAP Users");
    EXPECT_TRUE(runner.AllStepsTaken());
    EXPECT_EQ(Boxes().Texts(), std::vector<std::string>{kErrors});
    // The list is filled again with the selection kept; the ones not found
    // carry the mark.
    EXPECT_EQ(window->FindRow("alee")->text(kKHUserColumnStatus), "Active");
    EXPECT_EQ(window->FindRow("zed")->text(kKHUserColumnStatus), "LDAP Issue");
    EXPECT_EQ(window->FindRow("orphan")->text(kKHUserColumnStatus), "LDAP Issue");
    EXPECT_TRUE(window->FindRow("zed")->isSelected());
    EXPECT_TRUE(window->FindRow("alee")->isSelected());
}

TEST_F(KHLDAPResyncTest, AResultWhoseUserIsGoneOpensNothing) {
    ASSERT_TRUE(AddUser("zed", m_nServerId));
    CNBStringList logins;
    logins.AddText("zed");
    logins.AddText("nobody.rs");
    CNBStringList errors;
    errors.AddText("not found");
    errors.AddText("not found either");
    CKHResyncLDAPUserResultsDlg results(nullptr, &Doc(), logins, errors);
    auto* list = Find<QTreeWidget>(results, "m_plistviewResults");
    EXPECT_EQ(Rows(list),
              (std::vector<std::vector<std::string>>{
                  {"zed", "Fixture", "not found"}, {"nobody.rs", kNotFound, "not found either"}}));
    CNBScriptedModalRunner runner;
    list->setCurrentItem(RowOf(list, "nobody.rs"));
    results.m_pbuttonReassociate->click();
    EXPECT_TRUE(runner.Titles().empty());
    EXPECT_EQ(list->topLevelItemCount(), 2);
}

TEST_F(KHLDAPResyncTest, ASaveTheServerRefusesIsNeverReportedAsReSynced) {
    // An administrator of users only may not change a user with full
    // access: the server refuses that user's save.
    ASSERT_TRUE(AddUser("ua.rs", -1, "2", kPassword));
    ASSERT_TRUE(AddUser("full", m_nServerId, ""));
    ASSERT_TRUE(AddUser("bek", m_nServerId));
    PointAt("127.0.0.1", KeyholmPort(), "ua.rs", kPassword);
    ASSERT_TRUE(Comms().VerifyConnection()) << Comms().GetLastErrorText().GetText();
    ASSERT_TRUE(Doc().RefreshUserList());
    auto window = OpenWindow();
    window->FindRow("full")->setSelected(true);
    window->FindRow("bek")->setSelected(true);

    CNBScriptedModalRunner runner;
    runner.Queue([this](QDialog& results) {
        // The refused user is cached as the server still has him.
        const CHVUser* cached = Doc().FindLiveUser("full");
        ASSERT_NE(cached, nullptr);
        EXPECT_EQ(cached->GetLastName(), CNBString("Name"));
        EXPECT_EQ(cached->GetReserved(), 1);
        auto* list = Find<QTreeWidget>(results, "m_plistviewResults");
        ASSERT_EQ(list->topLevelItemCount(), 1);
        EXPECT_EQ(list->topLevelItem(0)->text(0), "full");
        EXPECT_EQ(list->topLevelItem(0)->text(1), "Fixture");
        EXPECT_FALSE(list->topLevelItem(0)->text(2).isEmpty());
        results.accept();
    });
    Find<QPushButton>(*window, "m_pbuttonResyncLDAPUsers")->click();
    EXPECT_EQ(runner.Titles(), std::vector<std::string>{"Re-sync LDAP Users"});
    EXPECT_EQ(Boxes().Texts(), std::vector<std::string>{kErrors});
    ASSERT_TRUE(LogOnAsAdministrator());
    EXPECT_EQ(FetchUser("full")->GetLastName(), CNBString("Name"));
    EXPECT_EQ(FetchUser("bek")->GetLastName(), CNBString("Ek"));
}

TEST_F(KHLDAPResyncTest, ADeletedUserOfTheSameLoginIsPassedOverAndOtherReservedBitsKept) {
    ASSERT_TRUE(AddUser("bek", m_nServerId, "1,2", "", 0x5));
    ASSERT_TRUE(AddUser("zed", m_nServerId, "1,2", "", 0x4));
    auto window = OpenWindow();
    // A deleted bek beside the live one in the cached list.
    CHVUser* live = Doc().FindLiveUser("bek");
    ASSERT_NE(live, nullptr);
    std::unique_ptr<CHVUser> gone = live->CreateCopy();
    gone->SetRecordID(live->GetRecordID() + 100000);
    gone->SetLastName("Gone");
    gone->SetDeleted(true);
    Doc().GetUserList()->AddItem(gone.release());

    CNBScriptedModalRunner runner;
    runner.Queue([](QDialog& results) {
        auto* list = Find<QTreeWidget>(results, "m_plistviewResults");
        EXPECT_EQ(Rows(list).size(), 1u);
        EXPECT_NE(RowOf(list, "zed"), nullptr);
        results.accept();
    });
    Find<QPushButton>(*window, "m_pbuttonResyncLDAPUsers")->click();
    EXPECT_EQ(runner.Titles(), std::vector<std::string>{"Re-sync LDAP Users"});
    std::unique_ptr<CHVUser> bek = FetchUser("bek");
    ASSERT_NE(bek, nullptr);
    EXPECT_EQ(bek->GetLastName(), CNBString("Ek"));
    EXPECT_EQ(bek->GetReserved(), 0x4);
    // Only the missing-entry bit is added for an entry not found.
    EXPECT_EQ(FetchUser("zed")->GetReserved(), 0x5);
}

TEST_F(KHLDAPResyncTest, TheUserDialogAssociatesThroughTheLDAPUsersDialog) {
    ASSERT_TRUE(AddUser("plain.rs2", -1));
    CKHEditUserDlg edit(&Doc(), CNBString("plain.rs2"), CKHEditUserDlg::kModeEdit, nullptr);
    CNBScriptedModalRunner runner;
    runner.Queue([&](QDialog& d) {
        auto* button = Find<QPushButton>(d, "m_pbuttonReassociate");
        EXPECT_TRUE(button->isVisible());
        EXPECT_EQ(button->text(), "Associate with LDAP User");
        // Declined there, the user dialog stays open.
        button->click();
        EXPECT_TRUE(d.isVisible());
        // An edit not saved: the association closes the dialog without
        // the dialog's own save.
        Find<QLineEdit>(d, "m_lineeditFirstName")->setText("Changed");
        button->click();
        EXPECT_FALSE(d.isVisible());
    });
    runner.Queue([](QDialog& search) {
        ASSERT_NE(dynamic_cast<CKHSetupLDAPUserDlg*>(&search), nullptr);
        search.reject();
    });
    runner.Queue(ReportAssociated);
    EXPECT_EQ(edit.exec(), 1);
    EXPECT_TRUE(runner.AllStepsTaken());
    EXPECT_EQ(FetchUser("plain.rs2")->GetFirstName(), CNBString("plain.rs2"));

    // Under "Do not use LDAP" there is nothing to associate with.
    ASSERT_NO_FATAL_FAILURE(SetLDAPSupport(kKHLDAPSupportNone));
    CKHEditUserDlg none(&Doc(), CNBString("plain.rs2"), CKHEditUserDlg::kModeEdit, nullptr);
    runner.Queue([](QDialog& d) {
        EXPECT_FALSE(Find<QPushButton>(d, "m_pbuttonReassociate")->isVisible());
    });
    none.exec();
}

// These drive the LDAP users dialog's own search and save.
TEST_F(KHLDAPResyncTest, AssociatingAndReassociatingSaveTheChosenEntry) {
    const auto choose = [](const char* uid) {
        return [uid](QDialog& search) {
            // The name filter starts as the user's own name, which the
            // directory does not hold.
            Find<QLineEdit>(search, "m_peditFilterName")->clear();
            auto* name = Find<QLineEdit>(search, "m_peditFilterUsername");
            ASSERT_NE(name, nullptr);
            name->setText(QString::fromLatin1(uid));
            Find<QPushButton>(search, "m_pbuttonQuery")->click();
            auto* list = Find<QTreeWidget>(search, "m_plistviewResults");
            ASSERT_EQ(list->topLevelItemCount(), 1);
            list->setCurrentItem(list->topLevelItem(0));
            list->topLevelItem(0)->setSelected(true);
            Find<QPushButton>(search, "m_pbuttonAdd")->click();
        };
    };

    ASSERT_TRUE(AddUser("bek", -1));
    CKHEditUserDlg edit(&Doc(), CNBString("bek"), CKHEditUserDlg::kModeEdit, nullptr);
    CNBScriptedModalRunner runner;
    runner.Queue([](QDialog& d) { Find<QPushButton>(d, "m_pbuttonReassociate")->click(); });
    runner.Queue(choose("bek"));
    EXPECT_EQ(edit.exec(), 1);
    EXPECT_EQ(FetchUser("bek")->GetLdapServerId(), m_nServerId);
    EXPECT_EQ(FetchUser("bek")->GetLastName(), CNBString("Ek"));

    // zed has no entry; re-associated with Zoe Ward's he takes her login
    // and keeps his own among the former names.
    ASSERT_TRUE(AddUser("zed", m_nServerId));
    auto window = OpenWindow();
    window->FindRow("zed")->setSelected(true);
    runner.Queue([](QDialog& results) {
        auto* list = Find<QTreeWidget>(results, "m_plistviewResults");
        list->setCurrentItem(RowOf(list, "zed"));
        Find<QPushButton>(results, "m_pbuttonReassociate")->click();
        EXPECT_EQ(list->topLevelItemCount(), 0);
        results.accept();
    });
    runner.Queue(choose("zward"));
    Find<QPushButton>(*window, "m_pbuttonResyncLDAPUsers")->click();
    std::unique_ptr<CHVUser> zoe = FetchUser("zward");
    ASSERT_NE(zoe, nullptr);
    EXPECT_EQ(zoe->GetLdapServerId(), m_nServerId);
    EXPECT_EQ(FetchUser("zed"), nullptr);
}

}  // namespace kh_ldap_resync_test

// The LDAP server dialog's Test against the real account server and a real
// slapd: the primary server alone, both servers, a refused bind, anonymous
// binding sending no account, a saved server with its password untouched,
// and a directory that has stopped.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

#include "accountserver/admin/kh_setup_ldap_server_dlg.h"
#include "accountserver/protocol/ldap_server.h"
#include "tests/keyholmadmin/kh_ldap_suite.h"
#include "tests/support/slapd_fixture.h"
#include "tests/support/slapd_people.h"

namespace nb_kh_setup_ldap_server_test {

constexpr char kVerified[] =
    "Successfully verified LDAP Server connection to both primary and secondary servers";
constexpr char kPrimaryFailed[] = "Unable to connect to primary LDAP Server: ";
constexpr char kBackupFailed[] = "Unable to connect to backup LDAP Server: ";
constexpr char kServiceDN[] = "uid=svc,ou=people,dc=nimbra,dc=test";

void SetText(QDialog& dialog, const char* name, const std::string& text) {
    auto* edit = dialog.findChild<QLineEdit*>(QString::fromLatin1(name));
    ASSERT_NE(edit, nullptr) << name;
    edit->setText(QString::fromStdString(text));
}

bool StartsWith(const std::string& text, const char* prefix) {
    return text.rfind(prefix, 0) == 0;
}

class KHSetupLDAPServerTest : public NBKeyholmLDAPSuite {
protected:
    struct Entry {
        std::string host = "127.0.0.1";
        int port = 0;
        std::string backupHost;
        int backupPort = 389;
        bool anonymous = true;
        std::string user;
        std::string dn;
        std::string password;
    };
    // The boxes of one Test on a new entry; the dialog stays open.
    std::vector<std::string> Test(const Entry& entry) {
        Boxes().Clear();
        CKHSetupLDAPServerDlg add(nullptr, &Doc(), nullptr);
        CNBScriptedModalRunner runner;
        bool open = false;
        runner.Queue([&](QDialog& d) {
            SetText(d, "m_peditName", "Fixture");
            SetText(d, "m_peditPHost", entry.host);
            SetText(d, "m_peditPPort", std::to_string(entry.port));
            SetText(d, "m_peditBase", NBSlapdFixture::kPeopleDN);
            SetText(d, "m_peditBHost", entry.backupHost);
            SetText(d, "m_peditBPort", std::to_string(entry.backupPort));
            auto* anonymous = d.findChild<QCheckBox*>(QStringLiteral("m_pcheckboxAnonymousBind"));
            if (anonymous->isChecked() != entry.anonymous) {
                anonymous->click();
            }
            SetText(d, "m_peditUsername", entry.user);
            SetText(d, "m_peditUserDN", entry.dn);
            SetText(d, "m_peditPassword", entry.password);
            d.findChild<QPushButton*>(QStringLiteral("m_pbuttonTest"))->click();
            open = d.isVisible();
        });
        EXPECT_EQ(add.exec(), 0);
        EXPECT_TRUE(open);
        EXPECT_EQ(add.m_pLDAPServer, nullptr);
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        for (const auto& box : Boxes().Boxes()) {
            EXPECT_EQ(box.caption, "Add LDAP Server");
        }
        return Boxes().Texts();
    }
};

TEST_F(KHSetupLDAPServerTest, BindsAreTestedOnThePrimaryThenTheBackupServer) {
    const int port = s_pSlapd->Port();
    const int closed = NBSlapdFixture::ClosedPort();
    struct Case {
        const char* what;
        Entry entry;
        const char* prefix;  // the one box: kVerified, or a refusal's beginning
    } const cases[] = {
        {"anonymous, primary alone", {"127.0.0.1", port, "", 389, true, "", "", ""}, kVerified},
        {"simple bind on both servers",
         {"127.0.0.1", port, "127.0.0.1", port, false, "", kServiceDN, "svc pw"},
         kVerified},
        {"SASL bind", {"127.0.0.1", port, "", 389, false, "svc", kServiceDN, "svc pw"}, kVerified},
        // No account goes with an anonymous bind, whatever the fields hold.
        {"anonymous with a wrong password typed",
         {"127.0.0.1", port, "", 389, true, "", kServiceDN, "wrong"},
         kVerified},
        {"wrong password",
         {"127.0.0.1", port, "", 389, false, "", kServiceDN, "wrong"},
         kPrimaryFailed},
        // The backup server is not tried after the primary failed.
        {"primary refuses",
         {"127.0.0.1", closed, "127.0.0.1", port, true, "", "", ""},
         kPrimaryFailed},
        {"backup refuses",
         {"127.0.0.1", port, "127.0.0.1", closed, true, "", "", ""},
         kBackupFailed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<std::string> boxes = Test(c.entry);
        ASSERT_EQ(boxes.size(), 1u);
        if (c.prefix == kVerified) {
            EXPECT_EQ(boxes[0], kVerified);
        } else {
            // A refusal carries the account server's reason.
            EXPECT_TRUE(StartsWith(boxes[0], c.prefix)) << boxes[0];
            EXPECT_GT(boxes[0].size(), std::string(c.prefix).size()) << boxes[0];
        }
    }
}

// The list shows a saved bind password as the placeholder; Test binds with
// the password the account server stores for that host and account.
TEST_F(KHSetupLDAPServerTest, ASavedServerIsTestedWithItsStoredPasswordUntouched) {
    CHVLDAPServerList list;
    auto* stored = new CHVLDAPServer;
    stored->SetName("Fixture");
    stored->SetHost("127.0.0.1");
    stored->SetPort(static_cast<int16_t>(s_pSlapd->Port()));
    stored->SetBase(NBSlapdFixture::kPeopleDN);
    stored->SetAnonymousLogin(false);
    stored->SetUserName("svc");
    stored->SetUserDN(kServiceDN);
    stored->SetPassword("svc pw");
    list.AddItem(stored);
    ASSERT_TRUE(Comms().SaveLDAPServerList(list)) << Comms().GetLastErrorText().GetText();
    ASSERT_TRUE(Doc().RefreshLDAPServerList());
    ASSERT_EQ(Doc().GetLDAPServerList()->GetCount(), 1);
    CHVLDAPServer* saved = Doc().GetLDAPServerList()->GetServerAt(1);

    CKHSetupLDAPServerDlg edit(nullptr, &Doc(), saved);
    CNBScriptedModalRunner runner;
    std::string password;
    runner.Queue([&](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), "Edit LDAP Server");
        password = d.findChild<QLineEdit*>(QStringLiteral("m_peditPassword"))->text().toStdString();
        d.findChild<QPushButton*>(QStringLiteral("m_pbuttonTest"))->click();
        d.reject();
    });
    edit.exec();
    EXPECT_EQ(password, "********");
    EXPECT_EQ(Boxes().Texts(), std::vector<std::string>{kVerified});
    // The account server is shared: later suites start without LDAP servers.
    CHVLDAPServerList none;
    EXPECT_TRUE(Comms().SaveLDAPServerList(none)) << Comms().GetLastErrorText().GetText();
}

TEST_F(KHSetupLDAPServerTest, AStoppedDirectoryIsReportedWithTheServersReason) {
    NBSlapdFixture slapd;
    ASSERT_TRUE(slapd.Start(kNBSlapdServiceAndAnnLee)) << slapd.Error();
    Entry entry;
    entry.port = slapd.Port();
    EXPECT_EQ(Test(entry), std::vector<std::string>{kVerified});
    slapd.Stop();
    const std::vector<std::string> boxes = Test(entry);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(StartsWith(boxes[0], kPrimaryFailed)) << boxes[0];
    EXPECT_GT(boxes[0].size(), std::string(kPrimaryFailed).size());
}

}  // namespace nb_kh_setup_ldap_server_test

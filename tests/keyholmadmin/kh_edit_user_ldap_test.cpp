// The user dialog's LDAP state against the real account server and a real
// slapd: a user found in his directory is locked and can be disassociated,
// a broken association is told in the message area with Re-associate, and
// a server that takes users only from LDAP offers no way out.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>

#include "accountserver/admin/kh_edit_user_dlg.h"
#include "accountserver/protocol/kh_db_options.h"
#include "accountserver/protocol/ldap_server.h"
#include "tests/keyholmadmin/kh_ldap_suite.h"
#include "tests/support/slapd_fixture.h"
#include "tests/support/slapd_people.h"

namespace nb_kh_edit_user_ldap_test {

// Saves LDAP users on the account server, opens the edit dialog on each and reads its widgets by
// object name while it is modal. What the dialog shows depends on the LDAP server id in the user's
// record, on whether the directory has the login, and on the LDAP support option. That option is
// stored on the server, so it is set before a dialog opens. Users must also be saved and the list
// refreshed first, because the dialog looks its user up there. Find reports a name it cannot match
// but still returns null, so the failure is on record before the pointer is used.
template <class W>
W* Find(QDialog& dialog, const char* name) {
    W* widget = dialog.findChild<W*>(QString::fromLatin1(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
}

class KHEditUserLDAPTest : public NBKeyholmLDAPSuite {
protected:
    // Saves a global user tied to the given LDAP server id. The id is not checked here, which lets
    // a test save a user whose server configuration does not exist.
    bool AddLDAPUser(const char* login, const char* first, const char* last, int32_t serverId) {
        CHVUser user;
        user.SetLoginName(login);
        user.SetFirstName(first);
        user.SetLastName(last);
        user.SetCommandsDenied("1,2");
        user.SetEnabled(true);
        user.SetGlobal(true);
        user.SetLdapServerId(serverId);
        int32_t recordId = -1;
        const bool saved = Comms().AddEditUser(user, recordId, nullptr);
        EXPECT_TRUE(saved) << login << ": " << Comms().GetLastErrorText().GetText();
        // A failed save skips the refresh. After a good one the list must be reloaded, or the
        // dialog would not find the new user.
        return saved && Doc().RefreshUserList();
    }
    int Run(CKHEditUserDlg& dialog, CNBScriptedModalRunner::Step step) {
        CNBScriptedModalRunner runner;
        // Queued before exec(), which blocks until the dialog has closed; the step runs inside it.
        runner.Queue(std::move(step));
        return dialog.exec();
    }
};

TEST_F(KHEditUserLDAPTest, AFoundUserIsLockedUntilDisassociatedAndOkSavesHimAsAPlainUser) {
    // A fatal failure inside a helper ends just that helper. ASSERT_NO_FATAL_FAILURE ends the test
    // too, before it goes on with the wrong setting.
    ASSERT_NO_FATAL_FAILURE(SetLDAPSupport(kKHLDAPSupportBoth));
    const int32_t serverId = SaveFixtureServer();
    ASSERT_NE(serverId, -1);
    ASSERT_TRUE(AddLDAPUser("alee", "Ann", "Lee", serverId));

    CKHEditUserDlg edit(&Doc(), CNBString("alee"), CKHEditUserDlg::kModeEdit, nullptr);
    std::unique_ptr<CHVUser> beforeOk;
    EXPECT_EQ(Run(edit,
                  [&](QDialog& d) {
                      auto* button = Find<QPushButton>(d, "m_pbuttonReassociate");
                      EXPECT_TRUE(button->isVisible());
                      EXPECT_EQ(button->text(), "Disassociate from LDAP");
                      EXPECT_FALSE(Find<QTextEdit>(d, "m_ptexteditLDAPError")->isVisible());
                      // While the association holds, name and password are the directory's, so the
                      // fields are locked. The same three checks follow the click with the
                      // opposite results.
                      EXPECT_TRUE(Find<QLineEdit>(d, "m_lineeditFirstName")->isReadOnly());
                      EXPECT_TRUE(Find<QLineEdit>(d, "m_lineeditPassword")->isReadOnly());
                      EXPECT_FALSE(Find<QCheckBox>(d, "m_checkboxChangePassword")->isEnabled());
                      button->click();
                      EXPECT_FALSE(Find<QLineEdit>(d, "m_lineeditFirstName")->isReadOnly());
                      EXPECT_FALSE(Find<QLineEdit>(d, "m_lineeditPassword")->isReadOnly());
                      EXPECT_TRUE(Find<QCheckBox>(d, "m_checkboxChangePassword")->isEnabled());
                      // A plain user again, who may be associated anew.
                      EXPECT_TRUE(button->isVisible());
                      EXPECT_EQ(button->text(), "Associate with LDAP User");
                      // Fetched from the server between Disassociate and OK, so it shows whether
                      // the click alone changed the stored record.
                      beforeOk = FetchUser("alee");
                      Find<QPushButton>(d, "m_buttonOk")->click();
                  }),
              1);
    // Comparing with a list of one text also shows that OK raised no further box.
    EXPECT_EQ(Boxes().Texts(), std::vector<std::string>{
                                   "The user is no longer associated with a LDAP Server and has "
                                   "become a non-LDAP global user. \nYou must click OK to save "
                                   "these changes, or Cancel to undo them."});
    EXPECT_EQ(Boxes().Boxes()[0].caption, "Edit User");
    // Nothing was sent before OK.
    ASSERT_NE(beforeOk, nullptr);
    EXPECT_EQ(beforeOk->GetLdapServerId(), serverId);
    std::unique_ptr<CHVUser> after = FetchUser("alee");
    ASSERT_NE(after, nullptr);
    // A record id of -1 is how the server stores a user without an LDAP server.
    EXPECT_EQ(after->GetLdapServerId(), -1);
}

// Three users give three outcomes: "gone" points to an id that has no configuration, "zed" has a
// valid server but cannot be found through it, and "svc" is found.
TEST_F(KHEditUserLDAPTest,
       ABrokenAssociationIsToldAndOffersReassociationUnlessUsersComeOnlyFromLDAP) {
    ASSERT_NO_FATAL_FAILURE(SetLDAPSupport(kKHLDAPSupportBoth));
    const int32_t serverId = SaveFixtureServer();
    ASSERT_NE(serverId, -1);
    ASSERT_TRUE(AddLDAPUser("zed", "Zed", "Ward", serverId));
    // The offset leads past the one configuration saved here. With a fixture id of 3 the user is
    // stored with 1003, and the message must name 1003.
    ASSERT_TRUE(AddLDAPUser("gone", "Gone", "Away", serverId + 1000));
    ASSERT_TRUE(AddLDAPUser("svc", "Service", "Account", serverId));

    CKHEditUserDlg missing(&Doc(), CNBString("gone"), CKHEditUserDlg::kModeEdit, nullptr);
    Run(missing, [&](QDialog& d) {
        auto* text = Find<QTextEdit>(d, "m_ptexteditLDAPError");
        EXPECT_TRUE(text->isVisible());
        EXPECT_EQ(text->toPlainText().toStdString(),
                  "The associated LDAP Server configuration (RecordId=" +
                      std::to_string(serverId + 1000) +
                      ") was not found in the Keyholm database. This could be because you are "
                      "connected to the wrong server, or \ncould be that the LDAP Server "
                      "configuration no longer exists.");
        EXPECT_TRUE(Find<QPushButton>(d, "m_pbuttonReassociate")->isVisible());
        EXPECT_EQ(Find<QPushButton>(d, "m_pbuttonReassociate")->text(), "Re-associate LDAP User");
    });
    // The dialog object outlives its closing, so its state can be read after exec().
    EXPECT_EQ(missing.GetLDAPState(), CKHEditUserDlg::kLDAPBroken);

    CKHEditUserDlg notFound(&Doc(), CNBString("zed"), CKHEditUserDlg::kModeEdit, nullptr);
    Run(notFound, [&](QDialog& d) {
        auto* text = Find<QTextEdit>(d, "m_ptexteditLDAPError");
        EXPECT_TRUE(text->isVisible());
        // The wording of a failed lookup is left open; it has to say something, whatever the
        // cause.
        EXPECT_FALSE(text->toPlainText().isEmpty());
        EXPECT_TRUE(Find<QPushButton>(d, "m_pbuttonReassociate")->isVisible());
        EXPECT_EQ(Find<QPushButton>(d, "m_pbuttonReassociate")->text(), "Re-associate LDAP User");
    });
    EXPECT_EQ(notFound.GetLDAPState(), CKHEditUserDlg::kLDAPBroken);

    ASSERT_NO_FATAL_FAILURE(SetLDAPSupport(kKHLDAPSupportLDAPOnly));
    // "svc" is found, as "alee" is in the test above, where the button shows. That it is hidden
    // here comes from the LDAP-only setting and not from the state of the association.
    CKHEditUserDlg only(&Doc(), CNBString("svc"), CKHEditUserDlg::kModeEdit, nullptr);
    Run(only, [&](QDialog& d) {
        EXPECT_FALSE(Find<QPushButton>(d, "m_pbuttonReassociate")->isVisible());
        EXPECT_FALSE(Find<QTextEdit>(d, "m_ptexteditLDAPError")->isVisible());
    });
    EXPECT_EQ(only.GetLDAPState(), CKHEditUserDlg::kLDAPFound);
    // The option outlives the test on the server, so it is left at none for whatever runs next.
    ASSERT_NO_FATAL_FAILURE(SetLDAPSupport(kKHLDAPSupportNone));
}

}  // namespace nb_kh_edit_user_ldap_test

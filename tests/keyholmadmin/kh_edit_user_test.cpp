// The user dialog against the real account server: the checks before a
// save and their texts, the rename with its question and the former names,
// the placeholder that keeps a password, one's own record, an edit whose
// user has left the list, the rights an
// administrator may hand out, the fields as the server stores them, and
// the help page of each mode.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTextEdit>

#include "accountserver/admin/kh_edit_user_dlg.h"
#include "accountserver/admin/kh_text_edit.h"
#include "accountserver/protocol/kh_db_options.h"
#include "client/widgets/desktop_services_recorder.h"
#include "model/options/password_options.h"
#include "tests/keyholmadmin/kh_admin_suite.h"

namespace nb_kh_edit_user_test {

// Plays scripted steps on the user dialog and then fetches the record from the live account
// server, so the checks see what was stored and not what the dialog holds. The tests share one
// server: each uses logins of its own, and the rename switch and password rules are turned off
// again by the test that sets them. The dialog finds its user in the document's list, so
// RefreshUserList has to follow a change of users before a dialog opens on one. Message boxes are
// recorded in order, and an answer other than the recorder's own must be queued before the step
// that raises the box.
template <class W>
W* Find(QDialog& dialog, const char* name) {
    W* widget = dialog.findChild<W*>(QString::fromLatin1(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
}

// Replaces the whole text. setText() also works on a read-only or disabled field, so a test of a
// lock has to ask isReadOnly() or isEnabled() instead of trying to type.
void SetText(QDialog& dialog, const char* name, const char* text) {
    Find<QLineEdit>(dialog, name)->setText(QString::fromUtf8(text));
}

// click() runs the connected slots before it returns, so the next line of a step already sees the
// box, the saved record or the closed dialog. On a disabled button it does nothing.
void ClickOk(QDialog& dialog) {
    Find<QPushButton>(dialog, "m_buttonOk")->click();
}

std::vector<std::string> OldNames(const CHVUser& user) {
    std::vector<std::string> names;
    // The array counts from 1 and its last index equals GetCount(), so a single former name is at
    // index 1 and an empty array gives no names.
    for (ArrayIndexT i = 1; i <= user.GetOldUserNames().GetCount(); ++i) {
        names.push_back(user.GetOldUserNames().GetAt(i)->GetText());
    }
    return names;
}

// Each test starts with Administrator logged on, who may hand out every right. Tests of narrower
// rights move the same connection to another user with PointAt.
class KHEditUserTest : public NBKeyholmAdminSuite {
protected:
    void SetUp() override {
        NBKeyholmAdminSuite::SetUp();
        ASSERT_TRUE(LogOnAsAdministrator());
    }

    // The dialog run with the step; its exec() result.
    int Run(CKHEditUserDlg& dialog, CNBScriptedModalRunner::Step step) {
        // Lives for this one exec(), so a step that was not played cannot carry over to the next
        // dialog.
        CNBScriptedModalRunner runner;
        runner.Queue(std::move(step));
        return dialog.exec();
    }

public:
    // The rules as the server options hold them; none when null.
    void SetPasswordRules(const CNBPasswordOptions* rules) {
        // The options are read as a whole, the password part alone is changed, and the whole is
        // saved, so the other options keep their values.
        std::unique_ptr<CKHDbOptions> options;
        int32_t value = 0;
        ASSERT_TRUE(Comms().GetServerDbOptions(options, value));
        if (rules != nullptr) {
            options->GetPasswordOptions() = *rules;
        } else {
            // Null removes the rules; it does not bring back those that were in force before.
            options->GetPasswordOptions().Clear();
        }
        ASSERT_TRUE(Comms().SaveServerDbOptions(*options)) << Comms().GetLastErrorText().GetText();
    }

protected:
    // Works by the same read, change and save as SetPasswordRules. The switch takes effect for the
    // next dialog opened, without another RefreshUserList.
    void SetRenameAllowed(bool on) {
        std::unique_ptr<CKHDbOptions> options;
        int32_t value = 0;
        ASSERT_TRUE(Comms().GetServerDbOptions(options, value));
        options->SetUsernameRenameEnabled(on);
        ASSERT_TRUE(Comms().SaveServerDbOptions(*options)) << Comms().GetLastErrorText().GetText();
    }

    // Whether a second connection logs on as the user with the password.
    bool LogsOn(const char* login, const char* password) {
        // A document of its own brings its own connection, so the suite's connection keeps its
        // user and password. Address, port and credentials are set before VerifyConnection() tries
        // them.
        CKHAdminDoc other;
        CKHAdminComms& comms = *other.GetComms();
        comms.SetServerAddress("127.0.0.1");
        comms.SetPort(KeyholmPort());
        comms.SetUserName(login);
        comms.SetPassword(password);
        comms.HandleInitialization();
        return comms.VerifyConnection();
    }

    // Gives the captions in the order the boxes came. Comparing the whole list checks their number
    // as well.
    std::vector<std::string> BoxCaptions() {
        std::vector<std::string> captions;
        for (const auto& box : Boxes().Boxes()) {
            captions.push_back(box.caption);
        }
        return captions;
    }
};

// OK is clicked seven times: the first six are refused with one box each, and the seventh saves
// and closes the dialog.
TEST_F(KHEditUserTest, AddRefusesEachFaultInTurnAndThenSavesALastNameAlone) {
    // "bob" becomes a former name of "bobby".
    const int32_t bobId = AddGlobalUserId("bob", "Bob", "Ray", "Bob-pw1");
    ASSERT_NE(bobId, -1);
    std::unique_ptr<CHVUser> bob = FetchUser("bob");
    ASSERT_NE(bob, nullptr);
    // As the dialog renames: the previous name joins the former names.
    bob->AddOldUsername("bob");
    bob->SetLoginName("bobby");
    int32_t recordId = -1;
    const CNBString former("bob");
    ASSERT_TRUE(Comms().AddEditUser(*bob, recordId, &former));
    ASSERT_TRUE(Doc().RefreshUserList());

    CKHEditUserDlg dialog(&Doc(), CNBString(), CKHEditUserDlg::kModeAdd, nullptr);
    bool stayedOpen = true;
    const int result = Run(dialog, [&](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), "Add User");
        // Names and username are both blank here, yet one box comes: the checks stop at the first
        // fault, and the names are tested before the username.
        ClickOk(d);
        SetText(d, "m_lineeditLastName", "Lee");
        ClickOk(d);
        // Capitals show that the comparison with present usernames ignores case.
        SetText(d, "m_lineeditUsername", "ADMINISTRATOR");
        ClickOk(d);
        // The blanks and the capital do not hide the match with "bob". That user's login is now
        // "bobby", so the text must be the one for a name used in the past, not the one for a name
        // in use.
        SetText(d, "m_lineeditUsername", " Bob ");
        ClickOk(d);
        SetText(d, "m_lineeditUsername", "gina");
        // Unlike the username, a password is not trimmed but refused. Both fields hold the same
        // text, so a mismatch cannot be the reason.
        SetText(d, "m_lineeditPassword", " Gina-pw1");
        SetText(d, "m_lineeditConfirmPassword", " Gina-pw1");
        ClickOk(d);
        SetText(d, "m_lineeditPassword", "Gina-pw1");
        SetText(d, "m_lineeditConfirmPassword", "Gina-pw2");
        ClickOk(d);
        // Taken after the last refusal. The dialog must still be open with its fields kept,
        // because the next line corrects the confirmation alone.
        stayedOpen = d.isVisible();
        SetText(d, "m_lineeditConfirmPassword", "Gina-pw1");
        ClickOk(d);
    });
    EXPECT_TRUE(stayedOpen);
    const std::vector<std::string> texts = Boxes().Texts();
    ASSERT_EQ(texts.size(), 6u) << ::testing::PrintToString(texts);
    // The sixth text, for the confirmation that differs, is left out of this comparison; its
    // caption and style are checked with the others below.
    const std::vector<std::string> firstFive(texts.begin(), texts.begin() + 5);
    EXPECT_EQ(firstFive,
              (std::vector<std::string>{
                  "First name and last name cannot be blank.",
                  "Username cannot be blank.",
                  "The specified username is already in use by another user.  Please enter a "
                  "unique username.",
                  "The specified username was already in use by another user in the past. "
                  "\nUsernames cannot be reused because they may appear in historical log "
                  "files. \nPlease enter a unique username.",
                  "Cannot save this user because the password contains invalid whitespace "
                  "characters.",
              }));
    EXPECT_EQ(BoxCaptions(), std::vector<std::string>(6, "Add User"));
    for (const auto& box : Boxes().Boxes()) {
        EXPECT_EQ(box.style, kMbOk | kMbIconStop) << box.text;
    }
    EXPECT_EQ(result, 1);
    EXPECT_EQ(dialog.GetUserName(), CNBString("gina"));

    std::unique_ptr<CHVUser> gina = FetchUser("gina");
    ASSERT_NE(gina, nullptr);
    EXPECT_STREQ(gina->GetFirstName().GetText(), "");
    EXPECT_STREQ(gina->GetLastName().GetText(), "Lee");
    // Adding starts with m_radioCannotLogin checked, and this is how that choice is stored:
    // commands 1 and 2 both denied.
    EXPECT_STREQ(gina->GetCommandsDenied().GetText(), "1,2");
    EXPECT_TRUE(gina->IsEnabled());
    EXPECT_TRUE(gina->IsGlobal());
}

// The users window may still show a user the list no longer has (another
// administrator deleted him): OK must not add him as a new user.
TEST_F(KHEditUserTest, AnEditOfAUserNoLongerListedIsRefusedAndSendsNothing) {
    CKHEditUserDlg dialog(&Doc(), CNBString("ghost"), CKHEditUserDlg::kModeEdit, nullptr);
    bool closed = false;
    const int result = Run(dialog, [&](QDialog& d) {
        // Everything an add would need is filled in, so the missing user is the one thing left
        // that can stop the save.
        SetText(d, "m_lineeditFirstName", "Gus");
        SetText(d, "m_lineeditLastName", "Host");
        SetText(d, "m_lineeditUsername", "ghost");
        SetText(d, "m_lineeditPassword", "Ghost-pw1");
        SetText(d, "m_lineeditConfirmPassword", "Ghost-pw1");
        ClickOk(d);
        // The refusals of an add leave the dialog open for a correction; this one closes it,
        // because no input could bring the user back.
        closed = !d.isVisible();
    });
    EXPECT_TRUE(closed);
    EXPECT_EQ(result, 0);
    ASSERT_EQ(Boxes().Texts(), std::vector<std::string>{"The user could not be found."});
    EXPECT_EQ(BoxCaptions(), std::vector<std::string>{"Edit User"});
    EXPECT_EQ(Boxes().Boxes().front().style, kMbOk | kMbIconStop);
    // Had OK turned the edit into an add, the record would be found here.
    EXPECT_EQ(FetchUser("ghost"), nullptr);
}

TEST_F(KHEditUserTest, RenameAsksTellsAndKeepsTheOldNameAndACaseChangeIsNoRename) {
    ASSERT_TRUE(AddGlobalUser("carl", "Carl", "Moe", "Carl-pw1", "1,2"));
    ASSERT_NO_FATAL_FAILURE(SetRenameAllowed(false));
    ASSERT_TRUE(Doc().RefreshUserList());
    {
        // With renaming switched off the username is locked while the other fields stay open to
        // edits.
        CKHEditUserDlg locked(&Doc(), CNBString("carl"), CKHEditUserDlg::kModeEdit, nullptr);
        Run(locked, [](QDialog& d) {
            EXPECT_TRUE(Find<QLineEdit>(d, "m_lineeditUsername")->isReadOnly());
            EXPECT_FALSE(Find<QLineEdit>(d, "m_lineeditFirstName")->isReadOnly());
        });
    }
    ASSERT_NO_FATAL_FAILURE(SetRenameAllowed(true));

    CKHEditUserDlg rename(&Doc(), CNBString("carl"), CKHEditUserDlg::kModeEdit, nullptr);
    Boxes().QueueAnswer(1);  // Cancel: nothing is sent
    Boxes().QueueAnswer(0);  // OK
    std::unique_ptr<CHVUser> afterCancel;
    const int result = Run(rename, [&](QDialog& d) {
        EXPECT_FALSE(Find<QLineEdit>(d, "m_lineeditUsername")->isReadOnly());
        SetText(d, "m_lineeditUsername", "carla");
        ClickOk(d);
        // Fetched between the two clicks, after the question was cancelled, so the server must
        // still know him as "carl". The dialog stays open with "carla" typed, and the second OK
        // asks again.
        afterCancel = FetchUser("carl");
        ClickOk(d);
    });
    EXPECT_NE(afterCancel, nullptr);
    EXPECT_EQ(result, 1);
    // Three boxes in order: the question cancelled, the question confirmed, and the notice about
    // synchronization after the save.
    ASSERT_EQ(Boxes().Boxes().size(), 3u) << ::testing::PrintToString(Boxes().Texts());
    const std::string question =
        "Neither the old username nor the new username can ever be used by a different user "
        "after the rename is completed. \nAre you sure you want to rename the user?";
    EXPECT_EQ(Boxes().Boxes()[0].text, question);
    EXPECT_EQ(Boxes().Boxes()[0].buttons, (std::vector<std::string>{"OK", "Cancel"}));
    EXPECT_EQ(Boxes().Boxes()[0].defaultIndex, 0);
    EXPECT_EQ(Boxes().Boxes()[2].text,
              "It may take a few minutes to synchronize user information with the Brasswick SCM "
              "and Nimbra Pro servers.");
    EXPECT_EQ(Boxes().Boxes()[2].caption, "Edit User");
    std::unique_ptr<CHVUser> carla = FetchUser("carla");
    ASSERT_NE(carla, nullptr);
    EXPECT_EQ(OldNames(*carla), std::vector<std::string>{"carl"});

    // The former name shows; a change of case only asks nothing.
    Boxes().Clear();
    ASSERT_TRUE(Doc().RefreshUserList());
    CKHEditUserDlg recase(&Doc(), CNBString("carla"), CKHEditUserDlg::kModeEdit, nullptr);
    EXPECT_EQ(Run(recase,
                  [](QDialog& d) {
                      EXPECT_EQ(Find<QTextEdit>(d, "m_ptextOldNames")->toPlainText(), "carl");
                      SetText(d, "m_lineeditUsername", "Carla");
                      ClickOk(d);
                  }),
              1);
    EXPECT_TRUE(Boxes().Texts().empty()) << ::testing::PrintToString(Boxes().Texts());
    // The lookup by "carla" finds the record stored as "Carla", since FetchUser does not depend on
    // case. The exact spelling is therefore compared on its own below.
    std::unique_ptr<CHVUser> recased = FetchUser("carla");
    ASSERT_NE(recased, nullptr);
    EXPECT_STREQ(recased->GetLoginName().GetText(), "Carla");
    EXPECT_EQ(OldNames(*recased), std::vector<std::string>{"carl"});

    // Back to his own former name: it leaves the former names, the
    // present one joins them.
    ASSERT_TRUE(Doc().RefreshUserList());
    CKHEditUserDlg back(&Doc(), CNBString("Carla"), CKHEditUserDlg::kModeEdit, nullptr);
    EXPECT_EQ(Run(back,
                  [](QDialog& d) {
                      // Someone else's former name would be refused, as " Bob " is in the add
                      // test; a name from the user's own past must pass.
                      SetText(d, "m_lineeditUsername", "carl");
                      ClickOk(d);
                  }),
              1);
    std::unique_ptr<CHVUser> carl = FetchUser("carl");
    ASSERT_NE(carl, nullptr);
    EXPECT_EQ(OldNames(*carl), std::vector<std::string>{"Carla"});
    // The switch is stored on the server and would otherwise still be on for the tests that
    // follow.
    ASSERT_NO_FATAL_FAILURE(SetRenameAllowed(false));
}

TEST_F(KHEditUserTest, ThePlaceholderKeepsThePasswordAndANewOneIsTheOneThatLogsOn) {
    ASSERT_TRUE(AddGlobalUser("dana", "Dana", "Fox", "Dana-pw1"));
    ASSERT_TRUE(Doc().RefreshUserList());
    {
        CKHEditUserDlg edit(&Doc(), CNBString("dana"), CKHEditUserDlg::kModeEdit, nullptr);
        EXPECT_EQ(Run(edit,
                      [](QDialog& d) {
                          // The asterisks are plain text in the field, and leaving them alone
                          // means no change. If they were sent as a password, the logon with
                          // "Dana-pw1" below would fail.
                          EXPECT_EQ(Find<QLineEdit>(d, "m_lineeditPassword")->text(), "********");
                          SetText(d, "m_lineeditFirstName", "Dana Jo");
                          ClickOk(d);
                      }),
                  1);
    }
    EXPECT_TRUE(Boxes().Texts().empty()) << ::testing::PrintToString(Boxes().Texts());
    std::unique_ptr<CHVUser> dana = FetchUser("dana");
    ASSERT_NE(dana, nullptr);
    EXPECT_STREQ(dana->GetFirstName().GetText(), "Dana Jo");
    // The password is proved by a real logon on a second connection rather than by reading the
    // record.
    EXPECT_TRUE(LogsOn("dana", "Dana-pw1"));

    ASSERT_TRUE(Doc().RefreshUserList());
    CKHEditUserDlg change(&Doc(), CNBString("dana"), CKHEditUserDlg::kModeEdit, nullptr);
    EXPECT_EQ(Run(change,
                  [](QDialog& d) {
                      SetText(d, "m_lineeditPassword", "Dana-pw2");
                      SetText(d, "m_lineeditConfirmPassword", "Dana-pw2");
                      ClickOk(d);
                  }),
              1);
    EXPECT_TRUE(LogsOn("dana", "Dana-pw2"));
}

TEST_F(KHEditUserTest, PasswordRulesMeetANewUsersNamesAsTypedAndOnlyAChangedPassword) {
    // Saved before the rules: a password that breaks them.
    ASSERT_TRUE(AddGlobalUser("lou", "Lou", "Reed", "lou"));
    CNBPasswordOptions rules;
    rules.m_nMinLength = 8;
    rules.m_bNotContainNames = 1;
    ASSERT_NO_FATAL_FAILURE(SetPasswordRules(&rules));
    // The destructor clears the rules on every way out, including an ASSERT that returns early.
    // Rules left on the server would apply to the users of later tests.
    struct Restore {
        // Points to the fixture class, not to the class TEST_F derives from it, so
        // SetPasswordRules has to be public: a protected member could not be called through this
        // pointer.
        KHEditUserTest* test;
        ~Restore() { test->SetPasswordRules(nullptr); }
    } restore{this};
    ASSERT_TRUE(Doc().RefreshUserList());

    CKHEditUserDlg add(&Doc(), CNBString(), CKHEditUserDlg::kModeAdd, nullptr);
    EXPECT_EQ(Run(add,
                  [](QDialog& d) {
                      SetText(d, "m_lineeditFirstName", "Kim");
                      SetText(d, "m_lineeditLastName", "Park");
                      SetText(d, "m_lineeditUsername", "kpark");
                      // "Kim-2027x" is long enough with 9 characters but contains the first name.
                      // "Short-1" has 7, one below the minimum of 8. "Harbour-77" has 10 and none
                      // of the names, so the third OK saves. The names are those typed just above,
                      // as the user has no record yet.
                      for (const char* password : {"Kim-2027x", "Short-1", "Harbour-77"}) {
                          SetText(d, "m_lineeditPassword", password);
                          SetText(d, "m_lineeditConfirmPassword", password);
                          ClickOk(d);
                      }
                  }),
              1);
    EXPECT_EQ(Boxes().Texts(),
              (std::vector<std::string>{
                  "The password entered in this project cannot contain the username, first name, "
                  "or last name.",
                  "Passwords entered in this project must be at least 8 character(s) long."}));
    EXPECT_NE(FetchUser("kpark"), nullptr);

    // The placeholder left as it is tests nothing.
    Boxes().Clear();
    ASSERT_TRUE(Doc().RefreshUserList());
    CKHEditUserDlg edit(&Doc(), CNBString("lou"), CKHEditUserDlg::kModeEdit, nullptr);
    // The stored password "lou" breaks both rules, with 3 characters and equal to the username.
    // That the save goes through shows the rules were not applied to it.
    EXPECT_EQ(Run(edit,
                  [](QDialog& d) {
                      SetText(d, "m_lineeditLastName", "Reed Jr");
                      ClickOk(d);
                  }),
              1);
    EXPECT_TRUE(Boxes().Texts().empty()) << ::testing::PrintToString(Boxes().Texts());
}

TEST_F(KHEditUserTest, OwnRecordLocksItsSecurityAndItsNewPasswordIsTheConnectionsNext) {
    ASSERT_TRUE(AddGlobalUser("erin", "Erin", "Gale", "Erin-pw1", ""));
    // From here on the suite's own connection belongs to erin, which makes her record the one the
    // dialog must treat as its own.
    PointAt("127.0.0.1", KeyholmPort(), "erin", "Erin-pw1");
    ASSERT_TRUE(Doc().RefreshUserList());

    // Opened in capitals on purpose: one's own record must be recognised whatever the case of the
    // name.
    CKHEditUserDlg own(&Doc(), CNBString("ERIN"), CKHEditUserDlg::kModeEdit, nullptr);
    EXPECT_EQ(Run(own,
                  [](QDialog& d) {
                      EXPECT_EQ(Find<QLabel>(d, "m_plabelNote")->text(),
                                "Note: You cannot edit your own security.");
                      for (const char* name :
                           {"m_radioCannotLogin", "m_radioManageGlobalUser", "m_radioManageAll"}) {
                          EXPECT_FALSE(Find<QRadioButton>(d, name)->isEnabled()) << name;
                      }
                      EXPECT_TRUE(Find<QRadioButton>(d, "m_radioManageAll")->isChecked());
                      EXPECT_FALSE(Find<QCheckBox>(d, "m_checkboxActive")->isEnabled());
                      // Of the security settings just the rights and the active box are locked; a
                      // new password of one's own is accepted.
                      SetText(d, "m_lineeditPassword", "Erin-pw2");
                      SetText(d, "m_lineeditConfirmPassword", "Erin-pw2");
                      ClickOk(d);
                  }),
              1);
    EXPECT_TRUE(Boxes().Texts().empty()) << ::testing::PrintToString(Boxes().Texts());
    // The old password stops working with the save, so the dialog must hand the new one to the
    // connection, or the refresh below would be refused.
    EXPECT_STREQ(Comms().GetPassword().GetText(), "Erin-pw2");
    // The next exchange logs on with it.
    EXPECT_TRUE(Doc().RefreshUserList()) << Comms().GetLastErrorText().GetText();
    std::unique_ptr<CHVUser> erin = FetchUser("erin");
    ASSERT_NE(erin, nullptr);
    EXPECT_STREQ(erin->GetCommandsDenied().GetText(), "");
}

TEST_F(KHEditUserTest, OnlyAnAdministratorWithEveryRightOffersEveryRight) {
    // Frank has command 2 denied, which leaves him able to manage users but without full access.
    // Hank has 1 and 2 denied, and the last argument makes him inactive.
    ASSERT_TRUE(AddGlobalUser("frank", "Frank", "Hale", "Frank-pw1", "2"));
    ASSERT_TRUE(AddGlobalUser("hank", "Hank", "Ives", "Hank-pw1", "1,2", false));
    {
        CKHEditUserDlg add(&Doc(), CNBString(), CKHEditUserDlg::kModeAdd, nullptr);
        // Administrator's view comes first as the counterpart: the same add dialog offers the
        // highest right here and withholds it from frank below.
        Run(add, [](QDialog& d) {
            EXPECT_TRUE(Find<QRadioButton>(d, "m_radioManageAll")->isEnabled());
            EXPECT_TRUE(Find<QRadioButton>(d, "m_radioCannotLogin")->isChecked());
        });
    }

    PointAt("127.0.0.1", KeyholmPort(), "frank", "Frank-pw1");
    ASSERT_TRUE(Doc().RefreshUserList());
    // Makes sure the switch to frank took effect; with full access the disabled button below would
    // prove nothing.
    ASSERT_FALSE(Comms().HasFullAccess());
    CKHEditUserDlg add(&Doc(), CNBString(), CKHEditUserDlg::kModeAdd, nullptr);
    Run(add, [](QDialog& d) {
        EXPECT_TRUE(Find<QRadioButton>(d, "m_radioManageGlobalUser")->isEnabled());
        EXPECT_FALSE(Find<QRadioButton>(d, "m_radioManageAll")->isEnabled());
    });
    // Nor when an inactive user is made active again.
    CKHEditUserDlg edit(&Doc(), CNBString("hank"), CKHEditUserDlg::kModeEdit, nullptr);
    Run(edit, [](QDialog& d) {
        auto* active = Find<QCheckBox>(d, "m_checkboxActive");
        EXPECT_FALSE(active->isChecked());
        // The rights of an inactive user cannot be chosen at all until he is made active.
        EXPECT_FALSE(Find<QRadioButton>(d, "m_radioManageGlobalUser")->isEnabled());
        // click() is used instead of setChecked() because it also emits clicked(), as a user's
        // click would. The rights then open up, but no further than frank's own.
        active->click();
        EXPECT_TRUE(Find<QRadioButton>(d, "m_radioManageGlobalUser")->isEnabled());
        EXPECT_FALSE(Find<QRadioButton>(d, "m_radioManageAll")->isEnabled());
    });
}

TEST_F(KHEditUserTest, TheFieldsReachTheServerAsStoredAndComeBackAsShown) {
    ASSERT_TRUE(AddGlobalUser("ivy", "Ivy", "Jones", "Ivy-pw1", "1,2"));
    ASSERT_TRUE(Doc().RefreshUserList());
    {
        CKHEditUserDlg edit(&Doc(), CNBString("ivy"), CKHEditUserDlg::kModeEdit, nullptr);
        EXPECT_EQ(Run(edit,
                      [](QDialog& d) {
                          // Combo entries count from 0 and stored types from 1: index 2 is stored
                          // as type 3, which the view further down shows as "Home". The email type
                          // goes the same way and comes back as "Other".
                          Find<QComboBox>(d, "m_comboPhoneType1")->setCurrentIndex(2);
                          SetText(d, "m_lineeditPhoneNumber1", "555-0100");
                          SetText(d, "m_lineeditEmailAddress", "ivy@example.org");
                          Find<QComboBox>(d, "m_comboEmailType")->setCurrentIndex(2);
                          SetText(d, "m_lineeditCompany", "Halvorn");
                          d.findChild<CHVTextEdit*>("m_pAddressEdit")
                              ->setPlainText("1 Main St\nSpringfield");
                          d.findChild<CHVTextEdit*>("m_pNotesEdit")->setPlainText("a\nb");
                          Find<QRadioButton>(d, "m_radioCustomer")->setChecked(true);
                          Find<QRadioButton>(d, "m_radioManageGlobalUser")->setChecked(true);
                          Find<QCheckBox>(d, "m_checkboxUserCantChangePassword")->click();
                          ClickOk(d);
                      }),
                  1);
    }
    std::unique_ptr<CHVUser> ivy = FetchUser("ivy");
    ASSERT_NE(ivy, nullptr);
    // The text edit works with a bare line feed and the record holds a carriage return and line
    // feed, so the dialog converts on saving and back on showing. The view below checks the second
    // half.
    EXPECT_STREQ(ivy->GetAddress().GetText(), "1 Main St\r\nSpringfield");
    EXPECT_STREQ(ivy->GetNotes().GetText(), "a\r\nb");
    EXPECT_STREQ(ivy->GetCompany().GetText(), "Halvorn");
    EXPECT_TRUE(ivy->IsCustomer());
    // m_radioManageGlobalUser is stored as command 2 denied. Ivy began with "1,2", so the edit has
    // given her command 1.
    EXPECT_STREQ(ivy->GetCommandsDenied().GetText(), "2");
    // The check box is worded as a prohibition, so ticking it must store the permission as false.
    EXPECT_FALSE(ivy->CanChangePassword());
    EXPECT_FALSE(ivy->MustChangePassword());
    // Both phone rows exist, the second empty.
    ASSERT_EQ(ivy->GetPhones().GetCount(), 2);
    EXPECT_EQ(ivy->GetPhones().GetEntry(1)->GetType(), 3);
    EXPECT_STREQ(ivy->GetPhones().GetEntry(1)->GetText().GetText(), "555-0100");
    // The second row was not touched in the dialog: it keeps type 2 and is sent with a blank
    // number instead of being dropped.
    EXPECT_EQ(ivy->GetPhones().GetEntry(2)->GetType(), 2);
    EXPECT_STREQ(ivy->GetPhones().GetEntry(2)->GetText().GetText(), "");
    ASSERT_EQ(ivy->GetEmails().GetCount(), 1);
    EXPECT_EQ(ivy->GetEmails().GetEntry(1)->GetType(), 3);

    ASSERT_TRUE(Doc().RefreshUserList());
    // Records the help pages asked for, so it must be in place before the first F1 is sent.
    CNBDesktopServicesRecorder desktop;
    CKHEditUserDlg view(&Doc(), CNBString("ivy"), CKHEditUserDlg::kModeView, nullptr);
    Run(view, [](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), "View User");
        EXPECT_EQ(Find<QComboBox>(d, "m_comboPhoneType1")->currentText(), "Home");
        EXPECT_EQ(Find<QComboBox>(d, "m_comboEmailType")->currentText(), "Other");
        EXPECT_EQ(d.findChild<CHVTextEdit*>("m_pAddressEdit")->toPlainText(),
                  "1 Main St\nSpringfield");
        EXPECT_TRUE(Find<QRadioButton>(d, "m_radioCustomer")->isChecked());
        EXPECT_TRUE(Find<QCheckBox>(d, "m_checkboxUserCantChangePassword")->isChecked());
        // A view has nothing to save: OK is hidden, and the Cancel button serves to close. The
        // ampersand in its text marks the shortcut letter.
        EXPECT_EQ(Find<QPushButton>(d, "m_buttonCancel")->text(), "Cl&ose");
        EXPECT_FALSE(Find<QPushButton>(d, "m_buttonOk")->isVisible());
        // The key goes to the dialog itself, not to a field. One F1 each in view, add and edit
        // mode gives the three topics compared at the end, in that order.
        QTest::keyClick(&d, Qt::Key_F1);
    });
    CKHEditUserDlg add(&Doc(), CNBString(), CKHEditUserDlg::kModeAdd, nullptr);
    Run(add, [](QDialog& d) { QTest::keyClick(&d, Qt::Key_F1); });
    // Cancel after a change: 0, and nothing is sent.
    CKHEditUserDlg edit(&Doc(), CNBString("ivy"), CKHEditUserDlg::kModeEdit, nullptr);
    EXPECT_EQ(Run(edit,
                  [](QDialog& d) {
                      QTest::keyClick(&d, Qt::Key_F1);
                      SetText(d, "m_lineeditCompany", "Elsewhere");
                      Find<QPushButton>(d, "m_buttonCancel")->click();
                  }),
              0);
    EXPECT_EQ(desktop.m_helpTopics,
              (std::vector<QString>{"View_users.html", "Add_user.html", "Edit_user.html"}));
    // Fetched once more from the server, because the dialog's own fields would show the discarded
    // "Elsewhere".
    std::unique_ptr<CHVUser> unchanged = FetchUser("ivy");
    ASSERT_NE(unchanged, nullptr);
    EXPECT_STREQ(unchanged->GetCompany().GetText(), "Halvorn");
}

}  // namespace nb_kh_edit_user_test

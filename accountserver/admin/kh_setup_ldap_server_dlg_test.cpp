// The LDAP server dialog without a server: the OK checks in their order,
// the Active Directory defaults, the bind fields' enabling, the ports as
// typed and stored, Cancel's comparison, and the form's order and keys.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "accountserver/admin/kh_admin_doc.h"
#include "accountserver/admin/kh_setup_ldap_server_dlg.h"
#include "accountserver/protocol/ldap_server.h"
#include "client/widgets/desktop_services_recorder.h"
#include "client/widgets/message_box_recorder.h"
#include "common/registry/nb_registry.h"
#include "tests/support/scripted_modal_runner.h"
#include "tests/support/temp_folder.h"

namespace kh_setup_ldap_server_dlg_test {

// The tests compare box texts whole, so the blank before each line break belongs to the expected
// text. Dropping one fails the cases that use it.
constexpr char kUserQuestion[] =
    "You must set a username if you want to use secure authentication. \nA blank username will "
    "result in simple authentication with the LDAP server.\nAre you sure you want to use simple "
    "authentication?";
constexpr char kPasswordQuestion[] =
    "You have not given a password for authentication. If the given username requires a "
    "\nnon-blank password, connecting to this server will fail. \nAre you sure you want to use a "
    "blank password?";
// The questions' answers: the index of the button.
constexpr int32_t kYes = 0;
// Besides being an answer to queue, this is the default index that the discard question must show,
// while the two bind questions must show kYes.
constexpr int32_t kNo = 1;
constexpr char kDiscard[] = "Are you sure you want to discard all changes?";

// Matches the object name and the widget class together, so a name held by a widget of another
// class counts as missing. EXPECT_NE records the name but does not end the test, and the null is
// still returned; the helpers below use the pointer directly, so the names passed in must exist on
// the form.
template <class T>
T* Find(QWidget& dialog, const char* name) {
    T* widget = dialog.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
}

QLineEdit* Edit(QWidget& dialog, const char* name) {
    return Find<QLineEdit>(dialog, name);
}

void SetText(QWidget& dialog, const char* name, const char* text) {
    Edit(dialog, name)->setText(QString::fromLatin1(text));
}

QString Text(QWidget& dialog, const char* name) {
    return Edit(dialog, name)->text();
}

// The lookup goes by the common button base class, so one helper serves push buttons and check
// boxes. click() toggles a check box and emits clicked(), as a user's click would, and does
// nothing on a disabled button.
void Click(QWidget& dialog, const char* name) {
    Find<QAbstractButton>(dialog, name)->click();
}

// A server as the options dialog has one from the account server.
std::unique_ptr<CHVLDAPServer> StoredServer() {
    auto server = std::make_unique<CHVLDAPServer>();
    // No field on the form is checked for these four. The edit test looks at the record ID by
    // itself and leaves the others to IsSameAs().
    server->SetRecordID(12);
    server->SetOrder(3);
    server->SetDisabled(true);
    server->SetSecure(true);
    server->SetName("Head office");
    server->SetBase("ou=people,dc=example,dc=org");
    server->SetHost("ldap1.example.org");
    // 40000 does not fit a signed 16-bit value: the cast keeps the low 16 bits, which read as
    // 40000 - 65536 = -25536. The dialog has to turn that back into 40000 on screen.
    server->SetPort(static_cast<int16_t>(40000));
    server->SetBackupHost("ldap2.example.org");
    server->SetBackupPort(636);
    server->SetAnonymousLogin(false);
    server->SetUserName("binder");
    server->SetUserDN("cn=binder,dc=example,dc=org");
    server->SetPassword("s3cret");
    server->SetActiveDirectory(false);
    server->SetUserNameAttribute("sAMAccountName");
    server->SetEmailAttribute("mail");
    return server;
}

class KHSetupLDAPServerDlgTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp() makes gtest skip the test body, so no test runs without its
    // folder.
    void SetUp() override { ASSERT_TRUE(m_folder.Ok()); }

    // Made on the first call and shared by all dialogs of one test. The dialogs get a plain
    // pointer, which stays valid because the fixture outlives the test body's locals.
    CKHAdminDoc& Doc() {
        if (!m_pDoc) {
            m_pDoc = std::make_unique<CKHAdminDoc>();
        }
        return *m_pDoc;
    }
    // Runs the dialog through one step; its exec() result.
    int Run(CKHSetupLDAPServerDlg& dialog, CNBScriptedModalRunner::Step step) {
        // The step must be queued before exec(), because exec() does not return until the modal
        // run is over; typing and clicking therefore have to happen inside the step. A step that
        // leaves the dialog open still ends the run, with result 0.
        CNBScriptedModalRunner runner;
        runner.Queue(std::move(step));
        return dialog.exec();
    }

    // Declared before m_env, which takes its root while being constructed. Members are destroyed
    // in reverse order, so the document goes first and the folder last.
    NBTempFolder m_folder;
    NBScopedEnv m_env{kNBRegistryUserEnv, m_folder.Root()};
    // Records the text, caption, buttons and default index of each box. A question with no queued
    // answer gets its default, so a test queues an answer only to depart from it.
    CNBMessageBoxRecorder m_boxes;
    std::unique_ptr<CKHAdminDoc> m_pDoc;
};

// Each stop keeps the dialog open with no record made; the questions'
// defaults are Yes, so an unanswered one goes on.
TEST_F(KHSetupLDAPServerDlgTest, OkChecksTheEntriesInOrder) {
    // An empty boxes list means that OK must raise no box at all. The saved flag stands for three
    // results at once: exec() returns 1, the dialog closes and a record exists.
    struct Case {
        const char* what;
        const char* name;
        const char* host;
        const char* port;
        bool anonymous;
        const char* user;
        const char* dn;
        const char* password;
        std::vector<int32_t> answers;
        std::vector<std::string> boxes;
        bool saved;
    } const cases[] = {
        {"no name",
         "",
         "h",
         "389",
         true,
         "",
         "",
         "",
         {},
         {"You must give this server a name."},
         false},
        {"blank name, no host",
         " ",
         "",
         "389",
         true,
         "",
         "",
         "",
         {},
         {"You must give primary Host and Port information for this server."},
         false},
        {"no port",
         "n",
         "h",
         "",
         true,
         "",
         "",
         "",
         {},
         {"You must give primary Host and Port information for this server."},
         false},
        {"anonymous", "n", "h", "389", true, "", "", "", {}, {}, true},
        {"simple bind refused",
         "n",
         "h",
         "389",
         false,
         "",
         "cn=x",
         "pw",
         {kNo},
         {kUserQuestion},
         false},
        {"simple bind taken, nothing else asked",
         "n",
         "h",
         "389",
         false,
         "",
         "",
         "",
         {},
         {kUserQuestion},
         true},
        {"no DN",
         "n",
         "h",
         "389",
         false,
         "u",
         "",
         "pw",
         {},
         {"You must give a user distinguished name if you do not want to use anonymous "
          "binding."},
         false},
        {"blank password refused",
         "n",
         "h",
         "389",
         false,
         "u",
         "cn=u",
         "",
         {kNo},
         {kPasswordQuestion},
         false},
        {"blank password taken",
         "n",
         "h",
         "389",
         false,
         "u",
         "cn=u",
         "",
         {},
         {kPasswordQuestion},
         true},
        {"everything given", "n", "h", "389", false, "u", "cn=u", "pw", {}, {}, true},
    };
    // The table fixes which check wins. A name of one space passes the name check, since the box
    // that follows is about the host. With binding on and the user name, DN and password all
    // empty, the user name question comes first, and its Yes skips the DN and password checks.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The recorder lives as long as the fixture, so without this the boxes of earlier cases
        // would be counted in this one.
        m_boxes.Clear();
        // Queued before the run, as the questions come up while the click on OK is still being
        // handled.
        for (int32_t answer : c.answers) {
            m_boxes.QueueAnswer(answer);
        }
        // The null server makes this an add. A new dialog for each case keeps typed texts and the
        // check box state from leaking into the next one.
        CKHSetupLDAPServerDlg add(nullptr, &Doc(), nullptr);
        bool openAfterOk = false;
        const int result = Run(add, [&](QDialog& d) {
            SetText(d, "m_peditName", c.name);
            SetText(d, "m_peditPHost", c.host);
            SetText(d, "m_peditPPort", c.port);
            // A click toggles, so it is sent only when the box differs from the case. A new entry
            // starts out anonymous, so the cases with false click once.
            if (Find<QCheckBox>(d, "m_pcheckboxAnonymousBind")->isChecked() != c.anonymous) {
                Click(d, "m_pcheckboxAnonymousBind");
            }
            SetText(d, "m_peditUsername", c.user);
            SetText(d, "m_peditUserDN", c.dn);
            SetText(d, "m_peditPassword", c.password);
            Click(d, "m_pbuttonOK");
            // Has to be read inside the step, before the run ends. The result 0 alone would not
            // tell a refused OK from a dialog that closed without saving.
            openAfterOk = d.isVisible();
        });
        // Compares number, order and wording together, so an extra question after an accepted one
        // fails too.
        EXPECT_EQ(m_boxes.Texts(), c.boxes);
        for (const auto& box : m_boxes.Boxes()) {
            EXPECT_EQ(box.caption, "Add LDAP Server");
            // Questions default to Yes; the stops have OK alone.
            EXPECT_EQ(box.defaultIndex, box.buttons.empty() ? -1 : kYes);
        }
        EXPECT_EQ(result, c.saved ? 1 : 0);
        EXPECT_EQ(openAfterOk, !c.saved);
        // The dialog leaves a new record to its caller. It is taken over before the assertion
        // below, which returns from the whole test when it fails and would otherwise leak the
        // record.
        std::unique_ptr<CHVLDAPServer> made(add.m_pLDAPServer);
        ASSERT_EQ(made != nullptr, c.saved);
        if (made) {
            // The texts must arrive exactly as typed, including empty ones where a question was
            // accepted.
            EXPECT_EQ(made->GetName(), c.name);
            EXPECT_EQ(made->IsAnonymousLogin(), c.anonymous);
            EXPECT_EQ(made->GetUserName(), c.user);
            EXPECT_EQ(made->GetUserDN(), c.dn);
            EXPECT_EQ(made->GetPassword(), c.password);
        }
    }
}

// A new entry as the dialog offers it: anonymous, both ports 389, the
// plain attribute names.
TEST_F(KHSetupLDAPServerDlgTest, ANewEntryTakesItsDefaults) {
    CKHSetupLDAPServerDlg add(nullptr, &Doc(), nullptr);
    EXPECT_EQ(Run(add,
                  [&](QDialog& d) {
                      EXPECT_EQ(d.windowTitle(), "Add LDAP Server");
                      EXPECT_EQ(Edit(d, "m_peditPassword")->echoMode(), QLineEdit::Password);
                      EXPECT_FALSE(Edit(d, "m_peditUsername")->isEnabled());
                      // Name and host are enough for OK: the port check passes on the 389 that the
                      // dialog filled in, and an anonymous entry is not asked about its empty user
                      // name and password.
                      SetText(d, "m_peditName", "Main");
                      SetText(d, "m_peditPHost", "ldap.example.org");
                      Click(d, "m_pbuttonOK");
                  }),
              1);
    EXPECT_TRUE(m_boxes.Boxes().empty());
    std::unique_ptr<CHVLDAPServer> made(add.m_pLDAPServer);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetPort(), 389);
    // The backup port keeps its default even though no backup host is given, so a filled port does
    // not mean that a backup server exists.
    EXPECT_EQ(made->GetBackupPort(), 389);
    EXPECT_EQ(made->GetBackupHost(), "");
    EXPECT_TRUE(made->IsAnonymousLogin());
    EXPECT_FALSE(made->IsActiveDirectory());
    EXPECT_EQ(made->GetUserName(), "");
    EXPECT_EQ(made->GetUserNameAttribute(), "uid");
    EXPECT_EQ(made->GetEmailAttribute(), "mail");
}

// The box swaps the attribute defaults only while adding and only in
// fields still holding a default or nothing.
TEST_F(KHSetupLDAPServerDlgTest, TheActiveDirectoryBoxSwapsOnlyDefaults) {
    // Each pair in afterClicks is the user name and email text expected after one more click, so
    // two pairs cover switching the box on and off again. The email is read only when user is set.
    struct Case {
        const char* what;
        const char* user;  // null: left as filled
        const char* email;
        std::vector<std::pair<QString, QString>> afterClicks;
    } const cases[] = {
        {"defaults",
         nullptr,
         nullptr,
         {{"User-Principle-Name", "E-mail-Addresses"}, {"uid", "mail"}}},
        {"typed and emptied", "cn", "", {{"cn", "E-mail-Addresses"}, {"cn", "mail"}}},
        {"other letter case is typed", "UID", "Mail", {{"UID", "Mail"}, {"UID", "Mail"}}},
    };
    // In the second case "cn" is neither a default nor empty and stays through both clicks, while
    // the emptied email field takes "E-mail-Addresses" on the first click and "mail" on the
    // second. In the third, "UID" and "Mail" stay, so the comparison with the defaults minds
    // letter case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CKHSetupLDAPServerDlg add(nullptr, &Doc(), nullptr);
        Run(add, [&](QDialog& d) {
            EXPECT_EQ(Text(d, "m_peditCustomAttr_Username"), "uid");
            EXPECT_EQ(Text(d, "m_peditCustomAttr_Email"), "mail");
            if (c.user != nullptr) {
                SetText(d, "m_peditCustomAttr_Username", c.user);
                SetText(d, "m_peditCustomAttr_Email", c.email);
            }
            for (const auto& [user, email] : c.afterClicks) {
                Click(d, "m_pcheckboxIsAD");
                EXPECT_EQ(Text(d, "m_peditCustomAttr_Username"), user);
                EXPECT_EQ(Text(d, "m_peditCustomAttr_Email"), email);
            }
        });
    }

    std::unique_ptr<CHVLDAPServer> stored = StoredServer();
    // Both fields now hold exactly the texts that an add would swap. If they stay, it is because a
    // stored server is being edited and not because of what the fields contain.
    stored->SetUserNameAttribute("uid");
    CKHSetupLDAPServerDlg edit(nullptr, &Doc(), stored.get());
    Run(edit, [&](QDialog& d) {
        // The stored server starts with the box off, so the two passes try both directions.
        for (int i = 0; i < 2; ++i) {
            Click(d, "m_pcheckboxIsAD");
            EXPECT_EQ(Text(d, "m_peditCustomAttr_Username"), "uid");
            EXPECT_EQ(Text(d, "m_peditCustomAttr_Email"), "mail");
        }
    });
}

// The bind fields follow the box and keep their texts, which are saved
// either way.
TEST_F(KHSetupLDAPServerDlgTest, AnonymousBindingDisablesTheBindFieldsWithoutClearingThem) {
    CKHSetupLDAPServerDlg add(nullptr, &Doc(), nullptr);
    EXPECT_EQ(
        Run(add,
            [&](QDialog& d) {
                const char* fields[] = {"m_peditUsername", "m_peditUserDN", "m_peditPassword"};
                // A new entry starts out anonymous, so this first click switches the three fields
                // on and the one after the loop switches them off again.
                Click(d, "m_pcheckboxAnonymousBind");
                for (const char* field : fields) {
                    EXPECT_TRUE(Edit(d, field)->isEnabled()) << field;
                    SetText(d, field, "x");
                }
                // Back to anonymous before OK. The fields must be off now, yet still show what was
                // typed while they were on.
                Click(d, "m_pcheckboxAnonymousBind");
                for (const char* field : fields) {
                    EXPECT_FALSE(Edit(d, field)->isEnabled()) << field;
                    EXPECT_EQ(Text(d, field), "x") << field;
                }
                SetText(d, "m_peditName", "n");
                SetText(d, "m_peditPHost", "h");
                Click(d, "m_pbuttonOK");
            }),
        1);
    std::unique_ptr<CHVLDAPServer> made(add.m_pLDAPServer);
    ASSERT_NE(made, nullptr);
    // Anonymous is what decides the kind of bind; the stored user name, DN and password are kept
    // beside it, so switching the box off later finds them again.
    EXPECT_TRUE(made->IsAnonymousLogin());
    EXPECT_EQ(made->GetUserName(), "x");
    EXPECT_EQ(made->GetUserDN(), "x");
    EXPECT_EQ(made->GetPassword(), "x");
}

// Ports are typed as 1..65535 and shown unsigned; the record's 16 bits
// carry them unchanged.
TEST_F(KHSetupLDAPServerDlgTest, PortsStayWithinOneTo65535AndShowUnsigned) {
    struct Case {
        const char* typed;
        const char* shown;
    } const typing[] = {{"70000", "65535"}, {"0", "1"}, {"ab1c2", "12"}, {"65535", "65535"}};
    CKHSetupLDAPServerDlg add(nullptr, &Doc(), nullptr);
    Run(add, [&](QDialog& d) {
        // Typing past the top stops at 65535, a lone 0 becomes 1, and letters are dropped, so
        // "ab1c2" leaves 12. The primary and backup fields must behave alike.
        for (const Case& c : typing) {
            for (const char* field : {"m_peditPPort", "m_peditBPort"}) {
                QLineEdit* port = Edit(d, field);
                port->clear();
                // Sent as key presses because setText() is not checked by a line edit's validator
                // and would not show what typing does. The field is cleared first, so the text
                // left by the entry before does not mix in.
                nb_widget_input::KeyClicks(port, QString::fromLatin1(c.typed));
                EXPECT_EQ(port->text(), c.shown) << field << " " << c.typed;
            }
        }
    });

    // The shown value is the same 16 bits read as unsigned: -25536 + 65536 = 40000, and -1 + 65536
    // = 65535.
    struct Stored {
        int16_t port;
        const char* shown;
    } const stored[] = {{static_cast<int16_t>(40000), "40000"}, {-1, "65535"}, {389, "389"}};
    for (const Stored& s : stored) {
        std::unique_ptr<CHVLDAPServer> server = StoredServer();
        server->SetPort(s.port);
        server->SetBackupPort(s.port);
        CKHSetupLDAPServerDlg edit(nullptr, &Doc(), server.get());
        // OK goes through without an answer queued, as the stored server has a name, host, user
        // name, DN and password. An untouched port must come back from the text as the same 16
        // bits.
        EXPECT_EQ(Run(edit,
                      [&](QDialog& d) {
                          EXPECT_EQ(Text(d, "m_peditPPort"), s.shown);
                          EXPECT_EQ(Text(d, "m_peditBPort"), s.shown);
                          Click(d, "m_pbuttonOK");
                      }),
                  1);
        EXPECT_EQ(server->GetPort(), s.port);
        EXPECT_EQ(server->GetBackupPort(), s.port);
    }

    struct Read {
        const char* text;
        int16_t port;
    } const reads[] = {{"", 0},           {"abc", 0},    {"12abc", 12},
                       {"40000", -25536}, {"70000", -1}, {"-5", 0}};
    // PortFromText() needs no dialog. It reads leading digits, so "12abc" gives 12, and text
    // without a number gives 0. 70000 is held to 65535, which is stored as -1, while 40000 is
    // stored as -25536. A negative number gives 0, not the 1 that typing would leave.
    for (const Read& r : reads) {
        EXPECT_EQ(CKHSetupLDAPServerDlg::PortFromText(CNBString(r.text)), r.port) << r.text;
    }
}

// Editing fills every field, changes the record in place on OK and keeps
// the fields the dialog does not show.
TEST_F(KHSetupLDAPServerDlgTest, AnEditShowsAndWritesTheRecordInPlace) {
    // The test keeps the ownership, and the dialog works on the plain pointer. Declared before the
    // dialog, the server also outlives it.
    std::unique_ptr<CHVLDAPServer> server = StoredServer();
    CKHSetupLDAPServerDlg edit(nullptr, &Doc(), server.get());
    EXPECT_EQ(Run(edit,
                  [&](QDialog& d) {
                      EXPECT_EQ(d.windowTitle(), "Edit LDAP Server");
                      const std::vector<std::pair<const char*, const char*>> shown = {
                          {"m_peditName", "Head office"},
                          {"m_peditBase", "ou=people,dc=example,dc=org"},
                          {"m_peditPHost", "ldap1.example.org"},
                          {"m_peditPPort", "40000"},
                          {"m_peditBHost", "ldap2.example.org"},
                          {"m_peditBPort", "636"},
                          {"m_peditUsername", "binder"},
                          {"m_peditUserDN", "cn=binder,dc=example,dc=org"},
                          {"m_peditPassword", "s3cret"},
                          {"m_peditCustomAttr_Username", "sAMAccountName"},
                          {"m_peditCustomAttr_Email", "mail"},
                      };
                      for (const auto& [field, text] : shown) {
                          EXPECT_EQ(Text(d, field), text) << field;
                      }
                      EXPECT_FALSE(Find<QCheckBox>(d, "m_pcheckboxAnonymousBind")->isChecked());
                      EXPECT_TRUE(Edit(d, "m_peditUsername")->isEnabled());
                      EXPECT_FALSE(Find<QCheckBox>(d, "m_pcheckboxIsAD")->isChecked());
                      // One text and one check box are changed; the same two changes are made to
                      // the expected record below, so anything else that differs is a field the
                      // dialog failed to keep.
                      SetText(d, "m_peditBHost", "");
                      Click(d, "m_pcheckboxIsAD");
                      Click(d, "m_pbuttonOK");
                  }),
              1);
    // In an edit the member is still the caller's own pointer. It must not be wrapped in a second
    // unique_ptr, as the add tests do with a new record, or it would be deleted twice.
    EXPECT_EQ(edit.m_pLDAPServer, server.get());
    std::unique_ptr<CHVLDAPServer> expected = StoredServer();
    expected->SetBackupHost("");
    expected->SetActiveDirectory(true);
    // The expected record still has the attributes "sAMAccountName" and "mail", so this also shows
    // that ticking the Active Directory box left them alone.
    EXPECT_TRUE(server->IsSameAs(*expected));
    EXPECT_EQ(server->GetRecordID(), 12);
}

// Cancel asks only about changes (No by default, which keeps the dialog
// open); a new entry counts only its name, base and host.
TEST_F(KHSetupLDAPServerDlgTest, CancelAsksOnlyWhenSomethingChanged) {
    // Here asked tells whether the discard question must appear and closed whether the dialog is
    // gone afterwards. With asked set and no answer queued, the default No applies and the dialog
    // stays.
    struct Case {
        const char* what;
        bool edit;
        std::function<void(QDialog&)> change;
        std::vector<int32_t> answers;
        bool asked;
        bool closed;
    } const cases[] = {
        {"unchanged edit", true, [](QDialog&) {}, {}, false, true},
        {"password changed, No",
         true,
         [](QDialog& d) { SetText(d, "m_peditPassword", "other"); },
         {},
         true,
         false},
        {"password changed, Yes",
         true,
         [](QDialog& d) { SetText(d, "m_peditPassword", "other"); },
         {kYes},
         true,
         true},
        {"name's letter case",
         true,
         [](QDialog& d) { SetText(d, "m_peditName", "head office"); },
         {kYes},
         true,
         true},
        {"anonymous box",
         true,
         [](QDialog& d) { Click(d, "m_pcheckboxAnonymousBind"); },
         {kYes},
         true,
         true},
        {"untouched add", false, [](QDialog&) {}, {}, false, true},
        {"add with a user name only",
         false,
         [](QDialog& d) { SetText(d, "m_peditUsername", "u"); },
         {},
         false,
         true},
        {"add with a base",
         false,
         [](QDialog& d) { SetText(d, "m_peditBase", "dc=x"); },
         {},
         true,
         false},
    };
    // For a stored server a change of letter case in the name, a new password or a toggled box
    // each count as a change. For a new entry a user name alone is dropped without a question,
    // while a base is asked about.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_boxes.Clear();
        for (int32_t answer : c.answers) {
            m_boxes.QueueAnswer(answer);
        }
        // An add case leaves this null, and the dialog takes a null server as the sign for adding.
        std::unique_ptr<CHVLDAPServer> server = c.edit ? StoredServer() : nullptr;
        CKHSetupLDAPServerDlg dialog(nullptr, &Doc(), server.get());
        bool closed = false;
        // The result is 0 whether the question was answered Yes or No, so the closed flag is what
        // tells the two apart.
        EXPECT_EQ(Run(dialog,
                      [&](QDialog& d) {
                          c.change(d);
                          Click(d, "m_pbuttonCancel");
                          closed = !d.isVisible();
                      }),
                  0);
        EXPECT_EQ(closed, c.closed);
        EXPECT_EQ(m_boxes.Texts(),
                  c.asked ? std::vector<std::string>{kDiscard} : std::vector<std::string>{});
        if (c.asked) {
            EXPECT_EQ(m_boxes.Boxes()[0].defaultIndex, kNo);
        }
        if (c.edit) {
            // Even when the changes were typed and discarded with Yes, the record must equal a
            // fresh one: fields reach it on OK and not while typing.
            EXPECT_TRUE(server->IsSameAs(*StoredServer()));
        } else {
            EXPECT_EQ(dialog.m_pLDAPServer, nullptr);
        }
    }
}

// Return in a field is OK; Escape is Cancel with its question.
TEST_F(KHSetupLDAPServerDlgTest, ReturnAndEscapeAreOkAndCancel) {
    CKHSetupLDAPServerDlg add(nullptr, &Doc(), nullptr);
    EXPECT_EQ(Run(add,
                  [&](QDialog& d) {
                      // Name and host are filled so that OK passes its checks; otherwise Return
                      // would end in a box and the result could not show that OK was pressed.
                      SetText(d, "m_peditName", "n");
                      SetText(d, "m_peditPHost", "h");
                      nb_widget_input::KeyClick(Edit(d, "m_peditPPort"), Qt::Key_Return);
                  }),
              1);
    std::unique_ptr<CHVLDAPServer> made(add.m_pLDAPServer);
    EXPECT_NE(made, nullptr);

    CKHSetupLDAPServerDlg again(nullptr, &Doc(), nullptr);
    bool open = false;
    EXPECT_EQ(Run(again,
                  [&](QDialog& d) {
                      // A new entry with a name counts as changed, which is what makes Escape
                      // raise the question. No answer is queued, so the default No keeps the
                      // dialog open.
                      SetText(d, "m_peditName", "n");
                      nb_widget_input::KeyClick(Edit(d, "m_peditName"), Qt::Key_Escape);
                      open = d.isVisible();
                  }),
              0);
    EXPECT_TRUE(open);
    // The recorder was not cleared between the two dialogs, so this also shows that Return raised
    // no box.
    EXPECT_EQ(m_boxes.Texts(), std::vector<std::string>{kDiscard});
}

// Without an answer from the account server the test says it could not
// verify the primary server.
TEST_F(KHSetupLDAPServerDlgTest, ATestWithoutTheAccountServerIsAnUnknownError) {
    CKHSetupLDAPServerDlg add(nullptr, &Doc(), nullptr);
    Run(add, [&](QDialog& d) {
        // Both hosts are given, yet the single expected text is about the primary one, so a
        // failure there must not be followed by a second box for the backup. The name is left
        // empty, which the Test button must not mind.
        SetText(d, "m_peditPHost", "127.0.0.1");
        SetText(d, "m_peditBHost", "127.0.0.1");
        Click(d, "m_pbuttonTest");
        EXPECT_TRUE(d.isVisible());
    });
    EXPECT_EQ(m_boxes.Texts(), std::vector<std::string>{
                                   "Unknown error occurred while attempting to verify the primary "
                                   "LDAP Server connection data"});
    EXPECT_EQ(m_boxes.Boxes()[0].caption, "Add LDAP Server");
    // Null means that no override cursor is left, so one set for the time of the test must have
    // been taken back.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// The widgets in the order Tab visits them, starting at the first name.
std::vector<std::string> TabOrder(QWidget& dialog, const std::vector<std::string>& names) {
    std::vector<std::string> order;
    // The list must not be empty, as front() is the starting point. If no widget has that name,
    // the walk does not start and the empty result fails the comparison.
    QWidget* first = dialog.findChild<QWidget*>(QString::fromStdString(names.front()));
    QWidget* widget = first;
    // The focus chain also holds widgets that are not in the list, such as labels, and these are
    // passed over. The walk ends as soon as all names are found.
    while (widget != nullptr && order.size() < names.size()) {
        const std::string name = widget->objectName().toStdString();
        if (std::find(names.begin(), names.end(), name) != names.end()) {
            order.push_back(name);
        }
        widget = widget->nextInFocusChain();
        // The chain is a ring. Without this stop a name missing from the form would keep the loop
        // going round forever.
        if (widget == first) {
            break;
        }
    }
    return order;
}

TEST_F(KHSetupLDAPServerDlgTest, TheFormsOrderBuddiesLimitsAndHelpKey) {
    // Has to exist before F1 is sent at the end, since the opened help topic is read from it.
    CNBDesktopServicesRecorder desktop;
    // This dialog is not run, so what follows must already hold after construction.
    CKHSetupLDAPServerDlg add(nullptr, &Doc(), nullptr);
    EXPECT_EQ(add.objectName(), "Add LDAP Server");
    EXPECT_GE(add.width(), 411);
    EXPECT_GE(add.height(), 433);
    const std::vector<std::string> tabs = {"m_peditName",
                                           "m_peditPHost",
                                           "m_peditPPort",
                                           "m_peditBase",
                                           "m_peditBHost",
                                           "m_peditBPort",
                                           "m_pcheckboxAnonymousBind",
                                           "m_peditUsername",
                                           "m_peditUserDN",
                                           "m_peditPassword",
                                           "m_pcheckboxIsAD",
                                           "m_peditCustomAttr_Username",
                                           "m_peditCustomAttr_Email",
                                           "m_pbuttonTest",
                                           "m_pbuttonOK",
                                           "m_pbuttonCancel"};
    // A missing widget makes the returned list shorter, so the comparison checks presence as well
    // as order.
    EXPECT_EQ(TabOrder(add, tabs), tabs);
    EXPECT_EQ(Find<QLabel>(add, "textLabel2_3_2")->buddy(), Edit(add, "m_peditBPort"));
    EXPECT_EQ(Find<QLabel>(add, "textLabel2_5_2")->buddy(), Edit(add, "m_peditCustomAttr_Email"));
    EXPECT_TRUE(Find<QPushButton>(add, "m_pbuttonOK")->isDefault());

    // Typing past a column's length changes nothing.
    const std::vector<std::pair<const char*, int>> limits = {{"m_peditName", 64},
                                                             {"m_peditBase", 255},
                                                             {"m_peditPHost", 128},
                                                             {"m_peditBHost", 128},
                                                             {"m_peditUserDN", 255},
                                                             {"m_peditCustomAttr_Username", 64},
                                                             {"m_peditCustomAttr_Email", 64}};
    for (const auto& [field, limit] : limits) {
        QLineEdit* edit = Edit(add, field);
        // The DN field is off while binding is anonymous, and a disabled widget takes no keys. The
        // length would then stay the same and the check would prove nothing.
        edit->setEnabled(true);
        // Filled to the limit exactly, then one more key. For the name, 64 letters plus one must
        // stay 64: a larger limit would give 65, and a smaller one would already have cut the
        // filled text.
        edit->setText(QString(limit, QLatin1Char('a')));
        nb_widget_input::KeyClicks(edit, QStringLiteral("b"));
        EXPECT_EQ(edit->text().length(), limit) << field;
    }

    // Sent to the dialog itself, so help must open without any field having the focus.
    nb_widget_input::KeyClick(&add, Qt::Key_F1);
    EXPECT_EQ(desktop.m_helpTopics, std::vector<QString>{"LDAPAdd.html"});
}

}  // namespace kh_setup_ldap_server_dlg_test

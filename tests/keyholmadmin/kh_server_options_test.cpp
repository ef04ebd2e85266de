// The server options dialog against the real account server: what it
// loads and shows, what OK sends (counted on the connection), the
// communication password, the LDAP list's order and marks, a server added
// and tested against a real slapd, and a load that fails.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>
#include <QTimeEdit>

#include "accountserver/admin/kh_config_serv_db_dlg.h"
#include "accountserver/admin/kh_list_items.h"
#include "accountserver/admin/kh_server_options_dlg.h"
#include "accountserver/protocol/account_admin_messages.h"
#include "accountserver/protocol/kh_options_edit_obj.h"
#include "accountserver/protocol/ldap_server.h"
#include "common/string_list.h"
#include "common/wire/message.h"
#include "tests/keyholmadmin/kh_ldap_suite.h"
#include "tests/support/slapd_fixture.h"
#include "tests/support/slapd_people.h"

namespace nb_kh_server_options_test {

// Drives the options dialog modally: a test builds the dialog, which loads itself in its
// constructor, and Run executes it while a queued step fills widgets and clicks buttons. The
// dialog talks to the account server through a connection that notes each request's type, so a
// test can compare what was sent as well as what was stored. The fixture keeps the options it read
// before the test and writes them back afterwards, and it starts each test with the LDAP list
// emptied. Find looks widgets up by object name and records a failure for a wrong name, but it
// still returns the null pointer.
template <class W>
W* Find(QDialog& dialog, const char* name) {
    W* widget = dialog.findChild<W*>(QString::fromLatin1(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
}

// Counts the requests the dialog sends; can make a real 2100 answer say
// the server supports native storage only.
class CountingComms : public CKHAdminComms {
public:
    // Notes the type before the request is forwarded, so a request that fails is counted too; the
    // failed-load test depends on that. A call without a request adds nothing to the list.
    bool Logon(CNBRequest* request, std::unique_ptr<CNBRequest>* response,
               const NBProgressCallback& progress, bool logonOnly, bool withLogon) override {
        if (request != nullptr) {
            m_types.push_back(request->GetType());
        }
        const bool ok = CKHAdminComms::Logon(request, response, progress, logonOnly, withLogon);
        // The answer is altered after the real exchange and before the caller sees it. The type
        // check makes the cast below valid, since only the answer to this request has the options
        // object to change.
        if (ok && m_bNativeOnly && response != nullptr && *response != nullptr &&
            request->GetType() == kMsgTypeKHAdminGetKHOptionsEditObj) {
            static_cast<CKHReqAdminGetKHOptionsEditObjResp&>(**response)
                .m_editObj.m_supportOptions.SetSupportMask(1);
        }
        return ok;
    }
    // Types in the order sent, repeats included. Nothing here empties the list, so a test clears
    // it where its own count should begin.
    std::vector<int16_t> m_types;
    // Must be set before the dialog is constructed, because the constructor already asks for the
    // options.
    bool m_bNativeOnly = false;
};

// Document that hands out the counting connection and notes help topics instead of opening them,
// so that both can be compared after the dialog has closed.
class CountingDoc : public CKHAdminDoc {
public:
    // The dialog reaches its connection through the document, so overriding this one method puts
    // the counter under everything it sends.
    CKHAdminComms* GetComms() override { return &m_comms; }
    CountingComms m_comms;
    std::vector<std::string> m_helpPages;
    bool ShowHelp(const char* topic, QWidget*) override {
        // A null topic is noted as an empty string, because a std::string cannot be built from a
        // null pointer.
        m_helpPages.emplace_back(topic != nullptr ? topic : "");
        return true;
    }
};

// Fixture on the running account server. The options are stored there and outlive a test, so SetUp
// reads them before anything changes and TearDown saves them back.
class KHServerOptionsTest : public NBKeyholmLDAPSuite {
protected:
    void SetUp() override {
        NBKeyholmAdminSuite::SetUp();
        // The counting document has to be in place before the logon, so that the logon settings
        // belong to the connection the dialogs will use. Counting() relies on this type as well.
        m_pDoc = std::make_unique<CountingDoc>();
        ASSERT_TRUE(LogOnAsAdministrator());
        ASSERT_TRUE(Comms().GetKHOptionsEditObj(m_original, m_dataSources));
        // Comes after the options are read. The LDAP list is not part of what TearDown restores;
        // each test instead begins by emptying whatever an earlier one left.
        ClearLDAPServers();
    }
    void TearDown() override {
        // The next test finds the options as the suite found them.
        if (m_pDoc != nullptr) {
            EXPECT_TRUE(Comms().SaveKHOptionsEditObj(m_original))
                << Comms().GetLastErrorText().GetText();
        }
        NBKeyholmAdminSuite::TearDown();
    }

    // The cast holds because SetUp puts a CountingDoc in m_pDoc before any test body runs.
    CountingDoc& Counting() { return static_cast<CountingDoc&>(Doc()); }
    // Returns the live list by reference, so that tests can clear it as well as compare it.
    std::vector<int16_t>& Sent() { return Counting().m_comms.m_types; }

    void ClearLDAPServers() {
        std::unique_ptr<CHVLDAPServerList> list;
        ASSERT_TRUE(Comms().GetLDAPServerList(list));
        for (ArrayIndexT i = 1; i <= list->GetCount(); ++i) {
            // Servers are removed by marking them and saving the marked list, not by saving a
            // shorter one. The list counts from 1, hence the loop bounds.
            list->GetServerAt(i)->SetDeleted(true);
        }
        ASSERT_TRUE(Comms().SaveLDAPServerList(*list));
    }
    void SaveLDAPServers(const std::vector<std::string>& names) {
        CHVLDAPServerList list;
        // Orders start at 0 and follow the vector: {"Alpha", "Beta"} is stored as Alpha 0 and Beta
        // 1. The up and down test compares against these places.
        int32_t order = 0;
        for (const std::string& name : names) {
            auto* server = new CHVLDAPServer;
            server->SetName(name.c_str());
            server->SetHost("127.0.0.1");
            server->SetBase(NBSlapdFixture::kPeopleDN);
            server->SetUserNameAttribute("uid");
            server->SetEmailAttribute("mail");
            server->SetOrder(order++);
            list.AddItem(server);
        }
        ASSERT_TRUE(Comms().SaveLDAPServerList(list)) << Comms().GetLastErrorText().GetText();
    }
    // "name order [inactive]" of each server the account server lists.
    std::vector<std::string> StoredLDAPServers() {
        std::unique_ptr<CHVLDAPServerList> list;
        EXPECT_TRUE(Comms().GetLDAPServerList(list));
        std::vector<std::string> rows;
        if (list != nullptr) {
            // Sorted first, so that the rows compare by the stored order whatever order the list
            // arrives in.
            list->SortByOrder();
            for (ArrayIndexT i = 1; i <= list->GetCount(); ++i) {
                const CHVLDAPServer* server = list->GetServerAt(i);
                rows.push_back(std::string(server->GetName().GetText()) + " " +
                               std::to_string(server->GetOrder()) +
                               (server->IsDisabled() ? " inactive" : ""));
            }
        }
        return rows;
    }
    // The options with one change, saved directly.
    template <class Change>
    void SaveChangedOptions(Change change) {
        // Starts from what the server holds now, so the change is laid over current values and the
        // other options are sent back as they were read. The assertions leave only this helper,
        // which is why callers wrap it in ASSERT_NO_FATAL_FAILURE.
        CKHOptionsEditObj options;
        CNBStringList sources;
        ASSERT_TRUE(Comms().GetKHOptionsEditObj(options, sources));
        change(options);
        ASSERT_TRUE(Comms().SaveKHOptionsEditObj(options)) << Comms().GetLastErrorText().GetText();
    }
    // Asks the server again instead of looking at the dialog, so a test sees what was really
    // stored. The pointer is set even when the request fails; the failure is recorded and the
    // object keeps its initial values.
    std::unique_ptr<CKHOptionsEditObj> LoadOptions() {
        auto options = std::make_unique<CKHOptionsEditObj>();
        CNBStringList sources;
        EXPECT_TRUE(Comms().GetKHOptionsEditObj(*options, sources));
        return options;
    }
    // The step is queued before exec, which does not return until the dialog closes. A step
    // therefore has to end in something that closes it: an accepted OK, Cancel, reject or done.
    // The check after exec catches a dialog that closed without its step having run.
    int Run(CKHServerOptionsDlg& dialog, CNBScriptedModalRunner::Step step) {
        CNBScriptedModalRunner runner;
        runner.Queue(std::move(step));
        const int result = dialog.exec();
        EXPECT_TRUE(runner.AllStepsTaken());
        return result;
    }
    // Has the signature of a step, so it can be handed to Run as it is when a test wants nothing
    // but OK.
    static void ClickOk(QDialog& d) { Find<QPushButton>(d, "m_buttonOk")->click(); }
    static void PressF1(QWidget* widget) {
        // The event is built here and delivered straight to the given widget before sendEvent
        // returns, so no widget needs the keyboard focus.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
        QCoreApplication::sendEvent(widget, &press);
    }

    // The options as they stood before the test. Besides being restored by TearDown, they supply
    // the port to differ from and the database location to change back to.
    CKHOptionsEditObj m_original;
    CNBStringList m_dataSources;
};

TEST_F(KHServerOptionsTest, OkWithoutAChangeSendsTheLDAPListButNotTheOptions) {
    // SetUp's logon and requests went over the same connection; without this the exact comparisons
    // below would include them.
    Sent().clear();
    CKHServerOptionsDlg options(nullptr, &Doc(), 0);
    // True before exec, as the constructor does the loading: first the options, then the LDAP
    // list, which is the order compared next.
    ASSERT_TRUE(options.IsLoaded());
    EXPECT_EQ(Sent(), (std::vector<int16_t>{kMsgTypeKHAdminGetKHOptionsEditObj,
                                            kMsgTypeKHAdminLDAPServerList}));
    EXPECT_EQ(Run(options,
                  [](QDialog& d) {
                      // The account server runs on Unix.
                      EXPECT_EQ(Find<QLabel>(d, "m_labelNTLog")->text(),
                                "Write to Unix system log:");
                      EXPECT_TRUE(Find<QCheckBox>(d, "m_checkboxLogWarning")->isHidden());
                      // The field holds eight stars in place of the stored password. Leaving them
                      // alone keeps that password, as the communication password test shows.
                      EXPECT_EQ(Find<QLineEdit>(d, "m_lineeditPassword")->text(), "********");
                      auto* tabs = Find<QTabWidget>(d, "m_tabOptions");
                      EXPECT_EQ(tabs->count(), 5);
                      // With all five pages present, index 2 is the server database page; F1 is
                      // expected to open the help page of whichever tab is current.
                      tabs->setCurrentIndex(2);
                      PressF1(&d);
                      ClickOk(d);
                  }),
              QDialog::Accepted);
    // The list was not cleared after the load, so this is everything the dialog sent in its life.
    // OK added the LDAP list's save and no save of the options.
    EXPECT_EQ(Sent(), (std::vector<int16_t>{kMsgTypeKHAdminGetKHOptionsEditObj,
                                            kMsgTypeKHAdminLDAPServerList,
                                            kMsgTypeKHAdminSaveLDAPServerList}));
    EXPECT_TRUE(Boxes().Texts().empty());
    EXPECT_EQ(Counting().m_helpPages, std::vector<std::string>{"ConfigServerDb.html"});
}

TEST_F(KHServerOptionsTest, AChangedPortAndRulesSurviveAReopenAndCancelSendsNothing) {
    const uint16_t port = static_cast<uint16_t>(m_original.m_options.GetPort());
    // Picks a port that differs from the stored one, so that the edit is a real change: 40000
    // normally, 40001 if the server already has 40000.
    const QString other = QString::number(port == 40000 ? 40001 : 40000);
    {
        // The block ends this dialog before the second is built, so the values checked later can
        // only have come back from the server.
        CKHServerOptionsDlg options(nullptr, &Doc(), 1);
        EXPECT_EQ(
            Run(options,
                [&](QDialog& d) {
                    auto* edit = Find<QLineEdit>(d, "m_lineeditListenPort");
                    EXPECT_EQ(edit->text(), QString::number(port));
                    edit->setText(other);
                    Find<QLineEdit>(d, "m_lineeditMinLength")->setText("8");
                    // The rule is chosen before its number of days. The reopened dialog shows why
                    // the order matters: choosing no restriction sets the box to 0 and disables
                    // it.
                    Find<QRadioButton>(d, "m_radioCannotReuseForDays")->click();
                    Find<QSpinBox>(d, "m_spinboxPasswordReuseDays")->setValue(30);
                    Find<QTimeEdit>(d, "m_ptimeeditLDAPAutoSyncTime")->setTime(QTime(3, 30, 15));
                    ClickOk(d);
                }),
            QDialog::Accepted);
        // A search is enough without clearing first, because neither SetUp nor the load sends this
        // type.
        EXPECT_NE(std::find(Sent().begin(), Sent().end(), kMsgTypeKHAdminSaveKHOptionsEditObj),
                  Sent().end());
    }
    CKHServerOptionsDlg reopened(nullptr, &Doc(), 0);
    EXPECT_EQ(Run(reopened,
                  [&](QDialog& d) {
                      EXPECT_EQ(Find<QLineEdit>(d, "m_lineeditListenPort")->text(), other);
                      EXPECT_EQ(Find<QLineEdit>(d, "m_lineeditMinLength")->text(), "8");
                      EXPECT_TRUE(Find<QRadioButton>(d, "m_radioCannotReuseForDays")->isChecked());
                      EXPECT_EQ(Find<QSpinBox>(d, "m_spinboxPasswordReuseDays")->value(), 30);
                      auto* days = Find<QSpinBox>(d, "m_spinboxPasswordReuseDays");
                      Find<QRadioButton>(d, "m_radioNoRestriction")->click();
                      EXPECT_EQ(days->value(), 0);
                      EXPECT_FALSE(days->isEnabled());
                      Find<QRadioButton>(d, "m_radioCannotReuseForDays")->click();
                      EXPECT_TRUE(days->isEnabled());
                      EXPECT_EQ(Find<QTimeEdit>(d, "m_ptimeeditLDAPAutoSyncTime")->time(),
                                QTime(3, 30, 15));
                      // An edit meant to be thrown away: after Cancel the stored minimum must
                      // still be 8, not 9.
                      Find<QLineEdit>(d, "m_lineeditMinLength")->setText("9");
                      // Cleared inside the step, after the constructor's two requests, so the
                      // empty list expected later speaks for Cancel alone.
                      Sent().clear();
                      Find<QPushButton>(d, "m_buttonCancel")->click();
                  }),
              QDialog::Rejected);
    EXPECT_TRUE(Sent().empty());
    std::unique_ptr<CKHOptionsEditObj> saved = LoadOptions();
    EXPECT_EQ(saved->m_options.GetPasswordOptions().m_nMinLength, 8);
    // The time of day goes as 1 January 1980 at that local time.
    const CHVDateTime& when = saved->m_options.GetLDAPSyncTime();
    // Read with the local getters, since the time was entered as local time; in UTC the hour, and
    // even the day, could differ.
    EXPECT_EQ(when.GetLocalYear(), 1980);
    EXPECT_EQ(when.GetLocalMonth(), 1);
    EXPECT_EQ(when.GetLocalDay(), 1);
    EXPECT_EQ(when.GetLocalHour(), 3);
    EXPECT_EQ(when.GetLocalMinute(), 30);
    EXPECT_EQ(when.GetLocalSecond(), 15);
}

TEST_F(KHServerOptionsTest, LevelsAndPeriodsOutsideTheirRangesShowInRange) {
    struct Case {
        // The period as stored before the dialog opens; text, because blank is a value of its own.
        const char* stored;
        // The text expected in the field: blank shows 5, 0 is raised to 1, and both 75 and -3
        // become 60.
        const char* shown;
        // What the server holds after OK. It matches the shown text except for blank, which shows
        // 5 but is stored blank again.
        const char* saved;
    } const cases[] = {
        {"", "5", ""}, {"0", "1", "1"}, {"75", "60", "60"}, {"-3", "60", "60"}, {"12", "12", "12"}};
    for (const Case& c : cases) {
        ASSERT_NO_FATAL_FAILURE(SaveChangedOptions([&](CKHOptionsEditObj& o) {
            // Level 9 is shown as Information and saved as 5, and that difference makes OK send
            // the options even though nothing is edited. The period goes along in the same object,
            // so 75 is stored as 60 here, while in the untouched OK test below it stays 75.
            o.m_options.SetMessageLogLevel(9);
            o.m_strValidatePooledConnectionMinutes.Assign(c.stored);
        }));
        CKHServerOptionsDlg options(nullptr, &Doc(), 0);
        EXPECT_EQ(
            Run(options,
                [&](QDialog& d) {
                    EXPECT_EQ(Find<QComboBox>(d, "m_comboServerLogLevel")->currentText(),
                              "Information");
                    EXPECT_EQ(Find<QLineEdit>(d, "m_pRDBMSValidateConnectionEdit")->text(), c.shown)
                        << c.stored;
                    ClickOk(d);
                }),
            QDialog::Accepted);
        EXPECT_TRUE(Boxes().Texts().empty());
        std::unique_ptr<CKHOptionsEditObj> saved = LoadOptions();
        EXPECT_EQ(saved->m_options.GetMessageLogLevel(), 5);
        // A blank one left as shown stays blank; the others go as shown.
        EXPECT_EQ(std::string(saved->m_strValidatePooledConnectionMinutes.GetText()), c.saved);
    }
}

TEST_F(KHServerOptionsTest, ThePeriodIsCorrectedAsTypedAndABlankOneIsSentBlank) {
    // Begins with 10 stored, so that the blank sent later differs from it and has to be saved to
    // be seen.
    ASSERT_NO_FATAL_FAILURE(SaveChangedOptions(
        [](CKHOptionsEditObj& o) { o.m_strValidatePooledConnectionMinutes.Assign("10"); }));
    CKHServerOptionsDlg options(nullptr, &Doc(), 2);
    EXPECT_EQ(Run(options,
                  [](QDialog& d) {
                      auto* edit = Find<QLineEdit>(d, "m_pRDBMSValidateConnectionEdit");
                      edit->clear();
                      // Typed key by key, because the correction happens during input: 7 is in
                      // range, and the 5 that makes it 75 turns the text into 60.
                      QTest::keyClicks(edit, "75");
                      EXPECT_EQ(edit->text(), "60");
                      // Emptied by hand, the field is sent blank. It does not fall back to the 5
                      // shown for a blank stored value, nor to the 60 it held a moment ago.
                      edit->clear();
                      ClickOk(d);
                  }),
              QDialog::Accepted);
    EXPECT_TRUE(Boxes().Texts().empty());
    // The options object is a temporary that lives to the end of this statement, so the text is
    // copied into a std::string and compared within it.
    EXPECT_EQ(std::string(LoadOptions()->m_strValidatePooledConnectionMinutes.GetText()), "");
}

// An out-of-range period shows in range, but left so it is no change.
TEST_F(KHServerOptionsTest, AnUntouchedOkSendsNoOptionsForAPeriodShownInRange) {
    for (const char* stored : {"0", "75"}) {
        ASSERT_NO_FATAL_FAILURE(SaveChangedOptions(
            [&](CKHOptionsEditObj& o) { o.m_strValidatePooledConnectionMinutes.Assign(stored); }));
        // SaveChangedOptions has just sent an options save over this connection; left in the list,
        // it would be taken for the dialog's.
        Sent().clear();
        CKHServerOptionsDlg options(nullptr, &Doc(), 0);
        EXPECT_EQ(Run(options, ClickOk), QDialog::Accepted);
        EXPECT_EQ(std::find(Sent().begin(), Sent().end(), kMsgTypeKHAdminSaveKHOptionsEditObj),
                  Sent().end())
            << stored;
        // The stored text keeps its out-of-range value: 75 was shown as 60, but with nothing else
        // changed it was not written back.
        EXPECT_EQ(std::string(LoadOptions()->m_strValidatePooledConnectionMinutes.GetText()),
                  stored);
    }
}

// Return takes the default OK with no focus change: emptied numeric fields
// still go in range, never as 0.
TEST_F(KHServerOptionsTest, ReturnInAnEmptiedPortFieldSavesThemInRange) {
    CKHServerOptionsDlg options(nullptr, &Doc(), 1);
    EXPECT_EQ(Run(options,
                  [](QDialog& d) {
                      Find<QLineEdit>(d, "m_peditLDAPAutoSyncFrequency")->clear();
                      auto* port = Find<QLineEdit>(d, "m_lineeditListenPort");
                      // Return is pressed in this field directly after it is emptied. The
                      // frequency field was emptied before it, so one save covers both.
                      port->clear();
                      QTest::keyClick(port, Qt::Key_Return);
                  }),
              QDialog::Accepted);
    EXPECT_TRUE(Boxes().Texts().empty());
    std::unique_ptr<CKHOptionsEditObj> saved = LoadOptions();
    // Both empty fields arrive as 1.
    EXPECT_EQ(saved->m_options.GetPort(), 1);
    EXPECT_EQ(saved->m_options.GetLDAPSyncFrequency(), 1);
}

TEST_F(KHServerOptionsTest, RulesOutOfRangeKeepTheDialogOpenWithTheirMessage) {
    CKHServerOptionsDlg options(nullptr, &Doc(), 4);
    EXPECT_EQ(Run(options,
                  [&](QDialog& d) {
                      // The two minimums are judged together: 20 letters and 13 digits ask for 33
                      // characters, and the message complains of the sum.
                      Find<QLineEdit>(d, "m_lineeditMinLetter")->setText("20");
                      Find<QLineEdit>(d, "m_lineeditMinNumeric")->setText("13");
                      Sent().clear();
                      ClickOk(d);
                      // Still visible means OK was refused. The step then has to cancel, or exec
                      // would not return.
                      EXPECT_TRUE(d.isVisible());
                      Find<QPushButton>(d, "m_buttonCancel")->click();
                  }),
              QDialog::Rejected);
    EXPECT_TRUE(Sent().empty());
    ASSERT_EQ(Boxes().Boxes().size(), 1u);
    EXPECT_EQ(Boxes().Boxes()[0].caption, "Server Options");
    // Searching backwards from position 0 can match only at the very start, so this tests a prefix
    // and leaves the rest of the message open.
    EXPECT_EQ(Boxes().Texts()[0].rfind("The sum of the \"Minimum number of letter", 0), 0u);
}

// The cases share one stored password and run in order. The first three must leave it in place, so
// the one that removes it comes last.
TEST_F(KHServerOptionsTest, TheCommunicationPasswordIsKeptRetypedOrRemoved) {
    ASSERT_NO_FATAL_FAILURE(SaveChangedOptions(
        [](CKHOptionsEditObj& o) { o.m_options.SetCommPassword("shared secret"); }));
    struct Case {
        const char* password;
        const char* confirmation;
        // Null means a box is expected but its wording is not compared, as for the two passwords
        // that differ.
        const char* box;     // empty: saved
        const char* stored;  // as 2100 shows it afterwards
    } const cases[] = {
        {"********", "", "", "********"},
        {"********", "shared secret",
         "You must retype and confirm the password for security purposes.", "********"},
        {"new one", "new two", nullptr, "********"},
        {"", "", "", ""},
    };
    for (const Case& c : cases) {
        // A recorder of its own for each case, so that the count of boxes starts from nothing each
        // time.
        CNBMessageBoxRecorder boxes;
        CKHServerOptionsDlg options(nullptr, &Doc(), 1);
        const int result = Run(options, [&](QDialog& d) {
            Find<QLineEdit>(d, "m_lineeditPassword")->setText(c.password);
            Find<QLineEdit>(d, "m_lineeditConfirmPassword")->setText(c.confirmation);
            ClickOk(d);
            // After a refusal the dialog is still open and must have kept the typed password;
            // rejecting it lets exec return. After a successful save it is already hidden and
            // there is nothing more to do.
            if (d.isVisible()) {
                EXPECT_EQ(Find<QLineEdit>(d, "m_lineeditPassword")->text(), c.password);
                d.reject();
            }
        });
        // Null is tested first, so the character is read only from a real string. The mask with an
        // empty confirmation has box "" and gives false; a null or non-empty box gives true.
        const bool refused = c.box == nullptr || *c.box != '\0';
        EXPECT_EQ(result, refused ? QDialog::Rejected : QDialog::Accepted) << c.password;
        if (refused) {
            ASSERT_EQ(boxes.Boxes().size(), 1u) << c.password;
            EXPECT_EQ(boxes.Boxes()[0].caption, "Password error");
            if (c.box != nullptr) {
                EXPECT_EQ(boxes.Texts()[0], c.box);
            }
        } else {
            EXPECT_TRUE(boxes.Texts().empty()) << c.password;
        }
        EXPECT_EQ(std::string(LoadOptions()->m_options.GetCommPassword().GetText()), c.stored)
            << c.password;
    }
}

TEST_F(KHServerOptionsTest, UpDownDeleteAndActivateAreSentInOrderAndMarks) {
    // LDAP support has to be on beforehand, since without it the list and its buttons are
    // disabled.
    ASSERT_NO_FATAL_FAILURE(SaveChangedOptions(
        [](CKHOptionsEditObj& o) { o.m_options.SetLDAPSupportMode(kKHLDAPSupportBoth); }));
    ASSERT_NO_FATAL_FAILURE(SaveLDAPServers({"Alpha", "Beta", "Gamma", "Delta"}));
    CKHServerOptionsDlg options(nullptr, &Doc(), 3);
    EXPECT_EQ(Run(options,
                  [&](QDialog& d) {
                      auto* list = Find<QListWidget>(d, "m_plistboxLDAPServers");
                      auto* up = Find<QPushButton>(d, "m_pbuttonUp");
                      auto* down = Find<QPushButton>(d, "m_pbuttonDown");
                      auto* activate = Find<QPushButton>(d, "m_pbuttonActivate");
                      // Joins the visible rows into one string, so that order and number are
                      // compared in one go.
                      const auto rows = [list] {
                          QStringList texts;
                          for (int i = 0; i < list->count(); ++i) {
                              texts << list->item(i)->text();
                          }
                          return texts.join(',');
                      };
                      // No row is selected yet. Once one is, the button is enabled even on the
                      // first row, so the click there reaches the dialog and must simply do
                      // nothing.
                      EXPECT_FALSE(up->isEnabled());
                      // The first row up and the last row down change nothing.
                      list->setCurrentRow(0);
                      EXPECT_TRUE(up->isEnabled());
                      up->click();
                      list->setCurrentRow(3);
                      down->click();
                      EXPECT_EQ(rows(), "Alpha,Beta,Gamma,Delta");
                      // Beta is deleted: it keeps its place, the rows below act on theirs.
                      list->setCurrentRow(1);
                      // Delete asks Yes or No first; that is the first of the two boxes counted at
                      // the end.
                      Find<QPushButton>(d, "m_pbuttonDelete")->click();
                      EXPECT_EQ(rows(), "Alpha,Gamma,Delta");
                      list->setCurrentRow(1);
                      // Gamma is at visible row 1 but at place 2, because the deleted Beta still
                      // holds place 1. Moving up must step over Beta and swap with Alpha, which
                      // gives Gamma 0, Beta 1, Alpha 2.
                      up->click();
                      EXPECT_EQ(rows(), "Gamma,Alpha,Delta");
                      // The selection follows the server that moved, so a further click would act
                      // on the same one.
                      EXPECT_EQ(list->currentRow(), 0);
                      list->setCurrentRow(2);
                      // The button's text names what a click would do, so it reads Inactivate for
                      // an active server and changes as soon as the mark does.
                      EXPECT_EQ(activate->text(), "Inactivate");
                      activate->click();
                      EXPECT_EQ(activate->text(), "Activate");
                      EXPECT_TRUE(static_cast<CHVListBoxItem*>(list->item(2))->m_bGrayed);
                      // Without LDAP the list and its buttons are off; back on, the
                      // selection decides again.
                      auto* support = Find<QComboBox>(d, "m_pcomboboxLDAPSupport");
                      support->setCurrentIndex(0);
                      // Setting the index from code does not make Qt send activated, which stands
                      // for a user's choice, so the signal is sent by hand.
                      emit support->activated(0);
                      EXPECT_FALSE(list->isEnabled());
                      EXPECT_FALSE(Find<QPushButton>(d, "m_pbuttonAdd")->isEnabled());
                      EXPECT_FALSE(activate->isEnabled());
                      EXPECT_FALSE(Find<QLineEdit>(d, "m_peditLDAPAutoSyncFrequency")->isEnabled());
                      support->setCurrentIndex(1);
                      emit support->activated(0);
                      EXPECT_TRUE(list->isEnabled());
                      EXPECT_TRUE(activate->isEnabled());
                      // Row -1 clears the selection, which disables Edit.
                      list->setCurrentRow(-1);
                      EXPECT_FALSE(Find<QPushButton>(d, "m_pbuttonEdit")->isEnabled());
                      // Enabled by force, because a disabled button ignores click(). This reaches
                      // the dialog's own check for a selected server, whose message is the second
                      // box.
                      Find<QPushButton>(d, "m_pbuttonEdit")->setEnabled(true);
                      Find<QPushButton>(d, "m_pbuttonEdit")->click();
                      ClickOk(d);
                  }),
              QDialog::Accepted);
    ASSERT_EQ(Boxes().Boxes().size(), 2u);
    EXPECT_EQ(Boxes().Boxes()[0].buttons, (std::vector<std::string>{"Yes", "No"}));
    EXPECT_EQ(Boxes().Boxes()[0].caption, "Server Options");
    EXPECT_EQ(Boxes().Texts()[1], "Cannot find the selected LDAP Server.");
    // Orders are places in the list from 0, the deleted Beta counted.
    EXPECT_EQ(StoredLDAPServers(),
              (std::vector<std::string>{"Gamma 0", "Alpha 2", "Delta 3 inactive"}));
}

TEST_F(KHServerOptionsTest, AServerAddedAndTestedAgainstSlapdIsSavedOnOk) {
    // The test needs a running directory; if it did not start, its own error text is shown.
    ASSERT_TRUE(s_bSlapd) << s_pSlapd->Error();
    ASSERT_NO_FATAL_FAILURE(SaveChangedOptions(
        [](CKHOptionsEditObj& o) { o.m_options.SetLDAPSupportMode(kKHLDAPSupportBoth); }));
    const QString port = QString::number(s_pSlapd->Port());
    CKHServerOptionsDlg options(nullptr, &Doc(), 3);
    EXPECT_EQ(Run(options,
                  [&](QDialog& d) {
                      // Serves the two dialogs opened by the two clicks on Add, in the order
                      // queued. Each click returns only when its dialog has closed, so the steps
                      // cannot overlap.
                      CNBScriptedModalRunner inner;
                      inner.Queue([&](QDialog& add) {
                          Find<QLineEdit>(add, "m_peditName")->setText("Fixture");
                          Find<QLineEdit>(add, "m_peditPHost")->setText("127.0.0.1");
                          Find<QLineEdit>(add, "m_peditPPort")->setText(port);
                          // The second host and port point at the same slapd as the first, so Test
                          // has both a primary and a secondary to reach, and its message names
                          // both.
                          Find<QLineEdit>(add, "m_peditBHost")->setText("127.0.0.1");
                          Find<QLineEdit>(add, "m_peditBPort")->setText(port);
                          Find<QLineEdit>(add, "m_peditBase")->setText(NBSlapdFixture::kPeopleDN);
                          // Anonymous binding is switched off before the user name, its DN and the
                          // password are entered, so the test logs on to the directory as that
                          // user.
                          Find<QCheckBox>(add, "m_pcheckboxAnonymousBind")->setChecked(false);
                          Find<QLineEdit>(add, "m_peditUsername")->setText("svc");
                          Find<QLineEdit>(add, "m_peditUserDN")
                              ->setText("uid=svc,ou=people,dc=nimbra,dc=test");
                          Find<QLineEdit>(add, "m_peditPassword")->setText("svc pw");
                          Find<QPushButton>(add, "m_pbuttonTest")->click();
                          Find<QPushButton>(add, "m_pbuttonOK")->click();
                      });
                      // A directory nothing listens on: Test says so, and is not added.
                      inner.Queue([&](QDialog& add) {
                          auto* port = Find<QLineEdit>(add, "m_peditPPort");
                          port->clear();
                          // Goes through the keyboard because setText bypasses a line edit's
                          // validator. 70000 lies above 65535, the highest TCP port, so the field
                          // must not end up holding it.
                          QTest::keyClicks(port, "70000");
                          EXPECT_NE(port->text(), "70000");
                          Find<QLineEdit>(add, "m_peditName")->setText("Nobody");
                          Find<QLineEdit>(add, "m_peditPHost")->setText("127.0.0.1");
                          port->setText(QString::number(NBSlapdFixture::ClosedPort()));
                          Find<QLineEdit>(add, "m_peditBase")->setText(NBSlapdFixture::kPeopleDN);
                          Find<QPushButton>(add, "m_pbuttonTest")->click();
                          // Closed as rejected after the failed test, so the list keeps the single
                          // server from the first step.
                          add.done(QDialog::Rejected);
                      });
                      Find<QPushButton>(d, "m_pbuttonAdd")->click();
                      Find<QPushButton>(d, "m_pbuttonAdd")->click();
                      EXPECT_TRUE(inner.AllStepsTaken());
                      auto* list = Find<QListWidget>(d, "m_plistboxLDAPServers");
                      EXPECT_EQ(list->count(), 1);
                      ClickOk(d);
                  }),
              QDialog::Accepted);
    ASSERT_EQ(Boxes().Texts().size(), 2u);
    EXPECT_EQ(Boxes().Texts()[0],
              "Successfully verified LDAP Server connection to both primary and secondary servers");
    // Only the beginning is compared; what follows the colon is the reason the connection failed.
    EXPECT_EQ(Boxes().Texts()[1].rfind("Unable to connect to primary LDAP Server: ", 0), 0u)
        << Boxes().Texts()[1];
    EXPECT_EQ(StoredLDAPServers(), (std::vector<std::string>{"Fixture 0"}));
}

// Change hands back an ODBC location: the page shows it with Test and the
// pending note, and OK asks before sending it; a location changed back to
// the one in use needs neither note nor question.
TEST_F(KHServerOptionsTest, AChangedLocationIsNotedAndAskedAboutOnOk) {
    const auto change = [](const char* dataSource) {
        // Builds a step for the dialog behind Change. The pointer is captured by value and has to
        // outlive the step, as a string literal does; null would hand the location back untouched.
        return [dataSource](QDialog& d) {
            // GetLocation returns a reference, so writing to it changes the dialog's own location,
            // which the options dialog then picks up.
            CServerDbLocation& location = static_cast<CKHConfigServDbDlg&>(d).GetLocation();
            if (dataSource != nullptr) {
                location.m_nType = CServerDbLocation::kODBC;
                location.m_strDataSource.Assign(dataSource);
                location.m_strUserName.Assign("keyholm");
            }
            // Past the dialog's own checks: the location as it hands it back.
            d.done(QDialog::Accepted);
        };
    };
    CKHServerOptionsDlg options(nullptr, &Doc(), 2);
    EXPECT_EQ(
        Run(options,
            [&](QDialog& d) {
                auto* note = Find<QLabel>(d, "m_pServDbLocWarnText");
                // Nothing differs from the location in use yet, so both the note and the Test
                // button start hidden.
                EXPECT_TRUE(note->isHidden());
                EXPECT_TRUE(Find<QPushButton>(d, "m_pTestBtn")->isHidden());
                {
                    // Each nested dialog gets a runner in a block of its own, which is gone before
                    // the next one is queued.
                    CNBScriptedModalRunner inner;
                    inner.Queue(change("KeyholmPG"));
                    Find<QPushButton>(d, "m_pChangeBtn")->click();
                }
                EXPECT_EQ(Find<QLabel>(d, "m_pDBTypeText")->text(), "ODBC");
                EXPECT_EQ(Find<QLabel>(d, "m_pStaticText1")->text(),
                          "Data Source/Service Name: KeyholmPG");
                EXPECT_EQ(Find<QLabel>(d, "m_pStaticText2")->text(), "keyholm");
                EXPECT_FALSE(Find<QPushButton>(d, "m_pTestBtn")->isHidden());
                EXPECT_FALSE(note->isHidden());
                EXPECT_EQ(note->text(),
                          "<font color=\"#ff0000\">Note: This database configuration reflects "
                          "changes made to the server database. These configuration changes "
                          "will take effect when the server is restarted.</font>");
                // Test has the account server try the configured data source.
                {
                    CNBScriptedModalRunner inner;
                    inner.Queue([](QDialog& test) {
                        // The step asks only for some result text, since its wording depends on
                        // whether this data source can be reached.
                        EXPECT_FALSE(
                            Find<QTextEdit>(test, "m_editResult")->toPlainText().isEmpty());
                        test.reject();
                    });
                    // Leaves out the constructor's requests, so the comparison shows that Test
                    // sends exactly one.
                    Sent().clear();
                    Find<QPushButton>(d, "m_pTestBtn")->click();
                    EXPECT_EQ(Sent(), (std::vector<int16_t>{kMsgTypeKHAdminTestRDBMSConnection}));
                }
                Boxes().QueueAnswer(1);  // No to the restart question
                Sent().clear();
                ClickOk(d);
                // Answering No returns to the open dialog with nothing sent, neither the options
                // nor the LDAP list.
                EXPECT_TRUE(d.isVisible());
                EXPECT_TRUE(Sent().empty());
                {
                    CNBScriptedModalRunner inner;
                    inner.Queue([&](QDialog& c) {
                        CServerDbLocation& location =
                            static_cast<CKHConfigServDbDlg&>(c).GetLocation();
                        // Copies back the location read in SetUp. The pending change is judged
                        // against the location in use, so the note disappears although the page
                        // was changed twice.
                        m_original.m_currentLocation.CopyTo(location);
                        c.done(QDialog::Accepted);
                    });
                    Find<QPushButton>(d, "m_pChangeBtn")->click();
                }
                EXPECT_TRUE(note->isHidden());
                EXPECT_EQ(Find<QLabel>(d, "m_pDBTypeText")->text(), "Keyholm Native");
                // This OK must pass without a question. The single box counted below is the one
                // answered No.
                ClickOk(d);
            }),
        QDialog::Accepted);
    ASSERT_EQ(Boxes().Boxes().size(), 1u);
    EXPECT_EQ(Boxes().Boxes()[0].caption, "Warning");
    EXPECT_EQ(Boxes().Texts()[0],
              "Changes made to the server database configuration take effect the next time the "
              "server is restarted.\r\n\r\nDo you want to continue?");
    // Covers both clicks on OK, as the list was last cleared before the first. With the location
    // back to the one in use there is no change of options to save.
    EXPECT_EQ(std::find(Sent().begin(), Sent().end(), kMsgTypeKHAdminSaveKHOptionsEditObj),
              Sent().end());
}

TEST_F(KHServerOptionsTest, AConversionWhoseDatabaseIsToBeUsedClosesTheDialog) {
    CKHServerOptionsDlg options(nullptr, &Doc(), 2);
    EXPECT_EQ(Run(options,
                  [&](QDialog& d) {
                      CNBScriptedModalRunner inner;
                      inner.Queue([&](QDialog& convert) {
                          // Stands in for a finished conversion by setting the document's flag and
                          // closing the conversion dialog as accepted.
                          Doc().SetMustEnd(true);
                          convert.done(QDialog::Accepted);
                      });
                      Sent().clear();
                      // The step closes nothing after this. The options dialog has to close itself
                      // when the conversion dialog returns, and it does so as rejected, without
                      // sending anything.
                      Find<QPushButton>(d, "m_pConvertBtn")->click();
                  }),
              QDialog::Rejected);
    EXPECT_TRUE(Sent().empty());
}

TEST_F(KHServerOptionsTest, NativeOnlySupportRemovesTheServerDatabasePageNotTheHelpPages) {
    // Set ahead of the constructor, which loads the options and so receives the altered answer.
    Counting().m_comms.m_bNativeOnly = true;
    CKHServerOptionsDlg options(nullptr, &Doc(), 0);
    EXPECT_EQ(Run(options,
                  [&](QDialog& d) {
                      auto* tabs = Find<QTabWidget>(d, "m_tabOptions");
                      ASSERT_EQ(tabs->count(), 4);
                      // With the database page gone, LDAP moves from index 3 to index 2.
                      EXPECT_EQ(tabs->tabText(2), "LDAP");
                      // Visits each remaining page to show that help goes by page and not by tab
                      // index: index 2 opens the LDAP help here, where the full dialog opened the
                      // database help.
                      for (int page = 0; page < tabs->count(); ++page) {
                          tabs->setCurrentIndex(page);
                          PressF1(&d);
                      }
                      d.reject();
                  }),
              QDialog::Rejected);
    EXPECT_EQ(Counting().m_helpPages,
              (std::vector<std::string>{"log_options.html", "server_options.html",
                                        "ldap_options.html", "password_options.html"}));
}

TEST_F(KHServerOptionsTest, ALoadThatFailsLeavesOnlyCancel) {
    struct Case {
        // Chooses how the load fails: a refused logon if true, a port nobody listens on if false.
        // The document's invalid mark must end up equal to it.
        bool wrongPassword;
        const char* text;  // null: the connection's own text
    } const cases[] = {
        {false, nullptr},
        {true,
         "Your user name and password are no longer valid. Please close the application and "
         "logon again."},
    };
    for (const Case& c : cases) {
        CNBMessageBoxRecorder boxes;
        // Cleared for each case, so that the mark checked afterwards was set by this load.
        Doc().SetCredentialsInvalid(false);
        if (c.wrongPassword) {
            PointAt("127.0.0.1", KeyholmPort(), kAdministrator, "not the password");
        } else {
            // The password is right here, so the failure is purely one of connection and must not
            // mark the credentials invalid.
            PointAt("127.0.0.1", NBSlapdFixture::ClosedPort(), kAdministrator, AdminPassword());
        }
        Sent().clear();
        CKHServerOptionsDlg options(nullptr, &Doc(), 0);
        EXPECT_FALSE(options.IsLoaded());
        ASSERT_EQ(boxes.Boxes().size(), 1u);
        EXPECT_EQ(boxes.Boxes()[0].caption, "Server Options");
        if (c.text != nullptr) {
            EXPECT_EQ(boxes.Texts()[0], c.text);
        } else {
            // The box must repeat the connection's last error. The next check rules out two empty
            // texts passing as equal.
            EXPECT_EQ(boxes.Texts()[0], Comms().GetLastErrorText().GetText());
            EXPECT_FALSE(boxes.Texts()[0].empty());
        }
        EXPECT_EQ(Doc().IsCredentialsInvalid(), c.wrongPassword);
        EXPECT_EQ(Run(options,
                      [&](QDialog& d) {
                          EXPECT_FALSE(Find<QPushButton>(d, "m_buttonOk")->isEnabled());
                          // Calls accept directly, since the disabled button cannot be clicked.
                          // The dialog must refuse by itself and stay open.
                          options.accept();
                          EXPECT_TRUE(d.isVisible());
                          d.reject();
                      }),
                  QDialog::Rejected);
        // Only the failed 2100: nothing unloaded went out.
        EXPECT_EQ(Sent(), (std::vector<int16_t>{kMsgTypeKHAdminGetKHOptionsEditObj}));
    }
    // The last case left a wrong password on the connection. TearDown saves the original options
    // over it, so a valid logon has to be back first.
    ASSERT_TRUE(LogOnAsAdministrator());
}

}  // namespace nb_kh_server_options_test

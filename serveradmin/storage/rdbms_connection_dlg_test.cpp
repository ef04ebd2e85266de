// The connection dialog without a server: the entry checks in their order,
// the ODBC row shift, the type list by server platform, the pool-sizes-only
// form, what OK stores and what Cancel asks.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <string>
#include <vector>

#include "client/widgets/control_id.h"
#include "client/widgets/control_text.h"
#include "client/widgets/message_box.h"
#include "client/widgets/message_box_recorder.h"
#include "client/widgets/widget_test_input.h"
#include "common/string_list.h"
#include "serveradmin/storage/rdbms_connection_dlg.h"
#include "tests/support/scripted_modal_runner.h"

namespace nb_rdbms_connection_dlg_test {

using Dlg = CAddRDBMSConnection;

// These texts are compared whole, so they must match what Validate produces to the last character.
constexpr char kSelectType[] = "Select a connection type from Connection Type list.";
constexpr char kMinAboveMax[] =
    "The minimum number of connections cannot be greater than the maximum.";
constexpr char kPortRange[] = "The port must be a valid number between 1 and 65535.";

// Gives a valid Oracle record. The pool sizes stay at the record's defaults, which the tests below
// take to be 1 and 999.
void FillOracle(CNBDbRDBMSConnection& connection) {
    connection.m_nType = CNBDbRDBMSConnection::kStoredOracle;
    connection.m_strDataSource = "ORCL";
    connection.m_strHostName = "db.example";
    connection.m_strPort = "1521";
    connection.m_strUserName = "nimbra";
    connection.m_strPassword = "secret";
}

// Sets no type, host or port: it relies on a new record being ODBC, and ODBC needs neither of the
// other two.
void FillOdbc(CNBDbRDBMSConnection& connection) {
    connection.m_strDataSource = "NimbraDb";
    connection.m_strUserName = "nimbra";
    connection.m_strPassword = "secret";
}

// A connection, as one of the two fillers makes it.
class Made {
public:
    // Fills the member in place through the function passed in, so a ready record can be written
    // inside a single expression.
    explicit Made(void (*fill)(CNBDbRDBMSConnection&)) { fill(m_connection); }
    // Lets a temporary Made be passed straight to SetConnection. The temporary dies at the end of
    // that statement, which is fine because the dialog copies the record.
    operator const CNBDbRDBMSConnection&() const { return m_connection; }

private:
    CNBDbRDBMSConnection m_connection;
};

Made Oracle() {
    return Made(FillOracle);
}

Made Odbc() {
    return Made(FillOdbc);
}

std::string Repeat(size_t n) {
    return std::string(n, 'x');
}

// Returns an empty text for a valid record, so an expected value of "" in the table means that
// Validate accepts it.
std::string ValidateText(const CNBDbRDBMSConnection& connection) {
    CNBString error;
    return connection.Validate(error) ? std::string() : std::string(error.GetText());
}

// Each case starts from a valid record and breaks it in one or two places. Cases with two faults
// show which check comes first, and neighbouring values such as 32 and 33 pin down a limit.
TEST(RDBMSConnectionValidateTest, ChecksInOrderAndStopsAtTheFirst) {
    struct Case {
        const char* what;
        std::function<void(CNBDbRDBMSConnection&)> change;
        // Chooses the filler, and with it the type that the change starts from.
        bool oracle;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"type 2", [](auto& c) { c.m_nType = 2; }, false, kSelectType},
        {"type -1", [](auto& c) { c.m_nType = -1; }, true, kSelectType},
        {"no service", [](auto& c) { c.m_strDataSource = ""; }, true,
         "You must enter a service name."},
        {"service 32", [](auto& c) { c.m_strDataSource = Repeat(32).c_str(); }, true, ""},
        {"service 33", [](auto& c) { c.m_strDataSource = Repeat(33).c_str(); }, true,
         "The service name cannot be larger than 32 characters in length."},
        {"no host", [](auto& c) { c.m_strHostName = ""; }, true, "You must enter a host name"},
        {"host 129", [](auto& c) { c.m_strHostName = Repeat(129).c_str(); }, true,
         "The host name cannot be larger than 128 characters in length."},
        {"port 0", [](auto& c) { c.m_strPort = "0"; }, true, kPortRange},
        {"port 70000", [](auto& c) { c.m_strPort = "70000"; }, true, kPortRange},
        {"port 65535", [](auto& c) { c.m_strPort = "65535"; }, true, ""},
        {"host before port",
         [](auto& c) {
             // Both host and port are wrong here, and the host message is expected, so the host
             // check has to come first.
             c.m_strHostName = "";
             c.m_strPort = "0";
         },
         true, "You must enter a host name"},
        {"no data source", [](auto& c) { c.m_strDataSource = ""; }, false,
         "You must enter a data source name."},
        {"data source 33", [](auto& c) { c.m_strDataSource = Repeat(33).c_str(); }, false,
         "The data source name cannot be larger than 32 characters in length."},
        {"ODBC ignores host and port",
         [](auto& c) {
             // The same two faults as in the Oracle case above, yet no message: under ODBC these
             // fields are not checked.
             c.m_strPort = "0";
             c.m_strHostName = "";
         },
         false, ""},
        {"data source before user",
         [](auto& c) {
             // Two faults again: the empty name must be reported before the user name of 129
             // characters.
             c.m_strDataSource = "";
             c.m_strUserName = Repeat(129).c_str();
         },
         false, "You must enter a data source name."},
        {"user 129", [](auto& c) { c.m_strUserName = Repeat(129).c_str(); }, false,
         "The username cannot be larger than 128 characters in length."},
        {"password 64", [](auto& c) { c.m_strPassword = Repeat(64).c_str(); }, false, ""},
        {"password 65", [](auto& c) { c.m_strPassword = Repeat(65).c_str(); }, false,
         "The password cannot be larger than 64 characters in length."},
        {"minimum -1", [](auto& c) { c.m_nMinConnections = -1; }, false,
         "The minimum number of connections must be a valid number between 0 and 999."},
        {"minimum 5 maximum 3",
         [](auto& c) {
             // 5 and 3 are each within their own range, so only the comparison of the two can
             // reject this record.
             c.m_nMinConnections = 5;
             c.m_nMaxConnections = 3;
         },
         false, kMinAboveMax},
        {"minimum 0 maximum 0",
         [](auto& c) {
             // 0 is a valid minimum and is not above the maximum of 0, so the check is left to
             // fail on the maximum's own range, which starts at 1.
             c.m_nMinConnections = 0;
             c.m_nMaxConnections = 0;
         },
         false, "The maximum number of connections must be a valid number between 1 and 999."},
        {"maximum 1000", [](auto& c) { c.m_nMaxConnections = 1000; }, false,
         "The maximum number of connections must be a valid number between 1 and 999."},
        {"minimum 0 maximum 1",
         [](auto& c) {
             // The lowest valid value of both sizes at once.
             c.m_nMinConnections = 0;
             c.m_nMaxConnections = 1;
         },
         false, ""},
    };
    for (const Case& c : cases) {
        // A fresh record for each case, so that no change carries over to the next. The filler
        // must run before the change, or it would overwrite it.
        CNBDbRDBMSConnection connection;
        (c.oracle ? FillOracle : FillOdbc)(connection);
        c.change(connection);
        EXPECT_EQ(ValidateText(connection), c.expected) << c.what;
    }
}

class RDBMSConnectionDlgTest : public ::testing::Test {
protected:
    template <class T = QWidget>
    T* Control(QWidget& dialog, int32_t id) {
        // Gives null when the control is of another class than T, so a test must ask for a class
        // the control really derives from.
        return qobject_cast<T*>(NBFindControl(&dialog, id));
    }
    QRect Rect(QWidget& dialog, int32_t id) { return Control(dialog, id)->geometry(); }
    // Selects and deletes the old text, then sends key clicks, so the new text passes through the
    // edit's own input handling as a user's typing would.
    void Retype(QWidget& dialog, int32_t id, const char* text) {
        auto* edit = Control<QLineEdit>(dialog, id);
        edit->selectAll();
        edit->del();
        nb_widget_input::KeyClicks(edit, QString::fromLatin1(text));
    }

    // Records the message boxes and supplies queued answers, so a test can check what was asked
    // without a person answering. It lives as long as the fixture.
    CNBMessageBoxRecorder m_boxes;
};

TEST_F(RDBMSConnectionDlgTest, OdbcPutsUserAndPasswordIntoTheHostAndPortRowsAndOracleBack) {
    Dlg dialog(nullptr);
    dialog.SetConnection(Oracle());
    dialog.SetServerOSType(1);
    dialog.Prepare();
    // A child widget reports isVisible() as false until its window is shown, so the visibility
    // checks below need this.
    nb_widget_input::ShowNow(&dialog);
    // These rectangles are taken in the Oracle layout and serve as the reference for both switches
    // below.
    const QRect host = Rect(dialog, Dlg::kIdHost);
    const QRect port = Rect(dialog, Dlg::kIdPort);
    const QRect hostLabel = Rect(dialog, Dlg::kIdHostLabel);
    const QRect portLabel = Rect(dialog, Dlg::kIdPortLabel);
    const QRect user = Rect(dialog, Dlg::kIdUser);
    const QRect password = Rect(dialog, Dlg::kIdPassword);
    const QRect test = Rect(dialog, Dlg::kIdTest);
    auto* type = Control<QComboBox>(dialog, Dlg::kIdType);
    ASSERT_EQ(type->count(), 2);
    EXPECT_EQ(type->currentIndex(), 1);
    EXPECT_EQ(Control<QLabel>(dialog, Dlg::kIdNameLabel)->text(), "Service Name:");
    EXPECT_TRUE(Control(dialog, Dlg::kIdServiceName)->isVisible());
    EXPECT_FALSE(Control(dialog, Dlg::kIdDataSource)->isVisible());

    // Changes the index with signals active, so OnTypeChanged runs just as it does when a user
    // picks a type.
    type->setCurrentIndex(0);
    EXPECT_EQ(Control<QLabel>(dialog, Dlg::kIdNameLabel)->text(), "Data Source Name:");
    EXPECT_TRUE(Control(dialog, Dlg::kIdDataSource)->isVisible());
    EXPECT_FALSE(Control(dialog, Dlg::kIdServiceName)->isVisible());
    for (int32_t id : {Dlg::kIdHost, Dlg::kIdPort, Dlg::kIdHostLabel, Dlg::kIdPortLabel}) {
        EXPECT_FALSE(Control(dialog, id)->isVisible()) << id;
    }
    EXPECT_EQ(Rect(dialog, Dlg::kIdUser), host);
    EXPECT_EQ(Rect(dialog, Dlg::kIdUserLabel), hostLabel);
    EXPECT_EQ(Rect(dialog, Dlg::kIdPassword), port);
    EXPECT_EQ(Rect(dialog, Dlg::kIdPasswordLabel), portLabel);
    // Test moves only vertically: its top becomes that of the port row, while left edge, width and
    // height stay.
    EXPECT_EQ(Rect(dialog, Dlg::kIdTest),
              QRect(test.left(), port.top(), test.width(), test.height()));

    // Switching back must restore the exact first positions, which shows that the ODBC layout did
    // not overwrite the saved ones.
    type->setCurrentIndex(1);
    EXPECT_EQ(Rect(dialog, Dlg::kIdUser), user);
    EXPECT_EQ(Rect(dialog, Dlg::kIdPassword), password);
    EXPECT_EQ(Rect(dialog, Dlg::kIdTest), test);
    EXPECT_EQ(Rect(dialog, Dlg::kIdHost), host);
    EXPECT_TRUE(Control(dialog, Dlg::kIdHost)->isVisible());
    EXPECT_TRUE(Control(dialog, Dlg::kIdPortLabel)->isVisible());
}

TEST_F(RDBMSConnectionDlgTest, OracleIsOfferedOnlyToAWindowsServer) {
    CNBScriptedModalRunner runner;
    // Queued before DoModal, because the script runs while the dialog is being shown from inside
    // that call.
    runner.Queue([](QDialog& shown) {
        auto* type = qobject_cast<QComboBox*>(NBFindControl(&shown, Dlg::kIdType));
        EXPECT_EQ(type->count(), 1);
        EXPECT_EQ(type->itemText(0), "ODBC");
        // The record is Oracle, type 1, but the list holds one row, so nothing is selected.
        EXPECT_EQ(type->currentIndex(), -1);
        nb_widget_input::ShowNow(&shown);
        // With no selection the type is -1, so Validate fails, the message is recorded and the
        // dialog stays open.
        qobject_cast<QPushButton*>(NBFindControl(&shown, Dlg::kIdOk))->click();
        EXPECT_TRUE(shown.isVisible());
        // Picking ODBC makes the next OK pass. Host and port of the Oracle record are still read
        // but not checked.
        type->setCurrentIndex(0);
        qobject_cast<QPushButton*>(NBFindControl(&shown, Dlg::kIdOk))->click();
    });
    Dlg dialog(nullptr);
    dialog.SetConnection(Oracle());
    dialog.SetServerOSType(4);
    EXPECT_EQ(dialog.DoModal(), Dlg::kIdOk);
    // Exactly one message: the first OK was refused and the second went through silently.
    EXPECT_EQ(m_boxes.Texts(), std::vector<std::string>{kSelectType});
    EXPECT_EQ(dialog.GetConnection().m_nType, CNBDbRDBMSConnection::kStoredODBC);
    // The service name the record had is the data source now.
    EXPECT_STREQ(dialog.GetConnection().m_strDataSource.GetText(), "ORCL");
}

TEST_F(RDBMSConnectionDlgTest, OkTrimsTheTextsAndKeepsThePasswordAsTyped) {
    // Declared before the dialog so that it outlives it; the dialog keeps a pointer to the list,
    // not a copy.
    CNBStringList sources;
    sources.AddText("NimbraDb");
    sources.AddText("Other");
    CNBScriptedModalRunner runner;
    runner.Queue([this](QDialog& shown) {
        auto* source = qobject_cast<QComboBox*>(NBFindControl(&shown, Dlg::kIdDataSource));
        EXPECT_EQ(source->count(), 2);
        // The text comes from the record, not from the first row of the list, although both are
        // "NimbraDb" here.
        EXPECT_EQ(source->currentText(), "NimbraDb");
        source->setEditText(QStringLiteral(" Other  "));
        Retype(shown, Dlg::kIdUser, " sa ");
        // The blanks must survive: two before and one after, where the user name " sa " above
        // loses its own.
        Retype(shown, Dlg::kIdPassword, "  pw ");
        Retype(shown, Dlg::kIdMinimum, "2");
        Retype(shown, Dlg::kIdMaximum, "20");
        qobject_cast<QPushButton*>(NBFindControl(&shown, Dlg::kIdOk))->click();
    });
    // Uses the derived class so that the same run also checks its caption.
    CEditRDBMSConnection dialog(nullptr);
    dialog.SetConnection(Odbc());
    dialog.SetDataSources(&sources);
    dialog.SetServerOSType(4);
    ASSERT_EQ(dialog.DoModal(), Dlg::kIdOk);
    EXPECT_EQ(runner.Titles(), std::vector<std::string>{"Edit Connection"});
    EXPECT_TRUE(m_boxes.Texts().empty());
    const CNBDbRDBMSConnection& stored = dialog.GetConnection();
    EXPECT_STREQ(stored.m_strDataSource.GetText(), "Other");
    EXPECT_STREQ(stored.m_strUserName.GetText(), "sa");
    EXPECT_STREQ(stored.m_strPassword.GetText(), "  pw ");
    EXPECT_EQ(stored.m_nMinConnections, 2);
    EXPECT_EQ(stored.m_nMaxConnections, 20);
}

TEST_F(RDBMSConnectionDlgTest, CancelAfterAChangeAsksAndEachAnswerDoesItsOwn) {
    struct Case {
        int32_t answer;
        const char* maximum;
        // The expected DoModal result; -1 means that the answer must leave the dialog open, and
        // the result is then not compared.
        int32_t result;
        std::vector<std::string> boxes;
    };
    const std::string ask = Dlg::kChangesQuestion;
    const std::vector<Case> cases = {
        {kIdNo, "50", Dlg::kIdCancel, {ask}},
        // Cancel keeps the dialog, the runner closes it without asking again.
        {kIdCancel, "50", -1, {ask}},
        {kIdYes, "50", Dlg::kIdOk, {ask}},
        // Yes with an invalid entry (maximum 0 under minimum 1): its text, and it stays.
        {kIdYes, "0", -1, {ask, kMinAboveMax}},
    };
    for (const Case& c : cases) {
        // The recorder is shared by the cases of the loop, so the boxes of the previous one have
        // to go first.
        m_boxes.Clear();
        m_boxes.QueueAnswer(c.answer);
        bool openAfter = false;
        CNBScriptedModalRunner runner;
        runner.Queue([&](QDialog& shown) {
            // Moves the maximum away from its default of 999, which makes IsModified true and
            // brings up the question.
            Retype(shown, Dlg::kIdMaximum, c.maximum);
            qobject_cast<QPushButton*>(NBFindControl(&shown, Dlg::kIdCancel))->click();
            // Read right after the click, before the runner itself closes a dialog that is still
            // open.
            openAfter = shown.isVisible();
            if (openAfter) {
                // Back to what it was: the runner's cancel then asks nothing.
                Retype(shown, Dlg::kIdMaximum, "999");
            }
        });
        Dlg dialog(nullptr);
        dialog.SetConnection(Odbc());
        const int32_t result = dialog.DoModal();
        EXPECT_EQ(m_boxes.Texts(), c.boxes) << c.answer << " " << c.maximum;
        if (c.result < 0) {
            EXPECT_TRUE(openAfter) << c.answer;
        } else {
            EXPECT_EQ(result, c.result) << c.answer;
        }
        // Stops the test here if no box was recorded, since the next line reads the first one.
        ASSERT_FALSE(m_boxes.Boxes().empty());
        EXPECT_EQ(m_boxes.Boxes()[0].style, kMbYesNoCancel | kMbIconExclamation | kMbDefButton3);
    }
}

TEST_F(RDBMSConnectionDlgTest, UnchangedCancelClosesWithoutAsking) {
    Dlg dialog(nullptr);
    dialog.SetConnection(Oracle());
    // Windows, so that the Oracle type is in the list. Otherwise the selection would be -1, differ
    // from the record and trigger the question.
    dialog.SetServerOSType(1);
    dialog.Prepare();
    EXPECT_FALSE(dialog.IsModified());
    nb_widget_input::ShowNow(&dialog);
    Control<QPushButton>(dialog, Dlg::kIdCancel)->click();
    EXPECT_TRUE(m_boxes.Texts().empty());
    // The dialog was shown without DoModal, so the plain QDialog result is checked instead of the
    // Cancel id.
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

TEST_F(RDBMSConnectionDlgTest, PoolSizesOnlyLeavesTheTwoSizesEditable) {
    Dlg dialog(nullptr);
    dialog.SetConnection(Odbc());
    dialog.SetPoolSizesOnly(true);
    dialog.Prepare();
    // isEnabled does not depend on visibility, so the hidden Oracle controls can be checked
    // without showing the dialog.
    for (int32_t id : {Dlg::kIdHost, Dlg::kIdServiceName, Dlg::kIdPort, Dlg::kIdType,
                       Dlg::kIdDataSource, Dlg::kIdUser, Dlg::kIdPassword}) {
        EXPECT_FALSE(Control(dialog, id)->isEnabled()) << id;
    }
    EXPECT_TRUE(Control(dialog, Dlg::kIdMinimum)->isEnabled());
    EXPECT_TRUE(Control(dialog, Dlg::kIdMaximum)->isEnabled());
}

}  // namespace nb_rdbms_connection_dlg_test

// The location texts of both products, the type list each server platform
// gets, the shared location fields (the ODBC row shift and back, what is read
// back) and the location and table-creation dialogs' paths that need no
// server.
#include "serveradmin/storage/db_location_fields.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <memory>
#include <string>
#include <vector>

#include "client/widgets/control_id.h"
#include "client/widgets/control_text.h"
#include "client/widgets/controls/nb_button.h"
#include "client/widgets/desktop_services_recorder.h"
#include "client/widgets/dropdowns/dropdown_data_menu.h"
#include "client/widgets/edits/nb_edit.h"
#include "client/widgets/message_box_recorder.h"
#include "client/widgets/widget_test_input.h"
#include "common/dropdown_data.h"
#include "common/string_list.h"
#include "model/serverdb/server_db_location.h"
#include "model/serverdb/server_db_location_texts.h"
#include "serveradmin/shell/admin_app.h"
#include "serveradmin/storage/choose_rdbms_vendor_dlg.h"
#include "serveradmin/storage/specify_db_location_dlg.h"
#include "tests/support/scripted_modal_runner.h"
#include "tests/support/temp_folder.h"

namespace nb_db_location_fields_test {

using Fields = CServerDbLocationFields;

// Key path SetUp passes to CNimbraAdminApp, together with a per-user key store rooted in the
// test's temporary folder.
constexpr char kKey[] = "SOFTWARE\\Halvorn Software\\Nimbra Pro\\Nimbra Client";

// Reads the number stored with each row, in row order, so a comparison checks the order of the
// entries as well as which ones are there.
std::vector<int32_t> Ids(const QComboBox& list) {
    std::vector<int32_t> ids;
    for (int i = 0; i < list.count(); ++i) {
        ids.push_back(list.itemData(i).toInt());
    }
    return ids;
}

// The id must name a push button inside the dialog, because the cast result is used unchecked.
// click() runs the connected slots before it returns, so a caller can check the outcome on the
// next line.
void ClickId(QDialog& dialog, int32_t id) {
    qobject_cast<QPushButton*>(NBFindControl(&dialog, id))->click();
}

// Returns a std::string of its own, so the result outlives the temporary CNBString it is read
// from.
std::string Text(const QString& text) {
    return NBFromQString(text).GetText();
}

// Sets the type and every connection entry but leaves the directory and the vendor alone. Tests
// start from this full set and then change the one value they are about, such as the type or the
// port.
void SetOracle(CServerDbLocation& location) {
    location.m_nType = CServerDbLocation::kOracle;
    location.m_strDataSource = "orcl";
    location.m_strHostName = "db.example.net";
    location.m_strPort = "1521";
    location.m_strUserName = "nimbra";
    location.m_strPassword = "********";
}

// Hosts the shared fields in a bare QDialog that is never shown, so layout and visibility can be
// tested without either real dialog. The controls exist once the constructor returns, which Fill
// and ReadControls need.
class FieldsDialog {
public:
    FieldsDialog() : m_fields(m_dialog, Fields::kIdDirectory) {
        m_dialog.resize(600, 500);
        m_fields.CreateControls();
    }
    QDialog& Dialog() { return m_dialog; }
    Fields& Get() { return m_fields; }
    QWidget* Control(int32_t id) { return NBFindControl(&m_dialog, id); }
    // Asks isHidden() and not isVisible(): the host dialog is never shown, so isVisible() would be
    // false for every control, whatever ApplyType had done.
    bool Shown(int32_t id) { return !Control(id)->isHidden(); }

private:
    // Must stay declared before m_fields. Members are built in declaration order and destroyed in
    // reverse, and m_fields keeps a reference to this dialog.
    QDialog m_dialog;
    Fields m_fields;
};

TEST(ServerDbLocationTexts, EachProductNamesItsOwnNativeFormatAndServers) {
    const auto issue = NBServerDbProduct::kIssueServer;
    const auto account = NBServerDbProduct::kAccountServer;
    // Only type 1 gets a different name per product; ODBC is tried with both and must read the
    // same. Types 0 and 4 lie just outside the valid 1 to 3 and must give "Unknown".
    struct {
        int16_t type;
        NBServerDbProduct product;
        const char* name;
    } const names[] = {
        {1, issue, "Nimbra Pro Native"},
        {1, account, "Keyholm Native"},
        {2, issue, "ODBC"},
        {2, account, "ODBC"},
        {3, issue, "Oracle Native"},
        {0, issue, "Unknown"},
        {4, account, "Unknown"},
    };
    for (const auto& row : names) {
        EXPECT_STREQ(GetServerDbTypeName(row.type, row.product), row.name) << row.type;
    }
    // Vendor numbers are a scale apart from the location types: 2 is SQL Server here but ODBC as a
    // type. 4 is one past the last vendor.
    EXPECT_STREQ(GetRDBMSVendorName(2), "Microsoft SQL Server");
    EXPECT_STREQ(GetRDBMSVendorName(3), "PostgreSQL");
    EXPECT_STREQ(GetRDBMSVendorName(4), "Unknown");

    // One string serves as the buffer for all the builders, so each result is compared before the
    // next call refills it.
    CNBString text;
    EXPECT_STREQ(BuildInUseWarningText(text, issue).GetText(),
                 "The server database is configured for use by another Nimbra Pro server.\r\n"
                 "Reconfiguring a server database that is in use may have unintended "
                 "consequences.\r\n\r\nAre you sure you want to reconfigure the server database?");
    EXPECT_NE(std::string(BuildInUseWarningText(text, account).GetText())
                  .find("for use by another keyholm.\r\n"),
              std::string::npos);
    EXPECT_STREQ(BuildRestartNoticeText(text, false).GetText(),
                 "Changes made to the server database configuration take effect the next time "
                 "\r\nthe server is restarted.\r\n\r\nDo you want to continue?");
    // With true the text loses the line break in the middle of its first sentence; the wording is
    // otherwise the same.
    EXPECT_STREQ(BuildRestartNoticeText(text, true).GetText(),
                 "Changes made to the server database configuration take effect the next time "
                 "the server is restarted.\r\n\r\nDo you want to continue?");
    // The buffer still holds the restart notice at this point, so an empty result also shows that
    // old text does not survive when there are no pending changes.
    EXPECT_STREQ(BuildPendingChangesNote(false, text).GetText(), "");
    EXPECT_NE(std::string(BuildPendingChangesNote(true, text).GetText()).find("Note: "),
              std::string::npos);
}

// The location dialog offers Oracle only to a Windows server (OS type 1);
// a type the list does not hold selects its first entry, and the fields
// follow what is selected.
TEST(ServerDbLocationFields, TheTypeListFollowsThePlatformAndWhatIsAllowed) {
    // The OS type decides only whether Oracle (3) is listed, and the flag only whether native (1)
    // is. In {4, true, 3} the list is 1, 2, so the given Oracle is absent and the first entry, 1,
    // is selected. In {1, false, 1} native is absent and the selection falls to 2.
    struct {
        int16_t osType;
        bool native;
        int16_t given;
        std::vector<int32_t> ids;
        int32_t selected;
    } const cases[] = {
        {1, true, 3, {1, 2, 3}, 3}, {1, false, 1, {2, 3}, 2}, {4, true, 3, {1, 2}, 1},
        {4, false, 2, {2}, 2},      {4, true, 0, {1, 2}, 1},
    };
    for (const auto& row : cases) {
        // A new dialog for each row, so that no selection or visibility carries over from the row
        // before.
        FieldsDialog dialog;
        CServerDbLocation location;
        SetOracle(location);
        location.m_nType = row.given;
        dialog.Get().Fill(location, nullptr, row.osType == 1, row.native);
        // The failure message runs the two numbers together: "43" means OS type 4 with given type
        // 3.
        EXPECT_EQ(Ids(*dialog.Get().GetTypeList()), row.ids) << row.osType << row.given;
        EXPECT_EQ(dialog.Get().GetSelectedType(), row.selected) << row.osType << row.given;
        // Visibility is compared with the selected type, not the given one. For {1, false, 1} the
        // data-source box must show and the directory must not, although the location came in as
        // native.
        EXPECT_EQ(dialog.Shown(Fields::kIdDataSource), row.selected == 2);
        EXPECT_EQ(dialog.Shown(Fields::kIdServiceName), row.selected == 3);
        EXPECT_EQ(dialog.Shown(Fields::kIdDirectory), row.selected == 1);
        EXPECT_EQ(dialog.Shown(Fields::kIdTest), row.selected != 1);
    }
}

TEST(ServerDbLocationFields, OdbcMovesUserAndPasswordIntoTheHostRowsAndOracleMovesThemBack) {
    FieldsDialog dialog;
    CServerDbLocation location;
    SetOracle(location);
    CNBStringList sources;
    sources.AddText("NimbraPg");
    sources.AddText("Other");
    dialog.Get().Fill(location, &sources, true, true);
    // Reads the geometry at the time of the call. The rectangles kept below are copies taken in
    // the Oracle layout, so later moves do not alter them.
    auto rect = [&](int32_t id) { return dialog.Control(id)->geometry(); };
    const QRect host = rect(Fields::kIdHost), port = rect(Fields::kIdPort);
    const QRect hostLabel = rect(Fields::kIdHostLabel), portLabel = rect(Fields::kIdPortLabel);
    const QRect user = rect(Fields::kIdUser), password = rect(Fields::kIdPassword);
    const QRect userLabel = rect(Fields::kIdUserLabel);
    const QRect passwordLabel = rect(Fields::kIdPasswordLabel);
    const QRect test = rect(Fields::kIdTest);
    EXPECT_EQ(Text(qobject_cast<QLabel*>(dialog.Control(Fields::kIdNameLabel))->text()),
              "Service Name:");
    EXPECT_EQ(Text(qobject_cast<QGroupBox*>(dialog.Control(Fields::kIdGroup))->title()),
              "Connection Information");
    EXPECT_TRUE(dialog.Shown(Fields::kIdHost));
    // The user row has to start out below the port row; if the rows coincided, the checks for the
    // move would pass without anything moving.
    EXPECT_GT(user.top(), port.top());

    // The user picks ODBC in the list.
    dialog.Get().GetTypeList()->SelectId(CServerDbLocation::kODBC);
    // The test never calls ApplyType itself, so these checks hold only while a change of the type
    // list is connected to it.
    EXPECT_EQ(Text(qobject_cast<QLabel*>(dialog.Control(Fields::kIdNameLabel))->text()),
              "Data Source Name:");
    EXPECT_FALSE(dialog.Shown(Fields::kIdHost));
    EXPECT_FALSE(dialog.Shown(Fields::kIdPortLabel));
    EXPECT_TRUE(dialog.Shown(Fields::kIdDataSource));
    EXPECT_EQ(rect(Fields::kIdUser), host);
    EXPECT_EQ(rect(Fields::kIdUserLabel), hostLabel);
    EXPECT_EQ(rect(Fields::kIdPassword), port);
    EXPECT_EQ(rect(Fields::kIdPasswordLabel), portLabel);
    // Test keeps its distance from the password row. With password at 150, Test at 180 and port at
    // 100, it would land at 100 + (180 - 150) = 130; its left edge and size stay the same.
    EXPECT_EQ(rect(Fields::kIdTest), QRect(test.left(), port.top() + (test.top() - password.top()),
                                           test.width(), test.height()));
    auto* dataSources = qobject_cast<QComboBox*>(dialog.Control(Fields::kIdDataSource));
    // "orcl" is not among the two sources: it appears as the box's text but is not added to the
    // list.
    EXPECT_EQ(dataSources->count(), 2);
    EXPECT_EQ(Text(dataSources->currentText()), "orcl");

    // Native shows the directory alone; Oracle again puts every row back.
    dialog.Get().GetTypeList()->SelectId(CServerDbLocation::kNative);
    EXPECT_EQ(Text(qobject_cast<QGroupBox*>(dialog.Control(Fields::kIdGroup))->title()),
              "Database Location");
    EXPECT_EQ(Text(qobject_cast<QLabel*>(dialog.Control(Fields::kIdNameLabel))->text()),
              "Database Directory:");
    EXPECT_FALSE(dialog.Shown(Fields::kIdUser));
    dialog.Get().GetTypeList()->SelectId(CServerDbLocation::kOracle);
    // Oracle is reached here through ODBC and then native. The rows must return to the remembered
    // rectangles, not be shifted back from wherever they are, or repeated changes of type would
    // make them drift.
    EXPECT_EQ(rect(Fields::kIdUser), user);
    EXPECT_EQ(rect(Fields::kIdUserLabel), userLabel);
    EXPECT_EQ(rect(Fields::kIdPassword), password);
    EXPECT_EQ(rect(Fields::kIdPasswordLabel), passwordLabel);
    EXPECT_EQ(rect(Fields::kIdHost), host);
    EXPECT_EQ(rect(Fields::kIdTest), test);
}

TEST(ServerDbLocationFields, TextsAreReadTrimmedButThePasswordAsTyped) {
    FieldsDialog dialog;
    CServerDbLocation location;
    SetOracle(location);
    location.m_strDirectory = "/srv/nimbra/NBServDb";
    dialog.Get().Fill(location, nullptr, true, true);
    dialog.Get().GetServiceName()->setText(QStringLiteral("  orcl2 "));
    dialog.Get().GetHost()->setText(QStringLiteral(" db2\t"));
    dialog.Get().GetPort()->setText(QStringLiteral(" 1522"));
    dialog.Get().GetUser()->setText(QStringLiteral(" admin "));
    dialog.Get().GetPassword()->setText(QStringLiteral("  pw "));
    CServerDbLocation read;
    // A directory different from the filled one, so the last check below can tell that
    // ReadControls left it untouched and did not copy the displayed text.
    read.m_strDirectory = "/kept";
    dialog.Get().ReadControls(read);
    EXPECT_EQ(read.m_nType, CServerDbLocation::kOracle);
    EXPECT_STREQ(read.m_strDataSource.GetText(), "orcl2");
    EXPECT_STREQ(read.m_strHostName.GetText(), "db2");
    EXPECT_STREQ(read.m_strPort.GetText(), "1522");
    EXPECT_STREQ(read.m_strUserName.GetText(), "admin");
    EXPECT_STREQ(read.m_strPassword.GetText(), "  pw ");
    EXPECT_STREQ(read.m_strDirectory.GetText(), "/kept");

    // ODBC takes its name from the data-source box, not the service name.
    dialog.Get().GetTypeList()->SelectId(CServerDbLocation::kODBC);
    // The service-name box was given "  orcl2 " above, so reading the wrong control would yield
    // "orcl2" and fail the check.
    dialog.Get().GetDataSource()->setEditText(QStringLiteral(" NimbraPg "));
    dialog.Get().ReadControls(read);
    EXPECT_EQ(read.m_nType, CServerDbLocation::kODBC);
    EXPECT_STREQ(read.m_strDataSource.GetText(), "NimbraPg");

    // The limits of the fields.
    dialog.Get().GetPort()->clear();
    // The box is cleared first because " 1522" already fills its five characters. Of the seven
    // digits typed, the first kMaxPort = 5 remain.
    nb_widget_input::KeyClicks(dialog.Get().GetPort(), QStringLiteral("1234567"));
    EXPECT_EQ(Text(dialog.Get().GetPort()->text()), "12345");
    EXPECT_EQ(dialog.Get().GetPassword()->echoMode(), QLineEdit::Password);
}

TEST(ServerDbLocationFields, ADirectoryTooWideForItsTextIsCutWithAnEllipsis) {
    FieldsDialog dialog;
    CServerDbLocation location;
    location.m_nType = CServerDbLocation::kNative;
    location.m_strDirectory = "/srv/nimbra";
    dialog.Get().Fill(location, nullptr, false, true);
    EXPECT_EQ(Text(dialog.Get().GetDirectory()->text()), "/srv/nimbra");
    std::string wide = "/srv";
    // Builds a path of 354 characters: 4 for "/srv", ten folders of 8 and thirty of 9.
    for (int i = 0; i < 40; ++i) {
        wide += "/folder" + std::to_string(i);
    }
    location.m_strDirectory = wide.c_str();
    dialog.Get().Fill(location, nullptr, false, true);
    const std::string shown = Text(dialog.Get().GetDirectory()->text());
    // Stops the test on a text of three characters or fewer. size() is unsigned, so size() - 3 on
    // a shorter text would wrap round and substr would throw.
    ASSERT_GT(shown.size(), 3u);
    EXPECT_EQ(shown.substr(shown.size() - 3), "...");
    // rfind with position 0 can match only at the start, so this is a "begins with" test: the text
    // must be cut at its end, with the leading folders intact.
    EXPECT_EQ(wide.rfind(shown.substr(0, shown.size() - 3), 0), 0u);
    EXPECT_LE(dialog.Get().GetDirectory()->fontMetrics().horizontalAdvance(
                  dialog.Get().GetDirectory()->text()),
              dialog.Get().GetDirectory()->width());
}

// Gives each test its own application object, settings folder and message-box recorder. Tests
// queue their dialog steps and box answers first and then call DoModal, since both are used while
// it runs.
class LocationDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_app =
            std::make_unique<CNimbraAdminApp>(CNBKeyStore(NBRegHive::kUser, m_folder.Root()), kKey);
    }

    // m_app is declared last and so destroyed first, while the folder its key store is rooted in
    // and the box recorder still exist.
    NBTempFolder m_folder;
    CNBMessageBoxRecorder m_boxes;
    std::unique_ptr<CNimbraAdminApp> m_app;
};

TEST_F(LocationDialogTest, WithoutALocationNeitherDialogShows) {
    CNBScriptedModalRunner runner;
    CSpecifyDbLocationDlg location(nullptr);
    EXPECT_EQ(location.DoModal(), 3);
    CChooseRDBMSVendorDlg vendor(nullptr);
    EXPECT_EQ(vendor.DoModal(), 3);
    // No title recorded means that both calls returned 3 without running a dialog.
    EXPECT_TRUE(runner.Titles().empty());
}

// From the options: OK without a change is Cancel and sends nothing; an
// edit discarded at Cancel leaves the caller's location as it came, and a
// native one without RDBMS entries.
TEST_F(LocationDialogTest, FromTheOptionsOkWithoutChangesSendsNothingAndNoDiscardsEdits) {
    CServerDbLocation location;
    location.m_nType = CServerDbLocation::kNative;
    location.m_strDirectory = "/srv/nimbra/NBServDb";
    // A native location has no use for a user name. This one is planted so that the end of the
    // test can see it emptied.
    location.m_strUserName = "left over";
    CNBScriptedModalRunner runner;
    runner.Queue([](QDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle().toStdString(), "Nimbra Pro Server Database Configuration");
        ClickId(dialog, CSpecifyDbLocationDlg::kIdOk);
    });
    // Cleared after the application is built, so the later check sees only what the dialog does.
    m_app->m_bRequestSent = false;
    {
        CSpecifyDbLocationDlg dialog(nullptr);
        dialog.SetLocation(&location);
        dialog.SetServerOSType(4);
        EXPECT_EQ(dialog.DoModal(), CSpecifyDbLocationDlg::kIdCancel);
    }
    EXPECT_FALSE(m_app->m_bRequestSent.load());
    EXPECT_TRUE(m_boxes.Texts().empty());

    runner.Queue([](QDialog& dialog) {
        auto* types =
            qobject_cast<CNBDropdownDataMenu*>(NBFindControl(&dialog, Fields::kIdTypeList));
        types->SelectId(CServerDbLocation::kODBC);
        qobject_cast<QComboBox*>(NBFindControl(&dialog, Fields::kIdDataSource))
            ->setEditText(QStringLiteral("Elsewhere"));
        nb_widget_input::KeyClick(&dialog, Qt::Key_Escape);
    });
    // Queued before DoModal because the question appears while it runs, when Escape is pressed
    // with edits pending.
    m_boxes.QueueAnswer(kIdNo);
    CSpecifyDbLocationDlg dialog(nullptr);
    dialog.SetLocation(&location);
    EXPECT_EQ(dialog.DoModal(), CSpecifyDbLocationDlg::kIdCancel);
    ASSERT_EQ(m_boxes.Texts(), std::vector<std::string>{"Changes have been made.\r\nDo you want "
                                                        "the changes to be saved?"});
    // The third button of Yes/No/Cancel is Cancel, so pressing Enter by reflex neither saves nor
    // discards the edits.
    EXPECT_EQ(m_boxes.Boxes()[0].style,
              static_cast<uint32_t>(kMbYesNoCancel | kMbIconExclamation | kMbDefButton3));
    // The dialog holds a pointer to this object, so ODBC and "Elsewhere" would show up here if
    // they were written before the answer was known.
    EXPECT_EQ(location.m_nType, CServerDbLocation::kNative);
    EXPECT_STREQ(location.m_strDirectory.GetText(), "/srv/nimbra/NBServDb");
    EXPECT_TRUE(location.m_strDataSource.IsEmpty());
    EXPECT_TRUE(location.m_strUserName.IsEmpty());
    EXPECT_FALSE(m_app->m_bRequestSent.load());
}

// Opened at logon, a location whose entries the program itself refuses is
// never checked or saved: the entries' text, and the dialog stays.
TEST_F(LocationDialogTest, AtLogonRefusedEntriesSendNothing) {
    CServerDbLocation location;
    SetOracle(location);
    CNBScriptedModalRunner runner;
    runner.Queue([](QDialog& dialog) {
        qobject_cast<QLineEdit*>(NBFindControl(&dialog, Fields::kIdPort))->clear();
        ClickId(dialog, CSpecifyDbLocationDlg::kIdOk);
        EXPECT_TRUE(dialog.isVisible());
    });
    m_app->m_bRequestSent = false;
    CSpecifyDbLocationDlg dialog(nullptr);
    dialog.SetLocation(&location);
    dialog.SetServerOSType(1);
    dialog.SetOpenedAtLogon(true);
    dialog.DoModal();
    // The expected text comes from ValidateEntries on a location with the same entries, so the
    // test follows the wording. Despite its name, "empty" lacks only the port.
    CNBString expected;
    CServerDbLocation empty;
    SetOracle(empty);
    empty.m_strPort = "";
    ASSERT_FALSE(empty.ValidateEntries(expected));
    ASSERT_FALSE(m_boxes.Texts().empty());
    EXPECT_EQ(m_boxes.Texts()[0], expected.GetText());
    // The mask leaves only the icon bits, so the box's buttons are not part of the check.
    EXPECT_EQ(m_boxes.Boxes()[0].style & kMbIconMask, static_cast<uint32_t>(kMbIconExclamation));
    EXPECT_FALSE(m_app->m_bRequestSent.load());
}

TEST_F(LocationDialogTest, TheVendorQuestionOffersPostgreSQLAndAnOracleLocationSkipsIt) {
    CServerDbLocation odbc;
    odbc.m_nType = CServerDbLocation::kODBC;
    CServerDbLocation oracle;
    SetOracle(oracle);
    // Set by the first step and read by the second, so the ODBC dialog has to run before the
    // Oracle one.
    int32_t odbcHeight = 0;
    CNBScriptedModalRunner runner;
    runner.Queue([&](QDialog& dialog) {
        auto* vendors = qobject_cast<CNBDropdownDataMenu*>(
            NBFindControl(&dialog, CChooseRDBMSVendorDlg::kIdVendorList));
        EXPECT_EQ(Ids(*vendors), (std::vector<int32_t>{1, 2, 3}));
        EXPECT_EQ(Text(vendors->itemText(2)), "PostgreSQL");
        EXPECT_EQ(vendors->GetSelectedId(), CServerDbLocation::kVendorSQLServer);
        EXPECT_FALSE(vendors->isHidden());
        odbcHeight = dialog.height();
        ClickId(dialog, CChooseRDBMSVendorDlg::kIdCancel);
    });
    runner.Queue([&](QDialog& dialog) {
        auto* vendors = qobject_cast<CNBDropdownDataMenu*>(
            NBFindControl(&dialog, CChooseRDBMSVendorDlg::kIdVendorList));
        EXPECT_EQ(vendors->GetSelectedId(), CServerDbLocation::kVendorOracle);
        EXPECT_TRUE(vendors->isHidden());
        EXPECT_TRUE(NBFindControl(&dialog, CChooseRDBMSVendorDlg::kIdQuestion)->isHidden());
        EXPECT_LT(dialog.height(), odbcHeight);
        const QWidget* ok = NBFindControl(&dialog, CChooseRDBMSVendorDlg::kIdOk);
        // With the question and list hidden the dialog is shorter, so OK has to move up to stay
        // inside it, yet remain below the text.
        EXPECT_LE(ok->geometry().bottom(), dialog.height());
        EXPECT_GT(ok->y(),
                  NBFindControl(&dialog, CChooseRDBMSVendorDlg::kIdText)->geometry().bottom());
        ClickId(dialog, CChooseRDBMSVendorDlg::kIdCancel);
    });
    CChooseRDBMSVendorDlg first(nullptr);
    first.SetLocation(&odbc, 1);
    EXPECT_EQ(first.DoModal(), CChooseRDBMSVendorDlg::kIdCancel);
    CChooseRDBMSVendorDlg second(nullptr);
    second.SetLocation(&oracle, 1);
    EXPECT_EQ(second.DoModal(), CChooseRDBMSVendorDlg::kIdCancel);
    EXPECT_EQ(runner.Titles(),
              (std::vector<std::string>{"Database Table Creation", "Database Table Creation"}));
    // SQL Server was preselected in the list, but Cancel must not write that choice into the
    // location.
    EXPECT_EQ(odbc.m_nVendor, CServerDbLocation::kNoVendor);
}

TEST_F(LocationDialogTest, F1AndHelpOpenEachDialogsPage) {
    CNBDesktopServicesRecorder desktop;
    CServerDbLocation location;
    SetOracle(location);
    CNBScriptedModalRunner runner;
    runner.Queue([](QDialog& dialog) {
        nb_widget_input::KeyClick(&dialog, Qt::Key_F1);
        ClickId(dialog, CSpecifyDbLocationDlg::kIdHelp);
        // Ends the modal run directly, without going through OK or Cancel.
        dialog.done(2);
    });
    runner.Queue([](QDialog& dialog) {
        nb_widget_input::KeyClick(&dialog, Qt::Key_F1);
        ClickId(dialog, CChooseRDBMSVendorDlg::kIdHelp);
        dialog.done(2);
    });
    CSpecifyDbLocationDlg dialog(nullptr);
    dialog.SetLocation(&location);
    dialog.DoModal();
    CChooseRDBMSVendorDlg vendor(nullptr);
    vendor.SetLocation(&location, 1);
    vendor.DoModal();
    // Each page is expected twice, first from F1 and then from the Help button, in the order the
    // dialogs ran.
    EXPECT_EQ(desktop.m_helpTopics,
              (std::vector<QString>{
                  QStringLiteral("ChangeServerDb.html"), QStringLiteral("ChangeServerDb.html"),
                  QStringLiteral("RDBMSTables.html"), QStringLiteral("RDBMSTables.html")}));
}

}  // namespace nb_db_location_fields_test

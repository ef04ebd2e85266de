// The server-database location, conversion destination, vendor and
// connection test dialogs without an account server: the connection points
// at a loopback port where nothing listens, so anything sent shows its
// failure box. Forms, type lists, field limits, what OK and Cancel ask and
// send, Test, and the help pages.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTextEdit>

#include "accountserver/admin/forms/kh_choose_rdbms_vendor.h"
#include "accountserver/admin/forms/kh_config_serv_db.h"
#include "accountserver/admin/forms/kh_conv_serv_db_dest.h"
#include "accountserver/admin/forms/kh_test_rdbms_connection.h"
#include "accountserver/admin/kh_admin_comms.h"
#include "accountserver/admin/kh_admin_doc.h"
#include "accountserver/admin/kh_choose_rdbms_vendor_dlg.h"
#include "accountserver/admin/kh_config_serv_db_dlg.h"
#include "accountserver/admin/kh_conv_serv_db_dest_dlg.h"
#include "accountserver/admin/kh_test_rdbms_connection_dlg.h"
#include "client/widgets/desktop_services_recorder.h"
#include "client/widgets/message_box_recorder.h"
#include "common/string_list.h"
#include "model/serverdb/rdbms_connection.h"
#include "platform/registry/key_store.h"
#include "tests/support/free_port.h"
#include "tests/support/scripted_modal_runner.h"
#include "tests/support/temp_folder.h"

namespace kh_serv_db_dlgs_test {

// Each test hands a dialog its data through Setup and calls exec, while a callback queued
// beforehand on a CNBScriptedModalRunner does the clicking and checking inside the modal loop.
// Callbacks run in the order queued, one for each dialog that opens, so a test whose dialog opens
// another queues two. Message boxes and opened help pages land in the fixture's recorders, and
// tests that expect a box to be answered queue the answer before exec. Widgets are found by object
// name, so a renamed widget shows up when the tests run, not when they compile.
template <class T>
T* Find(QWidget& dialog, const char* name) {
    // The name and the type must both match. The check below is an EXPECT because an ASSERT can
    // only stand in a function that returns void.
    T* widget = dialog.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
}

// The texts keep the order of the list, so comparing them with a vector checks the order of the
// entries as well as their presence.
std::vector<std::string> ComboTexts(QComboBox* combo) {
    std::vector<std::string> texts;
    for (int i = 0; i < combo->count(); ++i) {
        texts.push_back(combo->itemText(i).toStdString());
    }
    return texts;
}

void ChooseType(QDialog& dialog, const char* text) {
    auto* combo = Find<QComboBox>(dialog, "m_pDbTypeCombo");
    const int index = combo->findText(QString::fromLatin1(text));
    // An ASSERT in a helper leaves only the helper: the calling callback goes on with the old type
    // still chosen. Without it, an index of -1 would clear the choice.
    ASSERT_GE(index, 0) << text;
    combo->setCurrentIndex(index);
    // Qt sends activated only for a user's choice, not for setCurrentIndex, so the signal is sent
    // by hand to make a slot connected to it run.
    emit combo->activated(index);
}

// The click runs its slots before it returns, so boxes and nested dialogs that it raises are over
// by the next line of the caller.
void Click(QWidget& dialog, const char* name) {
    Find<QPushButton>(dialog, name)->click();
}

class KHServDbDialogsTest : public ::testing::Test {
protected:
    void SetUp() override {
        CKHAdminComms& comms = *m_doc.GetComms();
        comms.SetServerAddress("127.0.0.1");
        comms.SetPort(NBFreeLoopbackPort());
        comms.SetUserName("Administrator");
        comms.SetPassword("pw");
        m_dataSources.AddText("KeyholmData");
        m_dataSources.AddText("Other");
        // The location has a type and a directory but no data source, user or password. Tests rely
        // on this to tell the caller's location from one read back from the fields.
        m_native.m_nType = CServerDbLocation::kNative;
        m_native.m_strDirectory = "/srv/keyholm/KeyholmServDb";
    }

    // Members are built in the order declared and destroyed in reverse. The temporary folder and
    // the environment variable that points to it therefore come before the document and outlive
    // it.
    NBTempFolder m_hive;
    NBScopedEnv m_hiveEnv{kNBRegistryUserEnv, m_hive.Root()};
    CNBMessageBoxRecorder m_boxes;
    CNBDesktopServicesRecorder m_desktop;
    CKHAdminDoc m_doc;
    CNBStringList m_dataSources;
    CServerDbLocation m_native;
    CConfigDbSupportOptions m_nativeAndODBC{false};
};

TEST_F(KHServDbDialogsTest, TheFormsCarryTheirNamesSizesAndTexts) {
    // The forms are built bare, without a Setup call, so the names, sizes and texts checked here
    // are the ones the forms give themselves.
    KHConfigServDb config;
    KHConvServDbDest convert;
    KHChooseRDBMSVendor vendor;
    TestRDBMSConnection test;
    KHConfigServDb named(nullptr, "Named");
    EXPECT_EQ(config.objectName(), "KHConfigServDb");
    EXPECT_EQ(convert.objectName(), "KHConvServDbDest");
    EXPECT_EQ(vendor.objectName(), "KHChooseRDBMSVendor");
    EXPECT_EQ(test.objectName(), "TestRDBMSConnection");
    EXPECT_EQ(named.objectName(), "Named");
    EXPECT_EQ(config.windowTitle(), "Keyholm Database Configuration");
    EXPECT_EQ(convert.windowTitle(), "Keyholm Database Conversion");
    EXPECT_EQ(vendor.windowTitle(), "Choose RDBMS Vendor");
    EXPECT_EQ(test.windowTitle(), "Test Connection");
    EXPECT_EQ(convert.textLabel1->text(),
              "Select the Keyholm database type and enter the required information for the "
              "converted database.");
    // The first size, unless the layout needs more.
    EXPECT_EQ(config.size(), QSize(554, 353).expandedTo(config.minimumSizeHint()));
    // expandedTo takes the larger width and the larger height separately: with a hint of 600 by
    // 300, the expected size here would be 600 by 355.
    EXPECT_EQ(convert.size(), QSize(553, 355).expandedTo(convert.minimumSizeHint()));
    EXPECT_EQ(vendor.size(), QSize(522, 151).expandedTo(vendor.minimumSizeHint()));
    EXPECT_EQ(test.size(), QSize(430, 408).expandedTo(test.minimumSizeHint()));

    // Both forms are checked through their common base. The casts give the braced list a single
    // element type, which the loop needs.
    for (KHServDbLocationForm* form : {static_cast<KHServDbLocationForm*>(&config),
                                       static_cast<KHServDbLocationForm*>(&convert)}) {
        EXPECT_EQ(form->m_pPasswordEdit->echoMode(), QLineEdit::Password);
        EXPECT_EQ(form->m_pONPasswordEdit->echoMode(), QLineEdit::Password);
        EXPECT_TRUE(form->m_pDSNEdit->isEditable());
        // The page indexes are not the type ids: Oracle is type 3 but page 0, and ODBC is type 2
        // and page 2. Code that raises a page should therefore go by the widget.
        EXPECT_EQ(form->m_pWidgetStack->widget(0), form->m_pOracleNativeStackPage);
        EXPECT_EQ(form->m_pWidgetStack->widget(1), form->m_pCodeBaseStackPage);
        EXPECT_EQ(form->m_pWidgetStack->widget(2), form->m_pODBCStackPage);
        // The native page has no layout: the directory stays put.
        form->resize(900, 700);
        EXPECT_EQ(form->m_pDbDir->geometry(), QRect(10, 10, 500, 30));
        EXPECT_EQ(form->m_pOKBtn->sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
        // The texts come back, the warning's placeholder too.
        form->m_pWarnLabelText->setText(QStringLiteral("x"));
        form->m_pONPortText->setText(QStringLiteral("x"));
        // The slot is looked up by name at run time, so languageChange has to stay a slot or an
        // invokable method. If the lookup failed, the texts would still be "x" and the checks
        // below would fail.
        QMetaObject::invokeMethod(form, "languageChange");
        EXPECT_EQ(form->m_pWarnLabelText->text(),
                  "<font color=\"#ff0000\">Warning Message in Red.</font>");
        EXPECT_EQ(form->m_pONPortText->text(), "Port:");
    }
    EXPECT_TRUE(test.m_editResult->isReadOnly());
    EXPECT_EQ(vendor.m_pOKBtn->shortcut(), QKeySequence(QStringLiteral("Alt+O")));

    // The tab order of the location forms.
    const char* order[] = {"m_pDbTypeCombo",  "m_pONDSNEdit",      "m_pONHostNameEdit",
                           "m_pONPortEdit",   "m_pONUsernameEdit", "m_pONPasswordEdit",
                           "m_pONTestBtn",    "m_pDSNEdit",        "m_pUsernameEdit",
                           "m_pPasswordEdit", "m_pTestBtn",        "m_pOKBtn",
                           "m_pCancelBtn",    "m_pHelpBtn"};
    QWidget* at = Find<QWidget>(config, order[0]);
    for (size_t i = 1; i < std::size(order); ++i) {
        // The focus chain holds labels, pages and other widgets that Tab skips, so the walk moves
        // on until it meets one that takes Tab. Widgets on pages not currently raised are in the
        // chain too, which lets one walk cover the fields of both RDBMS pages.
        at = at->nextInFocusChain();
        // An editable combo box's own line edit follows it in the chain.
        while ((at->focusPolicy() & Qt::TabFocus) == 0 ||
               (at->inherits("QLineEdit") && at->parentWidget()->inherits("QComboBox"))) {
            at = at->nextInFocusChain();
        }
        EXPECT_EQ(at->objectName().toStdString(), order[i]);
    }
}

// Which types each dialog offers, which is chosen, and the page and group
// title it shows.
TEST_F(KHServDbDialogsTest, TheTypeListsFollowTheDialogTheLocationAndTheOracleBit) {
    // The first three fields are the input: which dialog is opened, the type in the location and
    // the support mask. The rest is what the dialog must show once it is up.
    struct Case {
        bool conversion;
        int16_t type;
        // The value 4 in the mask is what admits Oracle: a mask of 3 offers two types to the
        // location dialog, and 7 offers three.
        int32_t mask;
        std::vector<std::string> offered;
        const char* chosen;
        const char* page;
        const char* title;
    };
    const Case cases[] = {
        {false,
         1,
         3,
         {"Keyholm Native", "ODBC"},
         "Keyholm Native",
         "m_pCodeBaseStackPage",
         "Database Location"},
        {false,
         2,
         7,
         {"Keyholm Native", "ODBC", "Oracle Native"},
         "ODBC",
         "m_pODBCStackPage",
         "Connection Information"},
        {false,
         3,
         7,
         {"Keyholm Native", "ODBC", "Oracle Native"},
         "Oracle Native",
         "m_pOracleNativeStackPage",
         "Connection Information"},
        // Oracle not allowed: the first entry.
        {false,
         3,
         3,
         {"Keyholm Native", "ODBC"},
         "Keyholm Native",
         "m_pCodeBaseStackPage",
         "Database Location"},
        // A native database is converted only into an RDBMS.
        {true, 1, 3, {"ODBC"}, "ODBC", "m_pODBCStackPage", "Connection Information"},
        {true,
         1,
         7,
         {"ODBC", "Oracle Native"},
         "ODBC",
         "m_pODBCStackPage",
         "Connection Information"},
        {true,
         2,
         3,
         {"Keyholm Native", "ODBC"},
         "ODBC",
         "m_pODBCStackPage",
         "Connection Information"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.conversion) + " " + std::to_string(c.type) + " " +
                     std::to_string(c.mask));
        CServerDbLocation location;
        location.m_nType = c.type;
        location.m_strDirectory = "/srv/db";
        // The source is set in the conversion cases too. Otherwise the later check that the
        // destination has no data source would pass without proving anything.
        location.m_strDataSource = "KeyholmData";
        CConfigDbSupportOptions support(false);
        support.SetSupportMask(c.mask);
        // A new runner for each case keeps the count of titles at the end of the loop to this
        // case's one dialog.
        CNBScriptedModalRunner runner;
        runner.Queue([&](QDialog& dialog) {
            auto* combo = Find<QComboBox>(dialog, "m_pDbTypeCombo");
            EXPECT_EQ(ComboTexts(combo), c.offered);
            EXPECT_EQ(combo->currentText().toStdString(), c.chosen);
            EXPECT_EQ(Find<QStackedWidget>(dialog, "m_pWidgetStack")
                          ->currentWidget()
                          ->objectName()
                          .toStdString(),
                      c.page);
            EXPECT_EQ(Find<QGroupBox>(dialog, "m_pLocGroupBox")->title().toStdString(), c.title);
            // The directory label is filled whatever the type, so it is checked even in cases
            // where another page is raised.
            EXPECT_EQ(Find<QLabel>(dialog, "m_pDbDir")->text(), "/srv/db");
            // isVisibleTo asks whether the label would show if the dialog did, so the answer
            // depends on the label and its parents below the dialog.
            EXPECT_FALSE(Find<QLabel>(dialog, "m_pWarnLabelText")->isVisibleTo(&dialog));
            // Choosing another type raises its page.
            ChooseType(dialog, "ODBC");
            EXPECT_EQ(Find<QStackedWidget>(dialog, "m_pWidgetStack")->currentWidget(),
                      Find<QWidget>(dialog, "m_pODBCStackPage"));
            // done closes the dialog without going through OK or Cancel. The code 2 is neither
            // Rejected (0) nor Accepted (1).
            dialog.done(2);
        });
        if (c.conversion) {
            CKHConvServDbDestDlg convert(nullptr);
            convert.Setup(&m_doc, &m_dataSources, &location, &support);
            convert.exec();
            // The destination starts with no data source of its own.
            EXPECT_TRUE(convert.GetDestination().m_strDataSource.IsEmpty());
        } else {
            CKHConfigServDbDlg config(nullptr);
            config.Setup(&m_doc, &m_dataSources, &location, &support, 0);
            config.exec();
        }
        EXPECT_EQ(runner.Titles().size(), 1u);
    }
}

TEST_F(KHServDbDialogsTest, TheFieldsTakeNoMoreThanTheirLengths) {
    CNBScriptedModalRunner runner;
    runner.Queue([&](QDialog& dialog) {
        struct Field {
            const char* name;
            int length;
        };
        const Field fields[] = {{"m_pONDSNEdit", 32},      {"m_pONHostNameEdit", 128},
                                {"m_pONPortEdit", 5},      {"m_pONUsernameEdit", 128},
                                {"m_pONPasswordEdit", 64}, {"m_pUsernameEdit", 128},
                                {"m_pPasswordEdit", 64}};
        for (const Field& field : fields) {
            auto* edit = Find<QLineEdit>(dialog, field.name);
            edit->setFocus();
            // Three characters too many are typed: the port field gets eight sevens and must keep
            // five. Real key events matter for m_pONDSNEdit, whose limit comes from a validator,
            // because Qt applies validators to typed input and not to setText.
            nb_widget_input::KeyClicks(edit, QString(field.length + 3, QLatin1Char('7')));
            EXPECT_EQ(edit->text().size(), field.length) << field.name;
        }
        // An editable combo box takes its typing in an inner line edit, so the keys go there.
        QLineEdit* dsn = Find<QComboBox>(dialog, "m_pDSNEdit")->lineEdit();
        EXPECT_TRUE(dsn->text().isEmpty()) << "no data source chosen at first";
        nb_widget_input::KeyClicks(dsn, QString(40, QLatin1Char('d')));
        EXPECT_EQ(dsn->text().size(), 32);
        dialog.done(2);
    });
    CKHConfigServDbDlg config(nullptr);
    config.Setup(&m_doc, &m_dataSources, &m_native, &m_nativeAndODBC, 0);
    config.exec();
    // The typed text must not have become an entry, and the sources must stand in the order in
    // which the fixture added them.
    EXPECT_EQ(ComboTexts(config.m_pDSNEdit), (std::vector<std::string>{"KeyholmData", "Other"}));
}

TEST_F(KHServDbDialogsTest, WithoutDocumentOrDataSourcesNothingIsShown) {
    // No callback is queued, because no dialog should open. The empty list of titles is the real
    // proof, since 0 is also what exec returns for a rejected dialog.
    CNBScriptedModalRunner runner;
    CServerDbLocation location;
    CKHConfigServDbDlg config(nullptr);
    config.Setup(nullptr, &m_dataSources, &m_native, &m_nativeAndODBC, 0);
    EXPECT_EQ(config.exec(), 0);
    CKHConfigServDbDlg noSources(nullptr);
    noSources.Setup(&m_doc, nullptr, &m_native, &m_nativeAndODBC, 1);
    EXPECT_EQ(noSources.exec(), 0);
    CKHConvServDbDestDlg convert(nullptr);
    convert.Setup(&m_doc, nullptr, &m_native, &m_nativeAndODBC);
    EXPECT_EQ(convert.exec(), 0);
    CKHChooseRDBMSVendorDlg vendor(nullptr);
    vendor.Setup(&m_doc, nullptr, true);
    EXPECT_EQ(vendor.exec(), 0);
    EXPECT_TRUE(runner.Titles().empty());
}

// OK and Cancel: what is asked, in which mode, and that an unchanged mode-0
// OK sends nothing (a send would fail with a box).
TEST_F(KHServDbDialogsTest, OkAndCancelAskAndSendAsTheModeSays) {
    const std::string save = "Changes have been made.\r\nDo you want the changes to be saved?";
    const std::string sure =
        "Are you sure you want to cancel? Users can only login if the server database is valid.";
    struct Case {
        const char* name;
        uint8_t mode;
        bool change;
        const char* button;
        // Answers are button indexes, used in the order the boxes appear. For the question about
        // saving, 0 is Yes, 1 is No and 2 is Cancel; for the question about leaving, 0 is Yes and
        // 1 is No.
        std::vector<int32_t> answers;
        std::vector<std::string> asked;
        bool openAfter;
        int result;
    };
    // In the last case the first answer, 1, declines to save, and that alone does not close a mode
    // 1 dialog: the second question follows, and its answer 0 lets the dialog go. Mode 0 stops
    // after the first question. An unchanged OK in mode 0 ends Rejected, just as Cancel does.
    const Case cases[] = {
        {"mode 0 OK unchanged", 0, false, "m_pOKBtn", {}, {}, false, QDialog::Rejected},
        {"mode 0 Cancel unchanged", 0, false, "m_pCancelBtn", {}, {}, false, QDialog::Rejected},
        {"mode 0 Cancel changed, Cancel", 0, true, "m_pCancelBtn", {2}, {save}, true, 0},
        {"mode 0 Cancel changed, No",
         0,
         true,
         "m_pCancelBtn",
         {1},
         {save},
         false,
         QDialog::Rejected},
        {"mode 1 Cancel unchanged, No", 1, false, "m_pCancelBtn", {1}, {sure}, true, 0},
        {"mode 1 Cancel unchanged, Yes",
         1,
         false,
         "m_pCancelBtn",
         {0},
         {sure},
         false,
         QDialog::Rejected},
        {"mode 1 Cancel changed, No then Yes",
         1,
         true,
         "m_pCancelBtn",
         {1, 0},
         {save, sure},
         false,
         QDialog::Rejected},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_boxes.Clear();
        for (const int32_t answer : c.answers) {
            m_boxes.QueueAnswer(answer);
        }
        bool openAfter = false;
        CNBScriptedModalRunner runner;
        runner.Queue([&](QDialog& dialog) {
            if (c.change) {
                // The type and the data source both change, so the location typed here differs
                // from m_native in more than one field.
                ChooseType(dialog, "ODBC");
                Find<QComboBox>(dialog, "m_pDSNEdit")->setCurrentText(QStringLiteral("Other"));
            }
            Click(dialog, c.button);
            // Visibility is read inside the callback, right after the click, because by the time
            // exec has returned the dialog is closed in any case.
            openAfter = dialog.isVisible();
        });
        CKHConfigServDbDlg config(nullptr);
        config.Setup(&m_doc, &m_dataSources, &m_native, &m_nativeAndODBC, c.mode);
        const int result = config.exec();
        EXPECT_EQ(m_boxes.Texts(), c.asked);
        EXPECT_EQ(openAfter, c.openAfter);
        // Where the dialog is meant to stay open, the button did not end it, so the value of exec
        // says nothing about the button and is not compared.
        if (!c.openAfter) {
            EXPECT_EQ(result, c.result);
        }
        for (const auto& box : m_boxes.Boxes()) {
            EXPECT_EQ(box.caption, "Warning");
        }
        // Only the case that answers No to saving gets past this condition. Its callback chose
        // ODBC and "Other", yet GetLocation must give the native type and an empty data source
        // again.
        if (c.mode == 0 && c.change && !c.openAfter) {
            // No to saving: back to what the caller gave, without RDBMS entries.
            EXPECT_EQ(config.GetLocation().m_nType, CServerDbLocation::kNative);
            EXPECT_TRUE(config.GetLocation().m_strDataSource.IsEmpty());
        }
    }
}

// A check that cannot reach the account server says so and keeps the dialog
// open with what was typed; Yes to saving a change runs OK.
TEST_F(KHServDbDialogsTest, ACheckThatCannotBeSentKeepsTheDialogOpen) {
    for (const bool viaCancel : {false, true}) {
        SCOPED_TRACE(viaCancel ? "Cancel, Yes" : "OK");
        m_boxes.Clear();
        if (viaCancel) {
            // Index 0 is Yes, which sends the Cancel button down the same path as OK.
            m_boxes.QueueAnswer(0);
        }
        bool openAfter = false;
        CNBScriptedModalRunner runner;
        runner.Queue([&](QDialog& dialog) {
            ChooseType(dialog, "ODBC");
            Find<QComboBox>(dialog, "m_pDSNEdit")->setCurrentText(QStringLiteral("KeyholmData"));
            Find<QLineEdit>(dialog, "m_pUsernameEdit")->setText(QStringLiteral("kh"));
            Click(dialog, viaCancel ? "m_pCancelBtn" : "m_pOKBtn");
            openAfter = dialog.isVisible();
        });
        CKHConfigServDbDlg config(nullptr);
        config.Setup(&m_doc, &m_dataSources, &m_native, &m_nativeAndODBC, 0);
        config.exec();
        EXPECT_TRUE(openAfter);
        // By way of Cancel the question about saving comes first and the error second, hence two
        // boxes, with the error last in both runs. The ASSERT also protects the calls to back()
        // below, which need a box to be there.
        ASSERT_EQ(m_boxes.Boxes().size(), viaCancel ? 2u : 1u);
        EXPECT_EQ(m_boxes.Boxes().back().caption, "Error");
        // The text is compared with the connection's own last error, because the wording of a
        // failed connection can differ between systems.
        EXPECT_EQ(m_boxes.Boxes().back().text, m_doc.GetComms()->GetLastErrorText().GetText());
        EXPECT_FALSE(m_boxes.Boxes().back().text.empty());
        // The location already holds the typed entries although the check failed, so GetLocation
        // after an error does not mean that the server accepted them.
        EXPECT_EQ(config.GetLocation().m_nType, CServerDbLocation::kODBC);
        EXPECT_STREQ(config.GetLocation().m_strUserName.GetText(), "kh");
    }
}

TEST_F(KHServDbDialogsTest, TheDestinationAsksBeforeDroppingAChange) {
    struct Case {
        const char* name;
        bool change;
        std::vector<int32_t> answers;
        size_t boxes;
        bool openAfter;
    };
    const Case cases[] = {
        {"unchanged", false, {}, 0, false},
        {"changed, Cancel", true, {2}, 1, true},
        {"changed, No", true, {1}, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_boxes.Clear();
        for (const int32_t answer : c.answers) {
            m_boxes.QueueAnswer(answer);
        }
        bool openAfter = false;
        CNBScriptedModalRunner runner;
        runner.Queue([&](QDialog& dialog) {
            if (c.change) {
                // Typing a user name is enough of a change here: from a native database the
                // destination starts on ODBC, so this field belongs to the page being shown.
                Find<QLineEdit>(dialog, "m_pUsernameEdit")->setText(QStringLiteral("kh"));
            }
            Click(dialog, "m_pCancelBtn");
            openAfter = dialog.isVisible();
        });
        CKHConvServDbDestDlg convert(nullptr);
        convert.Setup(&m_doc, &m_dataSources, &m_native, &m_nativeAndODBC);
        convert.exec();
        EXPECT_EQ(openAfter, c.openAfter);
        ASSERT_EQ(m_boxes.Boxes().size(), c.boxes);
        if (c.boxes > 0) {
            const auto& box = m_boxes.Boxes()[0];
            // This question runs on in one line, unlike the location dialog's, which has a line
            // break after the first sentence. The captions differ as well, so the two dialogs
            // cannot share one expected text.
            EXPECT_EQ(box.text, "Changes have been made. Do you want the changes to be saved?");
            EXPECT_EQ(box.caption, "Connection Information");
            EXPECT_EQ(box.buttons.size(), 3u);
            // The default is an index into the three buttons, so pressing Enter picks the first
            // one.
            EXPECT_EQ(box.defaultIndex, 0);
        }
        EXPECT_FALSE(m_doc.MustEnd());
    }
}

// Test with the native type tries nothing; with ODBC it runs the test
// dialog, which says first that the account server cannot be reached and
// then opens with no result.
TEST_F(KHServDbDialogsTest, TestTriesOnlyRDBMSTypesAndSaysWhenTheServerIsAway) {
    CNBScriptedModalRunner runner;
    // The starting value differs from the expected empty text, so the comparison at the end also
    // proves that the second callback ran.
    std::string result = "unset";
    runner.Queue([&](QDialog& dialog) {
        Click(dialog, "m_pTestBtn");  // the native page is shown: nothing
        // The one title is that of the location dialog itself; a second would mean that a test
        // dialog had opened.
        EXPECT_EQ(runner.Titles().size(), 1u);
        EXPECT_TRUE(m_boxes.Boxes().empty());
        ChooseType(dialog, "ODBC");
        Find<QComboBox>(dialog, "m_pDSNEdit")->setCurrentText(QStringLiteral("KeyholmData"));
        // This click blocks until the test dialog has closed. The second callback therefore runs
        // in the middle of the first, before the done call below.
        Click(dialog, "m_pTestBtn");
        dialog.done(2);
    });
    runner.Queue([&](QDialog& test) {
        EXPECT_EQ(test.objectName(), "TestRDBMSConnection");
        result = Find<QTextEdit>(test, "m_editResult")->toPlainText().toStdString();
        Click(test, "m_buttonClose");
        EXPECT_FALSE(test.isVisible());
    });
    CKHConfigServDbDlg config(nullptr);
    config.Setup(&m_doc, &m_dataSources, &m_native, &m_nativeAndODBC, 0);
    config.exec();
    EXPECT_EQ(runner.Titles(),
              (std::vector<std::string>{"Keyholm Database Configuration", "Test Connection"}));
    EXPECT_EQ(result, "");
    ASSERT_EQ(m_boxes.Boxes().size(), 1u);
    EXPECT_EQ(m_boxes.Boxes()[0].caption, "Communication Error");
    EXPECT_FALSE(m_boxes.Boxes()[0].text.empty());
    // Both callbacks close their own dialog, so the runner must not have had to close one for
    // them.
    EXPECT_EQ(runner.LeftOpen(), 0);
}

TEST_F(KHServDbDialogsTest, HelpAndF1OpenEachDialogsPage) {
    CServerDbLocation location;
    location.m_nType = CServerDbLocation::kODBC;
    CNBScriptedModalRunner runner;
    // Three identical callbacks are queued, one for each exec call below.
    for (int i = 0; i < 3; ++i) {
        runner.Queue([&](QDialog& dialog) {
            Click(dialog, "m_pHelpBtn");
            nb_widget_input::KeyClick(&dialog, Qt::Key_F1);
            dialog.done(2);
        });
    }
    CKHConfigServDbDlg config(nullptr);
    config.Setup(&m_doc, &m_dataSources, &m_native, &m_nativeAndODBC, 0);
    config.exec();
    CKHConvServDbDestDlg convert(nullptr);
    convert.Setup(&m_doc, &m_dataSources, &m_native, &m_nativeAndODBC);
    convert.exec();
    CKHChooseRDBMSVendorDlg vendor(nullptr);
    vendor.Setup(&m_doc, &location, true);
    vendor.exec();
    // The button and F1 each open the page, so three dialogs give six topics in pairs, in the
    // order the dialogs ran.
    EXPECT_EQ(
        m_desktop.m_helpTopics,
        (std::vector<QString>{"ChangeServerDb.html", "ChangeServerDb.html", "ConvertServerDb.html",
                              "ConvertServerDb.html", "NBPTables.html", "NBPTables.html"}));
}

// A failed table creation shows the server's text in the scrollable
// message with its help page, then the vendor dialog ends Rejected; the
// chosen vendor is written into the location either way.
TEST_F(KHServDbDialogsTest, AFailedTableCreationShowsTheScrollableMessage) {
    CServerDbLocation location;
    location.m_nType = CServerDbLocation::kODBC;
    // The vendor starts as SQL Server so that the change to PostgreSQL can be seen in the location
    // afterwards.
    location.m_nVendor = CServerDbLocation::kVendorSQLServer;
    CNBScriptedModalRunner runner;
    std::string message;
    runner.Queue([&](QDialog& dialog) {
        auto* combo = Find<QComboBox>(dialog, "m_pVendorTypeCombo");
        EXPECT_EQ(ComboTexts(combo),
                  (std::vector<std::string>{"Oracle", "Microsoft SQL Server", "PostgreSQL"}));
        EXPECT_EQ(combo->currentText(), "Microsoft SQL Server");
        // Index 2 is PostgreSQL in the list checked above. No activated signal is sent here, so
        // the chosen vendor must not depend on that signal.
        combo->setCurrentIndex(2);
        Click(dialog, "m_pOKBtn");
    });
    // This callback runs while the OK click of the first one is still in progress, as the failure
    // message is a modal dialog opened from there.
    runner.Queue([&](QDialog& failure) {
        message = Find<QTextEdit>(failure, "m_pEdit")->toPlainText().toStdString();
        // Help comes first because OK closes the message.
        Click(failure, "m_pHelpBtn");
        Click(failure, "m_pOKBtn");
    });
    CKHChooseRDBMSVendorDlg vendor(nullptr);
    vendor.Setup(&m_doc, &location, true);
    EXPECT_EQ(vendor.exec(), QDialog::Rejected);
    EXPECT_EQ(runner.Titles(), (std::vector<std::string>{"Choose RDBMS Vendor",
                                                         "Server Database Table Creation Failed"}));
    EXPECT_EQ(message, m_doc.GetComms()->GetLastErrorText().GetText());
    EXPECT_FALSE(message.empty());
    EXPECT_EQ(m_desktop.m_helpTopics, std::vector<QString>{"CreateRDBMS.html"});
    EXPECT_EQ(location.m_nVendor, CServerDbLocation::kVendorPostgreSQL);
    // The failure is shown in a dialog of its own, which the runner sees, and so the message box
    // recorder stays empty.
    EXPECT_TRUE(m_boxes.Boxes().empty());
}

}  // namespace kh_serv_db_dlgs_test

// The server-database location dialog and the connection test against the
// account server as make run starts it, with an empty PostgreSQL database
// of the test cluster as the relational place (its data source is in the
// servers' environment, so the database is made before they start).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>

#include "accountserver/admin/kh_config_serv_db_dlg.h"
#include "accountserver/admin/kh_conv_serv_db_dest_dlg.h"
#include "accountserver/admin/kh_server_options_dlg.h"
#include "accountserver/protocol/kh_options_edit_obj.h"
#include "common/string_list.h"
#include "model/serverdb/db_support_options.h"
#include "model/serverdb/server_db_location.h"
#include "tests/keyholmadmin/kh_admin_suite.h"
#include "tests/support/pg_test_database.h"

namespace kh_serv_db_test {

template <class T>
T* Find(QWidget& dialog, const char* name) {
    T* widget = dialog.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
}

void Click(QWidget& dialog, const char* name) {
    Find<QPushButton>(dialog, name)->click();
}

class KHServDbTest : public NBKeyholmAdminSuite {
protected:
    static void SetUpTestSuite() {
        s_pDatabase = new NBPgTestDatabase;
        NBKeyholmAdminSuite::SetUpTestSuite();
    }
    static void TearDownTestSuite() {
        NBKeyholmAdminSuite::TearDownTestSuite();
        delete s_pDatabase;
        s_pDatabase = nullptr;
    }
    void SetUp() override {
        NBKeyholmAdminSuite::SetUp();
        ASSERT_TRUE(s_pDatabase->Ok()) << s_pDatabase->Error();
        ASSERT_TRUE(LogOnAsAdministrator());
        ASSERT_TRUE(Comms().GetServerDbLocation(m_location, m_dataSources, m_support))
            << Comms().GetLastErrorText().GetText();
    }

    // The ODBC page filled with the database's data source and the password.
    static void TypeODBC(QDialog& dialog, const std::string& password) {
        auto* types = Find<QComboBox>(dialog, "m_pDbTypeCombo");
        const int odbc = types->findText(QStringLiteral("ODBC"));
        ASSERT_GE(odbc, 0);
        types->setCurrentIndex(odbc);
        emit types->activated(odbc);
        Find<QComboBox>(dialog, "m_pDSNEdit")
            ->setCurrentText(QString::fromStdString(s_pDatabase->DataSource()));
        Find<QLineEdit>(dialog, "m_pUsernameEdit")
            ->setText(QString::fromStdString(s_pDatabase->User()));
        Find<QLineEdit>(dialog, "m_pPasswordEdit")->setText(QString::fromStdString(password));
    }

    static inline NBPgTestDatabase* s_pDatabase = nullptr;
    CServerDbLocation m_location;
    CNBStringList m_dataSources;
    CConfigDbSupportOptions m_support{false};
};

// Change in the options (mode 0): the empty database has no tables (2102
// code 2), the vendor dialog offers PostgreSQL and has them made; the
// location comes back. Saved in mode 1 (2107), it is the configured one,
// pending a restart.
TEST_F(KHServDbTest, ChangingToAnEmptyPostgresDatabaseMakesItsTablesAndSavesIt) {
    EXPECT_EQ(m_location.m_nType, CServerDbLocation::kNative);
    std::vector<std::string> vendors;
    CNBScriptedModalRunner runner;
    runner.Queue([&](QDialog& change) {
        TypeODBC(change, s_pDatabase->Password());
        Click(change, "m_pOKBtn");
    });
    runner.Queue([&](QDialog& vendor) {
        auto* combo = Find<QComboBox>(vendor, "m_pVendorTypeCombo");
        for (int i = 0; i < combo->count(); ++i) {
            vendors.push_back(combo->itemText(i).toStdString());
        }
        combo->setCurrentIndex(combo->findText(QStringLiteral("PostgreSQL")));
        Click(vendor, "m_pOKBtn");
    });
    CKHConfigServDbDlg change(nullptr);
    change.Setup(&Doc(), &m_dataSources, &m_location, &m_support, 0);
    ASSERT_EQ(change.exec(), QDialog::Accepted) << ::testing::PrintToString(Boxes().Texts());
    EXPECT_EQ(runner.Titles(),
              (std::vector<std::string>{"Keyholm Database Configuration", "Choose RDBMS Vendor"}));
    EXPECT_EQ(vendors, (std::vector<std::string>{"Oracle", "Microsoft SQL Server", "PostgreSQL"}));
    ASSERT_EQ(Boxes().Boxes().size(), 1u);
    EXPECT_EQ(Boxes().Boxes()[0].text, "The server database tables were created successfully.");
    EXPECT_EQ(Boxes().Boxes()[0].caption, "Success");
    EXPECT_EQ(s_pDatabase->Query("SELECT COUNT(*) FROM KHUSER"), "1");
    const CServerDbLocation& chosen = change.GetLocation();
    EXPECT_EQ(chosen.m_nType, CServerDbLocation::kODBC);
    EXPECT_EQ(chosen.m_nVendor, CServerDbLocation::kVendorPostgreSQL);
    EXPECT_EQ(chosen.m_strDataSource.GetText(), s_pDatabase->DataSource());
    // Mode 0 only hands the location back: the native one is still configured.
    {
        CServerDbLocation configured;
        CNBStringList sources;
        CConfigDbSupportOptions support(false);
        ASSERT_TRUE(Comms().GetServerDbLocation(configured, sources, support));
        EXPECT_EQ(configured.m_nType, CServerDbLocation::kNative);
    }

    Boxes().Clear();
    CServerDbLocation toSave;
    ASSERT_TRUE(chosen.CopyTo(toSave));
    runner.Queue([&](QDialog& save) {
        // The fields show what is saved.
        EXPECT_EQ(Find<QComboBox>(save, "m_pDSNEdit")->currentText().toStdString(),
                  s_pDatabase->DataSource());
        Click(save, "m_pOKBtn");
    });
    CKHConfigServDbDlg save(nullptr);
    save.Setup(&Doc(), &m_dataSources, &toSave, &m_support, 1);
    ASSERT_EQ(save.exec(), QDialog::Accepted) << ::testing::PrintToString(Boxes().Texts());
    ASSERT_EQ(Boxes().Boxes().size(), 1u);
    EXPECT_EQ(Boxes().Boxes()[0].text,
              "The server database location has been successfully changed and will take effect "
              "when the server is restarted.");
    EXPECT_EQ(Boxes().Boxes()[0].caption, "Note");
    CServerDbLocation configured;
    CNBStringList sources;
    CConfigDbSupportOptions support(false);
    ASSERT_TRUE(Comms().GetServerDbLocation(configured, sources, support));
    EXPECT_EQ(configured.m_nType, CServerDbLocation::kODBC);
    EXPECT_EQ(configured.m_strDataSource.GetText(), s_pDatabase->DataSource());
    EXPECT_STREQ(configured.m_strPassword.GetText(), "********");
    EXPECT_EQ(s_pDatabase->Query("SELECT COUNT(*) FROM KHUSER"), "1") << "no second Administrator";

    // Another account server's mark in the database: asked before it is
    // taken; No keeps the dialog open, Yes checks again without the mark.
    ASSERT_TRUE(s_pDatabase->Exec(
        "UPDATE SERVERID SET ServUUID = '{00000000-0000-0000-0000-000000000001}'"));
    Boxes().Clear();
    Boxes().QueueAnswer(1);
    Boxes().QueueAnswer(0);
    bool openAfterNo = false;
    runner.Queue([&](QDialog& change) {
        TypeODBC(change, s_pDatabase->Password());
        Click(change, "m_pOKBtn");
        openAfterNo = change.isVisible();
        Click(change, "m_pOKBtn");
    });
    CKHConfigServDbDlg inUse(nullptr);
    inUse.Setup(&Doc(), &m_dataSources, &m_location, &m_support, 0);
    EXPECT_EQ(inUse.exec(), QDialog::Accepted) << ::testing::PrintToString(Boxes().Texts());
    EXPECT_TRUE(openAfterNo);
    const std::string question =
        "The server database is configured for use by another keyholm.\r\nReconfiguring a "
        "server database that is in use may have unintended consequences.\r\n\r\nAre you sure "
        "you want to reconfigure the server database?";
    EXPECT_EQ(Boxes().Texts(), (std::vector<std::string>{question, question}));
    for (const auto& box : Boxes().Boxes()) {
        EXPECT_EQ(box.caption, "Warning");
        EXPECT_EQ(box.defaultIndex, 1) << "No is the default";
    }
    EXPECT_EQ(runner.LeftOpen(), 0);
}

// Change from the options to an empty database, then OK: the restart
// question, and Yes stores the location pending, the native one in use.
TEST_F(KHServDbTest, OkAfterAChangeInTheOptionsAsksToRestartAndStoresItPending) {
    CKHOptionsEditObj found;
    CNBStringList sources;
    ASSERT_TRUE(Comms().GetKHOptionsEditObj(found, sources));
    const std::string tablesQuery =
        "SELECT string_agg(tablename, ',') FROM pg_tables WHERE schemaname = 'public'";
    const std::string tables = s_pDatabase->Query(tablesQuery);
    // The suite's account server and database are shared: its configured
    // location goes back as it was found, and the database empty if it was.
    struct Restore {
        CKHAdminComms& comms;
        const CKHOptionsEditObj& found;
        bool empty;
        const std::string& query;
        ~Restore() {
            EXPECT_TRUE(comms.SaveKHOptionsEditObj(found)) << comms.GetLastErrorText().GetText();
            const std::string made = empty ? s_pDatabase->Query(query) : std::string();
            if (!made.empty()) {
                EXPECT_TRUE(s_pDatabase->Exec("DROP TABLE " + made + " CASCADE"));
            }
        }
    } restore{Comms(), found, tables.empty(), tablesQuery};
    {
        CKHOptionsEditObj inUse;
        ASSERT_TRUE(Comms().GetKHOptionsEditObj(inUse, sources));
        ASSERT_TRUE(inUse.m_currentLocation.CopyTo(inUse.m_configuredLocation));
        ASSERT_TRUE(Comms().SaveKHOptionsEditObj(inUse)) << Comms().GetLastErrorText().GetText();
    }
    if (!tables.empty()) {
        ASSERT_TRUE(s_pDatabase->Exec("DROP TABLE " + tables + " CASCADE"));
    }

    CNBScriptedModalRunner runner;
    runner.Queue([](QDialog& options) {
        Click(options, "m_pChangeBtn");
        Click(options, "m_buttonOk");
    });
    runner.Queue([](QDialog& change) {
        TypeODBC(change, s_pDatabase->Password());
        Click(change, "m_pOKBtn");
    });
    runner.Queue([](QDialog& vendor) {
        auto* combo = Find<QComboBox>(vendor, "m_pVendorTypeCombo");
        combo->setCurrentIndex(combo->findText(QStringLiteral("PostgreSQL")));
        Click(vendor, "m_pOKBtn");
    });
    Boxes().QueueAnswer(0);
    Boxes().QueueAnswer(0);
    CKHServerOptionsDlg options(nullptr, &Doc(), 2);
    ASSERT_TRUE(options.IsLoaded());
    EXPECT_EQ(options.exec(), QDialog::Accepted) << ::testing::PrintToString(Boxes().Texts());
    EXPECT_EQ(runner.Titles(),
              (std::vector<std::string>{"Server Options", "Keyholm Database Configuration",
                                        "Choose RDBMS Vendor"}));
    ASSERT_EQ(Boxes().Boxes().size(), 2u) << ::testing::PrintToString(Boxes().Texts());
    EXPECT_EQ(Boxes().Boxes()[0].text, "The server database tables were created successfully.");
    EXPECT_EQ(Boxes().Boxes()[1].caption, "Warning");
    EXPECT_EQ(Boxes().Boxes()[1].buttons, (std::vector<std::string>{"Yes", "No"}));

    CKHOptionsEditObj stored;
    ASSERT_TRUE(Comms().GetKHOptionsEditObj(stored, sources));
    EXPECT_EQ(stored.m_configuredLocation.m_nType, CServerDbLocation::kODBC);
    EXPECT_EQ(stored.m_configuredLocation.m_strDataSource.GetText(), s_pDatabase->DataSource());
    EXPECT_EQ(stored.m_currentLocation.m_nType, CServerDbLocation::kNative);
    EXPECT_EQ(runner.LeftOpen(), 0);
}

// Test sends the typed connection; the account server's report is shown as
// it came, a failed connection being no failure of the dialog.
TEST_F(KHServDbTest, TestShowsTheAccountServersReport) {
    struct Case {
        const char* name;
        std::string password;
        bool connects;
    };
    const Case cases[] = {{"wrong password", "not-the-password", false},
                          {"right password", s_pDatabase->Password(), true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Boxes().Clear();
        std::string report;
        bool readOnly = false;
        CNBScriptedModalRunner runner;
        runner.Queue([&](QDialog& change) {
            TypeODBC(change, c.password);
            Click(change, "m_pTestBtn");
            change.done(2);
        });
        runner.Queue([&](QDialog& test) {
            auto* result = Find<QTextEdit>(test, "m_editResult");
            report = result->toPlainText().toStdString();
            readOnly = result->isReadOnly();
            Click(test, "m_buttonClose");
        });
        CKHConfigServDbDlg change(nullptr);
        change.Setup(&Doc(), &m_dataSources, &m_location, &m_support, 0);
        change.exec();
        EXPECT_TRUE(Boxes().Boxes().empty()) << ::testing::PrintToString(Boxes().Texts());
        EXPECT_TRUE(readOnly);
        EXPECT_FALSE(report.empty());
        EXPECT_EQ(report.find("The RDBMS connection failed.") == std::string::npos, c.connects)
            << report;
        EXPECT_EQ(report.find('\r'), std::string::npos);
        EXPECT_EQ(runner.LeftOpen(), 0);
    }
}

// A location the account server cannot use: its reason under "Data
// Validation Error", the dialog open in either mode, nothing saved.
TEST_F(KHServDbTest, ALocationTheServerCannotUseIsRefusedWithItsReason) {
    for (const uint8_t mode : {0, 1}) {
        SCOPED_TRACE(int(mode));
        Boxes().Clear();
        bool openAfter = false;
        CNBScriptedModalRunner runner;
        runner.Queue([&](QDialog& change) {
            TypeODBC(change, "not-the-password");
            Click(change, "m_pOKBtn");
            openAfter = change.isVisible();
            change.done(2);
        });
        CKHConfigServDbDlg change(nullptr);
        change.Setup(&Doc(), &m_dataSources, &m_location, &m_support, mode);
        change.exec();
        EXPECT_TRUE(openAfter);
        EXPECT_EQ(runner.Titles().size(), 1u) << "no vendor dialog";
        ASSERT_EQ(Boxes().Boxes().size(), 1u);
        EXPECT_EQ(Boxes().Boxes()[0].caption, "Data Validation Error");
        EXPECT_EQ(Boxes().Boxes()[0].text.rfind(
                      "There is a problem with the server database configuration.\r\n", 0),
                  0u)
            << Boxes().Boxes()[0].text;
    }
}

// A destination the account server refuses: its reason in an "Error" box
// after the confirmation, the destination dialog open, nothing to end.
TEST_F(KHServDbTest, ARefusedConversionStartKeepsTheDestinationOpen) {
    bool openAfter = false;
    CNBScriptedModalRunner runner;
    runner.Queue([&](QDialog& destination) {
        TypeODBC(destination, "not-the-password");
        Click(destination, "m_pOKBtn");
        openAfter = destination.isVisible();
        destination.done(2);
    });
    runner.Queue([](QDialog& confirm) {
        if (auto* yes = confirm.findChild<QPushButton*>(QStringLiteral("m_buttonYes"))) {
            yes->click();
        } else {
            confirm.accept();
        }
    });
    CKHConvServDbDestDlg convert(nullptr);
    convert.Setup(&Doc(), &m_dataSources, &m_location, &m_support);
    convert.exec();
    EXPECT_TRUE(openAfter);
    EXPECT_EQ(runner.Titles().size(), 2u) << "no status dialog";
    ASSERT_EQ(Boxes().Boxes().size(), 1u);
    EXPECT_EQ(Boxes().Boxes()[0].caption, "Error");
    EXPECT_FALSE(Boxes().Boxes()[0].text.empty());
    EXPECT_EQ(Boxes().Boxes()[0].text, Comms().GetLastErrorText().GetText());
    EXPECT_FALSE(Doc().MustEnd());
    EXPECT_EQ(runner.LeftOpen(), 0);
}

// A destination without the account tables (2108 code 2): the vendor
// dialog makes them without the default records, and the start is sent
// again and followed.
TEST_F(KHServDbTest, ADestinationWithoutTablesGetsThemAndTheConversionStarts) {
    const std::string tables = s_pDatabase->Query(
        "SELECT string_agg(tablename, ',') FROM pg_tables WHERE schemaname = 'public'");
    if (!tables.empty()) {
        ASSERT_TRUE(s_pDatabase->Exec("DROP TABLE " + tables + " CASCADE"));
    }
    std::vector<std::string> titles;
    CNBScriptedModalRunner runner;
    runner.Queue([&](QDialog& destination) {
        TypeODBC(destination, s_pDatabase->Password());
        Click(destination, "m_pOKBtn");
    });
    runner.Queue([](QDialog& confirm) {
        if (auto* yes = confirm.findChild<QPushButton*>(QStringLiteral("m_buttonYes"))) {
            yes->click();
        } else {
            confirm.accept();
        }
    });
    runner.Queue([](QDialog& vendor) {
        auto* combo = Find<QComboBox>(vendor, "m_pVendorTypeCombo");
        combo->setCurrentIndex(combo->findText(QStringLiteral("PostgreSQL")));
        Click(vendor, "m_pOKBtn");
    });
    // The status dialog is left to its runner: closed as cancelled.
    CKHConvServDbDestDlg convert(nullptr);
    convert.Setup(&Doc(), &m_dataSources, &m_location, &m_support);
    EXPECT_EQ(convert.exec(), QDialog::Rejected);
    // The fourth dialog is the status: only a second start that succeeded opens it.
    ASSERT_EQ(runner.Titles().size(), 4u) << ::testing::PrintToString(Boxes().Texts());
    EXPECT_EQ(runner.Titles()[2], "Choose RDBMS Vendor");
    EXPECT_EQ(Boxes().Texts(),
              std::vector<std::string>{"The server database tables were created successfully."});
    EXPECT_FALSE(Doc().MustEnd());
}

}  // namespace kh_serv_db_test

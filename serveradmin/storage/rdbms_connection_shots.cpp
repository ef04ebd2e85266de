// Screenshots of the connection dialog for an ODBC connection with the
// gallery's data-source names, of the edit form that only changes the pool
// sizes, and of Test Connection after a test, with the lines the server
// writes for a connection that works.

#include <memory>

#include "client/gallery/shot_registry.h"
#include "common/string_list.h"
#include "serveradmin/gallery/admin_shot_logon.h"
#include "serveradmin/storage/rdbms_connection_dlg.h"
#include "serveradmin/storage/test_connection_dlg.h"

namespace nb_rdbms_connection_shots {

void FillSample(CNBDbRDBMSConnection& connection) {
    connection.m_nType = CNBDbRDBMSConnection::kStoredODBC;
    connection.m_strDataSource = "NimbraProjects";
    connection.m_strUserName = "nimbra";
    // The edit masks its text, so just the number of characters shows in the picture.
    connection.m_strPassword = "********";
    connection.m_nMinConnections = 2;
    connection.m_nMaxConnections = 50;
}

// Built on first use and kept until the program ends, because a dialog stores the pointer and uses
// it after the function that set it may have returned.
const CNBStringList& SampleDataSources() {
    static CNBStringList* sources = [] {
        auto* made = new CNBStringList;
        made->AddText("NimbraProjects");
        made->AddText("NimbraServerDb");
        made->AddText("Reporting");
        return made;
    }();
    return *sources;
}

NBShotWidget AddOdbcShot() {
    auto add = std::make_unique<CAddRDBMSConnection>(nullptr);
    // A local record is enough, since SetConnection copies it into the dialog.
    CNBDbRDBMSConnection connection;
    FillSample(connection);
    add->SetConnection(connection);
    add->SetDataSources(&SampleDataSources());
    add->SetServerOSType(4);
    // Fills the controls without the modal loop that DoModal would start. It comes after the
    // setters, whose values it reads.
    add->Prepare();
    return NBShotWidget(std::move(add));
}

NBShotWidget EditPoolOnlyShot() {
    auto edit = std::make_unique<CEditRDBMSConnection>(nullptr);
    CNBDbRDBMSConnection connection;
    FillSample(connection);
    edit->SetConnection(connection);
    edit->SetDataSources(&SampleDataSources());
    edit->SetServerOSType(4);
    // Must precede Prepare, which is where the identity controls get disabled.
    edit->SetPoolSizesOnly(true);
    edit->Prepare();
    return NBShotWidget(std::move(edit));
}

NBShotWidget TestResultShot() {
    CNBDbRDBMSConnection connection;
    FillSample(connection);
    auto test = std::make_unique<CTestConnectionStatusProgressDialog>(nullptr, connection);
    test->SetTexts(CTestConnectionStatusProgressDialog::kCaption,
                   CTestConnectionStatusProgressDialog::kGroupCaption,
                   CTestConnectionStatusProgressDialog::kFirstText);
    // The texts are put in by hand, so the picture needs no server and is the same each time.
    test->AppendText(CTestConnectionStatusProgressDialog::kFirstText);
    test->AppendText("The RDBMS connection was successful.\r\n");
    return NBShotWidget(std::move(test));
}

// Each registrar takes the function and not a finished widget: these objects are constructed
// during static initialization, when no QApplication exists and a QWidget cannot be created.
const NBShotRegistrar kAdd(kAdminShotArea, "CAddRDBMSConnection", "odbc", AddOdbcShot);
const NBShotRegistrar kEdit(kAdminShotArea, "CEditRDBMSConnection", "pool-only", EditPoolOnlyShot);
const NBShotRegistrar kTest(kAdminShotArea, "CTestConnectionStatusProgressDialog", "result",
                            TestResultShot);

}  // namespace nb_rdbms_connection_shots

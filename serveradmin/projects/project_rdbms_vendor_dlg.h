#pragma once
// CProjectRDBMSVendorDlg: asked when a connection's database holds no
// project tables, so that the server can make them for the chosen vendor.
// NBCreateProjectTables is the one road to those tables: the Projects window
// and the project destination both take it.
//
//     if (!NBCreateProjectTables(this, connection)) {
//         return false;  // cancelled, or the failure was shown
//     }

#include <cstdint>

#include <QDialog>

class CNBDbRDBMSConnection;
class CNBDropdownDataMenu;
class QKeyEvent;

class CProjectRDBMSVendorDlg : public QDialog {
    Q_OBJECT

public:
    static constexpr int32_t kIdText = 1336;
    static constexpr int32_t kIdQuestion = 1001;
    static constexpr int32_t kIdIcon = 1002;
    static constexpr int32_t kIdVendorList = 1251;
    static constexpr int32_t kIdOk = 1;
    static constexpr int32_t kIdCancel = 2;
    static constexpr int32_t kIdHelp = 9;
    static constexpr char kCaption[] = "Choose RDBMS Vendor";
    static constexpr char kText[] =
        "The selected connection does not contain any Nimbra Pro tables. To achieve optimal "
        "performance we recommend\nthat you manually create the tables according to the "
        "guidelines in the Installing Nimbra Pro .pdf document. If you\ndo not want to manually "
        "create the tables the Nimbra Pro server can create the tables for you.\n\nClick OK if "
        "you want Nimbra Pro to create the tables or click Cancel to manually create the tables.";
    static constexpr char kQuestion[] =
        "What type of RDBMS vendor is the connection configured for?";
    static constexpr char kSelectVendor[] = "Select a vendor type from the drop-down box.";
    static constexpr char kHelpPage[] = "RDBMSTables.html";

    explicit CProjectRDBMSVendorDlg(QWidget* parent);

    // 1 OK (a vendor chosen), 2 Cancel.
    int32_t DoModal();
    // 0 until OK; then 1 Oracle, 2 Microsoft SQL Server, 3 PostgreSQL.
    int32_t GetVendor() const { return m_nVendor; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void OnInitDialog();
    void OnOK();

    CNBDropdownDataMenu* m_pVendorList = nullptr;
    int32_t m_nVendor = 0;
};

// Asks for the vendor, then has the server make the project tables in the
// connection's database. False when cancelled or refused; a refusal is shown
// in "Error Creating Tables".
bool NBCreateProjectTables(QWidget* parent, const CNBDbRDBMSConnection& connection);

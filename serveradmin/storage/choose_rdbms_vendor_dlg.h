#pragma once
// CChooseRDBMSVendorDlg: offered when an RDBMS location holds no server
// database tables; OK asks the issue server to create them (314) for the
// chosen vendor. An Oracle location asks no vendor question.
//
//     CChooseRDBMSVendorDlg tables(this);
//     tables.SetLocation(&location, 1);
//     if (tables.DoModal() == kIdOk) { ... the tables exist ... }

#include <cstdint>

#include <QDialog>

class CNBButton;
class CNBDropdownDataMenu;
class CNBStatic;
class CServerDbLocation;

class CChooseRDBMSVendorDlg : public QDialog {
    Q_OBJECT

public:
    static constexpr int32_t kIdText = 1338;
    static constexpr int32_t kIdQuestion = 1337;
    static constexpr int32_t kIdVendorList = 1251;
    static constexpr int32_t kIdOk = 1;
    static constexpr int32_t kIdCancel = 2;
    static constexpr int32_t kIdHelp = 9;
    static constexpr char kCaption[] = "Database Table Creation";
    static constexpr char kTextLine[] =
        "The selected server database does not contain any Nimbra Pro tables. The Nimbra Pro "
        "server can create the required server database tables. ";
    static constexpr char kQuestionLine[] =
        "What type of RDBMS vendor is the connection configured for?";
    static constexpr char kCreated[] = "The server database tables were created successfully.";
    static constexpr char kFailedCaption[] = "Server Database Table Creation Failed";
    static constexpr char kHelpPage[] = "RDBMSTables.html";

    explicit CChooseRDBMSVendorDlg(QWidget* parent);

    // useLastChecked goes to the server: in a location session 1 builds the
    // tables for the location the last check (313) saw, 0 for the location
    // in use (the conversion's destination is sent in both cases).
    void SetLocation(CServerDbLocation* location, int32_t useLastChecked = 1);
    // 1 when the tables were created; 2 after Cancel or a failed creation;
    // 3 without a location (nothing shown).
    int32_t DoModal();

    CNBDropdownDataMenu* GetVendorList() const { return m_pVendors; }

    // What DoModal does before it shows the dialog (the gallery shows it
    // itself).
    void InitDialog();

protected:
    void accept() override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool CreateTables();

    CServerDbLocation* m_pLocation = nullptr;
    int32_t m_nUseLastChecked = 1;
    CNBStatic* m_pQuestion = nullptr;
    CNBDropdownDataMenu* m_pVendors = nullptr;
    CNBButton* m_pOk = nullptr;
    CNBButton* m_pCancel = nullptr;
    CNBButton* m_pHelp = nullptr;
    int32_t m_nVendorListBottom = 0;
    int32_t m_nTextBottom = 0;
};

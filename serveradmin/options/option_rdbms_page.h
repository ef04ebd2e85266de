#pragma once
// "RDBMS Connections": the RDBMS connections projects can be stored in. Add,
// Edit and Delete change the sheet's list only (the sheet's OK sends it);
// they keep the connections unique, away from the server database's own
// RDBMS, and unchanged while projects depend on them.
//
//     auto* page = new CRDBMSConnections(sheet);   // controls built on first show
//     page->EnsureCreated();

#include <cstdint>
#include <memory>

#include "model/serverdb/db_project.h"
#include "model/serverdb/rdbms_connection.h"
#include "serveradmin/options/option_dlg.h"

class CCustomListCtrl;
class CNBButton;
class CNBWarnStatic;

class CRDBMSConnections : public COptionDlgPropertyPage {
    Q_OBJECT

public:
    enum : int32_t {
        kIdIntro = 1206,
        kIdList = 1208,
        kIdAdd = 1195,
        kIdEdit = 1198,
        kIdDelete = 1210,
        kIdNote = 1339,
    };
    static constexpr char kTitle[] = "RDBMS Connections";
    static constexpr char kHelpPage[] = "ConfigureRDBMS.html";
    static constexpr char kIntro[] =
        "The Nimbra Pro native format uses an Xbase database type by default.  Nimbra Pro "
        "projects can be hosted on RDBMS-based databases.\nYou must define the RDBMS database "
        "connection information.";
    static constexpr char kCreateFailed[] =
        "An error occurred creating the RDBMS connection object. Please try again.";
    static constexpr char kSameAsServerDb[] =
        "The server database is already configured to use the specified connection "
        "information.  You cannot create an RDBMS connection to the same RDBMS as the server "
        "database.";
    static constexpr char kNotUnique[] =
        "An RDBMS connection already exists with the specified connection information.\nRDBMS "
        "connections must be unique.";
    static constexpr char kActiveProjectsQuestion[] =
        "Active projects are using the selected RDBMS connection. You must inactivate\nthe "
        "projects if you want to edit the connection information. Do you want to\nedit the "
        "minimum/maximum number of connections?";
    static constexpr char kInactiveInUseQuestion[] =
        "The selected RDBMS connection is in use by one or more inactive projects that\nstill "
        "have users logged into them. These users must be logged out if you want\nto edit the "
        "connection information. Do you want to edit the minimum/maximum\nnumber of "
        "connections?";
    static constexpr char kDeleteQuestion[] = "Are you sure you want to delete the connection?";
    static constexpr char kInUse[] =
        "The selected RDBMS connection is in use by one or more projects and cannot be deleted.";

    explicit CRDBMSConnections(COptionDlg& sheet);
    ~CRDBMSConnections() override;

    // 82: the server's projects replace the ones fetched before; a failure
    // is shown.
    bool FetchProjectList();
    const CNBDbProjectList* GetProjectList() const { return m_pProjects.get(); }

    // The live connection a row shows (rows follow the list's live
    // connections in order), or null.
    CNBDbRDBMSConnection* ConnectionOfRow(int32_t row) const;

    // What the Add dialog's OK leads to: the refusal text for a connection
    // the list may not take, or null.
    const char* RefusalOfNew(const CNBDbRDBMSConnection& entered) const;
    // A copy of the entries joins the list and gets its row, or is refused
    // or could not be made (each shown why).
    enum class ENewConnection { kTaken, kRefused, kNotMade };
    ENewConnection TakeNewConnection(const CNBDbRDBMSConnection& entered);
    // Before editing a stored connection: whether to edit at all, and
    // whether only the pool limits may change (projects depend on it).
    bool MayEdit(const CNBDbRDBMSConnection& connection, bool& poolSizesOnly);
    // The Edit dialog's values into the connection unless another has the
    // same data source (then it is restored and the refusal shown).
    bool TakeEditedConnection(CNBDbRDBMSConnection& connection,
                              const CNBDbRDBMSConnection& entered);

    void OnAdd();
    void OnEdit();
    void OnDelete();

protected:
    void CreateControls() override;

private:
    void FillList();
    void ShowRow(int32_t row, const CNBDbRDBMSConnection& connection);
    void UpdateButtons();
    bool IsDuplicate(const CNBDbRDBMSConnection& connection) const;

    std::unique_ptr<CNBDbProjectList> m_pProjects;
    CCustomListCtrl* m_pList = nullptr;
    CNBButton* m_pEdit = nullptr;
    CNBButton* m_pDelete = nullptr;
    CNBWarnStatic* m_pNote = nullptr;
};

#pragma once
// "Server Database": where the issue server keeps its server database, the
// location configured for its next start (Change), a test of an ODBC
// location, and the conversion of the server database into another storage
// type, which runs at once. Only the sheet's configured location changes
// here; the sheet sends it with OK.
//
//     auto* page = new COptionServerDB(sheet);   // controls built on first show
//     page->EnsureCreated();

#include <cstdint>

#include "serveradmin/options/option_dlg.h"

class CNBButton;
class CNBWarnStatic;
class QLabel;
class QWidget;

// The location line: set whole and shortened in the middle of a path when
// it is wider than its control (the full text is the control's tip).
void SetLocationText(QWidget& dialog, int32_t controlId, const char* text);

class COptionServerDB : public COptionDlgPropertyPage {
    Q_OBJECT

public:
    enum : int32_t {
        kIdTypeName = 1202,
        kIdLocation = 1203,
        kIdUserLabel = 1204,
        kIdTest = 1205,
        kIdChange = 1195,
        kIdConvert = 1198,
        kIdNote = 1249,
        kIdUserName = 1253,
        kIdIntro = 1348,
    };
    static constexpr char kTitle[] = "Server Database";
    static constexpr char kHelpPage[] = "ConfigServerDb.html";
    static constexpr char kIntro[] =
        "Each Nimbra Pro server stores its settings in a server database. You can configure the "
        "server database location or convert the database to a different type. Note that "
        "projects cannot be stored in the same RDBMS where a server database is located.";
    static constexpr char kDirectoryPrefix[] = "Database Directory: ";
    static constexpr char kDataSourcePrefix[] = "Data Source/Service Name:  ";
    static constexpr char kUserLabel[] = "                           Username:  ";

    explicit COptionServerDB(COptionDlg& sheet);
    ~COptionServerDB() override;

    // The configured location's type, line, user and Test button.
    void ShowLocation();
    // The note while the configured location differs from the one in use.
    void ShowPendingNote();
    // After the location dialog's OK: the new location shown, its RDBMS
    // entries dropped when it is native, the note brought up to date.
    void TakeChangedLocation();

    void OnTest();
    void OnChange();
    void OnConvert();

protected:
    void CreateControls() override;

private:
    QLabel* m_pTypeName = nullptr;
    QLabel* m_pLocation = nullptr;
    QLabel* m_pUserLabel = nullptr;
    QLabel* m_pUserName = nullptr;
    CNBButton* m_pTest = nullptr;
    CNBWarnStatic* m_pNote = nullptr;
};

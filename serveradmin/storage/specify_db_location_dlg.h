#pragma once
// CSpecifyDbLocationDlg: points the issue server at another server database,
// which it uses from its next start. From the options sheet OK leaves the
// edited location for the sheet to save; opened at logon (the server has no
// usable server database) OK checks the location and saves it at once.
//
//     CSpecifyDbLocationDlg dialog(this);
//     dialog.SetLocation(&location);
//     dialog.SetDataSources(&dataSources);
//     dialog.SetServerOSType(osType);
//     if (dialog.DoModal() == kIdOk) { ... location edited ... }

#include <cstdint>

#include <QDialog>

#include "common/nb_string.h"
#include "common/req_buffer.h"
#include "serveradmin/storage/db_location_fields.h"

class CNBStringList;
class CServerDbLocation;

class CSpecifyDbLocationDlg : public QDialog {
    Q_OBJECT

public:
    static constexpr int32_t kIdIntro = 1250;
    static constexpr int32_t kIdOk = 1;
    static constexpr int32_t kIdCancel = 2;
    static constexpr int32_t kIdHelp = 9;
    static constexpr char kCaption[] = "Nimbra Pro Server Database Configuration";
    static constexpr char kIntro[] =
        "Select the Nimbra Pro server database type and enter the required information.";
    static constexpr char kSaved[] =
        "The server database location has been successfully changed and will take effect when "
        "the server is restarted.";
    static constexpr char kChangesMade[] =
        "Changes have been made.\r\nDo you want the changes to be saved?";
    static constexpr char kCancelAtLogon[] =
        "Are you sure you want to cancel? Users can only login if the server database is valid.";
    static constexpr char kHelpPage[] = "ChangeServerDb.html";
    // The server's answers to the check (313) that the dialog acts on.
    static constexpr int16_t kCheckTablesMissing = 2;
    static constexpr int16_t kCheckInUse = 3;

    explicit CSpecifyDbLocationDlg(QWidget* parent);

    // The caller's location, edited in place; its state now is what Cancel
    // restores and what changes are measured against.
    void SetLocation(CServerDbLocation* location);
    void SetDataSources(const CNBStringList* dataSources) { m_pDataSources = dataSources; }
    void SetServerOSType(int16_t osType) { m_nServerOSType = osType; }
    void SetOpenedAtLogon(bool atLogon) { m_bOpenedAtLogon = atLogon ? 1 : 0; }
    // 1 OK, 2 Cancel; 3 without a location (nothing shown).
    int32_t DoModal();

    // The check, its questions and the table creation; false keeps the
    // dialog open.
    bool ValidateAndConfirm();
    bool HasChanges(bool readFirst);
    bool NeedsCheck();
    // 313's result: 0 usable, 2 no tables, 3 used by another server, else a
    // failure whose text is in error.
    int16_t CheckOnServer(CNBString& error);
    bool SaveLocation();

    // After Yes to the in-use question: the next check and the save take the
    // location over.
    uint8_t GetForce() const { return m_bForce; }
    CServerDbLocationFields& GetFields() { return m_fields; }

    // What DoModal does before it shows the dialog (the gallery shows it
    // itself).
    void InitDialog();

protected:
    void accept() override;
    void reject() override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void ReadControls();
    // discarded: edits were thrown away, and a native location keeps no
    // RDBMS entries.
    void RestoreLocation(bool discarded);

    CServerDbLocation* m_pLocation = nullptr;
    CNBReqBuffer m_start;
    const CNBStringList* m_pDataSources = nullptr;
    int16_t m_nServerOSType = 0;
    int32_t m_bOpenedAtLogon = 0;
    uint8_t m_bForce = 0;
    CServerDbLocationFields m_fields;
};

#pragma once
// CConvServDbDestDlg: the first step of converting the live server database
// into other storage. It takes the destination, checks it (entries, no
// project connection to the same database, the administrator's go-ahead),
// starts the conversion on the server (319, creating the server tables in an
// empty RDBMS first) and follows it in CConvServDbStatusDlg, whose result it
// ends with. The caller has taken the server's administration lock (318);
// EndRequestSent says whether the status dialog already gave it back or
// kept the converted database (321); PollingAborted, that its polls failed
// and the lock is to be left to the logoff.
//
//     CConvServDbDestDlg wizard(sheet);
//     wizard.SetLocation(start);              // type and directory in use
//     wizard.SetDataSources(&sheet->m_dataSources);
//     wizard.SetProjectConnections(&sheet->m_connections);
//     wizard.SetServerOSType(sheet->m_nServerPlatform);
//     if (wizard.DoModal() == 2 && !wizard.EndRequestSent() && !wizard.PollingAborted()) {
//         /* 321, use 0 */
//     }

#include <cstdint>

#include <QDialog>

#include "common/req_buffer.h"
#include "model/serverdb/server_db_location.h"
#include "serveradmin/storage/db_location_fields.h"

class CNBDbRDBMSConnectionList;
class CNBStringList;

class CConvServDbDestDlg : public QDialog {
    Q_OBJECT

public:
    static constexpr char kCaption[] = "Nimbra Pro Server Database Conversion";
    static constexpr char kHelpPage[] = "ConvertServerDb.html";
    static constexpr char kIntro[] =
        "Select the Nimbra Pro server database type and enter the required information for the "
        "converted database.";
    static constexpr char kProjectConnectionClash[] =
        "The RDBMS connection information you have entered matches one of\nthe RDBMS "
        "connections that have been setup for projects.  If you\nwould like to use this RDBMS "
        "connection for your Nimbra Pro server\ndatabase, you must first delete the matching "
        "project RDBMS connection.";
    static constexpr char kBeginQuestion[] =
        "The Nimbra Pro server database will be converted. Users cannot login to the Nimbra Pro "
        "server \r\nduring the conversion process, which may take several minutes.\r\n\r\nBegin "
        "the conversion?";
    static constexpr char kChangesQuestion[] =
        "Changes have been made. Do you want the changes to be saved?";
    enum : int32_t { kIdIntro = 1250, kIdDirectory = 1319, kIdOk = 1, kIdCancel = 2, kIdHelp = 9 };

    // pollMs: the status dialog's poll period.
    explicit CConvServDbDestDlg(QWidget* parent, int32_t pollMs = 1000);

    // The caller fills the type and directory of the database in use.
    void SetLocation(const CServerDbLocation& location);
    void SetDataSources(const CNBStringList* dataSources) { m_pDataSources = dataSources; }
    void SetProjectConnections(const CNBDbRDBMSConnectionList* connections) {
        m_pConnections = connections;
    }
    void SetServerOSType(int16_t type) { m_nServerOSType = type; }

    // The controls filled, as the dialog shows them (screenshots, tests).
    void Prepare();
    // The status dialog's result once a conversion ran, else 2 (Cancel).
    int32_t DoModal();

    void OnOK();
    void OnCancel();
    void OnTest();
    // The controls into the location: the type, its name, host, port and
    // user trimmed, the password as typed.
    void ReadControls(CServerDbLocation& location) const { m_fields.ReadControls(location); }
    bool HasChanges(bool readFirst);
    // False for an RDBMS destination that reaches a project connection's
    // database, or when no project connections were given.
    bool IsNotProjectConnection(const CServerDbLocation& location) const;
    // 319 with the destination; false when it did not start (said).
    bool StartConversion();

    int32_t GetUsedConverted() const { return m_nUsedConverted; }
    const CServerDbLocation& GetDestination() const { return m_destination; }
    bool EndRequestSent() const { return m_bEndRequestSent; }
    // The status dialog stopped after failed polls: nothing may be sent.
    bool PollingAborted() const { return m_bPollingAborted; }

    // Escape and the close box.
    void reject() override { OnCancel(); }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void ApplySelectedType();

    CServerDbLocationFields m_fields;
    CServerDbLocation m_destination;
    CNBReqBuffer m_given;
    const CNBStringList* m_pDataSources = nullptr;
    const CNBDbRDBMSConnectionList* m_pConnections = nullptr;
    int16_t m_nServerOSType = 0;
    int32_t m_nPollMs;
    int32_t m_nUsedConverted = 0;
    bool m_bPrepared = false;
    bool m_bEndRequestSent = false;
    bool m_bPollingAborted = false;
};

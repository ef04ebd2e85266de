#pragma once
// Has the account server try an RDBMS connection and shows its report.
//
//     CNBDbRDBMSConnection connection;   // filled from the caller's fields
//     CKHTestRDBMSConnectionDlg test(doc, &connection, this);
//     test.exec();

#include "accountserver/admin/forms/kh_test_rdbms_connection.h"

class CKHAdminDoc;
class CNBDbRDBMSConnection;

class CKHTestRDBMSConnectionDlg : public TestRDBMSConnection {
    Q_OBJECT

public:
    // The connection is the caller's and must outlive the dialog; only a
    // copy travels.
    CKHTestRDBMSConnectionDlg(CKHAdminDoc* doc, CNBDbRDBMSConnection* connection, QWidget* parent);

    // The trial alone, its report appended; exec() runs it first.
    void RunTest();

public slots:
    // Runs the trial, then shows the dialog, also after a failed one.
    int exec() override;

private:
    CKHAdminDoc* m_pDoc;
    CNBDbRDBMSConnection* m_pConnection;
};

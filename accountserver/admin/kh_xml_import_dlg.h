#pragma once
// Reads global users from an XML file into the account server (request
// 2070), or only has the server check the file. What the server reported
// about a refused file opens in CKHXMLImportErrorDlg.
//
//     CKHXMLImportDlg dialog(doc, this);
//     dialog.exec();

#include "accountserver/admin/forms/kh_xml_import.h"

class CHVProgressDlg;
class CKHAdminDoc;
class CNBRequest;
class QKeyEvent;

// The import's progress dialog while an import dialog exists, else null:
// the progress callback gets nothing but the message.
extern CHVProgressDlg* g_pImportProgressDlg;

// The server's progress message during an import: "<done> <word> <all>"
// (all not 0) moves the bar, done kept within 0..all; any other text is the
// label. Repaints the dialog instead of processing events, as it runs
// inside the request.
void ReportImportProgress(CNBRequest* message);

class CKHXMLImportDlg : public KHXMLImport {
    Q_OBJECT

public:
    CKHXMLImportDlg(CKHAdminDoc* doc, QWidget* parent);
    ~CKHXMLImportDlg() override;

public slots:
    int exec() override;
    void accept() override;

protected slots:
    void slotBrowse();
    void slotValidate();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void InitDialog();
    // The server's report on the file in the message list.
    void ShowMessages();

    CKHAdminDoc* m_pDoc;
    CHVProgressDlg* m_pProgress = nullptr;
};

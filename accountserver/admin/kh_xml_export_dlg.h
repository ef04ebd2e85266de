#pragma once
// Writes the account server's global users to an XML file the person
// chooses (request 2069). The dialog closes accepted whatever came of it.
//
//     CKHXMLExportDlg dialog(doc, this);
//     dialog.exec();

#include "accountserver/admin/forms/kh_xml_export.h"

class CKHAdminDoc;
class QKeyEvent;

class CKHXMLExportDlg : public KHXMLExport {
    Q_OBJECT

public:
    CKHXMLExportDlg(CKHAdminDoc* doc, QWidget* parent);

public slots:
    int exec() override;
    void accept() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void InitDialog();

    CKHAdminDoc* m_pDoc;
};

#pragma once
// The warnings and errors the account server reported for an XML file,
// as plain text, with Save As to a text file.
//
//     CKHXMLImportErrorDlg messages(doc, NBToQString(comms.GetLastErrorText()), this);
//     messages.exec();

#include "accountserver/admin/forms/kh_xml_import_error.h"

class CKHAdminDoc;
class QKeyEvent;

class CKHXMLImportErrorDlg : public KHXMLImportError {
    Q_OBJECT

public:
    CKHXMLImportErrorDlg(CKHAdminDoc* doc, const QString& messages, QWidget* parent);

public slots:
    int exec() override;
    // Save As: closes only once the text is written.
    void accept() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void InitDialog();

    CKHAdminDoc* m_pDoc;
};

#pragma once
// Asked when a chosen RDBMS database holds no account tables: which
// product it is, so the account server creates its tables there.
//
//     CKHChooseRDBMSVendorDlg vendor(this);
//     vendor.Setup(doc, &location, true);
//     if (vendor.exec() == QDialog::Accepted) { ... the tables exist ... }

#include "accountserver/admin/forms/kh_choose_rdbms_vendor.h"
#include "common/dropdown_data.h"

class CKHAdminDoc;
class CServerDbLocation;
class QKeyEvent;

class CKHChooseRDBMSVendorDlg : public KHChooseRDBMSVendor {
    Q_OBJECT

public:
    explicit CKHChooseRDBMSVendorDlg(QWidget* parent);

    // The chosen vendor is written into the location. With purpose set the
    // account server also writes its default records.
    void Setup(CKHAdminDoc* doc, CServerDbLocation* location, bool purpose);
    // Fills the vendors and connects the buttons; exec() runs it first.
    // False without a document or location.
    bool Initialize();

public slots:
    // 0 at once without a document or location; Accepted once the tables
    // were made, Rejected after a failure.
    int exec() override;
    void accept() override;
    void slotHelpBtn();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    CKHAdminDoc* m_pDoc = nullptr;
    CServerDbLocation* m_pLocation = nullptr;
    CNBDropdownData m_vendorList;
    bool m_bPurpose = true;
};

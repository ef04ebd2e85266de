#pragma once
// Asks before a database conversion starts and whether the converted
// database is to be used afterwards. Yes stores the box's state in
// m_bUseNew and accepts; No rejects.
//
//     CKHConfirmServerDBConversionDlg confirm(this, true);
//     if (confirm.exec() == QDialog::Accepted) { start(confirm.GetUseConverted()); }

#include "accountserver/admin/forms/kh_conversion.h"

class CKHConfirmServerDBConversionDlg : public ConfirmServerDBConversion {
    Q_OBJECT

public:
    CKHConfirmServerDBConversionDlg(QWidget* parent, bool useConverted);

    // Whether the converted database is to be used; read after Accepted.
    bool GetUseConverted() const { return m_bUseNew; }

public slots:
    int exec() override;
    void accept() override;

private:
    bool m_bUseNew = false;
};

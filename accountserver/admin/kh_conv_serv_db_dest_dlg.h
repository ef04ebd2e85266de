#pragma once
// The destination of a conversion of the account server's database: typed,
// confirmed, the conversion started (the tables made first when they are
// missing) and followed to its end.
//
//     CKHConvServDbDestDlg convert(this);
//     convert.Setup(doc, &dataSources, &current, &supportOptions);
//     if (convert.exec() == QDialog::Accepted && doc->MustEnd()) { ... close ... }

#include <cstdint>

#include "accountserver/admin/forms/kh_conv_serv_db_dest.h"
#include "common/dropdown_data.h"
#include "common/req_buffer.h"
#include "model/serverdb/db_support_options.h"
#include "model/serverdb/server_db_location.h"

class CKHAdminDoc;
class CNBStringList;
class CQtLengthValidator;
class QKeyEvent;

class CKHConvServDbDestDlg : public KHConvServDbDest {
    Q_OBJECT

public:
    explicit CKHConvServDbDestDlg(QWidget* parent);

    // The destination starts with the current location's type, directory and
    // options; Cancel asks about what was typed after it was shown.
    void Setup(CKHAdminDoc* doc, CNBStringList* dataSources, CServerDbLocation* current,
               CConfigDbSupportOptions* supportOptions);
    const CServerDbLocation& GetDestination() const { return m_destination; }
    bool GetUseConverted() const { return m_bUseConverted; }
    bool GetConversionEndsProgram() const { return m_bEndsProgram; }
    // Fills the fields and connects them; exec() runs it first. False
    // without a document or data sources.
    bool Initialize();

public slots:
    // 0 at once without a document or data sources; Accepted after a
    // conversion that ended well.
    int exec() override;
    void reject() override;
    void accept() override;
    void slotTestBtn();
    void slotSelectionChanged();
    void slotHelpBtn();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void ReadDestination();
    bool HasChanged();
    bool StartConversion();
    // Kept here and given to the document, whose caller then closes.
    void SetConversionEndsProgram(bool endsProgram);

    CKHAdminDoc* m_pDoc = nullptr;
    CNBStringList* m_pDataSources = nullptr;
    CServerDbLocation m_destination;
    CQtLengthValidator* m_pLengthValidator = nullptr;
    CConfigDbSupportOptions m_supportOptions{false};
    CNBDropdownData m_typeList;
    CNBReqBuffer m_snapshot;
    bool m_bUseConverted = false;
    bool m_bEndsProgram = false;
};

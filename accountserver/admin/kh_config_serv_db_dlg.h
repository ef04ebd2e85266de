#pragma once
// Where the account server keeps its database. In mode 0 the dialog only
// checks the location with the account server (creating the tables when
// they are missing) and hands it back; in mode 1 it also saves it there.
//
//     CKHConfigServDbDlg change(this);
//     change.Setup(doc, &dataSources, &location, &supportOptions, 0);
//     if (change.exec() == QDialog::Accepted) {
//         change.GetLocation().CopyTo(location);
//     }

#include <cstdint>

#include "accountserver/admin/forms/kh_config_serv_db.h"
#include "common/dropdown_data.h"
#include "common/req_buffer.h"
#include "model/serverdb/db_support_options.h"
#include "model/serverdb/server_db_location.h"

class CKHAdminDoc;
class CNBStringList;
class CQtLengthValidator;
class QKeyEvent;

class CKHConfigServDbDlg : public KHConfigServDb {
    Q_OBJECT

public:
    enum : uint8_t { kModeReturn = 0, kModeSave = 1 };

    explicit CKHConfigServDbDlg(QWidget* parent);

    // The location is copied and kept as the snapshot Cancel returns to.
    void Setup(CKHAdminDoc* doc, CNBStringList* dataSources, CServerDbLocation* location,
               CConfigDbSupportOptions* supportOptions, uint8_t mode);
    // The working location the caller takes after Accepted.
    CServerDbLocation& GetLocation() { return m_location; }
    // Fills the fields and connects them; exec() runs it first. False
    // without a document or data sources.
    bool Initialize();

public slots:
    // 0 at once without a document or data sources.
    int exec() override;
    void accept() override;
    void reject() override;
    void slotSelectionChanged();
    void slotTestBtn();
    void slotHelpBtn();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void ReadLocation();
    bool HasChanged();
    bool ValidateLocation();

    CKHAdminDoc* m_pDoc = nullptr;
    CNBStringList* m_pDataSources = nullptr;
    CServerDbLocation m_location;
    CConfigDbSupportOptions m_supportOptions{false};
    CNBDropdownData m_typeList;
    CNBReqBuffer m_snapshot;
    CQtLengthValidator* m_pLengthValidator = nullptr;
    bool m_bUseEvenIfInUse = false;
    uint8_t m_nMode = kModeReturn;
};

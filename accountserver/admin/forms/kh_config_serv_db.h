#pragma once
// Where the account server's database lives: its type, and the directory or
// the connection data. CKHConfigServDbDlg gives it its behaviour.

#include "accountserver/admin/forms/kh_serv_db_location_form.h"

class KHConfigServDb : public KHServDbLocationForm {
    Q_OBJECT

public:
    explicit KHConfigServDb(QWidget* parent = nullptr, const char* name = nullptr,
                            bool modal = false, Qt::WindowFlags flags = {});

protected slots:
    virtual void languageChange();
};

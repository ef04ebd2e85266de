#pragma once
// The destination of a conversion of the account server's database: the same
// fields as the location form. CKHConvServDbDestDlg gives it its behaviour.

#include "accountserver/admin/forms/kh_serv_db_location_form.h"

class KHConvServDbDest : public KHServDbLocationForm {
    Q_OBJECT

public:
    explicit KHConvServDbDest(QWidget* parent = nullptr, const char* name = nullptr,
                              bool modal = false, Qt::WindowFlags flags = {});

protected slots:
    virtual void languageChange();
};

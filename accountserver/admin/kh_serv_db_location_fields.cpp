/*
 * Copies a server-database location between its object and the form's widgets, without keeping any
 * state of its own. The entry chosen in the type combo, looked up in the list that filled it,
 * decides which page is raised and which fields count. ODBC and Oracle have separate sets of
 * widgets, the Oracle ones named m_pON, while the native page only shows the directory, which is
 * not read back. Callers fill the fields first and pass the same type list to each later call.
 */
#include "accountserver/admin/kh_serv_db_location_fields.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>

#include "accountserver/admin/forms/kh_serv_db_location_form.h"
#include "accountserver/admin/kh_test_rdbms_connection_dlg.h"
#include "accountserver/admin/kh_validators.h"
#include "accountserver/admin/kh_widget_utils.h"
#include "client/widgets/control_text.h"
#include "common/dropdown_data.h"
#include "common/string_list.h"
#include "model/serverdb/rdbms_connection.h"
#include "model/serverdb/server_db_location.h"

// The location's type decides only which fields get its entries; the page follows the entry chosen
// in the type list. The two can differ: an Oracle location with a list that lacks Oracle fills the
// m_pON fields but shows the page of the entry the combo has chosen, such as the native one.
void KHFillLocationFields(KHServDbLocationForm& form, const CNBDropdownData& types,
                          const CNBStringList& dataSources, CQtLengthValidator* validator,
                          const CServerDbLocation& location) {
    form.m_pWarnLabelText->hide();
    FillComboFromDropdownData(form.m_pDbTypeCombo, types);
    FillComboFromStringList(form.m_pDSNEdit, dataSources);
    // Qt does not take ownership of a validator, so the caller has to keep it alive as long as the
    // two fields need their limit.
    form.m_pDSNEdit->setValidator(validator);
    // A filled combo box shows its first entry, which would look like a chosen data source. The
    // text is cleared here, before the ODBC branch below may set the stored one.
    form.m_pDSNEdit->setCurrentText(QString());
    form.m_pONDSNEdit->setValidator(validator);
    // setText obeys these limits too, so a stored name of 130 characters would appear as its first
    // 128.
    form.m_pUsernameEdit->setMaxLength(128);
    form.m_pONUsernameEdit->setMaxLength(128);
    form.m_pONHostNameEdit->setMaxLength(128);
    form.m_pPasswordEdit->setMaxLength(64);
    form.m_pONPasswordEdit->setMaxLength(64);
    form.m_pONPortEdit->setMaxLength(5);

    if (location.m_nType == CServerDbLocation::kODBC) {
        form.m_pDSNEdit->setCurrentText(NBToQString(location.m_strDataSource));
        form.m_pUsernameEdit->setText(NBToQString(location.m_strUserName));
        form.m_pPasswordEdit->setText(NBToQString(location.m_strPassword));
    } else if (location.m_nType == CServerDbLocation::kOracle) {
        form.m_pONDSNEdit->setText(NBToQString(location.m_strDataSource));
        form.m_pONUsernameEdit->setText(NBToQString(location.m_strUserName));
        form.m_pONPasswordEdit->setText(NBToQString(location.m_strPassword));
        form.m_pONHostNameEdit->setText(NBToQString(location.m_strHostName));
        form.m_pONPortEdit->setText(NBToQString(location.m_strPort));
    }
    // The directory is set outside the branches, so it is there when the user switches from an
    // RDBMS type to the native one.
    form.m_pDbDir->setText(NBToQString(location.m_strDirectory));
    // This comes last because it reads the combo's choice, and filling the combo in code does not
    // send activated.
    KHShowChosenTypePage(form, types);
}

int16_t KHChosenLocationType(KHServDbLocationForm& form, const CNBDropdownData& types) {
    // The final 0 is the fallback. It equals neither RDBMS type, so the functions below then read
    // no connection fields and try no connection.
    return static_cast<int16_t>(GetComboSelectedId(form.m_pDbTypeCombo, types, 0));
}

void KHShowChosenTypePage(KHServDbLocationForm& form, const CNBDropdownData& types) {
    const int16_t type = KHChosenLocationType(form, types);
    switch (type) {
        case CServerDbLocation::kODBC:
            form.m_pWidgetStack->setCurrentWidget(form.m_pODBCStackPage);
            break;
        case CServerDbLocation::kOracle:
            form.m_pWidgetStack->setCurrentWidget(form.m_pOracleNativeStackPage);
            break;
        default:
            form.m_pWidgetStack->setCurrentWidget(form.m_pCodeBaseStackPage);
            break;
    }
    form.m_pLocGroupBox->setTitle(type == CServerDbLocation::kNative
                                      ? QStringLiteral("Database Location")
                                      : QStringLiteral("Connection Information"));
}

// Fields that do not belong to the chosen type keep their old values in the location. If it held
// an Oracle port of 1521 and ODBC is now chosen, the port stays 1521; for the native type only
// m_nType changes.
void KHReadLocationFields(KHServDbLocationForm& form, const CNBDropdownData& types,
                          CServerDbLocation& location) {
    location.m_nType = KHChosenLocationType(form, types);
    if (location.m_nType == CServerDbLocation::kOracle) {
        location.m_strDataSource = NBFromQString(form.m_pONDSNEdit->text());
        location.m_strUserName = NBFromQString(form.m_pONUsernameEdit->text());
        location.m_strPassword = NBFromQString(form.m_pONPasswordEdit->text());
        location.m_strHostName = NBFromQString(form.m_pONHostNameEdit->text());
        location.m_strPort = NBFromQString(form.m_pONPortEdit->text());
    } else if (location.m_nType == CServerDbLocation::kODBC) {
        location.m_strDataSource = NBFromQString(form.m_pDSNEdit->currentText());
        location.m_strUserName = NBFromQString(form.m_pUsernameEdit->text());
        location.m_strPassword = NBFromQString(form.m_pPasswordEdit->text());
    }
}

void KHTestLocationFields(KHServDbLocationForm& form, const CNBDropdownData& types,
                          CKHAdminDoc* doc) {
    const int16_t type = KHChosenLocationType(form, types);
    if (type != CServerDbLocation::kODBC && type != CServerDbLocation::kOracle) {
        return;
    }
    // The entries go into a local connection object, so trying them leaves the caller's location
    // as it was.
    CNBDbRDBMSConnection connection;
    connection.SetConnectionKind(type);
    if (type == CServerDbLocation::kODBC) {
        connection.m_strDataSource = NBFromQString(form.m_pDSNEdit->currentText());
        connection.m_strUserName = NBFromQString(form.m_pUsernameEdit->text());
        connection.m_strPassword = NBFromQString(form.m_pPasswordEdit->text());
    } else {
        connection.m_strDataSource = NBFromQString(form.m_pONDSNEdit->text());
        connection.m_strUserName = NBFromQString(form.m_pONUsernameEdit->text());
        connection.m_strPassword = NBFromQString(form.m_pONPasswordEdit->text());
        connection.m_strHostName = NBFromQString(form.m_pONHostNameEdit->text());
        connection.m_strPort = NBFromQString(form.m_pONPortEdit->text());
    }
    CKHTestRDBMSConnectionDlg test(doc, &connection, &form);
    // exec returns only when the dialog has closed, so the local connection outlives the dialog's
    // use of the pointer.
    test.exec();
}

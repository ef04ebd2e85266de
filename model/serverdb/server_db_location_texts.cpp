#include "model/serverdb/server_db_location_texts.h"

#include "common/dropdown_data.h"
#include "model/serverdb/server_db_location.h"

const char* GetServerDbTypeName(int16_t type, NBServerDbProduct product) {
    switch (type) {
        case CServerDbLocation::kNative:
            return product == NBServerDbProduct::kAccountServer ? "Keyholm Native"
                                                                : "Nimbra Pro Native";
        case CServerDbLocation::kODBC:
            return "ODBC";
        case CServerDbLocation::kOracle:
            return "Oracle Native";
        default:
            return "Unknown";
    }
}

const char* GetRDBMSKindName(int16_t type) {
    return type == CServerDbLocation::kODBC || type == CServerDbLocation::kOracle
               ? GetServerDbTypeName(type)
               : "Unknown";
}

const char* GetRDBMSVendorName(int16_t vendor) {
    switch (vendor) {
        case CServerDbLocation::kVendorOracle:
            return "Oracle";
        case CServerDbLocation::kVendorSQLServer:
            return "Microsoft SQL Server";
        case CServerDbLocation::kVendorPostgreSQL:
            return "PostgreSQL";
        default:
            return "Unknown";
    }
}

const char* GetProjectTypeName(int16_t type) {
    switch (type) {
        case 1:
            return "Nimbra Pro Native";
        case 2:
            return "RDBMS";
        default:
            return "Unknown";
    }
}

void FillServerDbTypeList(CNBDropdownData& list, int16_t selectedType, bool oracleAllowed,
                          bool nativeAllowed, NBServerDbProduct product) {
    for (const int16_t type :
         {CServerDbLocation::kNative, CServerDbLocation::kODBC, CServerDbLocation::kOracle}) {
        if ((type == CServerDbLocation::kNative && !nativeAllowed) ||
            (type == CServerDbLocation::kOracle && !oracleAllowed)) {
            continue;
        }
        list.InsertItem(-1, type, GetServerDbTypeName(type, product));
    }
    const int32_t index = list.FindIndexById(selectedType);
    list.SetSelection(index >= 0 || list.GetCount() == 0 ? index : 0);
}

void FillRDBMSVendorList(CNBDropdownData& list) {
    for (const int16_t vendor :
         {CServerDbLocation::kVendorOracle, CServerDbLocation::kVendorSQLServer,
          CServerDbLocation::kVendorPostgreSQL}) {
        list.InsertItem(-1, vendor, GetRDBMSVendorName(vendor));
    }
}

const CNBString& BuildRestartNoticeText(CNBString& text, bool oneLine) {
    text.Assign("Changes made to the server database configuration take effect the next time ");
    if (!oneLine) {
        text.Append("\r\n");
    }
    text.Append("the server is restarted.\r\n\r\nDo you want to continue?");
    return text;
}

const CNBString& BuildPendingChangesNote(bool pending, CNBString& text) {
    text.Assign(pending ? "Note: This database configuration reflects changes made to the server "
                          "database. These configuration changes will take effect when the server "
                          "is restarted."
                        : "");
    return text;
}

const CNBString& BuildInUseWarningText(CNBString& text, NBServerDbProduct product) {
    text.Assign(product == NBServerDbProduct::kAccountServer
                    ? "The server database is configured for use by another keyholm."
                    : "The server database is configured for use by another Nimbra Pro server.");
    text.Append(
        "\r\nReconfiguring a server database that is in use may have unintended "
        "consequences.\r\n\r\nAre you sure you want to reconfigure the server database?");
    return text;
}

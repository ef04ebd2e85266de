#include "accountserver/database/ver10b_keyholm_db.h"

#include <memory>

#include "accountserver/database/cb_10b_kh_tables.h"

CVer10bKeyholmDB::~CVer10bKeyholmDB() = default;

bool CVer10bKeyholmDB::CreateVersionTables() {
    SetTable(kRoleUser, std::make_unique<CCbDb10bTblKHUser>());
    SetTable(kRoleOptions, std::make_unique<CCbDb10bTbKHDbOptions>());
    SetTable(kRolePhoneEmailType, std::make_unique<CCbDb10bTblKHPhoneEmailType>());
    SetTable(kRolePhoneNumber, std::make_unique<CCbDb10bTblKHPhoneNumber>());
    SetTable(kRoleEmail, std::make_unique<CCbDb10bTblKHEmail>());
    SetTable(kRoleOldPassword, std::make_unique<CCbDb10bTblKHOldPassword>());
    SetTable(kRoleMessageLog, std::make_unique<CCbDb10bTbKHMessageLog>());
    return true;
}

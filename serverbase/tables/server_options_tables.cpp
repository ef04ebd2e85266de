#include "serverbase/tables/server_options_tables.h"

#include <array>

namespace {

using Kind = CServerOptionKind;
using O = CServerDbOptions;

constexpr CServerOptionInfo Short(int32_t n, const char* desc, int32_t value, int16_t O::*member) {
    return {n, desc, Kind::kShort, value, "", 0, member};
}
constexpr CServerOptionInfo Flag(int32_t n, const char* desc, bool value,
                                 CServerOptionMember member) {
    return {n, desc, Kind::kLogical, value ? 1 : 0, "", 0, member};
}
constexpr CServerOptionInfo Text(int32_t n, const char* desc, const char* value,
                                 CNBString O::*member) {
    return {n, desc, Kind::kText, 0, value, 0, member};
}
constexpr CServerOptionInfo Sealed(int32_t n, const char* desc, int32_t strength,
                                   CNBString O::*member) {
    return {n, desc, Kind::kSealed, 0, "", strength, member};
}

}  // namespace

std::span<const CServerOptionInfo> GetServerOptionTable() {
    static const std::array<CServerOptionInfo, 28> table = {
        Short(1, "Web inactivity logout time", 15, &O::m_nWebTimeout),
        Short(2, "Log level written to ServerDB", 4, &O::m_nServerDbLogLevel),
        Short(3, "Log level written to NT/Unix log", 1, &O::m_nSystemLogLevel),
        Short(4, "Log level for email notification", 0, &O::m_nEmailLogLevel),
        Text(5, "Email address for log messages", "", &O::m_strLogEmailAddress),
        Flag(6, "Enable SMTP sending of mail", false, &O::m_bSmtpEnabled),
        Text(7, "SMTP Host", "", &O::m_strSmtpHost),
        Flag(8, "Enable MAPI sending of mail", false, &O::m_bMapiEnabled),
        Sealed(9, "MAPI Password", 5, &O::m_strMapiPassword),
        Text(10, "MAPI Profile", "", &O::m_strMapiProfile),
        Text(11, "Web welcome text", "Welcome to Nimbra Pro", &O::m_strWebWelcome),
        Flag(12, "Pause SMTP mail", false, &O::m_bSmtpPaused),
        Flag(13, "Pause MAPI mail", false, &O::m_bMapiPaused),
        Text(14, "Return Email address for logging", "", &O::m_strReturnEmailAddress),
        Flag(15, "Write all info to startup log", false, &O::m_bWriteAllToStartupLog),
        Flag(16, "Warn if not start as NT service", true, &O::m_bWarnIfNotService),
        Short(17, "Email address type for logging", 1, &O::m_nEmailAddressType),
        Flag(kServerOptionWarnNoAdminPassword, "Warn about no admin password", true, {}),
        Flag(20, "Send one email per SMTP connect", false, &O::m_bOneEmailPerConnection),
        Flag(kServerOptionProcessRequestOrder, "Process request order", true, {}),
        Text(22, "SMTP Username", "", &O::m_strSmtpUserName),
        Sealed(23, "SMTP Password", 7, &O::m_strSmtpPassword),
        Short(24, "SOAP inactivity logout time", 10, &O::m_nSoapTimeout),
        Flag(25, "Use Transaction Encryption", false, &O::m_bUseCipher),
        Sealed(28, "Keyholm Password", 11, &O::m_strAccountServerPassword),
        Short(29, "Keyholm Refresh User Cache", 1, &O::m_nUserCacheRefresh),
        CServerOptionInfo{kServerOptionLocalAdminPassword, "Local NBPro Admin Password",
                          Kind::kHashed, 0, "", 0, &O::m_strLocalAdminPassword},
        Flag(kServerOptionWarnNoLocalAdminPassword, "Warn about no local admin pass", true, {}),
    };
    return table;
}

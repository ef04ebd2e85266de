#include "model/serverdb/server_db_options.h"

#include "common/nb_util.h"
#include "common/req_buffer.h"
#include "model/items/tracked_item.h"
#include "model/items/wire_copy.h"

bool CServerDbOptions::WriteMembersForClient(CNBReqBuffer& buffer) const {
    return NBWriteWithSecretsAs(*this, buffer, NBSecretForm::kPlaceholder);
}

bool CServerDbOptions::CopyTo(CServerDbOptions& other) const {
    return NBCopyIntoThroughWire(*this, other);
}

bool CServerDbOptions::ReadMembersFromClient(CNBReqBuffer& buffer) {
    return NBReadKeepingSecrets(*this, buffer);
}

int32_t CServerDbOptions::GetUserCacheRefreshSeconds() const {
    switch (m_nUserCacheRefresh) {
        case 1:
            return 60;
        case 3:
            return 600;
        case 4:
            return 1800;
        case 5:
            return 3600;
        default:
            return 300;
    }
}

namespace {

// A time-out in minutes: the minimum unless above it, at most a day.
int16_t ClampMinutes(int32_t value, int32_t minimum) {
    constexpr int32_t kMaxMinutes = 1440;
    if (value < minimum) {
        return static_cast<int16_t>(minimum);
    }
    return static_cast<int16_t>(value > kMaxMinutes ? kMaxMinutes : value);
}

template <class T>
struct NBOptionKey {
    int32_t key;
    T CServerDbOptions::*member;
};

constexpr NBOptionKey<CNBString> kTextOptions[] = {
    {NBKindCode("EMAD"), &CServerDbOptions::m_strLogEmailAddress},
    {NBKindCode("HOST"), &CServerDbOptions::m_strSmtpHost},
    {NBKindCode("SPRO"), &CServerDbOptions::m_strSmtpUserName},
    {NBKindCode("SPWD"), &CServerDbOptions::m_strSmtpPassword},
    {NBKindCode("MPWD"), &CServerDbOptions::m_strMapiPassword},
    {NBKindCode("MPRO"), &CServerDbOptions::m_strMapiProfile},
    {NBKindCode("WLCM"), &CServerDbOptions::m_strWebWelcome},
    {NBKindCode("EMRT"), &CServerDbOptions::m_strReturnEmailAddress},
    {NBKindCode("KHPW"), &CServerDbOptions::m_strAccountServerPassword},
};

constexpr NBOptionKey<int16_t> kNumberOptions[] = {
    {NBKindCode("SDLL"), &CServerDbOptions::m_nServerDbLogLevel},
    {NBKindCode("NTLL"), &CServerDbOptions::m_nSystemLogLevel},
    {NBKindCode("EMLL"), &CServerDbOptions::m_nEmailLogLevel},
    {NBKindCode("EMTP"), &CServerDbOptions::m_nEmailAddressType},
    {NBKindCode("KHUC"), &CServerDbOptions::m_nUserCacheRefresh},
};

// Set by 1, left alone by anything else.
constexpr NBOptionKey<bool> kFlagOptions[] = {
    {NBKindCode("SMTP"), &CServerDbOptions::m_bSmtpEnabled},
    {NBKindCode("ONEM"), &CServerDbOptions::m_bOneEmailPerConnection},
    {NBKindCode("MAPI"), &CServerDbOptions::m_bMapiEnabled},
    {NBKindCode("PSMT"), &CServerDbOptions::m_bSmtpPaused},
    {NBKindCode("PMAP"), &CServerDbOptions::m_bMapiPaused},
    {NBKindCode("SLOG"), &CServerDbOptions::m_bWriteAllToStartupLog},
    {NBKindCode("SWRN"), &CServerDbOptions::m_bWarnIfNotService},
};

template <class T, size_t N>
T CServerDbOptions::*FindOption(const NBOptionKey<T> (&table)[N], int32_t key) {
    for (const NBOptionKey<T>& entry : table) {
        if (entry.key == key) {
            return entry.member;
        }
    }
    return nullptr;
}

}  // namespace

int32_t CServerDbOptions::SetOptionFromKey(int32_t key, const char* value) {
    const char* text = value ? value : "";
    const int32_t number = TextToInt32(text);
    const int32_t result = *text ? kOptionSet : kOptionEmptyValue;
    if (auto member = FindOption(kTextOptions, key)) {
        (this->*member).Assign(text);
    } else if (auto member = FindOption(kNumberOptions, key)) {
        this->*member = static_cast<int16_t>(number);
    } else if (auto member = FindOption(kFlagOptions, key)) {
        this->*member = this->*member || number == 1;
    } else if (key == NBKindCode("WTIM")) {
        m_nWebTimeout = ClampMinutes(number, 5);
    } else if (key == NBKindCode("STIM")) {
        m_nSoapTimeout = ClampMinutes(number, 2);
    } else if (key == NBKindCode("UTEN")) {
        m_bUseCipher = number == 1;
    } else if (key != NBKindCode("SUPW")) {
        // 'SUPW' is accepted and changes nothing.
        return kOptionUnknownKey;
    }
    return result;
}

void CServerDbOptions::ClearFlagFromKey(int32_t key) {
    if (auto member = FindOption(kFlagOptions, key)) {
        this->*member = false;
    } else if (key == NBKindCode("UTEN")) {
        m_bUseCipher = false;
    }
}

#pragma once
#include <cstdint>

#include "common/nb_string.h"
#include "common/wire/message.h"

// The head of the web configuration pages: feature flags, the locked byte
// ('Y' with status 22 when another session holds the lock) and its text.
class CNBConfigPageResponse : public CNBRequestResponse {
public:
    bool Init() override {
        m_nFeatureFlags = 0;
        m_nLocked = 0;
        m_strLockText.Empty();
        return true;
    }
    template <class Ar>
    void Members(Ar& ar) {
        CNBRequestResponse::Members(ar);
        ar.Short(m_nFeatureFlags);
        ar.Byte(m_nLocked);
        ar.Text(m_strLockText);
    }

    int16_t m_nFeatureFlags = 0;
    uint8_t m_nLocked = 0;
    CNBString m_strLockText;

protected:
    explicit CNBConfigPageResponse(int16_t type) : CNBRequestResponse(type) {}
    explicit CNBConfigPageResponse(const CNBRequest& request) : CNBRequestResponse(request) {}
};

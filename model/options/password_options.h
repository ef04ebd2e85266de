#pragma once
// CNBPasswordOptions: a project's password rules. The issue server only
// stores and sends them; the account server applies them.
//
// Wire form: int32 minimum length, minimum letters, minimum digits, minimum
// other characters; byte may not equal the user name; byte may not contain
// the user, first or last name; int16 rule value, int16 rule value, int16
// days before a password may be reused.

#include <cstdint>

#include "common/archive.h"

class CNBReqBuffer;

class CNBPasswordOptions {
public:
    CNBPasswordOptions() { Clear(); }
    virtual ~CNBPasswordOptions() = default;

    virtual bool ReadFromReqBuffer(CNBReqBuffer& buffer);
    virtual bool WriteToReqBuffer(CNBReqBuffer& buffer) const;

    // Every member 0.
    void Clear();

    template <class Ar>
    void Members(Ar& ar) {
        ar.Long(m_nMinLength);
        ar.Long(m_nMinLetters);
        ar.Long(m_nMinDigits);
        ar.Long(m_nMinOther);
        ar.Byte(m_bNotUserName);
        ar.Byte(m_bNotContainNames);
        ar.Short(m_nRuleValue1);
        ar.Short(m_nRuleValue2);
        ar.Short(m_nReuseDays);
    }

    int32_t m_nMinLength;
    int32_t m_nMinLetters;
    int32_t m_nMinDigits;
    int32_t m_nMinOther;
    uint8_t m_bNotUserName;
    uint8_t m_bNotContainNames;
    // Their meaning is the account server's.
    int16_t m_nRuleValue1;
    int16_t m_nRuleValue2;
    int16_t m_nReuseDays;
};

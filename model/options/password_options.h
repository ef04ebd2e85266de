#pragma once
// CNBPasswordOptions: the password rules of the global users. The issue
// server only stores and sends them; the account server checks passwords
// against them.
//
// Wire form: int32 minimum length, minimum letters, minimum digits, minimum
// other characters; byte may not equal the user name; byte may not contain
// the user, first or last name; int16 days after which a password expires,
// int16 reuse rule, int16 days before a password may be reused.

#include <cstdint>

#include "common/archive.h"

class CHVUser;
class CNBReqBuffer;
class CNBString;

// Letters and digits as Windows-1252 has them, never the process locale.
int32_t CountLetterCharacters(const CNBString& text);
int32_t CountDigitCharacters(const CNBString& text);
int32_t CountNonAlphanumericCharacters(const CNBString& text);

class CNBPasswordOptions {
public:
    CNBPasswordOptions() { Clear(); }
    virtual ~CNBPasswordOptions() = default;

    virtual bool ReadFromReqBuffer(CNBReqBuffer& buffer);
    virtual bool WriteToReqBuffer(CNBReqBuffer& buffer) const;

    // Every member 0.
    void Clear();

    // Reuse rules.
    static constexpr int16_t kReuseAllowed = 0;
    static constexpr int16_t kReuseNever = 1;
    static constexpr int16_t kReuseAfterDays = 2;

    // 0 when the password keeps every rule, else the first rule broken:
    // 1 length, 2 letters, 3 digits, 4 other characters, 5 equal to the user
    // name, 6 containing a name (5 and 6 ignore case), 7 a former password
    // that may never be reused, 8 one used fewer than the reuse days ago.
    // 7 and 8 need checkReuse and a user whose former passwords count.
    int32_t CheckPassword(const CNBString& password, const CNBString& userName,
                          const CNBString& firstName, const CNBString& lastName,
                          const CHVUser* user, bool checkReuse) const;
    // The message shown for a rule's code; empty outside 1-8.
    void GetErrorText(int32_t code, CNBString& text) const;

    template <class Ar>
    void Members(Ar& ar) {
        ar.Long(m_nMinLength);
        ar.Long(m_nMinLetters);
        ar.Long(m_nMinDigits);
        ar.Long(m_nMinOther);
        ar.Byte(m_bNotUserName);
        ar.Byte(m_bNotContainNames);
        ar.Short(m_nExpiryDays);
        ar.Short(m_nReuseRule);
        ar.Short(m_nReuseDays);
    }

    int32_t m_nMinLength;
    int32_t m_nMinLetters;
    int32_t m_nMinDigits;
    int32_t m_nMinOther;
    uint8_t m_bNotUserName;
    uint8_t m_bNotContainNames;
    // 0 or less: passwords never expire.
    int16_t m_nExpiryDays;
    int16_t m_nReuseRule;
    int16_t m_nReuseDays;
};

#pragma once
// CUserBase: the light common part of every user and customer record (names,
// login name, a few flags) that short user lists and pop-ups carry.
//
// Wire form: record part; texts first, last and login name; byte customer;
// text company; bytes enabled, global; int32 group id; bytes beta site,
// active, can receive e-mail (as the record computes it), can change
// password.

#include <cstdint>
#include <memory>
#include <string_view>

#include "common/nb_string.h"
#include "model/items/tracked_item.h"

class CHVLookup;

// Name orders of full names.
inline constexpr int16_t kNameOrderFirstLast = 0;
inline constexpr int16_t kNameOrderLastFirst = 1;

class CUserBase : public CItemToZaziz {
public:
    // Record part, four texts, seven bytes, the group id.
    static constexpr int32_t kMinWireBytes = CItemWithDBRecordId::kMinWireBytes + 4 * 4 + 7 + 4;

    CUserBase() = default;
    ~CUserBase() override = default;

    NB_MEMBERS_IO
    template <class Ar>
    void Members(Ar& ar) {
        CItemToZaziz::Members(ar);
        ar.Text(m_strFirstName);
        ar.Text(m_strLastName);
        ar.Text(m_strLoginName);
        ar.Byte(m_bCustomer);
        ar.Text(m_strCompany);
        ar.Byte(m_bEnabled);
        ar.Byte(m_bGlobal);
        ar.Long(m_nGroupId);
        ar.Byte(m_bBetaSite);
        ar.Byte(m_bActive);
        if constexpr (Ar::kReading) {
            ar.Byte(m_bStoredCanReceiveEmail);
        } else {
            bool canReceive = CanReceiveEmail(false);
            ar.Byte(canReceive);
        }
        ar.Byte(m_bCanChangePassword);
    }

    // The full name in the lookup's name order (first-last without one).
    const char* GetDisplayNameForSettings(CNBString& text, CHVLookup* lookup) const override;
    // The full name, first name first; null when it is empty.
    const char* GetDisplayName(CNBString& text) const override;
    // Order 0 first-last, any other last-first.
    virtual void GetFullName(CNBString& text, int16_t order) const;
    // The base answers the flag received on the wire.
    virtual bool CanReceiveEmail(bool ignoreAddress) const;

    // First name, a blank only when both names are set, last name.
    void GetFullNameFirstLast(CNBString& text) const;
    // Last name, ", " only when both names are set, first name.
    void GetFullNameLastFirst(CNBString& text) const;
    // What GetFullName joins, read in place: the leading name, the separator
    // (empty unless both names are set), the trailing name.
    struct FullNameParts {
        std::string_view lead;
        std::string_view between;
        std::string_view tail;
    };
    FullNameParts GetFullNameParts(int16_t order) const;
    // CompareStringsNoCase of the two GetFullName texts, read in place
    // rather than built: sorting a list of users makes many of these.
    static int32_t CompareFullNames(const CUserBase& a, const CUserBase& b, int16_t order);
    [[nodiscard]] std::unique_ptr<CUserBase> CreateCopy() const;

    int32_t GetGroupId() const { return m_nGroupId; }
    void SetGroupId(int32_t id) { m_nGroupId = id; }
    const CNBString& GetFirstName() const { return m_strFirstName; }
    void SetFirstName(const char* text) { m_strFirstName.Assign(text); }
    const CNBString& GetLastName() const { return m_strLastName; }
    void SetLastName(const char* text) { m_strLastName.Assign(text); }
    const CNBString& GetLoginName() const { return m_strLoginName; }
    void SetLoginName(const char* text) { m_strLoginName.Assign(text); }
    bool IsCustomer() const { return m_bCustomer; }
    void SetCustomer(bool on) { m_bCustomer = on; }
    const CNBString& GetCompany() const { return m_strCompany; }
    void SetCompany(const char* text) { m_strCompany.Assign(text); }
    bool IsEnabled() const { return m_bEnabled; }
    void SetEnabled(bool on) { m_bEnabled = on; }
    bool IsGlobal() const { return m_bGlobal; }
    void SetGlobal(bool on) { m_bGlobal = on; }
    bool IsBetaSite() const { return m_bBetaSite; }
    void SetBetaSite(bool on) { m_bBetaSite = on; }
    bool CanChangePassword() const { return m_bCanChangePassword; }
    void SetCanChangePassword(bool on) { m_bCanChangePassword = on; }
    bool IsActive() const { return m_bActive; }
    void SetActive(bool on) { m_bActive = on; }
    bool GetStoredCanReceiveEmail() const { return m_bStoredCanReceiveEmail; }

protected:
    // Every member back to its value at construction; the record part stays.
    void ResetUserBaseMembers();

    int32_t m_nGroupId = 0;
    CNBString m_strFirstName;
    CNBString m_strLastName;
    // Empty for a customer who cannot log in.
    CNBString m_strLoginName;
    bool m_bCustomer = false;
    CNBString m_strCompany;
    // The account server stores the inverse, "disabled".
    bool m_bEnabled = true;
    // Bound to a global user of the account server.
    bool m_bGlobal = false;
    bool m_bBetaSite = false;
    bool m_bCanChangePassword = true;
    bool m_bActive = true;
    bool m_bStoredCanReceiveEmail = false;
};

// Users and customers in their light form ('usrb').
class CUserBaseList : public CNBItemToZazizList {
public:
    explicit CUserBaseList(int32_t ownerValue = 0);

    // The primary field; on a tie the secondary one when set, else field 1
    // for a primary field other than 1.
    int32_t CompareValues(ListValue a, ListValue b) const override;
    CItemToZaziz* CreateItem() const override;
    std::unique_ptr<CItemToZazizList> CreateEmptyList() const override;
    // 1 full name, 2 security group name, 5 company, 23456 record id.
    int32_t CompareItemsByField(int32_t field, const CItemToZaziz* a,
                                const CItemToZaziz* b) const override;
    int32_t GetMinItemWireBytes() const override { return CUserBase::kMinWireBytes; }

    // The first record whose login name equals the text without case.
    CUserBase* FindUserByLoginName(const char* text) const;
};

// Splits one text holding a person's name: "Last, First" when a comma
// follows the first character, otherwise the first word and the rest; each
// part trimmed and at most 32 characters. False (both empty) for a missing
// or blank text and for "Unknown".
bool SplitPersonName(const char* text, CNBString& first, CNBString& last);

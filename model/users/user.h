#pragma once
// CUser: a project's user or customer (the customer flag tells them apart):
// the global user of the account server extended with what belongs to one
// project (security group, beta-site and active flags, the person's own test
// configuration, display settings, notification rules, spell-check settings
// and issue statistics).
//
// Wire form: the CHVUser form; byte beta site; int32 group id; byte active;
// the test configuration; the display settings; the statistics; the
// notification rules; the lexicon info; byte lexicon changed.
//
// Statistics: int32 total, reported, assigned, fixed; double hours; int32
// verified, closed, re-opened; date-time last logged in; date last reported.
//
// Secrets (the password, the old passwords, the display settings'
// source-control password) travel as they are between servers only: a
// client gets WriteMembersForClient (placeholders, same layout) and what it
// sends back is read with ReadMembersFromClient (a placeholder keeps the
// stored value, password history is never taken from a client).

#include <cstdint>
#include <memory>

#include "common/nb_string.h"
#include "common/time/date_time.h"
#include "model/items/date_member.h"
#include "model/rules/notify_rule.h"
#include "model/spelling/lexicon.h"
#include "model/users/display_settings.h"
#include "model/users/hv_user.h"
#include "model/users/system.h"

class CNBReqBuffer;
class CNBFile;
class CHVLookup;

class CUserStats {
public:
    // Eight counts, the hours, two dates.
    static constexpr int32_t kWireBytes = 8 * 4 + 8 + 2 * CHVBaseDateTime::kWireBytes;

    CUserStats() = default;
    virtual ~CUserStats() = default;

    bool WriteToReqBuffer(CNBReqBuffer& buffer) const { return NBWriteMembers(*this, buffer); }
    bool ReadFromReqBuffer(CNBReqBuffer& buffer) { return NBReadMembers(*this, buffer); }
    template <class Ar>
    void Members(Ar& ar) {
        ar.Long(m_nTotal);
        ar.Long(m_nReported);
        ar.Long(m_nAssigned);
        ar.Long(m_nFixed);
        ar.Double(m_dHoursFixing);
        ar.Long(m_nVerified);
        ar.Long(m_nClosed);
        ar.Long(m_nReopened);
        NBDateMember(ar, m_lastLogin);
        NBDateMember(ar, m_lastReported);
    }

    // All zero, both dates unset.
    void Reset() { *this = CUserStats(); }
    // 0 for a negative value.
    static int32_t ClampCount(int32_t value) { return value < 0 ? 0 : value; }

    // Issues in the project.
    int32_t m_nTotal = 0;
    int32_t m_nReported = 0;
    // Currently assigned.
    int32_t m_nAssigned = 0;
    int32_t m_nFixed = 0;
    double m_dHoursFixing = 0.0;
    int32_t m_nVerified = 0;
    int32_t m_nClosed = 0;
    int32_t m_nReopened = 0;
    CHVDateTime m_lastLogin;
    CHVDate m_lastReported;
};

class CUser : public CHVUser {
public:
    // User field numbers.
    enum Field : int32_t {
        kFieldName = 1,
        kFieldGroup = 2,
        kFieldPhone1 = 3,
        kFieldPhone2 = 4,
        kFieldCompany = 5,
        kFieldAddress = 6,
        kFieldBetaSite = 7,
        kFieldEmailType = 8,
        kFieldEmailAddress = 9,
        kFieldReported = 10,
        kFieldAssigned = 11,
        kFieldStatus = 12,
        kFieldGlobal = 13,
    };
    // Status values of field 12.
    static constexpr int32_t kStatusActive = 1;
    static constexpr int32_t kStatusInactive = 2;
    static constexpr int32_t kStatusDisabled = 4;
    static constexpr int32_t kMinWireBytes =
        CHVUser::kMinWireBytes + 1 + 4 + 1 + CSystem::kMinWireBytes +
        CUserDisplaySettings::kMinWireBytes + CUserStats::kWireBytes +
        CFilterRulesManager::kMinWireBytes + CUserLexiconInfo::kMinWireBytes + 1;

    // Two phone entries (type 1) and one e-mail entry (type 1), an empty test
    // configuration, display settings with their default columns.
    CUser();
    ~CUser() override;

    bool WriteMembersToReqBuffer(CNBReqBuffer& buffer) const override;
    // Into the owned objects. A list, block or array that the rest of the
    // message cannot hold refuses the user, which is then as new.
    bool ReadMembersFromReqBuffer(CNBReqBuffer& buffer) override;
    // The same layout with every secret scrubbed.
    bool WriteMembersForClient(CNBReqBuffer& buffer) const;
    // Placeholders keep this user's password and source-control password;
    // the old passwords stay this user's.
    bool ReadMembersFromClient(CNBReqBuffer& buffer);

    template <class Ar>
    void Members(Ar& ar, bool forClient = false) {
        CHVUser::Members(ar, forClient);
        ar.Byte(m_bBetaSite);
        ar.Long(m_nGroupId);
        ar.Byte(m_bActive);
        ar.Record(*m_pSystem);
        DisplaySettingsMember(ar, forClient);
        m_stats.Members(ar);
        if (!ar.List(&m_notifyRules) && Ar::kReading) {
            m_bReadRefused = true;
        }
        ar.Record(m_lexiconInfo);
        ar.Byte(m_bLexiconChanged);
    }

    bool WriteFieldValueToReqBuffer(int32_t field, CNBReqBuffer& buffer, int32_t& valueKind,
                                    CHVLookup* lookup, int32_t maxLength) const override;
    [[nodiscard]] std::unique_ptr<CItemToZaziz> Clone() const override;
    // Empty text, then the value and kind turned into text by the lookup.
    bool GetFieldValueAsString(int32_t field, CNBString& text, CHVLookup* lookup) const override;
    // A phone field answers the number in m_strText and its type in m_nValue.
    bool GetFieldValue(int32_t field, CNBFieldValue& value, int32_t& valueKind,
                       CHVLookup* lookup) const override;
    // 0 done, 3 empty text, 1 unknown code, 2 invalid value, 4 too long.
    int32_t SetFieldFromImportCode(int32_t code, const CNBString& text) override;
    void ClearFieldGroup(int32_t group) override;
    // The item detail page's table: name, group or company, phones, e-mail,
    // notes, the test configuration and the statistics; nothing without a
    // file or a lookup.
    void WriteHTMLSummary(CNBFile* file, CHVLookup* lookup, int32_t option,
                          void* userData) const override;
    // Active, e-mail type 1 (SMTP) or 2 (MAPI), a global user's account
    // enabled, and unless ignoreAddress an address.
    bool CanReceiveEmail(bool ignoreAddress) const override;
    // One of the two names; a login name needs a group.
    bool Validate(CNBString& message, int32_t, int32_t, int32_t) const override;

    [[nodiscard]] std::unique_ptr<CUser> CreateCopy() const;
    void CopyTo(CUser& other) const;
    // What the project cache watches for changes.
    bool DiffersFrom(const CUser& other) const;
    // The other's settings take this user's values; the list windows go from
    // this user to the other when keepBlocks, else the other way; then the
    // two exchange their settings objects.
    void SwapDisplaySettings(CUser& other, bool keepBlocks);
    // Nothing for null. Full: the names, notes, customer flag, company,
    // address, phone entries 1-2, e-mail entry 1 and the modified time (now).
    // Always: the account data (password, rights, history, LDAP) and global.
    void TakeGlobalUserData(const CHVUser* global, bool full);
    // By full name in the order, without case; null first.
    static int32_t CompareByName(const CUser* a, const CUser* b, int16_t order);
    // 0 outside 1-13; fields 1 and 2 are 32 wide as text, else 4.
    static int32_t GetFieldMaxLength(int32_t field, bool asText);
    // 0 outside 1-13.
    static int32_t GetFieldValueKind(int32_t field);
    int32_t GetStatus() const;

    // ---- phone entries 0 and 1 (list positions 1 and 2), e-mail entry 1;
    // a setter creates a missing entry at the end of its list
    bool GetPhoneNumber(int32_t entry, CNBString& text) const;
    const char* GetPhoneNumberText(int32_t entry) const;
    int32_t GetPhoneType(int32_t entry) const;
    CPhoneNumber* GetPhoneEntry(int32_t entry) const;
    void SetPhoneNumber(int32_t entry, const char* text);
    void SetPhoneType(int32_t entry, int32_t type);
    void SetPhoneRecordID(int32_t entry, int32_t id);
    int32_t GetEmailType() const;
    bool GetEmailAddress(CNBString& text) const;
    // Creates the entry when missing.
    CNBString& GetEmailAddressString();
    void SetEmailAddress(const char* text);
    void SetEmailType(int32_t type);
    void SetEmailRecordID(int32_t id);

    CSystem* GetSystem() const { return m_pSystem.get(); }
    CUserDisplaySettings& GetDisplaySettings() { return *m_pDisplaySettings; }
    const CUserDisplaySettings& GetDisplaySettings() const { return *m_pDisplaySettings; }
    CUserStats& GetStats() { return m_stats; }
    const CUserStats& GetStats() const { return m_stats; }
    CNotifyRulesManager& GetNotifyRules() { return m_notifyRules; }
    CUserLexiconInfo& GetLexiconInfo() { return m_lexiconInfo; }
    const CUserLexiconInfo& GetLexiconInfo() const { return m_lexiconInfo; }
    bool IsLexiconChanged() const { return m_bLexiconChanged; }
    void SetLexiconChanged(bool on) { m_bLexiconChanged = on; }

private:
    template <class Ar>
    void DisplaySettingsMember(Ar& ar, bool forClient) {
        if constexpr (Ar::kReading) {
            const bool read = m_bReadingFromClient
                                  ? m_pDisplaySettings->ReadMembersFromClient(ar.Buffer())
                                  : m_pDisplaySettings->ReadMembersFromReqBuffer(ar.Buffer());
            if (!read) {
                m_bReadRefused = true;
            }
        } else {
            m_pDisplaySettings->Members(ar, forClient);
        }
    }
    CPhoneNumber& PhoneEntry(int32_t entry);
    CEmail& EmailEntry();
    void ResetUserMembers();

    std::unique_ptr<CSystem> m_pSystem;
    std::unique_ptr<CUserDisplaySettings> m_pDisplaySettings;
    CUserStats m_stats;
    CNotifyRulesManager m_notifyRules;
    CUserLexiconInfo m_lexiconInfo;
    // Set when a client saved changed spelling preferences; the project
    // database then saves the lexicon info and clears it.
    bool m_bLexiconChanged = false;
    bool m_bReadRefused = false;
    bool m_bReadingFromClient = false;
};

// A project's users and customers ('user').
class CUserList : public CNBItemToZazizList {
public:
    explicit CUserList(int32_t ownerValue = 0);

    // See NBCompareUserListValues.
    int32_t CompareValues(ListValue a, ListValue b) const override;
    CItemToZaziz* CreateItem() const override;
    std::unique_ptr<CItemToZazizList> CreateEmptyList() const override;
    // 1 full name (the lookup's order, last-first without one), 2 group
    // name, 3, 4, 8 the field's text, 5 company, 6 address, 7 beta site, 9
    // e-mail address, 10, 11 counts, 12 active then enabled, 23456 record
    // id; without a lookup 2, 3, 4 and 8 compare equal.
    int32_t CompareItemsByField(int32_t field, const CItemToZaziz* a,
                                const CItemToZaziz* b) const override;
    int32_t GetMinItemWireBytes() const override { return CUser::kMinWireBytes; }

    CUser* GetUserAt(ArrayIndexT index) const { return GetRecordAt<CUser>(index); }
    // The first user whose login name equals the text without case.
    CUser* FindUserByLoginName(const char* text) const;
    // The list's form with every user written for a client.
    bool WriteForClient(CNBReqBuffer& buffer) const;
    // The list in the form of a CUserBaseList: the header with the item kind
    // 'usrb', then each user's CUserBase part. A missing list as -1.
    static bool WriteAsBaseList(const CUserList* list, CNBReqBuffer& buffer);
};

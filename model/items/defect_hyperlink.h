#pragma once
// The server's record of an issue access link that a notification mail
// carries. Following the link logs its user on to the issue, so the link's
// token is a credential: the record keeps only the token's last
// kHyperlinkKeyTailLength characters and accepts a presented token when its
// tail matches (compared in constant time).
//
// Token: the link token of the foundation (project id and hyperlink id that
// ParseHyperlinkKeyText gives back, user id mixed in), followed by
// kHyperlinkKeyTailLength characters drawn from the kernel's random source
// out of a 64-letter URL-safe alphabet: the kept tail carries 60 random bits
// and nothing derived from the ids.
//
// Wire form: record part, int32 user, int32 issue, int32 times used, created,
// last logon, string key tail.

#include <cstdint>
#include <memory>

#include "common/db_record.h"
#include "common/nb_string.h"
#include "common/time/date_time.h"
#include "model/items/date_member.h"

class CHVLookup;
class CNBDropdownData;

inline constexpr int32_t kHyperlinkKeyTailLength = 10;
inline constexpr char kHyperlinkTailAlphabet[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

// Builds a new token into text and answers its characters; null (text empty)
// when the random source fails.
const char* MakeHyperlinkKeyText(uint32_t projectId, uint32_t hyperlinkId, uint32_t userId,
                                 CNBString& text);
// The project id and hyperlink id of a token made by MakeHyperlinkKeyText;
// false (both 0) for a token that does not read back. Blanks around it are
// ignored.
[[nodiscard]] bool ParseHyperlinkKeyText(const char* text, uint32_t& projectId,
                                         uint32_t& hyperlinkId);
// The last 10 characters of a text, or the whole text when it is shorter.
void CopyLastTenChars(const char* text, CNBString& out);

class CDefectHyperlink : public CItemWithDBRecordId {
public:
    // Time units of IsExpired.
    static constexpr int32_t kUnitHours = 3;
    static constexpr int32_t kUnitDays = 4;
    static constexpr int32_t kUnitMonths = 6;
    static constexpr int32_t kUnitYears = 7;
    // Record part, user, issue, times used, two dates, tail count.
    static constexpr int32_t kMinWireBytes =
        CItemWithDBRecordId::kMinWireBytes + 4 + 4 + 4 + 2 * CHVBaseDateTime::kWireBytes + 4;

    CDefectHyperlink() = default;

    NB_MEMBERS_IO
    // For a client the key tail goes empty: it is the secret part of the
    // link's token. Clients list and delete hyperlinks by record id.
    template <class Ar>
    void Members(Ar& ar, bool forClient = false) {
        CItemWithDBRecordId::Members(ar);
        ar.Long(m_nUserId);
        ar.Long(m_nDefectId);
        ar.Long(m_nTimesUsed);
        NBDateMember(ar, m_created);
        NBDateMember(ar, m_lastLogon);
        if constexpr (!Ar::kReading) {
            if (forClient) {
                CNBString empty;
                ar.Text(empty);
                return;
            }
        }
        ar.Text(m_strKeyTail);
    }
    bool WriteMembersForClient(CNBReqBuffer& buffer) const;

    // The other becomes a copy through the wire form.
    void CopyTo(CDefectHyperlink& other) const;
    // "Never" when the link was never used, else the date of the last use.
    const char* GetLastLogonText(CNBString& text, const CHVLookup* lookup) const;
    // Whether created + amount units lies before now; false for an unknown
    // unit or a sum that is unset.
    static bool IsExpired(const CDefectHyperlink& link, int32_t amount, int32_t unit);
    static bool IsExpired(const CDefectHyperlink& link, int32_t amount, int32_t unit,
                          const CHVBaseDateTime& now);

    // Keeps the tail of a token made for this record.
    void SetKeyFromToken(const char* token) { CopyLastTenChars(token, m_strKeyTail); }
    // Whether a presented token's tail equals the kept one, in a time that
    // depends only on the lengths. A record without a kept tail matches nothing.
    bool MatchesToken(const char* token) const;

    int32_t GetUserId() const { return m_nUserId; }
    void SetUserId(int32_t id) { m_nUserId = id; }
    int32_t GetDefectId() const { return m_nDefectId; }
    void SetDefectId(int32_t id) { m_nDefectId = id; }
    int32_t GetTimesUsed() const { return m_nTimesUsed; }
    void SetTimesUsed(int32_t n) { m_nTimesUsed = n; }
    const CHVDateTime& GetCreated() const { return m_created; }
    void SetCreated(const CHVBaseDateTime& date) { m_created.Assign(date); }
    const CHVDateTime& GetLastLogon() const { return m_lastLogon; }
    void SetLastLogon(const CHVBaseDateTime& date) { m_lastLogon.Assign(date); }
    const CNBString& GetKeyTail() const { return m_strKeyTail; }
    void SetKeyTail(const char* tail) { m_strKeyTail.Assign(tail); }

private:
    int32_t m_nUserId = -1;
    int32_t m_nDefectId = -1;
    CHVDateTime m_created;
    CHVDateTime m_lastLogon;
    int32_t m_nTimesUsed = 0;
    CNBString m_strKeyTail;
};

class CDefectHyperlinkList : public CItemWithDBRecordIdList {
public:
    static constexpr int32_t kSortByRecordId = 1;
    static constexpr int32_t kSortByCreated = 2;
    static constexpr int32_t kSortByUser = 3;
    static constexpr int32_t kSortByRecordIdAlt = 4;
    static constexpr int32_t kSortByTimesUsed = 5;
    static constexpr int32_t kSortByLastLogon = 6;

    CDefectHyperlinkList() = default;

    CItemWithDBRecordId* CreateItem() const override { return new CDefectHyperlink; }
    // The list form with every key tail empty.
    bool WriteForClient(CNBReqBuffer& buffer) const;
    int32_t GetMinItemWireBytes() const override { return CDefectHyperlink::kMinWireBytes; }
    // By the sort kind; negated when the direction is 2.
    int32_t CompareValues(ListValue a, ListValue b) const override;
    // Sorts with the lookup set for the users' names, then forgets it.
    void SortWithLookup(const CHVLookup* lookup);
    // One entry (-1, record id, text) a live hyperlink, or "<None Defined>"
    // with id 0; then selects the entry of the id, or the first one.
    void FillListBox(CNBDropdownData& listbox, const CHVLookup* lookup, int32_t selectedId) const;
    // The web page's rows: as FillListBox, with the link's issue (record id)
    // where FillListBox shows the link's own id, and the first row selected.
    void FillWebRows(CNBDropdownData& rows, const CHVLookup* lookup) const;

    // The heading of a column of the hyperlink list control.
    static const char* GetColumnTitle(int32_t column);

    CDefectHyperlink* GetHyperlinkAt(ArrayIndexT index) const {
        return GetRecordAt<CDefectHyperlink>(index);
    }
    int32_t GetSortKind() const { return m_nSortKind; }
    void SetSortKind(int32_t kind) { m_nSortKind = kind; }
    int32_t GetSortDirection() const { return m_nSortDirection; }
    void SetSortDirection(int32_t direction) { m_nSortDirection = direction; }

private:
    void FillRows(CNBDropdownData& listbox, const CHVLookup* lookup, int32_t selectedId,
                  bool byIssue) const;

    const CHVLookup* m_pLookup = nullptr;
    int32_t m_nSortKind = kSortByRecordId;
    int32_t m_nSortDirection = 1;
};

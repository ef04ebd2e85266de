/*
 * Builds, compares and splits people's names, and orders and searches lists of users by them.
 * GetFullNameParts picks the two names and their separator for a name order; GetFullName joins the
 * parts into a text, while CompareFullNames walks the same parts byte by byte, so a sort agrees
 * with the built text. In the list, CompareValues chooses field and direction, and
 * CompareItemsByField gives the result for one field, using the lookup for name order and group
 * names. SplitPersonName goes the other way, from one text to two names.
 */
#include "model/users/user_base.h"

#include <cstring>
#include <string_view>

#include "common/codepage.h"
#include "common/compare.h"
#include "common/nb_util.h"
#include "common/req_buffer.h"
#include "model/fields/hv_lookup.h"
#include "model/items/wire_copy.h"

namespace {

// Counted in bytes and applied before the final trim, so a part cut just after a blank ends up
// shorter than this.
constexpr int32_t kMaxNamePart = 32;

}  // namespace

// ---------------------------------------------------------------- record

void CUserBase::ResetUserBaseMembers() {
    // These values must stay equal to the initializers in the class; a member added there needs a
    // line here as well.
    m_nGroupId = 0;
    m_strFirstName.Empty();
    m_strLastName.Empty();
    m_strLoginName.Empty();
    m_bCustomer = false;
    m_strCompany.Empty();
    m_bEnabled = true;
    m_bGlobal = false;
    m_bBetaSite = false;
    m_bCanChangePassword = true;
    m_bActive = true;
    m_bStoredCanReceiveEmail = false;
}

void CUserBase::GetFullNameFirstLast(CNBString& text) const {
    GetFullName(text, kNameOrderFirstLast);
}

void CUserBase::GetFullNameLastFirst(CNBString& text) const {
    GetFullName(text, kNameOrderLastFirst);
}

namespace {

// The bytes GetFullName would give, one at a time, then 0 for good: a
// C-string comparison of the built text stops at its first 0 too.
class CFullNameBytes {
public:
    // The views point into the user's own strings, so the user must outlive this object and keep
    // its names unchanged.
    CFullNameBytes(const CUserBase& user, int16_t order) {
        const CUserBase::FullNameParts parts = user.GetFullNameParts(order);
        m_parts[0] = parts.lead;
        m_parts[1] = parts.between;
        m_parts[2] = parts.tail;
    }

    // Moves past empty parts within one call: with no first name and so no separator, the first
    // call for "Doe" in first-last order skips two parts and returns 'D'.
    unsigned char Next() {
        while (m_nPart < 3) {
            const std::string_view part = m_parts[m_nPart];
            if (m_nAt < part.size()) {
                // Unsigned because the caller uses it as a table index; 0xE9 as a signed char
                // would be -23.
                return static_cast<unsigned char>(part[m_nAt++]);
            }
            ++m_nPart;
            m_nAt = 0;
        }
        return 0;
    }

private:
    std::string_view m_parts[3];
    size_t m_nPart = 0;
    size_t m_nAt = 0;
};

}  // namespace

CUserBase::FullNameParts CUserBase::GetFullNameParts(int16_t order) const {
    const bool firstLast = order == kNameOrderFirstLast;
    const CNBString& lead = firstLast ? m_strFirstName : m_strLastName;
    const CNBString& tail = firstLast ? m_strLastName : m_strFirstName;
    const bool both = !lead.IsEmpty() && !tail.IsEmpty();
    return {std::string_view(lead.GetText(), static_cast<size_t>(lead.GetLength())),
            both ? std::string_view(firstLast ? " " : ", ") : std::string_view(),
            std::string_view(tail.GetText(), static_cast<size_t>(tail.GetLength()))};
}

// "Ann Doe" against "Ann Doe Jr" matches for seven bytes, then 0 meets a blank and the answer is
// -1: a name sorts before a longer one that starts with it.
int32_t CUserBase::CompareFullNames(const CUserBase& a, const CUserBase& b, int16_t order) {
    const unsigned char* upper = Cp1252UpperTable();
    CFullNameBytes x(a, order);
    CFullNameBytes y(b, order);
    for (;;) {
        const unsigned char cx = upper[x.Next()];
        const unsigned char cy = upper[y.Next()];
        if (cx != cy) {
            return cx < cy ? -1 : 1;
        }
        if (cx == 0) {
            return 0;
        }
    }
}

void CUserBase::GetFullName(CNBString& text, int16_t order) const {
    const FullNameParts parts = GetFullNameParts(order);
    // One block of the whole name's size: long people pop-ups build one per person.
    text.Clear(static_cast<int32_t>(parts.lead.size() + parts.between.size() + parts.tail.size()));
    for (const std::string_view part : {parts.lead, parts.between, parts.tail}) {
        text.AppendText(part.data(), static_cast<int32_t>(part.size()));
    }
}

const char* CUserBase::GetDisplayName(CNBString& text) const {
    GetFullName(text, kNameOrderFirstLast);
    return text.IsEmpty() ? nullptr : text.GetText();
}

const char* CUserBase::GetDisplayNameForSettings(CNBString& text, CHVLookup* lookup) const {
    GetFullName(text, lookup ? lookup->GetNameFormat() : kNameOrderFirstLast);
    return text.IsEmpty() ? nullptr : text.GetText();
}

bool CUserBase::CanReceiveEmail(bool) const {
    return m_bStoredCanReceiveEmail;
}

std::unique_ptr<CUserBase> CUserBase::CreateCopy() const {
    return NBCopyThroughWire(*this);
}

// ---------------------------------------------------------------- list

CUserBaseList::CUserBaseList(int32_t ownerValue)
    : CNBItemToZazizList(kItemKindUserBase, ownerValue) {
    m_nPrimarySortField = 1;
}

CItemToZaziz* CUserBaseList::CreateItem() const {
    return new CUserBase;
}

std::unique_ptr<CItemToZazizList> CUserBaseList::CreateEmptyList() const {
    return std::make_unique<CUserBaseList>(m_nOwnerValue);
}

int32_t CUserBaseList::CompareItemsByField(int32_t field, const CItemToZaziz* a,
                                           const CItemToZaziz* b) const {
    const auto* x = static_cast<const CUserBase*>(a);
    const auto* y = static_cast<const CUserBase*>(b);
    switch (field) {
        case 1: {
            // Without a lookup the list sorts last name first, though GetDisplayNameForSettings
            // then shows the first name first.
            const int16_t order = m_pLookup ? m_pLookup->GetNameFormat() : kNameOrderLastFirst;
            return CUserBase::CompareFullNames(*x, *y, order);
        }
        case 2: {
            // Groups sort by name, not by id, and the names come from the lookup; without it each
            // pair ties and CompareValues goes on to its tie-break.
            if (!m_pLookup) {
                return 0;
            }
            CNBString nameX;
            CNBString nameY;
            CNBFieldValue value;
            value.m_nValue = x->GetGroupId();
            m_pLookup->GetItemText(nameX, value, kItemKindUserGroup, false);
            value.m_nValue = y->GetGroupId();
            m_pLookup->GetItemText(nameY, value, kItemKindUserGroup, false);
            return CompareStringsNoCase(&nameX, &nameY);
        }
        case 5:
            return CompareStringsNoCase(&x->GetCompany(), &y->GetCompany());
        case kSortByRecordId:
            return CompareLongs(x->GetRecordID(), y->GetRecordID());
        default:
            return 0;
    }
}

int32_t CUserBaseList::CompareValues(ListValue a, ListValue b) const {
    const auto* x = reinterpret_cast<const CItemToZaziz*>(a);
    const auto* y = reinterpret_cast<const CItemToZaziz*>(b);
    if (!x || !y) {
        // A null entry sorts before a record: null against a record gives 0 - 1 = -1, and two
        // nulls give 0.
        return (x != nullptr) - (y != nullptr);
    }
    int32_t result = CompareByField(m_nPrimarySortField, m_nPrimarySortDirection, x, y);
    if (result != 0) {
        return result;
    }
    // -1 means no secondary field. A set one has the last word: if it ties as well, the records
    // count as equal and the full name is not tried.
    if (m_nSecondarySortField != -1) {
        return CompareByField(m_nSecondarySortField, m_nSecondarySortDirection, x, y);
    }
    if (m_nPrimarySortField != 1) {
        return CompareByField(1, m_nPrimarySortDirection, x, y);
    }
    return 0;
}

CUserBase* CUserBaseList::FindUserByLoginName(const char* text) const {
    for (ArrayIndexT i = 1; i <= GetCount(); ++i) {
        CUserBase* user = GetRecordAt<CUserBase>(i);
        // A null text is searched as an empty one, so it matches the first record whose login name
        // is empty.
        if (user && CompareTextsNoCase(user->GetLoginName().GetText(), text ? text : "") == 0) {
            return user;
        }
    }
    return nullptr;
}

// ---------------------------------------------------------------- names

bool SplitPersonName(const char* text, CNBString& first, CNBString& last) {
    // Cleared before any return, so a false result leaves no old names behind; text must therefore
    // not point into first or last.
    first.Empty();
    last.Empty();
    if (!text) {
        return false;
    }
    while (NBIsSpaceOrTab(*text)) {
        ++text;
    }
    CNBString rest(text);
    rest.TrimRight();
    if (rest.IsEmpty() || rest.Compare("Unknown", true) == 0) {
        return false;
    }
    const char* p = rest.GetText();
    const int32_t n = rest.GetLength();
    const char* comma = static_cast<const char*>(std::memchr(p, ',', static_cast<size_t>(n)));
    // A leading comma has no last name before it, so ",John" takes the other branch and becomes
    // the first name whole.
    if (comma && comma != p) {
        // The whole part before the comma is the last name: "Van Dyke, Dick"
        // keeps "Van Dyke".
        const int32_t lastLength = static_cast<int32_t>(comma - p);
        last.AssignBytes(p, lastLength < kMaxNamePart ? lastLength : kMaxNamePart);
        const char* after = comma + 1;
        // Stops at the terminating 0, so "Doe," gives an afterLength of 0 and an empty first name.
        while (NBIsSpaceOrTab(*after)) {
            ++after;
        }
        const int32_t afterLength = static_cast<int32_t>(p + n - after);
        first.AssignBytes(after, afterLength < kMaxNamePart ? afterLength : kMaxNamePart);
    } else {
        // "Dick Van Dyke" stops at 4, giving "Dick" and "Van Dyke"; "Cher" runs to n, which leaves
        // the last name empty.
        int32_t blank = 0;
        while (blank < n && !NBIsSpaceOrTab(p[blank])) {
            ++blank;
        }
        first.AssignBytes(p, blank < kMaxNamePart ? blank : kMaxNamePart);
        const char* after = p + blank;
        while (NBIsSpaceOrTab(*after)) {
            ++after;
        }
        const int32_t afterLength = static_cast<int32_t>(p + n - after);
        last.AssignBytes(after, afterLength < kMaxNamePart ? afterLength : kMaxNamePart);
    }
    // Still needed after the skips above: "Doe ,  John" leaves "Doe " as the part before the
    // comma.
    first.Trim();
    last.Trim();
    return true;
}

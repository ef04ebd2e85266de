/*
 * Builds and takes apart hyperlink tokens, decides when a link has expired, and sorts, writes and
 * lists the links. A token is an encoded link part followed by a random tail of fixed length.
 * ParseHyperlinkKeyText reads the link part, while MatchesToken compares the tail with the one
 * stored in the link. The list sorts by user name only while SortWithLookup lends it a lookup, and
 * both row fillers share FillRows.
 */
#include "model/items/defect_hyperlink.h"

#include "common/compare.h"
#include "common/crypto/link_token.h"
#include "common/crypto/system_random.h"
#include "common/dropdown_data.h"
#include "common/nb_util.h"
#include "common/req_buffer.h"
#include "model/fields/hv_lookup.h"
#include "model/items/defect_history_event.h"
#include "model/items/tracked_item.h"

namespace {

constexpr int32_t kFieldValueKindDate = 25;

// The token without the blanks around it.
CNBString TrimmedToken(const char* text) {
    CNBString token(text ? text : "");
    int32_t begin = 0;
    int32_t end = token.GetLength();
    // The begin < end test stops a text of blanks only from running past its end; the result is
    // then empty.
    while (begin < end && NBIsSpaceOrTab(token.GetAt(begin))) {
        ++begin;
    }
    while (end > begin && NBIsSpaceOrTab(token.GetAt(end - 1))) {
        --end;
    }
    return CNBString(token.GetText() + begin, end - begin);
}

}  // namespace

// ---------------------------------------------------------------- tokens

const char* MakeHyperlinkKeyText(uint32_t projectId, uint32_t hyperlinkId, uint32_t userId,
                                 CNBString& text) {
    // Emptied first, and the token is built in a local, so a failure returns null with the text
    // left empty.
    text.Empty();
    CNBString token;
    char tail[kHyperlinkKeyTailLength];
    static_assert(sizeof kHyperlinkTailAlphabet - 1 == 64, "6 bits a character");
    // The size - 1 drops the literal's closing zero from the alphabet, so no zero character can be
    // drawn into the tail.
    if (!EncodeLinkToken(projectId, hyperlinkId, userId, token) ||
        !GetSystemRandomChars(kHyperlinkTailAlphabet, sizeof kHyperlinkTailAlphabet - 1, tail,
                              sizeof tail)) {
        return nullptr;
    }
    text.AssignString(token);
    text.AppendText(tail, kHyperlinkKeyTailLength);
    // The pointer belongs to the caller's text and holds only as long as that text is not changed.
    return text.GetText();
}

bool ParseHyperlinkKeyText(const char* text, uint32_t& projectId, uint32_t& hyperlinkId) {
    projectId = 0;
    hyperlinkId = 0;
    CNBString token = TrimmedToken(text);
    // A token no longer than the tail has no link part to decode. Both ids were zeroed above, so
    // this return leaves them at 0.
    if (token.GetLength() <= kHyperlinkKeyTailLength) {
        return false;
    }
    CNBString linkPart(token.GetText(), token.GetLength() - kHyperlinkKeyTailLength);
    return DecodeLinkToken(linkPart.GetText(), projectId, hyperlinkId);
}

void CopyLastTenChars(const char* text, CNBString& out) {
    CNBString whole(text ? text : "");
    const int32_t n = whole.GetLength();
    // A shorter text is copied whole, which keeps the start offset n - kHyperlinkKeyTailLength
    // from going negative.
    if (n <= kHyperlinkKeyTailLength) {
        out.AssignString(whole);
        return;
    }
    out.AssignBytes(whole.GetText() + n - kHyperlinkKeyTailLength, kHyperlinkKeyTailLength);
}

// ---------------------------------------------------------------- hyperlink

bool CDefectHyperlink::WriteMembersForClient(CNBReqBuffer& buffer) const {
    CNBArchiveWriter writer(buffer);
    const_cast<CDefectHyperlink*>(this)->Members(writer, true);
    return writer.Ok();
}

void CDefectHyperlink::CopyTo(CDefectHyperlink& other) const {
    // Copying onto itself would read the members back over the object for nothing.
    if (&other == this) {
        return;
    }
    CNBReqBuffer buffer;
    WriteMembersToReqBuffer(buffer);
    buffer.RewindToBody();
    other.ReadMembersFromReqBuffer(buffer);
}

const char* CDefectHyperlink::GetLastLogonText(CNBString& text, const CHVLookup* lookup) const {
    if (!m_lastLogon.IsSet()) {
        text.Assign("Never");
        return text.GetText();
    }
    CNBFieldValue value;
    value.m_date.Assign(m_lastLogon);
    // A lookup that formats no dates leaves the plain date.
    if (!lookup || !lookup->GetItemText(text, value, kFieldValueKindDate, false)) {
        m_lastLogon.FormatDate(text);
    }
    return text.GetText();
}

bool CDefectHyperlink::IsExpired(const CDefectHyperlink& link, int32_t amount, int32_t unit) {
    return IsExpired(link, amount, unit, CHVDateTime(CHVBaseDateTime::kKindNow));
}

bool CDefectHyperlink::IsExpired(const CDefectHyperlink& link, int32_t amount, int32_t unit,
                                 const CHVBaseDateTime& now) {
    // Works on a copy, so the link's creation date is not moved.
    CHVDateTime end(link.m_created);
    switch (unit) {
        case kUnitHours:
            end.AddHours(amount);
            break;
        case kUnitDays:
            end.AddDays(amount);
            break;
        case kUnitMonths:
            end.AddMonths(amount);
            break;
        case kUnitYears:
            end.AddYears(amount);
            break;
        default:
            // An unknown unit means the link does not expire.
            return false;
    }
    // Compared with the time of day, and the end itself still counts as valid: a link made at
    // 10:00 with 2 hours is not expired at 12:00 but is at 12:01. An unset end is not expired
    // either.
    return end.IsSet() && end.Compare(now, true) < 0;
}

bool CDefectHyperlink::MatchesToken(const char* token) const {
    // A link without a stored tail matches no token, not even an empty one.
    if (m_strKeyTail.IsEmpty()) {
        return false;
    }
    CNBString tail;
    // Trimmed before the cut, since a trailing blank would otherwise take a place in the tail and
    // push out its first character.
    CopyLastTenChars(TrimmedToken(token).GetText(), tail);
    return LinkTokensEqual(tail.GetText(), m_strKeyTail.GetText());
}

// ---------------------------------------------------------------- list

int32_t CDefectHyperlinkList::CompareValues(ListValue a, ListValue b) const {
    const auto* x = reinterpret_cast<const CDefectHyperlink*>(a);
    const auto* y = reinterpret_cast<const CDefectHyperlink*>(b);
    if (!x || !y) {
        // Nulls come first in either direction, because this return is not negated.
        return (x != nullptr) - (y != nullptr);
    }
    int32_t result = 0;
    switch (m_nSortKind) {
        case kSortByRecordId:
        case kSortByRecordIdAlt:
            result = CItemWithDBRecordIdList::CompareValues(a, b);
            break;
        case kSortByCreated:
            result = x->GetCreated().Compare(y->GetCreated(), true);
            break;
        case kSortByUser:
            result = CompareLookupUserNames(m_pLookup, x->GetUserId(), y->GetUserId());
            break;
        case kSortByTimesUsed:
            result = CompareLongs(x->GetTimesUsed(), y->GetTimesUsed());
            break;
        case kSortByLastLogon:
            result = x->GetLastLogon().Compare(y->GetLastLogon(), true);
            break;
        default:
            break;
    }
    return m_nSortDirection == 2 ? -result : result;
}

bool CDefectHyperlinkList::WriteForClient(CNBReqBuffer& buffer) const {
    // Deleted links are counted and written too, so the count agrees with the entries that follow.
    buffer.WriteLong(static_cast<int32_t>(GetCount()));
    for (ArrayIndexT i = 1; i <= GetCount(); ++i) {
        GetHyperlinkAt(i)->WriteMembersForClient(buffer);
    }
    return true;
}

void CDefectHyperlinkList::SortWithLookup(const CHVLookup* lookup) {
    m_pLookup = lookup;
    Sort();
    // The lookup is borrowed for this one sort. With it cleared, a later comparison by user finds
    // all names equal, and no pointer to the caller's lookup is kept.
    m_pLookup = nullptr;
}

void CDefectHyperlinkList::FillListBox(CNBDropdownData& listbox, const CHVLookup* lookup,
                                       int32_t selectedId) const {
    FillRows(listbox, lookup, selectedId, false);
}

void CDefectHyperlinkList::FillWebRows(CNBDropdownData& rows, const CHVLookup* lookup) const {
    // Selected id 0 stands for no choice, and true puts the defect id in the second bracket where
    // the list box shows the record id.
    FillRows(rows, lookup, 0, true);
}

void CDefectHyperlinkList::FillRows(CNBDropdownData& listbox, const CHVLookup* lookup,
                                    int32_t selectedId, bool byIssue) const {
    int32_t added = 0;
    for (ArrayIndexT i = 1; i <= GetCount(); ++i) {
        const CDefectHyperlink* link = GetHyperlinkAt(i);
        if (link->IsDeleted()) {
            continue;
        }
        CNBString text;
        CNBString part;
        // A row reads: created [user] [id] [times used] [last used]. The row's own id is the
        // record id in both forms.
        link->GetCreated().FormatDateTime(text, false, false);
        text.Append(" [");
        // Without a name the numeric user id is shown, so the row still tells users apart.
        if (!GetLookupUserName(lookup, link->GetUserId(), part)) {
            part.SetInt(link->GetUserId());
        }
        text.AppendString(part);
        text.Append("] [");
        text.AppendInt(byIssue ? link->GetDefectId() : link->GetRecordID());
        text.Append("] [");
        text.AppendInt(link->GetTimesUsed());
        text.Append("] [");
        // Reuses part as the buffer, which works because the user's text was already appended to
        // the row.
        text.Append(link->GetLastLogonText(part, lookup));
        text.Append("]");
        listbox.InsertItem(-1, link->GetRecordID(), text.GetText());
        ++added;
    }
    // Counts rows added and not GetCount(), so a list holding only deleted links also gets the
    // placeholder.
    if (added == 0) {
        listbox.InsertItem(-1, 0, "<None Defined>");
    }
    const int32_t at = listbox.FindIndexById(selectedId);
    // Index 0 means the id was not found, and the first row is selected instead. There is one even
    // for an empty list if the placeholder went in.
    listbox.SetSelection(at ? at : 1);
}

// Columns are numbered from 2 here, and a number outside 2..6 gets the fallback title rather than
// null.
const char* CDefectHyperlinkList::GetColumnTitle(int32_t column) {
    switch (column) {
        case 2:
            return "Notify Date";
        case 3:
            return "User";
        case 4:
            return "Hyperlink ID";
        case 5:
            return "Times Used";
        case 6:
            return "Last Used";
        default:
            return "Not Displayed";
    }
}

/*
 * Sets up and copies issue filters and decides which restriction object a field gets. The kind
 * chosen for a field key goes to the issue restriction factory, while the tree kinds NOT, AND and
 * OR are left to the base class. Copying passes through the wire format: members are written to a
 * buffer, the buffer is rewound and the target reads them back. The list class supplies new
 * filters and empty lists for the same owner.
 */
#include "model/filters/defect_filter.h"

#include <new>

#include "common/req_buffer.h"
#include "model/fields/field_security.h"
#include "model/fields/hv_lookup.h"

namespace {

constexpr int32_t kCodeName = NBKindCode("NAME");
constexpr int32_t kCodeDescription = NBKindCode("DESC");
constexpr int32_t kCodeShare = NBKindCode("SHAR");

constexpr int32_t kImportSet = 0;
constexpr int32_t kImportUnknownCode = 2;
constexpr int32_t kImportEmptyText = 3;

}  // namespace

CDefectFilter::CDefectFilter() {
    m_nFilterType = kDefectFilterType;
    m_nAccessStat = kFilterSharedWithEveryone;
}

CDefectFilter::~CDefectFilter() = default;

int32_t CDefectFilter::SetFieldFromImportCode(int32_t code, const CNBString& text) {
    if (code == kCodeName) {
        m_strName = text;
    } else if (code == kCodeDescription) {
        m_strFilterDesc = text;
    } else if (code == kCodeShare) {
        // A web check box sends any text when ticked and nothing otherwise.
        m_nAccessStat = text.GetText()[0] != '\0' ? kFilterSharedWithEveryone : kFilterPrivate;
    } else {
        return kImportUnknownCode;
    }
    // The text has been stored by now even if empty: 'NAME' with an empty text clears the name and
    // still answers 3.
    return text.IsEmpty() ? kImportEmptyText : kImportSet;
}

void CDefectFilter::CopyInto(CFilter& other) const {
    // A copy holds just what the wire carries, so a kind 11 row arrives as a plain kind 9 list
    // without its dates and field lists. The rewind must come between writing and reading.
    CNBReqBuffer buffer;
    WriteMembersToReqBuffer(buffer);
    buffer.RewindToBody();
    other.ReadMembersFromReqBuffer(buffer);
}

std::unique_ptr<CFilter> CDefectFilter::CloneFilter() const {
    std::unique_ptr<CDefectFilter> copy(new (std::nothrow) CDefectFilter);
    if (copy) {
        CopyInto(*copy);
    }
    return copy;
}

std::unique_ptr<CRestriction> CDefectFilter::CreateRestriction(int16_t kind,
                                                               int32_t itemType) const {
    if (kind >= kRestrictionNot && kind <= kRestrictionOr) {
        return CFilter::CreateRestriction(kind, itemType);
    }
    // The item type is not looked at here; kinds 4 to 11 give issue restrictions whatever type was
    // asked for.
    return NBCreateDefectRestriction(kind);
}

int16_t CDefectFilter::GetRestrictionKindForField(int32_t fieldKey, CHVLookup* lookup) const {
    return NBDefectRestrictionKindForField(fieldKey, lookup);
}

void CDefectFilter::AppendFieldName(CNBString& text, int32_t fieldKey, CHVLookup* lookup) const {
    AppendBracketedFieldName(text, fieldKey, lookup);
}

void CDefectFilter::AppendBracketedFieldName(CNBString& text, int32_t fieldKey, CHVLookup* lookup) {
    CNBString name;
    if (lookup) {
        lookup->GetFieldLabelText(fieldKey, name);
    }
    if (name.IsEmpty()) {
        return;
    }
    text += '[';
    text += name;
    text += ']';
}

bool CDefectFilter::UsesHiddenField(const CFieldSecurityList* security) const {
    if (!security) {
        return false;
    }
    for (const auto& row : m_rows) {
        // A row may have no restriction; it is passed over.
        if (row->m_pRestriction && security->IsFieldHidden(row->m_pRestriction->GetFieldKey())) {
            return true;
        }
    }
    return false;
}

std::unique_ptr<CFieldRestriction> CDefectFilter::CreateRestrictionForField(
    int32_t fieldKey, CHVLookup* lookup) const {
    const int16_t kind = GetRestrictionKindForField(fieldKey, lookup);
    return kind == 0 ? nullptr : NBCreateDefectRestriction(kind);
}

CDefectFilterList::CDefectFilterList(int32_t ownerValue)
    : CFilterList(kItemKindDefectFilter, ownerValue) {
    m_nPrimarySortField = kFilterFieldName;
}

CDefectFilterList::~CDefectFilterList() = default;

CItemToZaziz* CDefectFilterList::CreateItem() const {
    // The caller owns the item and gets null when memory runs out.
    return new (std::nothrow) CDefectFilter;
}

std::unique_ptr<CItemToZazizList> CDefectFilterList::CreateEmptyList() const {
    return std::make_unique<CDefectFilterList>(GetOwnerValue());
}

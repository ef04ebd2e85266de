/*
 * Implements the behaviour that the report kinds share and the list that creates, orders and
 * streams them. Field getters, import codes and default hooks work on the common members, and the
 * graphing layer tries chart codes first and hands what it does not know down to the common part.
 * The wire form does double duty: lists send reports with it, and cloning writes a report to a
 * buffer and reads it back into a new object. Cloning and list reading both go through the one
 * factory that maps a kind number to a class, so a kind unknown there can be neither copied nor
 * received.
 */
#include "model/reports/report.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/adv_dynamic_array.h"
#include "common/archive.h"
#include "common/compare.h"
#include "common/req_buffer.h"
#include "model/fields/hv_lookup.h"
#include "model/fields/value_kinds.h"
#include "model/reports/report_chart.h"
#include "model/reports/report_column_format.h"
#include "model/users/list_helpers.h"

namespace {

constexpr int32_t kMaxReportNameLength = 32;
constexpr int32_t kMaxTitleLength = 255;
// SetRecordsPerPageText has its own 999 and a three-digit limit, so a change here has to be made
// there as well.
constexpr int32_t kMaxRecordsPerPage = 999;

// The states are not a contiguous range: 1, 3, 4 and 5 pass while 0 and 2 do not, so a plain range
// test would not do.
bool IsStoredAccessState(int32_t access) {
    return access == kReportSharedWithEveryone || access == kReportPrivate ||
           access == kReportSharedWithUsers || access == kReportSharedWithCustomers;
}

int32_t CompareShorts(int32_t a, int32_t b) {
    return a < b ? -1 : a > b ? 1 : 0;
}

}  // namespace

// ---- the report

CReport::~CReport() = default;

// The member ends up non-null on both paths, which getters that dereference it rely on. A failed
// read also replaces the old contents with an empty list, so the caller cannot fall back on them.
bool CReport::ReadNumberList(CNBReqBuffer& buffer, std::unique_ptr<CAdvDynamicArray>& list) {
    auto fresh = std::make_unique<CAdvDynamicArray>(4);
    if (!fresh->ReadFromReqBuffer(buffer)) {
        list = std::make_unique<CAdvDynamicArray>(4);
        return false;
    }
    list = fresh->GetCount() == 0 ? std::make_unique<CAdvDynamicArray>(4) : std::move(fresh);
    return true;
}

const char* CReport::GetDisplayName(CNBString& text) const {
    text.AssignString(m_strName);
    return text.GetText();
}

// The owner is given as a record id with the user item kind, not as a name, so the lookup is not
// needed here. For an unknown field, value and valueKind keep what they held.
bool CReport::GetFieldValue(int32_t field, CNBFieldValue& value, int32_t& valueKind,
                            CHVLookup*) const {
    switch (field) {
        case kReportFieldName:
            value.m_strText.AssignString(m_strName);
            valueKind = kValueKindText;
            return true;
        case kReportFieldTitle:
            value.m_strText.AssignString(m_strTitle);
            valueKind = kValueKindText;
            return true;
        case kReportFieldKind:
            value.m_nValue = m_nReportKind;
            valueKind = kValueKindReportKind;
            return true;
        case kReportFieldOwner:
            value.m_nValue = m_idOwner;
            valueKind = kItemKindUser;
            return true;
        case kReportFieldAccess:
            value.m_nValue = m_nAccessStat;
            valueKind = kValueKindReportAccess;
            return true;
        default:
            return false;
    }
}

bool CReport::GetFieldValueAsString(int32_t field, CNBString& text, CHVLookup* lookup) const {
    return NBFieldTextThroughLookup(*this, field, text, lookup);
}

// The two texts follow a byte 1, while the other fields go out as a bare int32, with kind and
// access widened from int16. An unknown field still writes one byte, 0, and leaves valueKind
// alone.
bool CReport::WriteFieldValueToReqBuffer(int32_t field, CNBReqBuffer& buffer, int32_t& valueKind,
                                         CHVLookup*, int32_t maxLength) const {
    switch (field) {
        case kReportFieldName:
        case kReportFieldTitle:
            valueKind = kValueKindText;
            buffer.WriteByte(1);
            NBWriteListText(buffer, field == kReportFieldName ? m_strName : m_strTitle, maxLength);
            return true;
        case kReportFieldKind:
            valueKind = kValueKindReportKind;
            buffer.WriteLong(m_nReportKind);
            return true;
        case kReportFieldOwner:
            valueKind = kItemKindUser;
            buffer.WriteLong(m_idOwner);
            return true;
        case kReportFieldAccess:
            valueKind = kValueKindReportAccess;
            buffer.WriteLong(m_nAccessStat);
            return true;
        default:
            buffer.WriteByte(0);
            return false;
    }
}

// As values, the last three fields take the 4 bytes of the int32 that WriteFieldValueToReqBuffer
// writes; 32 is the room for their text.
int32_t CReport::GetFieldMaxLength(int32_t field, bool asText) {
    switch (field) {
        case kReportFieldName:
            return kMaxReportNameLength;
        case kReportFieldTitle:
            return kMaxTitleLength;
        case kReportFieldKind:
        case kReportFieldOwner:
        case kReportFieldAccess:
            return asText ? 32 : 4;
        default:
            return 0;
    }
}

// An unknown field answers the text kind here, so this cannot be used to test whether a field
// exists; GetFieldValue answers false for that.
int32_t CReport::GetFieldValueKind(int32_t field) {
    switch (field) {
        case kReportFieldKind:
            return kValueKindReportKind;
        case kReportFieldOwner:
            return kItemKindUser;
        case kReportFieldAccess:
            return kValueKindReportAccess;
        default:
            return kValueKindText;
    }
}

// 0 is the stored form of no count, and SetRecordsPerPageText turns this text back into 0, so the
// value survives a round trip.
CNBString CReport::GetRecordsPerPageText() const {
    if (m_nRecPerPg == 0) {
        return CNBString("<not set>");
    }
    return CNBString(std::to_string(m_nRecPerPg).c_str());
}

void CReport::SetRecordsPerPageText(const char* text) {
    // A whole number, blanks around it allowed; nothing else is a count.
    std::string_view digits = text ? std::string_view(text) : std::string_view();
    while (!digits.empty() && (digits.front() == ' ' || digits.front() == '\t')) {
        digits.remove_prefix(1);
    }
    while (!digits.empty() && (digits.back() == ' ' || digits.back() == '\t')) {
        digits.remove_suffix(1);
    }
    int32_t count = 0;
    // The size limit comes before any arithmetic, so the sum below cannot pass 999 or overflow. "
    // 25 " is trimmed to "25" and passes; "1000", "-5" and "2x" do not and leave the count at 0.
    const bool whole =
        !digits.empty() && digits.size() <= 3 &&
        std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (whole) {
        for (char c : digits) {
            count = count * 10 + (c - '0');
        }
    }
    m_nRecPerPg = static_cast<int16_t>(count >= 1 && count <= 999 ? count : 0);
}

// An empty text is still applied to the name, title and records per page, clearing them, but
// leaves access and style sheet as they are. Either way it answers kReportImportEmptyText, so that
// answer does not mean nothing changed.
int32_t CReport::SetFieldFromImportCode(int32_t code, const CNBString& text) {
    const bool empty = text.IsEmpty();
    const int32_t answer = empty ? kReportImportEmptyText : kReportImportTaken;
    if (code == NBKindCode("NAME")) {
        m_strName.AssignString(text);
    } else if (code == NBKindCode("TTLE")) {
        m_strTitle.AssignString(text);
    } else if (code == NBKindCode("RCRD")) {
        const int32_t count = empty || text == "<not set>" ? 0 : text.ToLong();
        // The range is tested on the int32 before narrowing: 65546 cast first would become 10. A
        // count out of range is stored as 0 and still answers as taken.
        m_nRecPerPg = static_cast<int16_t>(count >= 1 && count <= kMaxRecordsPerPage ? count : 0);
    } else if (code == NBKindCode("SHAR")) {
        // Only the four access states are kept; anything else would store a
        // state no peer can show or check.
        if (!empty) {
            const int32_t access = text.ToLong();
            // Tested before the cast, since 65537 would narrow to 1 and pass as shared with
            // everyone. A refused value leaves the old state in place.
            if (!IsStoredAccessState(access)) {
                return kReportImportInvalidValue;
            }
            m_nAccessStat = static_cast<int16_t>(access);
        }
    } else if (code == NBKindCode("STYL")) {
        if (!empty) {
            const int32_t id = text.ToLong();
            // Importing the id the sheet already has must not mark the report as modified.
            if (id != m_styleSheet.GetRecordID()) {
                m_styleSheet.SetRecordID(id);
                SetModified(true);
            }
        }
    } else {
        return kReportImportUnknownCode;
    }
    return answer;
}

// The group number is ignored at this level. The result differs from a new report, which starts
// out shared with everyone.
void CReport::ClearFieldGroup(int32_t) {
    m_nAccessStat = kReportPrivate;
}

void CReport::CollectFieldKeys(CAdvDynamicArray& keys) const {
    // A scratch list is needed because a list report replaces the contents of the list it is
    // given; passing keys directly would lose the keys collected so far. With keys 3 and 7 and a
    // show list of 7 and 9, keys ends as 3, 7, 9.
    CAdvDynamicArray shown(4);
    GetShowList(shown);
    for (ArrayIndexT i = 1; i <= shown.GetCount(); ++i) {
        keys.AddUnique(shown.GetValue(i));
    }
}

// Smart pointer return types cannot be covariant, so callers that need a CReport use CloneReport
// instead.
std::unique_ptr<CItemToZaziz> CReport::Clone() const {
    return CloneReport();
}

// Only what the kind's wire form carries reaches the copy; a new member must be added there or
// clones lose it. Null means an unknown kind or a failed write or read, and a half-filled copy is
// destroyed.
std::unique_ptr<CReport> CReport::CloneReport() const {
    std::unique_ptr<CReport> copy = CReportList::CreateReport(m_nReportKind);
    if (!copy) {
        return nullptr;
    }
    CNBReqBuffer buffer;
    if (!WriteMembersToReqBuffer(buffer)) {
        return nullptr;
    }
    buffer.RewindToBody();
    if (!copy->ReadMembersFromReqBuffer(buffer)) {
        return nullptr;
    }
    return copy;
}

int32_t CReport::GetShowList(CAdvDynamicArray&) const {
    return 0;
}

// Callers must allow for null: the trend report, for one, keeps this answer.
CReportSorting* CReport::GetSorting() const {
    return nullptr;
}

CReportColumnFormatList* CReport::GetColumnFormatList() const {
    return nullptr;
}

bool CReport::GetDefaultStyleSheet(CStyleSheet&) const {
    return false;
}

void CReport::ApplyDefaultStyleSheet() {
    // The answer is ignored on purpose of the contract: a kind without a default sheet leaves the
    // current one unchanged.
    GetDefaultStyleSheet(m_styleSheet);
}

void CReport::ApplyUpgradeStyleSheet() {
    ApplyDefaultStyleSheet();
    // Set after the default sheet is applied, so that nothing filled in there can replace it.
    m_styleSheet.SetDataProvider(kStyleProviderUnknown);
}

// ---- graphing reports

CGraphingReport::CGraphingReport(int16_t kind)
    : CReport(kind), m_pCharts(std::make_unique<CReportChartList>()) {}

// Defined here because the header only forward-declares CReportChartList, and the owning pointer
// needs the complete type to delete it.
CGraphingReport::~CGraphingReport() = default;

CReportChart* CGraphingReport::GetSelectedChart() const {
    return m_pCharts->FindChartAtPosition(m_nSelectedChart);
}

int32_t CGraphingReport::MoveChart(int32_t step) {
    return m_pCharts->MoveChart(m_nSelectedChart, step);
}

// Positions count from 1 and are looked up one by one; a position without a chart is skipped.
void CGraphingReport::EmptyChartDataLists() {
    const auto count = static_cast<int32_t>(m_pCharts->GetCount());
    for (int32_t position = 1; position <= count; ++position) {
        if (CReportChart* chart = m_pCharts->FindChartAtPosition(position)) {
            chart->EmptyDataProviderList();
        }
    }
}

int32_t CGraphingReport::SetFieldFromImportCode(int32_t code, const CNBString& text) {
    const bool empty = text.IsEmpty();
    if (CReportChart::IsChartImportCode(code)) {
        // Without a chart at the selection the code is known but changes nothing.
        CReportChart* chart = GetSelectedChart();
        return chart ? chart->ApplyImportCode(code, text)
                     : (empty ? kReportImportEmptyText : kReportImportTaken);
    }
    if (code == NBKindCode("NEWG")) {
        // The flag only gets switched on here: any non-empty text sets it, even "0", and a later
        // empty text does not clear it. SetNewChartFlag(false) does.
        m_bNewChart = m_bNewChart || !empty;
        return empty ? kReportImportEmptyText : kReportImportTaken;
    }
    if (code == NBKindCode("DELG")) {
        m_bDeleteChart = m_bDeleteChart || !empty;
        return empty ? kReportImportEmptyText : kReportImportTaken;
    }
    return CReport::SetFieldFromImportCode(code, text);
}

// ---- the report list

CReportList::CReportList(int32_t ownerValue) : CNBItemToZazizList(kItemKindReport, ownerValue) {
    m_nPrimarySortField = kReportFieldName;
}

CReportList::~CReportList() = default;

// The only mapping from kind number to class; a new kind has to be added here before it can be
// cloned or read from a message.
std::unique_ptr<CReport> CReportList::CreateReport(int16_t kind) {
    switch (kind) {
        case kReportKindDetail:
            return std::make_unique<CDetailReport>();
        case kReportKindDistrib:
            return std::make_unique<CDistribReport>();
        case kReportKindList:
            return std::make_unique<CListReport>();
        case kReportKindTrend:
            return std::make_unique<CTrendReport>();
        default:
            return nullptr;
    }
}

CItemToZaziz* CReportList::CreateItem() const {
    return nullptr;
}

// The new list takes over the owner value only; its constructor puts it back to sorting by name.
std::unique_ptr<CItemToZazizList> CReportList::CreateEmptyList() const {
    return std::make_unique<CReportList>(GetOwnerValue());
}

// Both items must be reports, since the casts are unchecked. An unknown field makes all items
// equal.
int32_t CReportList::CompareItemsByField(int32_t field, const CItemToZaziz* itemA,
                                         const CItemToZaziz* itemB) const {
    const auto* a = static_cast<const CReport*>(itemA);
    const auto* b = static_cast<const CReport*>(itemB);
    switch (field) {
        case kReportFieldName:
            return CompareStringsNoCase(&a->GetName(), &b->GetName());
        case kReportFieldTitle:
            return CompareStringsNoCase(&a->GetTitle(), &b->GetTitle());
        case kReportFieldKind:
            return CompareShorts(a->GetReportKind(), b->GetReportKind());
        case kReportFieldOwner: {
            // Owners are ordered by user name, not by id, so without a lookup they all count as
            // equal.
            if (!m_pLookup) {
                return 0;
            }
            CNBString nameA;
            CNBString nameB;
            m_pLookup->GetUserName(nameA, a->GetOwnerId());
            m_pLookup->GetUserName(nameB, b->GetOwnerId());
            return CompareStringsNoCase(&nameA, &nameB);
        }
        case kReportFieldAccess:
            return CompareLongs(a->GetAccessStat(), b->GetAccessStat());
        case kSortByRecordId: {
            // Compared as unsigned, so negative ids come after the positive ones: -1 becomes
            // 4294967295 and sorts after 5.
            const auto idA = static_cast<uint32_t>(a->GetRecordID());
            const auto idB = static_cast<uint32_t>(b->GetRecordID());
            return idA < idB ? -1 : idA > idB ? 1 : 0;
        }
        default:
            return 0;
    }
}

// The kind travels twice, here and again inside the members. The reader picks the class by the
// first, and the class then refuses the message if the second differs.
bool CReportList::WriteItemToReqBuffer(const CItemToZaziz& item, CNBReqBuffer& buffer) const {
    const auto& report = static_cast<const CReport&>(item);
    buffer.WriteShort(report.GetReportKind());
    return report.WriteMembersToReqBuffer(buffer);
}

std::unique_ptr<CItemToZaziz> CReportList::ReadItemFromReqBuffer(CNBReqBuffer& buffer) const {
    std::unique_ptr<CReport> report =
        buffer.GetRemaining() >= 2 ? CreateReport(buffer.ReadShort()) : nullptr;
    if (!report || !report->ReadMembersFromReqBuffer(buffer)) {
        return nullptr;
    }
    return report;
}

bool CReportList::ReadFromReqBuffer(CNBReqBuffer& buffer) {
    // A cut header would read as zeros: a valid empty list.
    if (buffer.GetRemaining() < kHeaderWireBytes) {
        return false;
    }
    return CNBItemToZazizList::ReadFromReqBuffer(buffer);
}

/*
 * Keeps the formats of a report's sections and columns, converts them to and from wire bytes,
 * import codes and entry texts, and works out which value applies. A section format has its
 * section as type and parent and field 0; a column format has type 0, a section as parent and a
 * field. SetUpFormats fills a list with both kinds, and the text getters for shared attributes go
 * through Resolve, where a column's value overrides its section's unless it is unset. Deleted
 * formats may stay in the list marked, so code that needs live ones tests IsDeleted. The report's
 * sort fields are written and read in the same way.
 */
#include "model/reports/report_column_format.h"

#include <cstdint>
#include <map>
#include <new>
#include <utility>

#include "common/adv_dynamic_array.h"
#include "common/l_array.h"
#include "common/nb_util.h"
#include "common/req_buffer.h"
#include "model/items/tracked_item.h"
#include "model/items/wire_copy.h"

namespace {

struct SectionName {
    int32_t section;
    const char* name;
};

// GetSectionName searches by number, so the entries may stand in any order and the numbers may
// have gaps.
constexpr SectionName kSectionNames[] = {
    {kReportSectionHeader, "Report Header"},
    {kReportSectionDetailTable, "Report Detail Table"},
    {kReportSectionColumnHeading, "Column Heading"},
    {kReportSectionRowHeading, "Row Heading"},
    {kReportSectionDataCells, "Data Cells"},
    {kReportSectionRowTotals, "Row Totals"},
    {kReportSectionColumnTotals, "Column Totals"},
    {kReportSectionFooter, "Report Footer"},
};

// Indexed by the stored alignment, so 0 is left and 3 is justify. The getters test for 0 to 3
// before indexing, and a name added here needs that bound raised as well.
constexpr const char* kHAlignNames[] = {"left", "center", "right", "justify"};
constexpr const char* kVAlignNames[] = {"top", "middle", "bottom", "baseline"};

// Number takes whatever the text parses to. The other rules also read the kReportUseXslText
// wording as unset and refuse values out of range.
enum class ValueRule { Number, FontSize, Positive, NonNegative };

// The upper bound is common to the rules and comes first; the switch adds what is special to each.
// ImportValue returns before this call for Number.
bool InRange(ValueRule rule, int32_t value, int32_t highest) {
    if (value > highest) {
        return false;
    }
    switch (rule) {
        case ValueRule::FontSize:
            return CReportColumnFormat::IsValidFontSize(value);
        case ValueRule::Positive:
            return value > 0;
        case ValueRule::NonNegative:
            return value >= 0;
        case ValueRule::Number:
            break;
    }
    return true;
}

// The value an import text gives under a rule; false when the member stays.
bool ImportValue(ValueRule rule, const CNBString& text, int32_t highest, int32_t& value) {
    if (rule == ValueRule::Number) {
        value = TextToInt32(text.GetText());
        return true;
    }
    if (text == kReportUseXslText) {
        value = kReportFormatUnset;
        return true;
    }
    // The result is already overwritten when the range test fails, so a caller may use it only
    // after true.
    value = TextToInt32(text.GetText());
    // A value past the member's width would wrap into another one.
    return InRange(rule, value, highest);
}

// The bound follows the member's width, so a two-byte member takes at most 32767. Under Positive,
// 40000 is refused and the old value stays; the cast alone would store -25536.
template <class T>
bool SetMember(T& member, ValueRule rule, const CNBString& text) {
    int32_t value = 0;
    if (!ImportValue(rule, text, sizeof(T) == 2 ? INT16_MAX : INT32_MAX, value)) {
        return false;
    }
    member = static_cast<T>(value);
    return true;
}

void AppendDecimal(int32_t value, CNBString& text) {
    text.SetInt(value);
}

}  // namespace

const char* NBReportColorName(int32_t value) {
    for (const NBReportColor& color : kReportColors) {
        if (color.value == value) {
            return color.name;
        }
    }
    return nullptr;
}

// ---------------------------------------------------------------- format

bool CReportColumnFormat::WriteMembersToReqBuffer(CNBReqBuffer& buffer) const {
    return NBWriteMembers(*this, buffer);
}

// A message that is too short is refused before a member is set, so the format keeps its values.
bool CReportColumnFormat::ReadMembersFromReqBuffer(CNBReqBuffer& buffer) {
    // Every member is fixed-size, so one check covers the whole read.
    if (!buffer.CanHold(1, kWireBytes)) {
        return false;
    }
    return NBReadMembers(*this, buffer);
}

std::unique_ptr<CReportColumnFormat> CReportColumnFormat::Clone() const {
    return NBCopyThroughWire(*this);
}

// Answers 1 for an unknown code, 3 for an empty text and 0 otherwise. An empty text leaves the
// member alone, and so does a value that the rule refuses, which still answers 0: WDTH with the
// text 0 keeps the old width.
int32_t CReportColumnFormat::SetFieldFromImportCode(int32_t code, const CNBString& text) {
    const bool empty = text.GetLength() == 0;
    auto apply = [&](auto& member, ValueRule rule) {
        if (!empty) {
            SetMember(member, rule, text);
        }
        return empty ? 3 : 0;
    };
    switch (code) {
        case NBKindCode("FONT"):
            return apply(m_nFrmtFnt, ValueRule::Number);
        case NBKindCode("SIZE"):
            return apply(m_nFntSz, ValueRule::FontSize);
        case NBKindCode("WGHT"):
            return apply(m_nFntWt, ValueRule::Number);
        case NBKindCode("COLR"):
            return apply(m_nFntClr, ValueRule::Number);
        case NBKindCode("BCLR"):
            return apply(m_nFntBkgClr, ValueRule::Number);
        case NBKindCode("HALG"):
            return apply(m_nHAlign, ValueRule::Number);
        case NBKindCode("VALG"):
            return apply(m_nVAlign, ValueRule::Number);
        case NBKindCode("HGHT"):
            return apply(m_nHeight, ValueRule::Positive);
        case NBKindCode("WDTH"):
            return apply(m_nWidth, ValueRule::Positive);
        case NBKindCode("BSZE"):
            return apply(m_nBrdrSz, ValueRule::NonNegative);
        case NBKindCode("TBCL"):
            return apply(m_nTblBkgClr, ValueRule::Number);
        case NBKindCode("CPAD"):
            return apply(m_nFrmtPad, ValueRule::NonNegative);
        case NBKindCode("CSPC"):
            return apply(m_nFrmtSp, ValueRule::NonNegative);
        // A known code with no member behind it: it sets nothing but does not answer 1.
        case NBKindCode("WRAP"):
            return empty ? 3 : 0;
        default:
            return 1;
    }
}

const char* CReportColumnFormat::GetSectionName(int32_t section) {
    for (const SectionName& entry : kSectionNames) {
        if (entry.section == section) {
            return entry.name;
        }
    }
    return nullptr;
}

// When the type is not a named section, the caller's text is left as it was.
void CReportColumnFormat::GetSectionName(CNBString& text) const {
    if (const char* name = GetSectionName(m_nFrmtTyp)) {
        text = name;
    }
}

// A colour without a name becomes at least six upper-case hex digits, so an unnamed 0x1A2B gives
// 001A2B. Unset gets no special treatment, so the callers here test for it first.
void CReportColumnFormat::GetColorText(int32_t value, CNBString& text) {
    if (const char* name = NBReportColorName(value)) {
        text = name;
        return;
    }
    text.Format(16, "%06X", static_cast<unsigned>(value));
}

void CReportColumnFormat::GetColorEntryText(int32_t value, CNBString& text) {
    if (value == kReportFormatUnset) {
        text = kReportUseXslText;
        return;
    }
    GetColorText(value, text);
}

namespace {

bool IsUnsetText(const CNBString& text) {
    return text.IsEmpty() || text == kReportUseXslText;
}

}  // namespace

// Tries the unset texts, then the colour names, then one to six hex digits. The value is set only
// when the answer is true, so a bad text leaves the caller's colour alone.
bool CReportColumnFormat::ReadColorText(const CNBString& text, int32_t& value) {
    if (IsUnsetText(text)) {
        value = kReportFormatUnset;
        return true;
    }
    for (const NBReportColor& color : kReportColors) {
        if (text == color.name) {
            value = color.value;
            return true;
        }
    }
    const int32_t length = text.GetLength();
    if (length < 1 || length > 6) {
        return false;
    }
    int32_t read = 0;
    for (int32_t i = 0; i < length; ++i) {
        const char c = text.GetText()[i];
        int32_t digit = 0;
        if (c >= '0' && c <= '9') {
            digit = c - '0';
        } else if (c >= 'a' && c <= 'f') {
            digit = c - 'a' + 10;
        } else if (c >= 'A' && c <= 'F') {
            digit = c - 'A' + 10;
        } else {
            return false;
        }
        // Digits enter from the right: 1A gives 1, then 1 * 16 + 10 = 26. Six digits reach
        // 0xFFFFFF at most, so this cannot overflow.
        read = read * 16 + digit;
    }
    value = read;
    return true;
}

// Reads leading digits and stops at the first other character, so 12px gives 12, while -5 and abc
// give 0. The 64-bit result lets 3000000000 arrive whole, so it can be compared with a limit
// before it is narrowed.
int64_t CReportColumnFormat::ReadNumberText(const CNBString& text) {
    if (IsUnsetText(text)) {
        return kReportFormatUnset;
    }
    // Eighteen nines still fit in an int64. A nineteenth digit, leading zeros included, gives
    // INT64_MAX, which a limit check will refuse.
    constexpr int32_t kMostDigits = 18;
    int64_t value = 0;
    int32_t digits = 0;
    for (const char* c = text.GetText(); *c >= '0' && *c <= '9'; ++c) {
        if (++digits > kMostDigits) {
            return INT64_MAX;
        }
        value = value * 10 + (*c - '0');
    }
    return value;
}

void CReportColumnFormat::GetImportText(int32_t value, CNBString& text) {
    if (value == kReportFormatUnset) {
        text = kReportUseXslText;
        return;
    }
    text.SetInt(value);
}

// ---------------------------------------------------------------- format list

void CReportColumnFormatList::CopyTo(CReportColumnFormatList& other) const {
    // If both were the same list, RemoveAll would empty the source.
    if (&other == this) {
        return;
    }
    other.RemoveAll();
    for (ArrayIndexT i = 1; i <= GetCount(); ++i) {
        // The unique_ptr owns the copy until AddItem answers true, so a copy that was not added is
        // freed here. Formats marked as deleted are copied too.
        std::unique_ptr<CReportColumnFormat> copy(new (std::nothrow)
                                                      CReportColumnFormat(*GetFormatAt(i)));
        if (copy && other.AddItem(copy.get())) {
            copy.release();
        }
    }
}

// Marked formats do not count, so a column that is dropped and added again gets fresh formats from
// AddColumnFormats.
bool CReportColumnFormatList::HasFormatForField(int32_t field) const {
    for (ArrayIndexT i = 1; i <= GetCount(); ++i) {
        const CReportColumnFormat* format = GetFormatAt(i);
        if (!format->IsDeleted() && format->GetFieldID() == field) {
            return true;
        }
    }
    return false;
}

bool CReportColumnFormatList::Contains(const CReportColumnFormat* format) const {
    return format && IndexOfItem(format) != 0;
}

// The key is the section for a section's own format and section plus field for a column's, as
// Resolve builds it. The result can be a marked format when no live one matches, and is null when
// there is neither.
CReportColumnFormat* CReportColumnFormatList::FindFormat(int32_t key) const {
    // A re-added column keeps its marked formats until the save; its live
    // ones must win, or edits and output would use the formats being dropped.
    CReportColumnFormat* marked = nullptr;
    for (ArrayIndexT i = 1; i <= GetCount(); ++i) {
        CReportColumnFormat* format = GetFormatAt(i);
        if (format->GetFormatKey() != key) {
            continue;
        }
        if (!format->IsDeleted()) {
            return format;
        }
        if (!marked) {
            marked = format;
        }
    }
    return marked;
}

// A live format of this type is left as it is, so repeated calls add nothing. If memory runs out
// the section goes without one, and the answer is still true.
bool CReportColumnFormatList::EnsureSectionFormat(int16_t section) {
    for (ArrayIndexT i = 1; i <= GetCount(); ++i) {
        const CReportColumnFormat* format = GetFormatAt(i);
        if (!format->IsDeleted() && format->GetFormatType() == section) {
            return true;
        }
    }
    std::unique_ptr<CReportColumnFormat> format(new (std::nothrow) CReportColumnFormat);
    if (format) {
        format->SetFormatType(section);
        format->SetParentType(section);
        format->SetFieldID(0);
        if (AddItem(format.get())) {
            format.release();
        }
    }
    return true;
}

// Kinds 2 and 4 get eight section formats, the others five. After a change of kind this adds what
// is lacking but removes nothing.
bool CReportColumnFormatList::EnsureSectionFormats(int32_t reportKind) {
    const bool rowSections = reportKind == 2 || reportKind == 4;
    EnsureSectionFormat(kReportSectionHeader);
    EnsureSectionFormat(kReportSectionDetailTable);
    EnsureSectionFormat(kReportSectionColumnHeading);
    if (rowSections) {
        EnsureSectionFormat(kReportSectionRowHeading);
    }
    EnsureSectionFormat(kReportSectionDataCells);
    if (rowSections) {
        EnsureSectionFormat(kReportSectionRowTotals);
        EnsureSectionFormat(kReportSectionColumnTotals);
    }
    EnsureSectionFormat(kReportSectionFooter);
    return true;
}

bool CReportColumnFormatList::AddColumnFormats(int32_t field) {
    if (HasFormatForField(field)) {
        return true;
    }
    constexpr int16_t kSections[] = {kReportSectionColumnHeading, kReportSectionDataCells,
                                     kReportSectionColumnTotals};
    // All three formats are made before the first is added, so running out of memory returns false
    // with the list unchanged and the ones already made freed.
    std::unique_ptr<CReportColumnFormat> made[3];
    for (int i = 0; i < 3; ++i) {
        made[i].reset(new (std::nothrow) CReportColumnFormat);
        if (!made[i]) {
            return false;
        }
        made[i]->SetFormatType(0);
        made[i]->SetParentType(kSections[i]);
        made[i]->SetFieldID(field);
    }
    for (auto& format : made) {
        if (AddItem(format.get())) {
            format.release();
        }
    }
    return true;
}

// Null fields still get the section formats. A field listed twice gets one set, because
// AddColumnFormats finds the first. On failure, fields already handled keep their formats.
bool CReportColumnFormatList::SetUpFormats(const CAdvDynamicArray* fields, int32_t reportKind) {
    EnsureSectionFormats(reportKind);
    if (!fields) {
        return true;
    }
    for (ArrayIndexT i = 1; i <= fields->GetCount(); ++i) {
        if (!AddColumnFormats(fields->GetValue(i))) {
            return false;
        }
    }
    return true;
}

bool CReportColumnFormatList::DeleteFormat(CReportColumnFormat* format) {
    // DeleteItem takes the address of a base-class pointer, and the address of a derived pointer
    // does not convert to that, hence the local.
    CItemWithDBRecordId* item = format;
    return DeleteItem(&item);
}

bool CReportColumnFormatList::DeleteFormatsForField(int32_t field) {
    // Runs from the end because a delete may take the format out and move later ones down, and a
    // forward loop would then skip one. Section formats carry field 0, so passing 0 would delete
    // those.
    for (ArrayIndexT i = GetCount(); i >= 1; --i) {
        CReportColumnFormat* format = GetFormatAt(i);
        if (format->GetFieldID() == field) {
            DeleteFormat(format);
        }
    }
    return true;
}

// Trades places section by section. With field 7 at positions 4, 5, 6 and field 9 at 7, 8, 9,
// heading swaps 4 with 7, data cells 5 with 8 and totals 6 with 9. A section where either field
// has no live format is left alone.
void CReportColumnFormatList::SwapColumnFormats(int32_t first, int32_t second) {
    // Section -> where each field's live format stands.
    std::map<int16_t, std::pair<ArrayIndexT, ArrayIndexT>> places;
    for (ArrayIndexT i = 1; i <= GetCount(); ++i) {
        const CReportColumnFormat* format = GetFormatAt(i);
        if (format->IsDeleted() || !format->IsColumnFormat()) {
            continue;
        }
        // A new entry starts as 0 and 0, and as positions begin at 1, 0 means not found yet.
        auto& place = places[format->GetParentType()];
        if (format->GetFieldID() == first && place.first == 0) {
            place.first = i;
        } else if (format->GetFieldID() == second && place.second == 0) {
            place.second = i;
        }
    }
    // Swapping waits for the end of the scan so that the recorded positions still hold. A position
    // is recorded under one section only, so the swaps do not disturb each other.
    for (const auto& [section, place] : places) {
        if (place.first != 0 && place.second != 0) {
            Swap(place.first, place.second);
        }
    }
}

// Adds to the target without emptying it; a column format passed as the section adds nothing. The
// formats still belong to this list, so the entries are usable only while they exist here.
void CReportColumnFormatList::GetColumnFormatsOfSection(
    LList& target, const CReportColumnFormat& sectionFormat) const {
    if (sectionFormat.IsColumnFormat()) {
        return;
    }
    for (ArrayIndexT i = 1; i <= GetCount(); ++i) {
        CReportColumnFormat* format = GetFormatAt(i);
        if (!format->IsDeleted() && format->IsColumnFormat() &&
            format->GetParentType() == sectionFormat.GetFormatType()) {
            target.AppendItem(reinterpret_cast<ListValue>(format));
        }
    }
}

// Starts from the section's value and lets the column's replace it unless that is unset: with a
// section width of 100, a column width of 40 gives 40 and an unset one gives 100. Field 0 asks for
// the section alone. The attribute is a plain function pointer, so the lambdas passed in cannot
// capture.
int32_t CReportColumnFormatList::Resolve(int32_t section, int32_t field,
                                         int32_t (*attribute)(const CReportColumnFormat&)) const {
    const CReportColumnFormat* own = FindFormat(section);
    const CReportColumnFormat* column = field != 0 ? FindFormat(section + field) : nullptr;
    int32_t value = own ? attribute(*own) : kReportFormatUnset;
    if (column && attribute(*column) != kReportFormatUnset) {
        value = attribute(*column);
    }
    return value;
}

// Like the other text getters, it empties the text first, so an unset value comes out as an empty
// text and not as a number.
void CReportColumnFormatList::GetWidthText(int32_t section, int32_t field, CNBString& text) const {
    text.Empty();
    int32_t v = Resolve(section, field,
                        [](const CReportColumnFormat& f) -> int32_t { return f.GetWidth(); });
    if (v != kReportFormatUnset) {
        AppendDecimal(v, text);
    }
}

void CReportColumnFormatList::GetHAlignText(int32_t section, int32_t field, CNBString& text) const {
    text.Empty();
    int32_t v = Resolve(section, field,
                        [](const CReportColumnFormat& f) -> int32_t { return f.GetHAlign(); });
    // Import stores alignments without a range test, so a number with no name can arrive here; it
    // gives an empty text.
    if (v >= 0 && v < 4) {
        text = kHAlignNames[v];
    }
}

void CReportColumnFormatList::GetVAlignText(int32_t section, int32_t field, CNBString& text) const {
    text.Empty();
    int32_t v = Resolve(section, field,
                        [](const CReportColumnFormat& f) -> int32_t { return f.GetVAlign(); });
    if (v >= 0 && v < 4) {
        text = kVAlignNames[v];
    }
}

void CReportColumnFormatList::GetFontColorText(int32_t section, int32_t field,
                                               CNBString& text) const {
    text.Empty();
    int32_t v = Resolve(section, field,
                        [](const CReportColumnFormat& f) -> int32_t { return f.GetFontColor(); });
    if (v != kReportFormatUnset) {
        CReportColumnFormat::GetColorText(v, text);
    }
}

void CReportColumnFormatList::GetFontSizeText(int32_t section, int32_t field,
                                              CNBString& text) const {
    text.Empty();
    int32_t v = Resolve(section, field,
                        [](const CReportColumnFormat& f) -> int32_t { return f.GetFontSize(); });
    if (v != kReportFormatUnset) {
        AppendDecimal(v, text);
    }
}

void CReportColumnFormatList::GetFontWeightText(int32_t section, int32_t field,
                                                CNBString& text) const {
    text.Empty();
    int32_t v = Resolve(section, field,
                        [](const CReportColumnFormat& f) -> int32_t { return f.GetFontWeight(); });
    // Stored weights 0 to 8 are written as 100 to 900, so 3 gives 400 and 6 gives 700.
    if (v >= 0 && v <= 8) {
        AppendDecimal((v + 1) * 100, text);
    }
}

// Returns the raw number, so the caller has to test for kReportFormatUnset.
int32_t CReportColumnFormatList::GetFontFamily(int32_t section, int32_t field) const {
    return Resolve(section, field,
                   [](const CReportColumnFormat& f) -> int32_t { return f.GetFontFamily(); });
}

void CReportColumnFormatList::GetBackgroundColorText(int32_t section, int32_t field,
                                                     CNBString& text) const {
    text.Empty();
    int32_t v = Resolve(section, field, [](const CReportColumnFormat& f) -> int32_t {
        return f.GetBackgroundColor();
    });
    if (v != kReportFormatUnset) {
        CReportColumnFormat::GetColorText(v, text);
    }
}

void CReportColumnFormatList::GetHeightText(int32_t section, int32_t field, CNBString& text) const {
    text.Empty();
    int32_t v = Resolve(section, field,
                        [](const CReportColumnFormat& f) -> int32_t { return f.GetHeight(); });
    if (v != kReportFormatUnset) {
        AppendDecimal(v, text);
    }
}

// Border, padding, spacing and table background come from the section's own format alone, so these
// getters take no field and bypass Resolve.
void CReportColumnFormatList::GetBorderSizeText(int32_t section, CNBString& text) const {
    text.Empty();
    const CReportColumnFormat* own = FindFormat(section);
    if (own && own->GetBorderSize() != kReportFormatUnset) {
        AppendDecimal(own->GetBorderSize(), text);
    }
}

void CReportColumnFormatList::GetPaddingText(int32_t section, CNBString& text) const {
    text.Empty();
    const CReportColumnFormat* own = FindFormat(section);
    if (own && own->GetPadding() != kReportFormatUnset) {
        AppendDecimal(own->GetPadding(), text);
    }
}

void CReportColumnFormatList::GetSpacingText(int32_t section, CNBString& text) const {
    text.Empty();
    const CReportColumnFormat* own = FindFormat(section);
    if (own && own->GetSpacing() != kReportFormatUnset) {
        AppendDecimal(own->GetSpacing(), text);
    }
}

void CReportColumnFormatList::GetTableBackgroundColorText(int32_t section, CNBString& text) const {
    text.Empty();
    const CReportColumnFormat* own = FindFormat(section);
    if (own && own->GetTableBackgroundColor() != kReportFormatUnset) {
        CReportColumnFormat::GetColorText(own->GetTableBackgroundColor(), text);
    }
}

// ---------------------------------------------------------------- sorting

void CReportSorting::Reset() {
    m_nSrtPrFldID = 0;
    m_nSrtScFldID = 0;
    m_nSrtPrOrder = kSortAscending;
    m_nSrtScOrder = kSortAscending;
}

// Copies by writing the members and reading them back, with a rewind between so that the read
// starts at the body. Null means that memory ran out or the read failed.
std::unique_ptr<CReportSorting> CReportSorting::Clone() const {
    std::unique_ptr<CReportSorting> copy(new (std::nothrow) CReportSorting);
    if (!copy) {
        return nullptr;
    }
    CNBReqBuffer buffer;
    WriteToReqBuffer(buffer);
    buffer.RewindToBody();
    if (!copy->ReadFromReqBuffer(buffer)) {
        return nullptr;
    }
    return copy;
}

// The size is fixed, so one check decides, and a short message leaves the members as they were.
bool CReportSorting::ReadFromReqBuffer(CNBReqBuffer& buffer) {
    if (!buffer.CanHold(1, kWireBytes)) {
        return false;
    }
    return NBReadMembers(*this, buffer);
}

bool CReportSorting::WriteToReqBuffer(CNBReqBuffer& buffer) const {
    return NBWriteMembers(*this, buffer);
}

// The code is ignored and no member is set; the answer only tells an empty text from any other.
int32_t CReportSorting::SetFieldFromImportCode(int32_t, const CNBString& text) {
    return text.GetLength() == 0 ? 3 : 0;
}

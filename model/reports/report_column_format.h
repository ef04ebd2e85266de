#pragma once
// How a list report looks: one CReportColumnFormat per output section (report
// header, detail table, column headings, data cells, report footer, and for
// the kinds 2 and 4 row headings, row totals and column totals) and, for every
// field shown as a column, one in each of the sections column heading, data
// cells and column totals. Every attribute may be unset (-1): the style sheet
// decides then. A column's attribute is resolved from its section's format,
// overridden by the column's own format where that one sets it.
//
// Wire form of a format (after the record id, modified and deleted bytes):
//     int16 FrmtFnt, int16 FntSz, int16 FntWt, int32 FntClr, int32 FntBkgClr,
//     int16 HAlign, int16 VAlign, int16 Height, int16 Width, int16 BrdrSz,
//     int32 TblBkgClr, int16 FrmtPad, int16 FrmtSp, int16 FrmtTyp,
//     int16 PrntTyp, int32 FrmtFldID
// (the stored table lists Width before Height; the wire does not).
//
// CReportColumnFormatList: owned formats in the order they were added, int32
// count (-1 for a missing list) then each format, the ones marked deleted
// included. CReportSorting: int32 primary field, int32 secondary field,
// int16 primary order, int16 secondary order.

#include <cstdint>
#include <memory>

#include "common/db_record.h"
#include "common/nb_string.h"

class CAdvDynamicArray;
class CNBReqBuffer;
class LList;

// Sections of a list report's output (FrmtTyp / PrntTyp).
inline constexpr int16_t kReportSectionHeader = 1000;
inline constexpr int16_t kReportSectionDetailTable = 2000;
inline constexpr int16_t kReportSectionColumnHeading = 3000;
inline constexpr int16_t kReportSectionRowHeading = 4000;
inline constexpr int16_t kReportSectionDataCells = 5000;
inline constexpr int16_t kReportSectionRowTotals = 6000;
inline constexpr int16_t kReportSectionColumnTotals = 7000;
inline constexpr int16_t kReportSectionFooter = 8000;

// An attribute the style sheet decides.
inline constexpr int32_t kReportFormatUnset = -1;
// The text that enters and shows an unset attribute.
inline constexpr const char kReportUseXslText[] = "<use xsl>";

// The sixteen named colours (0xRRGGBB) that charts and formats offer.
struct NBReportColor {
    const char* name;
    int32_t value;
};
inline constexpr NBReportColor kReportColors[] = {
    {"Black", 0x000000},  {"Navy", 0x000080},    {"Blue", 0x0000FF},   {"Green", 0x008000},
    {"Teal", 0x008080},   {"Lime", 0x00FF00},    {"Aqua", 0x00FFFF},   {"Maroon", 0x800000},
    {"Purple", 0x800080}, {"Olive", 0x808000},   {"Gray", 0x808080},   {"Silver", 0xC0C0C0},
    {"Red", 0xFF0000},    {"Fuchsia", 0xFF00FF}, {"Yellow", 0xFFFF00}, {"White", 0xFFFFFF},
};
// The name of a named colour; null for any other value.
const char* NBReportColorName(int32_t value);

class CReportColumnFormat : public CItemWithDBRecordId {
public:
    // The record part and the sixteen members.
    static constexpr int32_t kWireBytes = CItemWithDBRecordId::kMinWireBytes + 12 * 2 + 4 * 4;

    CReportColumnFormat() = default;
    // Every member, the record id and both flags.
    CReportColumnFormat(const CReportColumnFormat&) = default;
    CReportColumnFormat& operator=(const CReportColumnFormat&) = default;
    ~CReportColumnFormat() override = default;

    bool WriteMembersToReqBuffer(CNBReqBuffer& buffer) const override;
    // False, nothing read, when the message cannot hold a whole format.
    bool ReadMembersFromReqBuffer(CNBReqBuffer& buffer) override;

    template <class Ar>
    void Members(Ar& ar) {
        CItemWithDBRecordId::Members(ar);
        ar.Short(m_nFrmtFnt);
        ar.Short(m_nFntSz);
        ar.Short(m_nFntWt);
        ar.Long(m_nFntClr);
        ar.Long(m_nFntBkgClr);
        ar.Short(m_nHAlign);
        ar.Short(m_nVAlign);
        ar.Short(m_nHeight);
        ar.Short(m_nWidth);
        ar.Short(m_nBrdrSz);
        ar.Long(m_nTblBkgClr);
        ar.Short(m_nFrmtPad);
        ar.Short(m_nFrmtSp);
        ar.Short(m_nFrmtTyp);
        ar.Short(m_nPrntTyp);
        ar.Long(m_nFrmtFldID);
    }

    // A copy through the wire form; null when none can be had.
    [[nodiscard]] virtual std::unique_ptr<CReportColumnFormat> Clone() const;
    // 1 for an unknown code; otherwise 3 for an empty text (nothing changes)
    // and 0. Range-checked codes keep the member for a value out of range.
    virtual int32_t SetFieldFromImportCode(int32_t code, const CNBString& text);

    // PrntTyp + FrmtFldID: the section for a section format, section plus
    // field for a column format.
    int32_t GetFormatKey() const { return m_nPrntTyp + m_nFrmtFldID; }
    // The name of FrmtTyp's section; the text stays for a column format.
    void GetSectionName(CNBString& text) const;
    static const char* GetSectionName(int32_t section);
    static bool IsValidFontSize(int32_t size) { return size >= 4 && size <= 96; }
    // The colour's name, else "%06X".
    static void GetColorText(int32_t value, CNBString& text);
    // What the formatting page shows: "<use xsl>" for unset, else as above.
    static void GetColorEntryText(int32_t value, CNBString& text);
    // "<use xsl>" or empty give unset; else one of the sixteen names (exact
    // spelling) or a text made wholly of 1 to 6 hexadecimal digits. False,
    // the value untouched, for anything else: "blue" is not a colour.
    static bool ReadColorText(const CNBString& text, int32_t& value);
    // "<use xsl>" or empty give unset (-1); else the leading decimal digits,
    // none read as 0, into 64 bits so that the caller checks the range
    // before anything narrows it (19 digits or more give INT64_MAX).
    static int64_t ReadNumberText(const CNBString& text);
    // An attribute as the value lists and import codes enter it: "<use xsl>"
    // for unset, else decimal.
    static void GetImportText(int32_t value, CNBString& text);
    bool IsColumnFormat() const { return m_nFrmtTyp == 0; }

    int16_t GetFontFamily() const { return m_nFrmtFnt; }
    void SetFontFamily(int16_t v) { m_nFrmtFnt = v; }
    int16_t GetFontSize() const { return m_nFntSz; }
    void SetFontSize(int16_t v) { m_nFntSz = v; }
    int16_t GetFontWeight() const { return m_nFntWt; }
    void SetFontWeight(int16_t v) { m_nFntWt = v; }
    int32_t GetFontColor() const { return m_nFntClr; }
    void SetFontColor(int32_t v) { m_nFntClr = v; }
    int32_t GetBackgroundColor() const { return m_nFntBkgClr; }
    void SetBackgroundColor(int32_t v) { m_nFntBkgClr = v; }
    int16_t GetHAlign() const { return m_nHAlign; }
    void SetHAlign(int16_t v) { m_nHAlign = v; }
    int16_t GetVAlign() const { return m_nVAlign; }
    void SetVAlign(int16_t v) { m_nVAlign = v; }
    int16_t GetHeight() const { return m_nHeight; }
    void SetHeight(int16_t v) { m_nHeight = v; }
    int16_t GetWidth() const { return m_nWidth; }
    void SetWidth(int16_t v) { m_nWidth = v; }
    int16_t GetBorderSize() const { return m_nBrdrSz; }
    void SetBorderSize(int16_t v) { m_nBrdrSz = v; }
    int32_t GetTableBackgroundColor() const { return m_nTblBkgClr; }
    void SetTableBackgroundColor(int32_t v) { m_nTblBkgClr = v; }
    int16_t GetPadding() const { return m_nFrmtPad; }
    void SetPadding(int16_t v) { m_nFrmtPad = v; }
    int16_t GetSpacing() const { return m_nFrmtSp; }
    void SetSpacing(int16_t v) { m_nFrmtSp = v; }
    int16_t GetFormatType() const { return m_nFrmtTyp; }
    void SetFormatType(int16_t v) { m_nFrmtTyp = v; }
    int16_t GetParentType() const { return m_nPrntTyp; }
    void SetParentType(int16_t v) { m_nPrntTyp = v; }
    int32_t GetFieldID() const { return m_nFrmtFldID; }
    void SetFieldID(int32_t v) { m_nFrmtFldID = v; }

private:
    int16_t m_nFrmtFnt = -1;
    int16_t m_nFntSz = -1;
    int16_t m_nFntWt = -1;
    int32_t m_nFntClr = -1;
    int32_t m_nFntBkgClr = -1;
    int16_t m_nHAlign = -1;
    int16_t m_nVAlign = -1;
    int16_t m_nHeight = -1;
    int16_t m_nWidth = -1;
    int16_t m_nBrdrSz = -1;
    int32_t m_nTblBkgClr = -1;
    int16_t m_nFrmtPad = -1;
    int16_t m_nFrmtSp = -1;
    int16_t m_nFrmtTyp = -1;
    int16_t m_nPrntTyp = -1;
    int32_t m_nFrmtFldID = 0;
};

class CReportColumnFormatList : public CItemWithDBRecordIdList {
public:
    CReportColumnFormatList() = default;
    ~CReportColumnFormatList() override = default;

    CItemWithDBRecordId* CreateItem() const override { return new CReportColumnFormat; }
    int32_t GetMinItemWireBytes() const override { return CReportColumnFormat::kWireBytes; }
    // Destroys the other list's formats, then appends a copy of each of ours,
    // the ones marked deleted included.
    virtual void CopyTo(CReportColumnFormatList& other) const;
    // (ReadFromReqBuffer / WriteToReqBuffer come from the record list: reading
    // replaces the whole content; -1 or a count the message cannot hold
    // answers false with the list empty.)
    // Whether a format not marked deleted has the field.
    virtual bool HasFormatForField(int32_t field) const;
    virtual bool Contains(const CReportColumnFormat* format) const;

    CReportColumnFormat* GetFormatAt(ArrayIndexT index) const {
        return GetRecordAt<CReportColumnFormat>(index);
    }
    // The first format, in list order and deleted ones included, whose
    // GetFormatKey is the key; null when none.
    CReportColumnFormat* FindFormat(int32_t key) const;
    // Appends the section's format unless a live one exists; true.
    bool EnsureSectionFormat(int16_t section);
    // 1000, 2000, 3000, [4000], 5000, [6000, 7000], 8000; the bracketed ones
    // only for the report kinds 2 and 4.
    bool EnsureSectionFormats(int32_t reportKind);
    // The field's formats in 3000, 5000 and 7000, unless a live format has
    // the field (true, nothing added). False, nothing added, when they cannot
    // all be made.
    bool AddColumnFormats(int32_t field);
    // The section formats, then each field's column formats, stopping at the
    // first field that fails.
    bool SetUpFormats(const CAdvDynamicArray* fields, int32_t reportKind);
    // Marks the format deleted; one never stored is removed and destroyed.
    bool DeleteFormat(CReportColumnFormat* format);
    // DeleteFormat on every format of the field, last to first; true.
    bool DeleteFormatsForField(int32_t field);
    // The two fields' live column formats change places section by section,
    // so each section keeps listing its columns in column order.
    void SwapColumnFormats(int32_t first, int32_t second);
    // Appends (not owned) the live column formats of a section format's
    // section, in list order; nothing for a column format.
    void GetColumnFormatsOfSection(LList& target, const CReportColumnFormat& sectionFormat) const;
    void EmptyListAndDeleteContents() { RemoveAll(); }

    // Resolved attributes of (section, field); field 0 resolves the section's
    // own format. Unset or out of range gives an empty text.
    void GetWidthText(int32_t section, int32_t field, CNBString& text) const;
    void GetHAlignText(int32_t section, int32_t field, CNBString& text) const;
    void GetVAlignText(int32_t section, int32_t field, CNBString& text) const;
    void GetFontColorText(int32_t section, int32_t field, CNBString& text) const;
    void GetFontSizeText(int32_t section, int32_t field, CNBString& text) const;
    void GetFontWeightText(int32_t section, int32_t field, CNBString& text) const;
    // The family number, -1 when unset.
    int32_t GetFontFamily(int32_t section, int32_t field) const;
    void GetBackgroundColorText(int32_t section, int32_t field, CNBString& text) const;
    void GetHeightText(int32_t section, int32_t field, CNBString& text) const;
    // Table attributes: the section's own format only.
    void GetBorderSizeText(int32_t section, CNBString& text) const;
    void GetPaddingText(int32_t section, CNBString& text) const;
    void GetSpacingText(int32_t section, CNBString& text) const;
    void GetTableBackgroundColorText(int32_t section, CNBString& text) const;

private:
    // The section's value, replaced by the column's where that one is set.
    int32_t Resolve(int32_t section, int32_t field,
                    int32_t (*attribute)(const CReportColumnFormat&)) const;
};

class CReportSorting {
public:
    static constexpr int32_t kWireBytes = 4 + 4 + 2 + 2;

    CReportSorting() { CReportSorting::Reset(); }
    virtual ~CReportSorting() = default;

    // Both fields 0, both orders ascending.
    virtual void Reset();
    [[nodiscard]] virtual std::unique_ptr<CReportSorting> Clone() const;
    // False, nothing read, when the message cannot hold a whole sorting.
    virtual bool ReadFromReqBuffer(CNBReqBuffer& buffer);
    virtual bool WriteToReqBuffer(CNBReqBuffer& buffer) const;
    // 3 for an empty text, else 0; changes nothing (the reports set it).
    virtual int32_t SetFieldFromImportCode(int32_t code, const CNBString& text);

    template <class Ar>
    void Members(Ar& ar) {
        ar.Long(m_nSrtPrFldID);
        ar.Long(m_nSrtScFldID);
        ar.Short(m_nSrtPrOrder);
        ar.Short(m_nSrtScOrder);
    }

    bool UsesField(int32_t field) const { return field == m_nSrtPrFldID || field == m_nSrtScFldID; }

    int32_t GetPrimaryField() const { return m_nSrtPrFldID; }
    void SetPrimaryField(int32_t field) { m_nSrtPrFldID = field; }
    int32_t GetSecondaryField() const { return m_nSrtScFldID; }
    void SetSecondaryField(int32_t field) { m_nSrtScFldID = field; }
    int16_t GetPrimaryOrder() const { return m_nSrtPrOrder; }
    void SetPrimaryOrder(int16_t order) { m_nSrtPrOrder = order; }
    int16_t GetSecondaryOrder() const { return m_nSrtScOrder; }
    void SetSecondaryOrder(int16_t order) { m_nSrtScOrder = order; }

private:
    int32_t m_nSrtPrFldID = 0;
    int32_t m_nSrtScFldID = 0;
    int16_t m_nSrtPrOrder = 1;
    int16_t m_nSrtScOrder = 1;
};

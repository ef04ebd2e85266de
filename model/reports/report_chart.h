#pragma once
// CReportChart: one chart of a distribution or trend report (pie, bar, area
// or line), with its size, title, colours, label and axis settings and the
// ids of the data series it shows. CReportChartList: a graphing report's
// owned charts, 1-based, found by their 1-based position in the report.
//
// Wire form of a chart (after the record id, modified and deleted bytes):
//     int32 ChrtPos, int32 ChrtTyp, text Title, int32 TitleSz, int32 DataFldID,
//     int32 TitleClr, int16 Width, int16 Height, int32 BkgClr, byte PieLbls,
//     int32 PieLblSz, byte PieShwPcts, int16 PieLblPos, int32 PieLblClr,
//     byte BarShwGrd, byte BarShowX, byte BarShowY, text BarXTtle,
//     int32 BarXTtleSz, text BarYTtle, int32 BarYTtleSz, byte BarAxsLbls,
//     int32 BarXLblSz, int32 BarXLblClr, int32 BarYLblSz, int32 BarYLblClr,
//     int16 BarLblSpc, int16 BarDnsty, int32 BarXTtlClr, int32 BarYTtlClr,
//     int32 BarGrdClr, int32 BarXClr, int32 BarYClr, DatPrvLst (int32 item
//     size, int32 count, the int32 ids)
// The type-changed flag travels nowhere.
//
// A list travels as int32 count (-1 for a missing list), then each chart.

#include <cstdint>
#include <memory>

#include "common/adv_dynamic_array.h"
#include "common/db_record.h"
#include "common/nb_string.h"

class CNBReqBuffer;

// Chart types (ChrtTyp).
inline constexpr int32_t kChartTypePie = 1;
inline constexpr int32_t kChartType3DPie = 2;
inline constexpr int32_t kChartTypeBar = 3;
inline constexpr int32_t kChartType3DBar = 4;
inline constexpr int32_t kChartTypeArea = 7;
inline constexpr int32_t kChartType3DArea = 8;
inline constexpr int32_t kChartTypeLine = 9;
inline constexpr int32_t kChartType3DLine = 10;

// Text sizes.
inline constexpr int32_t kChartSizeVerySmall = 1;
inline constexpr int32_t kChartSizeSmall = 2;
inline constexpr int32_t kChartSizeMedium = 3;
inline constexpr int32_t kChartSizeLarge = 4;
inline constexpr int32_t kChartSizeVeryLarge = 5;

struct NBChartValueName {
    int32_t value;
    const char* name;
};
// What the lookup offers in the pop-up lists.
inline constexpr NBChartValueName kChartTypeNames[] = {
    {1, "Pie"},  {2, "3DPie"},  {3, "Bar"},  {4, "3DBar"},
    {7, "Area"}, {8, "3DArea"}, {9, "Line"}, {10, "3DLine"},
};
inline constexpr NBChartValueName kChartSizeNames[] = {
    {1, "Very Small"}, {2, "Small"}, {3, "Medium"}, {4, "Large"}, {5, "Very Large"},
};

class CReportChart : public CItemWithDBRecordId {
public:
    // Every member with empty texts and an empty data list.
    static constexpr int32_t kMinWireBytes =
        CItemWithDBRecordId::kMinWireBytes + 3 * 4 + 19 * 4 + 5 * 2 + 6 * 1 + 8;

    CReportChart();
    ~CReportChart() override = default;
    CReportChart(const CReportChart&) = delete;
    CReportChart& operator=(const CReportChart&) = delete;

    bool WriteMembersToReqBuffer(CNBReqBuffer& buffer) const override;
    // False, the chart left as new, for a message too short for a chart or a
    // refused text or data list.
    bool ReadMembersFromReqBuffer(CNBReqBuffer& buffer) override;

    template <class Ar>
    void Members(Ar& ar) {
        CItemWithDBRecordId::Members(ar);
        ar.Long(m_nChrtPos);
        ar.Long(m_nChrtTyp);
        ar.Text(m_strTitle);
        ar.Long(m_nTitleSz);
        ar.Long(m_nDataFldID);
        ar.Long(m_nTitleClr);
        ar.Short(m_nWidth);
        ar.Short(m_nHeight);
        ar.Long(m_nBkgClr);
        ar.Byte(m_bPieLbls);
        ar.Long(m_nPieLblSz);
        ar.Byte(m_bPieShwPcts);
        ar.Short(m_nPieLblPos);
        ar.Long(m_nPieLblClr);
        ar.Byte(m_bBarShwGrd);
        ar.Byte(m_bBarShowX);
        ar.Byte(m_bBarShowY);
        ar.Text(m_strBarXTtle);
        ar.Long(m_nBarXTtleSz);
        ar.Text(m_strBarYTtle);
        ar.Long(m_nBarYTtleSz);
        ar.Byte(m_bBarAxsLbls);
        ar.Long(m_nBarXLblSz);
        ar.Long(m_nBarXLblClr);
        ar.Long(m_nBarYLblSz);
        ar.Long(m_nBarYLblClr);
        ar.Short(m_nBarLblSpc);
        ar.Short(m_nBarDnsty);
        ar.Long(m_nBarXTtlClr);
        ar.Long(m_nBarYTtlClr);
        ar.Long(m_nBarGrdClr);
        ar.Long(m_nBarXClr);
        ar.Long(m_nBarYClr);
        if constexpr (Ar::kReading) {
            // Any short read before this point leaves fewer than a data
            // list's 8 bytes, so the list read catches a cut message too.
            if (!ar.List(m_pDatPrvLst.get())) {
                m_bReadRefused = true;
            }
        } else {
            ar.List(m_pDatPrvLst.get());
        }
    }

    // A copy through the wire form; null when none can be had.
    [[nodiscard]] virtual std::unique_ptr<CReportChart> Clone() const;
    // Clears the six check-box settings so that the "1" codes that follow can
    // switch on the ones given; answers false.
    virtual bool ClearCheckFlags(int32_t group);
    // 3 for an empty text, else 0; changes nothing (ApplyImportCode does the
    // chart codes for the graphing report).
    virtual int32_t SetFieldFromImportCode(int32_t code, const CNBString& text);

    // The chart codes ('TYPE', 'CTLE', ... 'YAXC'): 1 for a code that is not
    // one, otherwise 3 for an empty text and 0.
    int32_t ApplyImportCode(int32_t code, const CNBString& text);
    static bool IsChartImportCode(int32_t code);

    // Takes ownership; null leaves an empty list.
    void SetDataProviderList(std::unique_ptr<CAdvDynamicArray> list);
    CAdvDynamicArray* GetDataProviderList() const { return m_pDatPrvLst.get(); }
    void EmptyDataProviderList();
    bool IsTypeChanged() const { return m_bTypeChanged; }
    void SetTypeChanged(bool changed) { m_bTypeChanged = changed; }

    int32_t GetPosition() const { return m_nChrtPos; }
    void SetPosition(int32_t v) { m_nChrtPos = v; }
    int32_t GetChartType() const { return m_nChrtTyp; }
    void SetChartType(int32_t v) { m_nChrtTyp = v; }
    const CNBString& GetTitle() const { return m_strTitle; }
    void SetTitle(const CNBString& v) { m_strTitle = v; }
    int32_t GetTitleSize() const { return m_nTitleSz; }
    void SetTitleSize(int32_t v) { m_nTitleSz = v; }
    int32_t GetDataFieldID() const { return m_nDataFldID; }
    void SetDataFieldID(int32_t v) { m_nDataFldID = v; }
    int32_t GetTitleColor() const { return m_nTitleClr; }
    void SetTitleColor(int32_t v) { m_nTitleClr = v; }
    int16_t GetWidth() const { return m_nWidth; }
    void SetWidth(int16_t v) { m_nWidth = v; }
    int16_t GetHeight() const { return m_nHeight; }
    void SetHeight(int16_t v) { m_nHeight = v; }
    int32_t GetBackgroundColor() const { return m_nBkgClr; }
    void SetBackgroundColor(int32_t v) { m_nBkgClr = v; }
    bool GetPieLabels() const { return m_bPieLbls; }
    void SetPieLabels(bool v) { m_bPieLbls = v; }
    int32_t GetPieLabelSize() const { return m_nPieLblSz; }
    void SetPieLabelSize(int32_t v) { m_nPieLblSz = v; }
    bool GetPieShowPercents() const { return m_bPieShwPcts; }
    void SetPieShowPercents(bool v) { m_bPieShwPcts = v; }
    int16_t GetPieLabelPosition() const { return m_nPieLblPos; }
    void SetPieLabelPosition(int16_t v) { m_nPieLblPos = v; }
    int32_t GetPieLabelColor() const { return m_nPieLblClr; }
    void SetPieLabelColor(int32_t v) { m_nPieLblClr = v; }
    bool GetBarShowGrid() const { return m_bBarShwGrd; }
    void SetBarShowGrid(bool v) { m_bBarShwGrd = v; }
    bool GetBarShowX() const { return m_bBarShowX; }
    void SetBarShowX(bool v) { m_bBarShowX = v; }
    bool GetBarShowY() const { return m_bBarShowY; }
    void SetBarShowY(bool v) { m_bBarShowY = v; }
    const CNBString& GetBarXTitle() const { return m_strBarXTtle; }
    void SetBarXTitle(const CNBString& v) { m_strBarXTtle = v; }
    int32_t GetBarXTitleSize() const { return m_nBarXTtleSz; }
    void SetBarXTitleSize(int32_t v) { m_nBarXTtleSz = v; }
    const CNBString& GetBarYTitle() const { return m_strBarYTtle; }
    void SetBarYTitle(const CNBString& v) { m_strBarYTtle = v; }
    int32_t GetBarYTitleSize() const { return m_nBarYTtleSz; }
    void SetBarYTitleSize(int32_t v) { m_nBarYTtleSz = v; }
    bool GetBarAxisLabels() const { return m_bBarAxsLbls; }
    void SetBarAxisLabels(bool v) { m_bBarAxsLbls = v; }
    int32_t GetBarXLabelSize() const { return m_nBarXLblSz; }
    void SetBarXLabelSize(int32_t v) { m_nBarXLblSz = v; }
    int32_t GetBarXLabelColor() const { return m_nBarXLblClr; }
    void SetBarXLabelColor(int32_t v) { m_nBarXLblClr = v; }
    int32_t GetBarYLabelSize() const { return m_nBarYLblSz; }
    void SetBarYLabelSize(int32_t v) { m_nBarYLblSz = v; }
    int32_t GetBarYLabelColor() const { return m_nBarYLblClr; }
    void SetBarYLabelColor(int32_t v) { m_nBarYLblClr = v; }
    int16_t GetBarLabelSpacing() const { return m_nBarLblSpc; }
    void SetBarLabelSpacing(int16_t v) { m_nBarLblSpc = v; }
    int16_t GetBarDensity() const { return m_nBarDnsty; }
    void SetBarDensity(int16_t v) { m_nBarDnsty = v; }
    int32_t GetBarXTitleColor() const { return m_nBarXTtlClr; }
    void SetBarXTitleColor(int32_t v) { m_nBarXTtlClr = v; }
    int32_t GetBarYTitleColor() const { return m_nBarYTtlClr; }
    void SetBarYTitleColor(int32_t v) { m_nBarYTtlClr = v; }
    int32_t GetBarGridColor() const { return m_nBarGrdClr; }
    void SetBarGridColor(int32_t v) { m_nBarGrdClr = v; }
    int32_t GetBarXColor() const { return m_nBarXClr; }
    void SetBarXColor(int32_t v) { m_nBarXClr = v; }
    int32_t GetBarYColor() const { return m_nBarYClr; }
    void SetBarYColor(int32_t v) { m_nBarYClr = v; }

private:
    // Every member as at construction, the record part included.
    void ResetToNew();

    int32_t m_nChrtPos = 0;
    int32_t m_nChrtTyp = kChartTypeBar;
    CNBString m_strTitle;
    int32_t m_nTitleSz = kChartSizeLarge;
    int32_t m_nDataFldID = 0;
    int32_t m_nTitleClr = 0x000000;
    int16_t m_nWidth = 400;
    int16_t m_nHeight = 400;
    int32_t m_nBkgClr = 0xFFFFFF;
    bool m_bPieLbls = true;
    int32_t m_nPieLblSz = kChartSizeSmall;
    bool m_bPieShwPcts = true;
    int16_t m_nPieLblPos = 0;
    int32_t m_nPieLblClr = 0x000000;
    bool m_bBarShwGrd = true;
    bool m_bBarShowX = true;
    bool m_bBarShowY = true;
    CNBString m_strBarXTtle;
    int32_t m_nBarXTtleSz = kChartSizeMedium;
    CNBString m_strBarYTtle;
    int32_t m_nBarYTtleSz = kChartSizeMedium;
    bool m_bBarAxsLbls = true;
    int32_t m_nBarXLblSz = kChartSizeSmall;
    int32_t m_nBarXLblClr = 0x000000;
    int32_t m_nBarYLblSz = kChartSizeSmall;
    int32_t m_nBarYLblClr = 0x000000;
    int16_t m_nBarLblSpc = 5;
    int16_t m_nBarDnsty = 80;
    int32_t m_nBarXTtlClr = 0x000080;
    int32_t m_nBarYTtlClr = 0x000080;
    int32_t m_nBarGrdClr = 0xC0C0C0;
    int32_t m_nBarXClr = 0xC0C0C0;
    int32_t m_nBarYClr = 0xC0C0C0;
    std::unique_ptr<CAdvDynamicArray> m_pDatPrvLst;
    bool m_bTypeChanged = false;
    bool m_bReadRefused = false;
};

class CReportChartList : public CItemWithDBRecordIdList {
public:
    CReportChartList() = default;
    ~CReportChartList() override = default;

    CItemWithDBRecordId* CreateItem() const override { return new CReportChart; }
    int32_t GetMinItemWireBytes() const override { return CReportChart::kMinWireBytes; }
    // Destroys the other list's charts, then appends a clone of each of ours.
    virtual void CopyTo(CReportChartList& other) const;
    // (ReadFromReqBuffer / WriteToReqBuffer come from the record list: reading
    // replaces the whole content; -1, a count the message cannot hold or a
    // refused chart answers false with the list empty.)
    virtual bool Contains(const CReportChart* chart) const;
    virtual void ClearAllCheckFlags(int32_t group);

    // Null for 0 or past the end.
    CReportChart* GetAt(ArrayIndexT index) const { return GetRecordAt<CReportChart>(index); }
    // The first chart not marked deleted at the 1-based position; null when none.
    CReportChart* FindChartAtPosition(int32_t position) const;
    // Ownership passes to the list; false for null.
    bool AddChart(std::unique_ptr<CReportChart> chart);
    // Marks the chart deleted; one never stored is removed and destroyed.
    bool DeleteChart(CReportChart* chart);
    int32_t CountLiveCharts() const { return CountLiveItems(); }
    // "Chart_%d" with the smallest n from 1 that no chart (deleted ones
    // included) has as its title.
    void MakeNewChartTitle(CNBString& text) const;
    // Moves the chart at the selected position by step places, exchanging
    // positions with the chart there, and makes the target the selection.
    // Step 0 answers 0 and changes nothing; a target of 0 or past the number
    // of charts (deleted ones included), or no live chart at the selection,
    // changes nothing and answers the selection.
    int32_t MoveChart(int32_t& selectedPosition, int32_t step);
    // Empties every chart's data list (a graphing report's ReportOn changed).
    void EmptyAllDataProviderLists();
    void EmptyListAndDeleteContents() { RemoveAll(); }
};

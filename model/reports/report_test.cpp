/*
 * Tests the report classes from the outside: their byte form, the list that holds them, text codes
 * that set fields, default style sheets, and the upkeep of columns and charts. The byte tests
 * spell out the expected message by hand with NBWireBuilder helpers, compare it with what a report
 * writes, then load the same bytes into a fresh report and write that again. The helpers are
 * layered: a common report part comes first, and the fields of the concrete kind are appended to
 * it. Tests share helpers but no objects, so they can run in any order. A change to a field's
 * order, width or default therefore shows up here as a byte difference.
 */
#include "model/reports/report.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "common/adv_dynamic_array.h"
#include "common/req_buffer.h"
#include "common/test_support.h"
#include "common/time/time_zone_test_support.h"
#include "common/wire_test_builder.h"
#include "model/fields/field_security.h"
#include "model/fields/hv_lookup.h"
#include "model/reports/report_chart.h"
#include "model/reports/report_column_format.h"

namespace {

// 2026-01-05 00:00:00 as seconds since 0000-01-01.
constexpr double kJan5th2026 = 62167219200.0 + 20458.0 * 86400.0;

// The element size of 4 matches int32_t and is also the first number NumberList expects on the
// wire. Appending at kArrayLastIndex keeps the order of the braces, which tests rely on when they
// compare lists such as 31, 30. The caller owns the result and usually hands it straight to a
// setter.
std::unique_ptr<CAdvDynamicArray> Numbers(std::initializer_list<int32_t> values) {
    auto list = std::make_unique<CAdvDynamicArray>(4);
    for (int32_t v : values) {
        list->InsertItems(1, kArrayLastIndex, &v);
    }
    return list;
}

// Packs the characters with the first one in the highest byte, so "NAME" becomes 0x4E414D45. It
// serves the table test, whose codes are plain pointers and so cannot bind to the array parameter
// of Import. The cast to uint8_t stops a negative char from spreading its sign over the higher
// bytes, and shifting an unsigned value keeps the arithmetic defined.
int32_t CodeOf(const std::string& code) {
    uint32_t value = 0;
    for (char c : code) {
        value = value << 8 | static_cast<uint8_t>(c);
    }
    return static_cast<int32_t>(value);
}

// The array reference of length 5 admits four characters plus the terminator, so a code literal of
// another length does not compile.
int32_t Import(CReport& report, const char (&code)[5], const char* text) {
    return report.SetFieldFromImportCode(NBKindCode(code), CNBString(text));
}

// The CReport part: record part, kind, name, title, owner, access, records
// per page, then a style sheet (name, folder, kind, scope, provider).
NBWireBuilder ReportPart(int32_t id, int16_t kind, const std::string& name,
                         const std::string& title, int32_t owner, int16_t access, int16_t perPage,
                         const std::string& sheet = "", int16_t sheetKind = 0, int16_t scope = 0,
                         int16_t provider = -1) {
    // The default arguments describe a report whose style sheet was never touched: empty name,
    // kind 0, scope 0 and provider -1. The second, fixed empty text is the sheet's folder, which
    // none of these tests sets.
    NBWireBuilder b;
    b.RecordPart(id).Short(kind).Text(name).Text(title).Long(owner).Short(access).Short(perPage);
    b.Text(sheet).Text("").Short(sheetKind).Short(scope).Short(provider);
    return b;
}

// Writes the element size, then the count, then the values: {31, 30} becomes 4, 2, 31, 30. An
// empty list still writes 4 and 0.
NBWireBuilder NumberList(std::initializer_list<int32_t> values) {
    NBWireBuilder b;
    b.Long(4).Long(static_cast<int32_t>(values.size()));
    for (int32_t v : values) {
        b.Long(v);
    }
    return b;
}

// Both fields come first as Longs, then both orders as Shorts. An untouched sorting is 0, 0, 1, 1,
// and kSortDescending appears as 2.
NBWireBuilder Sorting(int32_t primary, int32_t secondary, int16_t pOrder, int16_t sOrder) {
    NBWireBuilder b;
    b.Long(primary).Long(secondary).Short(pOrder).Short(sOrder);
    return b;
}

// A new format with every attribute unset.
NBWireBuilder FormatBytes(int16_t formatType, int16_t parentType, int32_t field) {
    NBWireBuilder b;
    b.RecordPart(-1).Short(-1).Short(-1).Short(-1).Long(-1).Long(-1);
    b.Short(-1).Short(-1).Short(-1).Short(-1).Short(-1).Long(-1).Short(-1).Short(-1);
    // These three values tell one format from another. A format for a whole section passes the
    // same number as type and parent, with field 0.
    b.Short(formatType).Short(parentType).Long(field);
    return b;
}

// A failed write is recorded with EXPECT_TRUE because the ASSERT macros need a function that
// returns void. The test then goes on and compares whatever bytes there are.
std::vector<uint8_t> WrittenReport(const CItemWithDBRecordId& item) {
    CNBReqBuffer buffer;
    EXPECT_TRUE(item.WriteMembersToReqBuffer(buffer));
    return NBBodyBytes(buffer);
}

// The two entries in the data list give later tests something to see being emptied. The default
// record id of -1 stands for a chart that was never stored, which decides whether a deleted chart
// is kept or dropped.
std::unique_ptr<CReportChart> ChartWithData(int32_t position, const char* title,
                                            int32_t recordId = -1) {
    auto chart = std::make_unique<CReportChart>();
    chart->SetPosition(position);
    chart->SetTitle(CNBString(title));
    chart->SetRecordID(recordId);
    chart->SetDataProviderList(Numbers({7, 8}));
    return chart;
}

// ---- wire forms

TEST(ReportWire, DetailReportGoldenBytes) {
    CDetailReport report;
    report.SetRecordID(12);
    report.SetName("Open bugs");
    report.SetTitle("T");
    report.SetOwnerId(5);
    report.SetAccessStat(kReportPrivate);
    report.SetRecordsPerPage(20);
    report.GetStyleSheet().SetStyleName("DefectDetailReport.xslt");
    report.GetStyleSheet().SetReportKind(1);
    report.GetStyleSheet().SetScope(2);
    report.GetStyleSheet().SetDataProvider(0);
    report.SetBreakAfterItem(false);
    report.SetTypeToShow(kReportShowUsers);
    report.SetFilterId(9);
    report.SetPrintAll(false);
    report.SetShowList(Numbers({31, 30}));
    // One field and the opposite order are set, so the expected 4, 0, 1, 2 proves that the four
    // sorting values do not change places and that the other two keep their defaults.
    report.GetSorting()->SetPrimaryField(4);
    report.GetSorting()->SetSecondaryOrder(kSortDescending);

    NBWireBuilder expected =
        ReportPart(12, 1, "Open bugs", "T", 5, 3, 20, "DefectDetailReport.xslt", 1, 2, 0);
    // After the common part come break after item, type to show, filter, print all, the record ids
    // and the sorting. The ids 31, 30 are deliberately not ascending: a writer that sorted them
    // would fail here.
    expected.Byte(0).Short(1).Long(9).Byte(0).Cat(NumberList({31, 30})).Cat(Sorting(4, 0, 1, 2));
    EXPECT_EQ(WrittenReport(report), expected.Bytes());

    CNBReqBuffer buffer;
    expected.LoadInto(buffer);
    CDetailReport read;
    ASSERT_TRUE(read.ReadMembersFromReqBuffer(buffer));
    // Nothing may be left over. A reader that stopped early could still return true, and inside a
    // report list the next report would then start at the wrong byte.
    EXPECT_EQ(buffer.GetRemaining(), 0);
    EXPECT_EQ(WrittenReport(read), expected.Bytes());
    EXPECT_EQ(Values(read.GetRecordIds()), (std::vector<int32_t>{31, 30}));
}

TEST(ReportWire, ListReportGoldenBytesWithItsSectionFormats) {
    CListReport report;
    report.SetName("L");
    report.SetTypeToShow(kReportShowUsers);
    report.SetGridLines(true);
    report.SetFilterId(7);
    report.SetSelectedColumnFormat(5000);

    NBWireBuilder expected = ReportPart(-1, 3, "L", "", 0, 1, 0);
    expected.Short(1).Byte(1).Long(7).Cat(NumberList({})).Cat(Sorting(0, 0, 1, 1));
    expected.Long(5);
    // The report has no columns, yet five section formats are written, in ascending order of
    // section number. They exist from construction, which is why the count is 5 and not 0.
    for (int16_t section : {1000, 2000, 3000, 5000, 8000}) {
        expected.Cat(FormatBytes(section, section, 0));
    }
    // The selected format travels as its key, after the formats themselves.
    expected.Long(5000);
    EXPECT_EQ(WrittenReport(report), expected.Bytes());

    CNBReqBuffer buffer;
    expected.LoadInto(buffer);
    CListReport read;
    ASSERT_TRUE(read.ReadMembersFromReqBuffer(buffer));
    EXPECT_EQ(WrittenReport(read), expected.Bytes());
    EXPECT_EQ(read.GetColumnFormatList()->GetCount(), 5u);
}

TEST(ReportWire, DistributionReportGoldenBytes) {
    CDistribReport report;
    report.SetRecordID(3);
    report.GetDateFrom().SetDate(2026, 1, 5);
    report.SetReportOn(4);
    report.SetXAxisField(301);
    report.SetHideEmptyRows(false);
    report.SetSelectedChartPosition(2);
    report.SetExcludedColumns(Numbers({11}));

    NBWireBuilder expected = ReportPart(3, 2, "", "", 0, 1, 0);
    // Only the values set above differ from the defaults of a new distribution report; the other
    // numbers in this message, such as 9 and 6, pin those defaults. Changing a default in the
    // class breaks this test even if reading and writing still agree with each other.
    expected.Date(true, kJan5th2026).NoDate().Short(4).Long(9).Long(6).Short(1).Byte(1);
    expected.Long(0).Long(301).Long(5).Cat(Sorting(0, 0, 1, 1)).Long(0);
    // The selected chart position 2 is written and read back as it stands, although the report
    // holds no chart at all.
    expected.Long(2).Byte(0).Byte(1).Cat(NumberList({11}));
    EXPECT_EQ(WrittenReport(report), expected.Bytes());

    CNBReqBuffer buffer;
    expected.LoadInto(buffer);
    CDistribReport read;
    ASSERT_TRUE(read.ReadMembersFromReqBuffer(buffer));
    EXPECT_EQ(WrittenReport(read), expected.Bytes());
}

TEST(ReportWire, TrendReportGoldenBytes) {
    CTrendReport report;
    report.SetName("Weekly");
    report.GetDateThru().SetDate(2026, 1, 5);
    report.SetPeriodUnits(2);
    report.SetSecondField(24);
    report.SetIncludeOpenAtStart(true);

    NBWireBuilder expected = ReportPart(-1, 4, "Weekly", "", 0, 1, 0);
    // The start date is unset and the end date set, the reverse of the distribution test, so
    // swapped dates would be noticed in one of the two. A trend message has no sorting block, in
    // line with the import table, where a trend report does not know PSRT.
    expected.NoDate().Date(true, kJan5th2026).Short(2).Short(1).Long(1).Long(24).Byte(1).Long(0);
    expected.Cat(NumberList({})).Byte(0).Byte(1).Long(0).Long(0).Byte(1).Cat(NumberList({}));
    EXPECT_EQ(WrittenReport(report), expected.Bytes());

    CNBReqBuffer buffer;
    expected.LoadInto(buffer);
    CTrendReport read;
    ASSERT_TRUE(read.ReadMembersFromReqBuffer(buffer));
    EXPECT_EQ(WrittenReport(read), expected.Bytes());
}

TEST(ReportWire, GraphingReportsCarryTheirChartsThroughClone) {
    for (int16_t kind : {kReportKindDistrib, kReportKindTrend}) {
        std::unique_ptr<CReport> report = CReportList::CreateReport(kind);
        // The unchecked cast is valid because both kinds in the loop create classes derived from
        // CGraphingReport. Adding a detail or list kind to the loop would make it undefined
        // behaviour.
        auto* graphing = static_cast<CGraphingReport*>(report.get());
        graphing->GetChartList().AddChart(ChartWithData(1, "Chart_1", 40));
        graphing->GetChartList().AddChart(ChartWithData(2, "Chart_2"));
        graphing->SetSelectedChartPosition(2);
        std::unique_ptr<CReport> copy = report->CloneReport();
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->GetReportKind(), kind);
        // Comparing the written bytes covers every member the writer sends, including both charts,
        // one with record id 40 and one without an id.
        EXPECT_EQ(WrittenReport(*copy), WrittenReport(*report));
        auto* copied = static_cast<CGraphingReport*>(copy.get());
        ASSERT_EQ(copied->GetChartList().GetCount(), 2u);
        // The selection is a position, not a pointer, so the copy has to resolve position 2 among
        // its own charts.
        EXPECT_EQ(Text(copied->GetSelectedChart()->GetTitle()), "Chart_2");
    }
}

// The report reads its own message back into itself. A reader that appended instead of replacing
// would end with two charts and the columns 1, 2, 1, 2.
TEST(ReportWire, ReadingAgainReplacesChartsAndLists) {
    CDistribReport report;
    report.GetChartList().AddChart(ChartWithData(1, "A"));
    report.SetExcludedColumns(Numbers({1, 2}));
    CNBReqBuffer buffer;
    ASSERT_TRUE(report.WriteMembersToReqBuffer(buffer));
    // Moves the buffer back to the start of the body, so that the bytes just written can be read
    // from the same buffer.
    buffer.RewindToBody();
    ASSERT_TRUE(report.ReadMembersFromReqBuffer(buffer));
    EXPECT_EQ(report.GetChartList().GetCount(), 1u);
    EXPECT_EQ(Values(report.GetExcludedColumns()), (std::vector<int32_t>{1, 2}));
}

TEST(ReportWire, EveryKindRefusesAnyCutOfItsMessage) {
    for (int16_t kind : {1, 2, 3, 4}) {
        std::unique_ptr<CReport> report = CReportList::CreateReport(kind);
        report->SetName("Name");
        // The graphing kinds get a chart so that some of the cuts fall inside chart data and not
        // just inside the report's own fields.
        if (kind == kReportKindDistrib || kind == kReportKindTrend) {
            static_cast<CGraphingReport*>(report.get())
                ->GetChartList()
                .AddChart(ChartWithData(1, "A"));
        }
        const std::vector<uint8_t> bytes = WrittenReport(*report);
        // Tries every proper prefix, from no bytes at all to one byte short of the whole. No
        // trailing field may be treated as optional: a reader that filled in a default for a
        // missing tail would return true for some cut.
        for (size_t cut = 0; cut < bytes.size(); ++cut) {
            NBWireBuilder part;
            part.Raw(bytes.data(), cut);
            CNBReqBuffer buffer;
            part.LoadInto(buffer);
            std::unique_ptr<CReport> read = CReportList::CreateReport(kind);
            EXPECT_FALSE(read->ReadMembersFromReqBuffer(buffer))
                << "kind " << kind << " cut " << cut;
        }
    }
}

TEST(ReportWire, RefusesAKindOtherThanTheClassAndOversizedCounts) {
    CNBReqBuffer buffer;
    // Apart from the kind 3 in the common part, this is a complete and correct detail message, so
    // the refusal can come from nothing but the kind.
    NBWireBuilder other = ReportPart(1, 3, "x", "", 0, 1, 0);
    other.Byte(1).Short(0).Long(0).Byte(1).Cat(NumberList({})).Cat(Sorting(0, 0, 1, 1));
    other.LoadInto(buffer);
    CDetailReport detail;
    EXPECT_FALSE(detail.ReadMembersFromReqBuffer(buffer));

    NBWireBuilder huge = ReportPart(1, 1, "x", "", 0, 1, 0);
    // The list claims 0x10000000 entries of 4 bytes, which is 1 GiB, while a single value follows.
    // The count has to be checked against the bytes that remain before memory is set aside for it.
    huge.Byte(1).Short(0).Long(0).Byte(1).Long(4).Long(0x10000000).Long(1);
    huge.LoadInto(buffer);
    EXPECT_FALSE(detail.ReadMembersFromReqBuffer(buffer));

    NBWireBuilder longName;
    // A text starts with its length as a Long. This length lies just below the 32-bit signed
    // maximum, so adding it to a read position in 32 bits could overflow and slip past a simple
    // bounds check.
    longName.RecordPart(1).Short(1).Long(0x7FFFFFF0);
    longName.LoadInto(buffer);
    EXPECT_FALSE(detail.ReadMembersFromReqBuffer(buffer));
}

// ---- the report list

NBWireBuilder ListHeader(int32_t count, int32_t owner) {
    // The count is passed in and not derived from the entries, which lets tests announce more
    // reports than follow, or a negative number.
    NBWireBuilder b;
    b.Long(count).Short(1).Long(1).Long(-1).Long(owner).Long(NBKindCode("rprt")).Byte(1).Short(0);
    return b;
}

// Equals the bytes of a new CDetailReport with just an id and a name set; the list test below
// compares it with such an object.
NBWireBuilder SmallDetail(int32_t id, const std::string& name) {
    NBWireBuilder b = ReportPart(id, 1, name, "", 0, 1, 0);
    b.Byte(1).Short(0).Long(0).Byte(1).Cat(NumberList({})).Cat(Sorting(0, 0, 1, 1));
    return b;
}

// The trend counterpart with default values. Here the second field is 4 and both inclusion flags
// are 0, where the trend test above expects 24 and a 1 in the second flag.
NBWireBuilder SmallTrend(int32_t id, const std::string& name) {
    NBWireBuilder b = ReportPart(id, 4, name, "", 0, 1, 0);
    b.NoDate().NoDate().Short(1).Short(1).Long(1).Long(4).Byte(1).Long(0);
    b.Cat(NumberList({})).Byte(0).Byte(0).Long(0).Long(0).Byte(1).Cat(NumberList({}));
    return b;
}

TEST(ReportListWire, TwoKindsGoldenBytesAndReadInSortOrder) {
    CReportList list(8);
    auto trend = std::make_unique<CTrendReport>();
    trend->SetRecordID(2);
    trend->SetName("b trend");
    auto detail = std::make_unique<CDetailReport>();
    detail->SetRecordID(1);
    detail->SetName("A detail");
    // release() gives up ownership, and the list takes the report over. The trend report is added
    // first on purpose, so that insertion order differs from name order.
    list.AddItem(trend.release());
    list.AddItem(detail.release());

    NBWireBuilder expected = ListHeader(2, 8);
    // An entry is led by its kind as a Short, in addition to the kind inside the report part. The
    // reader needs it early, to create the right class before it can read any members. "A detail"
    // goes first although it was added second.
    expected.Short(1).Cat(SmallDetail(1, "A detail")).Short(4).Cat(SmallTrend(2, "b trend"));
    CNBReqBuffer buffer;
    ASSERT_TRUE(list.WriteToReqBuffer(buffer));
    EXPECT_EQ(NBBodyBytes(buffer), expected.Bytes());

    // Sent in the other order, read back in the receiver's name order.
    NBWireBuilder reversed = ListHeader(2, 8);
    reversed.Short(4).Cat(SmallTrend(2, "b trend")).Short(1).Cat(SmallDetail(1, "A detail"));
    reversed.LoadInto(buffer);
    CReportList read;
    ASSERT_TRUE(read.ReadFromReqBuffer(buffer));
    ASSERT_EQ(read.GetCount(), 2u);
    EXPECT_EQ(read.GetOwnerValue(), 8);
    // Indexes start at 1. The dynamic casts confirm that the leading kind chose the concrete
    // class.
    EXPECT_NE(dynamic_cast<CDetailReport*>(read.GetReportAt(1)), nullptr);
    EXPECT_NE(dynamic_cast<CTrendReport*>(read.GetReportAt(2)), nullptr);
    EXPECT_EQ(Text(read.GetReportAt(2)->GetName()), "b trend");
}

TEST(ReportListWire, BadInputFailsAndKeepsTheList) {
    CReportList list;
    auto kept = std::make_unique<CListReport>();
    kept->SetName("kept");
    list.AddItem(kept.release());

    NBWireBuilder unknownKind = ListHeader(2, 0);
    // The first entry is good and the second has the unknown kind 7, so the failure comes after a
    // report has already been read. That report must not show up in the list.
    unknownKind.Short(1).Cat(SmallDetail(1, "a")).Short(7).Cat(SmallDetail(2, "b"));
    NBWireBuilder missing;
    missing.Long(-1);
    NBWireBuilder oversized = ListHeader(1000000, 0);
    oversized.Short(1).Cat(SmallDetail(1, "a"));
    NBWireBuilder negative = ListHeader(-2, 0);
    NBWireBuilder whole = ListHeader(2, 0);
    whole.Short(1).Cat(SmallDetail(1, "a")).Short(4).Cat(SmallTrend(2, "b"));

    std::vector<NBWireBuilder> bad = {unknownKind, missing, oversized, negative};
    // Cuts at every third byte, from one byte up to less than the whole message, to keep the
    // number of cases moderate. The empty message is not among them.
    for (size_t cut = 1; cut < whole.Size(); cut += 3) {
        NBWireBuilder part;
        part.Raw(whole.Bytes().data(), cut);
        bad.push_back(part);
    }
    // All cases run against the same list, so anything left behind by one failed read would also
    // disturb the cases after it.
    for (size_t i = 0; i < bad.size(); ++i) {
        CNBReqBuffer buffer;
        bad[i].LoadInto(buffer);
        EXPECT_FALSE(list.ReadFromReqBuffer(buffer)) << "case " << i;
        ASSERT_EQ(list.GetCount(), 1u);
        EXPECT_EQ(Text(list.GetReportAt(1)->GetName()), "kept");
    }
}

// Overwrites one byte at a time with 0x00, 0x7F or 0xFF, values that turn counts and lengths into
// zero, very large or negative numbers. The column and the chart are there so that nested lists
// are hit too.
TEST(ReportListWire, CorruptBytesNeverCrashTheReader) {
    CReportList list;
    auto listReport = std::make_unique<CListReport>();
    listReport->AddColumn(3);
    list.AddItem(listReport.release());
    auto distrib = std::make_unique<CDistribReport>();
    distrib->GetChartList().AddChart(ChartWithData(1, "A"));
    list.AddItem(distrib.release());
    CNBReqBuffer written;
    ASSERT_TRUE(list.WriteToReqBuffer(written));
    const std::vector<uint8_t> bytes = NBBodyBytes(written);
    for (size_t i = 0; i < bytes.size(); ++i) {
        for (uint8_t value : {uint8_t{0x00}, uint8_t{0x7F}, uint8_t{0xFF}}) {
            std::vector<uint8_t> corrupt = bytes;
            corrupt[i] = value;
            NBWireBuilder b;
            b.Append(corrupt);
            CNBReqBuffer buffer;
            b.LoadInto(buffer);
            CReportList read;
            // Success is allowed, because a changed letter in a name, for example, still gives a
            // valid message. What must hold is that the reader does not make up reports beyond the
            // two that were written.
            if (read.ReadFromReqBuffer(buffer)) {
                EXPECT_LE(read.GetCount(), 2u);
            }
        }
    }
}

TEST(ReportList, CreatesEachKindAndComparesByField) {
    EXPECT_EQ(CReportList::CreateReport(0), nullptr);
    EXPECT_EQ(CReportList::CreateReport(5), nullptr);
    for (int16_t kind : {1, 2, 3, 4}) {
        EXPECT_EQ(CReportList::CreateReport(kind)->GetReportKind(), kind);
    }

    // Declared before the list, so the pointer passed to SetLookup stays valid for as long as the
    // list exists.
    struct Owners : CHVLookup {
        bool GetUserName(CNBString& text, int32_t id) const override {
            text.Assign(id == 1 ? "zed" : "amy");
            return true;
        }
    } lookup;
    CReportList list;
    CDetailReport a;
    CTrendReport b;
    a.SetName("beta");
    b.SetName("Alpha");
    a.SetOwnerId(1);
    b.SetOwnerId(2);
    a.SetAccessStat(3);
    // Field 1 compares names, and "beta" comes after "Alpha". Field 3 compares kinds, detail 1
    // against trend 4, hence -1.
    EXPECT_EQ(list.CompareItemsByField(1, &a, &b), 1);
    EXPECT_EQ(list.CompareItemsByField(3, &a, &b), -1);
    EXPECT_EQ(list.CompareItemsByField(4, &a, &b), 0);  // no lookup
    list.SetLookup(&lookup);
    // The owner ids are 1 and 2, yet the answer is 1: the looked-up names "zed" and "amy" are
    // compared, not the ids. Without a lookup there are no names, and the reports count as equal.
    EXPECT_EQ(list.CompareItemsByField(4, &a, &b), 1);
    EXPECT_EQ(list.CompareItemsByField(5, &a, &b), 1);
    // The list holds several classes, so it cannot create an item without being told a kind;
    // CreateReport is the way to do that.
    EXPECT_EQ(list.CreateItem(), nullptr);
}

// ---- fields

TEST(ReportFields, ValuesAndListTexts) {
    CListReport report;
    report.SetName(std::string(40, 'n').c_str());
    report.SetOwnerId(6);
    CNBReqBuffer buffer;
    int32_t kind = 0;
    ASSERT_TRUE(report.WriteFieldValueToReqBuffer(1, buffer, kind, nullptr, 32));
    EXPECT_EQ(kind, 2);
    ASSERT_TRUE(report.WriteFieldValueToReqBuffer(3, buffer, kind, nullptr, 32));
    EXPECT_EQ(kind, 10);
    ASSERT_TRUE(report.WriteFieldValueToReqBuffer(4, buffer, kind, nullptr, 32));
    EXPECT_EQ(kind, NBKindCode("user"));
    ASSERT_TRUE(report.WriteFieldValueToReqBuffer(5, buffer, kind, nullptr, 32));
    EXPECT_EQ(kind, 9);
    EXPECT_FALSE(report.WriteFieldValueToReqBuffer(6, buffer, kind, nullptr, 32));
    NBWireBuilder expected;
    // The name has 40 characters and the limit is 32, so 29 are kept and three dots fill it up to
    // exactly 32. The Longs that follow are the list report's kind 3, the owner 6 and the default
    // access 1.
    expected.Byte(1).Text(std::string(29, 'n') + "...").Long(3).Long(6).Long(1).Byte(0);
    EXPECT_EQ(NBBodyBytes(buffer), expected.Bytes());

    EXPECT_EQ(CReport::GetFieldMaxLength(1, false), 32);
    EXPECT_EQ(CReport::GetFieldMaxLength(2, false), 255);
    // The flag changes the answer for the owner: 32 when it is set, 4 when it is not. An unknown
    // field has length 0.
    EXPECT_EQ(CReport::GetFieldMaxLength(4, true), 32);
    EXPECT_EQ(CReport::GetFieldMaxLength(4, false), 4);
    EXPECT_EQ(CReport::GetFieldMaxLength(6, true), 0);
    EXPECT_EQ(CReport::GetFieldValueKind(5), 9);
    EXPECT_EQ(CReport::GetFieldValueKind(6), 2);
}

// ---- import codes

struct ImportCase {
    int16_t kind;
    const char* code;
    const char* text;
    int32_t answer;
    std::function<bool(CReport&)> check;
};

// Turns a test on a concrete class into one on CReport. The cast is unchecked, so T must match the
// kind in the same row. T has to be named at the call, since it cannot be deduced from a lambda.
template <class T>
std::function<bool(CReport&)> Is(std::function<bool(T&)> test) {
    return [test](CReport& report) { return test(static_cast<T&>(report)); };
}

TEST(ReportImportCodes, TableOfAnswersAndEffects) {
    using D = CDetailReport;
    using L = CListReport;
    using B = CDistribReport;
    using T = CTrendReport;
    auto perPage = [](int16_t n) {
        return std::function<bool(CReport&)>(
            [n](CReport& r) { return r.GetRecordsPerPage() == n; });
    };
    auto access = [](int16_t n) {
        return std::function<bool(CReport&)>([n](CReport& r) { return r.GetAccessStat() == n; });
    };
    // Some rows are easy to misread. ALLI is inverted: "1" turns print all off. RCRD takes 1 to
    // 999, and other text is still answered 0 but stores 0. PDIR stores 1 for "0" and 2 for a
    // nonzero number. LIST "5,6" on a new detail report is answered 0 without effect, because
    // print all is still on. Empty text is answered 3 and leaves the field at its cleared or
    // default value.
    const std::vector<ImportCase> cases = {
        {1, "NAME", "Weekly", 0, [](CReport& r) { return Text(r.GetName()) == "Weekly"; }},
        {3, "TTLE", "", 3, [](CReport& r) { return r.GetTitle().IsEmpty(); }},
        {1, "RCRD", "999", 0, perPage(999)},
        {1, "RCRD", "1000", 0, perPage(0)},
        {1, "RCRD", "0", 0, perPage(0)},
        {1, "RCRD", "<not set>", 0, perPage(0)},
        {1, "RCRD", "", 3, perPage(0)},
        {2, "SHAR", "4", 0, access(4)},
        {2, "SHAR", "2", 2, access(1)},
        {2, "SHAR", "0", 2, access(1)},
        {2, "SHAR", "-3", 2, access(1)},
        {2, "SHAR", "", 3, access(1)},
        {4, "STYL", "17", 0,
         [](CReport& r) { return r.GetStyleSheet().GetRecordID() == 17 && r.IsModified(); }},
        {4, "STYL", "-1", 0, [](CReport& r) { return !r.IsModified(); }},
        {1, "ZZZZ", "1", 1, nullptr},
        {3, "ZZZZ", "1", 1, nullptr},
        {4, "ZZZZ", "1", 1, nullptr},
        {1, "ALLI", "1", 0, Is<D>([](D& r) { return !r.GetPrintAll(); })},
        {1, "ALLI", "0", 0, Is<D>([](D& r) { return r.GetPrintAll(); })},
        {1, "PGBK", "0", 0, Is<D>([](D& r) { return !r.GetBreakAfterItem(); })},
        {1, "FILT", "", 3, Is<D>([](D& r) { return r.GetFilterId() == 0; })},
        {1, "FILT", "12", 0, Is<D>([](D& r) { return r.GetFilterId() == 12; })},
        {1, "WHAT", "3", 0, Is<D>([](D& r) { return r.GetTypeToShow() == 3; })},
        {1, "LIST", "5,6", 0, Is<D>([](D& r) { return r.GetRecordIds().GetCount() == 0; })},
        {1, "PDIR", "0", 0, [](CReport& r) { return r.GetSorting()->GetPrimaryOrder() == 1; }},
        {1, "PDIR", "7", 0, [](CReport& r) { return r.GetSorting()->GetPrimaryOrder() == 2; }},
        {3, "SDIR", "1", 0, [](CReport& r) { return r.GetSorting()->GetSecondaryOrder() == 2; }},
        {2, "PSRT", "301", 0, [](CReport& r) { return r.GetSorting()->GetPrimaryField() == 301; }},
        {3, "SSRT", "", 3, [](CReport& r) { return r.GetSorting()->GetSecondaryField() == 0; }},
        {4, "PSRT", "3", 1, nullptr},
        {3, "GRID", "1", 0, Is<L>([](L& r) { return r.GetGridLines(); })},
        {3, "LIST", "5000", 0, Is<L>([](L& r) { return r.GetSelectedColumnFormat() == 5000; })},
        {3, "AVAL", "1,2,3", 0, Is<L>([](L& r) { return r.GetColumns().GetCount() == 0; })},
        {3, "WHAT", "2", 0, Is<L>([](L& r) { return r.GetTypeToShow() == 2; })},
        {3, "WDTH", "40", 1, nullptr},  // no column format selected
        {2, "FILT", "", 3, Is<B>([](B& r) { return r.GetFilterId() == 0; })},
        {2, "HERC", "0", 0, Is<B>([](B& r) { return !r.GetHideEmptyRows(); })},
        {2, "HECC", "", 3, Is<B>([](B& r) { return !r.GetHideEmptyColumns(); })},
        {2, "TOTL", "0", 0, Is<B>([](B& r) { return !r.GetIncludeTotals(); })},
        {2, "RPON", "3", 0, Is<B>([](B& r) { return r.GetReportOn() == 3; })},
        {2, "RPON", "", 3, Is<B>([](B& r) { return r.GetReportOn() == 1; })},
        {2, "POP1", "1", 0, Is<B>([](B& r) { return r.GetUserAction() == 1; })},
        {2, "POP2", "24", 0, Is<B>([](B& r) { return r.GetReportByField() == 24; })},
        {2, "POP3", "4", 0, Is<B>([](B& r) { return r.GetStatsByField() == 4; })},
        {2, "POP4", "", 3, Is<B>([](B& r) { return r.GetXAxisField() == 4; })},
        {2, "POP5", "9", 0, Is<B>([](B& r) { return r.GetYAxisField() == 9; })},
        {2, "NEWG", "1", 0, Is<B>([](B& r) { return r.GetNewChartFlag(); })},
        {2, "DELG", "", 3, Is<B>([](B& r) { return !r.GetDeleteChartFlag(); })},
        {2, "TYPE", "1", 0, nullptr},  // no chart at the selected position
        {4, "PERI", "3", 0, Is<T>([](T& r) { return r.GetPeriodUnits() == 3; })},
        {4, "POP1", "5", 0, Is<T>([](T& r) { return r.GetDefiningState() == 5; })},
        {4, "POP2", "301", 0, Is<T>([](T& r) { return r.GetSecondField() == 301; })},
        {4, "STAT", "1", 0, Is<T>([](T& r) { return r.GetIncludeAllStates(); })},
        {4, "TOTO", "1", 0, Is<T>([](T& r) { return r.GetIncludeOpenAtStart(); })},
        {4, "HERC", "1", 1, nullptr},
        {4, "FILT", "8", 0, Is<T>([](T& r) { return r.GetFilterId() == 8; })},
    };
    for (const ImportCase& c : cases) {
        // A new report for each row keeps the rows independent, so the values a check sees without
        // an import are the defaults of the class.
        std::unique_ptr<CReport> report = CReportList::CreateReport(c.kind);
        const int32_t answer = report->SetFieldFromImportCode(CodeOf(c.code), CNBString(c.text));
        EXPECT_EQ(answer, c.answer) << c.kind << " " << c.code << " '" << c.text << "'";
        if (c.check) {
            EXPECT_TRUE(c.check(*report)) << c.kind << " " << c.code << " '" << c.text << "'";
        }
    }
}

TEST(ReportImportCodes, DetailListOfRecordIds) {
    CDetailReport report;
    // Print all must be off first, otherwise LIST leaves the ids empty, as the table above shows.
    ASSERT_EQ(Import(report, "ALLI", "1"), 0);
    std::string ids;
    for (int32_t i = 1; i <= 363; ++i) {
        ids += std::to_string(i) + ",";
    }
    // Zeros and empty entries are skipped and do not count, so this text yields 363 ids and the
    // answer 0.
    EXPECT_EQ(Import(report, "LIST", (ids + "0,,").c_str()), 0);
    EXPECT_EQ(report.GetRecordIds().GetCount(), 363u);
    // With 364 ids the answer changes to 4, yet all 364 are stored. A caller must not take 4 to
    // mean that nothing was changed.
    EXPECT_EQ(Import(report, "LIST", (ids + "364").c_str()), 4);
    EXPECT_EQ(report.GetRecordIds().GetCount(), 364u);
    // A new LIST replaces the old ids, drops the zero, accepts blanks after commas and keeps the
    // given order.
    EXPECT_EQ(Import(report, "LIST", "9, 0, 4"), 0);
    EXPECT_EQ(Values(report.GetRecordIds()), (std::vector<int32_t>{9, 4}));

    report.ResetSelection();
    EXPECT_TRUE(report.GetPrintAll());
    EXPECT_EQ(report.GetRecordIds().GetCount(), 0u);
}

TEST(ReportImportCodes, ListReportCodesGoToTheSelectedColumnFormat) {
    CListReport report;
    // In a list report LIST selects a column format by key. Without this step WDTH is answered 1,
    // as in the table.
    ASSERT_EQ(Import(report, "LIST", "5000"), 0);
    CReportColumnFormat* cells = report.GetColumnFormatList()->FindFormat(5000);
    ASSERT_NE(cells, nullptr);
    EXPECT_EQ(Import(report, "WDTH", "40"), 0);
    EXPECT_EQ(cells->GetWidth(), 40);
    // This text stands for no width of its own and is stored as -1, the same value an unset
    // attribute has.
    EXPECT_EQ(Import(report, "WDTH", "<use xsl>"), 0);
    EXPECT_EQ(cells->GetWidth(), -1);
    // A size of 3 is answered 0 but not stored: the font size stays unset at -1. The answer alone
    // does not tell whether a value was used.
    EXPECT_EQ(Import(report, "SIZE", "3"), 0);
    EXPECT_EQ(cells->GetFontSize(), -1);
    EXPECT_EQ(Import(report, "SIZE", "96"), 0);
    EXPECT_EQ(cells->GetFontSize(), 96);
    // Codes the format does not take reach the report.
    EXPECT_EQ(Import(report, "NAME", "Cols"), 0);
    EXPECT_EQ(Text(report.GetName()), "Cols");
    EXPECT_EQ(Import(report, "RCRD", "50"), 0);
    EXPECT_EQ(report.GetRecordsPerPage(), 50);
    EXPECT_EQ(Import(report, "ZZZZ", "1"), 1);
}

TEST(ReportImportCodes, ChartCodesActOnTheSelectedChartAndReportOnEmptiesDataLists) {
    CDistribReport report;
    report.GetChartList().AddChart(ChartWithData(1, "A"));
    report.GetChartList().AddChart(ChartWithData(2, "B"));
    report.SetSelectedChartPosition(2);
    CReportChart* first = report.GetChartList().FindChartAtPosition(1);
    CReportChart* second = report.GetChartList().FindChartAtPosition(2);

    EXPECT_EQ(Import(report, "CTLE", "Counts"), 0);
    EXPECT_EQ(Text(second->GetTitle()), "Counts");
    EXPECT_EQ(Text(first->GetTitle()), "A");

    // A new report already reports on 1, so this import changes nothing and the data lists stay.
    EXPECT_EQ(Import(report, "RPON", "1"), 0);  // unchanged
    EXPECT_EQ(first->GetDataProviderList()->GetCount(), 2u);
    // A real change empties the lists of all charts, not just that of the selected one.
    EXPECT_EQ(Import(report, "RPON", "2"), 0);
    EXPECT_EQ(first->GetDataProviderList()->GetCount(), 0u);
    EXPECT_EQ(second->GetDataProviderList()->GetCount(), 0u);

    CTrendReport trend;
    trend.GetChartList().AddChart(ChartWithData(1, "A"));
    EXPECT_EQ(Import(trend, "RPON", "2"), 0);
    EXPECT_EQ(trend.GetChartList().GetAt(1)->GetDataProviderList()->GetCount(), 0u);
}

TEST(ReportImportCodes, PeriodDatesAreParsed) {
    // Pins the zone so that the result does not depend on the machine running the test.
    CNBScopedTimeZone zone("UTC");
    CDistribReport distrib;
    CTrendReport trend;
    EXPECT_EQ(Import(distrib, "FROM", "1/5/2026"), 0);
    // The text is read month first, so 1/5 is January 5th. The end date is stored as midnight at
    // the start of its day, the same value as the start date above.
    EXPECT_EQ(Import(trend, "THRU", "1/5/2026"), 0);
    EXPECT_EQ(distrib.GetDateFrom().GetValue(), kJan5th2026);
    EXPECT_EQ(trend.GetDateThru().GetValue(), kJan5th2026);
    EXPECT_EQ(Import(distrib, "FROM", ""), 3);
    EXPECT_FALSE(distrib.GetDateFrom().IsSet());
}

// ---- default style sheets

TEST(ReportStyleSheets, DefaultSheetPerKind) {
    struct Case {
        int16_t kind;
        int16_t typeToShow;
        const char* name;  // null: none
        int16_t provider;
    };
    const Case cases[] = {
        {1, 0, "DefectDetailReport.xslt", 0},
        {1, 1, "UserDetailReport.xslt", 1},
        {1, 2, "UserGroupDetailReport.xslt", 2},
        {1, 3, "TestConfigDetailReport.xslt", 3},
        {1, 4, "CustomerDetailReport.xslt", 4},
        {1, 8, "FilterDetailReport.xslt", 8},
        {1, 9, "ReportDetailReport.xslt", 9},
        {1, 10, "WorkbookDetailReport.xslt", 10},
        {1, 5, nullptr, 0},
        {1, 11, nullptr, 0},
        {3, 0, "NonDetailReport.xslt", 0},
        {3, 4, "NonDetailReport.xslt", 4},
        {3, 10, "NonDetailReport.xslt", 10},
        {3, 7, nullptr, 0},
        {2, 0, "NonDetailReport.xslt", 0},
        {4, 0, "NonDetailReport.xslt", 0},
    };
    for (const Case& c : cases) {
        std::unique_ptr<CReport> report = CReportList::CreateReport(c.kind);
        // Distribution and trend reports match neither cast and keep their fixed provider 0, so
        // typeToShow has no effect in their rows.
        if (auto* detail = dynamic_cast<CDetailReport*>(report.get())) {
            detail->SetTypeToShow(c.typeToShow);
        } else if (auto* list = dynamic_cast<CListReport*>(report.get())) {
            list->SetTypeToShow(c.typeToShow);
        }
        CStyleSheet sheet;
        // The old name shows whether a refused request leaves the caller's sheet alone. Types such
        // as 5 and 11 for a detail report have no default sheet.
        sheet.SetStyleName("old.xslt");
        const bool has = report->GetDefaultStyleSheet(sheet);
        // Stops the test on a mismatch, because the lines below use c.name and must not do so when
        // it is null.
        ASSERT_EQ(has, c.name != nullptr) << c.kind << "/" << c.typeToShow;
        if (!has) {
            EXPECT_EQ(Text(sheet.GetStyleName()), "old.xslt");
            continue;
        }
        EXPECT_EQ(Text(sheet.GetStyleName()), c.name);
        EXPECT_EQ(sheet.GetDataProvider(), c.provider);
        EXPECT_EQ(sheet.GetReportKind(), c.kind);
        EXPECT_EQ(sheet.GetScope(), 2);
    }
}

TEST(ReportStyleSheets, UpgradeUnsetsTheProviderAndTurnsGridLinesIntoABorder) {
    CTrendReport trend;
    trend.ApplyUpgradeStyleSheet();
    EXPECT_EQ(Text(trend.GetStyleSheet().GetStyleName()), "NonDetailReport.xslt");
    // The upgrade takes the name of the default sheet but not its provider: GetDefaultStyleSheet
    // gives 0 for a trend report, while here it is unset.
    EXPECT_EQ(trend.GetStyleSheet().GetDataProvider(), -1);

    CListReport list;
    list.SetGridLines(true);
    list.ApplyUpgradeStyleSheet();
    // The grid line flag moves into the format of section 2000 as a border of 1 and is then
    // cleared. Section 5000 stays unset, and a report without grid lines gets no border.
    EXPECT_FALSE(list.GetGridLines());
    EXPECT_EQ(list.GetColumnFormatList()->FindFormat(2000)->GetBorderSize(), 1);
    EXPECT_EQ(list.GetColumnFormatList()->FindFormat(5000)->GetBorderSize(), -1);

    CListReport withoutLines;
    withoutLines.ApplyUpgradeStyleSheet();
    EXPECT_EQ(withoutLines.GetColumnFormatList()->FindFormat(2000)->GetBorderSize(), -1);
}

// ---- clearing groups, shown fields

TEST(ReportFieldGroups, ClearFieldGroupByKindAndGroup) {
    CDetailReport detail;
    detail.ClearFieldGroup(1);
    // Clearing group 1 does not restore the default access 1 but sets the report to private. Flags
    // of other groups stay until their own group is cleared.
    EXPECT_EQ(detail.GetAccessStat(), kReportPrivate);
    EXPECT_TRUE(detail.GetBreakAfterItem());
    detail.ClearFieldGroup(2);
    EXPECT_FALSE(detail.GetBreakAfterItem());

    CListReport list;
    list.SetGridLines(true);
    list.ClearFieldGroup(7);
    EXPECT_FALSE(list.GetGridLines());

    CDistribReport distrib;
    distrib.GetChartList().AddChart(ChartWithData(1, "A"));
    distrib.SetSelectedChartPosition(1);
    distrib.ClearFieldGroup(2);
    EXPECT_FALSE(distrib.GetIncludeTotals());
    EXPECT_FALSE(distrib.GetHideEmptyRows());
    EXPECT_FALSE(distrib.GetHideEmptyColumns());
    // Group 2 covers the report's own flags. The options of the selected chart belong to group 4,
    // so a chart has to be selected for that group to have something to act on.
    EXPECT_TRUE(distrib.GetSelectedChart()->GetBarShowGrid());
    distrib.ClearFieldGroup(4);
    EXPECT_FALSE(distrib.GetSelectedChart()->GetBarShowGrid());
    EXPECT_FALSE(distrib.GetSelectedChart()->GetPieLabels());

    CTrendReport trend;
    trend.SetIncludeAllStates(true);
    trend.SetIncludeOpenAtStart(true);
    trend.ClearFieldGroup(2);
    EXPECT_FALSE(trend.GetIncludeTotals());
    EXPECT_FALSE(trend.GetHideEmptyColumns());
    EXPECT_TRUE(trend.GetIncludeAllStates());
    trend.ClearFieldGroup(1);
    EXPECT_FALSE(trend.GetIncludeAllStates());
    EXPECT_FALSE(trend.GetIncludeOpenAtStart());
    EXPECT_EQ(trend.GetAccessStat(), kReportPrivate);
}

TEST(ReportShownFields, ShowListByKindAndCollectedKeys) {
    struct Case {
        int16_t reportOn;
        int32_t userAction;
        int16_t statsBy;
        std::vector<int32_t> fields;
        int32_t answer;
    };
    const Case distribCases[] = {
        {1, 1, 1, {92}, 1},   {1, 301, 1, {301}, 1}, {2, 9, 1, {6}, 1},    {3, 9, 4, {6, 24}, 2},
        {3, 9, 2, {6, 5}, 2}, {3, 9, 9, {6}, 2},     {4, 9, 1, {4, 5}, 2}, {5, 9, 1, {}, 0},
    };
    for (const Case& c : distribCases) {
        CDistribReport report;
        report.SetReportOn(c.reportOn);
        report.SetUserAction(c.userAction);
        report.SetStatsByField(c.statsBy);
        CAdvDynamicArray list(4);
        // The answer is not the length of the list: report on 3 with stats by 9 answers 2 while
        // the list holds just field 6.
        EXPECT_EQ(report.GetShowList(list), c.answer) << c.reportOn;
        EXPECT_EQ(Values(list), c.fields) << c.reportOn;
    }

    CTrendReport trend;
    CAdvDynamicArray trendList(4);
    EXPECT_EQ(trend.GetShowList(trendList), 1);
    trend.SetReportOn(2);
    EXPECT_EQ(trend.GetShowList(trendList), 1);
    trend.SetReportOn(3);
    // Here too the answer and the list differ: it is 0 although the list holds 6 and the default
    // second field 4.
    EXPECT_EQ(trend.GetShowList(trendList), 0);
    EXPECT_EQ(Values(trendList), (std::vector<int32_t>{6, 4}));

    CListReport list;
    list.SetShowList(Numbers({3, 301, 6}));
    CAdvDynamicArray shown(4);
    int32_t stale = 99;
    shown.InsertItems(1, kArrayLastIndex, &stale);  // replaced, not kept
    EXPECT_EQ(list.GetShowList(shown), 3);
    EXPECT_EQ(Values(shown), (std::vector<int32_t>{3, 301, 6}));

    CAdvDynamicArray keys(4);
    int32_t present = 6;
    keys.InsertItems(1, kArrayLastIndex, &present);
    // Keys are added without duplicates and behind those already present. The list report brings 3
    // and 301, since 6 is there already; the trend report then adds 24, and the detail report adds
    // nothing.
    list.CollectFieldKeys(keys);
    trend.SetReportOn(2);
    trend.SetSecondField(24);
    trend.CollectFieldKeys(keys);
    CDetailReport().CollectFieldKeys(keys);
    EXPECT_EQ(Values(keys), (std::vector<int32_t>{6, 3, 301, 24}));
}

// ---- columns, charts and two-step deletion

TEST(ListReportColumns, AddRemoveAndResetColumns) {
    CListReport report;
    EXPECT_TRUE(report.AddColumn(301));
    EXPECT_FALSE(report.AddColumn(301));
    // A column format's key is its section plus the field, so field 301 in section 5000 has the
    // key 5301.
    EXPECT_NE(report.GetColumnFormatList()->FindFormat(5000 + 301), nullptr);
    report.GetSorting()->SetSecondaryField(301);
    EXPECT_EQ(report.GetItemTypeToShow(), NBKindCode("dfct"));

    CFieldSecurityList security;
    security.SetAccessLevel(301, kFieldSecurityEdit, kFieldAccessHidden);
    // The same security list gives false further down once the column has been removed, so it is
    // the shown columns that count. Without a security list no field counts as hidden.
    EXPECT_TRUE(report.UsesHiddenField(&security));
    EXPECT_FALSE(report.UsesHiddenField(nullptr));

    EXPECT_TRUE(report.RemoveColumn(301));
    EXPECT_FALSE(report.RemoveColumn(301));
    EXPECT_EQ(report.GetColumns().GetCount(), 0u);
    // Removing a column also clears a sort on it; otherwise the report would go on sorting by a
    // field it no longer shows. The format disappears at once because it was never stored.
    EXPECT_EQ(report.GetSorting()->GetSecondaryField(), 0);
    EXPECT_EQ(report.GetColumnFormatList()->FindFormat(5000 + 301), nullptr);
    EXPECT_FALSE(report.UsesHiddenField(&security));

    ASSERT_TRUE(report.SetShowList(Numbers({3, 4})));
    // Five section formats plus one format per column in each of three sections: 5 + 2 * 3 = 11.
    EXPECT_EQ(report.GetColumnFormatList()->GetCount(), 5u + 6u);
    report.SetTypeToShow(kReportShowUserGroups);
    EXPECT_EQ(report.GetItemTypeToShow(), NBKindCode("ugrp"));
    report.ResetColumns();
    EXPECT_EQ(report.GetColumns().GetCount(), 0u);
    // Sections for TypeToShow 2: row heading, row and column totals too.
    EXPECT_EQ(report.GetColumnFormatList()->GetCount(), 8u);
}

// The formatting page lists a section's columns in list order: a moved
// column's formats move with it, and the ends refuse.
TEST(ListReportColumns, MovingAColumnMovesItsFormatsInEverySection) {
    CListReport report;
    ASSERT_TRUE(report.SetShowList(Numbers({3, 4, 5})));
    // Collects the fields of one section's column formats in list order, skipping the format of
    // the section itself. The index runs from 1 up to and including the count.
    const auto columnsOf = [&report](int16_t section) {
        std::vector<int32_t> fields;
        for (ArrayIndexT i = 1; i <= report.GetColumnFormatList()->GetCount(); ++i) {
            const CReportColumnFormat* format = report.GetColumnFormatList()->GetFormatAt(i);
            if (format->IsColumnFormat() && format->GetParentType() == section) {
                fields.push_back(format->GetFieldID());
            }
        }
        return fields;
    };
    EXPECT_TRUE(report.MoveColumn(5, true));
    EXPECT_FALSE(report.MoveColumn(3, true));
    // Field 4 is refused because the first move already made it the last column: 3, 4, 5 became 3,
    // 5, 4.
    EXPECT_FALSE(report.MoveColumn(4, false));
    EXPECT_EQ(report.GetColumns().GetValue(2), 5);
    // These are the three sections that hold column formats. Section 7000 has them even though a
    // new report has no format for that section itself.
    for (const int16_t section : {3000, 5000, 7000}) {
        EXPECT_EQ(columnsOf(section), (std::vector<int32_t>{3, 5, 4})) << section;
    }
}

TEST(ReportDeletion, StoredFormatsAndChartsTravelMarkedUntilSaved) {
    CListReport report;
    report.AddColumn(7);
    for (int32_t key : {3007, 5007, 7007}) {
        // A record id makes a format count as stored. Field 7 has the keys 3007, 5007 and 7007,
        // and the key doubles as the id here.
        report.GetColumnFormatList()->FindFormat(key)->SetRecordID(key);
    }
    report.AddColumn(8);  // never stored
    report.RemoveColumn(7);
    report.RemoveColumn(8);
    std::unique_ptr<CReport> copy = report.CloneReport();
    ASSERT_NE(copy, nullptr);
    CReportColumnFormatList* formats = copy->GetColumnFormatList();
    // The three stored formats of field 7 stay in the list, marked as deleted, and the mark
    // survives the clone. Those of field 8 had no record id and are gone, so 5 + 3 remain and not
    // 5 + 6.
    EXPECT_EQ(formats->GetCount(), 5u + 3u);
    for (int32_t key : {3007, 5007, 7007}) {
        ASSERT_NE(formats->FindFormat(key), nullptr);
        EXPECT_TRUE(formats->FindFormat(key)->IsDeleted());
    }
    EXPECT_EQ(formats->FindFormat(5008), nullptr);

    CTrendReport trend;
    trend.GetChartList().AddChart(ChartWithData(1, "stored", 70));
    trend.GetChartList().AddChart(ChartWithData(2, "new"));
    // The stored chart is marked and keeps its place, which is why the new chart is still found at
    // index 2 in the next line.
    trend.GetChartList().DeleteChart(trend.GetChartList().GetAt(1));
    trend.GetChartList().DeleteChart(trend.GetChartList().GetAt(2));
    std::unique_ptr<CReport> trendCopy = trend.CloneReport();
    auto& charts = static_cast<CGraphingReport&>(*trendCopy).GetChartList();
    ASSERT_EQ(charts.GetCount(), 1u);
    EXPECT_TRUE(charts.GetAt(1)->IsDeleted());
    // GetAt still returns a chart marked as deleted, while a search by position passes over it.
    // Code that shows charts and code that saves them therefore need different calls.
    EXPECT_EQ(charts.FindChartAtPosition(1), nullptr);
}

TEST(GraphingReport, MoveChartExchangesPositions) {
    CDistribReport report;
    for (int32_t position = 1; position <= 3; ++position) {
        // The temporary string lives until the end of the full statement, so the pointer stays
        // valid while ChartWithData uses it.
        report.GetChartList().AddChart(ChartWithData(position, std::to_string(position).c_str()));
    }
    report.SetSelectedChartPosition(1);
    // The result is the chart's position after the move, except that a step of 0 answers 0. A move
    // past either end leaves the chart where it is and answers its current position.
    EXPECT_EQ(report.MoveChart(0), 0);
    EXPECT_EQ(report.MoveChart(-1), 1);
    EXPECT_EQ(Text(report.GetChartList().FindChartAtPosition(1)->GetTitle()), "1");
    report.SetSelectedChartPosition(2);
    EXPECT_EQ(report.MoveChart(1), 3);
    EXPECT_EQ(Text(report.GetChartList().FindChartAtPosition(3)->GetTitle()), "2");
    EXPECT_EQ(Text(report.GetChartList().FindChartAtPosition(2)->GetTitle()), "3");
    // The selection follows the moved chart from 2 to 3, so repeated moves act on the same chart.
    EXPECT_EQ(report.GetSelectedChartPosition(), 3);
    EXPECT_EQ(report.MoveChart(1), 3);
}

}  // namespace

TEST(ReportOptions, RecordsPerPageTexts) {
    const std::pair<const char*, int16_t> cases[] = {
        {"25", 25}, {"1", 1},     {"999", 999}, {" 7 ", 7}, {"0", 0},        {"1000", 0},
        {"abc", 0}, {"12abc", 0}, {"", 0},      {"-5", 0},  {"<not set>", 0}};
    for (const auto& [text, stored] : cases) {
        CListReport report;
        // Starting from 40 shows that bad text really stores 0 and does not just leave the old
        // value. Blanks around a number are accepted, but "12abc" is rejected as a whole and not
        // read as 12.
        report.SetRecordsPerPage(40);
        report.SetRecordsPerPageText(text);
        EXPECT_EQ(report.GetRecordsPerPage(), stored) << text;
    }
    CTrendReport report;
    // A stored 0 is shown as this text, and the cases above show that the same text is read back
    // as 0, so showing and storing the value again does not change it.
    EXPECT_STREQ(report.GetRecordsPerPageText().GetText(), "<not set>");
    report.SetRecordsPerPage(25);
    EXPECT_STREQ(report.GetRecordsPerPageText().GetText(), "25");
}

/*
 * Checks the written bytes, import codes and list behaviour of report charts. DefaultChartBytes
 * spells out by hand the message expected from a new chart, and Written turns a chart into bytes,
 * so two charts count as equal when their written bytes match. The wire tests write and read back,
 * then feed cut or altered messages to the readers to see that a failed read leaves nothing of the
 * old or half-read content. The import tests pass code and text pairs to ApplyImportCode, and the
 * list tests cover titles, deleting, moving and copying. Each test builds its own charts and
 * buffers.
 */
#include "model/reports/report_chart.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/req_buffer.h"
#include "common/test_support.h"
#include "common/wire_test_builder.h"
#include "model/items/tracked_item.h"

namespace {

// Positions in the data list run from 1 to GetCount(), so the loop starts at 1 and includes the
// count itself. The list must exist, which is why the test that sets a null list asserts the
// pointer before calling this.
std::vector<int32_t> Ids(const CReportChart& chart) {
    std::vector<int32_t> ids;
    const CAdvDynamicArray* list = chart.GetDataProviderList();
    for (ArrayIndexT i = 1; i <= list->GetCount(); ++i) {
        ids.push_back(list->GetValue(i));
    }
    return ids;
}

// The written form of a chart at construction, with its record part,
// position, title and data ids given.
NBWireBuilder DefaultChartBytes(int32_t id, int32_t position, const std::string& title,
                                const std::vector<int32_t>& ids) {
    // The message ends with the data list's item size, 4, its count, and four bytes for each id.
    // That tail is 8 bytes long with no ids and 12 with one, and the tests below cut and patch
    // messages by these distances from the end.
    NBWireBuilder b;
    b.RecordPart(id)
        .Long(position)
        .Long(3)  // bar
        .Text(title)
        .Long(4)  // large
        .Long(0)
        .Long(0x000000)
        .Short(400)
        .Short(400)
        .Long(0xFFFFFF)
        .Byte(1)
        .Long(2)
        .Byte(1)
        .Short(0)
        .Long(0x000000)
        .Byte(1)
        .Byte(1)
        .Byte(1)
        .Text("")
        .Long(3)
        .Text("")
        .Long(3)
        .Byte(1)
        .Long(2)
        .Long(0x000000)
        .Long(2)
        .Long(0x000000)
        .Short(5)
        .Short(80)
        .Long(0x000080)
        .Long(0x000080)
        .Long(0xC0C0C0)
        .Long(0xC0C0C0)
        .Long(0xC0C0C0)
        .Long(4)
        .Long(static_cast<int32_t>(ids.size()));
    for (int32_t v : ids) {
        b.Long(v);
    }
    return b;
}

// The default id of -1 stands for a chart that was never stored. The list tests depend on it:
// DeleteChart removes such a chart at once, while one with a stored id stays in the list marked as
// deleted.
std::unique_ptr<CReportChart> Chart(int32_t position, const char* title = "", int32_t id = -1) {
    auto chart = std::make_unique<CReportChart>();
    chart->SetPosition(position);
    chart->SetTitle(title);
    chart->SetRecordID(id);
    return chart;
}

std::vector<uint8_t> Written(const CReportChart& chart) {
    CNBReqBuffer buffer;
    chart.WriteMembersToReqBuffer(buffer);
    return NBBodyBytes(buffer);
}

// Empty titles and no data ids give the shortest chart, whose size must equal kMinWireBytes. A
// member added to the written form needs both DefaultChartBytes and that constant changed, or one
// of these checks fails.
TEST(ReportChartWire, DefaultsGoldenBytes) {
    CReportChart chart;
    EXPECT_EQ(Written(chart), DefaultChartBytes(-1, 0, "", {}).Bytes());
    EXPECT_EQ(DefaultChartBytes(-1, 0, "", {}).Size(),
              static_cast<size_t>(CReportChart::kMinWireBytes));
}

// Neighbouring members of the same width get different values, so two that trade places in the
// writer show up in the bytes. The negative height and the id -3 show that both are signed.
TEST(ReportChartWire, EveryMemberInOrder) {
    CReportChart chart;
    chart.SetRecordID(17);
    chart.SetModified(true);
    chart.SetPosition(2);
    chart.SetChartType(kChartType3DLine);
    chart.SetTitle("Open by \xE9tat");
    chart.SetTitleSize(5);
    chart.SetDataFieldID(81);
    chart.SetTitleColor(0x800000);
    chart.SetWidth(640);
    chart.SetHeight(-2);
    chart.SetBackgroundColor(0xFFFF00);
    chart.SetPieLabels(false);
    chart.SetPieLabelSize(1);
    chart.SetPieShowPercents(false);
    chart.SetPieLabelPosition(3);
    chart.SetPieLabelColor(0x008080);
    chart.SetBarShowGrid(false);
    chart.SetBarShowX(true);
    chart.SetBarShowY(false);
    chart.SetBarXTitle("X");
    chart.SetBarXTitleSize(1);
    chart.SetBarYTitle("Count");
    chart.SetBarYTitleSize(5);
    chart.SetBarAxisLabels(false);
    chart.SetBarXLabelSize(4);
    chart.SetBarXLabelColor(0x111111);
    chart.SetBarYLabelSize(3);
    chart.SetBarYLabelColor(0x222222);
    chart.SetBarLabelSpacing(9);
    chart.SetBarDensity(55);
    chart.SetBarXTitleColor(0x333333);
    chart.SetBarYTitleColor(0x444444);
    chart.SetBarGridColor(0x555555);
    chart.SetBarXColor(0x666666);
    chart.SetBarYColor(0x777777);
    chart.ApplyImportCode(NBKindCode("DATA"), "7,-3");

    NBWireBuilder expected;
    expected.RecordPart(17, true)
        .Long(2)
        .Long(10)
        .Text("Open by \xE9tat")
        .Long(5)
        .Long(81)
        .Long(0x800000)
        .Short(640)
        .Short(-2)
        .Long(0xFFFF00)
        .Byte(0)
        .Long(1)
        .Byte(0)
        .Short(3)
        .Long(0x008080)
        .Byte(0)
        .Byte(1)
        .Byte(0)
        .Text("X")
        .Long(1)
        .Text("Count")
        .Long(5)
        .Byte(0)
        .Long(4)
        .Long(0x111111)
        .Long(3)
        .Long(0x222222)
        .Short(9)
        .Short(55)
        .Long(0x333333)
        .Long(0x444444)
        .Long(0x555555)
        .Long(0x666666)
        .Long(0x777777)
        .Long(4)
        .Long(2)
        .Long(7)
        .Long(-3);
    EXPECT_EQ(Written(chart), expected.Bytes());

    // The chart read is written again, so each member, and the modified flag in the record part,
    // has to survive the trip. The getter checks catch a reader and writer that agree with each
    // other but use the wrong member.
    CReportChart read;
    CNBReqBuffer buffer;
    expected.LoadInto(buffer);
    ASSERT_TRUE(read.ReadMembersFromReqBuffer(buffer));
    EXPECT_EQ(Written(read), expected.Bytes());
    EXPECT_EQ(Text(read.GetBarYTitle()), "Count");
    EXPECT_EQ(Ids(read), (std::vector<int32_t>{7, -3}));

    auto clone = chart.Clone();
    ASSERT_TRUE(clone);
    EXPECT_EQ(Written(*clone), expected.Bytes());
}

TEST(ReportChartWire, BadChartIsRefusedAndLeftNew) {
    // The tail here is item size, count and one id, four bytes each. Dropping 2 bytes cuts the id
    // in half, and dropping 12 removes the whole list block.
    const std::vector<uint8_t> good = DefaultChartBytes(3, 1, "Title", {5}).Bytes();
    std::vector<uint8_t> cutInList(good.begin(), good.end() - 2);
    std::vector<uint8_t> cutBeforeList(good.begin(), good.end() - 12);
    std::vector<uint8_t> cutOneByte(good.begin(), good.end() - 1);
    NBWireBuilder longTitle = DefaultChartBytes(3, 1, "", {});
    // Offset 14 is the 6 bytes of the record part plus 4 each for position and type. The patch
    // there makes an empty title announce more text than the message holds.
    std::vector<uint8_t> hostile = longTitle.Bytes();
    // The title's count, just after the record part, position and type.
    hostile[14] = 0xFF;
    hostile[15] = 0xFF;
    NBWireBuilder badItemSize;
    // Enough bytes follow for a count of 1 and a full id, so the item size of 3 is the only thing
    // wrong with this message.
    badItemSize.Append(std::vector<uint8_t>(good.begin(), good.end() - 12)).Long(3).Long(1).Long(5);
    const std::pair<const char*, std::vector<uint8_t>> cases[] = {
        {"cut in list", cutInList},           {"cut before list", cutBeforeList},
        {"one byte short", cutOneByte},       {"title beyond message", hostile},
        {"item size 3", badItemSize.Bytes()}, {"nothing", {}},
    };
    for (const auto& [what, bytes] : cases) {
        CReportChart chart;
        // This title and id must be gone after the failed read: the chart has to equal a new one,
        // not its old self and not a mix with members read before the failure.
        chart.SetTitle("before");
        chart.SetRecordID(99);
        CNBReqBuffer buffer;
        NBWireBuilder().Append(bytes).LoadInto(buffer);
        EXPECT_FALSE(chart.ReadMembersFromReqBuffer(buffer)) << what;
        EXPECT_EQ(Written(chart), DefaultChartBytes(-1, 0, "", {}).Bytes()) << what;
    }
}

// Peers write a data list they hold none of as the count -1.
TEST(ReportChartWire, AbsentDataListReadsEmpty) {
    // The single -1 stands where the item size would be and replaces all 12 bytes of the list
    // block. An empty remainder after the read shows that the reader took those 4 bytes and looked
    // for no count behind them.
    const std::vector<uint8_t> good = DefaultChartBytes(3, 1, "Title", {5}).Bytes();
    NBWireBuilder bytes;
    bytes.Append(std::vector<uint8_t>(good.begin(), good.end() - 12)).Long(-1);
    CReportChart chart;
    CNBReqBuffer buffer;
    bytes.LoadInto(buffer);
    ASSERT_TRUE(chart.ReadMembersFromReqBuffer(buffer));
    EXPECT_EQ(buffer.GetRemaining(), 0);
    EXPECT_EQ(chart.GetRecordID(), 3);
    ASSERT_NE(chart.GetDataProviderList(), nullptr);
    EXPECT_EQ(chart.GetDataProviderList()->GetCount(), 0u);
}

// Answer 0 means the text was taken, 3 that it was empty, and 1 that the code is not a chart code.
// An empty text leaves a number alone, so those rows expect the starting values: 4 for the title
// size, 400 for the height.
TEST(ReportChartImport, CodesAndAnswers) {
    using Get = std::function<int32_t(const CReportChart&)>;
    struct Case {
        const char* code;
        const char* text;
        int32_t answer;
        Get get;
        int32_t expected;
    };
    // A text that is no number still answers 0 and stores 0, as the XAXC row with x shows. The two
    // rows that answer 1 are checked through the width, which must not move.
    const Case cases[] = {
        {"TSZE", "5", 0, [](const CReportChart& c) { return c.GetTitleSize(); }, 5},
        {"TSZE", "", 3, [](const CReportChart& c) { return c.GetTitleSize(); }, 4},
        {"TCLR", "255", 0, [](const CReportChart& c) { return c.GetTitleColor(); }, 255},
        {"WDTH", "800", 0, [](const CReportChart& c) { return c.GetWidth(); }, 800},
        {"HGHT", "300", 0, [](const CReportChart& c) { return c.GetHeight(); }, 300},
        {"HGHT", "", 3, [](const CReportChart& c) { return c.GetHeight(); }, 400},
        {"BCLR", "0", 0, [](const CReportChart& c) { return c.GetBackgroundColor(); }, 0},
        {"LSZE", "4", 0, [](const CReportChart& c) { return c.GetPieLabelSize(); }, 4},
        {"LPOS", "2", 0, [](const CReportChart& c) { return c.GetPieLabelPosition(); }, 2},
        {"LCLR", "9", 0, [](const CReportChart& c) { return c.GetPieLabelColor(); }, 9},
        {"XSZE", "1", 0, [](const CReportChart& c) { return c.GetBarXTitleSize(); }, 1},
        {"YSZE", "2", 0, [](const CReportChart& c) { return c.GetBarYTitleSize(); }, 2},
        {"XLSE", "5", 0, [](const CReportChart& c) { return c.GetBarXLabelSize(); }, 5},
        {"XLCR", "10", 0, [](const CReportChart& c) { return c.GetBarXLabelColor(); }, 10},
        {"YLSE", "1", 0, [](const CReportChart& c) { return c.GetBarYLabelSize(); }, 1},
        {"YLCR", "11", 0, [](const CReportChart& c) { return c.GetBarYLabelColor(); }, 11},
        {"XLSP", "12", 0, [](const CReportChart& c) { return c.GetBarLabelSpacing(); }, 12},
        {"YLDE", "60", 0, [](const CReportChart& c) { return c.GetBarDensity(); }, 60},
        {"XCLR", "13", 0, [](const CReportChart& c) { return c.GetBarXTitleColor(); }, 13},
        {"YCLR", "14", 0, [](const CReportChart& c) { return c.GetBarYTitleColor(); }, 14},
        {"GCLR", "15", 0, [](const CReportChart& c) { return c.GetBarGridColor(); }, 15},
        {"XAXC", "16", 0, [](const CReportChart& c) { return c.GetBarXColor(); }, 16},
        {"YAXC", "17", 0, [](const CReportChart& c) { return c.GetBarYColor(); }, 17},
        {"XAXC", "x", 0, [](const CReportChart& c) { return c.GetBarXColor(); }, 0},
        // Switches: only a text beginning with "1" turns one on.
        {"GRID", "0", 0, [](const CReportChart& c) { return c.GetBarShowGrid(); }, 0},
        {"GRID", "1", 0, [](const CReportChart& c) { return c.GetBarShowGrid(); }, 1},
        {"GRID", "", 3, [](const CReportChart& c) { return c.GetBarShowGrid(); }, 0},
        {"LABL", "10", 0, [](const CReportChart& c) { return c.GetPieLabels(); }, 1},
        {"PCTS", "on", 0, [](const CReportChart& c) { return c.GetPieShowPercents(); }, 0},
        {"PCTS", "1", 0, [](const CReportChart& c) { return c.GetPieShowPercents(); }, 1},
        {"XAXS", "1", 0, [](const CReportChart& c) { return c.GetBarShowX(); }, 1},
        {"YAXS", "1", 0, [](const CReportChart& c) { return c.GetBarShowY(); }, 1},
        {"AXIS", "1", 0, [](const CReportChart& c) { return c.GetBarAxisLabels(); }, 1},
        {"AXIS", "0", 0, [](const CReportChart& c) { return c.GetBarAxisLabels(); }, 0},
        {"NEWG", "1", 1, [](const CReportChart& c) { return c.GetWidth(); }, 400},
        {"SIZE", "", 1, [](const CReportChart& c) { return c.GetWidth(); }, 400},
    };
    for (const Case& c : cases) {
        CReportChart chart;
        // Switches are on in a new chart, so they are cleared first; otherwise the rows expecting
        // 1 would pass without the import doing anything. This is also why GRID with an empty text
        // expects 0: the switch keeps its cleared state.
        EXPECT_FALSE(chart.ClearCheckFlags(0));
        // NBKindCode works on an array of five characters, four letters and the terminator, while
        // the table holds plain pointers. The cast gives the array type back, so each code in the
        // table must be four letters long.
        const int32_t code = NBKindCode(*reinterpret_cast<const char(*)[5]>(c.code));
        EXPECT_EQ(chart.ApplyImportCode(code, c.text), c.answer) << c.code << " " << c.text;
        EXPECT_EQ(c.get(chart), c.expected) << c.code << " " << c.text;
        EXPECT_EQ(CReportChart::IsChartImportCode(code), c.answer != 1) << c.code;
    }

    CReportChart chart;
    EXPECT_EQ(chart.ApplyImportCode(NBKindCode("CTLE"), "Found"), 0);
    EXPECT_EQ(chart.ApplyImportCode(NBKindCode("XTLE"), "Week"), 0);
    EXPECT_EQ(chart.ApplyImportCode(NBKindCode("YTLE"), "Issues"), 0);
    EXPECT_EQ(Text(chart.GetTitle()), "Found");
    EXPECT_EQ(Text(chart.GetBarXTitle()), "Week");
    EXPECT_EQ(Text(chart.GetBarYTitle()), "Issues");
    // Titles differ from numbers here: the empty text answers 3 as well, but the title is emptied
    // instead of kept.
    EXPECT_EQ(chart.ApplyImportCode(NBKindCode("CTLE"), ""), 3);
    EXPECT_EQ(Text(chart.GetTitle()), "");
    // The chart's own setter leaves every code to the graphing report.
    EXPECT_EQ(chart.SetFieldFromImportCode(NBKindCode("WDTH"), "10"), 0);
    EXPECT_EQ(chart.SetFieldFromImportCode(NBKindCode("WDTH"), ""), 3);
    // The answer 0 for the text 10 did not mean that a member was set, so the width is still the
    // starting 400.
    EXPECT_EQ(chart.GetWidth(), 400);
}

// All six switches are on in a new chart, so the call has to change each of them, while width and
// density must keep their starting 400 and 80.
TEST(ReportChartImport, ClearCheckFlagsTurnsOffOnlySwitches) {
    CReportChart chart;
    chart.ClearCheckFlags(4);
    EXPECT_FALSE(chart.GetPieLabels());
    EXPECT_FALSE(chart.GetPieShowPercents());
    EXPECT_FALSE(chart.GetBarShowGrid());
    EXPECT_FALSE(chart.GetBarShowX());
    EXPECT_FALSE(chart.GetBarShowY());
    EXPECT_FALSE(chart.GetBarAxisLabels());
    EXPECT_EQ(chart.GetWidth(), 400);
    EXPECT_EQ(chart.GetBarDensity(), 80);
}

TEST(ReportChartImport, TypeAndDataLists) {
    CReportChart chart;
    // Of the six parts, the 0, the x and the empty one are dropped; a negative id is kept, and the
    // order stays.
    EXPECT_EQ(chart.ApplyImportCode(NBKindCode("DATA"), "4, 0,x,9,,-2"), 0);
    EXPECT_EQ(Ids(chart), (std::vector<int32_t>{4, 9, -2}));
    // A new chart already has type 3, so this import keeps the ids and does not count as a change.
    // The import of 1 further down is a real change: it sets the flag and drops the ids, so a new
    // type has to be imported before its data.
    EXPECT_EQ(chart.ApplyImportCode(NBKindCode("TYPE"), "3"), 0);
    EXPECT_EQ(Ids(chart), (std::vector<int32_t>{4, 9, -2}));
    EXPECT_FALSE(chart.IsTypeChanged());
    EXPECT_EQ(chart.ApplyImportCode(NBKindCode("TYPE"), ""), 3);
    EXPECT_EQ(chart.GetChartType(), 3);
    EXPECT_EQ(chart.ApplyImportCode(NBKindCode("TYPE"), "1"), 0);
    EXPECT_EQ(chart.GetChartType(), kChartTypePie);
    EXPECT_TRUE(chart.IsTypeChanged());
    EXPECT_TRUE(Ids(chart).empty());

    chart.ApplyImportCode(NBKindCode("DATA"), "5");
    // For DATA an empty text answers 3 and also clears the list, where an empty TYPE text changes
    // nothing.
    EXPECT_EQ(chart.ApplyImportCode(NBKindCode("DATA"), ""), 3);
    EXPECT_TRUE(Ids(chart).empty());

    // A list read as an empty block still takes new ids.
    CNBReqBuffer buffer;
    NBWireBuilder bytes = DefaultChartBytes(1, 1, "", {});
    std::vector<uint8_t> raw = bytes.Bytes();
    // With no ids the message ends in item size and count, so the low byte of the size lies 8 from
    // the end, and clearing it turns 4 into 0.
    raw[raw.size() - 8] = 0;  // item size 0, count 0
    NBWireBuilder().Append(raw).LoadInto(buffer);
    CReportChart read;
    ASSERT_TRUE(read.ReadMembersFromReqBuffer(buffer));
    read.ApplyImportCode(NBKindCode("DATA"), "6,7");
    EXPECT_EQ(Ids(read), (std::vector<int32_t>{6, 7}));

    // The chart takes the list over through the unique_ptr. Null is accepted too and leaves an
    // empty list, so GetDataProviderList() still gives an object.
    auto list = std::make_unique<CAdvDynamicArray>(4);
    list->ParseCommaList("8");
    read.SetDataProviderList(std::move(list));
    EXPECT_EQ(Ids(read), (std::vector<int32_t>{8}));
    read.SetDataProviderList(nullptr);
    ASSERT_NE(read.GetDataProviderList(), nullptr);
    EXPECT_TRUE(Ids(read).empty());
}

TEST(ReportChartList, FindDeleteAndTitles) {
    CReportChartList list;
    CNBString title;
    list.MakeNewChartTitle(title);
    EXPECT_EQ(Text(title), "Chart_1");

    list.AddChart(Chart(1, "Chart_1", 10));
    list.AddChart(Chart(2, "Chart_3"));
    // The lowest free number is used: with Chart_1 and Chart_3 present the answer is Chart_2,
    // where numbering by the count of charts would give Chart_3 a second time.
    list.MakeNewChartTitle(title);
    EXPECT_EQ(Text(title), "Chart_2");
    list.AddChart(Chart(3, "Chart_2"));
    list.MakeNewChartTitle(title);
    EXPECT_EQ(Text(title), "Chart_4");

    // A stored chart stays, marked, and its title stays taken.
    CReportChart* stored = list.FindChartAtPosition(1);
    // Id 10 makes this a stored chart, so GetCount() still includes it, but the position lookup
    // and the live count pass over it.
    ASSERT_TRUE(list.DeleteChart(stored));
    EXPECT_EQ(list.GetCount(), 3u);
    EXPECT_TRUE(list.Contains(stored));
    EXPECT_EQ(list.FindChartAtPosition(1), nullptr);
    EXPECT_EQ(list.CountLiveCharts(), 2);
    auto taking = Chart(1, "new");
    CReportChart* newcomer = taking.get();
    list.AddChart(std::move(taking));
    // Two charts now hold position 1, and the marked one stands earlier in the list, so the lookup
    // has to skip it to reach the newcomer. Titles work the other way: the marked chart still
    // holds Chart_1, so the next free one remains Chart_4.
    EXPECT_EQ(list.FindChartAtPosition(1), newcomer);
    list.MakeNewChartTitle(title);
    EXPECT_EQ(Text(title), "Chart_4");

    // A chart never stored goes at once.
    CReportChart* unsaved = list.FindChartAtPosition(2);
    // The list holds four charts at this point, the marked one included, and this one is removed
    // outright, which leaves three.
    ASSERT_TRUE(list.DeleteChart(unsaved));
    EXPECT_FALSE(list.Contains(unsaved));
    EXPECT_EQ(list.GetCount(), 3u);
    EXPECT_FALSE(list.DeleteChart(nullptr));

    EXPECT_EQ(list.GetAt(0), nullptr);
    EXPECT_EQ(list.GetAt(4), nullptr);
    EXPECT_NE(list.GetAt(3), nullptr);

    list.ClearAllCheckFlags(3);
    for (ArrayIndexT i = 1; i <= list.GetCount(); ++i) {
        EXPECT_FALSE(list.GetAt(i)->GetBarShowGrid());
    }
}

TEST(ReportChartList, MoveChart) {
    auto make = [] {
        auto list = std::make_unique<CReportChartList>();
        list->AddChart(Chart(1, "a"));
        list->AddChart(Chart(2, "b"));
        list->AddChart(Chart(3, "c"));
        return list;
    };
    // Shows which live chart holds each of the positions 1 to 3, with a dash where there is none.
    auto titles = [](const CReportChartList& list) {
        std::string s;
        for (int32_t p = 1; p <= 3; ++p) {
            const CReportChart* c = list.FindChartAtPosition(p);
            s += c ? Text(c->GetTitle()) : "-";
        }
        return s;
    };
    struct Case {
        int32_t selected;
        int32_t step;
        int32_t answer;
        int32_t selectedAfter;
        const char* order;
    };
    // A move swaps two charts and shifts no others: step 2 from position 1 turns abc into cba, not
    // bca. A target outside 1 to 3 changes nothing and answers the old position, as 3 with -5
    // does. The sum 2 + 0x7FFFFFFF does not fit in 32 bits and must count as outside too. Step 0
    // or selection 0 answers 0.
    const Case cases[] = {
        {2, 1, 3, 3, "acb"},  {2, -1, 1, 1, "bac"}, {1, -1, 1, 1, "abc"},
        {3, 1, 3, 3, "abc"},  {2, 0, 0, 2, "abc"},  {1, 2, 3, 3, "cba"},
        {3, -5, 3, 3, "abc"}, {0, 1, 0, 0, "abc"},  {2, 0x7FFFFFFF, 2, 2, "abc"},
    };
    for (const Case& c : cases) {
        auto list = make();
        int32_t selected = c.selected;
        EXPECT_EQ(list->MoveChart(selected, c.step), c.answer) << c.selected << c.step;
        EXPECT_EQ(selected, c.selectedAfter) << c.selected << c.step;
        EXPECT_EQ(titles(*list), c.order) << c.selected << c.step;
    }

    // A deleted chart still counts for the bound, and a gap is moved into.
    auto list = make();
    // With an id of 5 the chart is marked and not removed, so the count stays 3 and position 3
    // remains a valid target. Moving b there leaves no live chart at 2, hence a-b.
    list->FindChartAtPosition(3)->SetRecordID(5);
    list->DeleteChart(list->FindChartAtPosition(3));
    int32_t selected = 2;
    EXPECT_EQ(list->MoveChart(selected, 1), 3);
    EXPECT_EQ(titles(*list), "a-b");
    EXPECT_TRUE(list->FindChartAtPosition(3)->IsModified());
}

TEST(ReportChartListWire, RoundTripCopyAndEmptying) {
    CReportChartList list;
    list.AddChart(Chart(1, "one", 4));
    list.AddChart(Chart(2, "two"));
    list.GetAt(2)->ApplyImportCode(NBKindCode("DATA"), "3,4");
    list.GetAt(1)->SetDeleted(true);

    CNBReqBuffer buffer;
    ASSERT_TRUE(list.WriteToReqBuffer(buffer));
    // A list is its count followed by the charts in order. The deleted chart is counted and
    // written too, with its flag in byte 5, the last of the record part.
    NBWireBuilder expected;
    std::vector<uint8_t> first = DefaultChartBytes(4, 1, "one", {}).Bytes();
    first[5] = 1;  // deleted flag
    expected.Long(2).Append(first).Cat(DefaultChartBytes(-1, 2, "two", {3, 4}));
    EXPECT_EQ(NBBodyBytes(buffer), expected.Bytes());

    CReportChartList read;
    // Reading replaces the list's content, so the stale chart has to disappear. The buffer was
    // just written and is rewound so that the read starts at the count.
    read.AddChart(Chart(9, "stale"));
    buffer.RewindToBody();
    ASSERT_TRUE(read.ReadFromReqBuffer(buffer));
    ASSERT_EQ(read.GetCount(), 2u);
    for (ArrayIndexT i = 1; i <= 2; ++i) {
        EXPECT_EQ(Written(*read.GetAt(i)), Written(*list.GetAt(i)));
    }

    CReportChartList copy;
    copy.AddChart(Chart(7, "gone"));
    list.CopyTo(copy);
    ASSERT_EQ(copy.GetCount(), 2u);
    // Different pointers with equal bytes mean a deep copy, and emptying the copy's data lists
    // below must leave 3 and 4 in the source.
    EXPECT_NE(copy.GetAt(2), list.GetAt(2));
    EXPECT_EQ(Written(*copy.GetAt(2)), Written(*list.GetAt(2)));

    copy.EmptyAllDataProviderLists();
    EXPECT_TRUE(Ids(*copy.GetAt(2)).empty());
    EXPECT_EQ(Ids(*list.GetAt(2)), (std::vector<int32_t>{3, 4}));
    copy.EmptyListAndDeleteContents();
    EXPECT_EQ(copy.GetCount(), 0u);
}

TEST(ReportChartListWire, BadInputLeavesListEmpty) {
    const NBWireBuilder one = DefaultChartBytes(1, 1, "t", {2});
    std::vector<uint8_t> cut = one.Bytes();
    cut.resize(cut.size() - 4);
    // With two charts announced and one sent, the first reads well before the second is missed, so
    // the reader must drop what it has already taken in. A count of -1 is refused here, unlike in
    // a chart's data list, where it reads as empty.
    const std::pair<const char*, NBWireBuilder> cases[] = {
        {"missing list", NBWireBuilder().Long(-1)},
        {"negative count", NBWireBuilder().Long(-2).Cat(one)},
        {"count beyond message", NBWireBuilder().Long(0x7FFFFFFF).Cat(one)},
        {"two announced, one sent", NBWireBuilder().Long(2).Cat(one)},
        {"cut chart", NBWireBuilder().Long(1).Append(cut)},
    };
    for (const auto& [what, bytes] : cases) {
        CReportChartList list;
        // A chart is put in beforehand so that a count of 0 proves the list was cleared and not
        // just never filled.
        list.AddChart(Chart(1));
        CNBReqBuffer buffer;
        bytes.LoadInto(buffer);
        EXPECT_FALSE(list.ReadFromReqBuffer(buffer)) << what;
        EXPECT_EQ(list.GetCount(), 0u) << what;
    }
    CNBReqBuffer missing;
    CItemWithDBRecordIdList::WriteToReqBuffer(nullptr, missing);
    EXPECT_EQ(NBBodyBytes(missing), NBWireBuilder().Long(-1).Bytes());
}

// Every cut of a good message is refused with the list empty, and no single
// corrupted byte makes the reader fail without emptying the list.
TEST(ReportChartListWire, EveryCutAndCorruptByteIsSafe) {
    CReportChartList list;
    list.AddChart(Chart(1, "first", 3));
    list.AddChart(Chart(2, "second"));
    list.GetAt(2)->ApplyImportCode(NBKindCode("DATA"), "11,12,13");
    CNBReqBuffer written;
    list.WriteToReqBuffer(written);
    const std::vector<uint8_t> good = NBBodyBytes(written);

    // Shorter than a count, a message reads as count 0 (the buffer's rule).
    for (size_t n = 4; n < good.size(); ++n) {
        // From 4 bytes on, the count of 2 is complete, so each cut message promises more than it
        // holds and must fail. The full length is left out because it reads well.
        CReportChartList read;
        CNBReqBuffer buffer;
        NBWireBuilder()
            .Append(std::vector<uint8_t>(good.begin(), good.begin() + n))
            .LoadInto(buffer);
        EXPECT_FALSE(read.ReadFromReqBuffer(buffer)) << n;
        EXPECT_EQ(read.GetCount(), 0u) << n;
    }
    for (size_t at = 0; at < good.size(); ++at) {
        std::vector<uint8_t> bad = good;
        bad[at] = 0xFF;
        CReportChartList read;
        CNBReqBuffer buffer;
        NBWireBuilder().Append(bad).LoadInto(buffer);
        // Many bytes are plain values, such as colours, where 0xFF still leaves a readable
        // message, so success is accepted and only a failed read is checked further.
        if (!read.ReadFromReqBuffer(buffer)) {
            EXPECT_EQ(read.GetCount(), 0u) << at;
        }
    }
}

}  // namespace
